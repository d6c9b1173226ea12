// OpacityMap: which parts of a texture are wholly opaque (alpha 255), in blocks of 8 × 8
// texels, read from its pixels once when they are uploaded. With it the backend can prove
// that a quad hides everything under it; a map that knows nothing proves nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

class OpacityMap {
public:
    static constexpr int kBlock = 8;

    // From width × height RGBA8 texels, row after row (the rows as uploaded).
    void build(const uint8_t* rgba, int width, int height);
    // Forgets everything: no region is opaque any more.
    void clear();

    // Every texel opaque.
    bool isOpaque() const { return allOpaque_; }
    // Every texel of columns [x0, x1) and rows [y0, y1) opaque; false for an empty rectangle
    // or one that leaves the texture.
    bool isOpaque(int x0, int y0, int x1, int y1) const;

private:
    int width_ = 0;
    int height_ = 0;
    int blocksWide_ = 0;
    std::vector<uint8_t> opaqueBlocks_;  // 1: every texel of the block has alpha 255
    bool allOpaque_ = false;
};

}  // namespace eng
