// The local store against raw SQLite calls doing the same statements, in the same run:
//   - a typical sale through db_tx (the shape of the cashier's sale writer: one transaction row,
//   five lines, five
//     stock updates, one shift update, eleven outbox rows, one draft-cart delete), JSON request
//     text in and reply text out, against the same statements prepared and run with the C API
//     inside BEGIN IMMEDIATE / COMMIT;
//   - db_query of 1,000 product rows into row objects against a raw step loop over the same rows.
// Prints both ratios at the end (targets: at most 1.3x and 3x). No assertion on time anywhere.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/app_handle.hpp"
#include "commands/dispatch.hpp"
#include "database/commands.hpp"
#include "database/db_state.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int LINES = 5;
constexpr int PRODUCTS = 1000;
constexpr const char* OUTLET = "outlet-1";
constexpr const char* USER = "user-1";

json pair(const std::string& sql, json params) { return json::array({sql, std::move(params)}); }

json seed_statements() {
    json pairs = json::array();
    for (int i = 1; i <= LINES; ++i) {
        const std::string n = std::to_string(i);
        pairs.push_back(pair("INSERT INTO products (id, org_id, name) VALUES (?, 'org-1', ?)",
                             json::array({"prod-" + n, "Produk " + n})));
        pairs.push_back(
            pair("INSERT INTO product_variants (id, product_id, price) VALUES (?, ?, ?)",
                 json::array({"var-" + n, "prod-" + n, 15000 + i})));
        pairs.push_back(
            pair("INSERT INTO inventory_items (id, variant_id, outlet_id, quantity) VALUES (?, ?, "
                 "?, 1e9)",
                 json::array({"inv-" + n, "var-" + n, OUTLET})));
    }
    pairs.push_back(
        pair("INSERT INTO shifts (id, outlet_id, user_id, status) VALUES ('shift-1', ?, ?, 'open')",
             json::array({OUTLET, USER})));
    // The catalogue that the query benchmark reads, shaped like a seeded snapshot.
    for (int i = 0; i < PRODUCTS; ++i) {
        const std::string n = std::to_string(i);
        pairs.push_back(pair(
            "INSERT INTO products (id, org_id, category_id, name, description, image_url, barcode, "
            "product_type, attributes, is_active, created_at, updated_at) VALUES (?, 'org-b', ?, "
            "?, "
            "?, ?, ?, 'physical', ?, 1, '2025-01-15T03:04:05.678Z', '2025-01-15T03:04:05.678Z')",
            json::array({"0b6f3c2e-8d4a-4f1b-9c7e-" + std::string(12 - n.size(), '0') + n,
                         "cat-" + std::to_string(i % 12), "Kopi Susu Gula Aren " + n,
                         "Minuman kopi dengan susu segar dan gula aren asli", nullptr,
                         "899" + std::string(10 - n.size(), '0') + n,
                         i % 4 == 0 ? R"({"size":"L","hot":true})" : "{}"})));
    }
    return pairs;
}

