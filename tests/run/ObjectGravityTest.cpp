// Speed zones in a bare game world: the timed push of the bodies inside, the car's one sound,
// the zone's rectangle, broken zones, and the zones of the generated pieces.
#include "tests/run/RunTestSupport.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "game/levels/physics/LHGameWorldPhysics.h"
#include "game/run/ObjectGravity.h"
#include "tests/engine_base/LogCapture.h"

namespace {

class GravityZoneTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_TRUE(scene_);
        scene_->useGameNodeClasses(GameNodeClasses::kAll);  // as the run
    }

    // A w × h zone pushing along (x, y), centred on at in the game world; no GravityInfo when
    // withInfo is false.
    ObjectGravity* makeZone(const eng::Vec2& at, const eng::Size& size, float x, float y, bool withInfo = true) {
        eng::ValueMap d;
        d["nodeType"] = eng::Value("LHNode");
        d["subclassNodeType"] = eng::Value("ObjectGravity");
        d["name"] = eng::Value("SpeedZone");
        d["size"] = eng::Value("{" + std::to_string(size.width) + ", " + std::to_string(size.height) + "}");
        if (withInfo) {
            d["userPropertyName"] = eng::Value("GravityInfo");
            d["userPropertyInfo"] = eng::Value(
                eng::ValueMap{{"Force", eng::Value(5.0f)}, {"XValue", eng::Value(x)}, {"YValue", eng::Value(y)}});
        }
        eng::Node* node = LHNodeProtocol::createLHNodeWithDictionary(LHDictionary::createWithValueMap(d), scene_->world());
        auto* zone = dynamic_cast<ObjectGravity*>(node);
        EXPECT_TRUE(zone) << "the scene's hook did not make an ObjectGravity";
        if (zone) zone->setPosition(at);
        return zone;
    }
    // A body of mass 100 kg whose box lies off its origin (centre at origin + (1, 0) m).
    b2Body* makeBody(b2BodyType type, const eng::Vec2& atPoints) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(atPoints.x / 32.0f, atPoints.y / 32.0f);
        b2Body* body = scene_->box2d()->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f, b2Vec2(1, 0), 0);
        body->CreateFixture(&box, 100.0f);
        return body;
    }
    // Whole frames of dt within seconds, counting the frames in which counted's velocity changed.
    int pushesOver(float seconds, float dt, b2Body* counted) {
        int pushes = 0;
        const int frames = static_cast<int>(std::floor(seconds / dt));
        for (int i = 0; i < frames; ++i) {
            const b2Vec2 before = counted->GetLinearVelocity();
            scene_->frames(1, dt);
            pushes += counted->GetLinearVelocity() != before;
        }
        return pushes;
    }
    LogCapture log_;
};

}  // namespace

TEST_F(GravityZoneTest, PushesDynamicBodiesInsideEightTimesASecondAtAnyFrameRate) {
    ObjectGravity* zone = makeZone(eng::Vec2(0, 0), eng::Size(400, 400), 0.6f, 0.8f);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->getDirection(), b2Vec2(0.6f, 0.8f));
    b2Body* inside = makeBody(b2_dynamicBody, eng::Vec2(50, -50));
    b2Body* outside = makeBody(b2_dynamicBody, eng::Vec2(250, 0));
    b2Body* fixed = makeBody(b2_staticBody, eng::Vec2(-50, 50));
    b2Body* moving = makeBody(b2_kinematicBody, eng::Vec2(-50, -50));
    // One push: 30 / 32 N s along the direction, at the body's origin.
    const b2Vec2 impulse = (30.0f / 32.0f) * b2Vec2(0.6f, 0.8f);
    const float mass = inside->GetMass();
    const b2Vec2 arm = inside->GetPosition() - inside->GetWorldCenter();
    // GetInertia is about the origin; the push turns the body about its centre.
    const float inertia = inside->GetInertia() - mass * b2Dot(inside->GetLocalCenter(), inside->GetLocalCenter());
    const float spinPerPush = b2Cross(arm, impulse) / inertia;

    for (float dt : {1.0f / 60.0f, 1.0f / 24.0f, 0.25f}) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        inside->SetTransform(inside->GetPosition(), 0);
        inside->SetLinearVelocity(b2Vec2_zero);
        inside->SetAngularVelocity(0);
        // Between 8 and 8.5 intervals of 0.125 s: eight pushes, also two a frame at 4 frames a second.
        const int pushes = pushesOver(8.5f * 0.125f, dt, inside);
        if (dt < 0.125f) {
            EXPECT_EQ(pushes, 8);
        }
        EXPECT_NEAR(inside->GetLinearVelocity().x, 8 * impulse.x / mass, 1e-4f);
        EXPECT_NEAR(inside->GetLinearVelocity().y, 8 * impulse.y / mass, 1e-4f);
        // Pushed at its origin, off its centre, it also spins (the arm turns a little with it).
        EXPECT_NEAR(inside->GetAngularVelocity(), 8 * spinPerPush, 0.1f * std::fabs(8 * spinPerPush));
    }
    EXPECT_EQ(outside->GetLinearVelocity(), b2Vec2_zero);
    EXPECT_EQ(fixed->GetLinearVelocity(), b2Vec2_zero);
    EXPECT_EQ(moving->GetLinearVelocity(), b2Vec2_zero);
    // No car in this world: bodies never sound.
    EXPECT_FALSE(zone->getisSoundPlayed());
}

