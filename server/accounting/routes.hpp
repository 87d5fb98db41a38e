#pragma once
// The accounting domain's families; register_accounting_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_journal_routes(Api& api);
void register_adjustment_routes(Api& api);
void register_report_routes(Api& api);
void register_dashboard_routes(Api& api);

}  // namespace quilby::server
