// Police cars in a bare game world: set-up by level (repeatable under a seed), the chase and
// its speed clamp, leaving when far behind, the garage's police, standing still after the
// crash, the patrol's waypoint loop, the shatter, broken nodes, the generated patrols, and
// which scene's hook makes which class.
#include "tests/run/RunTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/run/ObjectFlock.h"
#include "tests/engine_base/LogCapture.h"

namespace {

// A level file's position of a child of a sprite: offset from the sprite's centre (points,
// y up) in fractions of the 750 x 1334 design, y down.
std::string unitPoint(const eng::Vec2& offset) {
    return "{" + std::to_string(offset.x / 750.0f) + ", " + std::to_string(-offset.y / 1334.0f) + "}";
}

class PoliceTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_TRUE(scene_);
        scene_->useGameNodeClasses(GameNodeClasses::kAll);  // as the run
    }

    // The police sprite of the generated "Poli-<asset>" (a chaser of level 2 for asset 1).
    static eng::ValueMap policeDict(int asset = 1) {
        eng::ValueMap root = eng::FileUtils::getInstance().getValueMapFromFile(
            "res/Poli-" + std::to_string(asset) + ".lhasset.plist");
        return root["children"].asValueVector().at(0).asValueMap();
    }
    // Force < 0: no user property at all.
    static eng::ValueMap withForce(eng::ValueMap d, float force) {
        if (force < 0) {
            d.erase("userPropertyName");
            d.erase("userPropertyInfo");
        } else {
            eng::ValueMap info = d["userPropertyInfo"].asValueMap();
            info["Force"] = eng::Value(force);
            d["userPropertyInfo"] = eng::Value(info);
        }
        return d;
    }
    // The same sprite as a patrol whose waypoints are children at the given offsets from its centre.
    static eng::ValueMap patrolDict(const std::vector<eng::Vec2>& offsets) {
        eng::ValueMap d = policeDict();
        d["tags"] = eng::Value(eng::ValueVector{eng::Value("FOLCK"), eng::Value("PATH"), eng::Value("PCRASH")});
        eng::ValueVector children;
        for (size_t i = 0; i < offsets.size(); ++i) {
            eng::ValueMap wp;
            wp["nodeType"] = eng::Value("LHNode");
            wp["name"] = eng::Value("wp" + std::to_string(i + 1));
            const std::string at = unitPoint(offsets[i]);
            wp["generalPosition"] = eng::Value(at);
            wp["devicePositions"] = eng::Value(eng::ValueMap{{"750x1334", eng::Value(at)}});
            children.emplace_back(wp);
        }
        d["children"] = eng::Value(children);
        return d;
    }
    ObjectFlock* make(const eng::ValueMap& d, eng::Node* parent = nullptr) {
        return ObjectFlock::nodeWithDictionary(LHDictionary::createWithValueMap(d), parent ? parent : scene_->world());
    }
    LogCapture log_;
};

}  // namespace

