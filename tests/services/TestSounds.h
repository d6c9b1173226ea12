// Small sound files written by the tests themselves: WAV tones, CAF files in several
// sample layouts, and a scratch folder on the search path.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"

namespace testsounds {

// Low byte first: 0x1234 in 2 bytes gives 34 12. At most 4 bytes, as a larger shift of a 32-bit
// value is undefined.
inline void putLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t((v >> (8 * i)) & 0xff));
}

// High byte first, up to 8 bytes. Fewer bytes keep the low end, so a negative sample stays in
// two's complement: -1 in 2 bytes gives FF FF.
inline void putBE(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t((v >> (8 * i)) & 0xff));
}

// 16-bit mono tone.
inline std::vector<uint8_t> wavTone(float seconds, int rate = 22050) {
    // Rounds down: 0.05 s at 22050 gives 1102 frames.
    const uint32_t frames = uint32_t(seconds * rate);
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // Counts the bytes after this field: 36 of headers plus 2 per frame.
    putLE(out, 36 + frames * 2, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
    putLE(out, 16, 4);
    // Format 1 is plain PCM, followed by one channel.
    putLE(out, 1, 2);
    putLE(out, 1, 2);
    putLE(out, uint32_t(rate), 4);
    putLE(out, uint32_t(rate * 2), 4);
    putLE(out, 2, 2);
    putLE(out, 16, 2);
    for (char c : std::string("data")) out.push_back(uint8_t(c));
    putLE(out, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // Amplitude 8000 stays well inside 16 bits. A phase step of 0.1 per sample is about 351 Hz
        // at the default rate.
        putLE(out, uint32_t(uint16_t(int16_t(8000 * std::sin(i * 0.1)))), 2);
    }
    return out;
}

// The format needs at least four characters, because caf copies exactly four. Float samples are
// written as 32 bits or else as 64.
struct CafLayout {
    const char* format = "lpcm";
    uint32_t flags = 0;  // 1 float, 2 little-endian
    uint32_t bits = 16;
    uint32_t channels = 1;
};

// A CAF file whose samples (given as -1..1) are stored in the layout asked for.
inline std::vector<uint8_t> caf(const CafLayout& layout, const std::vector<double>& samples, double rate = 22050,
                                bool dataSizeUnknown = false) {
    std::vector<uint8_t> out = {'c', 'a', 'f', 'f', 0, 1, 0, 0};
    for (char c : std::string("desc")) out.push_back(uint8_t(c));
    // 8 bytes of rate plus six 4-byte fields make 32.
    putBE(out, 32, 8);
    uint64_t rateBits;
    std::memcpy(&rateBits, &rate, 8);
    putBE(out, rateBits, 8);
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(layout.format[i]));
    const uint32_t bytes = layout.bits / 8;
    putBE(out, layout.flags, 4);
    putBE(out, bytes * layout.channels, 4);
    putBE(out, 1, 4);
    putBE(out, layout.channels, 4);
    putBE(out, layout.bits, 4);

    // Samples are stored in the order given, so for several channels the caller passes them
    // interleaved.
    std::vector<uint8_t> pcm;
    for (double s : samples) {
        std::vector<uint8_t> one;
        if (layout.flags & 1) {
            if (layout.bits == 32) {
                float f = float(s);
                uint32_t b;
                std::memcpy(&b, &f, 4);
                putBE(one, b, 4);
            } else {
                uint64_t b;
                std::memcpy(&b, &s, 8);
                putBE(one, b, 8);
            }
        } else {
            // For 16 bits this is 32767, so 1 and -1 become 32767 and -32767.
            const double scale = std::ldexp(1.0, int(layout.bits) - 1) - 1;
            int64_t v = int64_t(std::llround(s * scale));
            putBE(one, uint64_t(v), int(bytes));
        }
        // Only the samples are swapped; the header fields stay big-endian.
        if (layout.flags & 2) std::reverse(one.begin(), one.end());
        pcm.insert(pcm.end(), one.begin(), one.end());
    }
    for (char c : std::string("data")) out.push_back(uint8_t(c));
    // The size includes the 4-byte edit count. All ones marks a size left open.
    putBE(out, dataSizeUnknown ? ~uint64_t(0) : pcm.size() + 4, 8);
    putBE(out, 0, 4);  // edit count
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

// A fresh folder under the build tree, put first on the search path.
inline std::string makeScratchFolder(const std::string& name) {
    // The process id keeps test programs running at the same time out of each other's files.
    std::string dir = std::string(DRIFT_BINARY_DIR) + "/test-scratch/" + name + "-" + std::to_string(::getpid()) + "/";
    eng::FileUtils::getInstance().createDirectory(dir + "sounds");
    eng::FileUtils::getInstance().addSearchPath(dir, true);
    return dir;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    eng::FileUtils::getInstance().writeDataToFile(bytes, path);
    // A path looked up before it was written may be cached, so the lookups are dropped after each
    // write.
    eng::FileUtils::getInstance().purgeCachedEntries();
}

}  // namespace testsounds
