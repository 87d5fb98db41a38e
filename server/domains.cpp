/*
 * Gathers the route registration of all domains behind one call, register_domains, which hands the
 * same Api to each domain's function in turn. The functions are declared here and not in the
 * header, so callers see only the single entry point.
 */
#include "domains.hpp"

namespace quilby::server {

// Each domain's one registration, defined in its folder's routes.cpp.
void register_system_domain(Api& api);
void register_settings_domain(Api& api);
void register_comms_domain(Api& api);
void register_auth_domain(Api& api);
void register_outlets_domain(Api& api);
void register_team_domain(Api& api);
void register_cashier_domain(Api& api);
void register_catalogue_domain(Api& api);
void register_uploads_domain(Api& api);
void register_sync_domain(Api& api);
void register_payments_domain(Api& api);
void register_customers_domain(Api& api);
void register_sales_domain(Api& api);
void register_accounting_domain(Api& api);
void register_food_service_domain(Api& api);
void register_support_domain(Api& api);
void register_import_domain(Api& api);
void register_supply_domain(Api& api);
void register_operations_domain(Api& api);
void register_testing_domain(Api& api);

void register_domains(Api& api) {
    // A new domain needs both a declaration above and an entry in this list. With the declaration
    // alone the code still compiles, but the domain's routes are never registered.
    for (auto* domain :
         {register_system_domain, register_settings_domain, register_comms_domain,
          register_auth_domain, register_outlets_domain, register_team_domain,
          register_cashier_domain, register_catalogue_domain, register_uploads_domain,
          register_sync_domain, register_payments_domain, register_customers_domain,
          register_sales_domain, register_food_service_domain, register_support_domain,
          register_accounting_domain, register_import_domain, register_supply_domain,
          register_operations_domain})
        domain(api);
    // Kept out of the list because it depends on the configuration, which is read once here;
    // changing test_mode later does not add or remove these routes.
    if (api.services().config.test_mode) register_testing_domain(api);
}

}  // namespace quilby::server
