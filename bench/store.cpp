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
#include "support/sale_statements.hpp"

namespace {

using nlohmann::json;
using quilby::test::sale_statements;
namespace fs = std::filesystem;

constexpr int PRODUCTS = 1000;

json pair(const std::string& sql, json params) { return json::array({sql, std::move(params)}); }

json seed_statements() {
    json pairs = quilby::test::sale_seed_statements();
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
