// Standard Base64 (RFC 4648 alphabet, '=' padding), as used by property-list <data>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Base64 {
public:
    static std::string encode(const uint8_t* bytes, size_t size);
    static std::string encode(const std::vector<uint8_t>& bytes) { return encode(bytes.data(), bytes.size()); }
    static std::string encode(const std::string& text) {
        return encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    // Strict: whitespace (space, tab, CR, LF) is skipped; anything else outside the alphabet,
    // a length that is not a multiple of 4, misplaced or excess '=' or non-zero padding bits
    // make it return false with `out` cleared.
    static bool decode(const char* text, size_t length, std::vector<uint8_t>& out);
    static bool decode(const std::string& text, std::vector<uint8_t>& out) {
        return decode(text.data(), text.size(), out);
    }
};

}  // namespace eng
