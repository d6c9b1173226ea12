// The GLES backend itself: colour layers, batching into draw calls, the design-to-viewport
// projection, blend modes, texture life, custom commands and frame capture.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RenderTestFixture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/TransitionScene.h"
#include "engine/sprites/Image.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/TextureCache.h"

using namespace eng;

namespace {

class GLESBackendTest : public RenderTest {};

TEST_F(GLESBackendTest, ColourLayerFillsTheWindowByDefault) {
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255));
    root_->addChild(layer);
    render(root_);
    EXPECT_EQ(countPixels(0, 0, 128, 128, [](const Color4B& c) { return RenderTest::near(c, kBlue); }), 128 * 128);
}

TEST_F(GLESBackendTest, ColourLayerOpacityAndSize) {
    struct Case {
        Color4B color;
        Size size;
        Color4B expected;
    } cases[] = {
        {Color4B(255, 0, 0, 255), Size(30, 20), kRed},
        {Color4B(255, 0, 0, 128), Size(30, 20), Color4B(128, 0, 0, 255)},
        {Color4B(255, 255, 255, 64), Size(30, 20), Color4B(64, 64, 64, 255)},
        {Color4B(255, 0, 0, 0), Size(30, 20), kBlack},
    };
    for (const Case& c : cases) {
        root_->removeAllChildren();
        LayerColor* layer = LayerColor::create(c.color, c.size.width, c.size.height);
        layer->setPosition(Vec2(10, 40));
        root_->addChild(layer);
        render(root_);
        SCOPED_TRACE(testing::Message() << "alpha " << int(c.color.a));
        EXPECT_TRUE(nearRGB(pixel(10, 40), c.expected));
        EXPECT_TRUE(nearRGB(pixel(39, 59), c.expected));
        EXPECT_TRUE(near(pixel(40, 59), kBlack));
        EXPECT_TRUE(near(pixel(39, 60), kBlack));
    }
}

TEST_F(GLESBackendTest, SpritesOfOneAtlasInARowTakeOneDrawCall) {
    Texture2D* atlasA = makeSolidTexture(16, 16, kRed);
    Texture2D* atlasB = makeSolidTexture(16, 16, kBlue);
    struct Case {
        const char* pattern;  // one letter per sprite, in draw order
        unsigned int drawCalls;
    } cases[] = {
        {"AAAAAAAAAAAAAAAAAAAA", 1},
        {"ABABABABAB", 10},
        {"AAABBBAA", 3},
        {"A", 1},
        {"", 0},
    };
    for (const Case& c : cases) {
        root_->removeAllChildren();
        int i = 0;
        for (const char* p = c.pattern; *p; ++p, ++i) {
            // Sprites of the same texture but from different nodes (and rectangles).
            Sprite* s = Sprite::createWithTexture(*p == 'A' ? atlasA : atlasB, Rect(0, 0, 8 + (i % 3) * 4, 8));
            s->setPosition(Vec2(6.0f + 6.0f * i, 64));
            root_->addChild(s);
        }
        render(root_);
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(backend().getLastDrawCalls(), c.drawCalls);
        EXPECT_EQ(Director::getInstance()->getRenderer()->getLastDrawCalls(), c.drawCalls);
    }
    // A different blend splits a run too.
    root_->removeAllChildren();
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::createWithTexture(atlasA);
        if (i == 1) s->setBlendFunc(BlendFunc::additive());
        root_->addChild(s);
    }
    render(root_);
    EXPECT_EQ(backend().getLastDrawCalls(), 3u);
}

