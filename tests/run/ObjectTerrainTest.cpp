// The terrain stream in a bare run scene on the generated pieces: the first grid and first
// pieces by mission level and car, the eight rearrangement rules, fresh reloads, long fast drives
// in every direction, delayed work that must not outlive its piece, content by tag (traffic,
// power-ups, coins, birds, police), restart, and pieces without data. The car is moved by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include <box2d/box2d.h>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Scheduler.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHAsset.h"
#include "game/levels/physics/LHPhysicsProtocol.h"
#include "game/run/GameNodeClasses.h"
#include "game/run/ObjectFlock.h"
#include "game/run/ObjectTerrain.h"
#include "tests/run/RunTestSupport.h"

namespace {

eng::Size stepOf(LHAsset* piece) {
    eng::Node* frame = piece ? piece->getChildByName("NodeData") : nullptr;
    return frame ? frame->getContentSize() : eng::Size(0, 0);
}

int pieceNumber(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0) return -1;
    return std::stoi(name.substr(prefix.size()));
}

}  // namespace

class ObjectTerrainTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        eng::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        terrain_.reset();
        eng::setLogSink(nullptr);
        RunTest::TearDown();
    }
    // A fresh run scene (its pieces beside levelPath) for another case.
    void freshScene(const std::string& levelPath = std::string(DRIFT_DATA_DIR) + "/res/RunTest.lhplist") {
        terrain_.reset();
        scene_.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
        scene_ = RunTestScene::create(RunTestScene::kRunSceneTag, levelPath);
        ASSERT_TRUE(scene_);
    }
    void build(int carType = 1) {
        // The frames the terrain names are in the sheets the loading scene caches.
        for (int sheet : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16}) cacheSheet(sheet);
        scene_->stepCar = false;
        CarObject* car = scene_->loadCar(carType);
        ASSERT_TRUE(car);
        carSprite_ = car->getCarSprite();
        // Moved by hand, through whatever stands on the pieces.
        car->getBody()->SetEnabled(false);
        terrain_ = ObjectTerrain::create(scene_->world(), car);
        ASSERT_TRUE(terrain_);
        W = stepOf(terrain_->getPiece(1)).width;
        H = stepOf(terrain_->getPiece(1)).height;
    }
    static void tick(float dt = 1.0f / 60.0f) { eng::Director::getInstance()->getScheduler()->update(dt); }
    size_t logged(const std::string& part) const {
        size_t n = 0;
        for (const std::string& line : logLines) n += line.find(part) != std::string::npos;
        return n;
    }
    // One frame of the run: the car where it is, the terrain's step, the engine.
    void step(float dt = 1.0f / 60.0f) {
        terrain_->update(dt);
        tick(dt);
    }
    void driveTo(float x, float y) {
        carSprite_->setPosition(eng::Vec2(x, y));
        step();
    }
    void wait(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) step();
    }
    eng::Vec2 at(int slot) const { return terrain_->getPiece(slot)->getPosition(); }
    bool carInside(int slot) const {
        LHAsset* piece = terrain_->getPiece(slot);
        eng::Node* frame = piece->getChildByName("NodeData");
        return frame && frame->getBoundingBox().containsPoint(carSprite_->getPosition() - piece->getPosition());
    }
    bool carOnGrid() const { return carInside(1) || carInside(2) || carInside(3) || carInside(4); }

    eng::RefPtr<ObjectTerrain> terrain_;
    LHSprite* carSprite_ = nullptr;
    float W = 0, H = 0;
    std::vector<std::string> logLines;
};