TEST(PoliceDirection, UnitVectorsAndLimit) {
    struct Case {
        b2Vec2 v;
        b2Vec2 unit;
    };
    const Case cases[] = {
        {{3, 4}, {0.6f, 0.8f}},   {{-3, 4}, {-0.6f, 0.8f}}, {{3, -4}, {0.6f, -0.8f}}, {{-3, -4}, {-0.6f, -0.8f}},
        {{5, 0}, {1, 0}},         {{-5, 0}, {-1, 0}},       {{0, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        const b2Vec2 u = radiansToVector(vectorToRadians(c.v));
        EXPECT_TRUE(std::isfinite(u.x) && std::isfinite(u.y)) << c.v.x << "," << c.v.y;
        EXPECT_NEAR(u.x, c.unit.x, 1e-4f) << c.v.x << "," << c.v.y;
        EXPECT_NEAR(u.y, c.unit.y, 1e-4f) << c.v.x << "," << c.v.y;
    }
    const b2Vec2 longer = ObjectFlock::limit(b2Vec2(3, 4), 2.5f);
    EXPECT_FLOAT_EQ(longer.x, 1.5f);
    EXPECT_FLOAT_EQ(longer.y, 2.0f);
    const b2Vec2 shorter = ObjectFlock::limit(b2Vec2(0.3f, 0.4f), 2.5f);
    EXPECT_FLOAT_EQ(shorter.x, 0.3f);
    const b2Vec2 tiny = ObjectFlock::limit(b2Vec2(1e-8f, 0), 0.0f);
    EXPECT_FLOAT_EQ(tiny.x, 1e-8f);
}

TEST_F(PoliceTest, ChaserLevelPicksSpeedStyleAndLights) {
    struct Case {
        float force;  // < 0: no GravityInfo
        float base;
        int steps;
        int style;
        int frames;
    };
    const Case cases[] = {
        {2, 3.1f, 19, 5, 4},  {3, 3.5f, 21, 6, 4}, {4, 4.25f, 21, 1, 4}, {5, 5.0f, 21, 3, 3},
        {6, 5.4f, 21, 4, 4},  {0, 3.0f, 14, 2, 2}, {7, 3.0f, 14, 2, 2},  {-1, 3.0f, 14, 2, 2},
    };
    CarObject* car = scene_->loadCar(1, eng::Vec2(400, 300));
    ASSERT_TRUE(car);
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    for (const Case& c : cases) {
        SCOPED_TRACE("force " + std::to_string(c.force));
        // Loaded inside another node, as a police wave's asset holds it.
        eng::Node* wave = eng::Node::create();
        scene_->world()->addChild(wave);
        ObjectFlock* police = make(withForce(policeDict(), c.force), wave);
        ASSERT_TRUE(police);
        EXPECT_TRUE(police->getisStarted());
        EXPECT_EQ(police->getStyle(), c.style);
        EXPECT_EQ(police->getLightFrames(), c.frames);
        EXPECT_GE(police->getMaxSpeed(), c.base - 1e-4f);
        EXPECT_LE(police->getMaxSpeed(), c.base + 0.1f * c.steps + 1e-4f);
        // Moved under the game world, half a screen aside and a screen above or below the car.
        EXPECT_EQ(police->getParent(), scene_->world());
        const eng::Vec2 off = police->getPosition() - car->getCarSprite()->getPosition();
        EXPECT_FLOAT_EQ(std::fabs(off.x), visible.width * 0.5f);
        EXPECT_FLOAT_EQ(std::fabs(off.y), visible.height);
        EXPECT_EQ(police->getLocalZOrder(), car->getCarSprite()->getLocalZOrder());
        EXPECT_EQ(police->getAnchorPoint(), eng::Vec2(0.5f, 0.8f));
        ASSERT_FALSE(scene_->policeCars.empty());
        EXPECT_EQ(scene_->policeCars.back(), police);
    }
    EXPECT_EQ(scene_->policeCars.size(), std::size(cases));
    EXPECT_EQ(log_.count("has no GravityInfo"), 1);
    // The generated waves are chasers of levels 2 to 6, all made through the scene's hook.
    for (int asset = 1; asset <= 6; ++asset) {
        LHAsset* wave = LHAsset::createWithName("police", "Poli-" + std::to_string(asset) + ".lhasset", scene_->world());
        ASSERT_TRUE(wave);
        EXPECT_TRUE(wave->getChildren().empty()) << "Poli-" << asset << ": the chaser left its asset";
        auto* police = dynamic_cast<ObjectFlock*>(scene_->policeCars.back());
        ASSERT_TRUE(police && police->getBox2dBody()) << "Poli-" << asset;
        EXPECT_NE(police->getStyle(), 2) << "Poli-" << asset;
        EXPECT_EQ(police->getLightFrames(), police->getStyle() == 3 ? 3 : 4) << "Poli-" << asset;
    }
    EXPECT_EQ(log_.count("no sprite frame"), 0);
}

TEST_F(PoliceTest, ChaserSetUpRepeatsUnderTheSameSeed) {
    CarObject* car = scene_->loadCar(1, eng::Vec2(0, 0));
    ASSERT_TRUE(car);
    std::vector<eng::Vec2> places[2];
    std::vector<float> speeds[2];
    for (int run = 0; run < 2; ++run) {
        eng::seedRandom(99);
        for (int i = 0; i < 6; ++i) {
            ObjectFlock* police = make(policeDict(i + 1));
            ASSERT_TRUE(police);
            places[run].push_back(police->getPosition());
            speeds[run].push_back(police->getMaxSpeed());
        }
    }
    EXPECT_EQ(places[0], places[1]);
    EXPECT_EQ(speeds[0], speeds[1]);
}

TEST_F(PoliceTest, ChaserSeeksTheCarWithItsVelocityClamped) {
    CarObject* car = scene_->loadCar(1, eng::Vec2(0, 0));
    ASSERT_TRUE(car);
    scene_->stepCar = false;  // the car waits
    ObjectFlock* police = make(policeDict(5));
    ASSERT_TRUE(police && police->getBox2dBody());
    b2Body* body = police->getBox2dBody();
    const float start = police->getPosition().distance(car->getCarSprite()->getPosition());
    float largest = 0;
    bool faced = true;
    scene_->onFrame = [&](float) {
        const b2Vec2 v = body->GetLinearVelocity();
        largest = std::max({largest, std::fabs(v.x), std::fabs(v.y)});
    };
    scene_->frames(30);
    for (int i = 0; i < 60; ++i) {
        scene_->frames(1);
        // After its step the police car points at the car (its picture's front is +y).
        const b2Vec2 me = body->GetPosition();
        const b2Vec2 to = car->getBody()->GetPosition() - me;
        const b2Vec2 front = b2Mul(b2Rot(body->GetAngle()), b2Vec2(0, 1));
        faced = faced && b2Dot(front, to) / to.Length() > 0.99f;
    }
    EXPECT_TRUE(faced);
    EXPECT_LT(police->getPosition().distance(car->getCarSprite()->getPosition()), start - 100.0f);
    EXPECT_LE(largest, police->getMaxSpeed() + 1e-4f);

    // The clamp keeps the direction: the larger component becomes the top speed.
    body->SetLinearVelocity(b2Vec2(10, 2));
    const b2Vec2 u = radiansToVector(vectorToRadians(car->getBody()->GetPosition() - body->GetPosition()));
    police->updateFlockbehaver();
    const b2Vec2 v = body->GetLinearVelocity();
    const b2Vec2 raw = b2Vec2(10, 2) + 0.2f * u;
    EXPECT_NEAR(v.x, police->getMaxSpeed(), 1e-4f);
    EXPECT_NEAR(v.y, raw.y * police->getMaxSpeed() / raw.x, 1e-4f);
    // The same at the car's own height (no y difference): a finite direction.
    body->SetTransform(b2Vec2(car->getBody()->GetPosition().x - 5, car->getBody()->GetPosition().y), 0);
    body->SetLinearVelocity(b2Vec2_zero);
    police->updateFlockbehaver();
    EXPECT_NEAR(body->GetLinearVelocity().x, 0.2f, 1e-4f);
    EXPECT_TRUE(std::isfinite(body->GetLinearVelocity().y) && std::isfinite(body->GetAngle()));
}

TEST_F(PoliceTest, ChaserLeavesOnlyWhenMoreThan1700PointsBehind) {
    CarObject* car = scene_->loadCar(1, eng::Vec2(100, 100));
    ASSERT_TRUE(car);
    ObjectFlock* police = make(policeDict());
    ASSERT_TRUE(police);
    eng::RefPtr<ObjectFlock> keep = police;
    police->setPosition(eng::Vec2(100, 1800));  // exactly 1700 above
    police->updateSec(0);
    EXPECT_TRUE(police->isScheduled("ObjectFlock.step"));
    EXPECT_EQ(scene_->policeCars.size(), 1u);
    EXPECT_GT(police->getBox2dBody()->GetLinearVelocity().Length(), 0.0f);
    police->setPosition(eng::Vec2(100, 1801));
    police->updateSec(0);
    EXPECT_FALSE(police->isScheduled("ObjectFlock.step"));
    EXPECT_TRUE(scene_->policeCars.empty());
    // The run takes it away itself.
    EXPECT_EQ(police->getParent(), scene_->world());
}

TEST_F(PoliceTest, GaragePoliceChaseTheDisplayCarAndLeaveByThemselves) {
    scene_.reset();
    eng::Director::getInstance()->reset();
    scene_ = RunTestScene::create(22);
    ASSERT_TRUE(scene_);
    scene_->useGameNodeClasses(GameNodeClasses::kPolice);  // as the garage
    CarObject* car = scene_->loadCar(1, eng::Vec2(300, 500));
    ASSERT_TRUE(car);
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const std::vector<eng::Vec2> allowed = {eng::Vec2(visible.width * 1.5f, visible.height * 0.5f),
                                            eng::Vec2(-visible.width * 0.5f, visible.height * 0.5f)};
    int fixedPlaces = 0;
    for (int i = 0; i < 12; ++i) {
        ObjectFlock* police = make(policeDict());
        ASSERT_TRUE(police && police->getisStarted());
        const eng::Vec2 p = police->getPosition();
        const eng::Vec2 off = p - car->getCarSprite()->getPosition();
        const bool fixed = p == allowed[0] || p == allowed[1];
        fixedPlaces += fixed;
        EXPECT_TRUE(fixed || (std::fabs(std::fabs(off.x) - visible.width * 0.5f) < 1e-3f &&
                              std::fabs(std::fabs(off.y) - visible.height) < 1e-3f))
            << p.x << "," << p.y;
    }
    EXPECT_GT(fixedPlaces, 0);
    EXPECT_TRUE(scene_->policeCars.empty());  // the garage keeps no police list

    ObjectFlock* police = make(policeDict());
    eng::RefPtr<ObjectFlock> keep = police;
    police->setPosition(car->getCarSprite()->getPosition() + eng::Vec2(0, 2000));
    police->updateSec(0);
    EXPECT_EQ(police->getParent(), nullptr);
}

TEST_F(PoliceTest, PoliceStandStillOnceTheRunIsDead) {
    CarObject* car = scene_->loadCar(1, eng::Vec2(0, 0));
    ASSERT_TRUE(car);
    scene_->stepCar = false;
    ObjectFlock* chaser = make(policeDict());
    ObjectFlock* patrol = make(patrolDict({{0, 0}, {400, 0}}));
    ASSERT_TRUE(chaser && patrol);
    patrol->setPosition(eng::Vec2(300, 300));
    patrol->initObject(car);
    scene_->frames(60);
    ASSERT_GT(chaser->getBox2dBody()->GetLinearVelocity().Length(), 0.5f);
    ASSERT_GT(patrol->getBox2dBody()->GetLinearVelocity().Length(), 0.1f);
    scene_->dead = true;
    scene_->frames(1);
    for (ObjectFlock* police : {chaser, patrol}) {
        const eng::Vec2 at = police->getPosition();
        scene_->frames(30);
        EXPECT_EQ(police->getBox2dBody()->GetLinearVelocity(), b2Vec2_zero);
        EXPECT_EQ(police->getBox2dBody()->GetAngularVelocity(), 0.0f);
        EXPECT_LT(police->getPosition().distance(at), 0.01f);
    }
    EXPECT_EQ(scene_->policeCars.size(), 1u);
}

TEST_F(PoliceTest, PatrolLoopsItsWaypointsSwitching50PointsBefore) {
    ObjectFlock* patrol = make(patrolDict({{0, 0}, {300, 0}, {150, 300}}));
    ASSERT_TRUE(patrol && patrol->getBox2dBody());
    // Started by its piece, not by its loading.
    EXPECT_FALSE(patrol->getisStarted());
    scene_->frames(10);
    EXPECT_EQ(patrol->getBox2dBody()->GetLinearVelocity(), b2Vec2_zero);
    patrol->initObject(nullptr);
    ASSERT_TRUE(patrol->getisStarted() && patrol->getisPathMode());
    ASSERT_EQ(patrol->getWaypoints().size(), 3u);
    EXPECT_EQ(patrol->getTarget(), patrol->getWaypoints()[0]);
    // Waypoints are the children's places in the game world, in child order.
    for (size_t i = 0; i < 3; ++i) {
        const eng::Node* wp = patrol->getChildren()[i];
        EXPECT_LT(patrol->getWaypoints()[i].distance(patrol->convertToWorldSpace(wp->getPosition())), 1e-3f);
    }
    EXPECT_TRUE(scene_->policeCars.empty());  // patrols are no part of the police list

    std::vector<int> visits{patrol->getWaypointIndex()};
    std::vector<float> reachedAt;
    b2Body* body = patrol->getBox2dBody();
    for (int frame = 0; frame < 60 * 120 && visits.size() < 6; ++frame) {
        const int before = patrol->getWaypointIndex();
        const b2Vec2 at = body->GetPosition();
        const float distanceBefore = patrol->getTarget().distance(eng::Vec2(at.x, at.y) * 32.0f);
        scene_->frames(1);
        if (patrol->getWaypointIndex() != before) {
            visits.push_back(patrol->getWaypointIndex());
            reachedAt.push_back(distanceBefore);
            EXPECT_EQ(patrol->getTarget(), patrol->getWaypoints()[static_cast<size_t>(patrol->getWaypointIndex())]);
        }
    }
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    // It starts within 50 points of the first, so it heads for the second at once; every later
    // switch comes as it gets within 50 points, not earlier and not much later.
    ASSERT_EQ(reachedAt.size(), 5u);
    EXPECT_LT(reachedAt[0], 50.0f);
    for (size_t i = 1; i < reachedAt.size(); ++i) {
        const float d = reachedAt[i];
        EXPECT_NEAR(d, 50.0f, 1.5f);
    }
    // Its front follows its travel.
    const b2Vec2 v = body->GetLinearVelocity();
    EXPECT_NEAR(std::remainder(body->GetAngle() - (std::atan2(v.y, v.x) - b2_pi / 2), 2 * b2_pi), 0.0f, 0.2f);
}

TEST_F(PoliceTest, ShatterCutsThePictureIntoFlyingTiles) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car);
    ObjectFlock* police = make(policeDict());
    ASSERT_TRUE(police);
    const size_t before = scene_->world()->getChildrenCount();
    eng::Vec2 half;
    police->createShatterEffect(half);
    const eng::Size size = police->getContentSize();
    EXPECT_EQ(half, eng::Vec2(size.width / 2, size.height / 2));
    ASSERT_EQ(scene_->world()->getChildrenCount(), before + 1);
    eng::Node* wreck = scene_->world()->getChildren().back();
    EXPECT_EQ(wreck->getLocalZOrder(), police->getLocalZOrder() - 1);
    EXPECT_EQ(wreck->getOpacity(), 0);
    EXPECT_EQ(wreck->getPosition(), police->getPosition());
    const int rows = static_cast<int>(size.height / 14), columns = static_cast<int>(size.width / 14);
    ASSERT_EQ(wreck->getChildrenCount(), static_cast<size_t>(rows * columns));
    // Row by row from the top, column by column from the left.
    EXPECT_EQ(wreck->getChildren()[0]->getPosition(), eng::Vec2(7, size.height - 7));
    EXPECT_EQ(wreck->getChildren()[1]->getPosition(), eng::Vec2(21, size.height - 7));
    EXPECT_EQ(wreck->getChildren()[static_cast<size_t>(columns)]->getPosition(), eng::Vec2(7, size.height - 21));
    scene_->frames(30);
    EXPECT_NE(wreck->getChildren()[0]->getPosition(), eng::Vec2(7, size.height - 7));
    // Every tile removes itself within 2 × (its longest flight) + 1.2 s.
    scene_->frames(60 * 5);
    EXPECT_EQ(wreck->getChildrenCount(), 0u);

    // A zero-size picture: nothing to cut, one line, no division by zero.
    police->setContentSize(eng::Size(0, 0));
    police->createShatterEffect(half);
    EXPECT_EQ(half, eng::Vec2(0, 0));
    EXPECT_EQ(scene_->world()->getChildren().back()->getChildrenCount(), 0u);
    EXPECT_EQ(log_.count("too small to shatter"), 1);
}

