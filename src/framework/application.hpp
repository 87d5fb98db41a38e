#pragma once
// Our own thin desktop framework over GTK 3 and WebKitGTK: one process, windows with one web
// view each, the embedded files under the custom scheme, and the command channel.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_handle.hpp"
#include "base/result.hpp"
#include "framework/context.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace quilby::framework {

inline constexpr std::string_view SCHEME = "quilby";
inline constexpr std::string_view ORIGIN = "quilby://localhost";

struct RunOptions {
    bool automation = false;        // let WebKitWebDriver drive the window
    bool dev = false;               // load from the development server under its policy
    std::vector<std::string> args;  // as the program was started, for a restart
};

/** A window with its one web view, labelled like the window. */
class Window {
  public:
    Window(std::string label, GtkWindow* window, WebKitWebView* view)
        : label_(std::move(label)), window_(window), view_(view) {}
    const std::string& label() const { return label_; }
    bool set_title(std::string_view title);
    std::string title() const;
    bool is_fullscreen() const;
    void set_fullscreen(bool on);
    GtkWindow* gtk_window() const { return window_; }
    WebKitWebView* web_view() const { return view_; }

  private:
    std::string label_;
    GtkWindow* window_;
    WebKitWebView* view_;
};

/** Who sent a command: the window's label and the address its view shows. */
struct CommandCaller {
    std::string window_label;
    std::string uri;
};

class Application {
  public:
    using CommandHandler = std::function<std::optional<Result<nlohmann::json>>(
        std::string_view cmd, const nlohmann::json& args, AppHandle& app)>;
    using PluginHandler = std::function<Result<nlohmann::json>(
        std::string_view cmd, const nlohmann::json& args, const CommandCaller& caller)>;
    /** Answers one command; called exactly once, on the window thread. */
    using Reply = std::function<void(Result<nlohmann::json>)>;
    /** A plugin handler that may answer later (dialogs, downloads) without holding the loop. */
    using AsyncPluginHandler = std::function<void(std::string_view cmd, const nlohmann::json& args,
                                                  const CommandCaller& caller, Reply reply)>;
    using SetupHook = std::function<void(Application&)>;
    /** Opens a web address outside the program (the desktop's browser). */
    using LinkOpener = std::function<void(const std::string& uri)>;

    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /** Plugins are initialised in registration order when the application is built. */
    Application& plugin(std::string name);
    Application& invoke_handler(CommandHandler handler);
    /** Receives every "plugin:" command; without one they are refused. */
    Application& plugin_handler(PluginHandler handler);
    /** Like plugin_handler, but the handler answers through `reply`, now or later. */
    Application& async_plugin_handler(AsyncPluginHandler handler);
    Application& setup(SetupHook hook);
    /** Where a page's new-window request for a web address goes; without one it is dropped. */
    Application& link_opener(LinkOpener opener);
    void open_link(const std::string& uri) const;

    /** Builds the windows and runs the event loop until the last window closes. */
    Result<void> run(AppContext context, const RunOptions& options);

    Window* window(std::string_view label);
    std::vector<std::string> window_labels() const;
    const std::vector<std::string>& plugins() const;
    AppHandle& handle();
    const AppContext& context() const;

    /** Routes one command as the channel receives it; public for the channel and tests. */
    Result<nlohmann::json> handle_command(std::string_view cmd, const nlohmann::json& args,
                                          const CommandCaller& caller);
    /** The same routing, answering through `reply`; asynchronous plugin handlers answer later. */
    void handle_command_async(std::string_view cmd, const nlohmann::json& args,
                              const CommandCaller& caller, Reply reply);
    /** True when `uri` is one of our own pages (the embedded files, or the dev server). */
    bool is_own_content(std::string_view uri) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quilby::framework