TEST_F(ObjectTerrainTest, FirstGridIsTwoByTwoWithTheCarOnTheFirstPiece) {
    build();
    EXPECT_NEAR(W, 1536.0f, 0.5f);  // the drawn piece: the data's extent enlarged
    EXPECT_NEAR(H, 1536.0f, 0.5f);
    EXPECT_EQ(at(1), eng::Vec2(0, 0));
    EXPECT_EQ(at(2), eng::Vec2(0, H));
    EXPECT_EQ(at(3), eng::Vec2(W, 0));
    EXPECT_EQ(at(4), eng::Vec2(W, H));
    for (int slot = 1; slot <= 4; ++slot) {
        LHAsset* piece = terrain_->getPiece(slot);
        EXPECT_EQ(piece->getName(), "terrain" + std::to_string(slot));
        EXPECT_EQ(piece->getTag(), 100 + slot);
        EXPECT_EQ(piece->getLocalZOrder(), 11);
        EXPECT_TRUE(piece->getCarOnIt());
        // The back layer left its piece for the game world, at the same place, below the pieces.
        EXPECT_EQ(piece->getChildByName("Back"), nullptr);
        eng::Node* back = scene_->world()->getChildByTag(200 + slot);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getName(), "Back");
        EXPECT_LT(back->getLocalZOrder(), 11);
    }
    EXPECT_EQ(scene_->world()->getLocalZOrder(), 3);
    eng::Node* start = terrain_->getPiece(1)->getChildByName("Start1");
    ASSERT_NE(start, nullptr);
    EXPECT_NEAR(carSprite_->getPosition().distance(start->getPosition()), 0.0f, 0.01f);
    EXPECT_EQ(terrain_->getPieceName(4), "W1S30");
}

// Which pieces a run starts on, by mission level and car.
TEST_F(ObjectTerrainTest, FirstPiecesByMissionLevelAndCar) {
    struct Case {
        int missionLevel, car;
        std::string firstPrefix;
        std::set<int> first;  // allowed numbers after the prefix (empty: the exact name)
        std::string laterPrefix;
        int laterMax;         // later pieces: prefix + 1..laterMax (0: the exact name)
        bool slot4IsW1S30;
    };
    std::set<int> w1sFirst;
    for (int n = 1; n <= 29; ++n) w1sFirst.insert(n);
    for (int n = 200; n <= 219; ++n) w1sFirst.insert(n);
    const Case cases[] = {
        {0, 1, "T1", {}, "T1", 0, false},
        {0, 14, "T1", {}, "T1", 0, false},
        {1, 1, "T2", {}, "W1S", 29, false},
        {2, 1, "T3", {}, "W1S", 29, false},
        {3, 1, "W1S", w1sFirst, "W1S", 258, true},
        {9, 1, "W1S", w1sFirst, "W1S", 258, true},
        {INT_MAX, 1, "W1S", w1sFirst, "W1S", 258, true},  // a broken save
        {-7, 1, "W1S", w1sFirst, "W1S", 258, true},
        {3, 4, "Start", {4, 5}, "W1S", 258, true},
        {3, 10, "Start", {4, 5}, "W1S", 258, true},
        {3, 14, "Start", {1, 2, 3}, "W1S", 258, true},
        {3, 17, "Start", {6, 7, 8}, "W1S", 258, true},
        {3, 18, "Start", {6, 7, 8}, "W1S", 258, true},
        {3, 22, "Start", {6, 7, 8}, "W1S", 258, true},
        {3, 27, "Start", {6, 7, 8}, "W1S", 258, true},
    };
    for (const Case& c : cases) {
        for (int seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("mission level " + std::to_string(c.missionLevel) + ", car " + std::to_string(c.car) +
                         ", seed " + std::to_string(seed));
            freshScene();
            PlayerProgress::setInt(PlayerProgress::Key::MissionLevel, c.missionLevel);
            eng::seedRandom(static_cast<uint64_t>(seed));
            build(c.car);
            EXPECT_EQ(terrain_->getTerrainMode(), c.missionLevel == INT_MAX ? INT_MAX : c.missionLevel + 1);
            const std::string first = terrain_->getPieceName(1);
            if (c.first.empty()) {
                EXPECT_EQ(first, c.firstPrefix);
            } else {
                EXPECT_EQ(c.first.count(pieceNumber(first, c.firstPrefix)), 1u) << first;
            }
            for (int slot = 2; slot <= 4; ++slot) {
                const std::string later = terrain_->getPieceName(slot);
                if (slot == 4 && c.slot4IsW1S30) {
                    EXPECT_EQ(later, "W1S30");
                } else if (c.laterMax == 0) {
                    EXPECT_EQ(later, c.laterPrefix);
                } else {
                    const int n = pieceNumber(later, c.laterPrefix);
                    EXPECT_TRUE(n >= 1 && n <= c.laterMax) << later;
                }
            }
            EXPECT_EQ(logged("ObjectTerrain"), 0u);
        }
    }
}

