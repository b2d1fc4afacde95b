// Owning handles of GLib and GObject resources.
#pragma once

#include <glib-object.h>
#include <glib.h>
#include <memory>
#include <string>

namespace velmor::platform {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};
// Takes over one reference without adding any, so a borrowed pointer needs g_object_ref before it
// is wrapped.
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GErrorFree {
    // Needs no null test of its own, because unique_ptr runs its deleter only on a pointer that is
    // set.
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GVariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GKeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using GKeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileFree>;

// Takes a GError's message and frees it; "unknown error" for none.
inline std::string take_error_text(GError* error) {
    // The handle frees the error only after the returned string has copied the message, so the
    // text is still valid when it is read.
    const GErrorPtr owned(error);
    return owned ? owned->message : "unknown error";
}

} // namespace velmor::platform
