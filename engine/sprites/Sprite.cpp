/*
 * Keeps one textured quad in node space and hands it to the renderer once its corners are moved
 * into world space. The init methods meet in the three-argument initWithTexture, which resets
 * flips and trim offset, then sets the texture and the rectangle. A change of texture, rectangle
 * or flip recomputes the stored corners or texture coordinates at once, so draw just transforms
 * and colours them. The sprite owns a reference to its texture and to the last frame set, both
 * given back in the destructor. Methods that change the trim offset write it before the rectangle,
 * because the corners depend on both.
 */
#include "engine/sprites/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"

namespace eng {

// The init functions are overloaded, so each factory names its own in a lambda.
Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleasedWith<Sprite>(&Sprite::initWithSpriteFrame, frame);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createAutoreleasedWith<Sprite>(&Sprite::initWithSpriteFrameName, name);
}

Sprite::Sprite() = default;

Sprite::~Sprite() {
    if (spriteFrame_) spriteFrame_->release();
    if (texture_) texture_->release();
}

// Null goes straight to the three-argument overload, since the one-argument one refuses it. The
// empty rectangle makes draw return early until a size is set; with a size but no texture the
// sprite is a plain coloured quad.
bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        log("Sprite: no texture given");
        return false;
    }
    // The content size is in points, the unit setTextureRect expects; updateTexCoords scales it
    // back to pixels.
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0.0f, 0.0f, size.width, size.height), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Flips and trim offset are cleared before setTextureRect runs, because the quad is computed
    // from them there. A sprite initialised again would otherwise keep the old frame's shift.
    flippedX_ = flippedY_ = false;
    unflippedOffsetPositionFromCenter_ = Vec2();
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: no sprite frame given");
        return false;
    }
    // This first pass uses the trimmed size as content size and no offset. setSpriteFrame then
    // puts in the frame's trim offset and original size and computes the quad again.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    return initWithSpriteFrame(frame);
}

// --- Texture ---

void Sprite::setTexture(Texture2D* texture) {
    if (texture != texture_) {
        if (texture) texture->retain();
        if (texture_) texture_->release();
        texture_ = texture;
        // The rectangle stays as it was, but u and v are fractions of the texture's pixel size, so
        // they must be worked out again for the new one.
        updateTexCoords();
    }
    updateBlendFunc();
}

void Sprite::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    // A failed load leaves the old texture, rectangle and offset in place.
    if (!texture) return;
    setTexture(texture);
    const Size size = texture->getContentSize();
    // A whole image has no trim, so a previous frame's offset must go before the quad is rebuilt.
    unflippedOffsetPositionFromCenter_ = Vec2();
    setTextureRect(Rect(0.0f, 0.0f, size.width, size.height));
}

void Sprite::setBlendFunc(const BlendFunc& blend) {
    blendFunc_ = blend;
    // From here on updateBlendFunc returns early, and nothing in this class clears the flag again.
    blendFuncExplicit_ = true;
}

void Sprite::updateBlendFunc() {
    if (blendFuncExplicit_) return;
    // Without a texture this picks the straight-alpha blend, which matches getVertexColor: it
    // multiplies colours by alpha just for premultiplied textures. The two conditions have to stay
    // in step.
    blendFunc_ = texture_ && texture_->hasPremultipliedAlpha() ? BlendFunc::alphaPremultiplied()
                                                               : BlendFunc::alphaNonPremultiplied();
}

// --- Rectangle and quad ---

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    // The content size comes before the quad positions, which are centred inside it.
    setContentSize(untrimmedSize);
    updateQuadPositions();
    updateTexCoords();
}

void Sprite::updateQuadPositions() {
    // The trimmed rectangle sits at its offset from the untrimmed centre; flipping mirrors it.
    Vec2 relative = unflippedOffsetPositionFromCenter_;
    if (flippedX_) relative.x = -relative.x;
    if (flippedY_) relative.y = -relative.y;
    // Half the trimmed margin turns a centre-to-centre offset into a bottom-left corner. With
    // content 100 × 80, rectangle 60 × 40 and offset (5, -10), the corner is (5 + 20, -10 + 20) =
    // (25, 10) and the quad spans x 25 to 85. Flipped in x the offset is -5 and the span 15 to 75,
    // its mirror image about x = 50.
    offsetPosition_.x = relative.x + (contentSize_.width - rect_.size.width) * 0.5f;
    offsetPosition_.y = relative.y + (contentSize_.height - rect_.size.height) * 0.5f;
    const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    const float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    quad_[0].position = Vec2(x1, y1);
    quad_[1].position = Vec2(x2, y1);
    quad_[2].position = Vec2(x1, y2);
    quad_[3].position = Vec2(x2, y2);
    quadHalf_ = Vec2((x2 - x1) * 0.5f, (y2 - y1) * 0.5f);
    quadCentre_ = Vec2(x1 + quadHalf_.x, y1 + quadHalf_.y);
}

