// A bare WebKitGTK window loading a one-line page from a custom scheme; it reports its first
// paint the same way the program does under QUILBY_EXIT_AFTER_FIRST_PAINT, then quits.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

// Answers the custom scheme from memory and closes the program shortly after the page is up.
// Control passes through callbacks on the GTK main loop: main registers the scheme before loading
// the address, serve supplies the page, load_changed starts a script once loading has finished,
// and painted reports and schedules the quit.
void serve(WebKitURISchemeRequest* request, gpointer) {
    static const char page[] = "<!doctype html><p>Quilby</p>";
    // The page is static, so the stream can read it in place and needs no function to free it.
    GInputStream* stream = g_memory_input_stream_new_from_data(page, std::strlen(page), nullptr);
    webkit_uri_scheme_request_finish(request, stream, std::strlen(page), "text/html");
    g_object_unref(stream);
}

void painted(GObject* view, GAsyncResult* result, gpointer) {
    JSCValue* v =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (v) g_object_unref(v);
    std::fprintf(stderr, "first-paint\n");
    g_timeout_add(
        300,
        [](gpointer) -> gboolean {
            // Ends gtk_main, so main returns; the timer removes itself after this one call.
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    // A frame callback runs before its frame is painted, so the second, nested one is what puts
    // the answer after a first frame.
    static const char js[] =
        "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return "
        "1;";
    webkit_web_view_call_async_javascript_function(view, js, -1, nullptr, nullptr, nullptr, nullptr,
                                                   painted, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
