/*
 * Reads and writes extension lists and searches them by type. An entry is a 16-bit type with
 * opaque data, and lookups scan the list from the front.
 */
#include "mls/extensions.h"

#include <algorithm>

namespace tw::mls {

void write_extensions(codec::Writer& out, const std::vector<Extension>& extensions) {
    out.vector([&](codec::Writer& items) {
        for (const Extension& extension : extensions) {
            items.u16(extension.type);
            items.opaque(extension.data);
        }
    });
}

Result<std::vector<Extension>> read_extensions(codec::Reader& in) {
    codec::Reader items = TW_TRY(in.vector());
    std::vector<Extension> extensions;
    while (!items.empty()) {
        Extension extension;
        extension.type = TW_TRY(items.u16());
        extension.data = TW_TRY(items.opaque());
        // The new entry is compared with those already read, before it is added: types 1, 2, 1
        // fail at the third.
        if (has_extension(extensions, extension.type))
            return fail("extension type appears twice");
        extensions.push_back(std::move(extension));
    }
    return extensions;
}

bool has_extension(const std::vector<Extension>& extensions, std::uint16_t type) {
    return find_extension(extensions, type).has_value();
}

// The view points into the list's own element, so it is valid only while that list lives
// unchanged.
std::optional<ByteView> find_extension(const std::vector<Extension>& extensions, std::uint16_t type) {
    auto found = std::find_if(extensions.begin(), extensions.end(),
                              [type](const Extension& extension) { return extension.type == type; });
    if (found == extensions.end())
        return std::nullopt;
    return ByteView(found->data);
}

// The range includes 0x0004, while kLastResortExtension (0x000a) lies outside it.
bool is_default_extension(std::uint16_t type) {
    return type >= 0x0001 && type <= 0x0005;
}

} // namespace tw::mls
