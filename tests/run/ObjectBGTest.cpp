// The background in a bare run scene: the first grid and the ground texture as the garage keeps
// them, the ground's texture window following the car, the eight rules, the race's start point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/sprites/Sprite.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHNode.h"
#include "game/run/ObjectBG.h"
#include "tests/run/RunTestSupport.h"

// The car is never driven here: tests put its sprite somewhere and call the background's update by
// hand. Distances are measured in pieces, with W and H read from the first piece once it is built,
// so the tests do not depend on the size of the artwork.
class ObjectBGTest : public RunTest {
protected:
    void TearDown() override {
        // The background was built on the scene's world and car, so it is let go before the base
        // class takes the scene down.
        bg_.reset();
        RunTest::TearDown();
    }
    void makeWorld() {
        // Keeps the car where driveTo() puts it.
        scene_->stepCar = false;
        car_ = scene_->loadCar(1);
        ASSERT_TRUE(car_);
        carSprite_ = car_->getCarSprite();
    }
    void build() {
        // The car is made once and kept, so build() can be called again within a test and then
        // replaces only the background. A test that needs the world prepared first calls
        // makeWorld() itself.
        if (!car_) makeWorld();
        bg_ = ObjectBG::create(scene_->world(), car_);
        ASSERT_TRUE(bg_);
        ASSERT_NE(bg_->getPiece(1)->getChildByName("NodeData"), nullptr);
        const eng::Size size = bg_->getPiece(1)->getChildByName("NodeData")->getContentSize();
        W = size.width;
        H = size.height;
    }
    void driveTo(float x, float y) {
        carSprite_->setPosition(eng::Vec2(x, y));
        bg_->update(1.0f / 60.0f);
    }
    eng::Vec2 at(int slot) const { return bg_->getPiece(slot)->getPosition(); }

    eng::RefPtr<ObjectBG> bg_;
    CarObject* car_ = nullptr;
    LHSprite* carSprite_ = nullptr;
    float W = 0, H = 0;
};

TEST_F(ObjectBGTest, TheFirstGridAndTheGroundAsTheGarageKeepsThem) {
    build();
    EXPECT_EQ(scene_->getContentSize(), eng::Size(750, 1334));
    EXPECT_GT(W, 0);
    EXPECT_GT(H, 0);
    // Slots 1 and 3 are the lower row and 2 and 4 the upper one; 1 and 2 are the left column, 3
    // and 4 the right one. The rules further down move these pairs.
    EXPECT_EQ(at(1), eng::Vec2(0, 0));
    EXPECT_EQ(at(2), eng::Vec2(0, H));
    EXPECT_EQ(at(3), eng::Vec2(W, 0));
    EXPECT_EQ(at(4), eng::Vec2(W, H));
    // The same piece four times, not enlarged.
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_EQ(bg_->getPiece(slot)->getParent(), scene_->world());
        EXPECT_EQ(bg_->getPiece(slot)->getChildByName("NodeData")->getContentSize(), eng::Size(W, H));
    }
    eng::Sprite* ground = bg_->getGroundSprite();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->getParent(), scene_->world());
    EXPECT_EQ(ground->getPosition(), eng::Vec2(375, 667));
    EXPECT_EQ(ground->getTextureRect(), eng::Rect(0, 0, 750, 1334));
    // Drawn first at the same z-order: under the pieces.
    const auto& children = scene_->world()->getChildren();
    const auto groundAt = std::find(children.begin(), children.end(), ground);
    const auto firstPiece = std::find(children.begin(), children.end(), bg_->getPiece(1));
    // At equal z-order the order of the children decides what is drawn first, so the ground has to
    // be added before the pieces or it would cover them.
    EXPECT_LT(groundAt, firstPiece);
    EXPECT_EQ(ground->getLocalZOrder(), bg_->getPiece(1)->getLocalZOrder());
    const eng::Texture2D::TexParams& params = ground->getTexture()->getTexParameters();
    // Repeating in both directions is needed because the window into the texture moves past its
    // edges as the car drives.
    EXPECT_EQ(params.wrapS, eng::Texture2D::Wrap::Repeat);
    EXPECT_EQ(params.wrapT, eng::Texture2D::Wrap::Repeat);
    EXPECT_EQ(params.minFilter, eng::Texture2D::Filter::Linear);
    EXPECT_EQ(params.magFilter, eng::Texture2D::Filter::Linear);
    const int n = bg_->getTextureNumber();
    EXPECT_TRUE(n >= 1 && n <= 6);
    // The texture cache hands out the same object for the same path, so comparing pointers shows
    // which picture is in use.
    EXPECT_EQ(ground->getTexture(),
              eng::TextureCache::getInstance()->addImage("res/hd/Texture" + std::to_string(n) + ".png"));
}