// The eight rules. Each case may first drive somewhere that brings the other row (column) to the
// other side, then drives to where the rule applies; one piece moves at once, its partner 0.3 s
// later. Positions are in pieces (W, H).
TEST_F(ObjectTerrainTest, EachBandRuleMovesOnePieceAtOnceAndItsPartnerLater) {
    struct Case {
        int rule;
        bool setup;
        float setupX, setupY;
        float x, y;
        int mover;
        float moverX, moverY;
        int partner;
        float partnerX, partnerY;
    };
    const Case cases[] = {
        {1, true, 0.5f, 0.2f, 0.5f, 0.75f, 2, 0, 1, 4, 1, 1},
        {2, false, 0, 0, 0.5f, 0.2f, 2, 0, -1, 4, 1, -1},
        {3, false, 0, 0, 0.5f, 1.75f, 1, 0, 2, 3, 1, 2},
        {4, true, 0.5f, 1.75f, 0.5f, 1.2f, 1, 0, 0, 3, 1, 0},
        {5, true, 0.2f, 0.5f, 0.75f, 0.5f, 3, 1, 0, 4, 1, 1},
        {6, false, 0, 0, 0.2f, 0.5f, 3, -1, 0, 4, -1, 1},
        {7, false, 0, 0, 1.75f, 0.5f, 1, 2, 0, 2, 2, 1},
        {8, true, 1.75f, 0.5f, 1.2f, 0.5f, 1, 0, 0, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule));
        freshScene();
        build();
        if (c.setup) {
            driveTo(c.setupX * W, c.setupY * H);
            wait(0.5f);
        }
        LHAsset* moverPiece = terrain_->getPiece(c.mover);
        LHAsset* partnerPiece = terrain_->getPiece(c.partner);
        const eng::Vec2 partnerWas = at(c.partner);
        driveTo(c.x * W, c.y * H);
        EXPECT_EQ(at(c.mover), eng::Vec2(c.moverX * W, c.moverY * H));
        EXPECT_EQ(at(c.partner), partnerWas);
        wait(0.25f);
        EXPECT_EQ(at(c.partner), partnerWas);
        wait(0.1f);
        EXPECT_EQ(at(c.partner), eng::Vec2(c.partnerX * W, c.partnerY * H));
        // Neither had the car on it, so both kept their content.
        EXPECT_EQ(terrain_->getPiece(c.mover), moverPiece);
        EXPECT_EQ(terrain_->getPiece(c.partner), partnerPiece);
        // Settled: standing still moves nothing more.
        const eng::Vec2 grid[4] = {at(1), at(2), at(3), at(4)};
        wait(1.0f);
        for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(at(slot), grid[slot - 1]) << "slot " << slot;
        EXPECT_TRUE(carOnGrid());
    }
}

TEST_F(ObjectTerrainTest, AVisitedPieceIsReloadedFreshAndItsBackLayerReplaced) {
    build();
    // On slot 2, then back down to slot 1 and low in it: slot 2 goes below, reloaded.
    driveTo(0.5f * W, 1.5f * H);
    LHAsset* visited = terrain_->getPiece(2);
    EXPECT_FALSE(visited->getCarOnIt());
    const size_t worldChildren = scene_->world()->getChildrenCount();
    driveTo(0.5f * W, 0.5f * H);
    driveTo(0.5f * W, 0.2f * H);
    LHAsset* fresh = terrain_->getPiece(2);
    EXPECT_NE(fresh, visited);
    EXPECT_TRUE(fresh->getCarOnIt());
    EXPECT_EQ(fresh->getName(), "terrain2");
    EXPECT_EQ(fresh->getTag(), 102);
    EXPECT_EQ(at(2), eng::Vec2(0, -H));
    eng::Node* back = scene_->world()->getChildByTag(202);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getParent(), scene_->world());
    int backs = 0;
    for (eng::Node* child : scene_->world()->getChildren()) backs += child->getTag() == 202;
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(scene_->world()->getChildrenCount(), worldChildren);
}