json sale_statements(const std::string& id, std::int64_t clock) {
    const std::string now = "2025-01-15T03:04:05.678Z";
    double subtotal = 0;
    for (int i = 0; i < LINES; ++i) subtotal += (15001 + i) * (i + 1);
    const double tax = subtotal * 0.11, total = subtotal + tax;
    json pairs = json::array();
    pairs.push_back(pair(
        "INSERT INTO transactions (id, org_id, outlet_id, device_id, user_id, customer_id, "
        "transaction_number, status, type, subtotal, discount_amount, discount_type, "
        "discount_reason, tax_amount, service_charge, rounding, total, table_number, table_id, "
        "guest_count, order_type, notes, source, crdt_clock, hlc_timestamp, is_synced, "
        "integrity_hash, created_at, completed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        json::array({id,
                     "org-1",
                     OUTLET,
                     "device-1",
                     USER,
                     nullptr,
                     "TRX-TS01-20250115-ab12",
                     "completed",
                     "sale",
                     subtotal,
                     0,
                     nullptr,
                     nullptr,
                     tax,
                     0,
                     0,
                     total,
                     nullptr,
                     nullptr,
                     nullptr,
                     "takeaway",
                     nullptr,
                     "pos",
                     clock,
                     clock,
                     0,
                     "9f2b6c1d0e4a7b3c5d8e1f2a4b6c8d0e2f4a6b8c0d2e4f6a8b0c2d4e6f8a0b2c",
                     now,
                     now})));
    for (int i = 0; i < LINES; ++i) {
        const std::string n = std::to_string(i + 1);
        pairs.push_back(pair(
            "INSERT INTO transaction_items (id, transaction_id, variant_id, product_name, "
            "variant_name, quantity, unit_price, discount_amount, tax_amount, total, sort_order) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            json::array({id + "-" + n, id, "var-" + n, "Produk " + n, nullptr, i + 1, 15001 + i, 0,
                         0, (15001 + i) * (i + 1), i})));
    }
    for (int i = 0; i < LINES; ++i) {
        pairs.push_back(
            pair("UPDATE inventory_items SET quantity = MAX(0, quantity - ?), updated_at = ? WHERE "
                 "variant_id = ? AND outlet_id = ?",
                 json::array({i + 1, now, "var-" + std::to_string(i + 1), OUTLET})));
    }
    pairs.push_back(
        pair("UPDATE shifts SET total_transactions = total_transactions + 1, total_revenue = "
             "total_revenue + ? WHERE outlet_id = ? AND user_id = ? AND status = 'open'",
             json::array({total, OUTLET, USER})));
    const std::string outbox =
        "INSERT INTO sync_changelog (table_name, record_id, operation, change_data, "
        "hlc_timestamp, is_synced) VALUES (?, ?, ?, ?, ?, 0)";
    const json txn = {{"id", id},
                      {"org_id", "org-1"},
                      {"outlet_id", OUTLET},
                      {"user_id", USER},
                      {"customer_id", nullptr},
                      {"transaction_number", "TRX-TS01-20250115-ab12"},
                      {"status", "completed"},
                      {"type", "sale"},
                      {"subtotal", subtotal},
                      {"discount_amount", 0},
                      {"tax_amount", tax},
                      {"total", total},
                      {"order_type", "takeaway"},
                      {"source", "pos"},
                      {"integrity_hash", "9f2b6c1d"},
                      {"created_at", now},
                      {"completed_at", now}};
    pairs.push_back(pair(outbox, json::array({"transactions", id, "insert", txn.dump(), clock})));
    for (int i = 0; i < LINES; ++i) {
        const std::string n = std::to_string(i + 1);
        const json line = {{"id", id + "-" + n},       {"transaction_id", id},
                           {"variant_id", "var-" + n}, {"product_name", "Produk " + n},
                           {"variant_name", nullptr},  {"quantity", i + 1},
                           {"unit_price", 15001 + i},  {"total", (15001 + i) * (i + 1)},
                           {"sort_order", i}};
        pairs.push_back(pair(outbox, json::array({"transaction_items", id + "-" + n, "insert",
                                                  line.dump(), clock})));
    }
    for (int i = 0; i < LINES; ++i) {
        const std::string variant = "var-" + std::to_string(i + 1);
        const json stock = {{"variant_id", variant},
                            {"outlet_id", OUTLET},
                            {"delta_qty", -(i + 1)},
                            {"reason", "sale"},
                            {"transaction_id", id}};
        pairs.push_back(pair(outbox, json::array({"inventory_items", variant + "_" + OUTLET,
                                                  "update", stock.dump(), clock})));
    }
    pairs.push_back(pair("DELETE FROM draft_carts WHERE id = ?",
                         json::array({std::string("cart_") + USER + "_" + OUTLET})));
    return pairs;
}

