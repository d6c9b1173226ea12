// OffscreenGL: the drawing benchmarks' GL, an offscreen surface (Mesa's software rasteriser
// here) with the GLES backend set to its size. Without GL the benchmark is skipped, saying why.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/backends/gles/GLESRenderBackend.h"
#include "engine/backends/gles/GLESSurface.h"

struct OffscreenGL {
    std::unique_ptr<eng::GLESSurface> surface;
    std::unique_ptr<eng::GLESRenderBackend> backend;  // declared after: let go before its context

    // False when the benchmark was skipped.
    bool start(benchmark::State& state, int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::GLESSurface::Options options;
        options.offscreen = true;
        options.width = width;
        options.height = height;
        std::string error;
        surface = eng::GLESSurface::create(options, error);
        if (!surface) {
            state.SkipWithError(("no offscreen GL: " + error).c_str());
            return false;
        }
        backend = std::make_unique<eng::GLESRenderBackend>();
        if (!backend->init()) {
            state.SkipWithError("GLES backend did not start");
            return false;
        }
        int w = 0, h = 0;
        surface->getDrawableSize(w, h);
        backend->setSurfaceSize(w, h);
        return true;
    }
};
