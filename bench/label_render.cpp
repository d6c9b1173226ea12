// What a label's text change costs: layout plus rendering the texture (TTF, with and
// without an outline, one line and a wrapped box), and a bitmap-font label's relayout.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Label.h"
#include "engine/sprites/Texture2D.h"

namespace {

// Each benchmark makes one label ahead of the timed loop, gives it a new string on every pass and
// then asks for the result, so work that the label puts off until it is asked for is timed as
// well.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

void BM_LabelTTFChange(benchmark::State& state) {
    const bool outline = state.range(0) != 0;
    const bool box = state.range(1) != 0;
    eng::Label* label = eng::Label::createWithTTF("0", kFont, 32, box ? eng::Size(300, 0) : eng::Size());
    // This reference keeps the label alive until the release below; clearing the pool at the end
    // then drops what the factory and the loop left there.
    label->retain();
    if (outline) label->enableOutline(eng::Color4B(0, 0, 0, 255), 3);
    const std::string words = box ? "Collect coins, escape the police and drift through the corners " : "";
    int n = 0;
    for (auto _ : state) {
        // The number moves on with each pass, 7919 and then 15838, so a label cannot skip the
        // change as text it already has.
        label->setString(words + std::to_string(++n * 7919));
        benchmark::DoNotOptimize(label->getTexture());
    }
    // Read after the loop, so it is the size of the last text's texture.
    state.counters["texture_px"] = label->getTexture()->getPixelsWide() * label->getTexture()->getPixelsHigh();
    label->release();
    eng::AutoreleasePool::getInstance().clear();
}
// The pairs are outline, then box; a box without an outline is not run.
BENCHMARK(BM_LabelTTFChange)->Args({0, 0})->Args({1, 0})->Args({1, 1})->ArgNames({"outline", "box"})
    ->Unit(benchmark::kMicrosecond);

void BM_LabelBMFontChange(benchmark::State& state) {
    eng::Label* label = eng::Label::createWithBMFont(DRIFT_DATA_DIR "/fonts/ScoreFont.fnt", "0");
    // This check comes before the retain, so the early return has no reference to give back.
    if (!label || !label->hasFont()) {
        state.SkipWithError("score font not generated");
        return;
    }
    label->retain();
    int n = 0;
    for (auto _ : state) {
        label->setString(std::to_string(++n * 7919));
        benchmark::DoNotOptimize(label->getGlyphQuadCount());
    }
    label->release();
    eng::AutoreleasePool::getInstance().clear();
}
BENCHMARK(BM_LabelBMFontChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
