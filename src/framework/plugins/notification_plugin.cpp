/*
 * Answers the two permission commands at once, and notify only after the notification service has
 * replied. notify checks its arguments, connects to the session bus and starts an asynchronous
 * call. The reply callback travels with that call on the heap, and on_notified uses it when the
 * result or an error arrives. Failures before the call are answered directly.
 */
#include "framework/plugins/notification_plugin.hpp"

#include <fmt/format.h>
#include <gio/gio.h>

#include <memory>

#include "framework/gobject_ptr.hpp"
#include "framework/plugins/args.hpp"

namespace quilby::framework::plugins {
namespace {

using nlohmann::json;

// Pending D-Bus calls own their reply until the service answers.
struct PendingNotify {
    Reply reply;
};

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the ownership released in commands(), so the struct is freed on both return
    // paths.
    std::unique_ptr<PendingNotify> pending(static_cast<PendingNotify*>(data));
    GError* raw = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
    // Wrapped only after the call, since the call stores its error through &raw.
    GErrorPtr error(raw);
    if (answer == nullptr) {
        pending->reply(fail(fmt::format("the notification could not be shown: {}",
                                        error ? error->message : "no answer")));
        return;
    }
    g_variant_unref(answer);
    pending->reply(json(nullptr));
}

}  // namespace

std::map<std::string, CommandBody> NotificationPlugin::commands() {
    std::map<std::string, CommandBody> c;
    c["is_permission_granted"] =
        sync_body([](const json&, const CommandCaller&) -> Result<json> { return true; });
    c["request_permission"] =
        sync_body([](const json&, const CommandCaller&) -> Result<json> { return "granted"; });
    c["notify"] = [this](const json& a, const CommandCaller&, Reply reply) {
        auto options = Args("plugin:notification|notify", a).object("options");
        if (!options) return reply(fail(options.error()));
        auto title = options->text("title");
        if (!title) return reply(fail(title.error()));
        auto body = options->optional_text("body");
        if (!body) return reply(fail(body.error()));
        GError* raw = nullptr;
        GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
        GErrorPtr error(raw);
        if (!bus) {
            return reply(fail(fmt::format("the notification could not be shown: {}",
                                          error ? error->message : "no session bus")));
        }
        // The builders are set up after the last early return, and g_variant_new consumes both, so
        // there is nothing to clear. Both stay empty: the notification carries no actions and no
        // hints.
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        GVariant* params =
            g_variant_new("(susssasa{sv}i)", app_name_.c_str(), 0u, "", title->c_str(),
                          body->value_or("").c_str(), &actions, &hints, -1);
        // reply is moved away here, so from this point only on_notified can answer. GLib also
        // calls it on failure and on the 10000 ms timeout, which is what frees the struct in those
        // cases.
        auto pending = std::make_unique<PendingNotify>(PendingNotify{std::move(reply)});
        g_dbus_connection_call(bus.get(), "org.freedesktop.Notifications",
                               "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                               "Notify", params, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                               10000, nullptr, &on_notified, pending.release());
    };
    return c;
}

}  // namespace quilby::framework::plugins
