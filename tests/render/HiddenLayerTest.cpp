// Layers hidden under a full-screen opaque quad: the backend starts the frame at that quad
// only when its opacity is proven (vertex alpha, blend, and every texel of its texture),
// and the picture is byte for byte the picture of drawing every layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestFixture.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/sprites/Sprite.h"

using namespace eng;

namespace {

class HiddenLayerTest : public RenderTest {
protected:
    // Layers under the cover: a tinted colour layer and scattered half-transparent sprites.
    void addUnderlay() {
        root_->addChild(LayerColor::create(Color4B(40, 80, 120, 255), 128, 128));
        Texture2D* dots = makeTexture(8, 8, [](int x, int y) { return Color4B(0, 150, 0, (x + y) % 2 ? 150 : 255); });
        for (int i = 0; i < 12; ++i) {
            Sprite* s = Sprite::createWithTexture(dots);
            s->setPosition(Vec2(10.0f * i + 5.0f, 7.0f * i + 9.0f));
            s->setRotation(17.0f * i);
            s->setScale(2.0f);
            root_->addChild(s);
        }
    }
    // Layers over it, which must still show.
    void addOverlay() {
        Texture2D* ring = makeTexture(6, 6, [](int x, int y) {
            const bool edge = x == 0 || y == 0 || x == 5 || y == 5;
            return edge ? Color4B(90, 0, 90, 90) : Color4B(0, 0, 0, 0);
        });
        for (int i = 0; i < 5; ++i) {
            Sprite* s = Sprite::createWithTexture(ring);
            s->setPosition(Vec2(20.0f * i + 15.0f, 64.0f));
            s->setScale(3.0f);
            root_->addChild(s);
        }
    }
    // A sprite over the whole surface from a texture painted by colorAt.
    Sprite* addCover(const std::function<Color4B(int, int)>& colorAt) {
        Sprite* s = Sprite::createWithTexture(makeTexture(16, 16, colorAt));
        s->setAnchorPoint(Vec2(0.5f, 0.5f));
        s->setPosition(Vec2(64, 64));
        s->setScale(8.0f);
        root_->addChild(s);
        return s;
    }

    // Draws root_ with culling off and on: the pictures match byte for byte, and culling
    // saves draw calls exactly when the layers are hidden.
    void expectHidden(bool hidden) {
        const int saved = drawCallsSaved();
        if (hidden)
            EXPECT_GE(saved, 1);
        else
            EXPECT_EQ(saved, 0);
    }
    int drawCallsSaved() {
        std::vector<uint8_t> all, culled;
        int w = 0, h = 0;
        backend().setHiddenLayerCulling(false);
        render(root_);
        const int everyLayer = static_cast<int>(backend().getLastDrawCalls());
        EXPECT_TRUE(backend().captureFrame(w, h, all));
        backend().setHiddenLayerCulling(true);
        render(root_);
        const int fewer = static_cast<int>(backend().getLastDrawCalls());
        EXPECT_TRUE(backend().captureFrame(w, h, culled));
        EXPECT_TRUE(all == culled) << "culling changed the picture";
        return everyLayer - fewer;
    }
};

Color4B checker(int x, int y) { return (x / 4 + y / 4) % 2 ? Color4B(200, 180, 20, 255) : Color4B(30, 30, 160, 255); }

TEST_F(HiddenLayerTest, AFullScreenOpaqueQuadHidesWhatCameBefore) {
    struct Case {
        const char* what;
        float rotation;
        float scale;
        bool hides;
    } cases[] = {
        {"axis-aligned", 0.0f, 8.0f, true},
        {"rotated, still over every corner", 30.0f, 12.0f, true},
        {"rotated, a corner left out", 30.0f, 8.0f, false},
        {"a pixel short of the edge", 0.0f, 7.9f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root_->removeAllChildren();
        addUnderlay();
        Sprite* cover = addCover(checker);
        cover->setRotation(c.rotation);
        cover->setScale(c.scale);
        addOverlay();
        expectHidden(c.hides);
    }
}

TEST_F(HiddenLayerTest, OnlyProvenOpaquePixelsHide) {
    struct Case {
        const char* what;
        std::function<Color4B(int, int)> texels;
        uint8_t opacity;
        BlendFunc blend;
        bool hides;
    } cases[] = {
        {"opaque", checker, 255, BlendFunc::alphaPremultiplied(), true},
        {"straight alpha blend", checker, 255, BlendFunc::alphaNonPremultiplied(), true},
        {"one texel see-through",
         [](int x, int y) { return x == 11 && y == 3 ? Color4B(100, 100, 100, 200) : checker(x, y); }, 255,
         BlendFunc::alphaPremultiplied(), false},
        {"faded", checker, 254, BlendFunc::alphaPremultiplied(), false},
        {"additive", checker, 255, BlendFunc::additive(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root_->removeAllChildren();
        addUnderlay();
        Sprite* cover = addCover(c.texels);
        cover->setOpacity(c.opacity);
        cover->setBlendFunc(c.blend);
        addOverlay();
        expectHidden(c.hides);
    }
}

TEST_F(HiddenLayerTest, ARepeatingTextureHidesWhenWhollyOpaque) {
    for (bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "one clear texel");
        root_->removeAllChildren();
        addUnderlay();
        Texture2D* tile = makeTexture(8, 8, [opaque](int x, int y) {
            return !opaque && x == 0 && y == 0 ? Color4B(0, 0, 0, 0) : checker(x, y);
        });
        Texture2D::TexParams repeat = tile->getTexParameters();
        repeat.wrapS = repeat.wrapT = Texture2D::Wrap::Repeat;
        tile->setTexParameters(repeat);
        // 16 × 16 repeats of the tile across the surface: texture coordinates far beyond 1.
        Sprite* floor = Sprite::createWithTexture(tile, Rect(0, 0, 128, 128));
        floor->setAnchorPoint(Vec2(0, 0));
        root_->addChild(floor);
        addOverlay();
        expectHidden(opaque);
    }
}

TEST_F(HiddenLayerTest, NothingBeforeAClipIsSkipped) {
    addUnderlay();
    Sprite* stencil = Sprite::createWithTexture(makeSolidTexture(40, 40, kRed));
    stencil->setPosition(Vec2(60, 60));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(LayerColor::create(Color4B(250, 250, 250, 255), 128, 128));
    root_->addChild(clip);
    addCover(checker);
    addOverlay();
    expectHidden(false);
}

}  // namespace
