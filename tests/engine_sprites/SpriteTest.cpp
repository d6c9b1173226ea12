// Sprite quads as the renderer receives them: world positions, texture coordinates of
// plain, rotated and trimmed frames, flips, colours, blends, and batching of runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"
#include "LogCapture.h"

using namespace eng;

namespace {

// Ends in a slash because the tests append bare file names to it.
const std::string kAtlasDir = TEST_FIXTURES_DIR "/atlas/";

// Declared in the order of a quad's four vertices, so a braced list reads the same way as the
// vertex array.
struct Corners {
    Vec2 bl, br, tl, tr;
};

// Each array holds one value per vertex, in the same order as Corners: all four u first, then all
// four v. v is 0 at the texture's top row and grows downward.
struct UVs {
    float u[4], v[4];
};

// Tests hang sprites under root_, draw them through the fixture's own renderer_ and inspect the
// resulting frame, so no window or real backend is involved. Caches, pool and Director are shared
// by the whole process, which is why TearDown has to reset them.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = Node::create();
        // The test's own reference keeps the root alive when a test clears the autorelease pool
        // halfway, as DestroyedTexturesAreReportedToTheBackend does.
        root_->retain();
    }
    // The scene goes first and the pool next, so that nodes and their references are let go before
    // the caches are destroyed. The scale factor is put back because
    // ContentScaleTurnsPixelsIntoPoints changes it for the whole process.
    void TearDown() override {
        root_->release();
        AutoreleasePool::getInstance().clear();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        Director::getInstance()->setContentScaleFactor(1.0f);
    }

    // An 8 × 4 pixel texture owned by the test.
    RefPtr<Texture2D> makeTexture(bool premultiplied = true, int w = 8, int h = 4) {
        const std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithData(pixels.data(), w, h, premultiplied, 1.0f));
        RefPtr<Texture2D> held(texture);
        // The new object starts with one reference and RefPtr has added its own. Dropping the
        // first leaves the returned pointer as sole owner; without this the texture would never be
        // destroyed.
        texture->release();
        return held;
    }

    // Each call starts a new frame and walks the tree from an identity transform. The reference
    // belongs to renderer_, so the next call replaces what it shows, and vertex pointers taken
    // earlier must be fetched again.
    const RenderFrame& render() {
        renderer_.beginFrame();
        root_->visit(&renderer_, AffineTransform::identity(), 0);
        return renderer_.getFrame();
    }

    // The quad of the one sprite drawn.
    const Vertex* onlyQuad() {
        const RenderFrame& frame = render();
        EXPECT_EQ(frame.vertices.size(), 4u);
        EXPECT_EQ(frame.batches.size(), 1u);
        // Gives null unless there are exactly four vertices, so expectCorners and expectUVs can
        // report the problem instead of reading past the end.
        return frame.vertices.size() == 4 ? frame.vertices.data() : nullptr;
    }

    Node* root_ = nullptr;
    // Separate from the Director's renderer, which DestroyedTexturesAreReportedToTheBackend uses
    // instead.
    Renderer renderer_;
};

void expectCorners(const Vertex* q, const Corners& c) {
    // A failed ASSERT leaves only this helper. The calling test goes on with its next line.
    ASSERT_NE(q, nullptr);
    const Vec2 expected[4] = {c.bl, c.br, c.tl, c.tr};
    const char* names[4] = {"bottom-left", "bottom-right", "top-left", "top-right"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        // The tolerance absorbs the rounding of rotated corners, where the cosine of 90 degrees is
        // not exactly 0 in floating point.
        EXPECT_NEAR(q[i].position.x, expected[i].x, 1e-4f);
        EXPECT_NEAR(q[i].position.y, expected[i].y, 1e-4f);
    }
}

void expectUVs(const Vertex* q, const UVs& uv) {
    ASSERT_NE(q, nullptr);
    const char* names[4] = {"bottom-left", "bottom-right", "top-left", "top-right"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_FLOAT_EQ(q[i].u, uv.u[i]);
        EXPECT_FLOAT_EQ(q[i].v, uv.v[i]);
    }
}

}  // namespace