TEST_F(GLESBackendTest, BlendModesMapToGL) {
    struct Case {
        BlendFunc blend;
        Color4B source;  // the sprite's texel, premultiplied
        Color4B expected;  // over a (0, 0, 255) background
    } cases[] = {
        {BlendFunc::alphaPremultiplied(), Color4B(128, 0, 0, 128), Color4B(128, 0, 127, 255)},
        {BlendFunc::additive(), Color4B(255, 0, 0, 255), Color4B(255, 0, 255, 255)},
        {BlendFunc::disable(), Color4B(128, 0, 0, 128), Color4B(128, 0, 0, 255)},
        {BlendFunc{BlendFactor::DstColor, BlendFactor::Zero}, Color4B(255, 255, 128, 255), Color4B(0, 0, 128, 255)},
    };
    for (const Case& c : cases) {
        root_->removeAllChildren();
        Sprite* s = Sprite::createWithTexture(makeSolidTexture(8, 8, c.source));
        s->setBlendFunc(c.blend);
        s->setPosition(Vec2(64, 64));
        root_->addChild(s);
        render(root_, Color4F(kBlue));
        const Color4B got = pixel(64, 64);
        EXPECT_TRUE(nearRGB(got, c.expected)) << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
}

// Straight-alpha pixels (a texture made without premultiplying) get the straight blend
// and land on the same colour as their premultiplied twin.
TEST_F(GLESBackendTest, StraightAndPremultipliedTexturesBlendAlike) {
    const std::vector<uint8_t> straight(8 * 8 * 4, 0);
    std::vector<uint8_t> texel = straight;
    for (size_t i = 0; i < texel.size(); i += 4) {
        texel[i] = 255;
        texel[i + 3] = 128;
    }
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(texel.data(), 8, 8, false, 1.0f));
    RefPtr<Texture2D> held(texture);
    texture->release();
    Sprite* a = Sprite::createWithTexture(texture);
    a->setPosition(Vec2(40, 64));
    Sprite* b = Sprite::createWithTexture(makeSolidTexture(8, 8, Color4B(128, 0, 0, 128)));
    b->setPosition(Vec2(80, 64));
    root_->addChild(a);
    root_->addChild(b);
    render(root_, Color4F(kBlue));
    EXPECT_TRUE(nearRGB(pixel(40, 64), pixel(80, 64), 2));
    EXPECT_TRUE(nearRGB(pixel(80, 64), Color4B(128, 0, 127, 255)));
    // Faded to half, both still agree.
    a->setOpacity(128);
    b->setOpacity(128);
    render(root_, Color4F(kBlue));
    EXPECT_TRUE(nearRGB(pixel(40, 64), pixel(80, 64), 2));
    EXPECT_TRUE(nearRGB(pixel(80, 64), Color4B(64, 0, 191, 255)));
    root_->removeAllChildren();
    AutoreleasePool::getInstance().clear();
    held.reset();
}

// Batches whose vertex colours are all opaque white skip the colour multiply: the same
// sprites drawn once in such a batch and once in a batch with one tinted sprite (which
// keeps the multiply) give the same bytes.
TEST_F(GLESBackendTest, WhiteBatchesDrawTheSameBytesWithoutTheColourMultiply) {
    const auto texels = [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 20), 90,
                       static_cast<uint8_t>((x + y) % 3 ? 255 : 120));
    };
    // Twins with the same pixels: a batch holds one texture.
    Texture2D* white = makeTexture(8, 8, texels);
    Texture2D* tinted = makeTexture(8, 8, texels);
    for (Texture2D* t : {white, tinted}) t->setAntiAliasTexParameters();
    root_->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 128, 64));
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 6; ++i) {
            Sprite* s = Sprite::createWithTexture(half ? tinted : white);
            s->setPosition(Vec2(64.0f * half + 6.5f * i + 14.2f, 20.7f + 4.1f * i));
            s->setRotation(23.0f * i);
            s->setScale(1.0f + 0.25f * i);
            root_->addChild(s);
        }
    }
    Sprite* tint = Sprite::createWithTexture(tinted);
    tint->setColor(Color3B(200, 255, 255));
    tint->setPosition(Vec2(100, 110));
    root_->addChild(tint);
    render(root_);
    std::vector<uint8_t> left, right;
    ASSERT_TRUE(backend().readPixels(0, 0, 64, 80, left));
    ASSERT_TRUE(backend().readPixels(64, 0, 64, 80, right));
    EXPECT_TRUE(left == right);
    EXPECT_NE(pixel(100, 110).r, pixel(36, 110).r);  // the tint shows
}

TEST_F(GLESBackendTest, DesignSizeMapsOntoTheViewportAndBarsStayBlack) {
    // A 64 × 32 design letterboxed into the 128 × 128 surface: rows 32-95.
    backend().setViewport(Rect(0, 32, 128, 64));
    LayerColor* layer = LayerColor::create(kWhite, 64, 32);
    root_->addChild(layer);
    LayerColor* corner = LayerColor::create(kRed, 8, 8);  // design (56, 24) to the top-right
    corner->setPosition(Vec2(56, 24));
    root_->addChild(corner);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->setClearColor(Color4F(0, 0, 1, 1));
    renderer->beginFrame();
    renderer->setDesignSize(Size(64, 32));
    root_->visit(renderer, AffineTransform::identity(), 0);
    renderer->endFrame();
    EXPECT_TRUE(near(pixel(0, 32), kWhite));
    EXPECT_TRUE(near(pixel(127, 95), kRed));
    EXPECT_TRUE(near(pixel(112, 80), kRed));  // design (56, 24) × 2, then + 32 rows
    EXPECT_TRUE(near(pixel(111, 80), kWhite));
    EXPECT_TRUE(near(pixel(64, 31), kBlack));
    EXPECT_TRUE(near(pixel(64, 96), kBlack));
    // Nothing drawn: the design area takes the clear colour, the bars stay black.
    renderer->beginFrame();
    renderer->endFrame();
    EXPECT_TRUE(near(pixel(64, 64), kBlue));
    EXPECT_TRUE(near(pixel(64, 10), kBlack));
}

