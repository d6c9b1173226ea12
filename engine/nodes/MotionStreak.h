// MotionStreak: a ribbon that follows the node's position and fades behind it. Each frame
// the position (set with setPosition, in the parent's space) adds a point when it is at
// least minSeg from the last one; every point fades out over `fade` seconds. Drawn as a
// triangle strip of stroke width, tinted by the node colour, textured across its width.
// The node itself stays at the parent's origin so the ribbon's points keep the parent's
// coordinates.
#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"
#include "engine/sprites/TextureHolder.h"

namespace eng {

class Texture2D;

class MotionStreak : public Node, public TextureHolder {
public:
    // Null (one log line) when the image is missing.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& imagePath);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    MotionStreak();
    ~MotionStreak() override;
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& imagePath);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    // Moves the streak's head (parent space); the node does not move.
    void setPosition(const Vec2& position) override;
    const Vec2& getHeadPosition() const { return head_; }
    // Drops every point.
    void reset();
    void setStroke(float stroke) { stroke_ = stroke; }
    float getStroke() const { return stroke_; }
    float getFade() const { return fade_; }
    float getMinSeg() const { return minSeg_; }
    // Without an upper bound on points: points are never refused when the buffer is full.
    void setFastMode(bool fast) { fastMode_ = fast; }
    bool isFastMode() const { return fastMode_; }
    // Points currently in the ribbon (two vertices each).
    size_t getPointCount() const { return points_.size(); }
    size_t getMaxPoints() const { return maxPoints_; }

    Texture2D* getTexture() const override { return texture_; }
    void setTexture(Texture2D* texture) override;
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }
    void setBlendFunc(const BlendFunc& blend) override { blendFunc_ = blend; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    struct Point {
        Vec2 pos;
        float state = 1.0f;  // 1 when laid, 0 when faded out
    };

    float fade_ = 1.0f;
    float minSeg_ = 0.0f;
    float stroke_ = 1.0f;
    bool fastMode_ = false;
    bool headSet_ = false;
    Vec2 head_;
    size_t maxPoints_ = 0;
    std::vector<Point> points_;
    Texture2D* texture_ = nullptr;
    BlendFunc blendFunc_ = BlendFunc::alphaPremultiplied();
    std::vector<Vertex> scratch_;
    std::vector<uint16_t> scratchIndices_;
};

}  // namespace eng
