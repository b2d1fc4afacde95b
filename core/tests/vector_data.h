// Test data of core/tests/vectors/ and hex helpers for the foundation tests.
#pragma once

#include "util/bytes.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace tw::vectors {

// Parsing throws if the file is missing, since an unopened stream reads as empty input, so a wrong
// path fails the test.
inline nlohmann::json load(const std::string& file) {
    std::ifstream in(std::string(TW_VECTORS_DIR) + "/" + file);
    return nlohmann::json::parse(in);
}

inline Bytes from_hex(std::string_view hex) {
    Bytes out;
    out.reserve(hex.size() / 2);
    // Takes two digits per byte: "01ff" gives {0x01, 0xff}.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// An absent key or a non-string value throws.
inline Bytes hex_field(const nlohmann::json& object, const char* key) {
    return from_hex(object.at(key).get<std::string>());
}

} // namespace tw::vectors