TEST_F(SpriteTest, WorldVerticesFollowTheNodeTransform) {
    RefPtr<Texture2D> texture = makeTexture();
    struct Case {
        const char* name;
        Vec2 position;
        Vec2 anchor;
        float scale;
        float rotation;
        Vec2 parentPosition;
        Corners expected;
    };
    // For an 8 × 4 sprite at (100, 50), the centred anchor takes off (4, 2) and starts the quad at
    // (96, 48); at scale 2 it takes off (8, 4) and starts at (92, 46). Turned 90 clockwise, the
    // width (8, 0) becomes (0, -8), so the bottom-right corner lands on (100, 42).
    const Case cases[] = {
        {"centred anchor", {100, 50}, {0.5f, 0.5f}, 1, 0, {0, 0}, {{96, 48}, {104, 48}, {96, 52}, {104, 52}}},
        {"corner anchor", {100, 50}, {0, 0}, 1, 0, {0, 0}, {{100, 50}, {108, 50}, {100, 54}, {108, 54}}},
        {"scaled", {100, 50}, {0.5f, 0.5f}, 2, 0, {0, 0}, {{92, 46}, {108, 46}, {92, 54}, {108, 54}}},
        // Clockwise: the right edge turns downward.
        {"rotated 90", {100, 50}, {0, 0}, 1, 90, {0, 0}, {{100, 50}, {100, 42}, {104, 50}, {104, 42}}},
        {"in a moved parent", {0, 0}, {0, 0}, 1, 0, {10, 20}, {{10, 20}, {18, 20}, {10, 24}, {18, 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setPosition(c.parentPosition);
        root_->addChild(parent);
        Sprite* sprite = Sprite::createWithTexture(texture.get());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(8, 4));
        sprite->setPosition(c.position);
        sprite->setAnchorPoint(c.anchor);
        sprite->setScale(c.scale);
        sprite->setRotation(c.rotation);
        parent->addChild(sprite);
        expectCorners(onlyQuad(), c.expected);
        // Empties the scene for the next case, since onlyQuad expects a single sprite.
        root_->removeAllChildren();
    }
}

// Checks both the sprite's own settings and what arrives in the batch, so a default that never
// reaches the renderer is noticed too.
TEST_F(SpriteTest, DefaultsToCentreAnchorAndPremultipliedBlend) {
    RefPtr<Texture2D> texture = makeTexture();
    Sprite* sprite = Sprite::createWithTexture(texture.get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::alphaPremultiplied());
    root_->addChild(sprite);
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].texture, texture.get());
    EXPECT_EQ(frame.batches[0].shader, ShaderKind::PositionTextureColor);
    EXPECT_EQ(frame.batches[0].blend, BlendFunc::alphaPremultiplied());
    // Two triangles of three indices each, drawn from four vertices.
    EXPECT_EQ(frame.batches[0].indexCount, 6u);
}

