// Plain data shared by the renderer and its backends.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"

namespace eng {

struct Vertex {
    Vec2 position;  // points, world space (design resolution)
    Color4B color;  // premultiplied by alpha when the texture is premultiplied
    float u = 0.0f;
    float v = 0.0f;
};

enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha,
};

struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Textures are stored premultiplied, so this is the normal blend.
    static constexpr BlendFunc alphaPremultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
    static constexpr BlendFunc alphaNonPremultiplied() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
    static constexpr BlendFunc disable() { return {BlendFactor::One, BlendFactor::Zero}; }
};

// Which shader program draws a batch. Backends map these to their programs.
enum class ShaderKind : uint8_t {
    PositionColor,         // untextured
    PositionTextureColor,  // texture × vertex colour
    PositionTextureColorAlphaTest,  // discards fragments at or below the alpha threshold
    Count,
};

}  // namespace eng