// Two stores in a temporary folder: one for the store's own commands, one for the raw floor,
// so that both files grow alike.
struct Fixture {
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "quilby-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        root = pattern;
        store = std::make_unique<quilby::AppHandle>(root / "store" / "id.quilby.pos");
        raw_app = std::make_unique<quilby::AppHandle>(root / "raw" / "id.quilby.pos");
        for (auto* app : {store.get(), raw_app.get()}) {
            if (auto r = quilby::dispatch_command("db_init", json::object(), *app); !r || !*r)
                throw std::runtime_error("db_init");
            if (auto r =
                    quilby::dispatch_command("db_tx", {{"statements", seed_statements()}}, *app);
                !r || !*r) {
                throw std::runtime_error("seed: " + (*r).error());
            }
        }
        sqlite3_open_v2((root / "raw" / "id.quilby.pos" / "quilby.db").c_str(), &raw_writer,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(raw_writer, std::string(quilby::database::CONNECTION_PRAGMAS).c_str(), nullptr,
                     nullptr, nullptr);
        sqlite3_open_v2((root / "store" / "id.quilby.pos" / "quilby.db").c_str(), &raw_reader,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(raw_reader, std::string(quilby::database::CONNECTION_PRAGMAS).c_str(), nullptr,
                     nullptr, nullptr);
    }
    ~Fixture() {
        sqlite3_close_v2(raw_writer);
        sqlite3_close_v2(raw_reader);
        store.reset();
        raw_app.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    quilby::database::DbState& state() const {
        return *store->try_state<quilby::database::DbState>();
    }

    fs::path root;
    std::unique_ptr<quilby::AppHandle> store, raw_app;
    sqlite3* raw_writer = nullptr;
    sqlite3* raw_reader = nullptr;
    long long next_sale = 0;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DbTxSale(benchmark::State& st) {
    Fixture& f = fixture();
    for (auto _ : st) {
        st.PauseTiming();
        const long long n = f.next_sale++;
        const std::string request = json{{"statements", sale_statements("sale-" + std::to_string(n),
                                                                        1'700'000'000'000'000 + n)}}
                                        .dump();
        st.ResumeTiming();
        // What the command channel does: JSON text in, dispatch, JSON text out.
        const json args = json::parse(request);
        auto reply = quilby::dispatch_command("db_tx", args, *f.store);
        if (!reply || !*reply) {
            st.SkipWithError(reply ? (*reply).error().c_str() : "not handled");
            break;
        }
        std::string out = (**reply).dump();
        benchmark::DoNotOptimize(out);
    }
}

// The floor: the same statements and values through the C API, prepared afresh like the store.
struct RawStatement {
    std::string sql;
    json params;
};

void bind_raw(sqlite3_stmt* stmt, const json& params) {
    int i = 1;
    for (const json& v : params) {
        if (v.is_null())
            sqlite3_bind_null(stmt, i);
        else if (v.is_number_float())
            sqlite3_bind_double(stmt, i, v.get<double>());
        else if (v.is_number())
            sqlite3_bind_int64(stmt, i, v.get<std::int64_t>());
        else {
            const auto& s = v.get_ref<const std::string&>();
            sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        ++i;
    }
}

void BM_RawSale(benchmark::State& st) {
    Fixture& f = fixture();
    static long long next = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const long long n = next++;
        const json statements =
            sale_statements("sale-" + std::to_string(n), 1'700'000'000'000'000 + n);
        st.ResumeTiming();
        sqlite3_exec(f.raw_writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const json& p : statements) {
            const auto& sql = p[0].get_ref<const std::string&>();
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(f.raw_writer, sql.data(), static_cast<int>(sql.size()), &stmt,
                               nullptr);
            bind_raw(stmt, p[1]);
            if (sqlite3_step(stmt) != SQLITE_DONE) st.SkipWithError(sqlite3_errmsg(f.raw_writer));
            sqlite3_finalize(stmt);
        }
        sqlite3_exec(f.raw_writer, "COMMIT", nullptr, nullptr, nullptr);
    }
}

constexpr const char* PRODUCT_QUERY = "SELECT * FROM products WHERE org_id = ? ORDER BY name";

void BM_DbQuery1000(benchmark::State& st) {
    Fixture& f = fixture();
    const json params = json::array({"org-b"});
    for (auto _ : st) {
        auto rows = quilby::database::db_query(f.state(), PRODUCT_QUERY, params);
        if (!rows || rows->size() != PRODUCTS) {
            st.SkipWithError("query failed");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}

void BM_RawQuery1000(benchmark::State& st) {
    Fixture& f = fixture();
    for (auto _ : st) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(f.raw_reader, PRODUCT_QUERY, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, "org-b", 5, SQLITE_STATIC);
        std::size_t rows = 0, sum = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER:
                        sum += static_cast<std::size_t>(sqlite3_column_int64(stmt, c));
                        break;
                    case SQLITE_FLOAT:
                        sum += static_cast<std::size_t>(sqlite3_column_double(stmt, c));
                        break;
                    case SQLITE_TEXT:
                        sum += reinterpret_cast<std::uintptr_t>(sqlite3_column_text(stmt, c)) & 1;
                        sum += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
                        break;
                    default:
                        break;
                }
            }
        }
        sqlite3_finalize(stmt);
        if (rows != PRODUCTS) st.SkipWithError("raw query failed");
        benchmark::DoNotOptimize(sum);
    }
}

// The two sale benchmarks run the same number of sales, so the files grow alike.
BENCHMARK(BM_DbTxSale)
    ->Iterations(3000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSale)
    ->Iterations(3000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbQuery1000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawQuery1000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Keeps the median real and CPU times of each benchmark, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                        run.GetAdjustedCPUTime()};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void print_ratios() const {
        auto ratio = [&](const char* ours, const char* floor, const char* label, double target) {
            const auto a = medians_.find(ours), b = medians_.find(floor);
            if (a == medians_.end() || b == medians_.end() || b->second.real <= 0 ||
                b->second.cpu <= 0)
                return;
            const double real = a->second.real / b->second.real,
                         cpu = a->second.cpu / b->second.cpu;
            std::printf("%-38s real %5.2fx  cpu %5.2fx  (target <= %.1fx: %s)\n", label, real, cpu,
                        target, real <= target && cpu <= target ? "met" : "NOT met");
        };
        std::printf("\n");
        ratio("BM_DbTxSale", "BM_RawSale", "db_tx sale / raw SQLite C API", 1.3);
        ratio("BM_DbQuery1000", "BM_RawQuery1000", "db_query 1000 rows / raw step loop", 3.0);
    }

  private:
    struct Times {
        double real, cpu;
    };
    std::map<std::string, Times> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
