// Reading the interoperability vector files of core/tests/vectors/ in the MLS tests.
#pragma once

#include "util/bytes.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace tw::test {

// Loads vector files as JSON and turns their hex strings into bytes; text that does not parse
// gives a discarded value instead of an exception.
inline nlohmann::json load_vectors(const std::string& file) {
    std::ifstream in(std::string(TW_VECTORS_DIR) + "/" + file);
    return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

inline Bytes from_hex(const std::string& hex) {
    Bytes out;
    out.reserve(hex.size() / 2);
    // Reads whole pairs only, so "abc" gives the single byte 0xab.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline Bytes hex_field(const nlohmann::json& object, const char* key) {
    return from_hex(object.at(key).get<std::string>());
}

} // namespace tw::test
