// Shared by the visual node tests: log capture, fonts on this machine, one headless frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_sprites/LogCapture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/nodes/BMFontConfiguration.h"
#include "engine/nodes/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/sprites/TextureCache.h"

namespace visuals {

// Gives the visual tests their file paths and a fixture that turns a node tree into a RenderFrame
// with no backend. A test adds nodes to root_, calls render() and inspects the batches and
// vertices. TearDown then clears state that outlives a test: the pool, the caches and the
// director's scale factor.
const std::string kFixtures = TEST_FIXTURES_DIR "/visuals/";
const std::string kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

using ::LogCapture;

// A root node retained for the test and a renderer with no backend.
class VisualsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = eng::Node::create();
        root_->retain();
    }
    void TearDown() override {
        // Released before the pool is cleared, so the tree can go before the caches do.
        root_->release();
        eng::AutoreleasePool::getInstance().clear();
        eng::BMFontConfiguration::purgeCache();
        eng::FontCache::destroyInstance();
        eng::TextureCache::destroyInstance();
        eng::Director::getInstance()->setContentScaleFactor(1.0f);
    }
    // Returns a reference, so read one frame's results before rendering the next.
    const eng::RenderFrame& render() {
        renderer_.beginFrame();
        root_->visit(&renderer_, eng::AffineTransform::identity(), 0);
        return renderer_.getFrame();
    }
    static bool haveFile(const std::string& path) { return eng::FileUtils::getInstance().isFileExist(path); }

    eng::Node* root_ = nullptr;
    eng::Renderer renderer_;
};

}  // namespace visuals
