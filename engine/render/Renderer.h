// Renderer: collects one frame of render commands while the scene is visited, merges
// consecutive triangle commands that share texture, blend and shader into one batch,
// and hands the frame to a backend. Quads wholly outside the design rectangle are dropped
// as they come (they could not reach a pixel). Before handing over, a batch whose
// texture, blend and shader match an earlier one joins it when nothing drawn in between
// overlaps its bounds (the picture stays the same: only draws that share no pixel change
// order); stencil and custom markers are barriers nothing moves across. Each batch's bounds
// grow as its commands come; its triangles are looked at only when those bounds meet.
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
    uint32_t vertexStart = 0;  // its vertices run from here to the next batch's start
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
    // True when the rectangle of that centre and half sides, under the transform, cannot reach
    // a pixel of the design rectangle (always false before a design size is set). Inline:
    // every sprite asks, every frame.
    bool isCentredRectOutsideView(const AffineTransform& transform, const Vec2& centre, const Vec2& half) const {
        // The transformed rectangle's bounds: its centre moved, its half sides projected on the axes.
        const Vec2 c = transform.apply(centre);
        const float hx = std::fabs(transform.a * half.x) + std::fabs(transform.c * half.y);
        const float hy = std::fabs(transform.b * half.x) + std::fabs(transform.d * half.y);
        return isBoxOutsideView(c.x - hx, c.y - hy, c.x + hx, c.y + hy);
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
    // On by default; off keeps every batch where it was issued.
    void setBatchReordering(bool enabled) { reorder_ = enabled; }

private:
    // Axis-aligned bounds, world space.
    struct Bounds {
        float minX, minY, maxX, maxY;
        static Bounds empty();
        static Bounds everything();
        // Inline comparisons, not fmin/fmax calls (every on-screen triangle adds its corners);
        // a NaN side is passed over either way.
        void add(const Bounds& o) {
            if (o.minX < minX) minX = o.minX;
            if (o.minY < minY) minY = o.minY;
            if (o.maxX > maxX) maxX = o.maxX;
            if (o.maxY > maxY) maxY = o.maxY;
        }
        // Touching counts: only boxes apart by some distance can share no pixel.
        bool overlaps(const Bounds& o) const {
            return !(maxX < o.minX || o.maxX < minX || maxY < o.minY || o.maxY < minY);
        }
    };
    static constexpr float kCullMargin = 1.0f;
    // The corners' bounds (a NaN corner passed over, as the culling has always done), and
    // whether any coordinate is NaN or the corners span from -inf to inf.
    static Bounds cornerBounds(const Vertex* vertices, uint32_t count, bool& unknown) {
        Bounds box{vertices[0].position.x, vertices[0].position.y, vertices[0].position.x, vertices[0].position.y};
        float sum = 0.0f;
        for (uint32_t i = 0; i < count; ++i) {
            const Vec2& p = vertices[i].position;
            box.add(Bounds{p.x, p.y, p.x, p.y});
            sum += p.x + p.y;
        }
        unknown = std::isnan(sum);
        return box;
    }

    bool isBoxOutsideView(float minX, float minY, float maxX, float maxY) const {
        const float w = frame_.designSize.width, h = frame_.designSize.height;
        if (w <= 0.0f || h <= 0.0f) return false;  // no view yet: nothing is known to be outside
        // A point of margin: a quad that only touches the border covers no pixel either way.
        return maxX < -kCullMargin || maxY < -kCullMargin || minX > w + kCullMargin || minY > h + kCullMargin;
    }
    void pushMarker(DrawBatch::Kind kind);
    // Extends the last batch when it draws with the same state, else starts one whose
    // vertices begin at vertexStart; box holds the new vertices.
    void addToBatch(Texture2D* texture, const BlendFunc& blend, ShaderKind shader, uint32_t vertexStart,
                    uint32_t indexStart, uint32_t indexCount, const Bounds& box);
    // Joins batches that can move back to an earlier batch of the same kind.
    void mergeBatches();

    RenderBackend* backend_ = nullptr;
    RenderFrame frame_;
    unsigned int lastDrawCalls_ = 0;
    unsigned int lastBatchCount_ = 0;
    bool reorder_ = true;
    // One batch as issued: bounds that hold all its vertices, until its on-screen
    // triangles are collected (pieces) and it becomes their bounds; and the next batch
    // merged into the same one.
    struct Source {
        Bounds box;
        uint32_t pieceStart = 0, pieceCount = 0;
        uint32_t next = kNone;
        bool collected = false;
    };
    static constexpr uint32_t kNone = ~0u;
    void collectPieces(uint32_t batchIndex);
    bool sourcesOverlap(uint32_t a, uint32_t b);

    // Parallel to frame_.batches, one per command as it comes; kept from frame to frame.
    std::vector<Source> sources_;
    // mergeBatches' scratch, kept from frame to frame.
    std::vector<Bounds> pieces_;
    std::vector<uint32_t> target_;
    std::vector<DrawBatch> merged_;
    std::vector<Bounds> mergedBox_;
    std::vector<uint32_t> mergedFirst_, mergedLast_;
    std::vector<uint32_t> indices_;
};

}  // namespace eng
