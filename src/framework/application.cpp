/*
 * Builds the GTK windows with their WebKit views and carries commands to the registered handlers.
 * Handlers and hooks are stored first through chained setters; run() then fills the context and
 * handle, prepares the web context, opens each configured window and blocks in the GTK main loop
 * until the last of them is destroyed. Commands enter through handle_command_async or
 * handle_command and are refused when the caller fails is_own_content; the same test steers
 * navigation and pop-ups. Signal callbacks hold raw pointers to the Application or its window
 * counter, so it must outlive its windows.
 */
#include "framework/application.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "framework/automation.hpp"
#include "framework/command_channel.hpp"
#include "framework/external_requests.hpp"
#include "framework/gobject_ptr.hpp"
#include "framework/plugins/known_dirs.hpp"
#include "framework/scheme_handler.hpp"
#include "platform/system.hpp"

namespace quilby::framework {

using nlohmann::json;

bool Window::set_title(std::string_view title) {
    if (window_ == nullptr) return false;
    // A string_view need not end in a zero byte, so a copy is made for GTK, which expects a C
    // string.
    gtk_window_set_title(window_, std::string(title).c_str());
    return true;
}

std::string Window::title() const {
    const char* t = window_ ? gtk_window_get_title(window_) : nullptr;
    return t ? t : "";
}

bool Window::is_fullscreen() const {
    if (window_ == nullptr) return false;
    // The GdkWindow exists only once the widget is realised; before that the answer is false. The
    // state follows the window manager, so it can lag behind set_fullscreen, which merely asks for
    // the change.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    return gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

void Window::set_fullscreen(bool on) {
    if (window_ == nullptr) return;
    if (on) {
        gtk_window_fullscreen(window_);
    } else {
        gtk_window_unfullscreen(window_);
    }
}

// Members are destroyed from last to first: the scheme handler, channels and windows go before
// web_context, and downloads after it. Handlers and hooks may be empty, so they are tested before
// use.
struct Application::Impl {
    std::vector<std::string> plugins;
    CommandHandler command_handler;
    PluginHandler plugin_handler;
    AsyncPluginHandler async_plugin_handler;
    SetupHook setup_hook;
    std::optional<AppContext> context;
    std::optional<AppHandle> handle;
    RunOptions options;
    LinkOpener open_link;
    std::filesystem::path downloads;  // before the context, which points at it
    GObjectPtr<WebKitWebContext> web_context;
    std::vector<std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<CommandChannel>> channels;
    std::unique_ptr<SchemeHandler> scheme;
    // Counts the configured windows alone; pop-ups are left out, so an open one does not keep the
    // program running.
    int open_windows = 0;
};

Application::Application() : impl_(std::make_unique<Impl>()) {}
Application::~Application() = default;

Application& Application::plugin(std::string name) {
    impl_->plugins.push_back(std::move(name));
    return *this;
}
Application& Application::invoke_handler(CommandHandler handler) {
    impl_->command_handler = std::move(handler);
    return *this;
}
Application& Application::plugin_handler(PluginHandler handler) {
    impl_->plugin_handler = std::move(handler);
    return *this;
}
Application& Application::async_plugin_handler(AsyncPluginHandler handler) {
    impl_->async_plugin_handler = std::move(handler);
    return *this;
}
Application& Application::setup(SetupHook hook) {
    impl_->setup_hook = std::move(hook);
    return *this;
}
Application& Application::link_opener(LinkOpener opener) {
    impl_->open_link = std::move(opener);
    return *this;
}
void Application::open_link(const std::string& uri) const {
    if (impl_->open_link) impl_->open_link(uri);
}

const std::vector<std::string>& Application::plugins() const { return impl_->plugins; }
// Like context(), this reads an optional that run() fills, so it must not be called earlier.
AppHandle& Application::handle() { return *impl_->handle; }
const AppContext& Application::context() const { return *impl_->context; }

// Gives the first window with this label, or null when none has it. The list holds pointers to
// separately allocated windows, so the result stays good while the list grows.
Window* Application::window(std::string_view label) {
    for (auto& w : impl_->windows) {
        if (w->label() == label) return w.get();
    }
    return nullptr;
}

std::vector<std::string> Application::window_labels() const {
    std::vector<std::string> labels;
    for (const auto& w : impl_->windows) labels.push_back(w->label());
    return labels;
}

bool Application::is_own_content(std::string_view uri) const {
    // An empty dev_url would be a prefix of every address, so dev mode without one falls back to
    // ORIGIN.
    if (impl_->options.dev && impl_->context && !impl_->context->config.dev_url.empty()) {
        return uri.starts_with(impl_->context->config.dev_url);
    }
    // The slash keeps out a longer host that merely begins with the same text: ORIGIN plus "/a"
    // passes, ORIGIN plus "x" does not.
    return uri == ORIGIN || uri.starts_with(std::string(ORIGIN) + "/");
}

Result<json> Application::handle_command(std::string_view cmd, const json& args,
                                         const CommandCaller& caller) {
    // Commands run SQL, write files and drive ports: only our own pages may call them.
    if (!is_own_content(caller.uri)) {
        return fail(
            fmt::format("command {} refused: the caller is not the program's own page", cmd));
    }
    if (cmd.starts_with("plugin:")) {
        if (impl_->async_plugin_handler) {
            // For callers that need the answer at once: wait for it on a nested loop.
            std::optional<Result<json>> answer;
            // The handler has to reply exactly once: the callback writes into this frame, and the
            // loop ends only on a reply. A reply made during the call itself skips the loop. While
            // waiting, other events of the default main context are dispatched, so further
            // commands can start before this one returns.
            impl_->async_plugin_handler(cmd, args, caller,
                                        [&answer](Result<json> r) { answer = std::move(r); });
            while (!answer) g_main_context_iteration(nullptr, TRUE);
            return std::move(*answer);
        }
        if (!impl_->plugin_handler) {
            return fail(fmt::format("plugin command {} is not available in this build", cmd));
        }
        return impl_->plugin_handler(cmd, args, caller);
    }
    if (impl_->command_handler) {
        // An empty answer means the handler does not know the command, which leads to "not found"
        // below; a known command that failed returns its own error here.
        if (auto r = impl_->command_handler(cmd, args, *impl_->handle)) return std::move(*r);
    }
    return fail(fmt::format("command {} not found", cmd));
}

void Application::handle_command_async(std::string_view cmd, const json& args,
                                       const CommandCaller& caller, Reply reply) {
    // Only this path can leave the reply for later. A foreign caller is sent on to handle_command,
    // so the refusal comes from one place, and what goes that way is answered before this function
    // returns.
    if (cmd.starts_with("plugin:") && impl_->async_plugin_handler && is_own_content(caller.uri)) {
        impl_->async_plugin_handler(cmd, args, caller, std::move(reply));
        return;
    }
    reply(handle_command(cmd, args, caller));
}

namespace {

// Start-up benchmark hook: report the main view's first paint after loading, then quit.
void report_first_paint(GObject* view, GAsyncResult* result, gpointer) {
    JSCValue* v =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (v != nullptr) g_object_unref(v);
    std::fprintf(stderr, "first-paint\n");
    // Runs once, 300 ms after the line is printed: G_SOURCE_REMOVE drops the timer.
    g_timeout_add(
        300,
        [](gpointer) -> gboolean {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

void on_load_changed_for_bench(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    // The text is the body of an async function, so it may await. The first animation callback
    // runs before a frame is painted and the second before the following one, so the script
    // returns after the first frame has had its turn.
    static const char js[] =
        "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return "
        "1;";
    webkit_web_view_call_async_javascript_function(view, js, -1, nullptr, nullptr, nullptr, nullptr,
                                                   report_first_paint, nullptr);
}

// A window opened without an address can ask for an empty one, so that counts as blank too.
bool is_blank(std::string_view uri) { return uri.empty() || uri == "about:blank"; }

// The text belongs to the request inside the action, so neither the pointer nor a view of it may
// be kept longer. A missing address becomes an empty string, from which a string_view can be
// built.
const char* request_uri(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    return uri ? uri : "";
}

// A blank window our own page opens and fills itself (the orders page prints a receipt from
// one). Its view shares the opener's web process, which scripts it, and WebKit gives its page
// the opener's content and policy; the bridge script leaves such a window without the command
// channel (CommandChannel). It stays on about:blank, opens nothing, shows at the size the
// page asked for and goes when the page closes it.
struct PopupWindow {
    // Answers the view's create signal; null means that no window opens. The new window stays
    // hidden until ready-to-show, because the size the page asked for is not settled before then.
    static GtkWidget* create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer data) {
        auto* app = static_cast<Application*>(data);
        const char* opener_uri = webkit_web_view_get_uri(opener);
        if (!app->is_own_content(opener_uri ? opener_uri : "") || !is_blank(request_uri(action)))
            return nullptr;
        auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
        auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(opener));
        if (GTK_IS_WINDOW(top)) gtk_window_set_transient_for(window, GTK_WINDOW(top));
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
        g_signal_connect(view, "ready-to-show", G_CALLBACK(ready_to_show), window);
        g_signal_connect(view, "notify::title", G_CALLBACK(retitle), window);
        g_signal_connect(view, "close", G_CALLBACK(close), window);
        return GTK_WIDGET(view);
    }

    // FALSE leaves a decision to WebKit's default and TRUE says it was settled here. A blank
    // navigation and a response get the default; a navigation elsewhere and a request for a new
    // window reach the ignore call.
    static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            if (is_blank(request_uri(webkit_navigation_policy_decision_get_navigation_action(nav))))
                return FALSE;
        } else if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE;
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    static void ready_to_show(WebKitWebView* view, gpointer window) {
        GdkRectangle geometry{};
        webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view),
                                              &geometry);
        // Without a usable size from the page, GTK picks one. The default size counts when the
        // window is first shown, so it is set before show_all.
        if (geometry.width > 0 && geometry.height > 0)
            gtk_window_set_default_size(GTK_WINDOW(window), geometry.width, geometry.height);
        gtk_widget_show_all(GTK_WIDGET(window));
    }

    static void retitle(WebKitWebView* view, GParamSpec*, gpointer window) {
        const char* title = webkit_web_view_get_title(view);
        gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
    }

    static void close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }
};

