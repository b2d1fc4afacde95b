// The build-time generator: the embedded table holds exactly the built web client, its script
// hashes are those of the files and inline scripts, and the policy is the one the pages need.
#include "platform/asset_table.h"

#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <set>

namespace velmor::platform {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string hash_source(std::string_view text) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()),
                      static_cast<gssize>(text.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    char* base64 = g_base64_encode(digest, length);
    std::string source = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return source;
}

Json read_manifest(const fs::path& dir) {
    return Json::parse(read_file(dir / "manifest.json"), nullptr, false);
}

TEST(Generator, EmbeddedTableHoldsExactlyTheBuiltFiles) {
    Json manifest = read_manifest(VELMOR_TEST_GENERATED_DIR);
    ASSERT_TRUE(manifest.is_object());
    fs::path dist = manifest["dist"].get<std::string>();
    const AssetTable& table = embedded_asset_table();
    std::set<std::string> shared(table.shared_script_hashes.begin(), table.shared_script_hashes.end());

    std::set<std::string> on_disk;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::string path = "/" + fs::relative(entry.path(), dist).generic_string();
        on_disk.insert(path);
        std::string bytes = read_file(entry.path());
        auto unpacked = lookup(table, path);
        ASSERT_TRUE(unpacked) << path;
        EXPECT_TRUE(std::equal(unpacked->begin(), unpacked->end(), bytes.begin(), bytes.end(),
                               [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
            << path;
        if (path.ends_with(".js") || path.ends_with(".mjs")) {
            EXPECT_TRUE(shared.contains(hash_source(bytes))) << path;
        }
    }
    std::set<std::string> embedded;
    for (const auto& file : table.files) {
        embedded.insert(std::string(file.path));
    }
    EXPECT_EQ(embedded, on_disk);
    EXPECT_TRUE(on_disk.contains("/index.html"));
}

TEST(Generator, PolicyIsTheOneThePagesAreServedWith) {
    RunContext context = generate_context(embedded_asset_table());
    const std::map<std::string, std::string> expected = {
        {"base-uri", "'none'"},
        {"connect-src", "'self' ipc: http://ipc.invalid"},
        {"default-src", "'self'"},
        {"font-src", "'self'"},
        {"form-action", "'none'"},
        {"frame-ancestors", "'none'"},
        {"frame-src", "'none'"},
        {"img-src", std::string("'self' blob: data: https://") + VELMOR_TEST_WEB_HOST},
        {"media-src", "'self' blob:"},
        {"object-src", "'none'"},
        {"script-src", "'self' 'wasm-unsafe-eval'"},
        {"style-src", "'self'"},
        {"worker-src", "'self'"},
    };
    EXPECT_EQ(context.security_policy, expected);
    EXPECT_EQ(context.version, "0.1.13");
    EXPECT_EQ(context.identifier, "com.velmor.desktop");
    EXPECT_EQ(context.deep_link_schemes, std::vector<std::string>{"tarnwick"});
    EXPECT_EQ(context.update_endpoints,
              std::vector<std::string>{std::string("https://") + VELMOR_TEST_API_HOST +
                                       "/v1/updates/desktop/{{target}}/{{arch}}/{{current_version}}"});
    // A minisign public-key file: a comment line and "RW..." (Ed, key id, key) in Base64.
    EXPECT_EQ(context.update_public_key.size(), 152u);
    gsize length = 0;
    guchar* key_file = g_base64_decode(context.update_public_key.c_str(), &length);
    std::string key_text(reinterpret_cast<char*>(key_file), length);
    g_free(key_file);
    EXPECT_TRUE(key_text.starts_with("untrusted comment: ")) << key_text;
    EXPECT_NE(key_text.find("\nRW"), std::string::npos) << key_text;
    ASSERT_TRUE(context.default_window_icon);
    EXPECT_EQ(context.default_window_icon->rgba.size(), 32u * 32u * 4u);
}

// Runs the generator over a small built client and checks what it emits against hashes of the
// script texts written here.
TEST(Generator, HashesInlineScriptsOfEachPageAndEveryScriptFile) {
    fs::path root = fs::temp_directory_path() / ("velmor-generator-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "dist/chats");
    fs::create_directories(root / "dist/assets");
    const std::string pre_start =
        "try{var a=JSON.parse(localStorage.getItem(\"tw-appearance\")||\"{}\")}catch(e){}";
    const std::string data_script = "self.__data=[\"é — ✓\"]";
    const std::string module_script = "\n  import(\"/assets/app.js\");\n";
    const std::string script_file = "console.log('app');\n";
    std::ofstream(root / "dist/index.html")
        << "<!doctype html><html><head><script>" << pre_start << "</script>"
        << "<script src=\"/assets/app.js\" type=\"module\"></script>"
        << "<SCRIPT type=\"module\">" << module_script << "</SCRIPT></head><body></body></html>";
    std::ofstream(root / "dist/chats/index.html")
        << "<html><head><script async>" << data_script << "</script ></head></html>";
    std::ofstream(root / "dist/assets/app.js") << script_file;
    std::ofstream(root / "dist/assets/app.css") << "body{}";
    std::ofstream(root / "dist/assets/copy.css") << "body{}"; // identical bytes: stored once

    std::string command =
        std::string(VELMOR_TEST_NODE) + " " + VELMOR_SOURCE_DIR + "/tools/generate-context.mjs" + " --dist " +
        (root / "dist").string() + " --out " + (root / "out").string() + " --icon " +
        (root / "no-icon.png").string() +
        " --version 0.1.13 --api-host api.test --web-host web.test --api-base https://api.test"
        " --update-key k --release 0";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    Json manifest = read_manifest(root / "out");
    ASSERT_TRUE(manifest.is_object());
    EXPECT_EQ(manifest["sharedScriptHashes"], Json::array({hash_source(script_file)}));
    EXPECT_EQ(manifest["pageScriptHashes"]["/index.html"],
              Json::array({hash_source(pre_start), hash_source(module_script)}));
    EXPECT_EQ(manifest["pageScriptHashes"]["/chats/index.html"], Json::array({hash_source(data_script)}));

    std::map<std::string, Json> files;
    for (const auto& file : manifest["files"]) {
        files[file["path"].get<std::string>()] = file;
    }
    EXPECT_EQ(files.size(), 5u);
    EXPECT_EQ(files["/assets/app.css"]["stored"], files["/assets/copy.css"]["stored"]);
    EXPECT_EQ(fs::file_size(root / "out/assets.bin"),
              std::uintmax_t(files["/assets/app.css"]["stored"].get<int>()) +
                  files["/assets/app.js"]["stored"].get<int>() + files["/index.html"]["stored"].get<int>() +
                  files["/chats/index.html"]["stored"].get<int>() + 32 * 32 * 4);
    fs::remove_all(root);
}

} // namespace
} // namespace velmor::platform
