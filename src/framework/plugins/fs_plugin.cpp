/*
 * Carries out the page's file commands through system calls and std::filesystem. Each command
 * passes its paths through checked_path(), which joins an optional base folder, resolves the
 * result and accepts it only if scope_ allows it or, for a write, the user picked it. From there
 * on the returned path is used, not the given one, so the check and the file access speak of the
 * same path. read() and write() serve the text and byte forms through read_all() and write_all();
 * failures come back as error texts.
 */
#include "framework/plugins/fs_plugin.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "framework/plugins/args.hpp"
#include "platform/unique_fd.hpp"

namespace quilby::framework::plugins {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A whole read of a larger file would only exhaust memory on the way to the page.
constexpr std::size_t MAX_READ_BYTES = 512u * 1024 * 1024;

using Fd = quilby::platform::UniqueFd;

std::string errno_text() { return std::strerror(errno); }

// The defaults create a missing file and replace an existing one. write() fills the fields by
// position, so their order matters.
struct WriteMode {
    bool append = false;
    bool create = true;
    bool create_new = false;  // refuse an existing file instead of replacing it
};

// Empty bytes still open the file, so they create it or, unless appending, empty it. create_new
// adds O_CREAT itself and so works with create off; O_EXCL makes the open fail if the path exists.
Result<void> write_all(const fs::path& path, std::string_view bytes, WriteMode mode) {
    // O_NOFOLLOW: the path is already resolved, so a link here appeared after the check.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (mode.append ? O_APPEND : O_TRUNC) |
                      (mode.create || mode.create_new ? O_CREAT : 0) |
                      (mode.create_new ? O_EXCL : 0);
    Fd fd(::open(path.c_str(), flags, 0666));
    if (fd.get() < 0) return fail(fmt::format("cannot write {}: {}", path.native(), errno_text()));
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(fmt::format("cannot write {}: {}", path.native(), errno_text()));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // Some file systems report a failed write only on close, so the result counts here.
    if (fd.close() != 0) {
        return fail(fmt::format("cannot write {}: {}", path.native(), errno_text()));
    }
    return {};
}

Result<std::string> read_all(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return fail(fmt::format("cannot read {}: {}", path.native(), errno_text()));
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return fail(fmt::format("cannot read {}: it is a folder", path.native()));
    }
    std::string out;
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(fmt::format("cannot read {}: {}", path.native(), errno_text()));
        if (n == 0) break;
        // Counted while reading, since a file can grow or report no useful size. Exactly 536870912
        // bytes still pass; one more is refused.
        if (out.size() + static_cast<std::size_t>(n) > MAX_READ_BYTES) {
            return fail(
                fmt::format("cannot read {}: larger than {} bytes", path.native(), MAX_READ_BYTES));
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

Result<std::string> bytes_arg(const json& args, std::string_view command) {
    const auto it = args.find("contents");
    if (it == args.end() || !it->is_array()) {
        return fail(
            fmt::format("invalid argument `contents` of {}: expected a list of bytes", command));
    }
    std::string out;
    out.reserve(it->size());
    for (const auto& b : *it) {
        // A float such as 3.0 is refused. The range test keeps the later cast from folding 256
        // onto 0.
        if (!b.is_number_integer() || b.get<long long>() < 0 || b.get<long long>() > 255) {
            return fail(fmt::format("invalid argument `contents` of {}: expected a list of bytes",
                                    command));
        }
        out.push_back(static_cast<char>(b.get<int>()));
    }
    return out;
}

// 1 s and 500000000 ns give 1500; before 1970, -1 s and 500000000 ns give -500.
std::int64_t millis(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// isSymlink can be true only for a result of lstat. readonly looks at the owner's write bit alone,
// not at what this process may do, and ctime is the last status change, not the creation.
json file_info(const struct stat& st) {
    return json{{"isFile", S_ISREG(st.st_mode)},
                {"isDirectory", S_ISDIR(st.st_mode)},
                {"isSymlink", S_ISLNK(st.st_mode)},
                {"size", static_cast<std::uint64_t>(st.st_size)},
                {"mtime", millis(st.st_mtim)},
                {"atime", millis(st.st_atim)},
                {"ctime", millis(st.st_ctim)},
                {"readonly", (st.st_mode & S_IWUSR) == 0},
                {"mode", st.st_mode & 07777},
                {"uid", st.st_uid},
                {"gid", st.st_gid}};
}

Result<json> fs_error(std::string_view what, const std::string& path, const std::error_code& ec) {
    return fail(fmt::format("cannot {} {}: {}", what, path, ec.message()));
}

}  // namespace

// Only write_file access can use a pick; read and modify need the scope. follow has to suit the
// call made with the result, which acts on a link's target or on the link itself.
Result<fs::path> FsPlugin::checked_path(const json& args, const char* command, const char* key,
                                        const char* base_key, FollowLast follow, Access access) {
    const Args a(fmt::format("plugin:fs|{}", command), args);
    auto given = a.text(key);
    if (!given) return fail(given.error());
    auto options = a.object("options");
    if (!options) return fail(options.error());
    auto base = options->optional_text(base_key);
    if (!base) return fail(base.error());
    fs::path path = *given;
    if (*base) {
        const auto dir = dirs_.by_name(**base);
        if (!dir) return a.invalid(base_key, "unknown folder name");
        // Joining an absolute path would drop the base folder: "/base" joined with "/other/a" is
        // "/other/a".
        if (path.is_absolute())
            return a.invalid(key, "must be relative when a base folder is given");
        path = *dir / path;
    }
    auto resolved = resolve_path(path, follow);
    if (!resolved) return fail(resolved.error());
    if (scope_.allows(*resolved)) {
        // A pick is used up by a write the scope allows too, so it cannot be kept for later.
        if (access == Access::write_file) picked_->consume(*resolved);
        return resolved;
    }
    // Outside the scope the pick itself is the permission, and consume() takes it away, so the
    // next write there needs a new one.
    if (access == Access::write_file && picked_->consume(*resolved)) return resolved;
    return fail(fmt::format("path not allowed: {} is outside the folders this program may use",
                            path.native()));
}

Result<json> FsPlugin::write(const json& args, bool text) {
    const char* command = text ? "write_text_file" : "write_file";
    const std::string name = fmt::format("plugin:fs|{}", command);
    std::string bytes;
    if (text) {
        auto t = Args(name, args).text("contents");
        if (!t) return fail(t.error());
        bytes = std::move(*t);
    } else {
        auto b = bytes_arg(args, name);
        if (!b) return fail(b.error());
        bytes = std::move(*b);
    }
    // The options are read before checked_path() because that uses up a pick: a bad option must
    // not cost the user's choice.
    auto options = Args(name, args).object("options");
    if (!options) return fail(options.error());
    auto append = options->flag("append", false);
    if (!append) return fail(append.error());
    auto create = options->flag("create", true);
    if (!create) return fail(create.error());
    auto create_new = options->flag("createNew", false);
    if (!create_new) return fail(create_new.error());
    auto path = checked_path(args, command, "path", "baseDir", FollowLast::yes, Access::write_file);
    if (!path) return fail(path.error());
    if (auto w = write_all(*path, bytes, {*append, *create, *create_new}); !w)
        return fail(w.error());
    return nullptr;
}

Result<json> FsPlugin::read(const json& args, bool text) {
    auto path = checked_path(args, text ? "read_text_file" : "read_file", "path", "baseDir",
                             FollowLast::yes, Access::read);
    if (!path) return fail(path.error());
    auto bytes = read_all(*path);
    if (!bytes) return fail(bytes.error());
    if (text) return json(std::move(*bytes));
    json out = json::array();
    // unsigned char keeps bytes above 127 positive, so 0xFF goes out as 255 and not -1.
    for (const unsigned char c : *bytes) out.push_back(c);
    return out;
}

std::map<std::string, CommandBody> FsPlugin::commands() {
    std::map<std::string, CommandBody> c;
    c["write_file"] =
        sync_body([this](const json& a, const CommandCaller&) { return write(a, false); });
    c["write_text_file"] =
        sync_body([this](const json& a, const CommandCaller&) { return write(a, true); });
    c["read_file"] =
        sync_body([this](const json& a, const CommandCaller&) { return read(a, false); });
    c["read_text_file"] =
        sync_body([this](const json& a, const CommandCaller&) { return read(a, true); });

    c["exists"] = sync_body([this](const json& a, const CommandCaller&) -> Result<json> {
        auto p = checked_path(a, "exists", "path", "baseDir", FollowLast::yes, Access::read);
        if (!p) return fail(p.error());
        std::error_code ec;
        return fs::exists(*p, ec);
    });

    // The body outlives this call, so it captures copies. follow sets both the path resolution and
    // the system call, which keeps the two in step.
    const auto stat_body = [this](const char* command, FollowLast follow) {
        return sync_body(
            [this, command, follow](const json& a, const CommandCaller&) -> Result<json> {
                auto p = checked_path(a, command, "path", "baseDir", follow, Access::read);
                if (!p) return fail(p.error());
                struct stat st {};
                const int rc =
                    follow == FollowLast::yes ? ::stat(p->c_str(), &st) : ::lstat(p->c_str(), &st);
                if (rc != 0)
                    return fail(fmt::format("cannot stat {}: {}", p->native(), errno_text()));
                return file_info(st);
            });
    };
    c["stat"] = stat_body("stat", FollowLast::yes);
    c["lstat"] = stat_body("lstat", FollowLast::no);

    c["read_dir"] = sync_body([this](const json& a, const CommandCaller&) -> Result<json> {
        auto p = checked_path(a, "read_dir", "path", "baseDir", FollowLast::yes, Access::read);
        if (!p) return fail(p.error());
        std::error_code ec;
        fs::directory_iterator it(*p, ec);
        if (ec) return fs_error("read folder", p->native(), ec);
        json entries = json::array();
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return fs_error("read folder", p->native(), ec);
            std::error_code e2;
            // is_directory() and is_regular_file() follow links, so a link is ruled out first: a
            // link to a folder has isSymlink alone true. A failed test goes to e2 and leaves its
            // flag false without ending the listing.
            const auto link = it->is_symlink(e2);
            entries.push_back(json{{"name", it->path().filename().native()},
                                   {"isDirectory", !link && it->is_directory(e2)},
                                   {"isFile", !link && it->is_regular_file(e2)},
                                   {"isSymlink", link}});
        }
        std::sort(entries.begin(), entries.end(),
                  [](const json& x, const json& y) { return x["name"] < y["name"]; });
        return entries;
    });

    c["mkdir"] = sync_body([this](const json& a, const CommandCaller&) -> Result<json> {
        auto p = checked_path(a, "mkdir", "path", "baseDir", FollowLast::yes, Access::modify);
        if (!p) return fail(p.error());
        auto options = Args("plugin:fs|mkdir", a).object("options");
        if (!options) return fail(options.error());
        auto recursive = options->flag("recursive", false);
        if (!recursive) return fail(recursive.error());
        std::error_code ec;
        // create_directory() returns false without an error for a folder that is already there,
        // and that is turned into one. The recursive form accepts an existing folder.
        if (*recursive) {
            fs::create_directories(*p, ec);
        } else if (!fs::create_directory(*p, ec) && !ec) {
            ec = std::make_error_code(std::errc::file_exists);
        }
        if (ec) return fs_error("create folder", p->native(), ec);
        return nullptr;
    });

    // The last link is not followed, so removing a link leaves its target alone.
    c["remove"] = sync_body([this](const json& a, const CommandCaller&) -> Result<json> {
        auto p = checked_path(a, "remove", "path", "baseDir", FollowLast::no, Access::modify);
        if (!p) return fail(p.error());
        auto options = Args("plugin:fs|remove", a).object("options");
        if (!options) return fail(options.error());
        auto recursive = options->flag("recursive", false);
        if (!recursive) return fail(recursive.error());
        std::error_code ec;
        // Both calls report a missing path by their result and not through ec, so that case gets
        // its own error. Without recursive, a folder that is not empty is refused.
        if (*recursive) {
            // remove_all removes links themselves and never follows them out of the folder.
            if (fs::remove_all(*p, ec) == 0 && !ec)
                ec = std::make_error_code(std::errc::no_such_file_or_directory);
        } else if (!fs::remove(*p, ec) && !ec) {
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        if (ec) return fs_error("remove", p->native(), ec);
        return nullptr;
    });

    // Both ends need the scope, as a pick does not count for modify. Links are moved as links, and
    // an existing file at newPath is replaced.
    c["rename"] = sync_body([this](const json& a, const CommandCaller&) -> Result<json> {
        auto from =
            checked_path(a, "rename", "oldPath", "oldPathBaseDir", FollowLast::no, Access::modify);
        if (!from) return fail(from.error());
        auto to =
            checked_path(a, "rename", "newPath", "newPathBaseDir", FollowLast::no, Access::modify);
        if (!to) return fail(to.error());
        std::error_code ec;
        fs::rename(*from, *to, ec);
        if (ec) return fs_error("rename", from->native(), ec);
        return nullptr;
    });

    // The source is checked first so that a refused one does not use up the pick for the target.
    c["copy_file"] = sync_body([this](const json& a, const CommandCaller&) -> Result<json> {
        auto from = checked_path(a, "copy_file", "fromPath", "fromPathBaseDir", FollowLast::yes,
                                 Access::read);
        if (!from) return fail(from.error());
        auto to = checked_path(a, "copy_file", "toPath", "toPathBaseDir", FollowLast::yes,
                               Access::write_file);
        if (!to) return fail(to.error());
        // The source is read whole before the target is opened and emptied, so a file copied onto
        // itself keeps its contents; the size limit of read_all() applies here.
        auto bytes = read_all(*from);
        if (!bytes) return fail(bytes.error());
        if (auto w = write_all(*to, *bytes, {}); !w) return fail(w.error());
        return nullptr;
    });

    c["truncate"] = sync_body([this](const json& a, const CommandCaller&) -> Result<json> {
        auto p = checked_path(a, "truncate", "path", "baseDir", FollowLast::yes, Access::modify);
        if (!p) return fail(p.error());
        const Args args("plugin:fs|truncate", a);
        auto len = args.optional_number("len");
        if (!len) return fail(len.error());
        const double n = len->value_or(0);
        // The range is tested first because casting a negative or huge double to an integer is
        // undefined. Up to 9007199254740992 (2 to the power 53) a double holds each whole number
        // exactly; 10.5 casts to 10 and is refused.
        if (n < 0 || n > 9007199254740992.0 ||
            n != static_cast<double>(static_cast<std::uint64_t>(n))) {
            return args.invalid("len", "expected a whole number of bytes");
        }
        std::error_code ec;
        // Without len the file is emptied; a length beyond the current size fills the gap with
        // zero bytes.
        fs::resize_file(*p, static_cast<std::uintmax_t>(n), ec);
        if (ec) return fs_error("truncate", p->native(), ec);
        return nullptr;
    });
    return c;
}

}  // namespace quilby::framework::plugins
