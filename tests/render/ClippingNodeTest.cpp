// Clipping nodes on the GLES backend: what the stencil lets through, with alpha
// thresholds, inverted, nested, and the commands they emit.
#include <gtest/gtest.h>

#include "RenderTestFixture.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"

using namespace eng;

namespace {

// Builds small node trees under the fixture's root, renders them to a 128 × 128 surface and judges
// the clipping by the pixels read back. Exact counts over the whole surface catch a wrong area,
// and single pixels on either side of an edge catch a shift. Stencil and content have different
// colours, so a stray colour tells which of the two was drawn. The last two tests look past the
// pixels: at the batches a render leaves in the renderer's frame, and at when a stencil starts and
// stops running.
bool isWhite(const Color4B& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool isGreen(const Color4B& c) { return c.g > 200 && c.r < 50 && c.b < 50; }
bool isRed(const Color4B& c) { return c.r > 200 && c.g < 50 && c.b < 50; }

class ClippingNodeTest : public RenderTest {
protected:
    // A stencil sprite covering [x, x + w) × [y, y + h) of its clipping node's space.
    Sprite* stencilRect(float x, float y, int w, int h, const Color4B& color = kRed) {
        Sprite* s = Sprite::createWithTexture(makeSolidTexture(w, h, color));
        // The corner is the anchor, so the position is where the rectangle starts: stencilRect(20,
        // 20, 40, 40) covers pixels 20 to 59 on both axes.
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(Vec2(x, y));
        return s;
    }
    // Fills the whole surface.
    LayerColor* fill(const Color4B& color) { return LayerColor::create(color, 128, 128); }
    // Looks at the whole surface, so content that escapes its clip raises the count even where no
    // single pixel is checked.
    int count(bool (*match)(const Color4B&)) const {
        return countPixels(0, 0, 128, 128, [match](const Color4B& c) { return match(c); });
    }

};

TEST_F(ClippingNodeTest, ShowsContentOnlyInsideTheStencil) {
    ClippingNode* clip = ClippingNode::create(stencilRect(20, 20, 40, 40));
    clip->addChild(fill(kWhite));
    root_->addChild(clip);
    render(root_);
    // The fill alone would give 16384 white pixels; the stencil leaves 1600. The count fixes the
    // area and the four points below fix its place: 20 and 59 are the first and last columns
    // inside, 19 and 60 the first ones outside.
    EXPECT_EQ(count(isWhite), 40 * 40);
    EXPECT_TRUE(near(pixel(20, 20), kWhite));
    EXPECT_TRUE(near(pixel(59, 59), kWhite));
    EXPECT_TRUE(near(pixel(19, 30), kBlack));
    EXPECT_TRUE(near(pixel(60, 30), kBlack));
    EXPECT_EQ(count(isRed), 0) << "the stencil itself is never seen";
    EXPECT_EQ(backend().getLastDrawCalls(), 2u);  // stencil, content
}

TEST_F(ClippingNodeTest, InvertedShowsContentOnlyOutside) {
    ClippingNode* clip = ClippingNode::create(stencilRect(20, 20, 40, 40));
    clip->setInverted(true);
    clip->addChild(fill(kWhite));
    root_->addChild(clip);
    render(root_);
    EXPECT_EQ(count(isWhite), 128 * 128 - 40 * 40);
    EXPECT_TRUE(near(pixel(30, 30), kBlack));
    EXPECT_TRUE(near(pixel(19, 30), kWhite));
}

TEST_F(ClippingNodeTest, AlphaThresholdKeepsOnlyStencilPixelsAboveIt) {
    // 40 × 40 stencil image: columns 0-19 opaque, 20-29 alpha 200 (0.78), 30-39 clear.
    Texture2D* texture = makeTexture(40, 40, [](int x, int) {
        // The colour channels equal the alpha in each band, which is how white looks once
        // premultiplied.
        if (x < 20) return Color4B(255, 255, 255, 255);
        if (x < 30) return Color4B(200, 200, 200, 200);
        return Color4B(0, 0, 0, 0);
    });
    // In the inverted case, columns still counts the stencil columns that pass the threshold, but
    // there they are the ones that hide the content.
    struct Case {
        float threshold;
        bool inverted;
        int columns;  // stencil columns that let the content through
    } cases[] = {
        {1.0f, false, 40},  // no alpha test: the whole quad clips
        {0.8f, false, 20},  // the button-shine setting: the translucent band is out
        {0.5f, false, 30},
        {0.0f, false, 30},  // anything not fully clear
        {0.8f, true, 20},
    };
    for (const Case& c : cases) {
        // The root is shared by the cases; content left from the 40-column case would add green to
        // the narrower ones after it.
        root_->removeAllChildren();
        Sprite* stencil = Sprite::createWithTexture(texture);
        stencil->setAnchorPoint(Vec2(0, 0));
        stencil->setPosition(Vec2(30, 30));
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        clip->addChild(fill(kGreen));
        root_->addChild(clip);
        render(root_);
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " inverted " << c.inverted);
        // Threshold 0.5 keeps 30 columns, so 1200 green pixels; 0.8 inverted hides 20 columns and
        // leaves 16384 - 800 = 15584.
        const int inside = c.columns * 40;
        EXPECT_EQ(count(isGreen), c.inverted ? 128 * 128 - inside : inside);
        // Checks both sides of the alpha edge in row 50, which lies inside the stencil's rows
        // 30-69. With 20 columns, x = 49 is the last that passes and x = 50 the first that fails.
        EXPECT_EQ(isGreen(pixel(30 + c.columns - 1, 50)), !c.inverted);
        // With all 40 columns passing, the next pixel is already outside the stencil image and
        // would show no alpha edge.
        if (c.columns < 40) {
            EXPECT_EQ(isGreen(pixel(30 + c.columns, 50)), c.inverted);
        }
        EXPECT_EQ(count(isWhite), 0) << "stencil pixels drawn";
    }
}

TEST_F(ClippingNodeTest, StencilMovesWithTheClippingNode) {
    ClippingNode* clip = ClippingNode::create(stencilRect(0, 0, 20, 10));
    clip->setPosition(Vec2(50, 70));
    // Content in the clipping node's space too: the fill starts at its origin.
    LayerColor* content = fill(kWhite);
    // Cancels the clipping node's own offset, so the fill covers the whole surface and the stencil
    // alone limits the white to [50, 70) × [70, 80).
    content->setPosition(Vec2(-50, -70));
    clip->addChild(content);
    root_->addChild(clip);
    render(root_);
    EXPECT_EQ(count(isWhite), 20 * 10);
    EXPECT_TRUE(near(pixel(50, 70), kWhite));
    EXPECT_TRUE(near(pixel(69, 79), kWhite));
    EXPECT_TRUE(near(pixel(49, 70), kBlack));
    clip->setPosition(Vec2(0, 0));
    content->setPosition(Vec2(0, 0));
    render(root_);
    EXPECT_TRUE(near(pixel(0, 0), kWhite));
    EXPECT_TRUE(near(pixel(50, 70), kBlack));
}

TEST_F(ClippingNodeTest, NestedClipsIntersectAndUnwindInOrder) {
    // outer [10,70)², inner [40,100)²; after the inner clip a strip drawn inside the outer
    // one only, after both a strip drawn unclipped.
    ClippingNode* outer = ClippingNode::create(stencilRect(10, 10, 60, 60));
    // The clipping nodes stay at the origin, so the inner stencil's numbers are surface
    // coordinates too, although it sits in the outer node's space.
    ClippingNode* inner = ClippingNode::create(stencilRect(40, 40, 60, 60));
    inner->addChild(fill(kWhite));
    outer->addChild(inner);
    Sprite* afterInner = Sprite::createWithTexture(makeSolidTexture(10, 128, kGreen));
    afterInner->setAnchorPoint(Vec2(0, 0));
    afterInner->setPosition(Vec2(10, 0));
    // Order 1 draws the strip after the inner clip. Its columns 10-19 lie outside the inner
    // stencil, so it would vanish if that clip were still on; the outer one cuts its 128 rows to
    // 60.
    outer->addChild(afterInner, 1);
    root_->addChild(outer);
    Sprite* afterOuter = Sprite::createWithTexture(makeSolidTexture(8, 128, kRed));
    afterOuter->setAnchorPoint(Vec2(0, 0));
    afterOuter->setPosition(Vec2(120, 0));
    // Columns 120-127 lie outside both stencils, so the full strip shows only if no clipping is
    // left over.
    root_->addChild(afterOuter, 1);
    render(root_);
    // The two squares share [40, 70)², 30 pixels a side.
    EXPECT_EQ(count(isWhite), 30 * 30);
    EXPECT_TRUE(near(pixel(40, 40), kWhite));
    EXPECT_TRUE(near(pixel(69, 69), kWhite));
    EXPECT_TRUE(near(pixel(70, 69), kBlack));  // in the inner stencil, out of the outer
    EXPECT_EQ(count(isGreen), 10 * 60);
    EXPECT_EQ(count(isRed), 8 * 128);
}

TEST_F(ClippingNodeTest, InvertedInsideNormalCutsAHole) {
    ClippingNode* outer = ClippingNode::create(stencilRect(10, 10, 60, 60));
    ClippingNode* inner = ClippingNode::create(stencilRect(40, 40, 60, 60));
    inner->setInverted(true);
    inner->addChild(fill(kWhite));
    outer->addChild(inner);
    root_->addChild(outer);
    render(root_);
    // The inner node lets through what is outside [40, 100)², but still only within the outer
    // square: 3600 - 900 = 2700.
    EXPECT_EQ(count(isWhite), 60 * 60 - 30 * 30);
    EXPECT_TRUE(near(pixel(20, 20), kWhite));
    EXPECT_TRUE(near(pixel(50, 50), kBlack));
}

TEST_F(ClippingNodeTest, SiblingClipsDoNotLeakIntoEachOther) {
    ClippingNode* left = ClippingNode::create(stencilRect(0, 0, 30, 128));
    left->addChild(fill(kWhite));
    ClippingNode* right = ClippingNode::create(stencilRect(100, 0, 28, 128));
    right->addChild(fill(kGreen));
    root_->addChild(left);
    root_->addChild(right);
    render(root_);
    // Were the left stencil's marks still valid for the right node, green would be drawn over
    // columns 0-29, spoiling both counts.
    EXPECT_EQ(count(isWhite), 30 * 128);
    EXPECT_EQ(count(isGreen), 28 * 128);
    render(root_);  // and again: the stencil starts clean every frame
    EXPECT_EQ(count(isWhite), 30 * 128);
}

TEST_F(ClippingNodeTest, WithoutAStencilNothingShowsUnlessInverted) {
    ClippingNode* clip = ClippingNode::create();
    clip->addChild(fill(kWhite));
    root_->addChild(clip);
    render(root_);
    EXPECT_EQ(count(isWhite), 0);
    clip->setInverted(true);
    render(root_);
    EXPECT_EQ(count(isWhite), 128 * 128);
    clip->setInverted(false);
    // The same node takes a stencil after it has already been rendered without one, and clips by
    // it from the next render.
    clip->setStencil(stencilRect(0, 0, 10, 10));
    render(root_);
    EXPECT_EQ(count(isWhite), 100);
}

TEST_F(ClippingNodeTest, DeeperThanTheStencilBitsClipsByTheOuterLevels) {
    const int bits = backend().getStencilBits();
    ASSERT_GE(bits, 1) << "the offscreen GL context has no stencil buffer";
    // Level k keeps x >= 4k; one level more than there are bits.
    Node* parent = root_;
    // Runs bits + 1 times, each node nested in the one before. With 8 bits that makes 9 levels,
    // the deepest with a stencil starting at x = 32.
    for (int k = 0; k <= bits; ++k) {
        ClippingNode* clip = ClippingNode::create(stencilRect(4.0f * k, 0, 128 - 4 * k, 128));
        parent->addChild(clip);
        parent = clip;
    }
    parent->addChild(fill(kWhite));
    render(root_);
    // The level too many does not clip, so the last one that counts is k = bits - 1. With 8 bits
    // the content starts at x = 28 and is 100 columns wide.
    EXPECT_EQ(count(isWhite), (128 - 4 * (bits - 1)) * 128);
}

// What the clipping node hands the renderer, independent of any backend.
TEST_F(ClippingNodeTest, EmitsBeginStencilContentChildrenEnd) {
    ClippingNode* clip = ClippingNode::create(stencilRect(0, 0, 4, 4));
    clip->setAlphaThreshold(0.8f);
    clip->setInverted(true);
    clip->addChild(fill(kWhite));
    root_->addChild(clip);
    render(root_);
    const RenderFrame& frame = Director::getInstance()->getRenderer()->getFrame();
    ASSERT_EQ(frame.batches.size(), 5u);
    EXPECT_EQ(frame.batches[0].kind, DrawBatch::Kind::StencilBegin);
    EXPECT_FLOAT_EQ(frame.batches[0].alphaThreshold, 0.8f);
    EXPECT_TRUE(frame.batches[0].inverted);
    EXPECT_EQ(frame.batches[1].kind, DrawBatch::Kind::Triangles);
    EXPECT_NE(frame.batches[1].texture, nullptr);  // the stencil sprite
    EXPECT_EQ(frame.batches[2].kind, DrawBatch::Kind::StencilContent);
    EXPECT_EQ(frame.batches[3].kind, DrawBatch::Kind::Triangles);
    EXPECT_EQ(frame.batches[3].texture, nullptr);  // the colour layer
    EXPECT_EQ(frame.batches[4].kind, DrawBatch::Kind::StencilEnd);
    // A threshold above the range is clamped to 1, the value that means no alpha test.
    clip->setAlphaThreshold(3.0f);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 1.0f);
}

TEST_F(ClippingNodeTest, StencilGetsTheLifeCycleOfItsClippingNode) {
    Scene* scene = Scene::create();
    // Held here because the clipping node lets go of this stencil at the swap below, and isRunning
    // is still asked afterwards.
    RefPtr<Sprite> stencil(stencilRect(0, 0, 4, 4));
    ClippingNode* clip = ClippingNode::create(stencil.get());
    EXPECT_FALSE(stencil->isRunning());
    scene->addChild(clip);
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(1.0f / 60.0f);
    EXPECT_TRUE(stencil->isRunning());
    RefPtr<Sprite> other(stencilRect(0, 0, 4, 4));
    // Swapping under a running node stops the old stencil and starts the new one at once, with no
    // main loop step in between.
    clip->setStencil(other.get());
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_TRUE(other->isRunning());
    clip->removeFromParent();
    EXPECT_FALSE(other->isRunning());
}

}  // namespace
