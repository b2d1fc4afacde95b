// minisign signatures: fixtures made here with Debian's minisign and with tools/sign-update.mjs, each
// checked by the other side; another key, a changed byte, a damaged comment or global signature,
// another version and broken text all fail with the verifier's texts.
#include "file_test_support.h"
#include "platform/gobject_ptr.h"
#include "platform/minisign.h"
#include "platform/updater.h"

#include <gtest/gtest.h>
#include <sstream>

namespace velmor::platform {
namespace {

std::string base64(const std::string& bytes) {
    GCharPtr text(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    return text.get();
}

// Runs a command; its exit status (0 for success) and what it wrote on standard error.
std::pair<int, std::string> run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    gchar* err = nullptr;
    gint status = -1;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &err,
                      &status, &error)) {
        return {-1, take_error_text(error)};
    }
    GCharPtr owned(err);
    return {g_spawn_check_wait_status(status, nullptr) ? 0 : 1, owned ? owned.get() : ""};
}

class MinisignTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        GCharPtr dir(g_dir_make_tmp("velmor-minisign-XXXXXX", nullptr));
        dir_ = dir.get();
        std::string content(100'003, '\0');
        for (std::size_t i = 0; i < content.size(); ++i) {
            content[i] = static_cast<char>((i * 7919) >> 3);
        }
        testing::write_bytes(path("update"), content);
        const std::string node = g_getenv("VELMOR_NODE") ? g_getenv("VELMOR_NODE") : "node";
        const std::string tool = std::string(g_getenv("VELMOR_SOURCE_DIR")) + "/tools/sign-update.mjs";
        const std::vector<std::vector<std::string>> steps = {
            {"minisign", "-G", "-W", "-p", path("a.pub"), "-s", path("a.key")},
            {"minisign", "-G", "-W", "-p", path("b.pub"), "-s", path("b.key")},
            {"minisign", "-S", "-s", path("a.key"), "-m", path("update"), "-x", path("m-prehashed.sig"), "-t",
             "version:0.1.14 file:update"},
            {"minisign", "-S", "-l", "-s", path("a.key"), "-m", path("update"), "-x", path("m-legacy.sig"),
             "-t", "version:0.1.14 file:update"},
            {"minisign", "-S", "-s", path("b.key"), "-m", path("update"), "-x", path("m-other-key.sig"), "-t",
             "version:0.1.14 file:update"},
            {node, tool, "keygen", "--public", path("t.pub"), "--secret", path("t.key")},
            {node, tool, "sign", "--secret", path("t.key"), "--file", path("update"), "--version", "0.1.14",
             "--out", path("t-prehashed.sig")},
            {node, tool, "sign", "--secret", path("t.key"), "--file", path("update"), "--version", "0.1.14",
             "--out", path("t-legacy.sig"), "--legacy"},
        };
        for (const auto& step : steps) {
            auto [status, errors] = run(step);
            ASSERT_EQ(status, 0) << step[0] << " " << step[1] << ": " << errors;
        }
    }

    static void TearDownTestSuite() { run({"rm", "-rf", dir_}); }

    static std::string path(const std::string& name) { return dir_ + "/" + name; }
    static std::string file(const std::string& name) { return testing::read_bytes(path(name)); }
    static MinisignPublicKey key(const std::string& name) {
        auto key = parse_minisign_public_key(base64(file(name)));
        EXPECT_TRUE(key) << key.error();
        return key.value_or(MinisignPublicKey{});
    }

    static inline std::string dir_;
};

TEST_F(MinisignTest, GoodSignaturesOfBothFormatsFromBothSigners) {
    const std::string content = file("update");
    for (const auto& [pub, sig] :
         {std::pair{"a.pub", "m-prehashed.sig"}, std::pair{"a.pub", "m-legacy.sig"},
          std::pair{"t.pub", "t-prehashed.sig"}, std::pair{"t.pub", "t-legacy.sig"}}) {
        auto verified = verify_minisign(key(pub), base64(file(sig)), testing::bytes_of(content));
        ASSERT_TRUE(verified) << sig << ": " << verified.error();
        EXPECT_EQ(*verified, "version:0.1.14 file:update") << sig;
    }
    // The tool's signatures pass minisign itself; the prehashed one also when minisign demands a prehash.
    for (const auto& [sig, extra] : {std::pair{"t-prehashed.sig", "-H"}, std::pair{"t-legacy.sig", "-q"}}) {
        auto [status, errors] =
            run({"minisign", "-V", extra, "-q", "-p", path("t.pub"), "-x", path(sig), "-m", path("update")});
        EXPECT_EQ(status, 0) << sig << ": " << errors;
    }
}

