#pragma once
// A sale's journals follow the sale: booked once it is completed and fully paid, reversed on
// the day it is voided, met by a counter-entry when it is refunded. Every path that changes a
// sale calls `book_sale` in its own transaction; the backfill books what is still missing.
#include <string>
#include <vector>

#include "api/change_feed.hpp"

namespace quilby::server {

inline constexpr std::string_view SALE_SOURCE = "pos_sale";

// Answers how many entries it booked (0 when the sale's journals are already in step).
std::expected<int, HttpError> book_sale(Db& db, ChangeFeed& feed, const std::string& org_id,
                                        const std::string& sale_id, const std::string& now_iso);

// The sales a device's push touched (the sales themselves, their lines and payments).
Result<void> book_pushed_sales(Db& db, ChangeFeed& feed, const std::string& org_id,
                               const json& changes, const std::string& now_iso);

// The sales of these outlets whose journals are missing.
std::expected<std::vector<std::string>, HttpError> unbooked_sales(
    Db& db, const std::string& org_id, const std::vector<std::string>& outlets);

// Books what the sales of these outlets lack, in one transaction when there is anything.
std::expected<int, HttpError> backfill_sales(Services& s, const std::string& org_id,
                                             const std::vector<std::string>& outlets);

}  // namespace quilby::server
