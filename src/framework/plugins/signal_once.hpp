#pragma once
// A C++ callable as a GLib signal handler, owned by the connection and released with it.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace quilby::framework::plugins {

/** Connects `f(int)` to a signal of the form void(Instance*, gint, gpointer), e.g. "response". */
template <class F>
void connect_int_signal(gpointer instance, const char* signal, F f) {
    auto owned = std::make_unique<F>(std::move(f));
    g_signal_connect_data(
        instance, signal,
        G_CALLBACK(+[](gpointer, gint value, gpointer data) { (*static_cast<F*>(data))(value); }),
        owned.release(),
        +[](gpointer data, GClosure*) { std::unique_ptr<F> drop(static_cast<F*>(data)); },
        static_cast<GConnectFlags>(0));
}

}  // namespace quilby::framework::plugins
