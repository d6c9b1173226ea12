/*
 * Converts an uncompressed CAF file in memory to a 16-bit PCM WAV. decodeToWav walks the chunks,
 * remembering the description and where the samples lie, then checks the layout, writes a 44-byte
 * header and passes each sample through sampleToS16. Both chunks are checked after the walk, so
 * their order does not matter; other chunks are skipped, and a repeated one replaces the earlier.
 * Failures return false with a reason in error.
 */
#include "engine/audio/CafDecoder.h"

#include <cmath>
#include <cstring>

namespace eng {

namespace {

// CAF stores every header field big-endian.
uint32_t readU32BE(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t readU64BE(const uint8_t* p) {
    return (uint64_t(readU32BE(p)) << 32) | readU32BE(p + 4);
}

double readF64BE(const uint8_t* p) {
    uint64_t bits = readU64BE(p);
    double value;
    // Copies the bit pattern, as reading it through a cast pointer would break the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void putU16LE(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v & 0xff));
    out.push_back(uint8_t(v >> 8));
}

void putU32LE(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t((v >> (8 * i)) & 0xff));
}

// Packs four characters in the order readU32BE reads them, so "desc" becomes 0x64657363 and
// compares directly with a chunk type.
constexpr uint32_t fourCC(const char* s) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

struct Description {
    double sampleRate = 0;
    uint32_t formatId = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
};

constexpr uint32_t kFlagFloat = 1u << 0;
constexpr uint32_t kFlagLittleEndian = 1u << 1;

// One sample of the source, scaled to a signed 16-bit value.
int16_t sampleToS16(const uint8_t* p, const Description& d) {
    // decodeToWav has checked the bit depth, so this is 1 to 4 or 8 and fits b.
    const uint32_t bytes = d.bitsPerChannel / 8;
    const bool little = (d.formatFlags & kFlagLittleEndian) != 0;
    uint8_t b[8] = {};
    for (uint32_t i = 0; i < bytes; ++i) b[i] = little ? p[bytes - 1 - i] : p[i];  // b is big-endian now
    if (d.formatFlags & kFlagFloat) {
        double v;
        if (bytes == 4) {
            uint32_t bits = readU32BE(b);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            v = f;
        } else {
            v = readF64BE(b);
        }
        // NaN would pass both comparisons below unchanged and reach lround.
        if (!(v == v)) v = 0;  // NaN
        v = v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
        // 0.5 gives 16383.5, rounded to 16384; -1.0 gives -32767.
        return int16_t(std::lround(v * 32767.0));
    }
    // Signed integer, keep the top 16 bits.
    int32_t top = int32_t(int8_t(b[0])) * 256;
    // Lower bytes are cut off, not rounded: little-endian 56 34 12 (hex) becomes 0x1234. One-byte
    // samples keep a zero low byte, so 0x80 gives -32768.
    if (bytes >= 2) top |= b[1];
    return int16_t(top);
}

}  // namespace

bool CafDecoder::looksLikeCaf(const uint8_t* data, size_t size) {
    // Eight bytes are the whole file header, so the version can be read after this test.
    return size >= 8 && std::memcmp(data, "caff", 4) == 0;
}

bool CafDecoder::decodeToWav(const uint8_t* data, size_t size, std::vector<uint8_t>& wav, std::string& error) {
    wav.clear();
    if (!looksLikeCaf(data, size)) {
        error = "not a CAF file";
        return false;
    }
    if (((uint32_t(data[4]) << 8) | data[5]) != 1) {
        error = "unsupported CAF version";
        return false;
    }

    Description desc;
    bool haveDesc = false;
    const uint8_t* audio = nullptr;
    size_t audioSize = 0;

    size_t pos = 8;
    // A chunk header is a 4-byte type and an 8-byte size; a shorter remainder at the end is
    // ignored.
    while (pos + 12 <= size) {
        const uint32_t type = readU32BE(data + pos);
        const int64_t chunkSize = int64_t(readU64BE(data + pos + 4));
        pos += 12;
        const size_t left = size - pos;
        // Only the data chunk may say -1 ("runs to the end of the file").
        size_t body;
        if (chunkSize == -1 && type == fourCC("data")) {
            body = left;
        } else if (chunkSize < 0 || uint64_t(chunkSize) > left) {
            error = "truncated CAF chunk";
            return false;
        } else {
            body = size_t(chunkSize);
        }

        if (type == fourCC("desc")) {
            // One 8-byte rate and six 4-byte fields.
            if (body < 32) {
                error = "short CAF description";
                return false;
            }
            const uint8_t* p = data + pos;
            desc.sampleRate = readF64BE(p);
            desc.formatId = readU32BE(p + 8);
            desc.formatFlags = readU32BE(p + 12);
            desc.bytesPerPacket = readU32BE(p + 16);
            desc.framesPerPacket = readU32BE(p + 20);
            desc.channelsPerFrame = readU32BE(p + 24);
            desc.bitsPerChannel = readU32BE(p + 28);
            haveDesc = true;
        } else if (type == fourCC("data")) {
            if (body < 4) {
                error = "short CAF data chunk";
                return false;
            }
            audio = data + pos + 4;  // skips the edit count
            audioSize = body - 4;
        }
        pos += body;
    }

    if (!haveDesc || !audio) {
        error = "CAF file without description or data";
        return false;
    }
    if (desc.formatId != fourCC("lpcm")) {
        error = "CAF payload is not linear PCM";
        return false;
    }
    const uint32_t bits = desc.bitsPerChannel;
    const bool isFloat = (desc.formatFlags & kFlagFloat) != 0;
    const bool bitsOk = isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // The rate tests are negated so that NaN is refused too.
    if (!bitsOk || desc.channelsPerFrame == 0 || desc.channelsPerFrame > 8 || !(desc.sampleRate >= 1000.0) ||
        !(desc.sampleRate <= 384000.0)) {
        error = "unsupported CAF sample layout";
        return false;
    }
    const uint32_t frameBytes = desc.channelsPerFrame * (bits / 8);
    // Zero is accepted; otherwise samples must be tightly packed. Stereo 24-bit needs 2 × 3 = 6
    // bytes, so padding to 8 is refused.
    if (desc.bytesPerPacket != 0 && desc.bytesPerPacket != frameBytes) {
        error = "unsupported CAF packet layout";
        return false;
    }

    // Drops an incomplete last frame: 1003 bytes at 6 per frame give 167 frames, leaving 1 byte
    // unused.
    const size_t frames = audioSize / frameBytes;
    const size_t samples = frames * desc.channelsPerFrame;
    const uint32_t pcmBytes = uint32_t(samples * 2);
    // Tests the size_t product, since pcmBytes is already narrowed to 32 bits. The limit also
    // leaves room for the 36 added below.
    if (samples * 2 > 0x7fffffffu) {
        error = "CAF file too large";
        return false;
    }
    const uint32_t rate = uint32_t(std::lround(desc.sampleRate));
    const uint16_t channels = uint16_t(desc.channelsPerFrame);

    wav.reserve(44 + pcmBytes);
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    putU32LE(wav, 36 + pcmBytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putU32LE(wav, 16);
    putU16LE(wav, 1);  // integer PCM
    putU16LE(wav, channels);
    putU32LE(wav, rate);
    // Bytes per second: 44100 Hz stereo gives 176400.
    putU32LE(wav, rate * channels * 2);
    putU16LE(wav, uint16_t(channels * 2));
    putU16LE(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    putU32LE(wav, pcmBytes);

    const uint32_t sampleBytes = bits / 8;
    for (size_t i = 0; i < samples; ++i) {
        putU16LE(wav, uint16_t(sampleToS16(audio + i * sampleBytes, desc)));
    }
    return true;
}

}  // namespace eng
