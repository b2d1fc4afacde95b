#include "device/storage.h"

namespace tw::device {

Storage& Storage::operator=(Storage&& other) noexcept {
    if (this != &other) {
        wipe_values();
        entries_ = std::move(other.entries_);
        other.entries_.clear();
    }
    return *this;
}

Storage::~Storage() {
    wipe_values();
}

void Storage::wipe_values() {
    for (auto& [key, value] : entries_)
        wipe(value);
}

void Storage::put(Bytes key, Bytes value) {
    // A saved state lists its keys in ascending order: each then goes at the end without a search.
    const bool last = entries_.empty() || bytes_less(entries_.rbegin()->first, key);
    auto place = last ? entries_.end() : entries_.lower_bound(key);
    if (place != entries_.end() && place->first == key) {
        wipe(place->second);
        place->second = std::move(value);
        return;
    }
    entries_.emplace_hint(place, std::move(key), std::move(value));
}

bool Storage::remove(const Bytes& key) {
    auto found = entries_.find(key);
    if (found == entries_.end())
        return false;
    wipe(found->second);
    entries_.erase(found);
    return true;
}

std::optional<ByteView> Storage::get(const Bytes& key) const {
    auto found = entries_.find(key);
    if (found == entries_.end())
        return std::nullopt;
    return ByteView(found->second);
}

std::vector<const Storage::Entry*> Storage::sorted_entries() const {
    std::vector<const Entry*> sorted;
    sorted.reserve(entries_.size());
    for (const Entry& entry : entries_)
        sorted.push_back(&entry);
    return sorted;
}

} // namespace tw::device