TEST_F(SpriteTest, SubRectangleAndFlipsMapTextureCoordinates) {
    RefPtr<Texture2D> texture = makeTexture();  // 8 × 4
    // The right half: u 0.5..1, v 0 (top row) .. 1.
    Sprite* sprite = Sprite::createWithTexture(texture.get(), Rect(4, 0, 4, 4));
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    root_->addChild(sprite);
    struct Case {
        const char* name;
        bool flipX, flipY;
        UVs uv;  // bl, br, tl, tr
    };
    // A horizontal flip swaps u between left and right, a vertical one swaps v between bottom and
    // top. For x, bl, br, tl, tr go from 0.5, 1, 0.5, 1 to 1, 0.5, 1, 0.5.
    const Case cases[] = {
        {"plain", false, false, {{0.5f, 1, 0.5f, 1}, {1, 1, 0, 0}}},
        {"flipped x", true, false, {{1, 0.5f, 1, 0.5f}, {1, 1, 0, 0}}},
        {"flipped y", false, true, {{0.5f, 1, 0.5f, 1}, {0, 0, 1, 1}}},
        {"flipped both", true, true, {{1, 0.5f, 1, 0.5f}, {0, 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same sprite serves every case, so both flags are set each time, including back to
        // false.
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        EXPECT_EQ(sprite->isFlippedX(), c.flipX);
        EXPECT_EQ(sprite->isFlippedY(), c.flipY);
        const Vertex* q = onlyQuad();
        expectUVs(q, c.uv);
        // Flipping mirrors the image, never the node's quad.
        expectCorners(q, {{0, 0}, {4, 0}, {0, 4}, {4, 4}});
    }
}

TEST_F(SpriteTest, ColourAndOpacityArePremultipliedForPremultipliedTextures) {
    struct Case {
        const char* name;
        bool premultiplied;
        Color4B expected;
        BlendFunc blend;
    };
    // Opacity 128 scales the colour for a premultiplied texture: 200, 100, 50 become 100, 50, 25.
    // For a straight one it goes into alpha alone, and the blend does the multiplying.
    const Case cases[] = {
        {"premultiplied", true, {100, 50, 25, 128}, BlendFunc::alphaPremultiplied()},
        {"straight", false, {200, 100, 50, 128}, BlendFunc::alphaNonPremultiplied()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Texture2D> texture = makeTexture(c.premultiplied);
        Sprite* sprite = Sprite::createWithTexture(texture.get());
        sprite->setColor(Color3B(200, 100, 50));
        sprite->setOpacity(128);
        root_->addChild(sprite);
        const RenderFrame& frame = render();
        ASSERT_EQ(frame.vertices.size(), 4u);
        for (const Vertex& v : frame.vertices) EXPECT_EQ(v.color, c.expected);
        EXPECT_EQ(frame.batches[0].blend, c.blend);
        root_->removeAllChildren();
    }
}

// The opacity is set on the parent after the sprite has joined it, so the change has to travel
// down to an existing child and into its vertices.
TEST_F(SpriteTest, CascadedOpacityReachesTheVertices) {
    RefPtr<Texture2D> texture = makeTexture();
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    root_->addChild(parent);
    Sprite* sprite = Sprite::createWithTexture(texture.get());
    parent->addChild(sprite);
    parent->setOpacity(0);
    const Vertex* q = onlyQuad();
    ASSERT_NE(q, nullptr);
    // A fully transparent sprite still sends its quad. All four channels are 0 because the colour
    // is premultiplied.
    EXPECT_EQ(q[0].color, Color4B(0, 0, 0, 0));
    parent->setOpacity(255);
    // Draws again and takes a new pointer, as the earlier one belongs to the previous frame.
    q = onlyQuad();
    EXPECT_EQ(q[0].color, Color4B(255, 255, 255, 255));
}

// The blend follows the texture's alpha kind in both directions until setBlendFunc is called;
// after that, a texture change leaves it alone.
TEST_F(SpriteTest, ExplicitBlendSurvivesATextureChange) {
    RefPtr<Texture2D> premultiplied = makeTexture(true);
    RefPtr<Texture2D> straight = makeTexture(false);
    Sprite* automatic = Sprite::createWithTexture(premultiplied.get());
    automatic->setTexture(straight.get());
    EXPECT_EQ(automatic->getBlendFunc(), BlendFunc::alphaNonPremultiplied());
    automatic->setTexture(premultiplied.get());
    EXPECT_EQ(automatic->getBlendFunc(), BlendFunc::alphaPremultiplied());

    Sprite* additive = Sprite::createWithTexture(premultiplied.get());
    additive->setBlendFunc(BlendFunc::additive());
    additive->setTexture(straight.get());
    EXPECT_EQ(additive->getBlendFunc(), BlendFunc::additive());
}

TEST_F(SpriteTest, RotatedAndTrimmedFramesFromTheAtlas) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    // How the trimmed quad comes about: 2 × 2 centred in 6 × 6 starts at (2, 2), and the offset
    // (1, -1) moves it to (3, 1). Flipped, the offset's x becomes -1 and the quad starts at (1,
    // 1).
    struct Case {
        const char* frame;
        bool flipX;
        Size contentSize;
        Corners quad;  // node space (anchor at the origin)
        // Texels divided by 16 and 8: "trimmed" has u from 8 / 16 = 0.5 to 10 / 16 = 0.625. In
        // "rotated" the sprite's width runs along v, so a horizontal flip swaps v values and
        // leaves u alone.
        UVs uv;
    };
    // Texture 16 × 8. "rotated" covers texels x 4..6, y 0..4 (stored turned clockwise);
    // "trimmed" is 2 × 2 at (8, 0), offset (1, -1) inside a 6 × 6 original.
    const Case cases[] = {
        {"normal", false, {4, 4}, {{0, 0}, {4, 0}, {0, 4}, {4, 4}}, {{0, 0.25f, 0, 0.25f}, {0.5f, 0.5f, 0, 0}}},
        {"rotated", false, {4, 2}, {{0, 0}, {4, 0}, {0, 2}, {4, 2}},
         {{0.25f, 0.25f, 0.375f, 0.375f}, {0, 0.5f, 0, 0.5f}}},
        {"rotated", true, {4, 2}, {{0, 0}, {4, 0}, {0, 2}, {4, 2}},
         {{0.25f, 0.25f, 0.375f, 0.375f}, {0.5f, 0, 0.5f, 0}}},
        {"trimmed", false, {6, 6}, {{3, 1}, {5, 1}, {3, 3}, {5, 3}}, {{0.5f, 0.625f, 0.5f, 0.625f}, {0.25f, 0.25f, 0, 0}}},
        // Flipping mirrors the trim offset too.
        {"trimmed", true, {6, 6}, {{1, 1}, {3, 1}, {1, 3}, {3, 3}}, {{0.625f, 0.5f, 0.625f, 0.5f}, {0.25f, 0.25f, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + (c.flipX ? " flipped" : ""));
        Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(sprite, nullptr);
        // With the anchor and position at zero, world coordinates equal node coordinates, which is
        // how the expected quads are written.
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setFlippedX(c.flipX);
        EXPECT_EQ(sprite->getContentSize(), c.contentSize);
        root_->addChild(sprite);
        const Vertex* q = onlyQuad();
        expectCorners(q, c.quad);
        expectUVs(q, c.uv);
        root_->removeAllChildren();
    }
}

TEST_F(SpriteTest, FramesSwapAndReportWhatIsShown) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile(kAtlasDir + "plain.plist"));
    SpriteFrame* normal = cache->getSpriteFrameByName("normal");
    SpriteFrame* trimmed = cache->getSpriteFrameByName("trimmed");
    SpriteFrame* plain = cache->getSpriteFrameByName("plain-a");

    Sprite* sprite = Sprite::createWithSpriteFrame(normal);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(normal));
    EXPECT_EQ(sprite->getSpriteFrame(), normal);

    sprite->setSpriteFrame("trimmed");
    EXPECT_TRUE(sprite->isFrameDisplayed(trimmed));
    EXPECT_FALSE(sprite->isFrameDisplayed(normal));
    // The size is that of the untrimmed original, not of the 2 × 2 texels that are drawn.
    EXPECT_EQ(sprite->getContentSize(), Size(6, 6));

    sprite->setSpriteFrame(plain);  // another atlas: the texture follows
    EXPECT_EQ(sprite->getTexture(), plain->getTexture());
    EXPECT_TRUE(sprite->isFrameDisplayed(plain));

    {
        LogCapture logs;  // a missing name leaves the sprite alone
        sprite->setSpriteFrame("no-such-frame");
        EXPECT_EQ(logs.lines.size(), 1u);
        EXPECT_TRUE(sprite->isFrameDisplayed(plain));
        // The cast picks the frame overload rather than the one taking a name. The log count was
        // checked before this call, so the null case only has to leave the shown frame in place.
        sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
        EXPECT_TRUE(sprite->isFrameDisplayed(plain));
    }

    // A sprite made from a texture rectangle still answers with a matching frame.
    Sprite* fromRect = Sprite::createWithTexture(normal->getTexture(), Rect(8, 0, 2, 2));
    // No frame was ever given to this sprite, so it has to produce one from its texture and
    // rectangle. The frame must be good enough to build another sprite from, as the last lines
    // check.
    SpriteFrame* made = fromRect->getSpriteFrame();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getRect(), Rect(8, 0, 2, 2));
    EXPECT_TRUE(fromRect->isFrameDisplayed(made));
    Sprite* other = Sprite::createWithSpriteFrame(made);
    EXPECT_EQ(other->getContentSize(), Size(2, 2));
}

TEST_F(SpriteTest, MissingImagesAndFramesGiveNull) {
    LogCapture logs;
    EXPECT_EQ(Sprite::create(kAtlasDir + "missing.png"), nullptr);
    EXPECT_EQ(Sprite::create(kAtlasDir + "truncated.png", Rect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-such-frame"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    // One line for each of the five failed calls above: two files, one frame name, one null frame
    // and one null texture.
    EXPECT_EQ(logs.lines.size(), 5u);

    Sprite* fromFile = Sprite::create(kAtlasDir + "sheet.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getContentSize(), Size(16, 8));
    Sprite* part = Sprite::create(kAtlasDir + "sheet.png", Rect(0, 0, 4, 4));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), Size(4, 4));
    // Both sprites come from the same path and must share one texture object, or sprites cut from
    // one image could not be batched together.
    EXPECT_EQ(part->getTexture(), fromFile->getTexture());

    // An empty sprite draws nothing until it gets a texture.
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    root_->addChild(empty);
    EXPECT_TRUE(render().batches.empty());
    empty->setTexture(kAtlasDir + "plain.png");
    // Setting a texture on an empty sprite also gives it the whole image as its rectangle, so it
    // has a size at once.
    EXPECT_EQ(empty->getContentSize(), Size(16, 8));
    EXPECT_EQ(render().batches.size(), 1u);
}

TEST_F(SpriteTest, SpritesOfOneAtlasInARowMakeOneBatch) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlasDir + "plain.plist"));
    const char* names[] = {"normal", "rotated", "trimmed"};
    // The three frames take turns, yet all lie in one texture with one blend, so changing the
    // rectangle must not start a new batch.
    for (int i = 0; i < 30; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(names[i % 3]);
        sprite->setPosition(Vec2(i * 5.0f, 0));
        root_->addChild(sprite);
    }
    const RenderFrame& frame = render();
    EXPECT_EQ(frame.countDrawCalls(), 1u);
    EXPECT_EQ(frame.vertices.size(), 30u * 4u);
    // One batch holds all 30 quads: 120 vertices and 180 indices.
    EXPECT_EQ(frame.batches[0].indexCount, 30u * 6u);
}

