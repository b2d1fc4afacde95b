// The application icons: the run context carries the committed icons at the sizes they are drawn,
// and installing them fills the user's hicolor theme with exactly those bytes.
#include "file_test_support.h"
#include "platform/app_icons.h"
#include "platform/gobject_ptr.h"
#include "platform/run_context.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace velmor::platform {
namespace {

namespace fs = std::filesystem;

TEST(AppIconsTest, TheCommittedIconsReachTheIconTheme) {
    GCharPtr home(g_dir_make_tmp("velmor-icons-XXXXXX", nullptr));
    g_setenv("XDG_DATA_HOME", home.get(), TRUE); // before GLib first reads it
    const RunContext context = generate_context(embedded_asset_table());
    const fs::path icons = fs::path(g_getenv("VELMOR_SOURCE_DIR")) / "icons";
    const std::map<std::uint32_t, std::string> drawn{{32, testing::read_bytes(icons / "32x32.png")},
                                                     {128, testing::read_bytes(icons / "128x128.png")},
                                                     {256, testing::read_bytes(icons / "128x128@2x.png")}};
    ASSERT_EQ(context.app_icons.size(), drawn.size());
    for (const AppIcon& icon : context.app_icons) {
        ASSERT_TRUE(drawn.contains(icon.size)) << icon.size;
        EXPECT_EQ(std::string(icon.png.begin(), icon.png.end()), drawn.at(icon.size)) << icon.size;
    }

    ASSERT_TRUE(install_app_icons(context.app_icons, context.identifier));
    ASSERT_TRUE(install_app_icons(context.app_icons, context.identifier)) << "a second install failed";
    for (const auto& [size, bytes] : drawn) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(
            testing::read_bytes(fs::path(home.get()) / "icons/hicolor" / dir / "apps/com.velmor.desktop.png"),
            bytes)
            << dir;
    }
    fs::remove_all(home.get());
}

} // namespace
} // namespace velmor::platform