TEST_F(GLESBackendTest, TexturesUploadOnFirstUseAndGoWhenTheEngineDropsThem) {
    EXPECT_EQ(backend().getUploadedTextureCount(), 0u);
    {
        auto* texture = new Texture2D();
        const std::vector<uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        ASSERT_TRUE(texture->initWithData(red.data(), 2, 2, true, 1.0f));
        Sprite* s = Sprite::createWithTexture(texture);
        texture->release();  // the sprite holds it now
        s->setScale(8.0f);
        s->setPosition(Vec2(64, 64));
        root_->addChild(s);
        render(root_);
        EXPECT_EQ(backend().getUploadedTextureCount(), 1u);
        EXPECT_TRUE(near(pixel(64, 64), kRed));
        // New pixels under the same texture are uploaded again.
        const std::vector<uint8_t> blue = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        ASSERT_TRUE(texture->initWithData(blue.data(), 2, 2, true, 1.0f));
        render(root_);
        EXPECT_TRUE(near(pixel(64, 64), kBlue));
        EXPECT_EQ(backend().getUploadedTextureCount(), 1u);
        root_->removeAllChildren();
    }
    AutoreleasePool::getInstance().clear();  // the sprite goes, and its texture with it
    EXPECT_EQ(backend().getUploadedTextureCount(), 0u);
}

// Screens for the texture release: only another kind of screen leaves textures behind.
class MenuScreen : public Scene {};
class RunScreen : public Scene {};
class GarageScreen : public Scene {};

template <class S>
S* screenShowing(Texture2D* texture) {
    S* screen = createAutoreleased<S>();
    if (texture) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setScale(16.0f);
        s->setPosition(Vec2(64, 64));
        screen->addChild(s);
    }
    return screen;
}

TEST_F(GLESBackendTest, TexturesOfAScreenLeftBehindAreReleasedAndReloadFromTheirFile) {
    // A 2×2 file of four colours, so a reload that got rows or channels wrong shows.
    const std::string path = testing::TempDir() + "/left_behind.png";
    const std::vector<uint8_t> file = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(Image::writePng(path, file.data(), 2, 2));
    Texture2D* fromFile = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(fromFile, nullptr);
    fromFile->setAliasTexParameters();
    Texture2D* madeHere = makeSolidTexture(2, 2, kBlue);  // no file to come back from
    // Decoded ahead for a screen that does not come yet.
    const std::string ahead = testing::TempDir() + "/decoded_ahead.png";
    ASSERT_TRUE(Image::writePng(ahead, file.data(), 2, 2));
    Texture2D* waiting = TextureCache::getInstance()->addImage(ahead);
    ASSERT_NE(waiting, nullptr);
    waiting->setAliasTexParameters();
    EXPECT_FALSE(waiting->getPixelData().empty());
    const auto quadrants = [this] {
        return std::vector<bool>{near(pixel(56, 72), kRed), near(pixel(72, 72), kGreen), near(pixel(56, 56), kBlue),
                                 near(pixel(72, 56), kWhite)};
    };

    runFrames(screenShowing<MenuScreen>(fromFile), 2);
    EXPECT_EQ(quadrants(), std::vector<bool>(4, true));
    EXPECT_TRUE(fromFile->getPixelData().empty());  // GL holds the only copy
    // A restarted screen of the same kind keeps them, even when it draws something else.
    runFrames(screenShowing<MenuScreen>(madeHere), Director::kScreenSettleFrames + 2);
    EXPECT_EQ(backend().getUploadedTextureCount(), 2u);
    // Another kind of screen: kept until it has settled, then only what it draws stays.
    runFrames(screenShowing<RunScreen>(madeHere), Director::kScreenSettleFrames - 2);
    EXPECT_EQ(backend().getUploadedTextureCount(), 2u);
    runFrames(nullptr, 4);
    EXPECT_EQ(backend().getUploadedTextureCount(), 1u);
    EXPECT_TRUE(waiting->getPixelData().empty());
    EXPECT_TRUE(near(pixel(64, 64), kBlue));
    // Wanted again: decoded from the file and drawn as before.
    runFrames(screenShowing<MenuScreen>(fromFile), 1);
    EXPECT_EQ(quadrants(), std::vector<bool>(4, true));
    EXPECT_EQ(backend().getUploadedTextureCount(), 2u);
    EXPECT_TRUE(fromFile->getPixelData().empty());
    runFrames(screenShowing<RunScreen>(waiting), 1);
    EXPECT_EQ(quadrants(), std::vector<bool>(4, true));
    // Nothing goes while a transition runs: the screen it brings may want what waits.
    const std::string later = testing::TempDir() + "/decoded_later.png";
    ASSERT_TRUE(Image::writePng(later, file.data(), 2, 2));
    Texture2D* wanted = TextureCache::getInstance()->addImage(later);
    ASSERT_NE(wanted, nullptr);
    runFrames(TransitionScene::create(30.0f, screenShowing<MenuScreen>(madeHere)), Director::kScreenSettleFrames + 5);
    EXPECT_FALSE(wanted->getPixelData().empty());
    std::remove(later.c_str());
    TextureCache::destroyInstance();
    std::remove(path.c_str());
    std::remove(ahead.c_str());
}

