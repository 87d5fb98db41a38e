#pragma once
// The page-to-host channel of one window: window.__QUILBY__.invokeRaw(cmd, argsJson) posts
// {"cmd","args"} as JSON text and receives the reply as JSON text, so 64-bit integers stay exact.
#include <string>

#include "framework/gobject_ptr.hpp"

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCValue JSCValue;

namespace quilby::framework {

class Application;

/** Handles one message as received; answers the reply text or the error text. */
struct ChannelAnswer {
    bool ok;
    std::string text;
};
ChannelAnswer answer_message(Application& app, const std::string& window_label,
                             const std::string& uri, const std::string& message);

class CommandChannel {
  public:
    CommandChannel(Application& app, std::string window_label);
    ~CommandChannel();
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    WebKitUserContentManager* content_manager() const { return manager_.get(); }
    void attach(WebKitWebView* view) { view_ = view; }

  private:
    static int on_message(WebKitUserContentManager*, JSCValue* message,
                          WebKitScriptMessageReply* reply, void* self);

    Application& app_;
    std::string label_;
    GObjectPtr<WebKitUserContentManager> manager_;
    WebKitWebView* view_ = nullptr;
    unsigned long handler_id_ = 0;
};

}  // namespace quilby::framework
