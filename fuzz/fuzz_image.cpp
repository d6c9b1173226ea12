// PNG decoder on arbitrary bytes: refuses with a reason or yields exactly width × height × 4
// bytes, never crashes. Headers claiming more than 1024 a side are skipped here only to keep
// each input fast; the decoder's own size limit is tested in ImageTest.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/sprites/Image.h"

static uint32_t readBigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 24 && (readBigEndian(data + 16) > 1024 || readBigEndian(data + 20) > 1024)) return 0;
    eng::Image image;
    std::string error;
    if (!image.decode(data, size, "fuzz", error)) {
        if (error.empty() || image.isValid()) std::abort();
        return 0;
    }
    if (!image.isValid() ||
        image.getData().size() != static_cast<size_t>(image.getWidth()) * image.getHeight() * 4)
        std::abort();
    return 0;
}