// At well over top speed, in each of the eight directions, for two minutes of driving: after
// every frame the car is inside one of the four pieces.
TEST_F(ObjectTerrainTest, ALongFastDriveInEveryDirectionNeverLeavesTheGrid) {
    const float speed = 20.0f;  // points a frame along each axis; top speed is under 10
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            SCOPED_TRACE("direction " + std::to_string(dx) + ", " + std::to_string(dy));
            freshScene();
            build();
            eng::Vec2 p = carSprite_->getPosition();
            int offGrid = 0;
            for (int frame = 0; frame < 2 * 60 * 60; ++frame) {
                p = p + eng::Vec2(dx * speed, dy * speed);
                carSprite_->setPosition(p);
                step();
                eng::AutoreleasePool::getInstance().clear();
                if (!carOnGrid()) ++offGrid;
            }
            EXPECT_EQ(offGrid, 0);
            EXPECT_GT(p.length(), 100000.0f);
        }
    }
}

TEST_F(ObjectTerrainTest, PendingMovesFollowTheSlotNotAReplacedPiece) {
    build();
    // Slot 4 visited, then two rules in a row leave two partner moves pending on it.
    driveTo(1.5f * W, 1.5f * H);
    LHAsset* visited = terrain_->getPiece(4);
    EXPECT_FALSE(visited->getCarOnIt());
    driveTo(0.2f * W, 0.2f * H);  // rule 2
    driveTo(0.2f * W, 0.2f * H);  // rule 6
    EXPECT_EQ(at(2), eng::Vec2(0, -H));
    EXPECT_EQ(at(3), eng::Vec2(-W, 0));
    wait(0.5f);
    // The first reloaded slot 4, the second moved its fresh piece on.
    EXPECT_NE(terrain_->getPiece(4), visited);
    EXPECT_EQ(at(4), eng::Vec2(-W, -H));
    EXPECT_TRUE(carInside(1));
}

TEST_F(ObjectTerrainTest, ATerrainDroppedWithMovesPendingIsNotCalledBack) {
    build();
    driveTo(0.5f * W, 0.2f * H);  // a partner move is now pending on the game world
    EXPECT_EQ(scene_->world()->getNumberOfRunningActions(), 1u);
    terrain_.reset();
    eng::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(scene_->world()->getNumberOfRunningActions(), 0u);
    for (int i = 0; i < 30; ++i) tick();
}

TEST_F(ObjectTerrainTest, CoinsSpinInTheCarsThemeAfterTheirDelays) {
    struct Case {
        int car;
        std::string prefix;
    };
    for (const Case& c : {Case{1, "Coin-"}, Case{4, "C-4-"}, Case{14, "C-3-"}, Case{22, "C-5-"}}) {
        SCOPED_TRACE("car " + std::to_string(c.car));
        freshScene();
        PlayerProgress::setInt(PlayerProgress::Key::MissionLevel, 0);  // T1: at least 50 coins
        build(c.car);
        std::vector<eng::Sprite*> coins;
        for (eng::Node* child : terrain_->getPiece(1)->getChildren()) {
            LHNodeProtocol* node = LHNodeProtocol::LHGetNodeProtocol(child);
            if (node && node->containsTag("COIN")) coins.push_back(dynamic_cast<eng::Sprite*>(child));
        }
        ASSERT_GE(coins.size(), 50u);
        std::set<eng::SpriteFrame*> spin;
        for (int k = 1; k <= 6; ++k) spin.insert(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(c.prefix + std::to_string(k)));
        ASSERT_EQ(spin.count(nullptr), 0u);
        std::vector<std::set<eng::SpriteFrame*>> shown(coins.size());
        for (int f = 0; f < 72; ++f) {  // 1.2 s: the last delay (0.5 s) and a whole turn
            step();
            for (size_t k = 0; k < coins.size(); ++k) shown[k].insert(coins[k]->getSpriteFrame());
        }
        for (size_t k = 0; k < coins.size(); ++k) {
            for (eng::SpriteFrame* frame : spin) EXPECT_EQ(shown[k].count(frame), 1u) << "coin " << k;
        }
    }
}

