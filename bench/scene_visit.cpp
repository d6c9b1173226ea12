// One frame of a scene of 5,000 nodes that all run actions: scheduler (action manager
// stepping MoveBy/RotateBy) + visit into the renderer + end of frame. Reported per node.
#include <benchmark/benchmark.h>

#include "engine/actions/ActionManager.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

// Both timings reuse these two counts as the divisor of their per-node figure, so a change here
// changes the scene and the figure together.
constexpr int kGroups = 50;
constexpr int kPerGroup = 100;  // 50 parents × 100 children = 5,000 moving nodes (+50 parents)

// Returns a scene to which the caller holds no reference of its own; BM_Visit5000Nodes therefore
// retains it before clearing the autorelease pool.
eng::Scene* buildScene() {
    eng::Scene* scene = eng::Scene::create();
    for (int g = 0; g < kGroups; ++g) {
        eng::Node* group = eng::Node::create();
        group->setPosition(static_cast<float>(g * 10), 0.0f);
        // The second argument cycles through -1, 0, 1 here (group 0 gets -1, group 2 gets 1) and
        // through -2 to 2 for the children, so siblings are not added already sorted.
        scene->addChild(group, g % 3 - 1);
        for (int i = 0; i < kPerGroup; ++i) {
            eng::Node* node = eng::Node::create();
            node->setContentSize({16, 16});
            node->setAnchorPoint({0.5f, 0.5f});
            node->setPosition(static_cast<float>(i), static_cast<float>(g));
            group->addChild(node, i % 5 - 2);
            auto* move = eng::MoveBy::create(1.0f, {20, 0});
            // Moving 20 out and 20 back takes 2 s and ends where it began, as does the full turn
            // below. Nodes therefore don't drift, and repeating forever keeps the load the same
            // however many iterations are run.
            node->runAction(eng::RepeatForever::create(eng::Sequence::create(move, move->reverse())));
            node->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360.0f)));
        }
    }
    return scene;
}

void BM_SceneFrame5000Nodes(benchmark::State& state) {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::NullRenderBackend backend;
    director->getRenderer()->setBackend(&backend);
    director->runWithScene(buildScene());
    // One untimed frame first, so that the work of starting the scene stays out of the
    // measurement.
    director->mainLoop(1.0f / 60.0f);
    for (auto _ : state) director->mainLoop(1.0f / 60.0f);
    // The rate is inverted, so the value is seconds per node: a frame of 1 ms over 5,000 nodes
    // gives 2e-7, printed as 200n. The 50 parents are not counted.
    state.counters["ns_per_node"] = benchmark::Counter(
        static_cast<double>(kGroups * kPerGroup),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The backend is a local of this function, so the renderer has to drop its address before the
    // return.
    director->reset();
    director->getRenderer()->setBackend(nullptr);
}
BENCHMARK(BM_SceneFrame5000Nodes)->Unit(benchmark::kMicrosecond);

// The visit alone, without the actions.
void BM_Visit5000Nodes(benchmark::State& state) {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::Scene* scene = buildScene();
    // Keeps the scene alive through the pool clear below; the release after the loop balances it.
    scene->retain();
    director->getActionManager()->removeAllActions();
    eng::AutoreleasePool::getInstance().clear();
    // A separate renderer with no backend set, and no end of frame in the loop: just the walk over
    // the nodes and what it records is timed.
    eng::Renderer renderer;
    for (auto _ : state) {
        renderer.beginFrame();
        scene->visit(&renderer, eng::AffineTransform::identity(), 0);
    }
    state.counters["ns_per_node"] = benchmark::Counter(
        static_cast<double>(kGroups * kPerGroup),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scene->release();
    director->reset();
}
BENCHMARK(BM_Visit5000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