TEST_F(ObjectBGTest, EveryGroundTextureIsDrawnForSomeSeed) {
    makeWorld();
    std::set<int> seen;
    // The loop ends once the six textures have turned up. With an even draw, missing one in 60
    // tries has a chance of about 1 in 10,000, and the fixed seeds give the same result in each
    // run.
    for (int seed = 1; seed <= 60 && seen.size() < 6; ++seed) {
        eng::seedRandom(static_cast<uint64_t>(seed));
        build();
        seen.insert(bg_->getTextureNumber());
        ASSERT_NE(bg_->getGroundSprite(), nullptr);
    }
    EXPECT_EQ(seen.size(), 6u);
}

// The ground's window into the repeating texture follows the car, wrapped within a few screens.
TEST_F(ObjectBGTest, TheGroundFollowsTheCarWithItsTextureWindow) {
    build();
    const float points[][2] = {{0, 0}, {1234.5f, 5678.25f}, {-3000, 200}, {9000, -9000}, {2625, 4268.8f}};
    for (const auto& pt : points) {
        driveTo(pt[0], pt[1]);
        // The window wraps after 3.5 × 750 = 2625 points across and 3.2 × 1334 = 4268.8 points up.
        // For (9000, -9000) that leaves x = 1125 and y = 462.4. The y is negated because texture
        // rows count downwards; the minus on the divisor changes nothing, as fmod takes its sign
        // from the first argument.
        const double x = std::fmod(static_cast<double>(pt[0]), 3.5 * 750);
        const double y = std::fmod(-static_cast<double>(pt[1]), -3.2 * 1334);
        const eng::Rect rect = bg_->getGroundSprite()->getTextureRect();
        EXPECT_FLOAT_EQ(rect.origin.x, static_cast<float>(x)) << pt[0] << ", " << pt[1];
        EXPECT_FLOAT_EQ(rect.origin.y, static_cast<float>(y)) << pt[0] << ", " << pt[1];
        // One and a half screens each way, 1.5 × 750 and 1.5 × 1334.
        EXPECT_FLOAT_EQ(rect.size.width, 1125.0f);
        EXPECT_FLOAT_EQ(rect.size.height, 2001.0f);
        EXPECT_EQ(bg_->getGroundSprite()->getPosition(), eng::Vec2(pt[0], pt[1]));
    }
    // The remainder keeps the sign of the position.
    driveTo(-3000, 200);
    // -3000 + 2625 = -375: the remainder is not shifted into the positive range.
    EXPECT_FLOAT_EQ(bg_->getGroundSprite()->getTextureRect().origin.x, -375.0f);
    EXPECT_FLOAT_EQ(bg_->getGroundSprite()->getTextureRect().origin.y, -200.0f);
}

