// Counts frames and draw calls; draws nothing. Lets the engine and the game run headless.
#pragma once

#include "engine/render/RenderBackend.h"

namespace eng {

class NullRenderBackend : public RenderBackend {
public:
    void render(const RenderFrame& frame) override;
    unsigned long long getFrames() const { return frames_; }
    unsigned int getLastDrawCalls() const { return lastDrawCalls_; }
    unsigned int getLastVertices() const { return lastVertices_; }

private:
    unsigned long long frames_ = 0;
    unsigned int lastDrawCalls_ = 0;
    unsigned int lastVertices_ = 0;
};

}  // namespace eng
