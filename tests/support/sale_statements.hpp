#pragma once
// A typical local sale in the shape the page's sale writer sends: one transaction, five lines,
// five stock updates, one shift update, eleven outbox rows and one draft-cart delete.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace quilby::test {

inline constexpr int SALE_LINES = 5;
inline constexpr int SALE_OUTBOX_ROWS = 1 + 2 * SALE_LINES;
inline constexpr const char* SALE_OUTLET = "outlet-1";
inline constexpr const char* SALE_USER = "user-1";

/** Statement pairs that create the outlet, five products with variants and stock of one billion,
 *  and an open shift; safe to run again. */
nlohmann::json sale_seed_statements();

/** The statement pairs of one sale whose transaction id is `txn_id`; line i sells i + 1 of
 *  variant "var-<i+1>". */
nlohmann::json sale_statements(const std::string& txn_id, std::int64_t clock);

}  // namespace quilby::test