TEST_F(PoliceTest, BrokenPoliceNodesStayParkedWithOneLine) {
    // A patrol without waypoints.
    ObjectFlock* patrol = make(patrolDict({}));
    ASSERT_TRUE(patrol);
    patrol->initObject(nullptr);
    EXPECT_FALSE(patrol->getisStarted());
    EXPECT_FALSE(patrol->isScheduled("ObjectFlock.step"));
    EXPECT_EQ(log_.count("has no waypoints"), 1);
    // A chaser in a scene that has no car yet.
    ObjectFlock* chaser = make(policeDict());
    ASSERT_TRUE(chaser);
    EXPECT_FALSE(chaser->getisStarted());
    EXPECT_EQ(log_.count("has no car to chase"), 1);
    // A sprite of the class with neither tag is a plain sprite.
    eng::ValueMap plain = policeDict();
    plain["tags"] = eng::Value(eng::ValueVector{});
    ObjectFlock* sprite = make(plain);
    ASSERT_TRUE(sprite);
    sprite->initObject(nullptr);
    EXPECT_FALSE(sprite->getisStarted());
    scene_->frames(10);
    EXPECT_TRUE(scene_->policeCars.empty());
    EXPECT_EQ(log_.lines().size(), 2u);
}

TEST_F(PoliceTest, GeneratedPiecesHoldPatrolsWithWaypoints) {
    CarObject* car = scene_->loadCar(1, eng::Vec2(0, -2000));
    ASSERT_TRUE(car);
    int patrols = 0;
    for (const char* piece : {"W1S100", "W1S101", "W1S108"}) {
        LHAsset* asset = LHAsset::createWithName("terrain1", std::string(piece) + ".lhasset", scene_->world());
        ASSERT_TRUE(asset) << piece;
        for (eng::Node* node : asset->getChildren()) {
            auto* patrol = dynamic_cast<ObjectFlock*>(node);
            if (!patrol || !patrol->containsTag("PATH")) continue;
            ++patrols;
            // As the terrain stream starts it once the piece is placed.
            patrol->initObject(car);
            EXPECT_TRUE(patrol->getisStarted()) << piece;
            EXPECT_EQ(patrol->getWaypoints().size(), patrol->getChildrenCount()) << piece;
            EXPECT_GE(patrol->getWaypoints().size(), 2u) << piece;
            ASSERT_TRUE(patrol->getBox2dBody()) << piece;
        }
        scene_->frames(60);
        asset->removeFromParent();
    }
    EXPECT_GE(patrols, 3);
    EXPECT_TRUE(scene_->policeCars.empty());
    EXPECT_EQ(log_.lines().size(), 0u);
}

TEST(GameNodeClassesTest, EachSceneMakesOnlyItsOwnClasses) {
    struct Case {
        const char* subclass;
        unsigned classes;
        bool made;
    };
    const Case cases[] = {
        {"ObjectFlock", GameNodeClasses::kAll, true},     {"ObjectGravity", GameNodeClasses::kAll, true},
        {"ObjectFlock", GameNodeClasses::kPolice, true},  {"ObjectGravity", GameNodeClasses::kPolice, false},
        {"ObjectFlock", GameNodeClasses::kNone, false},   {"ObjectGravity", GameNodeClasses::kGravity, true},
        {"ObjectOther", GameNodeClasses::kAll, false},    {"", GameNodeClasses::kAll, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<bool>(GameNodeClasses::creatorFor(c.subclass, c.classes)), c.made)
            << c.subclass << " with " << c.classes;
    }
}
