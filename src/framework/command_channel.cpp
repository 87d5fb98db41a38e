#include "framework/command_channel.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "framework/application.hpp"

namespace quilby::framework {
namespace {

constexpr const char* HANDLER = "quilby";

// Installed before any page script in every frame. Only the top frame of a window that no
// page opened gets the bridge. A window one of our pages opened (a receipt to print), and any
// frame in it, share that page's content, handlers included (WebKit gives them the opener's);
// there the handlers are taken out of the frame's script world, so only the page that opened
// it can reach the host.
constexpr const char* BRIDGE_SCRIPT = R"JS((() => {
  let opened = true;
  try { opened = !!window.top.opener; } catch (e) { /* a frame we cannot see into: none */ }
  if (opened) {
    if (window.webkit) delete Object.getPrototypeOf(window.webkit).messageHandlers;
    return;
  }
  if (window !== window.top) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quilby;
  if (!handler) return;
  const invokeRaw = (cmd, argsJson) =>
    handler.postMessage(`{"cmd":${JSON.stringify(String(cmd))},"args":${argsJson === undefined ? '{}' : argsJson}}`)
      .catch((e) => { throw (e instanceof Error) ? e.message : e; });
  Object.defineProperty(window, '__QUILBY__', {
    value: Object.freeze({ invokeRaw }), writable: false, configurable: false, enumerable: false,
  });
})();)JS";

struct ParsedRequest {
    std::string cmd;
    nlohmann::json args;
};

Result<ParsedRequest> parse_request(const std::string& message) {
    using nlohmann::json;
    json request = json::parse(message, nullptr, false);
    if (request.is_discarded() || !request.is_object() || !request.contains("cmd") ||
        !request["cmd"].is_string()) {
        return fail("malformed command request");
    }
    return ParsedRequest{request["cmd"].get<std::string>(), request.value("args", json::object())};
}

ChannelAnswer to_answer(const Result<nlohmann::json>& result) {
    using nlohmann::json;
    if (!result) return {false, result.error()};
    // Replacement keeps a reply with invalid UTF-8 from failing the whole command.
    return {true, result->dump(-1, ' ', false, json::error_handler_t::replace)};
}

// The page's pending promise: kept until the command answers, however late.
class PendingReply {
  public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(static_cast<JSCContext*>(g_object_ref(context))) {}
    ~PendingReply() { webkit_script_message_reply_unref(reply_); }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(const ChannelAnswer& a) const {
        if (a.ok) {
            GObjectPtr<JSCValue> value(jsc_value_new_string(context_.get(), a.text.c_str()));
            webkit_script_message_reply_return_value(reply_, value.get());
        } else {
            webkit_script_message_reply_return_error_message(reply_, a.text.c_str());
        }
    }

  private:
    WebKitScriptMessageReply* reply_;
    GObjectPtr<JSCContext> context_;
};

}  // namespace

ChannelAnswer answer_message(Application& app, const std::string& window_label,
                             const std::string& uri, const std::string& message) {
    auto request = parse_request(message);
    if (!request) return {false, request.error()};
    return to_answer(
        app.handle_command(request->cmd, request->args, CommandCaller{window_label, uri}));
}

CommandChannel::CommandChannel(Application& app, std::string window_label)
    : app_(app), label_(std::move(window_label)), manager_(webkit_user_content_manager_new()) {
    WebKitUserScript* script =
        webkit_user_script_new(BRIDGE_SCRIPT, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager_.get(), script);
    webkit_user_script_unref(script);
    const std::string signal = std::string("script-message-with-reply-received::") + HANDLER;
    handler_id_ = g_signal_connect(manager_.get(), signal.c_str(), G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager_.get(), HANDLER,
                                                                           nullptr);
}

CommandChannel::~CommandChannel() {
    if (manager_ && handler_id_ != 0) g_signal_handler_disconnect(manager_.get(), handler_id_);
}

int CommandChannel::on_message(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, void* self) {
    auto* channel = static_cast<CommandChannel*>(self);
    const char* uri = channel->view_ ? webkit_web_view_get_uri(channel->view_) : nullptr;
    std::string text;
    if (jsc_value_is_string(message)) {
        GCharPtr s(jsc_value_to_string(message));
        text = s ? s.get() : "";
    }
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    auto request = parse_request(text);
    if (!request) {
        pending->answer({false, request.error()});
        return TRUE;
    }
    // Own commands run to completion here, on the window thread, one at a time; plugin
    // commands that wait for the user or the network answer later through the same reply.
    channel->app_.handle_command_async(
        request->cmd, request->args, CommandCaller{channel->label_, uri ? uri : ""},
        [pending](Result<nlohmann::json> result) { pending->answer(to_answer(result)); });
    return TRUE;
}

}  // namespace quilby::framework
