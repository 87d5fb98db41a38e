/*
 * Answers page commands for choosing files and showing messages. commands() binds each name to
 * file_dialog() or message_dialog(), which first check their arguments (filters excepted), then
 * take an answer from the script if there is one, and otherwise show a GTK dialog and return at
 * once. The reply is moved into the response handler and sent from there when the user acts. Save
 * paths, scripted or picked, pass through picked_save_path(), which records them in the
 * PickedPaths shared through picked_.
 */
#include "framework/plugins/dialog_plugin.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <system_error>

#include "framework/gobject_ptr.hpp"
#include "framework/plugins/args.hpp"
#include "framework/plugins/signal_once.hpp"

namespace quilby::framework::plugins {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Null when the caller's window is not found; GTK then shows the dialog without a parent.
GtkWindow* parent_of(Application& app, const CommandCaller& caller) {
    Window* w = app.window(caller.window_label);
    return w ? w->gtk_window() : nullptr;
}

Result<void> add_filters(GtkFileChooser* chooser, const Args& options) {
    // The key is tested first because [] on a const json must not be given a missing key.
    const json& filters = options.raw().contains("filters") ? options.raw()["filters"] : json();
    if (filters.is_null()) return {};
    if (!filters.is_array()) return options.invalid("filters", "expected a list");
    for (const auto& f : filters) {
        // An entry that is not an object is read as an empty one, so it fails below with a missing
        // name.
        const Args filter(options.command(), f);
        auto name = filter.text("name");
        if (!name) return fail(name.error());
        auto extensions = filter.texts("extensions");
        if (!extensions) return fail(extensions.error());
        GtkFileFilter* gf = gtk_file_filter_new();  // floating; the chooser takes it
        gtk_file_filter_set_name(gf, name->c_str());
        for (const auto& ext : *extensions) {
            if (ext == "*" || ext.empty()) {
                gtk_file_filter_add_pattern(gf, "*");
                continue;
            }
            // GTK matches patterns by case; "CSV" files are "csv" files too.
            std::string pattern = "*.";
            // "csv" becomes "*.[cC][sS][vV]"; a character without case stays as it is, so "mp3"
            // becomes "*.[mM][pP]3".
            for (const char ch : ext) {
                const char lo = static_cast<char>(g_ascii_tolower(ch));
                const char up = static_cast<char>(g_ascii_toupper(ch));
                pattern += lo == up ? std::string(1, ch) : fmt::format("[{}{}]", lo, up);
            }
            gtk_file_filter_add_pattern(gf, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, gf);
    }
    return {};
}

// Splits the given path into a folder to start in and, for a save, a name to suggest.
// "/data/out/a.csv" gives "/data/out" and "a.csv"; "sub/a.csv" is not absolute, so its folder is
// dropped and only "a.csv" is kept. A folder that does not exist is not set, but the name is still
// offered.
void set_default_path(GtkFileChooser* chooser, bool save, const std::string& given,
                      const KnownDirs& dirs) {
    std::error_code ec;
    const fs::path path = given;
    // An existing folder is opened itself, not its parent with the folder's name suggested.
    if (path.is_absolute() && fs::is_directory(path, ec)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    fs::path folder =
        path.has_parent_path() && path.is_absolute() ? path.parent_path() : fs::path();
    if (folder.empty()) {
        // A bare file name: offer it in the user's Downloads folder, where a saver's fallback
        // would also put it.
        folder = fs::is_directory(dirs.download, ec) ? dirs.download : dirs.document;
    }
    if (fs::is_directory(folder, ec)) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (save && !path.filename().empty()) {
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    }
}

GtkMessageType message_type(const std::string& kind) {
    if (kind == "warning") return GTK_MESSAGE_WARNING;
    if (kind == "error") return GTK_MESSAGE_ERROR;
    return GTK_MESSAGE_INFO;
}

}  // namespace

Result<DialogScript> DialogScript::parse(std::string_view text) {
    // With exceptions off, bad JSON comes back as a discarded value.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return fail(fmt::format("{} must be a JSON object of answer lists", DIALOG_SCRIPT_ENV));
    }
    DialogScript script;
    for (const auto& [command, list] : doc.items()) {
        if (!list.is_array()) {
            return fail(
                fmt::format("{}: the answers for {} must be a list", DIALOG_SCRIPT_ENV, command));
        }
        // Answers are stored unchecked; file_dialog() and message_dialog() test the types they
        // need when they take one.
        script.answers_[command].assign(list.begin(), list.end());
    }
    return script;
}

Result<json> DialogScript::next(const std::string& command) {
    // A command the script does not list gets an empty queue here, so it is refused like one whose
    // answers are used up.
    auto& queue = answers_[command];
    if (queue.empty()) {
        return fail(fmt::format("no scripted answer left for plugin:dialog|{}", command));
    }
    json answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

Result<json> DialogPlugin::picked_save_path(const std::string& path) {
    // The resolved path is recorded because FsPlugin looks up picks by paths resolved the same
    // way; the page still gets the path as picked.
    auto resolved = resolve_path(path, FollowLast::yes);
    if (!resolved) return fail(resolved.error());
    picked_->add(*resolved);
    return json(path);
}

void DialogPlugin::file_dialog(bool save, const json& args, const CommandCaller& caller,
                               Reply reply) {
    const std::string command = save ? "save" : "open";
    const std::string name = "plugin:dialog|" + command;
    auto options = Args(name, args).object("options");
    if (!options) return reply(fail(options.error()));
    auto multiple = options->flag("multiple", false);
    auto directory = options->flag("directory", false);
    auto title = options->optional_text("title");
    auto default_path = options->optional_text("defaultPath");
    for (const auto* r : {&multiple, &directory}) {
        if (!*r) return reply(fail(r->error()));
    }
    if (!title) return reply(fail(title.error()));
    if (!default_path) return reply(fail(default_path.error()));

    if (script_) {
        auto answer = script_->next(command);
        if (!answer) return reply(fail(answer.error()));
        if (answer->is_null()) return reply(json(nullptr));
        if (save) {
            if (!answer->is_string())
                return reply(fail("a scripted save answer must be a path or null"));
            return reply(picked_save_path(answer->get<std::string>()));
        }
        // An open answer is passed on as written, so a script for a multiple choice has to hold a
        // list itself.
        return reply(std::move(*answer));
    }

    // Save wins over the directory option, which counts only for opening.
    const GtkFileChooserAction action = save         ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : *directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                     : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title->value_or("").c_str(), parent_of(app_, caller), action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (auto f = add_filters(chooser, *options); !f) {
        // A native chooser is not floating, so this reference has to be dropped by hand.
        g_object_unref(dialog);
        return reply(fail(f.error()));
    }
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!save && *multiple) gtk_file_chooser_set_select_multiple(chooser, TRUE);
    gtk_file_chooser_set_create_folders(chooser, TRUE);
    if (*default_path) set_default_path(chooser, save, **default_path, dirs_);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);

