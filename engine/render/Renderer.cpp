#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>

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
    addToBatch(texture, blend, shader, indexStart, indexCount);
}

bool Renderer::isQuadOutsideView(const Vertex quad[4]) const {
    float minX = quad[0].position.x, maxX = minX, minY = quad[0].position.y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, quad[i].position.x);
        maxX = std::max(maxX, quad[i].position.x);
        minY = std::min(minY, quad[i].position.y);
        maxY = std::max(maxY, quad[i].position.y);
    }
    return isBoxOutsideView(minX, minY, maxX, maxY);
}

void Renderer::addQuad(Texture2D* texture, const BlendFunc& blend, ShaderKind shader, const Vertex quad[4]) {
    // Most of a run's terrain lies off screen; its quads would only lengthen the frame.
    if (isQuadOutsideView(quad)) return;
    std::vector<Vertex>& vertices = frame_.vertices;
    std::vector<uint32_t>& indices = frame_.indices;
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const uint32_t indexStart = static_cast<uint32_t>(indices.size());
    // push_back keeps the arrays' capacity from frame to frame and inlines (resize does not).
    for (int i = 0; i < 4; ++i) vertices.push_back(quad[i]);
    for (uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(base + corner);
    addToBatch(texture, blend, shader, indexStart, 6);
}

void Renderer::addToBatch(Texture2D* texture, const BlendFunc& blend, ShaderKind shader, uint32_t indexStart,
                          uint32_t indexCount) {
    if (!frame_.batches.empty()) {
        DrawBatch& last = frame_.batches.back();
        if (last.kind == DrawBatch::Kind::Triangles && last.texture == texture && last.blend == blend &&
            last.shader == shader) {
            last.indexCount += indexCount;
            return;
        }
    }
    DrawBatch batch;
    batch.texture = texture;
    batch.blend = blend;
    batch.shader = shader;
    batch.indexStart = indexStart;
    batch.indexCount = indexCount;
    frame_.batches.push_back(batch);
}

void Renderer::pushMarker(DrawBatch::Kind kind) {
    DrawBatch batch;
    batch.kind = kind;
    batch.indexStart = static_cast<uint32_t>(frame_.indices.size());
    frame_.batches.push_back(batch);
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

void Renderer::endFrame() {
    lastDrawCalls_ = frame_.countDrawCalls();
    lastBatchCount_ = static_cast<unsigned int>(frame_.batches.size());
    if (backend_) backend_->render(frame_);
}

}  // namespace eng
