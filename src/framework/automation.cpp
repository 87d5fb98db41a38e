/*
 * Makes a web context accept automation sessions and gives them the application's existing view.
 * When a session starts, it is told a name and version and gets a handler that looks up the window
 * labelled "main" whenever a view is requested. Both signal connections store the application's
 * address, so the Application must outlive the context and its sessions.
 */
#include "framework/automation.hpp"

#include <webkit2/webkit2.h>

#include <string>

#include "framework/application.hpp"

namespace quilby::framework {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    // The session drives the existing main window rather than opening one of its own.
    auto* app = static_cast<Application*>(data);
    Window* main = app->window("main");
    return main ? main->web_view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* app = static_cast<Application*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    const std::string name = "quilby";
    webkit_application_info_set_name(info, name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    // A field that does not parse keeps its zero; "1.4.2" fills all three.
    std::sscanf(app->context().config.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), app);
}

}  // namespace

void enable_automation(WebKitWebContext* context, Application& app) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
}

}  // namespace quilby::framework
