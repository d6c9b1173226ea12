// The run camera in a bare game world, the shake and the range random.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHSprite.h"
#include "game/levels/nodes/LHCamera.h"
#include "game/levels/physics/LHPhysicsProtocol.h"
#include "game/run/CameraObject.h"
#include "game/run/Shake.h"

namespace {

// Tests build the world bare and add the level camera and the car only through the helpers, so a
// test gets the no-camera case by leaving addCamera() out. scene_ holds a reference, while world_
// and the nodes the helpers return are plain pointers that the fixture does not keep alive.
class CameraObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance().setSearchPaths({std::string(TEST_FIXTURES_DIR) + "/physics/"});
        scene_ = new LHScene();
        scene_->release();  // held by scene_ alone
        ASSERT_TRUE(scene_->initWithDesignSize(eng::Size(750, 1334), "bare.lhplist"));
        world_ = LHGameWorldNode::nodeWithDictionary(LHDictionary::create(), scene_.get());
        ASSERT_NE(world_, nullptr);
    }
    void TearDown() override {
        // The scene goes first and the pool is cleared last, so that anything autoreleased while
        // the scene and the director let go is dropped too and does not reach the next test.
        scene_.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }

    LHCamera* addCamera() {
        LHDictionary* d = LHDictionary::create();
        d->setString("name", "Camera");
        d->setString("activeCamera", "true");
        return LHCamera::nodeWithDictionary(d, world_);
    }
    // A sprite with a dynamic body, at p points.
    LHSprite* addCar(const eng::Vec2& p) {
        LHDictionary* physics = LHDictionary::create();
        physics->setString("shape", "0");
        // This value has to give a dynamic body: the look-ahead test asserts b2_dynamicBody before
        // it sets a velocity.
        physics->setString("type", "2");
        LHDictionary* d = LHDictionary::create();
        d->setString("name", "Car");
        d->setString("imageFileName", "Bodies.png");
        d->setString("relativeImagePath", "res/");
        d->setDictionary("nodePhysics", physics);
        LHSprite* car = LHSprite::nodeWithDictionary(d, world_);
        if (car) car->setPosition(p);
        return car;
    }

    eng::RefPtr<LHScene> scene_;
    LHGameWorldNode* world_ = nullptr;
};

TEST_F(CameraObjectTest, LooksAheadOfTheCarAndKeepsItsTargetCentred) {
    LHCamera* camera = addCamera();
    LHSprite* car = addCar(eng::Vec2(320, 640));
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(car, nullptr);
    b2Body* body = LHPhysicsProtocol::LHGetBox2dBody(car);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetType(), b2_dynamicBody);
    body->SetLinearVelocity(b2Vec2(5, -2));  // metres per second; the body is not stepped

    eng::RefPtr<CameraObject> cam = CameraObject::create(world_, car);
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->getLevelCamera(), camera);
    EXPECT_EQ(camera->followedNode(), cam->getFollowTarget());
    EXPECT_FALSE(cam->getFollowTarget()->isVisible());
    EXPECT_EQ(cam->getFollowTarget()->getParent(), world_);

    // 0.98 / 0.02 smoothing: after one frame 2 % of the way to the point 1.1 s ahead.
    const b2Vec2 ahead(10 + 1.1f * 5, 20 - 1.1f * 2);
    // The car at (320, 640) points is at (10, 20) m with 32 points to the metre, so the point
    // ahead is (15.5, 17.8). The target starts at zero, and 2 % of the way is (0.31, 0.356).
    cam->update(0);
    EXPECT_NEAR(cam->getTarget().x, 0.02f * ahead.x, 1e-4f);
    EXPECT_NEAR(cam->getTarget().y, 0.02f * ahead.y, 1e-4f);
    // After 601 frames 0.98^601, about 5e-6, of the distance is left. That is under 1e-4 m here,
    // well inside the 1e-3 tolerance.
    for (int i = 0; i < 600; ++i) cam->update(0);
    EXPECT_NEAR(cam->getTarget().x, ahead.x, 1e-3f);
    EXPECT_NEAR(cam->getTarget().y, ahead.y, 1e-3f);
    const eng::Vec2 follow = cam->getFollowTarget()->getPosition();
    EXPECT_NEAR(follow.x, ahead.x * 32, 0.05f);
    EXPECT_NEAR(follow.y, ahead.y * 32, 0.05f);
    // The level camera puts the follow target on the screen's centre, at the zoom.
    const eng::Vec2 seen = world_->convertToWorldSpace(follow);
    // Half of the 750 × 1334 design size.
    EXPECT_NEAR(seen.x, 375, 0.05f);
    EXPECT_NEAR(seen.y, 667, 0.05f);
}

