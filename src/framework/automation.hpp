#pragma once
typedef struct _WebKitWebContext WebKitWebContext;

namespace quilby::framework {
class Application;

/** Lets WebKitWebDriver start an automation session that drives the window "main". */
void enable_automation(WebKitWebContext* context, Application& app);

}  // namespace quilby::framework
