// Sprites as drawn by the GLES backend: where they land, which way they face, their tint.
#include <gtest/gtest.h>

#include "RenderTestFixture.h"
#include "engine/actions/MoveBy.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"

using namespace eng;

namespace {

// Draws sprites through the fixture's backend and checks the result by reading single pixels back,
// so each expected number is a surface coordinate with y up. Most tests hang a sprite under root_,
// set its properties, call render() and then probe; nothing reaches the surface before that call.
// Table-driven tests empty root_ before each case and share one texture, which the fixture keeps
// alive until TearDown. The last test instead runs a scene through the director, because its
// action needs time to advance.
class SpritePixelTest : public RenderTest {
protected:
    // 32 × 8: left half red, right half green; the top row blue, so both axes show.
    Texture2D* markedTexture() {
        // Row 0 is the top of the image, so unflipped at 1:1 the blue line lands at offset 7 from
        // the sprite's bottom. Blue is tested first and spans the full width, leaving red and
        // green the other seven rows.
        return makeTexture(32, 8, [](int x, int y) { return y == 0 ? kBlue : (x < 16 ? kRed : kGreen); });
    }
    Sprite* addSprite(Texture2D* texture) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        root_->addChild(sprite);
        return sprite;
    }
    // The channels are summed as int, so they cannot wrap. One full channel (255) is enough, which
    // makes red, green and blue texels all count; alpha is ignored because the black clear colour
    // is itself opaque.
    static bool lit(const Color4B& c) { return c.r + c.g + c.b > 128; }
    // Something covers exactly [x0, x1) × [y0, y1): its corners lit, one pixel out black.
    void expectCovers(int x0, int y0, int x1, int y1) {
        // Needs at least one free pixel on every side: pixel() fails the test when asked for a
        // point off the surface. The interior is not sampled, so callers check colours there
        // themselves.
        EXPECT_TRUE(lit(pixel(x0, y0))) << "bottom-left corner";
        EXPECT_TRUE(lit(pixel(x1 - 1, y1 - 1))) << "top-right corner";
        EXPECT_TRUE(lit(pixel(x0, y1 - 1))) << "top-left corner";
        EXPECT_TRUE(lit(pixel(x1 - 1, y0))) << "bottom-right corner";
        EXPECT_TRUE(near(pixel(x0 - 1, y0), kBlack)) << "left of it";
        EXPECT_TRUE(near(pixel(x0, y0 - 1), kBlack)) << "below it";
        EXPECT_TRUE(near(pixel(x1, y1 - 1), kBlack)) << "right of it";
        EXPECT_TRUE(near(pixel(x1 - 1, y1), kBlack)) << "above it";
    }

};

TEST_F(SpritePixelTest, PositionAndAnchorPlaceTheQuad) {
    struct Case {
        Vec2 position, anchor;
        // position - anchor × 16 on each axis: for position (100, 90) and anchor (0.25, 0.75) that
        // is 100 - 4 = 96 and 90 - 12 = 78.
        int x0, y0;  // expected bottom-left pixel of a 16 × 16 sprite
    } cases[] = {
        {{40, 30}, {0.5f, 0.5f}, 32, 22},
        {{40, 30}, {0.0f, 0.0f}, 40, 30},
        {{40, 30}, {1.0f, 1.0f}, 24, 14},
        {{100, 90}, {0.25f, 0.75f}, 96, 78},
    };
    Texture2D* texture = makeSolidTexture(16, 16, kRed);
    for (const Case& c : cases) {
        // A sprite left from the previous case would add to the red count below.
        root_->removeAllChildren();
        Sprite* sprite = addSprite(texture);
        sprite->setAnchorPoint(c.anchor);
        sprite->setPosition(c.position);
        render(root_);
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor.x << "," << c.anchor.y);
        expectCovers(c.x0, c.y0, c.x0 + 16, c.y0 + 16);
        EXPECT_TRUE(near(pixel(c.x0 + 8, c.y0 + 8), kRed));
        // The count spans the whole surface, so it catches stray or missing pixels that the corner
        // probes do not touch.
        EXPECT_EQ(countPixels(0, 0, 128, 128, [](const Color4B& p) { return p.r > 128; }), 16 * 16);
    }
}

TEST_F(SpritePixelTest, ImageIsUprightWithTopRowAtTheTop) {
    Sprite* sprite = addSprite(markedTexture());
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(10, 10));
    render(root_);
    EXPECT_TRUE(near(pixel(12, 12), kRed));    // left half
    EXPECT_TRUE(near(pixel(39, 12), kGreen));  // right half
    // The sprite covers rows 10 to 17, so 17 is its top line and 16 the first row below the blue.
    EXPECT_TRUE(near(pixel(12, 17), kBlue));   // the image's top row, the sprite's top line
    EXPECT_TRUE(near(pixel(12, 16), kRed));
    expectCovers(10, 10, 42, 18);
}

TEST_F(SpritePixelTest, RotationIsClockwiseAboutTheAnchor) {
    Sprite* sprite = addSprite(markedTexture());
    // The anchor is left at its default, and the probes expect a turn about the sprite's centre:
    // 48..79 × 60..67 becomes 60..67 × 48..79.
    sprite->setPosition(Vec2(64, 64));
    sprite->setRotation(90.0f);  // the left (red) end swings up
    render(root_);
    EXPECT_TRUE(near(pixel(62, 64 + 10), kRed));
    EXPECT_TRUE(near(pixel(62, 64 - 10), kGreen));
    // 8 wide, 32 tall now; the image's top row faces right.
    EXPECT_TRUE(near(pixel(67, 64 + 10), kBlue));
    EXPECT_TRUE(near(pixel(64 - 5, 64), kBlack));
    EXPECT_TRUE(near(pixel(64 + 4, 64), kBlack));
    EXPECT_TRUE(near(pixel(64, 64 + 17), kBlack));
    EXPECT_TRUE(near(pixel(64, 64 - 17), kBlack));
    // Blue counts as lit too, so all 256 texels must still be there after the turn.
    EXPECT_EQ(countPixels(0, 0, 128, 128, lit), 8 * 32);
}

