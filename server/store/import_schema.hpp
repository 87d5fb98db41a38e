#pragma once
// Indexes behind the data import's upsert keys: a product by its variant's SKU or by its name, a
// customer by phone or name, a category by name (names compared without case), and a product's
// variants. Without them every imported row reads the organisation's whole catalogue.
#include <string_view>

namespace quilby::server {

inline constexpr std::string_view IMPORT_LOOKUPS_SCHEMA = R"SQL(
CREATE INDEX product_variants_sku ON product_variants(org_id, sku);
CREATE INDEX product_variants_product ON product_variants(product_id);
CREATE INDEX products_name ON products(org_id, name COLLATE NOCASE);
CREATE INDEX customers_phone ON customers(org_id, phone);
CREATE INDEX customers_name ON customers(org_id, name COLLATE NOCASE);
CREATE INDEX categories_name ON categories(org_id, name COLLATE NOCASE);
)SQL";

}  // namespace quilby::server
