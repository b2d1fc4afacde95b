#include "platform/deep_link.h"
#include "platform/desktop_entry.h"

#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <sstream>

namespace velmor::platform {
namespace {

// What a desktop reads back from an Exec value: shell-style words, then "%%" as "%".
std::vector<std::string> launcher_words(const std::string& exec) {
    int argc = 0;
    char** argv = nullptr;
    EXPECT_TRUE(g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr)) << exec;
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) {
        std::string word = argv[i];
        for (std::size_t at = word.find("%%"); at != std::string::npos; at = word.find("%%", at + 1)) {
            word.erase(at, 1);
        }
        words.push_back(word);
    }
    g_strfreev(argv);
    return words;
}

class TempDir {
  public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "velmor-entry-XXXXXX").string();
        path_ = g_mkdtemp(templ.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::filesystem::path path() const { return path_; }

  private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ExecLineTest, ProgramPathsSurviveTheLauncher) {
    const std::vector<std::string> programs = {
        "/usr/bin/velmor",
        "/opt/My Apps/velmor",
        "/home/a\"b/$HOME/`id`/velmor",
        "/tmp/back\\slash/100%/velmor",
        "/tmp/semi;colon&amp|pipe (1)/'quoted'/velmor",
        "/tmp/star*?#~<>/velmor",
    };
    for (const std::string& program : programs) {
        const std::string exec = exec_line(program, {"--hidden"});
        EXPECT_EQ(launcher_words(exec), (std::vector<std::string>{program, "--hidden"})) << exec;
    }
    EXPECT_EQ(exec_line("/usr/bin/velmor", {"--hidden"}), "/usr/bin/velmor --hidden");
    EXPECT_EQ(exec_line("/opt/My Apps/velmor", {}, "%u"), "\"/opt/My Apps/velmor\" %u");
}

TEST(ExecLineTest, SurvivesTheKeyFileRoundTrip) {
    TempDir dir;
    const std::string program = "/tmp/back\\slash dir/100%/velmor";
    const auto path = (dir.path() / "apps" / "Test.desktop").string();
    ASSERT_TRUE(write_desktop_entry(path, {{"Exec", exec_line(program, {}, "%u")}, {"Type", "Application"}}));
    GKeyFile* file = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr));
    char* exec = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, "Exec", nullptr);
    EXPECT_EQ(launcher_words(exec), (std::vector<std::string>{program, "%u"}));
    g_free(exec);
    g_key_file_free(file);
}

TEST(DesktopEntryTest, KeepsWhatItDoesNotSet) {
    TempDir dir;
    const auto path = dir.path() / "Velmor.desktop";
    std::ofstream(path)
        << "[Desktop Entry]\nName=Old\nIcon=velmor\nExec=/old/path\n\n[Desktop Action x]\nName=X\n";
    ASSERT_TRUE(write_desktop_entry(path.string(), {{"Name", "Velmor"}, {"Exec", "/new/path %u"}}));
    const std::string text = read_file(path);
    EXPECT_NE(text.find("Name=Velmor\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Exec=/new/path %u\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Icon=velmor\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Desktop Action x]"), std::string::npos) << text;
    EXPECT_EQ(text.find("/old/path"), std::string::npos) << text;
}

TEST(MimeappsTest, SetsTheSchemeDefaultAndKeepsTheRest) {
    TempDir dir;
    const auto path = dir.path() / "config" / "mimeapps.list";
    ASSERT_TRUE(set_default_scheme_handlers(path.string(), {"tarnwick"}, "Velmor.desktop"));
    EXPECT_EQ(read_file(path), "[Default Applications]\nx-scheme-handler/tarnwick=Velmor.desktop;\n");

    std::ofstream(path) << "[Added Associations]\ntext/plain=editor.desktop;\n\n"
                           "[Default Applications]\ntext/html=browser.desktop;\n"
                           "x-scheme-handler/tarnwick=other.desktop;\n";
    ASSERT_TRUE(set_default_scheme_handlers(path.string(), {"tarnwick"}, "Velmor.desktop"));
    const std::string text = read_file(path);
    EXPECT_NE(text.find("text/plain=editor.desktop;"), std::string::npos) << text;
    EXPECT_NE(text.find("text/html=browser.desktop;"), std::string::npos) << text;
    EXPECT_NE(text.find("x-scheme-handler/tarnwick=Velmor.desktop;"), std::string::npos) << text;
    EXPECT_EQ(text.find("other.desktop"), std::string::npos) << text;
}

TEST(MimeappsTest, LeavesAFileItCannotReadAsItIs) {
    TempDir dir;
    const auto path = dir.path() / "mimeapps.list";
    const std::vector<std::string> unreadable = {
        "[Default Applications]\ntext/html=browser.desktop;\nnot a key line\n",
        "[Added Associations]\ntext/plain=editor.desktop;\n[Default Applications\n",
    };
    for (const std::string& content : unreadable) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        EXPECT_FALSE(set_default_scheme_handlers(path.string(), {"tarnwick"}, "Velmor.desktop")) << content;
        EXPECT_EQ(read_file(path), content);
    }
    std::ofstream(path, std::ios::trunc).flush();
    ASSERT_TRUE(set_default_scheme_handlers(path.string(), {"tarnwick"}, "Velmor.desktop"));
    EXPECT_EQ(read_file(path), "[Default Applications]\nx-scheme-handler/tarnwick=Velmor.desktop;\n");
}

} // namespace
} // namespace velmor::platform
