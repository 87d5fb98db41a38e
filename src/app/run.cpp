/*
 * Starts the application: reads the flags, registers plugins and handlers, builds the context on a
 * thread of its own, connects the plugin host and hands everything to app.run. The plugin host
 * takes its settings from the context, so it must be created before the context is moved into
 * app.run. A failed step prints its reason to stderr and returns FAILURE_EXIT_CODE.
 */
#include "app/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

#include "app/app_context.hpp"
#include "app/window_title.hpp"
#include "commands/dispatch.hpp"
#include "framework/plugins/plugin_host.hpp"

namespace quilby {
namespace {

// Shared by the starting thread and the builder thread without a lock: the starter touches it only
// before the thread is created and after it is joined. An empty context after the join means
// failure, with the reason in the failure text.
struct ContextJob {
    const ContextBuilder* build;
    std::optional<framework::AppContext> context;
    std::string failure;
};

void* build_context_thread(void* arg) {
    auto* job = static_cast<ContextJob*>(arg);
    // An exception that left a thread's start function would end the process, so each one is
    // caught here and turned into text for the waiting caller.
    try {
        job->context.emplace((*job->build)());
    } catch (const std::exception& e) {
        job->failure = e.what();
    } catch (...) {
        job->failure = "unknown failure";
    }
    return nullptr;
}

/** Builds the context on its own named thread with an 8 MiB stack and waits for it. */
std::optional<framework::AppContext> build_on_context_thread(const ContextBuilder& build) {
    ContextJob job{&build, std::nullopt, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, CONTEXT_THREAD_STACK);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, build_context_thread, &job);
    // The attributes matter only while the thread is being created, so they can go at once,
    // whether or not creation worked.
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
        return std::nullopt;
    }
    // Linux allows thread names of 15 characters plus the terminator; this one has 14.
    pthread_setname_np(thread, "create-context");
    // The thread writes into the local job, so this function must not return before the thread has
    // ended.
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "the generated application context failed during its creation: %s\n",
                     job.failure.c_str());
    }
    return std::move(job.context);
}

}  // namespace

int run_with(const framework::RunOptions& options, const ContextBuilder& build_context) {
    framework::Application app;
    // Initialised in this order when the application is built.
    app.plugin("shell")
        .plugin("process")
        .plugin("dialog")
        .plugin("fs")
        .plugin("notification")
        .plugin("updater");
    app.invoke_handler(&dispatch_command);
    app.setup(&setup_main_window_title);

    auto context = build_on_context_thread(build_context);
    if (!context) return FAILURE_EXIT_CODE;

    // The plugins' door: every "plugin:" command passes the capability check in there.
    auto plugins = framework::plugins::PluginHost::create(
        app, framework::plugins::settings_for(*context, options.args));
    if (!plugins) {
        std::fprintf(stderr, "error while running Quilby application: %s\n",
                     plugins.error().c_str());
        return FAILURE_EXIT_CODE;
    }
    // The handler captures a plain pointer while the local `plugins` keeps ownership, so `plugins`
    // must stay in scope until app.run returns.
    app.async_plugin_handler([host = plugins->get()](std::string_view cmd,
                                                     const nlohmann::json& args,
                                                     const framework::CommandCaller& caller,
                                                     framework::Application::Reply reply) {
        host->handle(cmd, args, caller, std::move(reply));
    });

    if (auto ran = app.run(std::move(*context), options); !ran) {
        std::fprintf(stderr, "error while running Quilby application: %s\n", ran.error().c_str());
        return FAILURE_EXIT_CODE;
    }
    return 0;
}

int run(int argc, char** argv) {
    framework::RunOptions options;
    options.args.assign(argv, argv + argc);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Other arguments are not refused here. They stay in options.args, which also holds the
        // program name at index 0.
        if (arg == "--automation") options.automation = true;
        if (arg == "--dev") options.dev = true;
    }
    return run_with(options, &build_app_context);
}

}  // namespace quilby
