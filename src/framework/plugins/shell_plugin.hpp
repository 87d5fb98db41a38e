#pragma once
// Opening an address with the desktop's default handler: web, mail and telephone addresses
// only, so the page can never start a program or open a local file this way.
#include <functional>
#include <string>

#include "framework/plugins/plugin.hpp"

namespace quilby::framework::plugins {

/** The address in the form that is opened, or why it is refused. */
Result<std::string> checked_open_address(std::string_view address);

class ShellPlugin : public Plugin {
  public:
    using Launcher = std::function<Result<void>(const std::string& address)>;
    /** The desktop's default handler (GIO). */
    static Result<void> launch_default(const std::string& address);

    explicit ShellPlugin(Launcher launch = &ShellPlugin::launch_default)
        : launch_(std::move(launch)) {}
    std::map<std::string, CommandBody> commands() override;
    /** Checks the address and hands it to the launcher. */
    Result<void> open(std::string_view address);

  private:
    Launcher launch_;
};

}  // namespace quilby::framework::plugins