TEST_F(CameraObjectTest, ZoomSettlesByTheSpeedInSmallSteps) {
    ASSERT_NE(addCamera(), nullptr);
    LHSprite* car = addCar(eng::Vec2(100, 100));
    ASSERT_NE(car, nullptr);
    struct Case {
        float speed, goal;
    };
    // The goals fit 1.2 - (speed + 6) / 70 with speed + 6 held between 0 and 18. Speed 4 gives 1.2
    // - 10/70, about 1.057; speed 30 stops at 18/70, about 0.943; -6 and -40 both give 1.2. The
    // same camera runs through the cases, so each one starts from the zoom the last one settled
    // at.
    const Case cases[] = {{0, 1.2f - 6 / 70.0f}, {30, 1.2f - 18 / 70.0f}, {-6, 1.2f}, {-40, 1.2f}, {4, 1.2f - 10 / 70.0f}};
    eng::RefPtr<CameraObject> cam = CameraObject::create(world_, car);
    for (const Case& c : cases) {
        float last = cam->getLevelCamera()->getZoomValue();
        for (int i = 0; i < 400; ++i) {
            cam->update(c.speed);
            const float z = cam->getLevelCamera()->getZoomValue();
            // A frame may change the zoom by at most 0.0045, plus a little for rounding. The
            // widest gap between two goals, 18/70 or about 0.257, then takes at least 58 frames,
            // so 400 are enough to settle.
            ASSERT_LE(std::fabs(z - last), 45 * 1e-4f + 1e-6f) << c.speed;
            last = z;
        }
        EXPECT_FLOAT_EQ(last, std::max(0.0f, c.goal)) << c.speed;
        EXPECT_FLOAT_EQ(world_->getScaleX(), last);
    }
}

TEST_F(CameraObjectTest, WithoutALevelCameraNothingBreaks) {
    LHSprite* car = addCar(eng::Vec2(100, 100));
    ASSERT_NE(car, nullptr);
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& line) { lines.push_back(line); });
    eng::RefPtr<CameraObject> cam = CameraObject::create(world_, car);
    // The sink refers to the local vector, so it is taken out as soon as create() has logged and
    // before the vector goes out of scope.
    eng::setLogSink({});
    ASSERT_TRUE(cam);
    // A missing level camera costs one log line, and the object is still created.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"Camera\""), std::string::npos);
    for (int i = 0; i < 10; ++i) cam->update(8);
    EXPECT_EQ(world_->getPosition(), eng::Vec2());
    EXPECT_EQ(world_->getScaleX(), 1.0f);
    EXPECT_EQ(CameraObject::create(world_, nullptr), nullptr);
}

TEST_F(CameraObjectTest, ShakeStaysInItsBoxAndEndsWhereItStarted) {
    eng::RefPtr<eng::Node> node = eng::Node::create();
    node->setPosition(eng::Vec2(40, -30));
    std::vector<eng::Vec2> first;
    for (int run = 0; run < 2; ++run) {
        // Seeding again inside the loop makes the second run draw the same numbers, so its
        // positions can be compared with the first run's frame by frame.
        eng::seedRandom(7);
        eng::RefPtr<Shake> shake = Shake::actionWithDuration(0.3f, 15, 5);
        shake->startWithTarget(node.get());
        // 0.3 s at 60 steps a second is 18 steps. The limit of 20 leaves room for rounding and
        // still ends the loop if the action never reports that it is done.
        for (int i = 0; i < 20 && !shake->isDone(); ++i) {
            shake->step(1.0f / 60.0f);
            const eng::Vec2 p = node->getPosition();
            // Strengths 15 and 5 around (40, -30) give x from 25 up to 55 and y from -35 up to
            // -25, with the upper ends left out.
            EXPECT_GE(p.x, 25);
            EXPECT_LT(p.x, 55);
            EXPECT_GE(p.y, -35);
            EXPECT_LT(p.y, -25);
            if (run == 0) first.push_back(p);
            else EXPECT_EQ(p, first[static_cast<size_t>(i)]) << "the same seed shakes the same way";
        }
        EXPECT_TRUE(shake->isDone());
        shake->stop();
        EXPECT_EQ(node->getPosition(), eng::Vec2(40, -30));
    }
    eng::RefPtr<Shake> shake = Shake::actionWithDuration(0.3f, 15);
    for (Shake* copy : {shake->clone(), shake->reverse()}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_FLOAT_EQ(copy->getDuration(), 0.3f);
    }
}

TEST_F(CameraObjectTest, RangeRandomIsUniformInItsHalfOpenRange) {
    eng::seedRandom(11);
    double sum = 0;
    for (int i = 0; i < 4000; ++i) {
        const float v = fgRangeRand(-2, 6);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 6);
        sum += v;
    }
    // The mean of a uniform draw from -2 to 6 is 2. With 4000 draws the standard error is about
    // 0.037, so 0.2 is more than five times that.
    EXPECT_NEAR(sum / 4000, 2, 0.2);
    // An empty range gives back its bound, although the half-open rule would leave no value to
    // return.
    EXPECT_EQ(fgRangeRand(3, 3), 3);
}

}  // namespace
