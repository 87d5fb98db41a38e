/*
 * Turns the command line into Options, starting from the ServerConfig defaults and overwriting a
 * field for each option found. Arguments are read left to right, so a repeated option keeps its
 * last value. Two small lambdas fetch and check an option's value, and the first error ends
 * parsing and is returned as the result.
 */
#include "core/options.hpp"

#include <charconv>
#include <string_view>

namespace quilby::server {

std::string usage_text() {
    return "usage: quilby-server [--host 127.0.0.1] [--port 8080] [--db PATH] [--seed FILE] "
           "[--no-seed]\n"
           "                     [--key-file PATH] [--threads N] [--test] [--access-log]\n"
           "  --port 0      pick a free port (printed on the first line)\n"
           "  --key-file    the key that seals stored secrets (default: secret.key beside the "
           "database)\n"
           "  --test        settable clock and the /api/v1/test/ controls\n";
}

Result<Options> parse_options(int argc, char** argv) {
    Options o;
    o.config.db_path = default_db_path();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop's own ++i then
        // steps past the value instead of reading it as an option.
        const auto value = [&]() -> Result<std::string> {
            if (i + 1 >= argc) return fail(std::string(arg) + " needs a value");
            return std::string(argv[++i]);
        };
        // Builds on value, then accepts only a whole number from 0 to max.
        const auto number = [&](int max) -> Result<int> {
            auto v = value();
            if (!v) return fail(v.error());
            int n = 0;
            const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            // The end check refuses trailing text: for "80a" from_chars reads 80 and stops at the
            // "a", short of the end.
            if (ec != std::errc() || end != v->data() + v->size() || n < 0 || n > max)
                return fail(std::string(arg) + " needs a number from 0 to " + std::to_string(max));
            return n;
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later in the line still gives an error
            // rather than help.
            o.help = true;
        } else if (arg == "--host") {
            auto v = value();
            if (!v) return fail(v.error());
            o.config.host = *v;
        } else if (arg == "--port") {
            auto n = number(65535);
            if (!n) return fail(n.error());
            // The cast loses nothing, since number has already refused values above 65535.
            o.config.port = static_cast<uint16_t>(*n);
        } else if (arg == "--db") {
            auto v = value();
            if (!v) return fail(v.error());
            o.config.db_path = *v;
        } else if (arg == "--key-file") {
            auto v = value();
            if (!v) return fail(v.error());
            o.config.secret_key_file = *v;
        } else if (arg == "--seed") {
            auto v = value();
            if (!v) return fail(v.error());
            o.config.seed_file = *v;
        } else if (arg == "--threads") {
            auto n = number(64);
            if (!n) return fail(n.error());
            // 0 passes the range check but is raised to 1, so there is at least one thread.
            o.config.threads = std::max(1, *n);
        } else if (arg == "--no-seed") {
            o.config.seed = false;
        } else if (arg == "--test") {
            o.config.test_mode = true;
        } else if (arg == "--access-log") {
            o.config.access_log = true;
        } else {
            return fail("unknown option " + std::string(arg));
        }
    }
    return o;
}

}  // namespace quilby::server
