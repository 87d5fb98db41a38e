#pragma once
// Small pieces the sale-side domains share (cashier, sales, payments, customers): numbers from
// request bodies, the outlet a write names, and money rounding.
#include <cmath>
#include <optional>
#include <string>

#include "api/scope.hpp"
#include "http/fields.hpp"

namespace quilby::server {

// A number member; none when absent or null; a 400 when it is not a finite number.
std::expected<std::optional<double>, HttpError> optional_number(const json& body,
                                                                const std::string& key);
// The outlet of an outlet-scoped write: the header, or the body's `outlet_id`; both must
// agree when both are given, and the user must work there.
std::expected<std::string, HttpError> write_outlet(Services& s, const Exchange& ex,
                                                   const Principal& p, const json& body);
inline double whole_rupiah(double v) { return std::round(v); }
// "Rp 1.234.500", whole rupiah with Indonesian thousands dots.
std::string rupiah_text(double v);
// JSON number of a REAL column (integers stay integers in the answer).
json money_json(double v);
// A JSON member as text, empty when it is not text.
std::string text_of(const json& obj, const char* key);
// "TRX-" + outlet code + "-" + UTC date + "-" + 4 random hex characters, as the devices number
// their sales.
std::string transaction_number(const std::string& outlet_code, int64_t now_ms);

}  // namespace quilby::server
