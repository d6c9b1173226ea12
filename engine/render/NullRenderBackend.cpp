/*
 * Tallies each frame's draw calls and vertices instead of drawing; the latest frame overwrites
 * both.
 */
#include "engine/render/NullRenderBackend.h"

#include "engine/render/Renderer.h"

namespace eng {

void NullRenderBackend::render(const RenderFrame& frame) {
    ++frames_;
    lastDrawCalls_ = frame.countDrawCalls();
    lastVertices_ = static_cast<unsigned int>(frame.vertices.size());
}

}  // namespace eng
