/*
 * Turns a kitchen event into one event-stream block and publishes it under the topic that joins
 * its organisation and outlet.
 */
#include "api/kitchen_events.hpp"

#include "http/event_stream.hpp"

namespace quilby::server {

std::string kitchen_topic(const std::string& org_id, const std::string& outlet_id) {
    return org_id + "/" + outlet_id;
}

void publish_kitchen_event(Services& s, const KitchenEvent& event) {
    const nlohmann::json data = {{"type", event.type},
                                 {"order_id", event.order_id},
                                 {"transaction_id", event.transaction_id},
                                 {"outlet_id", event.outlet_id}};
    // The block is built once and handed over as a shared, constant string; ids with invalid UTF-8
    // are repaired instead of making the dump throw.
    s.kitchen.publish_frame(
        kitchen_topic(event.org_id, event.outlet_id),
        std::make_shared<const std::string>(event_stream_block(
            event.type, data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))));
}

}  // namespace quilby::server
