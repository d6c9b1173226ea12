/*
 * Turns a percentage into triangles covering part of the unit square and draws them with a
 * sprite's texture, tint and blend. draw has the triangles rebuilt by the radial or bar builder on
 * each call, so the setters only store values. Each resulting point is then interpolated between
 * the corners of the sprite's quad and transformed. The builders rely on setPercentage keeping the
 * percentage finite and within 0..100.
 */
#include "engine/nodes/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/Texture2D.h"

namespace eng {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Angle clockwise from "up" of a direction, in [0, 2π).
float clockAngle(const Vec2& d, bool reverse) {
    // x goes first into atan2, so 0 is up and angles grow clockwise: (1, 0) gives π/2, and (-1, 0)
    // gives -π/2, lifted to 3π/2.
    float a = std::atan2(reverse ? -d.x : d.x, d.y);
    if (a < 0.0f) a += 2.0f * kPi;
    return a;
}

// Where a ray from m (inside the unit square) leaves it.
Vec2 exitPoint(const Vec2& m, const Vec2& dir) {
    // t is the smallest step to a wall the ray heads for. Near-zero components are skipped to
    // avoid dividing by them; from (0.5, 0.5) straight up only the top wall counts, so t is 0.5.
    float t = 1e9f;
    if (dir.x > 1e-7f) t = std::min(t, (1.0f - m.x) / dir.x);
    if (dir.x < -1e-7f) t = std::min(t, -m.x / dir.x);
    if (dir.y > 1e-7f) t = std::min(t, (1.0f - m.y) / dir.y);
    if (dir.y < -1e-7f) t = std::min(t, -m.y / dir.y);
    if (t > 1e8f) t = 0.0f;
    return Vec2(clamp01(m.x + dir.x * t), clamp01(m.y + dir.y * t));
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createAutoreleasedWith<ProgressTimer>(&ProgressTimer::initWithSprite, sprite);
}

ProgressTimer::ProgressTimer() = default;

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite || !Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == sprite_) return;
    // Retaining before releasing keeps the new sprite alive even if the old one held the last
    // other reference to it.
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    setContentSize(sprite_ ? sprite_->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
    // std::clamp would let NaN through, so non-finite input, infinity included, becomes 0.
    percentage_ = std::isfinite(percentage) ? std::clamp(percentage, 0.0f, 100.0f) : 0.0f;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = Vec2(clamp01(midpoint.x), clamp01(midpoint.y)); }

void ProgressTimer::setBarChangeRate(const Vec2& rate) { barChangeRate_ = Vec2(clamp01(rate.x), clamp01(rate.y)); }

std::vector<Vec2> ProgressTimer::shownTriangles() const {
    std::vector<Vec2> out;
    fillShownTriangles(out);
    return out;
}

void ProgressTimer::fillShownTriangles(std::vector<Vec2>& out) const {
    out.clear();
    if (type_ == Type::RADIAL)
        radialTriangles(out);
    else
        barTriangles(out);
}

// Builds a fan around the midpoint from rim points ordered by angle. At 25 percent with a centred
// midpoint the rim is (0.5, 1), (1, 1), (1, 0.5), giving two triangles; at 100 percent all four
// corners join in, giving five.
void ProgressTimer::radialTriangles(std::vector<Vec2>& out) const {
    const float alpha = percentage_ / 100.0f;
    if (alpha <= 0.0f) return;
    const Vec2 m = midpoint_;
    const float sweep = 2.0f * kPi * alpha;
    auto dirAt = [this](float a) { return Vec2(reverseDirection_ ? -std::sin(a) : std::sin(a), std::cos(a)); };
    // The outline from 12 o'clock round to the sweep's end: the square's corners in between.
    std::vector<std::pair<float, Vec2>> rim;
    rim.emplace_back(0.0f, exitPoint(m, dirAt(0.0f)));
    const Vec2 corners[4] = {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)};
    for (const Vec2& c : corners) {
        const Vec2 d = c - m;
        // A midpoint lying on this corner has no direction towards it, and a triangle there would
        // have no area.
        if (d.lengthSquared() < 1e-12f) continue;
        const float a = clockAngle(d, reverseDirection_);
        if (a > 0.0f && a < sweep) rim.emplace_back(a, c);
    }
    // Corner angles depend on the midpoint and the direction, so array order need not be sweep
    // order. The start point stays first, and the end point is appended afterwards because the
    // kept corners all come before it.
    std::sort(rim.begin() + 1, rim.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    rim.emplace_back(sweep, exitPoint(m, dirAt(sweep)));
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        out.push_back(m);
        out.push_back(rim[i].second);
        out.push_back(rim[i + 1].second);
    }
}

