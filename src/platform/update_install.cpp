/*
 * Puts the bytes of an update in place of the installed program. install_update picks the way by
 * bundle type: replace_file swaps an AppImage by writing a sibling file and renaming it, while
 * install_package stores the package in a temporary directory and has dpkg or rpm install it with
 * raised rights. The privileged command runs through pkexec if it is found, else through sudo with
 * a password from zenity. Child processes go through run_command, and command_result turns their
 * outcome into the error text. The calls block until the work is done.
 */
#include "platform/update_install.h"

#include "platform/gobject_ptr.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gio/gio.h>
#include <sodium.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace velmor::platform {
namespace {

constexpr const char* kPasswordTitle = "Authentication Required";
constexpr const char* kPasswordText = "Enter your password to install the update:";

// ::open is variadic and does not fit the three-argument pointer in FileCalls, hence this wrapper.
int posix_open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

// Reads errno, so it must be called before any other call can change it.
std::string errno_text(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Six bytes give twelve hex digits, high half first: a byte of 167 (10 * 16 + 7) becomes "a7".
std::string random_suffix() {
    std::uint8_t bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
        g_random_set_seed(static_cast<guint32>(g_get_monotonic_time()));
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(g_random_int());
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t byte : bytes) {
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

struct BytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using BytesPtr = std::unique_ptr<GBytes, BytesUnref>;

// status is the exit code, or -1 when the child did not exit by itself, as after a signal. output
// is null unless the caller asked to keep it.
struct Outcome {
    int status = -1;
    std::string error_output;
    BytesPtr output;
};

// Runs the command to its end, feeding `input` to its standard input.
std::expected<Outcome, std::string> run_command(const std::vector<std::string>& argv, GBytes* input,
                                                bool keep_output) {
    // The pointers borrow from argv, which outlives the spawn; GLib expects the array to end in a
    // null.
    std::vector<const char*> raw;
    for (const auto& arg : argv) {
        raw.push_back(arg.c_str());
    }
    raw.push_back(nullptr);
    GError* error = nullptr;
    // A standard input pipe is made only when there is something to send. Both outputs are piped
    // even if unwanted, so the child's text does not land in this program's own output.
    auto flags =
        static_cast<GSubprocessFlags>((input != nullptr ? G_SUBPROCESS_FLAGS_STDIN_PIPE : 0) |
                                      G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE);
    GObjectPtr<GSubprocess> process(g_subprocess_newv(raw.data(), flags, &error));
    if (!process) {
        return std::unexpected(take_error_text(error));
    }
    GBytes* out = nullptr;
    GBytes* err = nullptr;
    // Feeds the input and drains both pipes together, so neither side can stall on a full pipe,
    // and returns after the child has ended. A nonzero exit is no error here; it shows in
    // Outcome::status.
    if (!g_subprocess_communicate(process.get(), input, nullptr, &out, &err, &error)) {
        return std::unexpected(take_error_text(error));
    }
    Outcome outcome;
    outcome.output.reset(out);
    BytesPtr errors(err);
    if (!keep_output && out != nullptr) {
        outcome.output.reset();
    }
    if (errors) {
        gsize size = 0;
        const char* text = static_cast<const char*>(g_bytes_get_data(errors.get(), &size));
        outcome.error_output.assign(text, size);
    }
    outcome.status =
        g_subprocess_get_if_exited(process.get()) ? g_subprocess_get_exit_status(process.get()) : -1;
    return outcome;
}

// Picks the last line with visible text, without its trailing blanks: for "a\nb \n" the end is the
// 'b' at index 2, the newline before it is at 1, and the result is "b". Text of blanks only gives
// an empty string.
std::string last_line(const std::string& text) {
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) {
        return {};
    }
    std::size_t start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Folds two kinds of failure into one: a command that could not be run, and one that ran and ended
// with a nonzero status. The second carries the last line of the error output, for instance "the
// package installation failed (exit status 1): " and that line.
std::expected<void, std::string> command_result(const std::expected<Outcome, std::string>& outcome,
                                                const std::string& what) {
    if (!outcome) {
        return std::unexpected(what + " could not be started: " + outcome.error());
    }
    if (outcome->status != 0) {
        std::string detail = last_line(outcome->error_output);
        return std::unexpected(what + " failed (exit status " + std::to_string(outcome->status) + ")" +
                               (detail.empty() ? "" : ": " + detail));
    }
    return {};
}

// Searches PATH; nullopt means that the program is not there.
std::optional<std::string> find_program(const char* name) {
    GCharPtr path(g_find_program_in_path(name));
    return path ? std::optional<std::string>(path.get()) : std::nullopt;
}

// Asks for the password with zenity and runs the command through `sudo -S -k`, the password on its
// standard input and nowhere else.
std::expected<void, std::string> run_with_sudo(const std::string& zenity, const std::string& sudo,
                                               const std::vector<std::string>& command) {
    auto asked = run_command({zenity, "--entry", "--hide-text", std::string("--title=") + kPasswordTitle,
                              std::string("--text=") + kPasswordText},
                             nullptr, true);
    if (!asked) {
        return std::unexpected("the password prompt could not be started: " + asked.error());
    }
    // A dismissed dialog ends zenity with a nonzero status, so cancelling stops the installation
    // here.
    if (asked->status != 0 || !asked->output) {
        return std::unexpected(std::string("the update was not installed: no password was given"));
    }
    gsize size = 0;
    // The constness is cast away so that the typed text can be wiped in place before its buffer is
    // freed.
    auto* typed = static_cast<char*>(const_cast<void*>(g_bytes_get_data(asked->output.get(), &size)));
    std::size_t length = size;
    // The line end printed by zenity is cut and exactly one newline put back, as sudo reads the
    // password up to it. "abc\n" has size 4, length becomes 3, and line holds the four bytes
    // "abc\n"; an empty entry still yields a lone newline.
    while (length > 0 && (typed[length - 1] == '\n' || typed[length - 1] == '\r')) {
        --length;
    }
    auto* line = static_cast<char*>(g_malloc(length + 1));
    std::memcpy(line, typed, length);
    line[length] = '\n';
    sodium_memzero(typed, size);
    asked->output.reset();
    // Wraps the buffer without copying it, so wiping line also wipes what input holds; g_free runs
    // when the last reference goes.
    BytesPtr input(g_bytes_new_with_free_func(line, length + 1, g_free, line));
    // -S reads the password from standard input, -k ignores cached credentials, the empty -p
    // silences the prompt that would otherwise mix into the error output, and "--" ends sudo's own
    // options before the command.
    std::vector<std::string> argv{sudo, "-S", "-k", "-p", "", "--"};
    argv.insert(argv.end(), command.begin(), command.end());
    auto ran = run_command(argv, input.get(), false);
    // Must come before input.reset(), which frees the buffer.
    sodium_memzero(line, length + 1); // sudo has read it; this is the only reference left
    input.reset();
    return command_result(ran, "the package installation");
}

// Owns a fresh directory holding at most one file and removes both when it goes out of scope.
class TemporaryDirectory {
  public:
    static std::expected<TemporaryDirectory, std::string> create() {
        GError* error = nullptr;
        GCharPtr path(g_dir_make_tmp("velmor-update-XXXXXX", &error));
        if (!path) {
            return std::unexpected("a directory for the update could not be made: " + take_error_text(error));
        }
        return TemporaryDirectory(path.get());
    }
    // Emptying the source's path makes its destructor do nothing, so the directory is removed
    // once. file_ is not carried over: a move has to happen before write(), as it does in
    // create().
    TemporaryDirectory(TemporaryDirectory&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TemporaryDirectory& operator=(TemporaryDirectory&&) = delete;
    // The file goes first because rmdir removes only an empty directory.
    ~TemporaryDirectory() {
        if (!path_.empty()) {
            if (!file_.empty()) {
                ::unlink(file_.c_str());
            }
            ::rmdir(path_.c_str());
        }
    }
    std::expected<std::string, std::string> write(const std::string& name,
                                                  std::span<const std::uint8_t> bytes) {
        // Remembered before the write, so the destructor also clears up after one that failed.
        file_ = path_ + "/" + name;
        GError* error = nullptr;
        if (!g_file_set_contents_full(file_.c_str(), reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<gssize>(bytes.size()), G_FILE_SET_CONTENTS_CONSISTENT, 0644,
                                      &error)) {
            return std::unexpected("the update could not be written: " + take_error_text(error));
        }
        return file_;
    }

  private:
    explicit TemporaryDirectory(std::string path) : path_(std::move(path)) {}
    std::string path_;
    std::string file_;
};

} // namespace

// The AppImage check comes first and wins over the build's type. lstat does not follow links, so a
// symbolic link is not a regular file here; replace_file would rename over the link itself and not
// over the file it points to.
std::string installed_bundle_type(std::string_view build_type, const char* appimage) {
    struct stat info {};
    if (appimage != nullptr && g_path_is_absolute(appimage) && ::lstat(appimage, &info) == 0 &&
        S_ISREG(info.st_mode) && ::access(appimage, W_OK) == 0) {
        return "appimage";
    }
    if (build_type == "deb" || build_type == "rpm") {
        return std::string(build_type);
    }
    return "unknown";
}

std::string current_bundle_type(std::string_view build_type) {
    return installed_bundle_type(build_type, g_getenv("APPIMAGE"));
}

const FileCalls& posix_file_calls() {
    static const FileCalls calls{posix_open, ::write, ::fsync, ::rename};
    return calls;
}

std::expected<void, std::string> replace_file(const std::string& target, std::span<const std::uint8_t> bytes,
                                              const FileCalls& calls) {
    GCharPtr dir(g_path_get_dirname(target.c_str()));
    GCharPtr base(g_path_get_basename(target.c_str()));
    // Same directory as the target, because rename cannot cross file systems. A target "/opt/app"
    // gives "/opt/.app.update-" and twelve hex digits.
    const std::string temporary = std::string(dir.get()) + "/." + base.get() + ".update-" + random_suffix();
    // O_EXCL fails if the name already exists instead of writing into a foreign file. The mode
    // stays private to the user until the contents are complete.
    int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::unexpected(errno_text("the update could not be written beside " + target));
    }
    auto fail = [&](const std::string& what) {
        // Taken first, since close and unlink may overwrite errno.
        std::string text = errno_text(what);
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        return std::unexpected(text);
    };
    for (std::size_t written = 0; written < bytes.size();) {
        // write may take only part of the data, so the loop advances by what was accepted. An
        // interrupted call is repeated; a return of zero counts as failure, or the loop could run
        // forever.
        ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return fail("the update could not be written beside " + target);
        }
        written += static_cast<std::size_t>(n);
    }
    // fchmod is not subject to the umask, unlike the mode given to open.
    if (::fchmod(fd, 0755) != 0) {
        return fail("the update could not be made executable");
    }
    // The data has to reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (calls.fsync(fd) != 0) {
        return fail("the update could not be synced to disk");
    }
    // fd becomes -1 before the result is known, so fail() does not close the descriptor a second
    // time.
    if (::close(std::exchange(fd, -1)) != 0) {
        return fail("the update could not be written beside " + target);
    }
    // The switch is atomic: whoever opens the target gets either the old file or the complete new
    // one.
    if (calls.rename(temporary.c_str(), target.c_str()) != 0) {
        return fail("the update could not replace " + target);
    }
    // The rename is in place; syncing the directory only makes it durable sooner.
    if (int dir_fd = ::open(dir.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir_fd >= 0) {
        (void)calls.fsync(dir_fd);
        ::close(dir_fd);
    }
    return {};
}

std::expected<void, std::string> install_package(std::string_view type, std::span<const std::uint8_t> bytes) {
    std::vector<std::string> command;
    if (type == "deb") {
        command = {"/usr/bin/dpkg", "-i"};
    } else if (type == "rpm") {
        command = {"/usr/bin/rpm", "-U"};
    } else {
        return std::unexpected("not a package type: " + std::string(type));
    }
    // Lives until the function returns, and the branches below wait for the command, so the
    // package file exists as long as the package manager needs it.
    auto directory = TemporaryDirectory::create();
    if (!directory) {
        return std::unexpected(directory.error());
    }
    auto file = directory->write("update." + std::string(type), bytes);
    if (!file) {
        return std::unexpected(file.error());
    }
    command.push_back(*file);
    // Preferred because it asks for authorisation itself; this program then never handles a
    // password. For a Debian package argv is pkexec, "/usr/bin/dpkg", "-i" and the file's path. If
    // pkexec exists but fails, its error is returned and sudo is not tried.
    if (auto pkexec = find_program("pkexec")) {
        std::vector<std::string> argv{*pkexec};
        argv.insert(argv.end(), command.begin(), command.end());
        return command_result(run_command(argv, nullptr, false), "the package installation");
    }
    auto zenity = find_program("zenity");
    auto sudo = find_program("sudo");
    if (!zenity || !sudo) {
        return std::unexpected(std::string(
            "administrator rights cannot be obtained: neither pkexec nor zenity with sudo is installed"));
    }
    return run_with_sudo(*zenity, *sudo, command);
}

// Expects a type as current_bundle_type returns it; "unknown" ends in the error below.
// appimage_path is used only for "appimage".
std::expected<void, std::string> install_update(std::string_view bundle_type,
                                                const std::string& appimage_path,
                                                std::span<const std::uint8_t> bytes) {
    if (bundle_type == "appimage") {
        return replace_file(appimage_path, bytes);
    }
    if (bundle_type == "deb" || bundle_type == "rpm") {
        return install_package(bundle_type, bytes);
    }
    return std::unexpected(std::string("this copy of the program cannot install updates: its package type "
                                       "(AppImage, Debian or RPM) is unknown"));
}

} // namespace velmor::platform
