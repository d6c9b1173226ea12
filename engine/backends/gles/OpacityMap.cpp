/*
 * Reduces an RGBA8 image to one flag per 8 × 8 block and answers rectangle queries from those
 * flags instead of the pixels. build() begins with clear(), so input it rejects leaves a map that
 * calls nothing opaque. A query needs every block it touches to be wholly opaque, so it may say
 * false for a region that is opaque, but not true for one that isn't.
 */
#include "engine/backends/gles/OpacityMap.h"

#include <algorithm>
#include <cstring>

namespace eng {

void OpacityMap::build(const uint8_t* rgba, int width, int height) {
    clear();
    if (!rgba || width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // Rounds up so that a partial block at the edge has its own flag: width 20 gives 3 blocks, the
    // last 4 texels wide.
    blocksWide_ = (width + kBlock - 1) / kBlock;
    const int blocksHigh = (height + kBlock - 1) / kBlock;
    opaqueBlocks_.assign(static_cast<size_t>(blocksWide_) * blocksHigh, 1);
    // Two texels at a time: whole sheets pass through here at upload.
    static const uint8_t kAlphaBytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
    // Copied from bytes, so the mask selects the alpha bytes on either byte order.
    uint64_t alphaMask = 0;
    std::memcpy(&alphaMask, kAlphaBytes, sizeof alphaMask);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * rowBytes;
        uint8_t* blocks = &opaqueBlocks_[static_cast<size_t>(y / kBlock) * blocksWide_];
        for (int bx = 0; bx < blocksWide_; ++bx) {
            // One translucent row settles a block; later rows skip it.
            if (!blocks[bx]) continue;
            const int first = bx * kBlock;
            const int count = std::min(kBlock, width - first);
            const uint8_t* texel = row + static_cast<size_t>(first) * 4;
            uint64_t all = ~uint64_t{0};
            int i = 0;
            for (; i + 2 <= count; i += 2) {
                uint64_t pair;
                std::memcpy(&pair, texel + i * 4, sizeof pair);
                all &= pair;
            }
            bool opaque = (all & alphaMask) == alphaMask;
            // An odd count leaves one texel outside the pairs.
            if (i < count) opaque = opaque && texel[i * 4 + 3] == 255;
            if (!opaque) blocks[bx] = 0;
        }
    }
    allOpaque_ = std::all_of(opaqueBlocks_.begin(), opaqueBlocks_.end(), [](uint8_t b) { return b != 0; });
}

void OpacityMap::clear() {
    width_ = height_ = blocksWide_ = 0;
    opaqueBlocks_.clear();
    opaqueBlocks_.shrink_to_fit();
    allOpaque_ = false;
}

bool OpacityMap::isOpaque(int x0, int y0, int x1, int y1) const {
    if (x0 < 0 || y0 < 0 || x1 > width_ || y1 > height_ || x0 >= x1 || y0 >= y1) return false;
    if (allOpaque_) return true;
    // x1 and y1 are exclusive, hence the - 1: columns [0, 8) touch block 0 only.
    for (int by = y0 / kBlock; by <= (y1 - 1) / kBlock; ++by)
        for (int bx = x0 / kBlock; bx <= (x1 - 1) / kBlock; ++bx)
            if (!opaqueBlocks_[static_cast<size_t>(by) * blocksWide_ + bx]) return false;
    return true;
}

}  // namespace eng