TEST_F(ObjectTerrainTest, ContentIsActivatedByTag) {
    build();
    LHAsset* piece = terrain_->getPiece(4);  // W1S30: a traffic car, a magnet, a large coin, birds
    b2Body* traffic = nullptr;
    eng::Node* magnet = nullptr;
    eng::Sprite* large = nullptr;
    for (eng::Node* child : piece->getChildren()) {
        LHNodeProtocol* node = LHNodeProtocol::LHGetNodeProtocol(child);
        if (!node) continue;
        if (node->containsTag("CCAR")) traffic = LHPhysicsProtocol::LHGetBox2dBody(child);
        if (node->containsTag("MAGNET")) magnet = child;
        if (node->containsTag("COINL")) large = dynamic_cast<eng::Sprite*>(child);
    }
    ASSERT_NE(traffic, nullptr);
    ASSERT_NE(magnet, nullptr);
    ASSERT_NE(large, nullptr);
    // Ground friction: a friction joint to a static body.
    bool held = false;
    for (b2JointEdge* e = traffic->GetJointList(); e; e = e->next) {
        if (e->joint->GetType() != e_frictionJoint) continue;
        auto* friction = static_cast<b2FrictionJoint*>(e->joint);
        held = e->other->GetType() == b2_staticBody && friction->GetMaxForce() == 6.5f && friction->GetMaxTorque() == 6.5f &&
               friction->GetCollideConnected();
    }
    EXPECT_TRUE(held);
    // The magnet bobs 20 points up and back over 1.2 s.
    const float y0 = magnet->getPositionY();
    wait(0.6f);
    EXPECT_NEAR(magnet->getPositionY(), y0 + 20, 1.0f);
    wait(0.6f);
    EXPECT_NEAR(magnet->getPositionY(), y0, 1.0f);
    // The large coin spins backwards: 1, 6, 5, 4, 3, 2.
    std::vector<std::string> seen;
    for (int f = 0; f < 40 && seen.size() < 6; ++f) {
        for (int k = 1; k <= 6; ++k) {
            if (large->getSpriteFrame() == eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("CoinL-" + std::to_string(k)) &&
                (seen.empty() || seen.back() != std::to_string(k)))
                seen.push_back(std::to_string(k));
        }
        step();
    }
    ASSERT_GE(seen.size(), 3u);
    const std::string order = "165432165432";
    std::string got;
    for (const std::string& s : seen) got += s;
    EXPECT_NE(order.find(got), std::string::npos) << got;
    EXPECT_FALSE(terrain_->getBirds(4).empty());
}

