// Skeletal player cost per frame: advancing the tracks, posing 64 bones and drawing 64
// slots, for one skeleton and for the 3 a screen shows at most, and parsing the file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/sprites/Texture2D.h"

namespace {

// A chain of 64 bones, one slot each, every bone rotated and every slot tinted by keys.
std::string chainJson() {
    // Five JSON lists grow in one loop and are joined at the end. Bone b0 is written here because
    // it has no parent; the loop adds the others, so i = 1 appends b1 with parent b0 and x 12, and
    // b63 ends up 63 × 12 = 756 from the root when unrotated.
    std::string bones = R"({"name": "b0"})", slots, attachments, timelines, colours;
    for (int i = 0; i < 64; ++i) {
        const std::string n = std::to_string(i);
        if (i) bones += R"(, {"name": "b)" + n + R"(", "parent": "b)" + std::to_string(i - 1) + R"(", "x": 12})";
        slots += std::string(i ? ", " : "") + R"({"name": "s)" + n + R"(", "bone": "b)" + n + R"(", "attachment": "r"})";
        // The attachment body is empty, so its key "r" is what ties it to the region r in the
        // atlas text of Fixture. Rename both together.
        attachments += std::string(i ? ", " : "") + R"("s)" + n + R"(": {"r": {}})";
        // The angle goes 0, 8, 0 within one second, so the looped animation joins up without a
        // jump.
        timelines += std::string(i ? ", " : "") + R"("b)" + n +
                     R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 8}, {"time": 1, "angle": 0}]})";
        colours += std::string(i ? ", " : "") + R"("s)" + n +
                   R"(": {"color": [{"time": 0, "color": "FFFFFFFF"}, {"time": 1, "color": "FF8080C0"}]})";
    }
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "attachments": {)" + attachments +
           R"(}, "animations": {"wave": {"bones": {)" + timelines + R"(}, "slots": {)" + colours + "}}}}";
}

// Skeleton data shared by the benchmarks, retained once and kept until the process ends.
struct Fixture {
    eng::SkeletonData* data = nullptr;
    Fixture() {
        eng::setLogSink([](const std::string&) {});
        const std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        // A 64 × 64 page of opaque white, made in memory and handed to the atlas. The reference
        // from new is given back once the atlas and the data are built.
        auto* page = new eng::Texture2D();
        page->initWithData(pixels.data(), 64, 64, true, 1.0f);
        std::string error;
        eng::SkeletonAtlas* atlas = eng::SkeletonAtlas::createFromText("page.png\nr 0 0 16 16\n", "", &error, page);
        data = eng::SkeletonData::create(chainJson(), atlas, 1.0f, &error);
        // Has to come before the pool is cleared below, which would otherwise take the data with
        // it.
        data->retain();
        page->release();
        eng::AutoreleasePool::getInstance().clear();
    }
};

// Built on the first call and reused afterwards. Both benchmarks make that call before their timed
// loop, so the setup isn't measured.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_SkeletonFrame(benchmark::State& state) {
    // The number of skeletons per frame, 1 or 3 from the Arg calls below.
    const int count = static_cast<int>(state.range(0));
    std::vector<eng::SkeletonAnimation*> nodes;
    for (int i = 0; i < count; ++i) {
        eng::SkeletonAnimation* node = eng::SkeletonAnimation::createWithData(fixture().data);
        // This reference keeps the node for the whole run and is released after the loop.
        node->retain();
        node->setAnimation(0, "wave", true);
        nodes.push_back(node);
    }
    eng::Renderer renderer;
    for (auto _ : state) {
        renderer.beginFrame();
        for (eng::SkeletonAnimation* node : nodes) {
            node->update(1.0f / 60.0f);
            node->visit(&renderer, eng::AffineTransform::identity(), 0);
        }
        // Makes the vertices count as used, so the compiler can't discard the work that produced
        // them.
        benchmark::DoNotOptimize(renderer.getFrame().vertices.data());
    }
    // Read after the loop, so it describes the last frame drawn, not a mean.
    state.counters["batches"] = static_cast<double>(renderer.getFrame().countDrawCalls());
    for (eng::SkeletonAnimation* node : nodes) node->release();
    eng::AutoreleasePool::getInstance().clear();
}
BENCHMARK(BM_SkeletonFrame)->Arg(1)->Arg(3);

void BM_SkeletonParse(benchmark::State& state) {
    // Text and atlas are prepared outside the loop; only parsing and freeing are timed.
    const std::string json = chainJson();
    eng::SkeletonAtlas* atlas = fixture().data->getAtlas();
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(eng::SkeletonData::create(json, atlas, 1.0f, &error));
        // Clearing inside the loop frees each parsed result; otherwise they would pile up over the
        // iterations. Its cost is part of the figure.
        eng::AutoreleasePool::getInstance().clear();
    }
    // Adds a throughput in bytes of JSON per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(json.size()));
}
BENCHMARK(BM_SkeletonParse);

}  // namespace

BENCHMARK_MAIN();
