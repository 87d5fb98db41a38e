/*
 * Builds the table of window commands the page can call. Most entries go through on_window, which
 * reads the optional label, finds the window in the application and passes it to a small query;
 * flag shortens this further for yes/no questions. GTK and GDK measure in logical pixels while the
 * page works in physical ones, so sizes and positions are multiplied by the scale factor on the
 * way out, and monitor_from_point divides on the way in. Commands that need the underlying
 * GdkWindow must cope with its absence, as a window has none until it is realized.
 */
#include "framework/plugins/window_plugin.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <functional>

#include "framework/plugins/args.hpp"

namespace quilby::framework::plugins {
namespace {

using nlohmann::json;

// Sizes and positions go to the page in physical pixels, as the page's own APIs expect.
json size_json(int w, int h, int scale) { return {{"width", w * scale}, {"height", h * scale}}; }
json position_json(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }

// Gives JSON null for no monitor, so callers can pass on a GDK lookup result unchecked. A monitor
// of 1920x1080 logical pixels at scale 2 is reported as 3840x2160, and its position and work area
// are scaled in the same way.
json monitor_json(GdkMonitor* m) {
    if (m == nullptr) return nullptr;
    GdkRectangle g{};
    gdk_monitor_get_geometry(m, &g);
    GdkRectangle work{};
    gdk_monitor_get_workarea(m, &work);
    const int scale = gdk_monitor_get_scale_factor(m);
    // The model can be null, and a null char pointer must not reach the JSON string constructor.
    const char* model = gdk_monitor_get_model(m);
    return {{"name", model ? json(model) : json(nullptr)},
            {"size", size_json(g.width, g.height, scale)},
            {"position", position_json(g.x, g.y, scale)},
            {"workArea",
             {{"size", size_json(work.width, work.height, scale)},
              {"position", position_json(work.x, work.y, scale)}}},
            {"scaleFactor", scale}};
}

// A window that is not realized yet has no GdkWindow and reports no state flags, so is_minimized
// and is_always_on_top answer false for it.
GdkWindowState state_of(GtkWindow* w) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

using WindowQuery = std::function<Result<json>(Window&, GtkWindow*, const json& args)>;

}  // namespace

std::map<std::string, CommandBody> WindowPlugin::commands() {
    // Every window command names its window by label; without one, the caller's own.
    const auto on_window = [this](const char* command, WindowQuery q) {
        // The body runs long after commands() has returned, so q and the command pointer are
        // captured by value. Only the pointer is copied, not the text, so command must be a string
        // literal or live as long as the plugin.
        return sync_body([this, command, q](const json& a,
                                            const CommandCaller& caller) -> Result<json> {
            auto label = Args(fmt::format("plugin:window|{}", command), a).optional_text("label");
            // A label of the wrong kind is an error; it does not fall back to the caller's window.
            if (!label) return fail(label.error());
            const std::string name = label->value_or(caller.window_label);
            // Looked up on each call and not kept, so a label whose window is gone gives an error
            // instead of a stale pointer.
            Window* w = app_.window(name);
            if (w == nullptr || w->gtk_window() == nullptr) {
                return fail(fmt::format("window not found: {}", name));
            }
            return q(*w, w->gtk_window(), a);
        });
    };
    // Capturing by reference is fine here because flag is used just while commands() runs; the
    // body it creates holds its own copy of f.
    const auto flag = [&](const char* command, std::function<bool(GtkWindow*)> f) {
        return on_window(command,
                         [f](Window&, GtkWindow* g, const json&) -> Result<json> { return f(g); });
    };

    std::map<std::string, CommandBody> c;
    c["is_fullscreen"] = on_window(
        "is_fullscreen",
        [](Window& w, GtkWindow*, const json&) -> Result<json> { return w.is_fullscreen(); });
    c["set_fullscreen"] =
        on_window("set_fullscreen", [](Window& w, GtkWindow*, const json& a) -> Result<json> {
            const Args args("plugin:window|set_fullscreen", a);
            // flag would read a missing value as its default, false, and a call without the
            // argument would leave full screen. Hence the separate test first.
            if (!args.has("value")) return args.invalid("value", "missing");
            auto on = args.flag("value", false);
            if (!on) return fail(on.error());
            w.set_fullscreen(*on);
            return nullptr;
        });
    c["title"] = on_window(
        "title", [](Window& w, GtkWindow*, const json&) -> Result<json> { return w.title(); });
    c["is_maximized"] =
        flag("is_maximized", [](GtkWindow* g) { return gtk_window_is_maximized(g) != 0; });
    c["is_minimized"] = flag("is_minimized", [](GtkWindow* g) {
        // GDK calls the minimized state "iconified". The answer is the last state GDK recorded for
        // the window.
        return (state_of(g) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    });
    c["is_focused"] = flag("is_focused", [](GtkWindow* g) { return gtk_window_is_active(g) != 0; });
    c["is_decorated"] =
        flag("is_decorated", [](GtkWindow* g) { return gtk_window_get_decorated(g) != 0; });
    c["is_resizable"] =
        flag("is_resizable", [](GtkWindow* g) { return gtk_window_get_resizable(g) != 0; });
    // Answers from the resizable property, which is also the condition internal_toggle_maximize
    // tests before it acts.
    c["is_maximizable"] =
        flag("is_maximizable", [](GtkWindow* g) { return gtk_window_get_resizable(g) != 0; });
    // A fixed answer that does not look at the window, though an unknown label still fails in
    // on_window.
    c["is_minimizable"] = flag("is_minimizable", [](GtkWindow*) { return true; });
    c["is_closable"] =
        flag("is_closable", [](GtkWindow* g) { return gtk_window_get_deletable(g) != 0; });
    // Reads the widget's own shown or hidden flag, so a minimized or covered window still counts
    // as visible.
    c["is_visible"] =
        flag("is_visible", [](GtkWindow* g) { return gtk_widget_get_visible(GTK_WIDGET(g)) != 0; });
    // A GTK widget is sensitive when it and its parents accept input, which is what "enabled"
    // means here.
    c["is_enabled"] = flag(
        "is_enabled", [](GtkWindow* g) { return gtk_widget_is_sensitive(GTK_WIDGET(g)) != 0; });
    c["is_always_on_top"] = flag("is_always_on_top", [](GtkWindow* g) {
        return (state_of(g) & GDK_WINDOW_STATE_ABOVE) != 0;
    });
    c["scale_factor"] =
        on_window("scale_factor", [](Window&, GtkWindow* g, const json&) -> Result<json> {
            return gtk_widget_get_scale_factor(GTK_WIDGET(g));
        });
    c["inner_size"] =
        on_window("inner_size", [](Window&, GtkWindow* g, const json&) -> Result<json> {
            int w = 0, h = 0;
            // The size of the window's content without the frame the window manager draws;
            // outer_size adds that frame.
            gtk_window_get_size(g, &w, &h);
            return size_json(w, h, gtk_widget_get_scale_factor(GTK_WIDGET(g)));
        });
    c["outer_size"] =
        on_window("outer_size", [](Window&, GtkWindow* g, const json&) -> Result<json> {
            GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(g));
            // The frame extents come from the GdkWindow, so without one there is no size to give
            // and the command fails instead of answering 0x0.
            if (gdk == nullptr) return fail("the window is not shown");
            GdkRectangle r{};
            // The rectangle includes the title bar and borders added by the window manager.
            // outer_position uses its corner, this command its width and height.
            gdk_window_get_frame_extents(gdk, &r);
            return size_json(r.width, r.height, gtk_widget_get_scale_factor(GTK_WIDGET(g)));
        });
    c["inner_position"] =
        on_window("inner_position", [](Window&, GtkWindow* g, const json&) -> Result<json> {
            GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(g));
            if (gdk == nullptr) return fail("the window is not shown");
            int x = 0, y = 0;
            // The origin is that of the GdkWindow in root window coordinates, whereas
            // outer_position starts at the corner of the frame around it.
            gdk_window_get_origin(gdk, &x, &y);
            return position_json(x, y, gtk_widget_get_scale_factor(GTK_WIDGET(g)));
        });
    c["outer_position"] =
        on_window("outer_position", [](Window&, GtkWindow* g, const json&) -> Result<json> {
            GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(g));
            if (gdk == nullptr) return fail("the window is not shown");
            GdkRectangle r{};
            gdk_window_get_frame_extents(gdk, &r);
            return position_json(r.x, r.y, gtk_widget_get_scale_factor(GTK_WIDGET(g)));
        });
    // Dark when the application prefers the dark variant or the theme's name ends in "-dark":
    // "Adwaita-dark" gives "dark" even with the preference off, while plain "Adwaita" then gives
    // "light".
    c["theme"] = on_window("theme", [](Window&, GtkWindow* g, const json&) -> Result<json> {
        GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(g));
        gboolean dark = FALSE;
        gchar* theme = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
                     nullptr);
        // g_object_get hands over a copy of the name, so it is tested first and freed afterwards.
        const bool dark_name = theme != nullptr && g_str_has_suffix(theme, "-dark");
        g_free(theme);
        return (dark || dark_name) ? "dark" : "light";
    });
    c["current_monitor"] =
        on_window("current_monitor", [](Window&, GtkWindow* g, const json&) -> Result<json> {
            GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(g));
            // A window that is not realized is on no monitor yet; the page gets null here, not an
            // error as with the sizes.
            if (gdk == nullptr) return json(nullptr);
            return monitor_json(
                gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk));
        });
    c["primary_monitor"] =
        on_window("primary_monitor", [](Window&, GtkWindow* g, const json&) -> Result<json> {
            // The display may have no primary monitor, in which case monitor_json turns the null
            // into JSON null.
            return monitor_json(
                gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(g))));
        });
    c["available_monitors"] =
        on_window("available_monitors", [](Window&, GtkWindow* g, const json&) -> Result<json> {
            GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(g));
            // Starts as an array so that a display without monitors gives [] and not null.
            json out = json::array();
            for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) {
                out.push_back(monitor_json(gdk_display_get_monitor(d, i)));
            }
            return out;
        });
    c["monitor_from_point"] =
        on_window("monitor_from_point", [](Window&, GtkWindow* g, const json& a) -> Result<json> {
            const Args args("plugin:window|monitor_from_point", a);
            auto x = args.number("x");
            if (!x) return fail(x.error());
            auto y = args.number("y");
            if (!y) return fail(y.error());
            GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(g));
            const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(g));
            // The page sends physical pixels and GDK expects logical ones: at scale 2, x = 3000
            // becomes 1500. The fraction is cut off before an integer division, so 3001.7 also
            // ends at 1500.
            return monitor_json(gdk_display_get_monitor_at_point(d, static_cast<int>(*x) / scale,
                                                                 static_cast<int>(*y) / scale));
        });
    c["cursor_position"] =
        on_window("cursor_position", [](Window&, GtkWindow* g, const json&) -> Result<json> {
            GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(g));
            GdkSeat* seat = gdk_display_get_default_seat(d);
            // A display can lack a default seat, and a seat can lack a pointer; both end in the
            // same error.
            GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
            if (pointer == nullptr) return fail("no pointer device");
            int x = 0, y = 0;
            // The second argument would receive the screen, which is not needed here.
            gdk_device_get_position(pointer, nullptr, &x, &y);
            return position_json(x, y, gtk_widget_get_scale_factor(GTK_WIDGET(g)));
        });
    c["internal_toggle_maximize"] = on_window(
        "internal_toggle_maximize", [](Window&, GtkWindow* g, const json&) -> Result<json> {
            // A window of fixed size is left alone and the page still gets null, the same answer
            // as after a change.
            if (!gtk_window_get_resizable(g)) return json(nullptr);
            // The current state picks the direction, so repeated calls alternate between maximized
            // and normal.
            if (gtk_window_is_maximized(g)) {
                gtk_window_unmaximize(g);
            } else {
                gtk_window_maximize(g);
            }
            return json(nullptr);
        });
    // Bypasses on_window because it concerns no single window: a label argument is ignored, and
    // the answer is the list of labels the other commands accept.
    c["get_all_windows"] = sync_body([this](const json&, const CommandCaller&) -> Result<json> {
        return json(app_.window_labels());
    });
    return c;
}

}  // namespace quilby::framework::plugins
