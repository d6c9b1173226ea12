// Skeleton and atlas readers on arbitrary bytes, then playing and drawing what they accept.
// Input: atlas text, a line "---", skeleton JSON; without the separator the whole input is
// the skeleton, read against a small fixed atlas. Refused input must say why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/sprites/Texture2D.h"

// A refusal must come with a reason: a null atlas or skeleton with an empty error string aborts.
// An accepted pair is queued on several tracks, then stepped and drawn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once and kept for the whole process: the first input silences the log and makes a 64
    // by 64 white page, and later inputs share that texture.
    static eng::Texture2D* page = [] {
        eng::setLogSink([](const std::string&) {});
        const std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        auto* texture = new eng::Texture2D();
        texture->initWithData(pixels.data(), 64, 64, true, 1.0f);
        return texture;
    }();

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string atlasText = "page.png\na 0 0 16 16\nb 16 0 8 32 rotate\n";
    std::string json = input;
    // The separator needs a newline on both sides, so input that begins with "---" is not split
    // there. The first match wins, and the 5 added below is the separator's length.
    const size_t split = input.find("\n---\n");
    if (split != std::string::npos) {
        atlasText = input.substr(0, split);
        json = input.substr(split + 5);
    }
    std::string error;
    eng::SkeletonAtlas* atlas = eng::SkeletonAtlas::createFromText(atlasText, "", &error, page);
    if (!atlas) {
        if (error.empty()) std::abort();
        // Each way out clears the pool, so objects autoreleased for one input do not pile up over
        // the next ones.
        eng::AutoreleasePool::getInstance().clear();
        return 0;
    }
    eng::SkeletonData* skeleton = eng::SkeletonData::create(json, atlas, 1.0f, &error);
    if (!skeleton) {
        if (error.empty()) std::abort();
        eng::AutoreleasePool::getInstance().clear();
        return 0;
    }
    eng::SkeletonAnimation* node = eng::SkeletonAnimation::createWithData(skeleton);
    eng::Renderer renderer;
    int track = 0;
    for (const auto& animation : skeleton->getAnimations()) {
        // Animations are dealt over tracks 0 to 2, so the fourth lands on track 0 again and
        // replaces a playing one. The loop stops after nine.
        node->setAnimation(track % 3, animation.name, track % 2 == 0);
        node->addAnimation(track % 3, animation.name, false, 0.1f);
        ++track;
        if (track > 8) break;
    }
    // Steps run from no time at all to a million seconds, to reach both the first pose and far
    // jumps past queued animations.
    for (float dt : {0.0f, 0.016f, 0.5f, 3.0f, 1e6f}) {
        node->update(dt);
        renderer.beginFrame();
        node->visit(&renderer, eng::AffineTransform::identity(), 0);
    }
    eng::AutoreleasePool::getInstance().clear();
    return 0;
}
