/*
 * Gives tests a disk folder of their own, a way to run command-line programs, and whole-file
 * reading and writing. A TempDir owns its folder from construction to destruction, so paths made
 * from it are good only while it lives. Programs run one at a time, and the caller waits for each
 * to end.
 */
#include "support/support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

// Passed to the spawned program so that it inherits the test's environment.
extern char** environ;

namespace quilby::test {

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the six X's in place, so the string must be writable and
    // holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "quilby-test-XXXXXX").native();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // Resolved, so comparisons with resolved paths hold when the temp folder is a link.
    path_ = std::filesystem::canonical(pattern);
}

TempDir::~TempDir() {
    // Errors go into ec and are dropped, because an exception leaving a destructor would end the
    // program.
    std::error_code ec;
    // A test may have taken its own rights away to see a write fail.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

// Answers -1 when the program cannot be started, cannot be waited for or is ended by a signal.
// args must hold at least the program name.
int run_tool(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
    // argv needs writable char pointers. They point into this copy, which must not change size
    // until the spawn is done.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // The tools' chatter is not the test's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // Reports failure through its return value, not through errno.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace quilby::test
