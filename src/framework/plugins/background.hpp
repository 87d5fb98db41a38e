#pragma once
// Blocking work (downloads) on a worker thread, with its result handed back on the thread of
// the main loop, where replies and plugin state live.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>

namespace quilby::framework::plugins {

template <class T>
void run_in_background(std::function<T()> work, std::function<void(T)> done) {
    struct Job {
        std::function<T()> work;
        std::function<void(T)> done;
        std::optional<T> result;
    };
    auto job = std::make_unique<Job>(Job{std::move(work), std::move(done), std::nullopt});
    Job* raw = job.get();
    // The callback runs in the main context the task was made in.
    GTask* task = g_task_new(
        nullptr, nullptr,
        +[](GObject*, GAsyncResult* result, gpointer data) {
            auto* j = static_cast<Job*>(data);
            (void)g_task_propagate_boolean(G_TASK(result), nullptr);
            j->done(std::move(*j->result));
        },
        raw);
    g_task_set_task_data(
        task, job.release(),
        +[](gpointer data) { std::unique_ptr<Job> drop(static_cast<Job*>(data)); });
    g_task_run_in_thread(
        task, +[](GTask* t, gpointer, gpointer data, GCancellable*) {
            auto* j = static_cast<Job*>(data);
            j->result.emplace(j->work());
            g_task_return_boolean(t, TRUE);
        });
    g_object_unref(task);
}

}  // namespace quilby::framework::plugins
