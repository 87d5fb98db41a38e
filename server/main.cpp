// quilby-server: the local cloud service of the suite.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/options.hpp"
#include "server.hpp"

int main(int argc, char** argv) {
    using namespace quilby::server;
    auto options = parse_options(argc, argv);
    if (!options) {
        std::fprintf(stderr, "quilby-server: %s\n%s", options.error().c_str(),
                     usage_text().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }

    // Block the stop signals before any thread starts, so only the waiter below sees them. A
    // shell starts background jobs with SIGINT ignored, which would discard it: undo that.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    auto server = Server::start(options->config);
    if (!server) {
        std::fprintf(stderr, "quilby-server: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("quilby-server listening on http://%s:%u\n", options->config.host.c_str(),
                static_cast<unsigned>((*server)->port()));
    std::fflush(stdout);
    if (!(*server)->sign_in_help().empty()) std::fputs((*server)->sign_in_help().c_str(), stdout);
    if (options->config.test_mode)
        std::puts("test mode: settable clock and /api/v1/test/ controls are on");
    std::fflush(stdout);

    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    (*server)->stop();
    return 0;
}
