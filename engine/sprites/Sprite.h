// Sprite: a node that draws one textured quad: a whole image, a rectangle of it, or a sprite
// frame of an atlas (rotated and trimmed frames included). Content size is the frame's
// original (untrimmed) size in points; the default anchor is the centre.
// Vertex colours carry the displayed colour and opacity, premultiplied when the texture is.
#pragma once

#include <string>

#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"
#include "engine/sprites/TextureHolder.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class Sprite : public Node, public TextureHolder {
public:
    // Every create… returns an autoreleased sprite, or null (after one log line) when the
    // image or frame is missing. Rectangles are in points.
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // --- Texture (TextureHolder) ---
    Texture2D* getTexture() const override { return texture_; }
    // Keeps the texture rectangle; call setTextureRect for a new one.
    void setTexture(Texture2D* texture) override;
    // Loads through the texture cache and shows the whole image.
    void setTexture(const std::string& file);
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }
    // An explicit blend survives later texture changes.
    void setBlendFunc(const BlendFunc& blend) override;

    // rect: in the texture, points, as displayed; untrimmedSize: the content size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Bottom-left of the drawn quad inside the content box (trim offset, flip applied).
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    // --- Frames ---
    // Null is ignored. Changes the texture when the frame's differs.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // By name from the sprite-frame cache; a missing name logs and leaves the sprite as it is.
    void setSpriteFrame(const std::string& name);
    // The frame shown now (made from the current texture and rectangle when none was set).
    SpriteFrame* getSpriteFrame();
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // --- Flip: mirrors the image (texture coordinates and trim offset), not the node. ---
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    // --- Drawing ---
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    // The quad as last computed, node space, bottom-left, bottom-right, top-left, top-right;
    // colours are filled in at draw time.
    const Vertex* getQuad() const { return quad_; }
    // Vertex colour for the current displayed colour and opacity.
    Color4B getVertexColor() const;

private:
    void updateBlendFunc();
    void updateQuadPositions();
    void updateTexCoords();
    void setSpriteFrameRetained(SpriteFrame* frame);

    Texture2D* texture_ = nullptr;
    SpriteFrame* spriteFrame_ = nullptr;
    BlendFunc blendFunc_ = BlendFunc::alphaPremultiplied();
    bool blendFuncExplicit_ = false;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffsetPositionFromCenter_;  // the frame's trim offset, points
    Vec2 offsetPosition_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    Vertex quad_[4];
    // The quad's centre and half sides, node space: what the culling asks every frame.
    Vec2 quadCentre_;
    Vec2 quadHalf_;
};

}  // namespace eng
