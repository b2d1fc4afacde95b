// The asset table: Brotli lookup, the request-path chain, content types and the policy header.
#include "platform/asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <map>

namespace velmor::platform {
namespace {

Bytes compress(std::string_view text) {
    Bytes out(BrotliEncoderMaxCompressedSize(text.size()));
    // The size goes in as the buffer's capacity and comes back as the compressed length, to which
    // the buffer is then cut.
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

// A small built web client: the four pages and a few files, each stored as its own path text.
class AssetFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        for (std::string_view path :
             {"/404.html", "/app.js", "/chats/index.html", "/index.html", "/manifest.webmanifest",
              "/qr/index.html", "/wasm/tw_core-0123456789abcdef.wasm"}) {
            // Each content names its own path, so a lookup that returns the wrong file is noticed.
            stored_.emplace(std::string(path), compress("content of " + std::string(path)));
        }
        stored_["/broken.js"] = Bytes{0x1b, 0xff, 0x00}; // not a Brotli stream
        // Filled from the finished map, so the damaged entry also lands in sorted place, between
        // "/app.js" and "/chats/index.html".
        for (const auto& [path, bytes] : stored_) {
            files_.push_back({path, bytes});
        }
        // Set only once files_ is complete: the table refers to the vector's storage, which a
        // later push_back could move.
        table_.files = files_;
        table_.shared_script_hashes = shared_;
        table_.page_script_hashes = pages_;
    }

    std::map<std::string, Bytes> stored_; // sorted, as the generator emits them
    std::vector<AssetTable::File> files_;
    std::string_view shared_[2] = {"'sha256-shared1'", "'sha256-shared2'"};
    std::string_view index_hashes_[1] = {"'sha256-index'"};
    std::string_view chats_hashes_[2] = {"'sha256-chats1'", "'sha256-chats2'"};
    // Declared after the hash arrays because members are initialised in declaration order and
    // these entries are built from them. "/404.html" has no entry, which the policy test relies
    // on.
    AssetTable::PageHashes pages_[2] = {{"/chats/index.html", chats_hashes_}, {"/index.html", index_hashes_}};
    AssetTable table_;
};

// The query and fragment go first, then one trailing slash, and what is left is tried as a page or
// file. So "/chats/?x=1#with=alice" becomes "/chats/", then "/chats", and is served by
// "/chats/index.html", while "/404" finds "/404.html". A path that matches nothing gets
// "/index.html" instead of an error.
TEST_F(AssetFixture, RequestPathsFollowTheLookupChain) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/chats", "/chats/index.html"},
        {"/chats/", "/chats/index.html"},
        {"/chats/index.html", "/chats/index.html"},
        {"/chats/?x=1#with=alice", "/chats/index.html"},
        {"/qr", "/qr/index.html"},
        {"/404", "/404.html"},
        {"/manifest.webmanifest", "/manifest.webmanifest"},
        {"/wasm/tw_core-0123456789abcdef.wasm", "/wasm/tw_core-0123456789abcdef.wasm"},
        {"/no/such/page/at/all", "/index.html"},
        {"/CHATS", "/index.html"},         // exact, case-sensitive
        {"/chats//", "/index.html"},       // only one trailing "/" is dropped
        {"/../index.html", "/index.html"}, // names no asset: falls back
    };
    for (const auto& [request, served] : cases) {
        EXPECT_EQ(resolve_request_path(table_, request), served) << request;
    }
}

TEST_F(AssetFixture, LookupUnpacksEachFileAndMissesUnknownOrDamagedOnes) {
    auto page = lookup(table_, "/chats/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(std::string(page->begin(), page->end()), "content of /chats/index.html");
    // Lookup takes exact asset paths only: "/chats" misses here although resolve_request_path
    // would turn it into a page. A caller therefore resolves the request path first.
    EXPECT_FALSE(lookup(table_, "/chats"));
    // The entry exists but does not decode, and that is reported like a missing file, with an
    // empty result.
    EXPECT_FALSE(lookup(table_, "/broken.js"));
}

TEST_F(AssetFixture, LargeFilesUnpackWhole) {
    // At 3 MiB the content far exceeds the small texts of the fixture, so output cut short or
    // wrongly joined would show.
    std::string big(3 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        // A repeatable pattern that depends on the offset: index 0 gives 0, and index 1 gives
        // 2654435761 >> 13 = 324027, whose low byte is 187.
        big[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    Bytes stored = compress(big);
    AssetTable::File file{"/big.bin", stored};
    AssetTable table;
    // The table views this single entry in place, so the entry and its compressed bytes must
    // outlive the lookup.
    table.files = {&file, 1};
    auto unpacked = lookup(table, "/big.bin");
    ASSERT_TRUE(unpacked);
    EXPECT_TRUE(*unpacked == Bytes(big.begin(), big.end()));
}

TEST_F(AssetFixture, PolicyHeaderCarriesEveryDirectiveAndThePageHashes) {
    RunContext context;
    context.security_policy = {{"default-src", "'self'"}, {"script-src", "'self' 'wasm-unsafe-eval'"}};
    context.assets = table_;
    // Directives keep their order and are joined by "; ". Only script-src is extended, first with
    // the shared hashes and then with those of the requested page.
    EXPECT_EQ(security_policy_header(context, "/chats/index.html"),
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-shared1' 'sha256-shared2' "
              "'sha256-chats1' 'sha256-chats2'");
    // A page without hashes of its own still gets the shared ones.
    EXPECT_EQ(security_policy_header(context, "/404.html"),
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-shared1' 'sha256-shared2'");
}

// Only the path's ending matters here, as no table is involved; an ending that is not known falls
// back to "application/octet-stream".
TEST(ContentType, FollowsTheFileKind) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/index.html", "text/html"},
        {"/assets/app-1234.js", "text/javascript"},
        {"/assets/app.css", "text/css"},
        {"/fonts/inter-latin.woff2", "font/woff2"},
        {"/favicon.svg", "image/svg+xml"},
        {"/favicon.png", "image/png"},
        {"/manifest.webmanifest", "application/manifest+json"},
        {"/wasm/tw_core-0123456789abcdef.wasm", "application/wasm"},
        {"/chats/index.txt", "text/plain"},
        {"/unknown.bin", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(content_type_for(path), type) << path;
    }
}

} // namespace
} // namespace velmor::platform