TEST_F(GravityZoneTest, TheCarSoundsOnlyOnItsFirstEntry) {
    CarObject* car = scene_->loadCar(1, eng::Vec2(600, 0));
    ASSERT_TRUE(car && car->getBody());
    scene_->stepCar = false;
    // A zone without direction pushes nothing but still greets the car.
    ObjectGravity* zone = makeZone(eng::Vec2(0, 0), eng::Size(200, 200), 0, 0);
    ASSERT_TRUE(zone);
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    const size_t playing = audio->getPlayingCount();
    b2Body* body = car->getBody();
    const auto driveTo = [&](float xPoints) {
        body->SetTransform(b2Vec2(xPoints / 32.0f, 0), 0);
        body->SetLinearVelocity(b2Vec2_zero);
        scene_->frames(20);
    };
    driveTo(600);
    EXPECT_FALSE(zone->getisSoundPlayed());
    EXPECT_EQ(audio->getPlayingCount(), playing);
    driveTo(0);
    EXPECT_TRUE(zone->getisSoundPlayed());
    EXPECT_EQ(audio->getPlayingCount(), playing + 1);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2_zero);
    driveTo(600);
    driveTo(50);
    EXPECT_LE(audio->getPlayingCount(), playing + 1);
}

TEST_F(GravityZoneTest, ZoneRectLiesInTheGameWorldAndBrokenZonesStayInert) {
    // No body yet: the scene has no physics world, and a push makes none.
    ObjectGravity* zone = makeZone(eng::Vec2(10, 20), eng::Size(200, 100), 1, 0);
    ASSERT_TRUE(zone);
    zone->updateSec(0);
    EXPECT_EQ(scene_->world()->getPhysics().getBox2dWorldIfMade(), nullptr);

    // Under a moved parent, scaled: centred on its place in the game world, the size scaled.
    eng::Node* holder = eng::Node::create();
    holder->setPosition(eng::Vec2(100, 50));
    scene_->world()->addChild(holder);
    eng::RefPtr<ObjectGravity> keep = zone;
    zone->removeFromParentAndCleanup(false);
    holder->addChild(zone);
    zone->setScale(2.0f, 1.5f);
    const eng::Rect r = zone->getGameWorldRect();
    EXPECT_FLOAT_EQ(r.origin.x, 110 - 200);
    EXPECT_FLOAT_EQ(r.origin.y, 70 - 75);
    EXPECT_FLOAT_EQ(r.size.width, 400);
    EXPECT_FLOAT_EQ(r.size.height, 150);

    // Without GravityInfo: one line, no timer, no push.
    ObjectGravity* bare = makeZone(eng::Vec2(-1000, -1000), eng::Size(200, 200), 0, 0, false);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->isScheduled("ObjectGravity.push"));
    EXPECT_EQ(log_.count("has no GravityInfo"), 1);
    b2Body* body = makeBody(b2_dynamicBody, eng::Vec2(-1000, -1000));
    scene_->frames(30);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2_zero);
}

TEST_F(GravityZoneTest, GeneratedPiecesHoldWorkingSpeedZones) {
    // The run's pieces that carry speed zones load them through the scene's hook.
    int zones = 0;
    for (const char* piece : {"W1S103", "W1S112", "W1S114"}) {
        LHAsset* asset = LHAsset::createWithName("terrain1", std::string(piece) + ".lhasset", scene_->world());
        ASSERT_TRUE(asset) << piece;
        std::function<void(eng::Node*)> visit = [&](eng::Node* node) {
            if (auto* zone = dynamic_cast<ObjectGravity*>(node)) {
                ++zones;
                EXPECT_NEAR(zone->getDirection().Length(), 1.0f, 1e-3f) << piece;
                EXPECT_TRUE(zone->isScheduled("ObjectGravity.push")) << piece;
                EXPECT_GT(zone->getGameWorldRect().size.width, 0) << piece;
            }
            for (eng::Node* child : node->getChildren()) visit(child);
        };
        visit(asset);
        asset->removeFromParent();
    }
    EXPECT_GE(zones, 3);
    EXPECT_EQ(log_.count("ObjectGravity"), 0);
}
