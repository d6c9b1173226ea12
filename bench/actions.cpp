// Stepping 10,000 running actions: the action manager's cost per action and frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Node.h"

namespace {

constexpr int kActions = 10000;

// Half the nodes run an eased move-and-turn loop, half a fade-and-scale spawn loop:
// the mix the game's screens run (pulsing buttons, sweeping shines).
eng::Action* makeAction(int i) {
    using namespace eng;
    if (i % 2 == 0) {
        return RepeatForever::create(Sequence::create(EaseSineOut::create(MoveBy::create(0.5f, Vec2(10, 0))),
                                                      RotateBy::create(0.3f, 15), DelayTime::create(0.1f),
                                                      MoveBy::create(0.2f, Vec2(-10, 0))));
    }
    return RepeatForever::create(Sequence::create(Spawn::create(FadeTo::create(0.4f, 100), ScaleTo::create(0.4f, 1.2f)),
                                                  EaseBackOut::create(ScaleTo::create(0.3f, 1.0f)),
                                                  FadeTo::create(0.2f, 255)));
}

void BM_StepActions(benchmark::State& state) {
    eng::ActionManager manager;
    std::vector<eng::Node*> nodes;
    nodes.reserve(kActions);
    for (int i = 0; i < kActions; ++i) {
        eng::Node* n = eng::Node::create();
        n->retain();
        n->setActionManager(&manager);
        n->onEnter();
        n->runAction(makeAction(i));
        nodes.push_back(n);
    }
    eng::AutoreleasePool::getInstance().clear();
    for (auto _ : state) {
        manager.update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * kActions);
    // Seconds per action step (shown with an SI prefix, e.g. "45n").
    state.counters["per_action"] = benchmark::Counter(static_cast<double>(state.iterations()) * kActions,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (eng::Node* n : nodes) {
        n->onExit();
        n->release();
    }
}
BENCHMARK(BM_StepActions)->Unit(benchmark::kMicrosecond);

// Starting and finishing short actions: the add/remove path.
void BM_RunShortActions(benchmark::State& state) {
    eng::ActionManager manager;
    eng::Node* n = eng::Node::create();
    n->retain();
    n->setActionManager(&manager);
    n->onEnter();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) n->runAction(eng::MoveBy::create(0.0f, eng::Vec2(1, 0)));
        manager.update(1.0f / 60.0f);
        eng::AutoreleasePool::getInstance().clear();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    n->onExit();
    n->release();
}
BENCHMARK(BM_RunShortActions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
