/*
 * Implements a sorted array of key and value pairs with binary search, wiping values before their
 * memory is given up. Insertion, replacement and removal all keep the keys unique and ascending,
 * which both the search and the ordered listing depend on.
 */
#include "device/storage.h"

#include <algorithm>

namespace tw::device {

Storage& Storage::operator=(Storage&& other) noexcept {
    // Without this test, assigning a storage to itself would wipe its own values.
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

namespace {

bool key_before(const Storage::Entry& entry, const Bytes& key) {
    return bytes_less(entry.first, key);
}

} // namespace

// A saved state lists its keys in ascending order: each then goes at the end without a search.
std::vector<Storage::Entry>::iterator Storage::find_place(const Bytes& key) {
    // The comparison is strict, so a key equal to the last one goes on to the search, which finds
    // that entry for put to replace.
    if (entries_.empty() || bytes_less(entries_.back().first, key))
        return entries_.end();
    return std::lower_bound(entries_.begin(), entries_.end(), key, key_before);
}

std::vector<Storage::Entry>::const_iterator Storage::find(const Bytes& key) const {
    auto place = std::lower_bound(entries_.begin(), entries_.end(), key, key_before);
    return place != entries_.end() && place->first == key ? place : entries_.end();
}

void Storage::put(Bytes key, Bytes value) {
    auto place = find_place(key);
    if (place != entries_.end() && place->first == key) {
        // The wipe comes first because the move may release the old buffer with its contents still
        // in it.
        wipe(place->second);
        place->second = std::move(value);
        return;
    }
    entries_.emplace(place, std::move(key), std::move(value));
}

bool Storage::remove(const Bytes& key) {
    auto found = find(key);
    if (found == entries_.end())
        return false;
    // The search gives a const iterator; its offset from the start yields a mutable one, needed to
    // wipe the value.
    auto entry = entries_.begin() + (found - entries_.cbegin());
    wipe(entry->second);
    entries_.erase(entry);
    return true;
}

std::optional<ByteView> Storage::get(const Bytes& key) const {
    auto found = find(key);
    if (found == entries_.end())
        return std::nullopt;
    // The view points into the stored value, so it must not be used after the storage changes.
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