TEST_F(SpriteTest, AlternatingAtlasesMakeOneBatchPerRun) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile(kAtlasDir + "plain.plist"));
    // Runs: sheet ×2, plain ×3, sheet ×1, plain ×1.
    const char* order[] = {"normal", "trimmed", "plain-a", "plain-a", "plain-a", "rotated", "plain-a"};
    // Children are drawn in the order added. Quads merge only with the batch directly before them,
    // as reordering could change what covers what.
    for (const char* name : order) root_->addChild(Sprite::createWithSpriteFrameName(name));
    const RenderFrame& frame = render();
    // Has to stop the test on failure, because the loop below indexes four batches.
    ASSERT_EQ(frame.countDrawCalls(), 4u);
    const unsigned expectedQuads[] = {2, 3, 1, 1};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(frame.batches[i].indexCount, expectedQuads[i] * 6u);
    EXPECT_EQ(frame.batches[0].texture, cache->getSpriteFrameByName("normal")->getTexture());
    EXPECT_EQ(frame.batches[1].texture, cache->getSpriteFrameByName("plain-a")->getTexture());

    // A different blend also splits a run of one texture.
    root_->removeAllChildren();
    for (int i = 0; i < 3; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName("normal");
        // Only the middle one differs, and it parts the two outer sprites, which could otherwise
        // have shared a batch: three draws for three sprites.
        if (i == 1) sprite->setBlendFunc(BlendFunc::additive());
        root_->addChild(sprite);
    }
    EXPECT_EQ(render().countDrawCalls(), 3u);
}

