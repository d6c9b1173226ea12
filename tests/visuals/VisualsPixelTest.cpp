// Visual nodes drawn by the GLES backend offscreen: label ink stays in its box, outlines
// show their colour, draw-node polygons fill where they should, particles stay near
// their emitter.
#include <string>

#include "RenderTestFixture.h"
#include "VisualsTestSupport.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/sprites/Sprite.h"

using namespace eng;

namespace {

// Draws nodes through the GLES backend and judges the pixels read back. A test hangs its node
// under root_, renders, then compares single pixels or counts lit ones; y grows upwards. Where the
// lit count of a region equals that of the whole surface, nothing was drawn outside the region.
// The fixture holds its own reference to root_ from SetUp to TearDown, then empties the pool and
// the shared caches.
class VisualsPixelTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A fatal assertion leaves only the base SetUp, not this one, so the failure has to be
        // checked before root_ is used.
        if (HasFatalFailure()) return;
        root_->retain();  // kept across the director's frames
    }
    void TearDown() override {
        // TearDown runs even after a failed SetUp, so root_ may be null.
        if (root_) root_->release();
        root_ = nullptr;
        // The root's reference goes first, then pooled objects, then the caches; the base fixture
        // is torn down last, so textures are dropped while it is still up.
        AutoreleasePool::getInstance().clear();
        BMFontConfiguration::purgeCache();
        FontCache::destroyInstance();
        TextureCache::destroyInstance();
        RenderTest::TearDown();
    }
    // Black with a little slack: 8 in each channel sums to 24 and is unlit, 9 in each is lit.
    // Alpha plays no part.
    static bool lit(const Color4B& c) { return c.r + c.g + c.b > 24; }
    int litIn(int x, int y, int w, int h) { return countPixels(x, y, w, h, lit); }
    int litTotal() { return litIn(0, 0, surfaceWidth(), surfaceHeight()); }
};

TEST_F(VisualsPixelTest, LabelInkStaysInsideItsBoxWithItsOutline) {
    ASSERT_TRUE(FileUtils::getInstance().isFileExist(visuals::kLatinFont)) << "no " << visuals::kLatinFont << " (fonts-dejavu-core)";
    // A box of 100 × 40 centred at (64, 64): x 14..114, y 44..84. The text overflows it.
    Label* label = Label::createWithTTF("Ink ink ink ink ink ink ink ink ink ink ink", visuals::kLatinFont, 18,
                                        Size(100, 40), TextHAlignment::CENTER, TextVAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    label->setPosition(64, 64);
    root_->addChild(label);
    render(root_);
    const int inside = litIn(14, 44, 100, 40);
    // Without this floor the comparison below would also hold for a blank surface.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(litTotal(), inside);  // nothing outside the box
    // Strict thresholds: blended edge pixels between outline and fill count as neither red nor
    // white.
    const int red = countPixels(14, 44, 100, 40, [](const Color4B& c) { return c.r > 200 && c.g < 60 && c.b < 60; });
    const int white = countPixels(14, 44, 100, 40, [](const Color4B& c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    EXPECT_GT(red, 30);
    EXPECT_GT(white, 30);
}

TEST_F(VisualsPixelTest, DrawNodePolygonFillsItsInside) {
    DrawNode* node = DrawNode::create();
    // The long edge is the line x + y = 120: (60, 40) and (12, 100) lie inside with sums of 100
    // and 112, while (70, 70) is outside with 140.
    const Vec2 tri[3] = {{10, 10}, {110, 10}, {10, 110}};
    node->drawPolygon(tri, 3, Color4F(0, 1, 0, 1), 0, Color4F());
    // Placed beyond that edge so the dot stands on black; its radius of 6 ends at y = 106, below
    // the probe at 108.
    node->drawDot(Vec2(100, 100), 6, Color4F(0, 0, 1, 1));
    root_->addChild(node);
    render(root_);
    EXPECT_TRUE(near(pixel(20, 20), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(pixel(60, 40), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(pixel(12, 100), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(pixel(70, 70), Color4B(0, 0, 0, 255)));  // beyond the long edge
    EXPECT_TRUE(near(pixel(5, 5), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(pixel(100, 100), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(pixel(100, 108), Color4B(0, 0, 0, 255)));
    // Half-transparent fill over black: half the green.
    node->clear();
    node->drawSolidRect(Vec2(0, 0), Vec2(20, 20), Color4F(0, 1, 0, 0.5f));
    render(root_);
    // Half of 255 is 127.5, so a tolerance of 3 absorbs the rounding.
    EXPECT_TRUE(near(pixel(10, 10), Color4B(0, 128, 0, 255), 3));
}

TEST_F(VisualsPixelTest, ParticlesAppearInTheirEmittersRegion) {
    ParticleSystem* system = ParticleSystem::create(visuals::kFixtures + "fountain.plist");
    ASSERT_NE(system, nullptr);
    system->setPosition(64, 20);
    root_->addChild(system);
    // Straight up at 50 points/s, 8-point quads: after 0.6 s they span y 16..54, x 60..68.
    for (int i = 0; i < 36; ++i) system->update(1.0f / 60);
    ASSERT_GT(system->getParticleCount(), 5);
    render(root_);
    // Covers x 58..70 and y 14..58, a margin of at least two pixels round the expected span.
    const int region = litIn(58, 14, 12, 44);
    EXPECT_GT(region, 100);
    EXPECT_EQ(litTotal(), region);
}

TEST_F(VisualsPixelTest, RadialProgressShowsTheSweptQuarter) {
    Texture2D* white = makeSolidTexture(64, 64, Color4B(255, 255, 255, 255));
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(white));
    ASSERT_NE(timer, nullptr);
    timer->setPosition(64, 64);  // covers 32..96 both ways
    timer->setPercentage(25);
    root_->addChild(timer);
    render(root_);
    EXPECT_TRUE(lit(pixel(80, 80)));   // top right
    EXPECT_FALSE(lit(pixel(48, 80)));  // top left
    EXPECT_FALSE(lit(pixel(80, 48)));  // bottom right
    // A quarter of the 64 × 64 sprite is 1024 pixels; the slack of 80 allows for pixels along the
    // edges of the sweep.
    EXPECT_NEAR(litTotal(), 32 * 32, 80);
}

TEST_F(VisualsPixelTest, BitmapGlyphsShowTheirPageColours) {
    Label* label = Label::createWithBMFont(visuals::kFixtures + "tiny.fnt", "AC");
    ASSERT_NE(label, nullptr);
    // With the anchor at the corner, the position is the label's lower left, and the glyph offsets
    // count from (10, 10).
    label->setAnchorPoint(Vec2());
    label->setPosition(10, 10);
    root_->addChild(label);
    render(root_);
    // A: red, 8 × 12 from (10, 12); C: blue, 8 × 8 from (19, 12).
    EXPECT_TRUE(near(pixel(13, 18), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(pixel(22, 15), Color4B(0, 0, 255, 255)));
    // An exact count, 96 + 64 = 160: a blurred edge or a stray pixel beside the glyphs would fail
    // it.
    EXPECT_EQ(litTotal(), 8 * 12 + 8 * 8);
}

}  // namespace
