// How web views draw. Without a GPU, WebKit's GL compositing runs on a software rasteriser that takes
// hundreds of milliseconds for a frame the non-composited painter draws in tens; with one, WebKit's
// own choice stands.
#pragma once

#include <filesystem>
#include <webkit2/webkit2.h>

namespace velmor::platform {

/** Where the kernel lists the machine's graphics devices. */
inline constexpr char kGraphicsDevices[] = "/dev/dri";

/** A DRM render node ("renderD…") stands in `devices`: the machine has a GPU that renders. */
bool has_render_node(const std::filesystem::path& devices);

/** Hardware acceleration off where `devices` holds no render node; WebKit's default otherwise. */
void choose_acceleration(WebKitSettings* settings, const std::filesystem::path& devices = kGraphicsDevices);

} // namespace velmor::platform