struct WindowCallbacks {
    // `data` is the address of open_windows, not of an Impl. With two windows, the first destroy
    // takes the count from 2 to 1 and the second to 0, which ends gtk_main() in run().
    static void on_destroy(GtkWidget*, gpointer data) {
        auto* impl = static_cast<int*>(data);
        if (--*impl <= 0) gtk_main_quit();
    }

    // Navigation stays on our own pages; links to the outside are for the shell plugin. Our
    // own pages may open blank windows of their own (PopupWindow); nothing else opens.
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
        auto* app = static_cast<Application*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            const std::string_view target =
                request_uri(webkit_navigation_policy_decision_get_navigation_action(nav));
            const char* here = webkit_web_view_get_uri(view);
            // Letting the request through makes WebKit emit the create signal, which
            // PopupWindow::create answers.
            if (app->is_own_content(here ? here : "") && is_blank(target)) return FALSE;
            // No other window of ours: a web address goes to the desktop's browser.
            if (is_web_address(target)) app->open_link(std::string(target));
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        const std::string_view u =
            request_uri(webkit_navigation_policy_decision_get_navigation_action(nav));
        if (app->is_own_content(u) || u == "about:blank") return FALSE;
        // The page's own files (a workbook offered as a link) are saved, never shown.
        if (u.starts_with("blob:") && app->is_own_content(u.substr(5))) {
            // Past the five characters of "blob:" stands the address of the page that made it:
            // "blob:" plus ORIGIN plus "/1" leaves ORIGIN plus "/1", which passes the test.
            webkit_policy_decision_download(decision);
            return TRUE;
        }
        // An outside address opened in place is dropped; the link opener is called only in the
        // new-window branch above.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
};

}  // namespace

