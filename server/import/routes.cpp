// Bringing records in from spreadsheets.
#include "import/routes.hpp"

namespace quilby::server {

void register_import_domain(Api& api) { register_data_import_routes(api); }

}  // namespace quilby::server
