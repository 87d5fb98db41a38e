// The server's side of a full stock opname: creating a session over an outlet of 10,000
// variants (the request over HTTP, the snapshot written into the session), against the floor of
// the server reading those same rows with its own query. Medians over several rounds, each
// alternating the two.
#include <fmt/format.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "catalogue/opname_snapshot.hpp"
#include "seed/seed.hpp"
#include "server.hpp"

namespace {

using nlohmann::json;
using namespace quilby::server;
using quilby::fail;
using quilby::Result;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = boost::asio::ip::tcp;

// Starts a server inside the process on a temporary database, logs in over HTTP as the seeded
// owner and fills one outlet through the server's own store. Each round then times two things in
// turn: the snapshot query run straight in the store, and the request that creates a full session.
// The steps depend on their order, because the token, organisation id and outlet id from the first
// calls feed the inserts, the query and the timed requests. Failures surface as exceptions, which
// main turns into a message on stderr and exit code 1.
constexpr int VARIANTS = 10'000;
constexpr int ROUNDS = 7;

// Opens a new connection for the request and blocks until the whole reply is read and parsed, so
// the timed creation includes connecting and JSON work on this side. A null body sends no content,
// an empty token sends no Authorization header, and a status of 300 or more throws with the
// reply's text.
json call(uint16_t port, bhttp::verb method, const std::string& target, const json& body,
          const std::string& token) {
    boost::asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    bhttp::request<bhttp::string_body> req{method, target, 11};
    req.set(bhttp::field::host, "127.0.0.1");
    if (!token.empty()) req.set(bhttp::field::authorization, "Bearer " + token);
    if (!body.is_null()) {
        req.set(bhttp::field::content_type, "application/json");
        req.body() = body.dump();
    }
    // Derives the Content-Length from the body, so it has to come after the body is set.
    req.prepare_payload();
    bhttp::write(stream, req);
    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> res;
    bhttp::read(stream, buffer, res);
    if (res.result_int() >= 300)
        throw std::runtime_error(fmt::format("{} {}: {}", res.result_int(), target, res.body()));
    return json::parse(res.body());
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Works on its own copy, so the caller's samples keep their order. With 7 samples it returns index
// 3, the fourth smallest; an even count would give the upper of the two middle values. The list
// must not be empty.
double median(std::vector<double> xs) {
    std::sort(xs.begin(), xs.end());
    return xs[xs.size() / 2];
}

int run() {
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() /
                     fmt::format("quilby-bench-opname-{}{}", rd(), rd());
    std::filesystem::create_directories(dir);
    ServerConfig config;
    // Port 0 lets the system choose a free port; the one in use is read back from the server
    // below.
    config.port = 0;
    config.db_path = (dir / "server.db").string();
    config.test_mode = true;
    config.threads = 2;
    auto settings = load_seed_settings("");
    if (!settings) throw std::runtime_error(settings.error());
    auto started = Server::start(config);
    if (!started) throw std::runtime_error(started.error());
    // Borrowed from the pointer held in started, so it must not be used after the reset at the
    // end.
    Server& server = **started;
    const uint16_t port = server.port();

    json owner;
    for (const auto& u : (*settings)["users"])
        if (u["key"] == "owner") owner = u;
    const json login = call(port, bhttp::verb::post, "/api/v1/auth/login",
                            {{"email", owner["email"]}, {"password", owner["password"]}}, "");
    const std::string token = login["access_token"];
    const std::string org = login["user"]["org_id"];
    std::string outlet;
    const json outlets = call(port, bhttp::verb::get, "/api/v1/outlets", nullptr, token);
    for (const auto& o : outlets["data"])
        if (o["code"] == "KSP") outlet = o["id"];

    // The outlet's assortment grows to 10,000 variants, each of its own product.
    auto filled = server.services().store.write([&](Db& db) -> Result<void> {
        // Product, variant and stock row go in that order, since each later row refers to the id
        // of an earlier one. Costs and quantities cycle: for i = 123 the cost is 1000 + 23 * 100 =
        // 3300 and the quantity is 5 + 3 = 8.
        for (int i = 0; i < VARIANTS; ++i) {
            const std::string product = fmt::format("bench-p{}", i);
            const std::string variant = fmt::format("bench-v{}", i);
            for (const auto& [sql, args] :
                 {std::pair<const char*, SqlArgs>{
                      "INSERT INTO products (id, org_id, name, is_active) VALUES (?, ?, ?, 1)",
                      {product, org, fmt::format("Produk Bench {:05}", i)}},
                  {"INSERT INTO product_variants (id, product_id, sku, variant_name, price, "
                   "cost, is_active, org_id) VALUES (?, ?, ?, 'Regular', 10000, ?, 1, ?)",
                   {variant, product, fmt::format("BN-{:05}", i), 1000 + i % 50 * 100, org}},
                  {"INSERT INTO inventory_items (id, variant_id, outlet_id, quantity, org_id) "
                   "VALUES (?, ?, ?, ?, ?)",
                   {fmt::format("bench-i{}", i), variant, outlet, 5 + i % 40, org}}})
                if (auto r = db.run(sql, args); !r) return fail(r.error());
        }
        return {};
    });
    if (!filled) throw std::runtime_error(filled.error());

    // Built once before the rounds, so that putting the statement together is not part of the read
    // time.
    const SnapshotQuery rows = opname_snapshot(org, outlet, {.scope = "full"});
    std::vector<double> reads, creates;
    size_t counted = 0;
    // Eight passes for seven samples, as the first is dropped.
    for (int round = 0; round < ROUNDS + 1; ++round) {
        auto start = std::chrono::steady_clock::now();
        auto read = server.services().store.read([&](Db& db) -> Result<size_t> {
            auto all = db.all(rows.sql, rows.args);
            if (!all) return fail(all.error());
            return all->size();
        });
        if (!read) throw std::runtime_error(read.error());
        const double read_ms = ms_since(start);
        start = std::chrono::steady_clock::now();
        const json session = call(port, bhttp::verb::post, "/api/v1/inventory/opname",
                                  {{"outlet_id", outlet}, {"scope", "full"}}, token);
        const double create_ms = ms_since(start);
        counted = session["total_items"].get<size_t>();
        // Equal counts keep the ratio a comparison of the same work. The count may exceed 10,000
        // if the outlet already held stock, which is why the report prints it and not the
        // constant.
        if (counted != *read) throw std::runtime_error("the session does not hold every row");
        // The first round warms the caches up.
        if (round == 0) continue;
        reads.push_back(read_ms);
        creates.push_back(create_ms);
    }
    // The database file lives in this directory, so the server is stopped and destroyed before the
    // directory is removed.
    server.stop();
    started->reset();
    std::filesystem::remove_all(dir);

    const double floor = median(reads), create = median(creates);
    std::printf("opname: a full session over %zu variants, median of %d rounds\n", counted, ROUNDS);
    std::printf("  creation over HTTP %.1f ms; the server's own SELECT of those rows %.1f ms\n",
                create, floor);
    // Reads of 40 ms and creations of 120 ms would print 3.00. The target is only printed; the
    // exit code does not depend on it.
    std::printf("  ratio %.2f (target <= 5)\n", create / floor);
    return 0;
}

}  // namespace

int main() {
    try {
        return run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench/opname failed: %s\n", e.what());
        return 1;
    }
}
