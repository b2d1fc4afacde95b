#include "device/storage.h"

#include <algorithm>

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
    auto [entry, inserted] = entries_.try_emplace(std::move(key));
    if (!inserted)
        wipe(entry->second);
    entry->second = std::move(value);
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
    // Keys are unique.
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry* a, const Entry* b) { return bytes_less(a->first, b->first); });
    return sorted;
}

} // namespace tw::device
