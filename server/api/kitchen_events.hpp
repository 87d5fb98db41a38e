#pragma once
// The kitchen's events: every kitchen order that arrives ("kds.order.created") or changes
// ("kds.order.updated") reaches the event streams open on its outlet, and only those.
#include <string>

#include "api/services.hpp"

namespace quilby::server {

inline constexpr std::string_view KDS_ORDER_CREATED = "kds.order.created";
inline constexpr std::string_view KDS_ORDER_UPDATED = "kds.order.updated";

// The hub topic of one outlet's kitchen.
std::string kitchen_topic(const std::string& org_id, const std::string& outlet_id);

struct KitchenEvent {
    std::string_view type;
    std::string org_id;
    std::string outlet_id;
    std::string order_id;
    std::string transaction_id;
};

void publish_kitchen_event(Services& s, const KitchenEvent& event);

}  // namespace quilby::server
