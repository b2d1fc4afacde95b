/*
 * Checks GPU detection and the acceleration policy that follows from it, using temporary folders
 * in place of the system's device folder, so the results do not depend on the machine's own
 * graphics hardware. One test asks has_render_node directly; the other passes fresh WebKit
 * settings through choose_acceleration and compares the policy before and after.
 */
#include "platform/acceleration.h"

#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace velmor::platform {
namespace {

class DeviceDir {
  public:
    explicit DeviceDir(std::initializer_list<const char*> names) {
        // g_mkdtemp writes the generated name over the X's in place, so it needs a mutable buffer.
        std::string templ = (std::filesystem::temp_directory_path() / "velmor-dri-XXXXXX").string();
        path_ = g_mkdtemp(templ.data());
        for (const char* name : names) {
            // Regular one-byte files take the place of device nodes, so detection has only the
            // folder's entries to go by.
            std::ofstream(path_ / name).put('\0');
        }
    }
    ~DeviceDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct Policies {
    WebKitHardwareAccelerationPolicy before;
    WebKitHardwareAccelerationPolicy after;
};

Policies chosen_for(const std::filesystem::path& devices) {
    WebKitSettings* settings = webkit_settings_new();
    // The policy is read before the choice is made, which records WebKit's default for new
    // settings.
    Policies policies{webkit_settings_get_hardware_acceleration_policy(settings), {}};
    choose_acceleration(settings, devices);
    policies.after = webkit_settings_get_hardware_acceleration_policy(settings);
    g_object_unref(settings);
    return policies;
}

TEST(Acceleration, OnlyARenderNodeCountsAsAGpu) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> names;
        bool gpu;
    };
    for (const Case& each : {Case{"nothing", {}, false}, Case{"a display controller alone", {"card0"}, false},
                             Case{"a render node", {"card0", "renderD128"}, true},
                             Case{"a second render node", {"card1", "renderD129"}, true}}) {
        DeviceDir devices(each.names);
        EXPECT_EQ(has_render_node(devices.path()), each.gpu) << each.what;
    }
    // A missing folder has to count as no GPU, just as an empty one does.
    EXPECT_FALSE(has_render_node("/nonexistent/velmor-dri")) << "no device folder at all";
}

TEST(Acceleration, OffWithoutAGpuAndWebKitsChoiceWithOne) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    DeviceDir none({"card0"});
    EXPECT_EQ(chosen_for(none.path()).after, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    DeviceDir gpu({"card0", "renderD128"});
    const Policies kept = chosen_for(gpu.path());
    // Compared with the recorded default, not a fixed value, so the test holds whichever default
    // WebKit has. The next check keeps it from passing when that default is itself NEVER.
    EXPECT_EQ(kept.after, kept.before);
    EXPECT_NE(kept.after, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

} // namespace
} // namespace velmor::platform