TEST_F(SpritePixelTest, FlipsMirrorTheImageInPlace) {
    struct Case {
        bool flipX, flipY;
        Color4B left, right;  // at mid height
        int blueRow;          // row of the image's top line, from the sprite's bottom
    } cases[] = {
        {false, false, kRed, kGreen, 7},
        {true, false, kGreen, kRed, 7},
        {false, true, kRed, kGreen, 0},
        {true, true, kGreen, kRed, 0},
    };
    Texture2D* texture = markedTexture();
    for (const Case& c : cases) {
        root_->removeAllChildren();
        Sprite* sprite = addSprite(texture);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(Vec2(20, 20));
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        render(root_);
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        // Follows the same image row, the fifth from the top, in both orientations: 20 + 7 - 4 =
        // 23 upright, 20 + 4 = 24 flipped. Neither is the blue line.
        const int mid = c.blueRow == 7 ? 23 : 24;
        EXPECT_TRUE(near(pixel(22, mid), c.left));
        EXPECT_TRUE(near(pixel(49, mid), c.right));
        EXPECT_TRUE(near(pixel(30, 20 + c.blueRow), kBlue));
        // With the anchor in the corner, mirroring about the anchor instead of within the quad
        // would move the sprite off this rectangle.
        expectCovers(20, 20, 52, 28);
    }
}

TEST_F(SpritePixelTest, ColourTintsAndOpacityBlendsOverTheBackground) {
    struct Case {
        Color3B color;
        uint8_t opacity;
        Color4B background;
        // Tint × opacity plus background × (1 - opacity): red at 64 over blue gives 255 × 64/255 =
        // 64 red and 255 × 191/255 = 191 blue.
        Color4B expected;
    } cases[] = {
        {Color3B(255, 255, 255), 255, kBlack, kWhite},
        {Color3B(0, 255, 0), 255, kBlack, kGreen},
        {Color3B(255, 128, 0), 255, kBlack, Color4B(255, 128, 0, 255)},
        {Color3B(255, 255, 255), 128, kBlack, Color4B(128, 128, 128, 255)},
        {Color3B(255, 0, 0), 64, kBlue, Color4B(64, 0, 191, 255)},
        {Color3B(255, 255, 255), 0, kBlue, kBlue},
    };
    Texture2D* texture = makeSolidTexture(16, 16, kWhite);
    for (const Case& c : cases) {
        root_->removeAllChildren();
        Sprite* sprite = addSprite(texture);
        sprite->setPosition(Vec2(64, 64));
        sprite->setColor(c.color);
        sprite->setOpacity(c.opacity);
        render(root_, Color4F(c.background));
        SCOPED_TRACE(testing::Message() << "opacity " << int(c.opacity));
        EXPECT_TRUE(nearRGB(pixel(64, 64), c.expected)) << int(pixel(64, 64).r) << " " << int(pixel(64, 64).g)
                                                        << " " << int(pixel(64, 64).b);
        // The sprite covers 56..71 on both axes, so this point must keep the clear colour.
        EXPECT_TRUE(nearRGB(pixel(10, 10), c.background));
    }
}

TEST_F(SpritePixelTest, TranslucentTexelsBlendPremultiplied) {
    // A half-covered texel, stored premultiplied: (128, 0, 0, 128) over blue.
    Sprite* sprite = addSprite(makeSolidTexture(16, 16, Color4B(128, 0, 0, 128)));
    sprite->setPosition(Vec2(64, 64));
    render(root_, Color4F(kBlue));
    // Red is added as stored and blue keeps 127/255 of itself. Multiplying by alpha a second time
    // would leave red near 64.
    EXPECT_TRUE(nearRGB(pixel(64, 64), Color4B(128, 0, 127, 255)));
}

TEST_F(SpritePixelTest, ParentTransformsCarryToChildren) {
    Node* parent = Node::create();
    parent->setPosition(Vec2(60, 40));
    parent->setScale(2.0f);
    root_->addChild(parent);
    Sprite* sprite = Sprite::createWithTexture(makeSolidTexture(8, 8, kGreen));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(5, 5));
    parent->addChild(sprite);
    render(root_);
    // The parent's scale applies to the child's offset as well as its size: 60 + 2 × 5 = 70 and 40
    // + 2 × 5 = 50, with 8 × 2 = 16 pixels a side.
    expectCovers(70, 50, 86, 66);
    EXPECT_TRUE(near(pixel(78, 58), kGreen));
}

TEST_F(SpritePixelTest, ActionsMoveTheSpriteOnScreen) {
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(makeSolidTexture(8, 8, kGreen));
    sprite->setPosition(Vec2(20, 64));
    scene->addChild(sprite);
    sprite->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    runFrames(scene, 1);
    // One frame of 1/60 s is worth at most one pixel of the 60, so the 8-pixel sprite still covers
    // its starting point.
    EXPECT_TRUE(near(pixel(20, 64), kGreen));
    // The scene is already running, so runFrames only steps it and the action carries on from
    // where it was.
    runFrames(scene, 60);  // a second later
    EXPECT_TRUE(near(pixel(20, 64), kBlack));
    EXPECT_TRUE(near(pixel(80, 64), kGreen));
    // Centred on 80 the sprite ends at column 83, so a lit pixel here would mean it ran past its
    // target.
    EXPECT_TRUE(near(pixel(85, 64), kBlack));
}

}  // namespace