TEST_F(GLESBackendTest, APopupOpenedAndClosedOverAndOverLeavesTheUploadsWhereTheyWere) {
    // The shop's sheet comes from a file; the garage behind it is made here and stays drawn.
    const std::string path = testing::TempDir() + "/shop_sheet.png";
    const std::vector<uint8_t> file = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(Image::writePng(path, file.data(), 2, 2));
    Texture2D* shopSheet = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(shopSheet, nullptr);
    shopSheet->setAliasTexParameters();
    auto* garage = createAutoreleased<GarageScreen>();
    Sprite* back = Sprite::createWithTexture(makeSolidTexture(2, 2, kBlue));
    back->setScale(64.0f);
    back->setPosition(Vec2(64, 64));
    garage->addChild(back);
    runFrames(garage, Director::kScreenSettleFrames + 2);
    EXPECT_EQ(backend().getUploadedTextureCount(), 1u);
    for (int visit = 0; visit < 3; ++visit) {
        Sprite* shop = Sprite::createWithTexture(shopSheet);
        shop->setScale(16.0f);
        shop->setPosition(Vec2(64, 64));
        garage->addChild(shop);
        runFrames(nullptr, 5);
        EXPECT_EQ(backend().getUploadedTextureCount(), 2u);
        EXPECT_TRUE(near(pixel(56, 72), kRed) && near(pixel(72, 56), kWhite)) << "visit " << visit;
        shop->removeFromParent();
        // Closed a moment ago: it may open again at once, so it stays.
        runFrames(nullptr, static_cast<int>(Director::kIdleTextureFrames) - 1);
        EXPECT_EQ(backend().getUploadedTextureCount(), 2u);
        // Undrawn for longer: let go of, while the garage keeps its own.
        runFrames(nullptr, static_cast<int>(Director::kIdleTextureFrames) + 1);
        EXPECT_EQ(backend().getUploadedTextureCount(), 1u) << "visit " << visit;
        EXPECT_TRUE(near(pixel(64, 64), kBlue));
    }
    TextureCache::destroyInstance();
    std::remove(path.c_str());
}

TEST_F(GLESBackendTest, CustomCommandsRunInOrderWithTheBackend) {
    std::vector<int> order;
    RenderBackend* seen = nullptr;
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->beginFrame();
    renderer->setDesignSize(Size(128, 128));
    Vertex quad[4];
    const Vec2 corners[4] = {{0, 0}, {128, 0}, {0, 128}, {128, 128}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = corners[i];
        quad[i].color = kRed;
    }
    renderer->addCustom([&](RenderBackend& b) {
        seen = &b;
        order.push_back(1);
    });
    renderer->addQuad(nullptr, BlendFunc::alphaPremultiplied(), ShaderKind::PositionColor, quad);
    renderer->addCustom([&](RenderBackend&) { order.push_back(2); });
    renderer->endFrame();
    EXPECT_EQ(seen, &backend());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(near(pixel(64, 64), kRed));
}

TEST_F(GLESBackendTest, CaptureGivesTheWholeFrameTopRowFirstAndOpaque) {
    LayerColor* top = LayerColor::create(Color4B(255, 0, 0, 128), 128, 10);
    top->setPosition(Vec2(0, 118));
    root_->addChild(top);
    render(root_);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(backend().captureFrame(w, h, rgba));
    ASSERT_EQ(w, 128);
    ASSERT_EQ(h, 128);
    ASSERT_EQ(rgba.size(), 128u * 128u * 4u);
    EXPECT_NEAR(rgba[0], 128, 2);  // first pixel: the top-left, under the red band
    EXPECT_EQ(rgba[3], 255);
    const size_t last = rgba.size() - 4;
    EXPECT_EQ(rgba[last], 0);
    EXPECT_EQ(rgba[last + 3], 255);
    std::vector<uint8_t> out;
    EXPECT_FALSE(backend().readPixels(120, 120, 16, 16, out));
    EXPECT_FALSE(backend().readPixels(-1, 0, 1, 1, out));
}

}  // namespace
