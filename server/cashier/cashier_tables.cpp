#include "cashier/cashier_tables.hpp"

namespace quilby::server {
namespace {

using K = ColumnKind;

constexpr SyncColumn FNB_TABLES[] = {{"id", K::text, REQUIRED},
                                     {"outlet_id", K::text, REQUIRED},
                                     {"table_number", K::text, REQUIRED},
                                     {"section", K::text},
                                     {"location", K::text, "indoor"},
                                     {"capacity", K::integer, "4"},
                                     {"status", K::text, "available"},
                                     {"current_transaction_id", K::text},
                                     {"occupied_at", K::text},
                                     {"occupied_by", K::text},
                                     {"guest_count", K::integer},
                                     {"merged_with", K::json_text, "[]"},
                                     {"position_x", K::real},
                                     {"position_y", K::real},
                                     {"shape", K::text, "square"},
                                     {"notes", K::text},
                                     {"qr_token", K::text},
                                     {"qr_enabled", K::flag, "0"},
                                     {"is_active", K::flag, "1"},
                                     {"created_at", K::text, NOW},
                                     {"updated_at", K::text, NOW}};
constexpr SyncColumn PROMOTIONS[] = {{"id", K::text, REQUIRED},
                                     {"org_id", K::text, REQUIRED},
                                     {"name", K::text, REQUIRED},
                                     {"description", K::text},
                                     {"discount_type", K::text, "percentage"},
                                     {"discount_value", K::real, "0"},
                                     {"min_purchase", K::real, "0"},
                                     {"max_discount", K::real},
                                     {"promo_code", K::text},
                                     {"start_date", K::text},
                                     {"end_date", K::text},
                                     {"max_usage_total", K::integer},
                                     {"max_usage_per_customer", K::integer},
                                     {"current_usage", K::integer, "0"},
                                     {"is_stackable", K::flag, "0"},
                                     {"applies_to", K::text, "all"},
                                     {"target_ids", K::json_text, "[]"},
                                     {"buy_qty", K::integer},
                                     {"get_qty", K::integer},
                                     {"get_variant_id", K::text},
                                     {"bundle_variant_ids", K::json_text, "[]"},
                                     {"bundle_price", K::real},
                                     {"target_outlets", K::json_text, "[]"},
                                     {"is_active", K::flag, "1"},
                                     {"priority", K::integer, "0"},
                                     {"created_at", K::text, NOW},
                                     {"updated_at", K::text, NOW}};

constexpr SyncTable FNB{"fnb_tables", FNB_TABLES, true, false, true};
constexpr SyncTable PROMOS{"promotions", PROMOTIONS, false, false, false};

}  // namespace

const SyncTable& fnb_tables_table() { return FNB; }
const SyncTable& promotions_table() { return PROMOS; }

}  // namespace quilby::server
