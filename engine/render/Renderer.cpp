#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "engine/render/RenderBackend.h"

namespace eng {

unsigned int RenderFrame::countDrawCalls() const {
    unsigned int count = 0;
    for (const DrawBatch& b : batches)
        if (b.kind == DrawBatch::Kind::Triangles) ++count;
    return count;
}

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::beginFrame() {
    frame_.vertices.clear();
    frame_.indices.clear();
    frame_.batches.clear();
    frame_.customCommands.clear();
    sources_.clear();
}

// Inline: every quad of a frame comes this way.
inline void Renderer::addToBatch(Texture2D* texture, const BlendFunc& blend, ShaderKind shader, uint32_t vertexStart,
                                 uint32_t indexStart, uint32_t indexCount, const Bounds& box) {
    if (!frame_.batches.empty()) {
        DrawBatch& last = frame_.batches.back();
        if (last.kind == DrawBatch::Kind::Triangles && last.texture == texture && last.blend == blend &&
            last.shader == shader) {
            last.indexCount += indexCount;
            sources_.back().box.add(box);
            return;
        }
    }
    DrawBatch batch;
    batch.texture = texture;
    batch.blend = blend;
    batch.shader = shader;
    batch.indexStart = indexStart;
    batch.indexCount = indexCount;
    batch.vertexStart = vertexStart;
    frame_.batches.push_back(batch);
    sources_.push_back(Source{box, 0, 0, kNone, false});
}

void Renderer::addTriangles(Texture2D* texture, const BlendFunc& blend, ShaderKind shader, const Vertex* vertices,
                            uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) {
    if (vertexCount == 0 || indexCount == 0) return;
    // Hundreds of quads a frame, four vertices each: push_back beats a range insert here
    // (the vectors keep their capacity from frame to frame).
    const uint32_t base = static_cast<uint32_t>(frame_.vertices.size());
    for (uint32_t i = 0; i < vertexCount; ++i) frame_.vertices.push_back(vertices[i]);
    const uint32_t indexStart = static_cast<uint32_t>(frame_.indices.size());
    for (uint32_t i = 0; i < indexCount; ++i) {
        assert(indices[i] < vertexCount);
        frame_.indices.push_back(base + indices[i]);
    }
    bool unknown = false;
    const Bounds box = cornerBounds(vertices, vertexCount, unknown);
    addToBatch(texture, blend, shader, base, indexStart, indexCount, unknown ? Bounds::everything() : box);
}

void Renderer::addQuad(Texture2D* texture, const BlendFunc& blend, ShaderKind shader, const Vertex quad[4]) {
    // Most of a run's terrain lies off screen; its quads would only lengthen the frame.
    bool unknown = false;
    const Bounds box = cornerBounds(quad, 4, unknown);
    if (isBoxOutsideView(box.minX, box.minY, box.maxX, box.maxY)) return;
    std::vector<Vertex>& vertices = frame_.vertices;
    std::vector<uint32_t>& indices = frame_.indices;
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const uint32_t indexStart = static_cast<uint32_t>(indices.size());
    // push_back keeps the arrays' capacity from frame to frame and inlines (resize does not).
    for (int i = 0; i < 4; ++i) vertices.push_back(quad[i]);
    for (uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(base + corner);
    addToBatch(texture, blend, shader, base, indexStart, 6, unknown ? Bounds::everything() : box);
}

void Renderer::pushMarker(DrawBatch::Kind kind) {
    DrawBatch batch;
    batch.kind = kind;
    batch.indexStart = static_cast<uint32_t>(frame_.indices.size());
    batch.vertexStart = static_cast<uint32_t>(frame_.vertices.size());
    frame_.batches.push_back(batch);
    sources_.push_back(Source{Bounds::empty(), 0, 0, kNone, true});
}

void Renderer::beginStencil(float alphaThreshold, bool inverted) {
    pushMarker(DrawBatch::Kind::StencilBegin);
    frame_.batches.back().alphaThreshold = alphaThreshold;
    frame_.batches.back().inverted = inverted;
}

void Renderer::beginStencilContent() { pushMarker(DrawBatch::Kind::StencilContent); }

void Renderer::endStencil() { pushMarker(DrawBatch::Kind::StencilEnd); }

void Renderer::addCustom(std::function<void(RenderBackend&)> command) {
    pushMarker(DrawBatch::Kind::Custom);
    frame_.batches.back().customIndex = static_cast<uint32_t>(frame_.customCommands.size());
    frame_.customCommands.push_back(std::move(command));
}

namespace {

// How far back a batch looks for one to join: keeps a frame of many small batches linear.
constexpr size_t kMergeWindow = 64;
// A batch keeps the bounds of up to this many on-screen triangles; beyond, one box for all.
constexpr uint32_t kMaxPieces = 16;

bool sameState(const DrawBatch& a, const DrawBatch& b) {
    return a.texture == b.texture && a.blend == b.blend && a.shader == b.shader;
}

}  // namespace

Renderer::Bounds Renderer::Bounds::empty() {
    const float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, -inf, -inf};
}

Renderer::Bounds Renderer::Bounds::everything() {
    const float inf = std::numeric_limits<float>::infinity();
    return {-inf, -inf, inf, inf};
}

void Renderer::collectPieces(uint32_t batchIndex) {
    const DrawBatch& batch = frame_.batches[batchIndex];
    Bounds box = Bounds::empty();
    const size_t first = pieces_.size();
    const Size& screen = frame_.designSize;
    const bool clip = screen.width > 0.0f && screen.height > 0.0f;
    for (uint32_t k = batch.indexStart; k + 2 < batch.indexStart + batch.indexCount; k += 3) {
        Bounds t = Bounds::empty();
        bool nan = false;
        for (uint32_t c = 0; c < 3; ++c) {
            const Vec2& p = frame_.vertices[frame_.indices[k + c]].position;
            nan = nan || std::isnan(p.x) || std::isnan(p.y);
            t.add(Bounds{p.x, p.y, p.x, p.y});
        }
        if (nan) t = Bounds::everything();  // unknown extent: overlaps everything
        // Nothing outside the design rectangle reaches a pixel.
        if (clip && !nan && (t.maxX < 0.0f || t.minX > screen.width || t.maxY < 0.0f || t.minY > screen.height))
            continue;
        box.add(t);
        pieces_.push_back(t);
    }
    if (pieces_.size() - first > kMaxPieces) {
        pieces_.resize(first);
        pieces_.push_back(box);
    }
    Source& source = sources_[batchIndex];
    source.box = box;
    source.pieceStart = static_cast<uint32_t>(first);
    source.pieceCount = static_cast<uint32_t>(pieces_.size() - first);
    source.collected = true;
}

bool Renderer::sourcesOverlap(uint32_t a, uint32_t b) {
    // The bounds of all their vertices first: most batches lie apart.
    if (!sources_[a].box.overlaps(sources_[b].box)) return false;
    if (!sources_[a].collected) collectPieces(a);
    if (!sources_[b].collected) collectPieces(b);
    const Source& sa = sources_[a];
    const Source& sb = sources_[b];
    if (!sa.box.overlaps(sb.box)) return false;
    for (uint32_t i = 0; i < sa.pieceCount; ++i)
        for (uint32_t j = 0; j < sb.pieceCount; ++j)
            if (pieces_[sa.pieceStart + i].overlaps(pieces_[sb.pieceStart + j])) return true;
    return false;
}

void Renderer::mergeBatches() {
    std::vector<DrawBatch>& batches = frame_.batches;
    const size_t count = batches.size();
    if (count < 3) return;
    pieces_.clear();
    target_.resize(count);
    merged_.clear();
    mergedBox_.clear();
    mergedFirst_.clear();
    mergedLast_.clear();
    // Each batch joins the latest earlier batch of its state since the last marker when no
    // batch between them has a triangle overlapping one of its own; otherwise it starts a
    // batch of its own. The overlap tests run only once there is such a batch to join.
    size_t barrier = 0;
    for (size_t i = 0; i < count; ++i) {
        const DrawBatch& batch = batches[i];
        const uint32_t self = static_cast<uint32_t>(i);
        size_t joined = merged_.size();
        if (batch.kind == DrawBatch::Kind::Triangles) {
            const size_t top = merged_.size();
            const size_t lowest = std::max(barrier, top >= kMergeWindow ? top - kMergeWindow : size_t{0});
            size_t candidate = top;
            for (size_t j = top; j > lowest;) {
                if (sameState(merged_[--j], batch)) {
                    candidate = j;
                    break;
                }
            }
            bool blocked = false;
            for (size_t j = top; candidate != top && j > candidate + 1 && !blocked;) {
                --j;
                if (mergedBox_[j].overlaps(sources_[self].box))
                    for (uint32_t s = mergedFirst_[j]; s != kNone && !blocked; s = sources_[s].next)
                        blocked = sourcesOverlap(s, self);
            }
            if (!blocked) joined = candidate;
        }
        target_[i] = static_cast<uint32_t>(joined);
        if (joined == merged_.size()) {
            merged_.push_back(batch);
            mergedBox_.push_back(sources_[self].box);
            mergedFirst_.push_back(self);
            mergedLast_.push_back(self);
            if (batch.kind != DrawBatch::Kind::Triangles) barrier = merged_.size();
        } else {
            merged_[joined].indexCount += batch.indexCount;
            mergedBox_[joined].add(sources_[self].box);
            sources_[mergedLast_[joined]].next = self;
            mergedLast_[joined] = self;
        }
    }
    if (merged_.size() == count) return;
    // Lay the indices out again, each merged batch's pieces together in their first order.
    uint32_t at = 0;
    for (DrawBatch& m : merged_) {
        const uint32_t size = m.indexCount;
        m.indexStart = at;
        m.indexCount = 0;
        at += size;
    }
    indices_.resize(at);
    for (size_t i = 0; i < count; ++i) {
        DrawBatch& m = merged_[target_[i]];
        const uint32_t* from = frame_.indices.data() + batches[i].indexStart;
        std::copy(from, from + batches[i].indexCount, indices_.begin() + m.indexStart + m.indexCount);
        m.indexCount += batches[i].indexCount;
    }
    frame_.indices.swap(indices_);
    batches.swap(merged_);
}

void Renderer::endFrame() {
    if (reorder_) mergeBatches();
    lastDrawCalls_ = frame_.countDrawCalls();
    lastBatchCount_ = static_cast<unsigned int>(frame_.batches.size());
    if (backend_) backend_->render(frame_);
}

}  // namespace eng
