#include "device/storage.h"

#include <algorithm>

namespace tw::device {

std::optional<ByteView> Storage::get(const Bytes& key) const {
    auto found = entries_.find(key);
    if (found == entries_.end())
        return std::nullopt;
    return ByteView(found->second);
}

std::vector<Storage::Entry> Storage::sorted_entries() const {
    std::vector<Entry> sorted(entries_.begin(), entries_.end());
    // Bytes compare as unsigned bytes, a prefix before its extensions; keys are unique.
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    return sorted;
}

} // namespace tw::device