TEST_F(SpriteTest, ContentScaleTurnsPixelsIntoPoints) {
    // Set before the atlas is loaded, so that the texture and its frames are all measured at
    // factor 2.
    Director::getInstance()->setContentScaleFactor(2.0f);
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    SpriteFrame* trimmed = SpriteFrameCache::getInstance()->getSpriteFrameByName("trimmed");
    ASSERT_NE(trimmed, nullptr);
    // Everything in points is half the pixel value: the 16 × 8 texture becomes 8 × 4, the
    // rectangle (8, 0, 2, 2) becomes (4, 0, 1, 1), and the offset and original size halve with
    // them.
    EXPECT_EQ(trimmed->getTexture()->getContentSize(), Size(8, 4));
    EXPECT_EQ(trimmed->getRect(), Rect(4, 0, 1, 1));
    EXPECT_EQ(trimmed->getOffset(), Vec2(0.5f, -0.5f));
    EXPECT_EQ(trimmed->getOriginalSize(), Size(3, 3));

    Sprite* sprite = Sprite::createWithSpriteFrame(trimmed);
    sprite->setAnchorPoint(Vec2(0, 0));
    EXPECT_EQ(sprite->getContentSize(), Size(3, 3));
    root_->addChild(sprite);
    const Vertex* q = onlyQuad();
    // Same texels as at scale 1, half the size on screen.
    expectCorners(q, {{1.5f, 0.5f}, {2.5f, 0.5f}, {1.5f, 1.5f}, {2.5f, 1.5f}});
    // Rectangle and texture shrink together, so the ratios stay the same: 4 / 8 = 0.5 and 5 / 8 =
    // 0.625, as 8 / 16 and 10 / 16 were.
    expectUVs(q, {{0.5f, 0.625f, 0.5f, 0.625f}, {0.25f, 0.25f, 0, 0}});
}

