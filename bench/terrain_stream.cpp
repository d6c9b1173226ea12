// The terrain stream on the generated pieces: the cost of the frame in which a visited piece is
// replaced (unload, load of a fresh ".lhasset" piece with its bodies, back layer and content)
// and of a plain frame. The run wants no frame above 8 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "game/app/UserDefaultEnc.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHSprite.h"
#include "game/run/CarObject.h"
#include "game/run/ObjectTerrain.h"

namespace {

struct Run {
    eng::RefPtr<LHScene> scene;
    LHGameWorldNode* world = nullptr;
    eng::RefPtr<CarObject> car;
    eng::RefPtr<ObjectTerrain> terrain;
};

Run makeRun() {
    eng::FileUtils::getInstance().setSearchPaths({std::string(DRIFT_DATA_DIR) + "/"});
    eng::UserDefault::getInstance().setStorePath("/tmp/bench_terrain_stream.plist");
    UserDefaultEnc::getInstance()->setIntegerForKey("missionL", 5);
    UserDefaultEnc::getInstance()->setIntegerForKey("carEffectModeSelect", 1);  // no burnout effect
    eng::seedRandom(14);
    Run run;
    run.scene = new LHScene();
    run.scene->release();
    run.scene->initWithDesignSize(eng::Size(750, 1334), std::string(DRIFT_DATA_DIR) + "/res/Bench.lhplist");
    run.world = LHGameWorldNode::nodeWithDictionary(LHDictionary::create(), run.scene.get());
    eng::Director::getInstance()->runWithScene(run.scene.get());
    eng::Director::getInstance()->mainLoop(0.0f);
    for (int sheet : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16})
        LHSprite::cacheSpriteFramesInfo("res/hd/SpriteSheet" + std::to_string(sheet) + ".png", run.scene.get());
    LHAsset* asset = LHAsset::createWithName("car", "Car-1.lhasset", run.world);
    eng::RefPtr<LHSprite> sprite = dynamic_cast<LHSprite*>(asset->getChildNodeWithName("MainCar"));
    sprite->removeFromParentAndCleanup(false);
    run.world->addChild(sprite.get());
    asset->removeFromParent();
    run.car = CarObject::create();
    run.car->setTypeOfCar(1, sprite.get());
    run.car->getBody()->SetEnabled(false);  // moved by hand
    run.terrain = ObjectTerrain::create(run.world, run.car.get());
    return run;
}

// Drives straight up at 20 points a frame and times each frame's terrain step, sorted by what
// the step did to the grid; reports the slowest as max_ms.
enum class Kind { Plain, Moved, Replaced };

void driveAndTime(benchmark::State& state, Kind wanted) {
    Run run = makeRun();
    LHSprite* sprite = run.car->getCarSprite();
    eng::Vec2 p = sprite->getPosition();
    double slowest = 0;
    for (auto _ : state) {
        for (;;) {
            LHAsset* before[4];
            eng::Vec2 at[4];
            for (int s = 1; s <= 4; ++s) {
                before[s - 1] = run.terrain->getPiece(s);
                at[s - 1] = before[s - 1]->getPosition();
            }
            p = p + eng::Vec2(0, 20);
            sprite->setPosition(p);
            const auto start = std::chrono::steady_clock::now();
            run.terrain->update(1.0f / 60.0f);
            // The partner moves run from the action manager.
            eng::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
            const auto end = std::chrono::steady_clock::now();
            Kind kind = Kind::Plain;
            for (int s = 1; s <= 4; ++s) {
                if (run.terrain->getPiece(s) != before[s - 1]) kind = Kind::Replaced;
                else if (kind == Kind::Plain && run.terrain->getPiece(s)->getPosition() != at[s - 1]) kind = Kind::Moved;
            }
            eng::AutoreleasePool::getInstance().clear();
            if (kind == wanted) {
                const double seconds = std::chrono::duration<double>(end - start).count();
                state.SetIterationTime(seconds);
                slowest = std::max(slowest, seconds);
                break;
            }
        }
    }
    state.counters["max_ms"] = slowest * 1000.0;
    run.terrain.reset();
    eng::Director::getInstance()->reset();
}

void BM_FrameReplacingAPiece(benchmark::State& state) { driveAndTime(state, Kind::Replaced); }
void BM_PlainFrame(benchmark::State& state) { driveAndTime(state, Kind::Plain); }

}  // namespace

BENCHMARK(BM_FrameReplacingAPiece)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_PlainFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK_MAIN();
