// The outlets a user works in.
#include "outlets/routes.hpp"

namespace quilby::server {

void register_outlets_domain(Api& api) { register_outlet_routes(api); }

}  // namespace quilby::server
