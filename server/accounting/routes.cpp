// The books: journals and their adjustments, the chart and the ledger, the dashboard.
#include "accounting/routes.hpp"

namespace quilby::server {

void register_accounting_domain(Api& api) {
    register_journal_routes(api);
    register_adjustment_routes(api);
    register_report_routes(api);
    register_dashboard_routes(api);
}

}  // namespace quilby::server
