// DrawNode: a node that keeps a list of coloured triangles, optionally textured, and
// queues them each frame. Dots, segments, polygons and triangles append to the list;
// clear() empties it. Untextured lists draw with the position-colour shader, textured
// ones with position-texture-colour. Colours are straight (0..1); they are premultiplied
// at draw time when the blend expects premultiplied sources.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"
#include "engine/sprites/TextureHolder.h"

namespace eng {

class RenderBackend;
class Texture2D;

class DrawNode : public Node, public TextureHolder {
public:
    struct Triangle {
        Vec2 p[3];
        Vec2 uv[3];
        Color4F color[3];
    };

    static DrawNode* create();
    DrawNode();
    ~DrawNode() override;
    bool init() override;

    // A filled disc of `radius` around pos (a 16-sided fan).
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    // A thick line with round ends; radius is half its width.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A hairline: a segment of half-width 0.5.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // Polygon filled as a fan from the first vertex (so convex, or star-shaped around it;
    // a fill of alpha 0 is skipped), then a border: a segment of half-width borderWidth
    // along each edge, closed. borderWidth <= 0 draws no border.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* verts, int count, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);  // outline
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    // One triangle with its own texture coordinates and per-vertex colours.
    void drawTexturedTriangle(const Vec2 p[3], const Vec2 uv[3], const Color4F color[3]);
    void addTriangles(const std::vector<Triangle>& triangles);

    // Empties the triangle list (the texture, blend and custom command stay).
    virtual void clear();
    const std::vector<Triangle>& getTriangles() const { return triangles_; }
    size_t getVertexCount() const { return triangles_.size() * 3; }

    // A command run by the backend at this node's place in the frame, after the triangles.
    void setCustomCommand(std::function<void(RenderBackend&)> command) { customCommand_ = std::move(command); }

    // --- TextureHolder ---
    Texture2D* getTexture() const override { return texture_; }
    // Retained; non-null switches to the position-texture-colour shader.
    void setTexture(Texture2D* texture) override;
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }
    void setBlendFunc(const BlendFunc& blend) override { blendFunc_ = blend; }
    ShaderKind getShaderKind() const { return texture_ ? ShaderKind::PositionTextureColor : ShaderKind::PositionColor; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    void pushTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void pushQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4F& color);

    std::vector<Triangle> triangles_;
    Texture2D* texture_ = nullptr;
    BlendFunc blendFunc_ = BlendFunc::alphaPremultiplied();
    std::function<void(RenderBackend&)> customCommand_;
    // Reused between frames so drawing allocates nothing once warm.
    std::vector<Vertex> scratchVertices_;
    std::vector<uint16_t> scratchIndices_;
};

}  // namespace eng
