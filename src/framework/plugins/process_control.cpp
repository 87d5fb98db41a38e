/*
 * Supplies the real exit and restart functions. Restart finds the running executable through
 * /proc, spawns it with the original arguments and the current environment, and then ends this
 * process through the same exit function; if the spawn fails, this process keeps running and the
 * caller gets the error.
 */
#include "framework/plugins/process_control.hpp"

#include <fmt/format.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace quilby::framework::plugins {

ProcessControl ProcessControl::for_this_process(std::vector<std::string> argv) {
    ProcessControl p;
    p.exit = [](int code) {
        std::fflush(nullptr);
        std::exit(code);
    };
    // Holds its own copies of the arguments and of exit, so it does not depend on the local p.
    p.restart = [argv = std::move(argv), exit = p.exit]() -> Result<void> {
        // The running image, not argv[0], which may be relative or gone from PATH.
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return fail(fmt::format("cannot find the program to restart: {}", ec.message()));
        std::vector<std::string> args =
            argv.empty() ? std::vector<std::string>{self.native()} : argv;
        // posix_spawn wants writable, null-terminated pointers. They point into args, which must
        // stay unchanged until the call returns.
        std::vector<char*> c_args;
        for (auto& a : args) c_args.push_back(a.data());
        c_args.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, self.c_str(), nullptr, nullptr, c_args.data(), environ);
        // posix_spawn returns the error number itself, so errno is not consulted.
        if (rc != 0) return fail(fmt::format("cannot restart the program: {}", std::strerror(rc)));
        exit(0);
        return {};
    };
    return p;
}

}  // namespace quilby::framework::plugins