void Sprite::updateTexCoords() {
    // A texture without pixels would mean dividing by zero below, so the coordinates become zero
    // instead.
    if (!texture_ || texture_->getPixelsWide() == 0 || texture_->getPixelsHigh() == 0) {
        for (Vertex& v : quad_) v.u = v.v = 0.0f;
        return;
    }
    const float scale = texture_->getContentScale();
    const float w = static_cast<float>(texture_->getPixelsWide());
    const float h = static_cast<float>(texture_->getPixelsHigh());
    const float rx = rect_.origin.x * scale, ry = rect_.origin.y * scale;
    const float rw = rect_.size.width * scale, rh = rect_.size.height * scale;
    // v grows downward in the image. A rotated frame is stored turned 90° clockwise, so it
    // covers rh × rw texels and the displayed bottom-left is the stored top-left.
    struct UV { float u, v; } bl, br, tl, tr;
    if (rectRotated_) {
        // Width and height trade places in the texture. For origin (10, 20), displayed size 60 ×
        // 40, scale 1 and a 200 × 100 texture, u runs from 10/200 = 0.05 to 50/200 = 0.25 and v
        // from 20/100 = 0.2 to 80/100 = 0.8.
        const float left = rx / w, right = (rx + rh) / w, top = ry / h, bottom = (ry + rw) / h;
        bl = {left, top};
        br = {left, bottom};
        tl = {right, top};
        tr = {right, bottom};
    } else {
        const float left = rx / w, right = (rx + rw) / w, top = ry / h, bottom = (ry + rh) / h;
        bl = {left, bottom};
        br = {right, bottom};
        tl = {left, top};
        tr = {right, top};
    }
    // Flips exchange finished corner coordinates, so the same swaps serve rotated and upright
    // frames. With both set, the image ends up turned by 180°.
    if (flippedX_) {
        std::swap(bl, br);
        std::swap(tl, tr);
    }
    if (flippedY_) {
        std::swap(bl, tl);
        std::swap(br, tr);
    }
    const UV uvs[4] = {bl, br, tl, tr};
    for (int i = 0; i < 4; ++i) {
        quad_[i].u = uvs[i].u;
        quad_[i].v = uvs[i].v;
    }
}

// --- Frames ---

void Sprite::setSpriteFrameRetained(SpriteFrame* frame) {
    if (frame == spriteFrame_) return;
    // The new frame is retained before the old one is released, so it stays alive even if the old
    // one was indirectly keeping it.
    if (frame) frame->retain();
    if (spriteFrame_) spriteFrame_->release();
    spriteFrame_ = frame;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    setSpriteFrameRetained(frame);
    // Offset first, then texture, then rectangle: the last call rebuilds positions from the offset
    // and coordinates from the new texture's size.
    unflippedOffsetPositionFromCenter_ = frame->getOffset();
    if (frame->getTexture() != texture_) setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() {
    // The stored frame can be out of date after setTexture or setTextureRect, so it is returned
    // only while it still matches what is shown.
    if (isFrameDisplayed(spriteFrame_)) return spriteFrame_;
    if (!texture_) return nullptr;
    const float s = texture_->getContentScale();
    // Frames store pixels while the sprite works in points, hence the scale on rectangle, offset
    // and size. The result is autoreleased; retaining it below keeps it valid for later calls.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture_, Rect(rect_.origin * s, rect_.size * s), rectRotated_,
                                                        unflippedOffsetPositionFromCenter_ * s, contentSize_ * s);
    setSpriteFrameRetained(frame);
    return frame;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_ && frame->isRotated() == rectRotated_ &&
           frame->getRect() == rect_ && frame->getOffset() == unflippedOffsetPositionFromCenter_;
}

// --- Flip ---

void Sprite::setFlippedX(bool flipped) {
    if (flipped == flippedX_) return;
    flippedX_ = flipped;
    // Positions change as well as coordinates, since an off-centre trimmed quad moves to the other
    // side of the content box.
    updateQuadPositions();
    updateTexCoords();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == flippedY_) return;
    flippedY_ = flipped;
    updateQuadPositions();
    updateTexCoords();
}

// --- Drawing ---

Color4B Sprite::getVertexColor() const {
    const uint8_t a = displayedOpacity_;
    Color4B c(displayedColor_, a);
    if (texture_ && texture_->hasPremultipliedAlpha() && a != 255) {
        // Adding 127 before dividing rounds to the nearest value: 200 at alpha 128 gives (25600 +
        // 127) / 255 = 100. The product is computed as int, so it doesn't overflow a byte. Alpha
        // 255 would change nothing and is skipped.
        auto mul = [a](uint8_t v) { return static_cast<uint8_t>((v * a + 127) / 255); };
        c.r = mul(c.r);
        c.g = mul(c.g);
        c.b = mul(c.b);
    }
    return c;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    if (!renderer || rect_.size.width == 0.0f || rect_.size.height == 0.0f) return;
    // Most sprites of a run are off screen: tested on the quad's bounds before any vertex.
    if (renderer->isCentredRectOutsideView(transform, quadCentre_, quadHalf_)) return;
    const Color4B color = getVertexColor();
    Vertex world[4];
    // The transformed corners go into a local copy, leaving quad_ in node space for the next draw.
    // The order stays bottom-left, bottom-right, top-left, top-right.
    for (int i = 0; i < 4; ++i) {
        world[i].position = transform.apply(quad_[i].position);
        world[i].color = color;
        world[i].u = quad_[i].u;
        world[i].v = quad_[i].v;
    }
    const ShaderKind shader = texture_ ? ShaderKind::PositionTextureColor : ShaderKind::PositionColor;
    renderer->addQuad(texture_, blendFunc_, shader, world);
}

}  // namespace eng
