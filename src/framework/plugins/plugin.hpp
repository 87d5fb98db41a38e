#pragma once
// What every plugin is to the host: a table of command bodies. A body answers through its reply
// exactly once, at once or later (a dialog, a download), always on the window thread.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "framework/application.hpp"

namespace quilby::framework::plugins {

using Reply = Application::Reply;
using CommandBody =
    std::function<void(const nlohmann::json& args, const CommandCaller& caller, Reply reply)>;

class Plugin {
  public:
    virtual ~Plugin() = default;
    /** Command name (the part after "|") to its body; names not listed are not supported. */
    virtual std::map<std::string, CommandBody> commands() = 0;
};

/** A body that answers at once. */
template <class F>
CommandBody sync_body(F f) {
    return [f = std::move(f)](const nlohmann::json& args, const CommandCaller& caller,
                              Reply reply) { reply(f(args, caller)); };
}

}  // namespace quilby::framework::plugins