TEST_F(ObjectTerrainTest, ABirdFliesOnceWhenTheCarComesClose) {
    build();
    ASSERT_FALSE(terrain_->getBirds(4).empty());
    auto flying = [this] {
        int n = 0;
        for (int slot = 1; slot <= 4; ++slot)
            for (LHSprite* b : terrain_->getBirds(slot)) n += b->getTag() == 21;
        return n;
    };
    LHSprite* bird = terrain_->getBirds(4).front();
    const int kind = bird->getTag();
    EXPECT_TRUE(kind >= 1 && kind <= 4);
    EXPECT_EQ(bird->getScale(), 1.3f);
    // Just outside its reach it stays; a step closer it takes off (and so may its neighbours).
    const eng::Vec2 home = bird->getPosition() + bird->getParent()->getPosition();
    driveTo(home.x + 151, home.y);
    EXPECT_EQ(bird->getTag(), kind);
    driveTo(home.x + 149, home.y);
    EXPECT_EQ(bird->getTag(), 21);
    EXPECT_GE(flying(), 1);
    EXPECT_EQ(scene_->scaredBirds, flying());
    const int scared = scene_->scaredBirds;
    // Staying where it sat, then catching it up in its flight: it never counts again.
    wait(1.0f);
    for (int f = 0; f < 60 * 4; ++f) {
        carSprite_->setPosition(bird->getPosition() + bird->getParent()->getPosition());
        terrain_->updateBird(bird);
        tick();
    }
    EXPECT_EQ(scene_->scaredBirds, scared);
    EXPECT_FALSE(bird->isVisible());
    EXPECT_NEAR(bird->getScale(), 2.6f, 0.01f);
    // It flapped with its kind's frames.
    bool ownFrame = false;
    for (int f = 1; f <= 5; ++f)
        ownFrame |= bird->getSpriteFrame() ==
                    eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("Bird" + std::to_string(kind) + "-" + std::to_string(f));
    EXPECT_TRUE(ownFrame);
}

TEST_F(ObjectTerrainTest, RestartPutsDieS1InSlotOneAndTheCarOnItsStart) {
    build();
    driveTo(0.5f * W, 0.5f * H);
    driveTo(1.5f * W, 1.5f * H);
    LHAsset* others[3] = {terrain_->getPiece(2), terrain_->getPiece(3), terrain_->getPiece(4)};
    const eng::Vec2 where = at(1);
    LHAsset* old = terrain_->getPiece(1);
    // Wherever the run camera has the world just then.
    scene_->world()->setScale(0.6f);
    scene_->world()->setPosition(eng::Vec2(-2000, 350));
    terrain_->restart();
    // Twice at once: the first restart piece goes before its coins ever spin.
    terrain_->restart();
    EXPECT_NE(terrain_->getPiece(1), old);
    EXPECT_EQ(terrain_->getPieceName(1), "DieS1");
    EXPECT_EQ(terrain_->getPiece(1)->getName(), "terrain1");
    EXPECT_EQ(terrain_->getPiece(1)->getTag(), 101);
    EXPECT_TRUE(terrain_->getPiece(1)->getCarOnIt());
    EXPECT_EQ(at(1), where);
    for (int slot = 2; slot <= 4; ++slot) EXPECT_EQ(terrain_->getPiece(slot), others[slot - 2]);
    eng::Node* start = terrain_->getPiece(1)->getChildByName("Start1");
    ASSERT_NE(start, nullptr);
    EXPECT_NEAR(carSprite_->getPosition().distance(where + start->getPosition()), 0.0f, 0.01f);
    EXPECT_EQ(scene_->world()->getScaleX(), 0.6f);
    EXPECT_EQ(scene_->world()->getPosition(), eng::Vec2(-2000, 350));
    int backs = 0;
    for (eng::Node* child : scene_->world()->getChildren()) backs += child->getTag() == 201;
    EXPECT_EQ(backs, 1);
    wait(1.0f);
    EXPECT_TRUE(carInside(1));
}

// Pieces whose data is missing: one line each, the fallback piece instead, and the world goes on.
TEST_F(ObjectTerrainTest, APieceWithNoDataLogsOnceAndFallsBack) {
    // Only the first-piece pool and the textures are there.
    const std::string data = std::string(DRIFT_DATA_DIR) + "/res/";
    const std::string res = scratch_ + "res/";
    std::filesystem::remove_all(res);
    std::filesystem::create_directories(res);
    std::filesystem::create_directory_symlink(data + "hd", res + "hd");
    std::filesystem::create_symlink(data + "Car-1.lhasset.plist", res + "Car-1.lhasset.plist");
    for (int n = 1; n <= 29; ++n) {
        const std::string file = "W1S" + std::to_string(n) + ".lhasset.plist";
        std::filesystem::create_symlink(data + file, res + file);
    }
    freshScene(res + "RunTest.lhplist");
    build();
    const size_t fallbacks = logged("\"W1S1\" instead");
    EXPECT_EQ(logged("ObjectTerrain"), fallbacks);
    EXPECT_GE(fallbacks, 1u);  // slot 4's "W1S30" at least
    EXPECT_EQ(terrain_->getPieceName(4), "W1S1");
    eng::Vec2 p = carSprite_->getPosition();
    for (int frame = 0; frame < 60 * 20; ++frame) {
        p = p + eng::Vec2(20, 20);
        carSprite_->setPosition(p);
        step();
        ASSERT_TRUE(carOnGrid()) << "frame " << frame;
    }
    EXPECT_GT(logged("\"W1S1\" instead"), fallbacks);
}