namespace {

// Keeps only the addresses of destroyed textures. They serve for comparison and must not be
// dereferenced, because the objects are on their way out when they are reported.
struct RecordingBackend : RenderBackend {
    std::vector<Texture2D*> destroyed;
    void render(const RenderFrame&) override {}
    void textureDestroyed(Texture2D* texture) override { destroyed.push_back(texture); }
};

}  // namespace

TEST_F(SpriteTest, DestroyedTexturesAreReportedToTheBackend) {
    // The notice goes through the Director's renderer and not the fixture's, so the recording
    // backend has to be installed there.
    Renderer* renderer = Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    RenderBackend* previous = renderer->getBackend();
    RecordingBackend backend;
    renderer->setBackend(&backend);

    Texture2D* texture = TextureCache::getInstance()->addImage(kAtlasDir + "sheet.png");
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = Sprite::createWithTexture(texture);
    root_->addChild(sprite);
    // The references are dropped one holder at a time: first the cache, then the scene, and last
    // the autorelease pool. The texture may be reported only when no holder is left, and then
    // exactly once.
    TextureCache::getInstance()->removeAllTextures();
    EXPECT_TRUE(backend.destroyed.empty());  // the sprite still holds it
    root_->removeAllChildren();
    AutoreleasePool::getInstance().clear();
    ASSERT_EQ(backend.destroyed.size(), 1u);
    EXPECT_EQ(backend.destroyed[0], texture);

    // The recorder lives on this test's stack, so the renderer must not keep pointing to it after
    // the test ends.
    renderer->setBackend(previous);
}

// A rectangle alone is enough to draw: the sprite then uses the shader without texture coordinates
// and the straight-alpha blend. This differs from the sprite without texture or rectangle in
// MissingImagesAndFramesGiveNull, which draws nothing.
TEST_F(SpriteTest, TexturelessSpriteWithARectDrawsAColouredQuad) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    sprite->setTextureRect(Rect(0, 0, 10, 6));
    sprite->setColor(Color3B(10, 20, 30));
    sprite->setOpacity(100);
    sprite->setPosition(Vec2(5, 3));
    root_->addChild(sprite);
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].texture, nullptr);
    EXPECT_EQ(frame.batches[0].shader, ShaderKind::PositionColor);
    EXPECT_EQ(frame.batches[0].blend, BlendFunc::alphaNonPremultiplied());
    EXPECT_EQ(frame.vertices[0].color, Color4B(10, 20, 30, 100));  // straight: no texture to match
    // The centre anchor takes half of 10 × 6 off the position (5, 3), so the quad starts at the
    // origin.
    expectCorners(frame.vertices.data(), {{0, 0}, {10, 0}, {0, 6}, {10, 6}});
}

