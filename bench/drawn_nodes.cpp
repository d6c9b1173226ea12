// One frame of the drawn and force nodes, run by the director as the game runs them (the
// world's two sub-steps with their pushes, the draw visit into the renderer, the end of
// frame), on the viewer's fixture levels: water (a 40-segment turbulent surface and the
// buoyancy of its bodies), ropes (the catenary solved and the band rebuilt every frame),
// gravity areas, and shapes with curves. Reported per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"

namespace {

void runLevel(benchmark::State& state, const std::string& name) {
    eng::FileUtils::getInstance().setSearchPaths({std::string(DRIFT_DATA_DIR) + "/"});
    FILE* quiet = std::fopen("/dev/null", "w");
    LHUtils::setMessageOutput(quiet);
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::NullRenderBackend backend;
    director->getRenderer()->setBackend(&backend);
    LHScene* scene = LHScene::createWithContentOfFile(std::string(BENCH_SOURCE_DIR) + "/../tests/fixtures/nodes/" + name);
    LHUtils::setMessageOutput(nullptr);
    if (quiet) std::fclose(quiet);
    if (!scene) {
        state.SkipWithError("the fixture level did not load");
        return;
    }
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60.0f);
    for (auto _ : state) director->mainLoop(1.0f / 60.0f);
    director->reset();
    eng::AutoreleasePool::getInstance().clear();
}

void BM_WaterFrame(benchmark::State& state) { runLevel(state, "water.lhplist"); }
void BM_RopeFrame(benchmark::State& state) { runLevel(state, "rope.lhplist"); }
void BM_GravityAreaFrame(benchmark::State& state) { runLevel(state, "gravity.lhplist"); }
void BM_ShapesFrame(benchmark::State& state) { runLevel(state, "shapes.lhplist"); }

}  // namespace

BENCHMARK(BM_WaterFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RopeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GravityAreaFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapesFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
