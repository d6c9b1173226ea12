/*
 * Converts bytes to Base64 text and back, in groups of three bytes to four characters. Encoding
 * writes into a string sized in advance. Decoding classifies each character through a 256-entry
 * table built on first use, collects four values at a time, and clears the output on every
 * failure, so a caller never sees partial data.
 */
#include "engine/base/Base64.h"

namespace eng {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The markers lie above 63, so they can't be mistaken for a six-bit value.
constexpr uint8_t kInvalid = 0xFF;
constexpr uint8_t kSpace = 0xFE;
constexpr uint8_t kPad = 0xFD;

struct DecodeTable {
    uint8_t v[256];
    DecodeTable() {
        for (auto& x : v) x = kInvalid;
        for (int i = 0; i < 64; ++i) v[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
        v[static_cast<uint8_t>(' ')] = v[static_cast<uint8_t>('\t')] = kSpace;
        v[static_cast<uint8_t>('\r')] = v[static_cast<uint8_t>('\n')] = kSpace;
        v[static_cast<uint8_t>('=')] = kPad;
    }
};

const DecodeTable& table() {
    static const DecodeTable t;
    return t;
}

}  // namespace

std::string Base64::encode(const uint8_t* bytes, size_t size) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give 8 characters. The writes
    // through o rely on this size being exact.
    out.resize((size + 2) / 3 * 4);
    char* o = &out[0];
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // Bytes 1, 2, 3 make n = 0x010203, which splits into 0, 16, 8, 3 and gives "AQID".
        uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        *o++ = kAlphabet[n >> 18];
        *o++ = kAlphabet[(n >> 12) & 63];
        *o++ = kAlphabet[(n >> 6) & 63];
        *o++ = kAlphabet[n & 63];
    }
    // A single byte 1 makes n = 0x010000, so the first two characters carry it and the text is
    // "AQ==".
    if (size - i == 1) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        *o++ = kAlphabet[n >> 18];
        *o++ = kAlphabet[(n >> 12) & 63];
        *o++ = '=';
        *o++ = '=';
    } else if (size - i == 2) {
        uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        *o++ = kAlphabet[n >> 18];
        *o++ = kAlphabet[(n >> 12) & 63];
        *o++ = kAlphabet[(n >> 6) & 63];
        *o++ = '=';
    }
    return out;
}

bool Base64::decode(const char* text, size_t length, std::vector<uint8_t>& out) {
    const DecodeTable& t = table();
    out.clear();
    out.reserve(length / 4 * 3);
    uint32_t quad[4];
    int filled = 0;
    int pads = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = t.v[static_cast<uint8_t>(text[i])];
        if (c == kSpace) continue;
        if (c == kInvalid) { out.clear(); return false; }
        if (c == kPad) {
            // '=' only in the last two places of a group.
            if (filled < 2) { out.clear(); return false; }
            ++pads;
            // The pad stands in as zero bits so the group still fills up; pads decides below how
            // many bytes it yields.
            quad[filled++] = 0;
        } else {
            if (pads) { out.clear(); return false; }  // data after padding
            quad[filled++] = c;
        }
        if (filled == 4) {
            uint32_t n = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6) | quad[3];
            out.push_back(static_cast<uint8_t>(n >> 16));
            if (pads < 2) out.push_back(static_cast<uint8_t>(n >> 8));
            if (pads < 1) out.push_back(static_cast<uint8_t>(n));
            // Padding bits must be zero, else two texts would decode to the same bytes.
            if ((pads == 2 && (n & 0xFFFF)) || (pads == 1 && (n & 0xFF))) { out.clear(); return false; }
            filled = 0;
            if (pads) {
                // Only whitespace may follow the padded group.
                for (size_t j = i + 1; j < length; ++j)
                    if (t.v[static_cast<uint8_t>(text[j])] != kSpace) { out.clear(); return false; }
                return true;
            }
        }
    }
    // A partial group such as "AQI" fails here. Empty text arrives with filled at 0 and succeeds
    // with no bytes.
    if (filled != 0) { out.clear(); return false; }
    return true;
}

}  // namespace eng
