// The device's storage: a map from byte-string keys to byte-string values holding every
// persistent piece of MLS state. core/README.md documents the key layout.
#pragma once

#include "util/bytes.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tw::device {

struct BytesHash {
    std::size_t operator()(const Bytes& bytes) const {
        return std::hash<std::string_view>{}({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
};

class Storage {
  public:
    using Entry = std::pair<Bytes, Bytes>;

    void reserve(std::size_t count) { entries_.reserve(count); }
    // Replaces an existing value.
    void put(Bytes key, Bytes value) { entries_.insert_or_assign(std::move(key), std::move(value)); }
    std::optional<ByteView> get(const Bytes& key) const;
    bool remove(const Bytes& key) { return entries_.erase(key) > 0; }
    std::size_t size() const { return entries_.size(); }

    // Every entry, in ascending bytewise key order.
    std::vector<Entry> sorted_entries() const;

  private:
    std::unordered_map<Bytes, Bytes, BytesHash> entries_;
};

} // namespace tw::device
