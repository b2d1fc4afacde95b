// The device's storage: a map from byte-string keys to byte-string values holding every
// persistent piece of MLS state. core/README.md documents the key layout.
#pragma once

#include "util/bytes.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tw::device {

// Values hold private keys and group secrets: each is wiped when it is replaced, removed or the
// storage is released. Entries are kept in one array in the saved state's order, ascending bytewise
// by key, so that a state is read in without a node or a hash per entry and written without sorting.
class Storage {
  public:
    using Entry = std::pair<Bytes, Bytes>;

    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    Storage(Storage&& other) noexcept : entries_(std::move(other.entries_)) { other.entries_.clear(); }
    Storage& operator=(Storage&& other) noexcept;
    ~Storage();

    // Replaces an existing value.
    void put(Bytes key, Bytes value);
    std::optional<ByteView> get(const Bytes& key) const;
    bool remove(const Bytes& key);
    std::size_t size() const { return entries_.size(); }

    // Every entry, in ascending bytewise key order; valid until the storage changes.
    std::vector<const Entry*> sorted_entries() const;

  private:
    void wipe_values();
    std::vector<Entry>::iterator find_place(const Bytes& key);
    std::vector<Entry>::const_iterator find(const Bytes& key) const;

    std::vector<Entry> entries_;
};

} // namespace tw::device