// The eight rules: both pieces of the other row (column) move at once. Positions are in
// pieces (W, H) plus points; a case may first drive where the opposite rule applies.
TEST_F(ObjectBGTest, EachRuleMovesARowOrColumnAtOnce) {
    struct Spot {
        float px, dx, py, dy;  // (px·W + dx, py·H + dy)
    };
    struct Case {
        int rule;
        // Four of the rules bring a pair back, so they can apply only after the opposite rule has
        // moved it away.
        bool setup;
        Spot first, spot;
        int movers[2];
        float to[2][2];  // in pieces
    };
    // Rule 2: 20 points below the grid the upper row, 2 and 4, goes from H to -H. Rule 1 then
    // brings it back to H once the car is at half a piece. Rules 3 and 4 do the same with the
    // lower row, to 2H and back to 0, and rules 5 to 8 repeat the pattern sideways with the
    // columns.
    const Case cases[] = {
        {1, true, {0.5f, 0, 0, -20}, {0.5f, 0, 0.5f, 0}, {2, 4}, {{0, 1}, {1, 1}}},
        {2, false, {}, {0.5f, 0, 0, -20}, {2, 4}, {{0, -1}, {1, -1}}},
        {3, false, {}, {0.5f, 0, 1.5f, 0}, {1, 3}, {{0, 2}, {1, 2}}},
        {4, true, {0.5f, 0, 1.5f, 0}, {0.5f, 0, 1, -20}, {1, 3}, {{0, 0}, {1, 0}}},
        {5, true, {0, -40, 0.5f, 0}, {0.5f, 0, 0.5f, 0}, {3, 4}, {{1, 0}, {1, 1}}},
        {6, false, {}, {0, -40, 0.5f, 0}, {3, 4}, {{-1, 0}, {-1, 1}}},
        {7, false, {}, {1.5f, 0, 0.5f, 0}, {1, 2}, {{2, 0}, {2, 1}}},
        {8, true, {1.5f, 0, 0.5f, 0}, {1, -40, 0.5f, 0}, {1, 2}, {{0, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule));
        // Each case starts from the first grid again, so moves made by the case before do not
        // carry over.
        bg_.reset();
        build();
        auto go = [&](const Spot& s) { driveTo(s.px * W + s.dx, s.py * H + s.dy); };
        if (c.setup) go(c.first);
        // The pointers are taken before the move, to show afterwards that the pieces were shifted
        // and not replaced by new ones.
        LHAsset* pieces[4] = {bg_->getPiece(1), bg_->getPiece(2), bg_->getPiece(3), bg_->getPiece(4)};
        go(c.spot);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(at(c.movers[k]), eng::Vec2(c.to[k][0] * W, c.to[k][1] * H)) << "slot " << c.movers[k];
        // Never reloaded.
        for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(bg_->getPiece(slot), pieces[slot - 1]);
        // Standing still: settled after that frame.
        const eng::Vec2 grid[4] = {at(1), at(2), at(3), at(4)};
        // Ten more frames at the same spot must change nothing. If a rule and its opposite both
        // applied there, the pair would jump to and fro.
        for (int f = 0; f < 10; ++f) go(c.spot);
        for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(at(slot), grid[slot - 1]) << "slot " << slot;
    }
}

TEST_F(ObjectBGTest, InARaceTheGridStartsAtStartPlayer1) {
    makeWorld();
    // Set before build(), because the grid is placed when the background is created.
    scene_->world()->setisMP(true);
    LHNode* holder = LHNode::createWithName("holder");
    scene_->world()->addChild(holder);
    holder->setPosition(eng::Vec2(100, 50));
    LHNode* start = LHNode::createWithName("StartPlayer1");
    holder->addChild(start);
    // The start node sits inside a holder at (100, 50), so its point in the world is (100 + 300,
    // 50 + 700) = (400, 750). Its own position alone would put the grid at (300, 700).
    start->setPosition(eng::Vec2(300, 700));
    build();
    EXPECT_EQ(bg_->getStartPoint(), eng::Vec2(400, 750));
    EXPECT_EQ(at(1), eng::Vec2(400, 750));
    EXPECT_EQ(at(2), eng::Vec2(400, 750 + H));
    EXPECT_EQ(at(3), eng::Vec2(400 + W, 750));
    EXPECT_EQ(at(4), eng::Vec2(400 + W, 750 + H));
}