// Off-screen culling against a 100 × 100 design rectangle (one point of margin): only a
// sprite whose turned and scaled quad lies wholly outside is left out.
TEST_F(SpriteTest, SpritesWhollyOutsideTheViewAreNotDrawn) {
    // Culling depends on this size; the other tests leave it unset.
    renderer_.setDesignSize(Size(100, 100));
    RefPtr<Texture2D> texture = makeTexture();  // 8 × 4, centre anchor
    struct Case {
        const char* name;
        Vec2 position;
        float scaleX, scaleY, rotation;
        bool drawn;
    };
    // With the margin the view spans -1 to 101. At x = -5 the flat quad covers -9 to -1 and just
    // touches it, so it is drawn; at -6 it ends at -2 and is not. Turned 45 degrees, the quad
    // reaches (4 + 2) × 0.707 = 4.24 from its centre, so from (-4, -4) it gets to 0.24. A negative
    // scale must count by its size, and squashing to 0.25 lifts the lower edge from 101 to 102.5.
    const Case cases[] = {
        {"inside", {50, 50}, 1, 1, 0, true},
        {"straddling the right edge", {103, 50}, 1, 1, 0, true},
        {"within the margin on the left", {-5, 50}, 1, 1, 0, true},
        {"left of the view", {-6, 50}, 1, 1, 0, false},
        {"right of the view", {106, 50}, 1, 1, 0, false},
        {"above the view", {50, 104}, 1, 1, 0, false},
        {"below the view", {50, -4}, 1, 1, 0, false},
        // Turned upright it is 8 high: it reaches up into the view.
        {"below but turned 90", {50, -4}, 1, 1, 90, true},
        // Turned, it is only 4 wide: out of the view where the flat one still reaches in.
        {"left and turned 90", {-3.5f, 50}, 1, 1, 90, false},
        {"left and flat", {-3.5f, 50}, 1, 1, 0, true},
        {"corner, turned 45", {-4, -4}, 1, 1, 45, true},
        {"left but scaled 3", {-10, 50}, 3, 1, 0, true},
        {"left, mirrored and scaled 3", {-10, 50}, -3, 1, 0, true},
        {"above, squashed", {50, 103}, 1, 0.25f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::createWithTexture(texture.get());
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(c.position);
        sprite->setScale(c.scaleX, c.scaleY);
        sprite->setRotation(c.rotation);
        root_->addChild(sprite);
        // A culled sprite must send no vertices at all, rather than a quad that cannot be seen.
        EXPECT_EQ(render().vertices.size(), c.drawn ? 4u : 0u);
        root_->removeAllChildren();
    }
}

TEST_F(SpriteTest, CulledSpritesComeBackWithTheirParent) {
    renderer_.setDesignSize(Size(100, 100));
    RefPtr<Texture2D> texture = makeTexture();
    Node* parent = Node::create();
    root_->addChild(parent);
    Sprite* sprite = Sprite::createWithTexture(texture.get());
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(Vec2(10, 10));
    parent->addChild(sprite);
    EXPECT_EQ(render().vertices.size(), 4u);
    // Only the parent moves, so the check has to use the sprite's world position; its own (10, 10)
    // would still be in view.
    parent->setPosition(Vec2(-200, 0));
    EXPECT_EQ(render().vertices.size(), 0u);
    EXPECT_TRUE(render().batches.empty());
    // Back in view, with a new frame of the texture and a colour set while it was away.
    sprite->setTextureRect(Rect(0, 0, 4, 4));
    // Changes made while nothing is drawn must not be lost: the next visible frame has to show the
    // new rectangle, colour and position together.
    sprite->setColor(Color3B(10, 20, 30));
    parent->setPosition(Vec2(20, 0));
    // The parent's 20 plus the sprite's 10 puts the centre at (30, 10), and the 4 × 4 rectangle
    // reaches 2 to each side.
    expectCorners(onlyQuad(), {{28, 8}, {32, 8}, {28, 12}, {32, 12}});
    EXPECT_EQ(render().vertices[0].color, Color4B(10, 20, 30, 255));
    // Without a design size nothing is known to be outside.
    renderer_.setDesignSize(Size());
    parent->setPosition(Vec2(-200, 0));
    EXPECT_EQ(render().vertices.size(), 4u);
}

// The culling tests the quad as it is now: a flip that mirrors a trimmed frame's offset or a
// wider rectangle brings a sprite just right of the view into it, and the frame takes it out.
TEST_F(SpriteTest, CullingFollowsTheQuadThroughFlipsAndNewRectangles) {
    renderer_.setDesignSize(Size(100, 100));
    RefPtr<Texture2D> texture = makeTexture();
    // 4 × 4 trimmed out of 8 × 4, sitting on the right half: x 4…8 in the node.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture.get(), Rect(0, 0, 4, 4), false, Vec2(2, 0), Size(8, 4));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(Vec2(104, 50));  // the node spans 100…108
    root_->addChild(sprite);
    EXPECT_EQ(render().vertices.size(), 0u) << "104…108 is past the margin";
    // The flip turns the offset from 2 to -2, which moves the quad from 104…108 to 100…104 and so
    // inside the margin that ends at 101. The node itself has not moved, so culling by its
    // position or size alone would miss this.
    sprite->setFlippedX(true);
    expectCorners(onlyQuad(), {{100, 48}, {104, 48}, {100, 52}, {104, 52}});
    sprite->setFlippedX(false);
    EXPECT_EQ(render().vertices.size(), 0u);
    // 12 wide around the same trim offset: x 0…12 in the node.
    sprite->setTextureRect(Rect(0, 0, 12, 4));
    expectCorners(onlyQuad(), {{100, 48}, {112, 48}, {100, 52}, {112, 52}});
    // Going back to the frame restores the narrow quad at 104…108, so the sprite must vanish again
    // although its position never changed.
    sprite->setSpriteFrame(frame);
    EXPECT_EQ(render().vertices.size(), 0u);
}

// The renderer drops the quads of labels, layers and the rest by their own corners.
TEST_F(SpriteTest, RendererDropsQuadsWhollyOutsideTheView) {
    renderer_.setDesignSize(Size(100, 100));
    struct Case {
        const char* name;
        Vec2 corners[4];  // bottom-left, bottom-right, top-left, top-right
        bool kept;
    };
    // "across the whole view" has all four corners outside and still fills the screen, so testing
    // corners one by one would wrongly drop it. A quad may go only when it lies wholly beyond one
    // side: "left" ends at -2, short of the margin at -1, and "above" begins at 102, past 101.
    const Case cases[] = {
        {"inside", {{10, 10}, {20, 10}, {10, 20}, {20, 20}}, true},
        {"left", {{-30, 10}, {-2, 10}, {-30, 20}, {-2, 20}}, false},
        {"above", {{10, 102}, {20, 102}, {10, 120}, {20, 120}}, false},
        // A diamond whose corners all lie outside but whose middle covers the corner.
        {"diamond over the corner", {{-5, 0}, {0, -5}, {0, 5}, {5, 0}}, true},
        {"across the whole view", {{-50, -50}, {150, -50}, {-50, 150}, {150, 150}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vertex quad[4];
        // Only the positions matter here; colours and texture coordinates play no part in the
        // decision.
        for (int i = 0; i < 4; ++i) quad[i].position = c.corners[i];
        renderer_.beginFrame();
        // Handed straight to the renderer with no sprite involved, so this exercises the
        // renderer's own check.
        renderer_.addQuad(nullptr, BlendFunc::alphaPremultiplied(), ShaderKind::PositionColor, quad);
        EXPECT_EQ(renderer_.getFrame().vertices.size(), c.kept ? 4u : 0u);
        // A dropped quad must not leave an empty batch behind, which would count as a draw call.
        EXPECT_EQ(renderer_.getFrame().batches.size(), c.kept ? 1u : 0u);
    }
}
