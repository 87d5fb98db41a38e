// Support tickets: the organisation's conversations with the maker's support desk.
#include "support/routes.hpp"

namespace quilby::server {

void register_support_domain(Api& api) { register_ticket_routes(api); }

}  // namespace quilby::server
