#pragma once
namespace quilby::framework {
class Application;
}

namespace quilby {

/** Retitles the window "main" to "Quilby v<version>"; a missing window is no error. */
void setup_main_window_title(framework::Application& app);

}  // namespace quilby
