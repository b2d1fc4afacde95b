/*
 * Tests how a finished download gets its final name and place. download_file_name turns a
 * suggested name into a plain one, numbered_file_name adds a number, and place_download moves the
 * file into a folder under the first free name. The placement tests work on real files in a
 * temporary folder made for each test.
 */
#include "platform/page_download.h"

#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace velmor::platform {
namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

class PlaceDownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-downloads-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so folder_ can be set
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Plays the part of a completed download waiting under a temporary name. The path is the same
    // each time, so the previous file must have been placed before the next call, or it is
    // overwritten.
    std::filesystem::path finished(const std::string& text) {
        const auto path = folder_ / ".part";
        write(path, text);
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(PlaceDownloadTest, NumbersTheNameAndNeverOverwrites) {
    auto first = place_download(finished("one"), folder_, "Velmor-recovery-key.txt");
    auto second = place_download(finished("two"), folder_, "Velmor-recovery-key.txt");
    // Takes number 3 by hand, so the next download has to step over a file that place_download did
    // not make and land on 4.
    write(folder_ / "Velmor-recovery-key (3).txt", "kept");
    auto fourth = place_download(finished("four"), folder_, "Velmor-recovery-key.txt");
    // Fatal, because the results are dereferenced below.
    ASSERT_TRUE(first && second && fourth);
    EXPECT_EQ(*first, folder_ / "Velmor-recovery-key.txt");
    EXPECT_EQ(*second, folder_ / "Velmor-recovery-key (2).txt");
    EXPECT_EQ(*fourth, folder_ / "Velmor-recovery-key (4).txt");
    EXPECT_EQ(contents(*first), "one");
    EXPECT_EQ(contents(*second), "two");
    EXPECT_EQ(contents(folder_ / "Velmor-recovery-key (3).txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists(folder_ / ".part"));
}

TEST_F(PlaceDownloadTest, ReportsAFolderItCannotWriteTo) {
    auto placed = place_download(finished("x"), folder_ / "missing", "a.txt");
    EXPECT_FALSE(placed);
    // A failed placement leaves the source where it was, so the downloaded data is not lost.
    EXPECT_TRUE(std::filesystem::exists(folder_ / ".part"));
}

struct NameCase {
    const char* suggested;
    const char* name;
};

class DownloadNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DownloadNameTest, StaysInTheFolder) {
    EXPECT_EQ(download_file_name(GetParam().suggested), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DownloadNameTest,
    ::testing::Values(NameCase{"Velmor-recovery-key.txt", "Velmor-recovery-key.txt"},
                      NameCase{"../../.bashrc", "bashrc"}, NameCase{"..\\..\\x.pdf", "x.pdf"},
                      NameCase{"/etc/passwd", "passwd"}, NameCase{"dir/", "file"}, NameCase{"..", "file"},
                      NameCase{".", "file"}, NameCase{"", "file"}, NameCase{"\u202Egpj.exe", "gpj.exe"},
                      NameCase{"a\u200Fb\u2066c\uFEFF.pdf", "abc.pdf"},
                      NameCase{"line\nbreak\x7F.zip", "linebreak.zip"}, NameCase{"\u202E\u200E", "file"},
                      NameCase{"caf\xC3\xA9.pdf", "caf\xC3\xA9.pdf"}));

// Four-byte characters: the name stays within 255 bytes, never cutting one, and keeps its extension.
TEST(DownloadName, LongNamesKeepTheirExtensionWithin255Bytes) {
    std::string emoji;
    for (int count = 0; count < 100; ++count) {
        emoji += "\xF0\x9F\x98\x80";
    }
    const std::string name = download_file_name(emoji + ".pdf");
    // The extension takes 4 of the 255 bytes, which leaves 251: 62 characters fill 248, and a 63rd
    // would need 252.
    EXPECT_EQ(name, emoji.substr(0, 62 * 4) + ".pdf");
    EXPECT_TRUE(g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr));
    const std::string numbered = numbered_file_name(name, 12);
    EXPECT_LE(numbered.size(), 255u);
    // The number with its space and brackets takes 5 bytes more. 246 remain, so one more character
    // goes: 61 * 4 + 5 + 4 = 253.
    EXPECT_EQ(numbered, emoji.substr(0, 61 * 4) + " (12).pdf");
    // Without an extension 63 characters fit, 252 bytes; a 64th would reach 256.
    EXPECT_EQ(download_file_name(emoji).size(), 252u);
}

TEST(NumberedFileName, PutsTheNumberBeforeTheExtension) {
    EXPECT_EQ(numbered_file_name("Velmor-recovery-key.txt", 1), "Velmor-recovery-key.txt");
    EXPECT_EQ(numbered_file_name("Velmor-recovery-key.txt", 2), "Velmor-recovery-key (2).txt");
    EXPECT_EQ(numbered_file_name("notes", 3), "notes (3)");
    // A leading dot does not start an extension, so the number goes to the end and not in front of
    // the whole name.
    EXPECT_EQ(numbered_file_name(".profile", 2), ".profile (2)");
}

// Both halves are needed: the blob prefix and the velmor origin behind it. The right host under
// https is not enough.
TEST(PageFileUrl, IsABlobOfTheAssetOrigin) {
    EXPECT_TRUE(is_page_file_url("blob:velmor://app.invalid/1234"));
    EXPECT_FALSE(is_page_file_url("blob:https://app.invalid/1234"));
    EXPECT_FALSE(is_page_file_url("velmor://app.invalid/1234"));
}

} // namespace
} // namespace velmor::platform
