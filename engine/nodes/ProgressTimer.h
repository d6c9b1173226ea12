// ProgressTimer: shows part of a sprite's image by a percentage (0..100).
//  - BAR: a rectangle that grows from the midpoint; barChangeRate says which axes grow
//    ((1, 0) horizontal, (0, 1) vertical, (1, 1) both). Midpoint (0, 0.5) with rate (1, 0)
//    fills from the left edge.
//  - RADIAL: a sector swept clockwise from 12 o'clock around the midpoint
//    (counter-clockwise with reverse direction).
// A reversed bar shows what lies outside the grown rectangle along x instead.
// The sprite is held, not added as a child; its texture, frame, colour and opacity are
// used, and its content size becomes the timer's.
#pragma once

#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    // Null when sprite is null.
    static ProgressTimer* create(Sprite* sprite);
    ProgressTimer();
    ~ProgressTimer() override;
    bool initWithSprite(Sprite* sprite);

    void setSprite(Sprite* sprite);  // retained
    Sprite* getSprite() const { return sprite_; }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    // In the sprite's unit square (0..1 each), clamped.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    // Each component clamped to 0..1.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setReverseDirection(bool reverse) { reverseDirection_ = reverse; }
    bool isReverseDirection() const { return reverseDirection_; }

    // The shown part as triangles in the unit square (x right, y up), three points each.
    std::vector<Vec2> shownTriangles() const;

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    // shownTriangles into out, which is cleared first.
    void fillShownTriangles(std::vector<Vec2>& out) const;
    void radialTriangles(std::vector<Vec2>& out) const;
    void barTriangles(std::vector<Vec2>& out) const;

    Sprite* sprite_ = nullptr;
    Type type_ = Type::RADIAL;
    float percentage_ = 0.0f;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.0f, 1.0f};
    bool reverseDirection_ = false;
    // draw's scratch, kept from frame to frame.
    std::vector<Vec2> shown_;
    std::vector<Vertex> scratch_;
    std::vector<uint16_t> scratchIndices_;
};

}  // namespace eng
