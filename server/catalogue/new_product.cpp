/*
 * Builds each row from defaults overlaid with the caller's columns, writes it, then records an
 * insert in the change feed under the id generated for it. insert_product works from the top down:
 * product, variant, then one stock row per active outlet, so the variant id exists before stock
 * refers to it. The first failure returns at once and undoes nothing itself, so rows already
 * written are left to the caller's transaction.
 */
#include "catalogue/new_product.hpp"

#include "core/crypto.hpp"

namespace quilby::server {
namespace {

std::expected<void, HttpError> write_with(Db& db, const SyncTable& t, json row,
                                          const std::map<std::string, json>& changes,
                                          const std::string& org_id, const std::string& now) {
    // A column in both places takes the caller's value: is_active false in changes replaces the
    // true in row. The ids must stay out of changes, because the feed entries use the generated
    // ones.
    for (const auto& [key, value] : changes) row[key] = value;
    if (auto r = write_row(db, t, row, org_id, std::nullopt, now); !r) return internal(r.error());
    return {};
}

}  // namespace

json default_variant(const std::string& id, const std::string& product_id, const std::string& now) {
    return {{"id", id},           {"product_id", product_id}, {"variant_name", "Default"},
            {"is_default", true}, {"sort_order", 0},          {"is_active", true},
            {"created_at", now}};
}

std::expected<NewProduct, HttpError> insert_product(Db& db, ChangeFeed& feed,
                                                    const std::string& org_id,
                                                    const std::map<std::string, json>& product,
                                                    const std::map<std::string, json>& variant,
                                                    const std::string& now) {
    // The dereferences rely on snapshot_table knowing these three names.
    const SyncTable& products = *snapshot_table("products");
    const SyncTable& variants = *snapshot_table("product_variants");
    const SyncTable& stock = *snapshot_table("inventory_items");
    NewProduct made{random_uuid(), random_uuid(), {}};
    const json row = {{"id", made.product_id},
                      {"org_id", org_id},
                      {"is_active", true},
                      {"created_at", now},
                      {"updated_at", now}};
    if (auto r = write_with(db, products, row, product, org_id, now); !r)
        return std::unexpected(r.error());
    if (auto r = write_with(db, variants, default_variant(made.variant_id, made.product_id, now),
                            variant, org_id, now);
        !r)
        return std::unexpected(r.error());
    if (auto f = feed.row(products, made.product_id, "insert", std::nullopt); !f)
        return internal(f.error());
    if (auto f = feed.row(variants, made.variant_id, "insert", std::nullopt); !f)
        return internal(f.error());
    // With no active outlet the loop is skipped and the product is still made, with stock_rows
    // empty. Ordering by created_at and then id keeps the sequence of writes and feed entries
    // repeatable.
    auto outlets =
        db.all("SELECT id FROM outlets WHERE org_id = ? AND is_active = 1 ORDER BY created_at, id",
               {org_id});
    if (!outlets) return internal(outlets.error());
    for (const auto& o : *outlets) {
        const std::string item = random_uuid();
        if (auto r = write_row(db, stock,
                               {{"id", item},
                                {"variant_id", made.variant_id},
                                {"outlet_id", o.text(0)},
                                {"quantity", 0},
                                {"updated_at", now}},
                               org_id, std::nullopt, now);
            !r)
            return internal(r.error());
        // Stock entries carry their outlet, while the product and variant entries above pass none.
        if (auto f = feed.row(stock, item, "insert", o.text(0)); !f) return internal(f.error());
        made.stock_rows[o.text(0)] = item;
    }
    return made;
}

}  // namespace quilby::server
