#pragma once
// A product made on the server (the products page, a data import): the product row, its one
// default variant, and a stock row at 0 at every active outlet of the organisation, so the
// product shows on the stock pages at once. Every row enters the change feed. Inside the
// caller's write transaction.
#include <map>
#include <string>

#include "api/change_feed.hpp"

namespace quilby::server {

struct NewProduct {
    std::string product_id, variant_id;
    std::map<std::string, std::string> stock_rows;  // outlet id -> its inventory_items id
};

// `product` and `variant` hold the columns the caller sets (name, price, sku, …).
std::expected<NewProduct, HttpError> insert_product(Db& db, ChangeFeed& feed,
                                                    const std::string& org_id,
                                                    const std::map<std::string, json>& product,
                                                    const std::map<std::string, json>& variant,
                                                    const std::string& now_iso);

// The one variant a product made here starts with.
json default_variant(const std::string& id, const std::string& product_id, const std::string& now);

}  // namespace quilby::server