Result<void> Application::run(AppContext context, const RunOptions& options) {
    // The options, context and handle are stored before any window exists, because the callbacks
    // and command calls read them. `config` below refers into the stored context.
    impl_->options = options;
    impl_->context.emplace(std::move(context));
    const AppConfig& config = impl_->context->config;
    const auto data_dir = platform::app_data_dir(config.identifier);
    impl_->handle.emplace(data_dir);

    int argc = 0;
    char** argv = nullptr;
    if (!gtk_init_check(&argc, &argv)) {
        return fail("failed to open the display (is DISPLAY or WAYLAND_DISPLAY set?)");
    }

    // Local storage lives in the data folder, so a session and settings survive a restart.
    const auto web_data = (data_dir / "webview").string();
    const auto web_cache =
        (platform::home_dir() / ".cache" / config.identifier / "webview").string();
    GObjectPtr<WebKitWebsiteDataManager> data_manager(
        webkit_website_data_manager_new("base-data-directory", web_data.c_str(),
                                        "base-cache-directory", web_cache.c_str(), nullptr));
    // The web context takes its own reference to the data manager, so the local pointer may go
    // when run() ends.
    impl_->web_context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    WebKitWebContext* web_context = impl_->web_context.get();

    impl_->downloads = plugins::KnownDirs::for_user(config.identifier).download;
    save_downloads_into(web_context, impl_->downloads);

    // Registered before the views are made, since outside dev mode their first load already asks
    // for an ORIGIN address.
    impl_->scheme = std::make_unique<SchemeHandler>(impl_->context->web);
    impl_->scheme->register_with(web_context);

    if (options.automation) enable_automation(web_context, *this);

    for (const WindowConfig& wc : config.windows) {
        // WebKit accepts the web context, content manager and automation flag only while a view is
        // constructed. The channel is therefore made first to supply the manager, and attached
        // once the view exists.
        auto channel = std::make_unique<CommandChannel>(*this, wc.label);
        WebKitUserContentManager* ucm = channel->content_manager();
        auto* view = WEBKIT_WEB_VIEW(g_object_new(
            WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", ucm,
            "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
        channel->attach(view);
        WebKitSettings* settings = webkit_web_view_get_settings(view);
        webkit_settings_set_enable_developer_extras(settings, options.dev ? TRUE : FALSE);
        webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);

        auto* gtk_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_title(gtk_window, wc.title.c_str());
        gtk_window_set_default_size(gtk_window, static_cast<int>(wc.width),
                                    static_cast<int>(wc.height));
        // One positive value is enough: 800 by 0 passes a minimum width of 800 and a minimum
        // height of 0.
        if (wc.min_width > 0 || wc.min_height > 0) {
            GdkGeometry hints{};
            hints.min_width = static_cast<int>(wc.min_width);
            hints.min_height = static_cast<int>(wc.min_height);
            gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
        }
        if (wc.center) gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
        gtk_container_add(GTK_CONTAINER(gtk_window), GTK_WIDGET(view));
        // Only the presence of the variable counts; an empty value turns the benchmark on as well.
        if (wc.label == "main" && std::getenv("QUILBY_EXIT_AFTER_FIRST_PAINT") != nullptr) {
            g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed_for_bench), nullptr);
        }
        // Handlers are connected before the load starts, so the first navigation already passes
        // through on_decide_policy.
        g_signal_connect(view, "decide-policy", G_CALLBACK(WindowCallbacks::on_decide_policy),
                         this);
        g_signal_connect(view, "create", G_CALLBACK(PopupWindow::create), this);
        g_signal_connect(gtk_window, "destroy", G_CALLBACK(WindowCallbacks::on_destroy),
                         &impl_->open_windows);
        ++impl_->open_windows;

        // Dev mode loads dev_url itself and leaves wc.url aside; otherwise "index.html" becomes
        // ORIGIN plus "/index.html", which is_own_content accepts.
        const std::string url = options.dev ? config.dev_url : fmt::format("{}/{}", ORIGIN, wc.url);
        webkit_web_view_load_uri(view, url.c_str());
        gtk_widget_show_all(GTK_WIDGET(gtk_window));
        impl_->windows.push_back(std::make_unique<Window>(wc.label, gtk_window, view));
        impl_->channels.push_back(std::move(channel));
    }

    // The hook runs once the windows are listed, so it can look them up by label. If none is open
    // afterwards, the main loop is skipped, as no later destroy would end it.
    if (impl_->setup_hook) impl_->setup_hook(*this);
    if (impl_->open_windows > 0) gtk_main();
    return {};
}

}  // namespace quilby::framework
