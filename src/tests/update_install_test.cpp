// Installing an update: the package type from $APPIMAGE and the build, an AppImage's file replaced
// atomically (a failure at any step leaves the original and no stray file), and packages through
// fake pkexec, zenity and sudo on PATH.
#include "file_test_support.h"
#include "platform/gobject_ptr.h"
#include "platform/update_install.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velmor::platform {
namespace {

namespace fs = std::filesystem;
using testing::bytes_of;
using testing::read_bytes;

void write_file(const fs::path& path, const std::string& bytes, fs::perms mode = fs::perms(0644)) {
    testing::write_bytes(path, bytes);
    fs::permissions(path, mode);
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class InstallTest : public ::testing::Test {
  protected:
    InstallTest() {
        GCharPtr dir(g_dir_make_tmp("velmor-install-XXXXXX", nullptr));
        dir_ = dir.get();
    }
    ~InstallTest() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(InstallTest, ThePackageTypeComesFromAppImageThenTheBuild) {
    write_file(dir_ / "Velmor.AppImage", "old");
    write_file(dir_ / "read-only.AppImage", "old", fs::perms(0444));
    fs::create_symlink(dir_ / "Velmor.AppImage", dir_ / "link.AppImage");
    const std::string image = (dir_ / "Velmor.AppImage").string();
    const struct {
        const char* build;
        std::optional<std::string> appimage;
        const char* type;
    } cases[] = {
        {"", image, "appimage"},
        {"deb", image, "appimage"},
        {"", std::nullopt, "unknown"},
        {"deb", std::nullopt, "deb"},
        {"rpm", std::nullopt, "rpm"},
        {"appimage", std::nullopt, "unknown"},
        {"tarball", std::nullopt, "unknown"},
        {"deb", std::string("Velmor.AppImage"), "deb"}, // relative
        {"", dir_.string(), "unknown"},                 // a directory
        {"", (dir_ / "missing.AppImage").string(), "unknown"},
        {"", (dir_ / "link.AppImage").string(), "unknown"}, // not itself a regular file
        {"", std::string(""), "unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(installed_bundle_type(c.build, c.appimage ? c.appimage->c_str() : nullptr), c.type)
            << c.build << " / " << c.appimage.value_or("(unset)");
    }
    if (geteuid() != 0) { // root may write any file
        EXPECT_EQ(installed_bundle_type("", (dir_ / "read-only.AppImage").c_str()), "unknown");
    }
}

TEST_F(InstallTest, AnAppImageIsReplacedWholeWithMode0755) {
    const fs::path target = dir_ / "Velmor.AppImage";
    write_file(target, "the old program", fs::perms(0700));
    const std::string next(300'000, 'n');
    ASSERT_TRUE(install_update("appimage", target.string(), bytes_of(next)));
    EXPECT_EQ(read_bytes(target), next);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"Velmor.AppImage"});
}

FileCalls failing_at(const std::string& step) {
    FileCalls calls = posix_file_calls();
    if (step == "create")
        calls.open = [](const char*, int, mode_t) { return errno = EACCES, -1; };
    if (step == "write")
        calls.write = [](int fd, const void* data, std::size_t) {
            return ::write(fd, data, 1) < 0 ? -1 : (errno = ENOSPC, -1L);
        };
    if (step == "fsync")
        calls.fsync = [](int) { return errno = EIO, -1; };
    if (step == "rename")
        calls.rename = [](const char*, const char*) { return errno = EXDEV, -1; };
    return calls;
}

TEST_F(InstallTest, AFailureAtAnyStepLeavesTheOriginalAndNoStrayFile) {
    const fs::path target = dir_ / "Velmor.AppImage";
    const std::string original = "the old program, byte for byte";
    for (const char* step : {"create", "write", "fsync", "rename"}) {
        write_file(target, original, fs::perms(0755));
        auto replaced = replace_file(target.string(), bytes_of(std::string(4096, 'n')), failing_at(step));
        ASSERT_FALSE(replaced) << step;
        EXPECT_NE(replaced.error().find("the update could not"), std::string::npos) << replaced.error();
        EXPECT_EQ(read_bytes(target), original) << step;
        EXPECT_EQ(names_in(dir_), std::vector<std::string>{"Velmor.AppImage"}) << step;
    }
    EXPECT_FALSE(install_update("unknown", target.string(), bytes_of("x")));
    EXPECT_EQ(read_bytes(target), original);
}

// Fake pkexec, zenity and sudo that record what they were given.
class ElevationTest : public InstallTest {
  protected:
    ElevationTest() {
        fs::create_directories(bin_);
        fs::create_directories(log_);
        saved_path_ = g_getenv("PATH") ? g_getenv("PATH") : "";
        const std::string record = "#!/bin/sh\n"
                                   "name=$(/usr/bin/basename \"$0\")\n"
                                   "for a in \"$@\"; do /bin/echo \"$a\"; done > " +
                                   log_.string() +
                                   "/$name.args\n"
                                   "/usr/bin/env > " +
                                   log_.string() + "/$name.env\n";
        const std::string keep_package = "for last; do :; done\n"
                                         "/usr/bin/stat -c %a \"$(/usr/bin/dirname \"$last\")\" > " +
                                         log_.string() +
                                         "/$name.dirmode\n"
                                         "/bin/cp \"$last\" " +
                                         log_.string() + "/$name.package\n";
        scripts_["pkexec"] = record + keep_package + "exit ${FAKE_PKEXEC_STATUS:-0}\n";
        scripts_["zenity"] =
            record + "[ -n \"$FAKE_ZENITY_CANCEL\" ] && exit 1\n/usr/bin/printf 's3cret pass\\n'\n";
        scripts_["sudo"] = record + keep_package + "/bin/cat > " + log_.string() + "/sudo.stdin\n";
    }
    ~ElevationTest() override { g_setenv("PATH", saved_path_.c_str(), TRUE); }

    void provide(std::initializer_list<const char*> tools) {
        for (const char* tool : tools) {
            write_file(bin_ / tool, scripts_[tool], fs::perms(0755));
        }
        g_setenv("PATH", bin_.c_str(), TRUE);
    }
    std::string logged(const std::string& name) { return read_bytes(log_ / name); }

    fs::path bin_ = dir_ / "bin";
    fs::path log_ = dir_ / "log";
    std::map<std::string, std::string> scripts_;
    std::string saved_path_;
};

TEST_F(ElevationTest, PkexecRunsThePackageManagerOnAFileInAPrivateDirectory) {
    provide({"pkexec", "zenity", "sudo"});
    const std::string package = "a debian package";
    ASSERT_TRUE(install_package("deb", bytes_of(package)));
    const std::string args = logged("pkexec.args");
    EXPECT_TRUE(args.starts_with("/usr/bin/dpkg\n-i\n")) << args;
    EXPECT_TRUE(args.ends_with("/update.deb\n")) << args;
    EXPECT_EQ(logged("pkexec.dirmode"), "700\n");
    EXPECT_EQ(logged("pkexec.package"), package);
    EXPECT_FALSE(fs::exists(
        fs::path(args.substr(args.rfind("-i\n") + 3, args.size() - args.rfind("-i\n") - 4)).parent_path()))
        << "the private directory was left behind";
    EXPECT_FALSE(fs::exists(log_ / "zenity.args")) << "a password was asked for although pkexec is there";

    ASSERT_TRUE(install_package("rpm", bytes_of("an rpm")));
    EXPECT_TRUE(logged("pkexec.args").starts_with("/usr/bin/rpm\n-U\n")) << logged("pkexec.args");

    g_setenv("FAKE_PKEXEC_STATUS", "126", TRUE);
    auto refused = install_package("deb", bytes_of(package));
    g_unsetenv("FAKE_PKEXEC_STATUS");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("exit status 126"), std::string::npos) << refused.error();
}

TEST_F(ElevationTest, WithoutPkexecThePasswordGoesOnlyToSudosStandardInput) {
    provide({"zenity", "sudo"});
    ASSERT_TRUE(install_package("deb", bytes_of("pkg")));
    EXPECT_EQ(logged("zenity.args"), "--entry\n--hide-text\n--title=Authentication Required\n--text=Enter "
                                     "your password to install the update:\n");
    const std::string sudo_args = logged("sudo.args");
    EXPECT_TRUE(sudo_args.starts_with("-S\n-k\n-p\n\n--\n/usr/bin/dpkg\n-i\n")) << sudo_args;
    EXPECT_EQ(logged("sudo.stdin"), "s3cret pass\n");
    EXPECT_EQ(logged("sudo.dirmode"), "700\n");
    EXPECT_EQ(logged("sudo.package"), "pkg");
    EXPECT_EQ(sudo_args.find("s3cret"), std::string::npos);
    EXPECT_EQ(logged("sudo.env").find("s3cret"), std::string::npos);

    g_setenv("FAKE_ZENITY_CANCEL", "1", TRUE);
    fs::remove(log_ / "sudo.args");
    auto cancelled = install_package("deb", bytes_of("pkg"));
    g_unsetenv("FAKE_ZENITY_CANCEL");
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), "the update was not installed: no password was given");
    EXPECT_FALSE(fs::exists(log_ / "sudo.args"));
}

TEST_F(ElevationTest, WithNoWayToElevateTheInstallFailsClearly) {
    provide({"sudo"});
    auto failed = install_package("rpm", bytes_of("pkg"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              "administrator rights cannot be obtained: neither pkexec nor zenity with sudo is installed");
}

} // namespace
} // namespace velmor::platform