TEST_F(ObjectTerrainTest, WithNoPiecesAtAllTheWorldIsEmptyButNothingLoops) {
    const std::string res = scratch_ + "res/";
    std::filesystem::remove_all(res);
    std::filesystem::create_directories(res);
    const std::string data = std::string(DRIFT_DATA_DIR) + "/res/";
    std::filesystem::create_directory_symlink(data + "hd", res + "hd");
    std::filesystem::create_symlink(data + "Car-1.lhasset.plist", res + "Car-1.lhasset.plist");
    freshScene(res + "RunTest.lhplist");
    build();
    // Four slots: each its own line and one for the missing fallback.
    EXPECT_EQ(logged("ObjectTerrain"), 4u * 2u + 1u);
    for (int frame = 0; frame < 120; ++frame) driveTo(frame * 30.0f, 0);
    terrain_->restart();
    wait(0.5f);
}

// What a piece schedules on its content (a patrol's start after 0.2 s, coin spins up to 0.5 s)
// belongs to that content: a piece replaced before then takes it along (ASan shows any
// call into a freed node).
TEST_F(ObjectTerrainTest, WorkScheduledOnAPieceGoesWithIt) {
    // The restart piece is a small fixture with a coin, a bird and a patrolling police car.
    const std::string data = std::string(DRIFT_DATA_DIR) + "/res/";
    const std::string res = scratch_ + "res/";
    std::filesystem::remove_all(res);
    std::filesystem::create_directories(res);
    for (const char* entry : {"hd", "Car-1.lhasset.plist"}) std::filesystem::create_symlink(data + entry, res + entry);
    for (int n = 1; n <= 258; ++n) {
        const std::string file = "W1S" + std::to_string(n) + ".lhasset.plist";
        std::filesystem::create_symlink(data + file, res + file);
    }
    std::filesystem::create_symlink(std::string(TEST_FIXTURES_DIR) + "/run/DieS1.lhasset.plist", res + "DieS1.lhasset.plist");
    freshScene(res + "RunTest.lhplist");
    scene_->useGameNodeClasses(GameNodeClasses::kAll);
    build();
    auto police = [this]() -> ObjectFlock* {
        for (eng::Node* child : terrain_->getPiece(1)->getChildren()) {
            LHNodeProtocol* node = LHNodeProtocol::LHGetNodeProtocol(child);
            if (node && node->containsTag("FOLCK")) return dynamic_cast<ObjectFlock*>(child);
        }
        return nullptr;
    };
    terrain_->restart();
    ASSERT_NE(police(), nullptr);
    EXPECT_FALSE(police()->getisStarted());
    wait(0.1f);
    // Replaced twice before anything of the first ran, then once left to run.
    terrain_->restart();
    terrain_->restart();
    wait(0.15f);
    EXPECT_FALSE(police()->getisStarted());
    wait(0.1f);
    EXPECT_TRUE(police()->getisStarted());
    EXPECT_TRUE(police()->getisPathMode());
    EXPECT_EQ(police()->getCar(), scene_->car_.get());
    wait(0.5f);
    EXPECT_EQ(terrain_->getPieceName(1), "DieS1");
    EXPECT_EQ(logged("ObjectTerrain"), 0u);
}