TEST_F(MinisignTest, DefectsFailWithTheVerifiersTexts) {
    const std::string content = file("update");
    std::string flipped = content;
    flipped[flipped.size() / 2] ^= 0x01;

    auto lines = [&](const std::string& sig) {
        std::vector<std::string> out;
        std::stringstream in(file(sig));
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    };
    auto join = [](const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& line : lines) {
            out += line + "\n";
        }
        return out;
    };
    auto damaged_comment = lines("m-prehashed.sig");
    damaged_comment[2] = "trusted comment: version:9.9.9 file:update";
    auto damaged_global = lines("m-prehashed.sig");
    damaged_global[3][5] = damaged_global[3][5] == 'A' ? 'B' : 'A';
    auto damaged_signature = lines("m-legacy.sig");
    damaged_signature[1][20] = damaged_signature[1][20] == 'A' ? 'B' : 'A';
    const std::string good = base64(file("m-prehashed.sig"));

    const struct {
        const char* what;
        std::string signature;
        std::string content;
        std::string_view text;
    } cases[] = {
        {"another key", base64(file("m-other-key.sig")), content, kDifferentKey},
        {"a flipped byte (prehashed)", good, flipped, kSignatureFailed},
        {"a flipped byte (legacy)", base64(file("m-legacy.sig")), flipped, kSignatureFailed},
        {"a damaged trusted comment", base64(join(damaged_comment)), content, kSignatureFailed},
        {"a damaged global signature", base64(join(damaged_global)), content, kSignatureFailed},
        {"a damaged signature", base64(join(damaged_signature)), content, kSignatureFailed},
        {"truncated Base64", good.substr(0, good.size() - 6), content, kSignatureFailed},
        {"a truncated file", base64(file("m-prehashed.sig").substr(0, 120)), content, kSignatureFailed},
        {"not Base64", "not*base64!", content, kSignatureFailed},
        {"empty", "", content, kSignatureFailed},
        {"a public key instead", base64(file("a.pub")), content, kSignatureFailed},
    };
    const MinisignPublicKey a = key("a.pub");
    for (const auto& c : cases) {
        auto verified = verify_minisign(a, c.signature, testing::bytes_of(c.content));
        ASSERT_FALSE(verified) << c.what;
        EXPECT_EQ(verified.error(), c.text) << c.what;
    }
}

TEST_F(MinisignTest, TheUpdaterDemandsTheOfferedVersionInTheTrustedComment) {
    UpdaterSettings settings;
    settings.public_key = base64(file("t.pub"));
    settings.variables = {"0.1.13", "linux", "x86_64", "unknown"};
    auto updater = make_updater(settings);
    ASSERT_TRUE(updater) << updater.error();
    const std::string content = file("update");
    UpdateRelease release{"0.1.14", std::nullopt, std::nullopt, "https://h/update",
                          base64(file("t-prehashed.sig"))};
    EXPECT_TRUE((*updater)->verify(release, testing::bytes_of(content)));
    release.version = "0.1.15";
    auto other = (*updater)->verify(release, testing::bytes_of(content));
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), kSignatureFailed);
}

TEST_F(MinisignTest, PublicKeysMustBeMinisignKeyFiles) {
    const std::string pub = file("a.pub");
    for (const std::string& bad :
         {std::string("not base64"), base64("untrusted comment: x\n"), base64(pub.substr(0, pub.size() - 8)),
          base64(file("m-legacy.sig")), base64(file("a.pub")).substr(4)}) {
        EXPECT_FALSE(parse_minisign_public_key(bad)) << bad;
    }
    UpdaterSettings settings;
    settings.public_key = "bm90IGEga2V5";
    settings.variables = {"0.1.13", "linux", "x86_64", "unknown"};
    EXPECT_FALSE(make_updater(settings)) << "an updater was built with no valid key";
}

} // namespace
} // namespace velmor::platform
