#pragma once
// Payment-method ids of the digital payments: the settings' ids ("gopay", "bank_bca"), the
// ids the checkout charges ("ewallet_gopay", "va_bca", "qris") and the gateway's own names
// ("EWALLET_GOPAY", "VA_BCA", "QRIS").
#include <optional>
#include <string>
#include <string_view>

namespace quilby::server {

// The checkout's id for an enabled settings id; none for a method the gateway does not take.
std::optional<std::string> gateway_checkout_id(std::string_view settings_id);
// Paid through the gateway: a checkout id or one of the settings' digital ids.
bool is_gateway_method(std::string_view method_id);
// A gateway method name the simulated gateway offers ("QRIS", "EWALLET_DANA", "VA_BNI").
bool is_known_gateway_name(std::string_view name);
// The gateway name of a checkout or settings id; none when it has none.
std::optional<std::string> gateway_name_of(std::string_view method_id);

}  // namespace quilby::server