    // The handler runs after this method has returned, so it captures plain values and not the
    // options. It also uses this, so the plugin must outlive an open dialog.
    const bool many = !save && *multiple;
    connect_int_signal(
        dialog, "response", [this, dialog, save, many, reply = std::move(reply)](int response) {
            json answer = nullptr;
            // Stays null for a cancel, a closed dialog or a single chosen file without a local
            // path.
            Result<json> result = answer;
            if (response == GTK_RESPONSE_ACCEPT) {
                if (many) {
                    // The answer is a list even when one file was chosen.
                    answer = json::array();
                    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                    for (GSList* f = files; f != nullptr; f = f->next) {
                        answer.push_back(static_cast<const char*>(f->data));
                    }
                    // Both the list and its strings belong to the caller.
                    g_slist_free_full(files, g_free);
                    result = answer;
                } else {
                    GCharPtr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
                    if (file)
                        result =
                            save ? picked_save_path(file.get()) : Result<json>(json(file.get()));
                }
            }
            reply(std::move(result));
            // Last: this releases the dialog and, with it, this handler.
            g_object_unref(dialog);
        });
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Here kind is the command (ask, confirm or message), while the "kind" argument sets the message
// type and is read as level.
void DialogPlugin::message_dialog(const std::string& kind, const json& args,
                                  const CommandCaller& caller, Reply reply) {
    const Args a("plugin:dialog|" + kind, args);
    auto message = a.text("message");
    if (!message) return reply(fail(message.error()));
    auto title = a.optional_text("title");
    auto level = a.optional_text("kind");
    auto ok_label = a.optional_text("okLabel");
    auto cancel_label = a.optional_text("cancelLabel");
    for (const auto* r : {&title, &level, &ok_label, &cancel_label}) {
        if (!*r) return reply(fail(r->error()));
    }

    if (script_) {
        auto answer = script_->next(kind);
        if (!answer) return reply(fail(answer.error()));
        // The script must still hold an entry for a message, though its value is not looked at.
        if (kind == "message") return reply(json(nullptr));
        if (!answer->is_boolean())
            return reply(fail("a scripted ask or confirm answer must be true or false"));
        return reply(std::move(*answer));
    }

    // The text goes in through "%s" so that a percent sign in it is shown and not read as a
    // format. There are no stock buttons because labelled ones are added below.
    GtkWidget* dialog = gtk_message_dialog_new(parent_of(app_, caller), GTK_DIALOG_MODAL,
                                               message_type(level->value_or("info")),
                                               GTK_BUTTONS_NONE, "%s", message->c_str());
    if (*title) gtk_window_set_title(GTK_WINDOW(dialog), (*title)->c_str());
    const bool two_buttons = kind != "message";
    if (two_buttons) {
        const char* no = kind == "ask" ? "_Tidak" : "_Batal";
        gtk_dialog_add_button(GTK_DIALOG(dialog), cancel_label->value_or(no).c_str(),
                              GTK_RESPONSE_CANCEL);
    }
    const char* yes = kind == "ask" ? "_Ya" : "_OK";
    gtk_dialog_add_button(GTK_DIALOG(dialog), ok_label->value_or(yes).c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    connect_int_signal(dialog, "response",
                       [dialog, two_buttons, reply = std::move(reply)](int response) {
                           // Closing the window gives another response than OK, so ask and confirm
                           // answer false.
                           reply(two_buttons ? json(response == GTK_RESPONSE_OK) : json(nullptr));
                           gtk_widget_destroy(dialog);
                       });
    gtk_widget_show_all(dialog);
}

std::map<std::string, CommandBody> DialogPlugin::commands() {
    std::map<std::string, CommandBody> c;
    c["save"] = [this](const json& a, const CommandCaller& caller, Reply reply) {
        file_dialog(true, a, caller, std::move(reply));
    };
    c["open"] = [this](const json& a, const CommandCaller& caller, Reply reply) {
        file_dialog(false, a, caller, std::move(reply));
    };
    for (const char* kind : {"ask", "confirm", "message"}) {
        // kind points to a string literal, so the copied pointer is still valid when the command
        // runs.
        c[kind] = [this, kind](const json& a, const CommandCaller& caller, Reply reply) {
            message_dialog(kind, a, caller, std::move(reply));
        };
    }
    return c;
}

}  // namespace quilby::framework::plugins
