// One game-sized frame: 2,000 sprites from 3 atlases, 50 TTF labels and 5 particle systems
// on a 750 × 1334 design. Measured three ways:
//  - BM_FrameEngineOnly: scheduler + visit + batching into the null backend (no GL);
//  - BM_FrameGLES: the same frame drawn offscreen by the GLES backend on whatever GL the
//    machine has (Mesa's software rasteriser here), waited for to the last pixel;
//  - BM_FrameGLESInterleaved: the sprites' atlases alternating, the batching worst case.
// Counters: draw_calls of the frame, batches (draw calls plus markers).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/OffscreenGL.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/Texture2D.h"

namespace {

constexpr int kSprites = 2000;
constexpr int kAtlases = 3;
constexpr int kLabels = 50;
constexpr int kParticleSystems = 5;
constexpr float kDesignW = 750.0f, kDesignH = 1334.0f;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A 256 × 256 atlas of 8 × 8 cells of 32 × 32, each cell its own colour with a clear rim.
eng::Texture2D* makeAtlas(int seed) {
    const int size = 256;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            const int cell = (y / 32) * 8 + x / 32;
            const bool rim = x % 32 < 2 || y % 32 < 2;
            const uint8_t a = rim ? 0 : 255;
            p[0] = static_cast<uint8_t>((cell * 37 + seed * 80) & 0xff) * a / 255;
            p[1] = static_cast<uint8_t>((cell * 91 + seed * 20) & 0xff) * a / 255;
            p[2] = static_cast<uint8_t>((cell * 53 + seed * 140) & 0xff) * a / 255;
            p[3] = a;
        }
    auto* texture = new eng::Texture2D();
    texture->initWithData(pixels.data(), size, size, true, 1.0f);
    return texture;
}

struct FrameScene {
    std::vector<eng::RefPtr<eng::Texture2D>> atlases;
    eng::Node* world = nullptr;  // rotated a little every frame: every transform is dirty
};

// interleaved: atlas per sprite i % 3 in draw order; else one layer per atlas (as a level
// file's sprites of one sheet usually sit together).
eng::Scene* buildScene(FrameScene& out, bool interleaved) {
    eng::seedRandom(7);
    out.atlases.clear();
    for (int a = 0; a < kAtlases; ++a) {
        eng::Texture2D* atlas = makeAtlas(a);
        out.atlases.emplace_back(atlas);
        atlas->release();
    }
    eng::Scene* scene = eng::Scene::create();
    out.world = eng::Node::create();
    out.world->setPosition(kDesignW / 2, kDesignH / 2);
    scene->addChild(out.world);
    eng::Node* layers[kAtlases];
    for (int a = 0; a < kAtlases; ++a) {
        layers[a] = eng::Node::create();
        out.world->addChild(layers[a]);
    }
    for (int i = 0; i < kSprites; ++i) {
        const int a = interleaved ? i % kAtlases : i * kAtlases / kSprites;
        const int cell = i % 64;
        eng::Sprite* sprite = eng::Sprite::createWithTexture(
            out.atlases[a].get(), eng::Rect(static_cast<float>(cell % 8 * 32), static_cast<float>(cell / 8 * 32), 32, 32));
        sprite->setPosition(eng::randomFloat(-kDesignW / 2, kDesignW / 2), eng::randomFloat(-kDesignH / 2, kDesignH / 2));
        sprite->setRotation(eng::randomFloat(0, 360));
        (interleaved ? layers[0] : layers[a])->addChild(sprite);
    }
    for (int i = 0; i < kLabels; ++i) {
        eng::Label* label = eng::Label::createWithTTF("Score " + std::to_string(i * 137), kFont, 28);
        label->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
        label->setPosition(60.0f + (i % 5) * 150.0f, 100.0f + (i / 5) * 120.0f);
        scene->addChild(label, 1);
    }
    for (int i = 0; i < kParticleSystems; ++i) {
        eng::ParticleSystem* smoke = eng::ParticleSystem::createWithTotalParticles(150);
        smoke->setTexture(out.atlases[i % kAtlases].get());
        smoke->setEmissionRate(100);
        smoke->setLife(1.5f);
        smoke->setLifeVar(0.3f);
        smoke->setSpeed(60);
        smoke->setSpeedVar(20);
        smoke->setAngleVar(180);
        smoke->setStartSize(24);
        smoke->setEndSize(48);
        smoke->setStartColor(eng::Color4F(1, 1, 1, 0.8f));
        smoke->setEndColor(eng::Color4F(1, 1, 1, 0));
        smoke->setDuration(eng::ParticleSystem::kDurationInfinity);
        smoke->setPosition(150.0f * (i + 1) - 75.0f, kDesignH * 0.6f);
        scene->addChild(smoke, 2);
    }
    return scene;
}

void startDirector(eng::RenderBackend* backend, FrameScene& frame, bool interleaved) {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::View* view = eng::View::createWithFrameSize("bench", eng::Size(kDesignW, kDesignH));
    view->setDesignResolutionSize(kDesignW, kDesignH, eng::ResolutionPolicy::EXACT_FIT);
    director->setView(view);
    director->getRenderer()->setBackend(backend);
    director->runWithScene(buildScene(frame, interleaved));
    // Two seconds in, so the particle systems are full.
    for (int i = 0; i < 120; ++i) director->mainLoop(1.0f / 60.0f);
}

void stepFrame(FrameScene& frame) {
    frame.world->setRotation(frame.world->getRotation() + 0.1f);
    eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
}

void stopDirector() {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::AutoreleasePool::getInstance().clear();
    director->getRenderer()->setBackend(nullptr);
}

void report(benchmark::State& state) {
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    state.counters["draw_calls"] = renderer->getLastDrawCalls();
    state.counters["batches"] = renderer->getLastBatchCount();
}

void BM_FrameEngineOnly(benchmark::State& state) {
    eng::NullRenderBackend backend;
    FrameScene frame;
    startDirector(&backend, frame, state.range(0) != 0);
    for (auto _ : state) stepFrame(frame);
    report(state);
    stopDirector();
}
BENCHMARK(BM_FrameEngineOnly)->Arg(0)->Arg(1)->ArgName("interleaved")->Unit(benchmark::kMillisecond);

void runGLES(benchmark::State& state, bool interleaved) {
    OffscreenGL gl;
    if (!gl.start(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) return;
    FrameScene frame;
    startDirector(gl.backend.get(), frame, interleaved);
    std::vector<uint8_t> pixel;
    // The warm-up frames are still queued in the rasteriser: finish them untimed.
    gl.backend->readPixels(0, 0, 1, 1, pixel);
    for (auto _ : state) {
        stepFrame(frame);
        // Reading a pixel back waits for the rasteriser to finish the frame.
        gl.backend->readPixels(0, 0, 1, 1, pixel);
    }
    report(state);
    state.counters["gl_draw_calls"] = gl.backend->getLastDrawCalls();
    state.SetLabel(gl.surface->getRenderer());
    stopDirector();
}

void BM_FrameGLES(benchmark::State& state) { runGLES(state, false); }
BENCHMARK(BM_FrameGLES)->Args({750, 1334})->Args({450, 800})->ArgNames({"w", "h"})->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FrameGLESInterleaved(benchmark::State& state) { runGLES(state, true); }
BENCHMARK(BM_FrameGLESInterleaved)->Args({750, 1334})->ArgNames({"w", "h"})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
