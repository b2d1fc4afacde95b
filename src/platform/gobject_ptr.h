// Owning handles of GLib and GObject resources.
#pragma once

#include <glib-object.h>
#include <glib.h>
#include <memory>

namespace velmor::platform {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

} // namespace velmor::platform
