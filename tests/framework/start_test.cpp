// Start-up: the built-in configuration, and the failures that end the process with 101.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "app/app_context.hpp"
#include "app/run.hpp"
#include "app/window_title.hpp"
#include "base/app_info.hpp"

namespace quilby {
namespace {

TEST(BuiltInConfiguration, DescribesTheOneMainWindow) {
    const auto ctx = build_app_context();
    const auto& c = ctx.config;
    EXPECT_EQ(c.product_name, APP_NAME);
    EXPECT_EQ(c.version, APP_VERSION);
    EXPECT_EQ(c.identifier, APP_IDENTIFIER);
    // The version appears twice, in the configuration and in the package data. Both are held
    // against the same constant, so they cannot drift apart.
    EXPECT_EQ(c.package.at("version"), APP_VERSION);
    EXPECT_EQ(c.package.at("packageName"), "quilby-pos");
    // Stops the test here if the count is wrong, because the next line reads the first element.
    ASSERT_EQ(c.windows.size(), 1u);
    const auto& w = c.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Quilby");
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.height, 800);
    EXPECT_EQ(w.min_width, 1024);
    EXPECT_EQ(w.min_height, 680);
    EXPECT_TRUE(w.center);
    EXPECT_FALSE(w.drag_drop_enabled);
    EXPECT_EQ(c.plugins.at("updater").at("endpoints").at(0),
              "https://localhost:8080/download/desktop/latest.json");
}

TEST(BuiltInConfiguration, PoliciesListTheirDirectivesInOrder) {
    const auto c = build_app_context().config;
    // The whole text is compared, so order and spacing count as well. Adding a host to the policy
    // or moving a directive means changing this string too.
    EXPECT_EQ(c.csp,
              "default-src 'self' ipc: http://ipc.localhost; script-src 'self'; style-src 'self' "
              "'unsafe-inline'; img-src 'self' data: blob: http://localhost:8080 "
              "https://localhost:8080 https://*.tile.openstreetmap.org "
              "https://tile.openstreetmap.org https://*.basemaps.cartocdn.com; font-src 'self' "
              "data:; connect-src 'self' ipc: http://ipc.localhost http://localhost:8080 "
              "ws://localhost:8080 https://localhost:8080 wss://localhost:8080; object-src "
              "'none'; base-uri 'self'; frame-ancestors 'none'");
    // The development policy names no cloud host and admits the development server.
    EXPECT_EQ(c.dev_csp.find("https://localhost:8080"), std::string::npos);
    // Looks for one unbroken piece of the policy, which fixes the order of these sources but
    // leaves the rest of the directive open.
    EXPECT_NE(
        c.dev_csp.find("script-src 'self' 'unsafe-eval' 'unsafe-inline' http://localhost:5173"),
        std::string::npos);
}

TEST(BuiltInConfiguration, RefusesConstantsThatDoNotParse) {
    // The other fields are filled in so that the version is what fails: "0.2" has two parts where
    // the program's own versions have three.
    const std::string app = R"({"productName":"Quilby","version":"0.2","identifier":"x",
        "build":{},"app":{"windows":[]},"package":{}})";
    const std::string security = R"({"csp":{},"devCsp":{}})";
    const auto r = framework::parse_config(app, security, "{}");
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("invalid version"), std::string::npos);
    // JSON that breaks off comes back as an error in the result, not as an exception.
    EXPECT_FALSE(framework::parse_config("{", security, "{}").has_value());
}

TEST(StartFailures, AFailingContextEndsWith101BeforeAnyWindow) {
    const ContextBuilder broken = []() -> framework::AppContext {
        throw std::runtime_error("constant does not parse");
    };
    // The statement runs in a child process, whose exit status and error output are then matched.
    // run_with() catches what the builder throws and returns the code; std::exit makes that code
    // the status that can be checked.
    EXPECT_EXIT(std::exit(run_with({}, broken)), ::testing::ExitedWithCode(FAILURE_EXIT_CODE),
                "failed during its creation: constant does not parse");
}

TEST(StartFailures, NoDisplayEndsWith101) {
    // Both variables are removed, since either one could still lead to a display. This happens in
    // the child process, so the environment of the other tests stays as it was.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::exit(run_with({}, &build_app_context));
        },
        ::testing::ExitedWithCode(FAILURE_EXIT_CODE), "error while running Quilby application");
}

TEST(WindowTitle, AMissingMainWindowIsNoError) {
    framework::Application app;  // never run: it has no windows
    // The lookup of "main" finds nothing here, and the function has to return quietly instead of
    // using a null window.
    setup_main_window_title(app);
    EXPECT_EQ(app.window("main"), nullptr);
}

}  // namespace
}  // namespace quilby
