// Renderer: collects one frame of render commands while the scene is visited, merges
// consecutive triangle commands that share texture, blend and shader into one batch,
// and hands the frame to a backend.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/RenderTypes.h"

namespace eng {

class RenderBackend;
class Texture2D;

struct DrawBatch {
    enum class Kind : uint8_t {
        Triangles,
        // Stencil clipping: commands after StencilBegin write the stencil (with alphaThreshold
        // for textured stencils), StencilContent switches to drawing clipped content,
        // StencilEnd restores the enclosing clip. Clips nest.
        StencilBegin,
        StencilContent,
        StencilEnd,
        Custom,
    };
    Kind kind = Kind::Triangles;
    Texture2D* texture = nullptr;  // null: untextured
    BlendFunc blend;
    ShaderKind shader = ShaderKind::PositionTextureColor;
    uint32_t indexStart = 0;  // into RenderFrame::indices
    uint32_t indexCount = 0;
    float alphaThreshold = 1.0f;  // StencilBegin: 1 means no alpha test
    bool inverted = false;        // StencilBegin
    uint32_t customIndex = 0;     // Custom: into RenderFrame::customCommands
};

struct RenderFrame {
    Size designSize;  // the world-space rectangle (0,0)-(w,h) that fills the viewport
    Color4F clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawBatch> batches;
    std::vector<std::function<void(RenderBackend&)>> customCommands;

    // Batches that draw triangles: what a backend turns into draw calls.
    unsigned int countDrawCalls() const;
};

class Renderer {
public:
    Renderer();
    ~Renderer();

    void setBackend(RenderBackend* backend) { backend_ = backend; }  // not owned
    RenderBackend* getBackend() const { return backend_; }
    void setDesignSize(const Size& size) { frame_.designSize = size; }
    const Size& getDesignSize() const { return frame_.designSize; }
    void setClearColor(const Color4F& color) { frame_.clearColor = color; }

    void beginFrame();
    // Appends triangles; indices are relative to the given vertices. Texture may be null.
    void addTriangles(Texture2D* texture, const BlendFunc& blend, ShaderKind shader, const Vertex* vertices,
                      uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount);
    // A quad in the order bottom-left, bottom-right, top-left, top-right; dropped when it
    // lies wholly outside the design rectangle.
    void addQuad(Texture2D* texture, const BlendFunc& blend, ShaderKind shader, const Vertex quad[4]);
    // True when the quad, or the rectangle under the transform, cannot reach a pixel of the
    // design rectangle (always false before a design size is set).
    bool isQuadOutsideView(const Vertex quad[4]) const;
    // Inline: every sprite asks, every frame.
    bool isRectOutsideView(const AffineTransform& transform, const Rect& rect) const {
        // The transformed rectangle's bounds: its centre moved, its half sides projected on the axes.
        const float ex = rect.size.width * 0.5f, ey = rect.size.height * 0.5f;
        const Vec2 centre = transform.apply(Vec2(rect.origin.x + ex, rect.origin.y + ey));
        const float hx = std::fabs(transform.a * ex) + std::fabs(transform.c * ey);
        const float hy = std::fabs(transform.b * ex) + std::fabs(transform.d * ey);
        return isBoxOutsideView(centre.x - hx, centre.y - hy, centre.x + hx, centre.y + hy);
    }
    void beginStencil(float alphaThreshold, bool inverted);
    void beginStencilContent();
    void endStencil();
    void addCustom(std::function<void(RenderBackend&)> command);
    // Hands the frame to the backend (if any) and keeps the figures.
    void endFrame();

    const RenderFrame& getFrame() const { return frame_; }
    unsigned int getLastDrawCalls() const { return lastDrawCalls_; }
    unsigned int getLastBatchCount() const { return lastBatchCount_; }

private:
    static constexpr float kCullMargin = 1.0f;

    bool isBoxOutsideView(float minX, float minY, float maxX, float maxY) const {
        const float w = frame_.designSize.width, h = frame_.designSize.height;
        if (w <= 0.0f || h <= 0.0f) return false;  // no view yet: nothing is known to be outside
        // A point of margin: a quad that only touches the border covers no pixel either way.
        return maxX < -kCullMargin || maxY < -kCullMargin || minX > w + kCullMargin || minY > h + kCullMargin;
    }
    void pushMarker(DrawBatch::Kind kind);
    // Extends the last batch when it draws with the same state, else starts one.
    void addToBatch(Texture2D* texture, const BlendFunc& blend, ShaderKind shader, uint32_t indexStart,
                    uint32_t indexCount);

    RenderBackend* backend_ = nullptr;
    RenderFrame frame_;
    unsigned int lastDrawCalls_ = 0;
    unsigned int lastBatchCount_ = 0;
};

}  // namespace eng
