#pragma once
// What every endpoint family may use: settings, the clock, the store, the throttle, the hubs,
// what is kept of the signed-in users between requests, and the sealing key.
#include "api/signed_in_cache.hpp"
#include "core/clock.hpp"
#include "core/config.hpp"
#include "core/secret_box.hpp"
#include "core/throttle.hpp"
#include "http/event_hub.hpp"
#include "store/store.hpp"

namespace quilby::server {

struct Services {
    const ServerConfig& config;
    Clock& clock;
    Store& store;
    Throttle& throttle;
    EventHub& hub;
    // Verified against when an account is unknown, so both cases cost the same time.
    std::string dummy_hash;
    SignedInCache& signed_in;
    // Seals and opens the secrets stored for reading back.
    const SecretBox& secrets;
    // The kitchens' event streams, one topic per outlet (kitchen_events.hpp).
    EventHub& kitchen;

    int64_t now() const { return clock.now_ms(); }
};

}  // namespace quilby::server
