// CafDecoder: turns a Core Audio Format file holding linear PCM into a RIFF/WAVE image
// that SDL_mixer can load (SDL_mixer has no CAF reader). Compressed CAF payloads (IMA4,
// AAC, ...) are refused with an error text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class CafDecoder {
public:
    // True when the bytes start with the CAF file signature.
    static bool looksLikeCaf(const uint8_t* data, size_t size);

    // Decodes to 16-bit little-endian PCM wrapped in a WAVE header. On failure returns
    // false and leaves a short reason in `error`; `wav` is then empty.
    static bool decodeToWav(const uint8_t* data, size_t size, std::vector<uint8_t>& wav, std::string& error);
};

}  // namespace eng
