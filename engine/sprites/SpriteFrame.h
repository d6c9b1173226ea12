// SpriteFrame: a rectangle of a texture plus how it was packed (rotated 90° clockwise in the
// atlas, trimmed with an offset from the original image's centre). Stored in pixels; the
// point versions divide by the texture's content scale.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // rectInPixels: the frame's rectangle in the texture as displayed (unrotated width and
    // height; a rotated frame covers height × width texels). offsetInPixels: the trimmed
    // rectangle's centre minus the original image's centre, y up. Autoreleased.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    // The whole rectangle, untrimmed, not rotated.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels);

    SpriteFrame() = default;
    ~SpriteFrame() override;
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);

    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);  // retained
    const Rect& getRectInPixels() const { return rectInPixels_; }
    Rect getRect() const;  // points
    bool isRotated() const { return rotated_; }
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    Vec2 getOffset() const;  // points
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }
    Size getOriginalSize() const;  // points

private:
    float contentScale() const;

    Texture2D* texture_ = nullptr;
    Rect rectInPixels_;
    bool rotated_ = false;
    Vec2 offsetInPixels_;
    Size originalSizeInPixels_;
};

}  // namespace eng
