#pragma once
// What the page asks to leave the web view with: downloads (a link with `download`, a blob
// address) are saved into the user's Downloads folder, and a new window for a web address is
// opened by the desktop's browser; nothing else leaves.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace quilby::framework {

/** The offered name as one path segment that every desktop accepts ("download" when nothing
 *  usable is left). */
std::string safe_download_name(std::string_view offered);

/** `dir`/`name`, or the first of "name (2).ext", "name (3).ext", … that is not taken. */
std::filesystem::path free_path_in(const std::filesystem::path& dir, const std::string& name);

/** Every download of the context's views goes into `downloads` (which must outlive the
 *  context), never over an existing file. */
void save_downloads_into(WebKitWebContext* context, const std::filesystem::path& downloads);

/** True for the addresses a new-window request may hand to the desktop's browser. */
bool is_web_address(std::string_view uri);

}  // namespace quilby::framework
