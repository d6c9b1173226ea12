/*
 * Keeps a list of past head positions, oldest first, and draws it as a ribbon that fades towards
 * its tail. setPosition only records the head; update, scheduled while the node is entered, ages
 * the points, drops the spent ones and then lays a new one if the head has moved far enough. draw
 * turns each point into a left and a right vertex and links neighbouring pairs with triangles, so
 * the order of the points must be kept.
 */
#include "engine/nodes/MotionStreak.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"

namespace eng {

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& imagePath) {
    return createAutoreleasedWith<MotionStreak>(
        [&](MotionStreak* streak) { return streak->initWithFade(fade, minSeg, stroke, color, imagePath); });
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   Texture2D* texture) {
    return createAutoreleasedWith<MotionStreak>(
        [&](MotionStreak* streak) { return streak->initWithFade(fade, minSeg, stroke, color, texture); });
}

MotionStreak::MotionStreak() = default;

MotionStreak::~MotionStreak() {
    if (texture_) texture_->release();
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& imagePath) {
    Texture2D* texture = TextureCache::getInstance()->addImage(imagePath);  // logs when missing
    if (!texture) return false;
    return initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
    if (!Node::init()) return false;
    // The negated test also catches NaN. update divides by fade_, so it must stay above zero.
    if (!(fade > 0.0f) || !std::isfinite(fade)) fade = 1.0f / 60.0f;
    // Called on Node explicitly, because the override would only move the head and leave the node
    // where it is.
    Node::setPosition(Vec2());
    setAnchorPoint(Vec2());
    setIgnoreAnchorPointForPosition(true);
    fade_ = fade;
    minSeg_ = minSeg < 0.0f ? 0.0f : minSeg;
    stroke_ = stroke;
    // A point a frame at 60 frames per second lives `fade` seconds.
    maxPoints_ = static_cast<size_t>(std::min(fade, 60.0f) * 60.0f) + 2;
    // A fade of 0.5 gives 32 points; fades of 60 seconds and more stop at 3602.
    points_.reserve(maxPoints_);
    setColor(color);
    setTexture(texture);
    blendFunc_ = BlendFunc::alphaPremultiplied();
    return true;
}

void MotionStreak::setPosition(const Vec2& position) {
    head_ = position;
    headSet_ = true;
}

void MotionStreak::reset() { points_.clear(); }

// The streak holds one reference to its texture, given back here on a change or in the destructor.
void MotionStreak::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void MotionStreak::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void MotionStreak::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void MotionStreak::update(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    // The share of life lost this frame: 0.1 seconds with a fade of 0.5 takes 0.2 from each point.
    const float delta = dt / fade_;
    // Fade, dropping points that are gone (always the oldest, at the front).
    size_t keep = 0;
    // Survivors slide forward in place, which keeps them in the order draw depends on.
    for (size_t i = 0; i < points_.size(); ++i) {
        points_[i].state -= delta;
        if (points_[i].state > 0.0f) points_[keep++] = points_[i];
    }
    points_.resize(keep);
    // Until setPosition has been called there is no head, and a point at the origin would be a
    // false start.
    if (!headSet_) return;
    // With the buffer full, the head waits until an old point has faded.
    bool append = fastMode_ || points_.size() < maxPoints_;
    if (append && !points_.empty()) {
        const Vec2 d = head_ - points_.back().pos;
        // The second test matters when minSeg_ is 0: a resting head would otherwise lay the same
        // point every frame.
        append = d.lengthSquared() >= minSeg_ * minSeg_ && d.lengthSquared() > 0.0f;
    }
    if (append) points_.push_back(Point{head_, 1.0f});
}

void MotionStreak::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    const size_t n = points_.size();
    if (!renderer || n < 2) return;
    const bool premultiply = !texture_ || texture_->hasPremultipliedAlpha();
    const float half = stroke_ * 0.5f;
    scratch_.clear();
    scratchIndices_.clear();
    // 16-bit indices: a streak longer than this draws its newest part.
    const size_t first = n > 32000 ? n - 32000 : 0;
    for (size_t i = first; i < n; ++i) {
        // The direction runs from the point before to the point after, which smooths corners; the
        // two ends use themselves in place of the missing neighbour.
        const Vec2 prev = points_[i == 0 ? 0 : i - 1].pos;
        const Vec2 next = points_[i + 1 < n ? i + 1 : n - 1].pos;
        Vec2 dir = (next - prev).normalized();
        // The direction turned by 90 degrees: heading (1, 0) with a stroke of 10 gives (0, 5), so
        // the edges lie 5 above and 5 below.
        const Vec2 normal(-dir.y * half, dir.x * half);
        const float a = std::clamp(points_[i].state, 0.0f, 1.0f) * displayedOpacity_ / 255.0f;
        const float k = premultiply ? a : 1.0f;
        const Color4B c = Color4F(displayedColor_.r / 255.0f * k, displayedColor_.g / 255.0f * k,
                                  displayedColor_.b / 255.0f * k, a)
                              .toColor4B();
        // v runs from 0 at the oldest point drawn to 1 at the newest; n is at least 2, so the
        // divisor is not zero.
        const float v = static_cast<float>(i - first) / static_cast<float>(n - 1 - first);
        Vertex left, right;
        left.position = transform.apply(points_[i].pos + normal);
        right.position = transform.apply(points_[i].pos - normal);
        left.color = right.color = c;
        left.u = 0.0f;
        right.u = 1.0f;
        left.v = right.v = v;
        scratch_.push_back(left);
        scratch_.push_back(right);
    }
    // Steps one pair at a time: four vertices give the single quad 0,1,2 and 2,1,3. At most 64000
    // vertices come from the cut above, so i cannot wrap.
    for (uint16_t i = 0; static_cast<size_t>(i) + 3 < scratch_.size(); i += 2) {
        const uint16_t strip[6] = {i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2),
                                   static_cast<uint16_t>(i + 2), static_cast<uint16_t>(i + 1),
                                   static_cast<uint16_t>(i + 3)};
        scratchIndices_.insert(scratchIndices_.end(), strip, strip + 6);
    }
    const ShaderKind shader = texture_ ? ShaderKind::PositionTextureColor : ShaderKind::PositionColor;
    renderer->addTriangles(texture_, blendFunc_, shader, scratch_.data(), static_cast<uint32_t>(scratch_.size()),
                           scratchIndices_.data(), static_cast<uint32_t>(scratchIndices_.size()));
}

}  // namespace eng
