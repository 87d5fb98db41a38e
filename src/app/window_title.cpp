#include "app/window_title.hpp"

#include <string>

#include "base/app_info.hpp"
#include "framework/application.hpp"

namespace quilby {

void setup_main_window_title(framework::Application& app) {
    framework::Window* main = app.window("main");
    if (main == nullptr) return;
    // The result is ignored: the configured title is good enough.
    (void)main->set_title(std::string(APP_NAME) + " v" + std::string(APP_VERSION));
}

}  // namespace quilby
