#pragma once
// Orders from the delivery platforms (GoFood, GrabFood, ShopeeFood) and orders typed in by hand.
// Accepting a new order sends it to the kitchen as a pending sale of its outlet (source
// "online"), paid by the platform's method; completing the order completes that sale, and
// cancelling it voids the sale. Each step records its time.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

// The platform's cut: subtotal × rate / 100, rounded half up to whole rupiah.
int64_t platform_commission(int64_t subtotal, double rate_percent);

// The simulated platforms' side: {outlet_id, platform ("gofood", "grabfood", "shopeefood"),
// items? [{variant_id, quantity, notes?}] (priced as the platform lists them: the online price,
// else the price), customer_name?, order_type?, commission_rate?} -> the new order, status "new".
std::expected<nlohmann::json, HttpError> inject_platform_order(Services& s,
                                                               const nlohmann::json& body);

}  // namespace quilby::server