void ProgressTimer::barTriangles(std::vector<Vec2>& out) const {
    const float alpha = percentage_ / 100.0f;
    const Vec2 rate = barChangeRate_;
    // Axes that do not change stay full; the others span alpha, centred on the midpoint.
    const Vec2 half = Vec2((1.0f - rate.x) + alpha * rate.x, (1.0f - rate.y) + alpha * rate.y) * 0.5f;
    Vec2 lo = midpoint_ - half, hi = midpoint_ + half;
    // An overhang is moved to the other side, which keeps the width. With 25 percent, midpoint (0,
    // 0.5) and rate (1, 0), x spans -0.125..0.125 and becomes 0..0.25.
    if (lo.x < 0.0f) { hi.x -= lo.x; lo.x = 0.0f; }
    if (hi.x > 1.0f) { lo.x -= hi.x - 1.0f; hi.x = 1.0f; }
    if (lo.y < 0.0f) { hi.y -= lo.y; lo.y = 0.0f; }
    if (hi.y > 1.0f) { lo.y -= hi.y - 1.0f; hi.y = 1.0f; }
    auto rect = [&out](const Vec2& a, const Vec2& b) {
        // Drops empty rectangles, such as both side strips of a full reversed bar.
        if (b.x - a.x <= 0.0f || b.y - a.y <= 0.0f) return;
        out.insert(out.end(), {a, Vec2(b.x, a.y), Vec2(a.x, b.y), Vec2(a.x, b.y), Vec2(b.x, a.y), b});
    };
    if (!reverseDirection_) {
        rect(lo, hi);
    } else {
        rect(Vec2(0.0f, lo.y), Vec2(lo.x, hi.y));
        rect(Vec2(hi.x, lo.y), Vec2(1.0f, hi.y));
    }
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    if (!renderer || !sprite_) return;
    fillShownTriangles(shown_);
    const std::vector<Vec2>& tris = shown_;
    if (tris.empty()) return;
    // The sprite's quad (node space of a box the timer's size): BL, BR, TL, TR.
    const Vertex* q = sprite_->getQuad();
    Texture2D* texture = sprite_->getTexture();
    const float a = displayedOpacity_ / 255.0f * sprite_->getDisplayedOpacity() / 255.0f;
    const Color3B& sc = sprite_->getDisplayedColor();
    // Premultiplied colour must be scaled by alpha as well: white at a combined opacity of 128
    // becomes about 128 per channel, while straight alpha keeps 255.
    const bool premultiply = !texture || texture->hasPremultipliedAlpha();
    const float k = premultiply ? a : 1.0f;
    const Color4B color = Color4F(sc.r / 255.0f * displayedColor_.r / 255.0f * k,
                                  sc.g / 255.0f * displayedColor_.g / 255.0f * k,
                                  sc.b / 255.0f * displayedColor_.b / 255.0f * k, a)
                              .toColor4B();
    scratch_.clear();
    scratchIndices_.clear();
    for (const Vec2& p : tris) {
        // Bilinear over the quad, so rotated and trimmed frames map right.
        auto mix = [&p](float bl, float br, float tl, float tr) {
            return bl * (1 - p.x) * (1 - p.y) + br * p.x * (1 - p.y) + tl * (1 - p.x) * p.y + tr * p.x * p.y;
        };
        Vertex v;
        const Vec2 local(mix(q[0].position.x, q[1].position.x, q[2].position.x, q[3].position.x),
                         mix(q[0].position.y, q[1].position.y, q[2].position.y, q[3].position.y));
        v.position = transform.apply(local);
        v.u = mix(q[0].u, q[1].u, q[2].u, q[3].u);
        v.v = mix(q[0].v, q[1].v, q[2].v, q[3].v);
        v.color = color;
        // Triangles share no vertices, so the indices just count up; five radial triangles make 15
        // at most, well within uint16_t.
        scratchIndices_.push_back(static_cast<uint16_t>(scratch_.size()));
        scratch_.push_back(v);
    }
    const ShaderKind shader = texture ? ShaderKind::PositionTextureColor : ShaderKind::PositionColor;
    renderer->addTriangles(texture, sprite_->getBlendFunc(), shader, scratch_.data(),
                           static_cast<uint32_t>(scratch_.size()), scratchIndices_.data(),
                           static_cast<uint32_t>(scratchIndices_.size()));
}

}  // namespace eng
