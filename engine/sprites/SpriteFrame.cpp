/*
 * Holds a texture reference and the packing data in pixels, and converts to points on request.
 * Because the scale is read from the texture at the time of the call, replacing the texture can
 * change the point values while the stored pixels stay the same.
 */
#include "engine/sprites/SpriteFrame.h"

#include "engine/sprites/Texture2D.h"

namespace eng {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    return createAutoreleasedWith<SpriteFrame>(&SpriteFrame::initWithTexture, texture, rectInPixels, rotated,
                                               offsetInPixels, originalSizeInPixels);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    return createWithTexture(texture, rectInPixels, false, Vec2(), rectInPixels.size);
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    // A null texture fails before any field is written.
    if (!texture) return false;
    setTexture(texture);
    rectInPixels_ = rectInPixels;
    rotated_ = rotated;
    offsetInPixels_ = offsetInPixels;
    originalSizeInPixels_ = originalSizeInPixels;
    return true;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // Retaining first keeps the new texture alive if releasing the old one drops other references.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

// Without a texture the scale is 1, so points equal pixels.
float SpriteFrame::contentScale() const { return texture_ ? texture_->getContentScale() : 1.0f; }

Rect SpriteFrame::getRect() const {
    const float s = contentScale();
    // At content scale 2, a 120 × 80 pixel rectangle at (20, 40) becomes 60 × 40 points at (10,
    // 20).
    return Rect(rectInPixels_.origin / s, rectInPixels_.size / s);
}

Vec2 SpriteFrame::getOffset() const { return offsetInPixels_ / contentScale(); }

Size SpriteFrame::getOriginalSize() const { return originalSizeInPixels_ / contentScale(); }

}  // namespace eng
