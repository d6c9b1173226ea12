// The car in a bare game world: driving, top speed, turning, drifting, reverse, nitro,
// power-ups, the remote car, the crash and restart, and every car's dressing.
#include "tests/run/RunTestSupport.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/sprites/SpriteFrame.h"
#include "game/app/ContentNames.h"

namespace {

// The length has no sign and includes sideways sliding, unlike getCurrentSpeed(), which is
// negative in reverse.
float speedOf(CarObject* car) { return car->getBody()->GetLinearVelocity().Length(); }

// Plain sprites (effects) of the game world showing the frame.
int spritesShowing(eng::Node* parent, const std::string& frame) {
    eng::SpriteFrame* wanted = eng::SpriteFrameCache::getInstance()->findSpriteFrame(frame);
    int n = 0;
    for (eng::Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        // LHSprites are left out, so the car itself is not counted. A frame name the cache does
        // not know gives 0, and only direct children are looked at.
        if (sprite && !dynamic_cast<LHSprite*>(child) && wanted && sprite->isFrameDisplayed(wanted)) ++n;
    }
    return n;
}

// Collects log lines for as long as the object lives. The sink captures this, so the destructor
// has to take it out before the vector is gone; the scope of the variable decides which lines are
// caught.
class LogLines {
public:
    LogLines() { eng::setLogSink([this](const std::string& line) { lines.push_back(line); }); }
    ~LogLines() { eng::setLogSink(nullptr); }
    // Counts lines, not occurrences: a line that contains the text twice counts once.
    int count(const std::string& part) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(RunTest, CarReachesAndHoldsItsTopSpeed) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car && car->getBody());
    // Drive force 17 against a drag of 2 N per m/s: the car settles at 8.5 m/s, below the
    // 18 m/s it aims for.
    EXPECT_FLOAT_EQ(car->getDriveForce(), 17.0f);
    scene_->frames(1500);
    const float top = speedOf(car);
    EXPECT_NEAR(top, 8.5f, 0.02f);
    EXPECT_NEAR(car->getCurrentSpeed(), top, 0.01f);
    // Two more seconds tell a settled speed from one that is still creeping up or swinging around
    // the limit.
    scene_->frames(120);
    EXPECT_NEAR(speedOf(car), top, 0.005f);
    // Straight ahead (local y) and upwards on the screen, without a sideways drift.
    EXPECT_GT(car->getCarSprite()->getPositionY(), 1000.0f);
    EXPECT_NEAR(car->getCarSprite()->getPositionX(), 0.0f, 1.0f);
    EXPECT_FALSE(car->getStreaksOn());
    std::printf("top speed of car 1: %.3f m/s (%.2f points a frame)\n", top, top * 32 / 60);
}

TEST_F(RunTest, CarTurnsAndDriftsWithSmokeAndStreaks) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car && car->getBody());
    scene_->frames(300);
    // Driving straight stays under the lateral cap. This is the baseline for the turn below, where
    // going over the cap is what makes the car drift.
    EXPECT_LT(car->getIMl(), car->getMaxLateralImpulse());
    float maxImpulse = 0;
    int drifting = 0;
    // The peak impulse and the number of drifting frames have to be sampled frame by frame; a look
    // at the end would show only the last frame's values.
    scene_->onFrame = [&](float) {
        maxImpulse = std::max(maxImpulse, car->getIMl());
        if (car->getStreaksOn()) ++drifting;
    };
    car->setTurn(true);
    // Turning cuts the drive force to 80 %, so 17 becomes 13.6, and stopTurning() gives the full
    // 17 back.
    EXPECT_FLOAT_EQ(car->getDriveForce(), 17.0f * 0.8f);
    EXPECT_FLOAT_EQ(car->getTorque(), 5.5f);  // handling of car 1 at level 0
    const float before = car->getCarSprite()->getRotation();
    scene_->frames(300);
    // Left is counter-clockwise: the node's (clockwise) rotation goes down.
    EXPECT_LT(car->getCarSprite()->getRotation(), before - 90.0f);
    EXPECT_GT(maxImpulse, car->getMaxLateralImpulse());
    // The turn lasts 300 frames. The 50 to spare cover the start, before the sideways slip has
    // built up.
    EXPECT_GT(drifting, 250);
    ASSERT_TRUE(car->getStreak(0) && car->getStreak(1));
    EXPECT_GT(car->getStreak(0)->getPointCount(), 2u);
    // The streaks hang on the world and not on the car, so the marks stay on the ground while the
    // car drives on.
    EXPECT_EQ(car->getStreak(0)->getParent(), scene_->world());
    EXPECT_GT(spritesShowing(scene_->world(), "smoke1"), 0);
    EXPECT_GT(eng::AudioEngine::getInstance()->getVolume(car->getDriftSoundId()), 0.0f);
    std::printf("drift: cap %.3f N s (%.4f m/s sideways), largest lateral impulse %.3f N s\n",
                car->getMaxLateralImpulse(), car->getMaxLateralImpulse() / car->getBody()->GetMass(), maxImpulse);

    // Straight again: the grip catches the car, the streaks let go and fade, the sound stops.
    car->stopTurning();
    EXPECT_FLOAT_EQ(car->getTorque(), 0.0f);
    EXPECT_FLOAT_EQ(car->getDriveForce(), 17.0f);
    // The car drops its own pointer when the drift ends. This reference keeps the old streak
    // alive, so that its removal from the world can be seen after the fade.
    eng::RefPtr<eng::MotionStreak> old = car->getStreak(0);
    scene_->frames(300);
    EXPECT_FALSE(car->getStreaksOn());
    EXPECT_FALSE(car->getStreak(0));
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getVolume(car->getDriftSoundId()), 0.0f);
    scene_->frames(150);
    EXPECT_FALSE(old->getParent());
}

TEST_F(RunTest, DriveForceFollowsTargetSpeedAndReverse) {
    // One drive step from a given forward speed: the velocity change says which way it pushed.
    struct Case {
        float speed;
        bool back;
        float sign;  // of the push along the car's forward axis
    } cases[] = {{0.0f, false, 1}, {0.0f, true, -1}, {20.0f, false, -1}, {20.0f, true, 1}, {18.0f, false, 0}};
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car && car->getBody());
    // The scene must not step the car by itself here, so that the single updateDrive() below is
    // the only drive in the measured step.
    scene_->stepCar = false;
    b2Body* body = car->getBody();
    for (const Case& c : cases) {
        // The case before has turned the body. Back at rotation 0 the car's forward axis is the
        // world's y axis, so the y velocity can be read as the forward speed.
        car->getCarSprite()->setRotation(0);
        body->SetLinearVelocity(b2Vec2(0, c.speed));
        body->SetAngularVelocity(0);
        car->setIsBack(c.back);
        car->setTurn(true);  // the torque goes with the drive force
        car->updateDrive(0, 0);
        EXPECT_FLOAT_EQ(car->getCurrentSpeed(), c.speed);
        scene_->frames(1, 1.0f / 120);  // one world sub-step
        const float push = body->GetLinearVelocity().y - c.speed;
        // Force over mass times 1/120 s. The force is 17 × 0.8 = 13.6 N forwards and half of that,
        // 6.8 N, in reverse.
        const float expected = c.sign * (c.back ? 0.5f : 1.0f) * 17.0f * 0.8f / body->GetMass() / 120.0f;
        // The tolerance is 1 % of the expected push; the added 1e-5 is for the 18 m/s case, where
        // 1 % of nothing would leave no room for rounding.
        EXPECT_NEAR(push, expected, std::fabs(expected) * 0.01f + 1e-5f) << c.speed << (c.back ? " back" : "");
        // The torque keeps its sign even where the push is backwards, so braking or reversing does
        // not swap the steering.
        if (c.sign == 0) EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 0.0f);
        else EXPECT_GT(body->GetAngularVelocity(), 0.0f);
    }
}

TEST_F(RunTest, CarReversesAtHalfStrength) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car && car->getBody());
    car->setIsBack(true);
    scene_->frames(1500);
    // Half of 17 N against the drag of 2 N per m/s balances at 4.25 m/s, with a minus sign because
    // the car moves backwards.
    EXPECT_NEAR(car->getCurrentSpeed(), -4.25f, 0.02f);
    EXPECT_LT(car->getCarSprite()->getPositionY(), -500.0f);
}

TEST_F(RunTest, NitroPushesHarderWhileHeld) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car && car->getBody());
    int flames = 0;
    scene_->onFrame = [&](float) {
        // Called in each frame, the way a held button would do it. The flame sprites come and go,
        // so the largest number seen is kept.
        car->addNitro(true);
        flames = std::max(flames, spritesShowing(scene_->world(), "notros2"));
    };
    scene_->frames(1500);
    EXPECT_TRUE(car->getisNitro());
    EXPECT_FLOAT_EQ(car->getDriveForce(), 17.0f * 1.5f);
    // 17 × 1.5 = 25.5 N against 2 N per m/s settles at 12.75 m/s.
    EXPECT_NEAR(car->getCurrentSpeed(), 12.75f, 0.03f);
    EXPECT_GT(flames, 0);
    std::printf("top speed of car 1 with nitro: %.3f m/s (%.2f points a frame)\n", car->getCurrentSpeed(),
                car->getCurrentSpeed() * 32 / 60);
    // The hook has to go before nitro is switched off, or the next frame would switch it on again.
    scene_->onFrame = nullptr;
    car->addNitro(false);
    EXPECT_FALSE(car->getisNitro());
    EXPECT_FLOAT_EQ(car->getDriveForce(), 17.0f);
    scene_->frames(1500);
    EXPECT_NEAR(car->getCurrentSpeed(), 8.5f, 0.03f);
    EXPECT_EQ(spritesShowing(scene_->world(), "notros2"), 0);
}

TEST_F(RunTest, ShieldAndMagnetLastTheirTimeByLevel) {
    // Each upgrade level adds one second: the shield lasts 7.7 s plus the level, the magnet 7.1 s
    // plus the level. A level 3 shield gives 10.7 s, a level 2 magnet 9.1 s.
    struct Case {
        bool shield;
        int level;
        float lasts;
    } cases[] = {{true, 0, 7.7f}, {true, 3, 10.7f}, {false, 0, 7.1f}, {false, 2, 9.1f}};
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car);
    eng::Node* ui = scene_->getUINode();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shield ? "shield " : "magnet ") + std::to_string(c.level));
        // The level is stored before the pickup, so that the power-up started below runs with it.
        store()->setIntegerForKey(c.shield ? "shieldlevelupgrade" : "maglevelupgrade", c.level);
        const size_t badges = ui->getChildrenCount();
        c.shield ? car->addShield() : car->addMagnet();
        auto on = [&] { return c.shield ? car->getisShield() : car->getisMagnet(); };
        EXPECT_TRUE(on());
        EXPECT_EQ(ui->getChildrenCount(), badges + 1);
        // Rounded, because 7.7f is not exactly 7.7 and cutting off could lose a frame. 7.7 s is
        // 462 frames; the state is checked three frames before the end, at 459, and three after
        // it, at 465.
        const int frames = static_cast<int>(std::lround(c.lasts * 60));
        scene_->frames(frames - 3);
        EXPECT_TRUE(on());
        scene_->frames(6);
        EXPECT_FALSE(on());
        // The badge slides out after 7.7 s (plus the level) and 0.4 s of sliding.
        scene_->frames(static_cast<int>((c.level + 7.7f + 0.4f - c.lasts) * 60) + 6);
        // The badge goes by the shield's 7.7 s even for the magnet. At magnet level 2 the wait
        // above is 2 + 7.7 + 0.4 - 9.1 = 1.0 s, plus six frames to spare.
        EXPECT_EQ(ui->getChildrenCount(), badges);
        // Back at the car's own five children, so the node shown for the power-up has been removed
        // with it.
        EXPECT_EQ(car->getCarSprite()->getChildrenCount(), 5u);  // wR, wL, NR, NL and the shadow
    }
}

TEST_F(RunTest, SecondShieldStartsItsTimeAfresh) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car);
    eng::Node* ui = scene_->getUINode();
    const size_t badges = ui->getChildrenCount();
    car->addShield();
    scene_->frames(300);
    car->addShield();
    // Each pickup brings its own badge, while the car keeps a single bubble: the five usual
    // children plus one.
    EXPECT_EQ(ui->getChildrenCount(), badges + 2);
    EXPECT_EQ(car->getCarSprite()->getChildrenCount(), 6u);  // one shield bubble
    // 462 frames are the 7.7 s of a level 0 shield, counted from the second pickup. The first
    // shield would have ended 162 frames after that pickup, so being on at 456 shows that the time
    // began again.
    scene_->frames(462 - 6);
    EXPECT_TRUE(car->getisShield());
    // The first badge goes at its own time.
    EXPECT_EQ(ui->getChildrenCount(), badges + 1);
    // This reaches 468 frames after the second pickup, six past the end.
    scene_->frames(12);
    EXPECT_FALSE(car->getisShield());
}

TEST_F(RunTest, MagnetPullsCoinsInReach) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car && car->getBody());
    car->restart();  // stands still
    b2World* world = scene_->box2d();
    // The bodies differ only in place, sensor flag and restitution, the properties the magnet's
    // choice is tested against.
    auto coin = [&](b2Vec2 at, bool sensor, float restitution) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = at;
        b2Body* b = world->CreateBody(&def);
        b2CircleShape shape;
        shape.m_radius = 0.3f;
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1;
        fixture.isSensor = sensor;
        fixture.restitution = restitution;
        b->CreateFixture(&fixture);
        return b;
    };
    const b2Vec2 carAt = car->getBody()->GetPosition();
    // This one is in reach at 3 m. Its mass is π × 0.3² × 1, about 0.283 kg, so one pull of 0.2 N
    // s changes its speed by about 0.71 m/s, towards negative x because it lies to the right of
    // the car.
    b2Body* near = coin(carAt + b2Vec2(3, 0), false, 0.007f);
    // Has the coin's restitution but lies 6 m away, out of reach.
    b2Body* far = coin(carAt + b2Vec2(0, 6), false, 0.007f);
    // As close as the first one and of the same shape; the restitution of 0.1 instead of 0.007 is
    // what keeps the magnet from pulling it.
    b2Body* other = coin(carAt + b2Vec2(-3, 0), false, 0.1f);
    b2Body* sensor = coin(carAt + b2Vec2(0, -3), true, 0.007f);

    // Without the magnet ten frames leave the coins alone, so the pulls counted below come from
    // addMagnet().
    scene_->frames(10);
    EXPECT_EQ(scene_->magnetPulls, 0);
    EXPECT_FLOAT_EQ(near->GetLinearVelocity().Length(), 0.0f);

    car->addMagnet();
    scene_->frames(1);
    EXPECT_EQ(scene_->magnetPulls, 1);
    // 0.2 N s towards the car.
    EXPECT_NEAR(near->GetLinearVelocity().x, -0.2f / near->GetMass(), 1e-3f);
    EXPECT_FLOAT_EQ(far->GetLinearVelocity().Length(), 0.0f);
    EXPECT_FLOAT_EQ(other->GetLinearVelocity().Length(), 0.0f);
    const b2Vec2 v = sensor->GetLinearVelocity();
    // A sensor does not get the impulse. Each part of its velocity may be 0 or 1, so the four
    // combinations are accepted instead of one direction.
    EXPECT_TRUE((v.x == 0 || v.x == 1) && (v.y == 0 || v.y == 1)) << v.x << ", " << v.y;
    scene_->frames(60);
    EXPECT_GT(scene_->magnetPulls, 30);
    // The coin started 3 m away, so it has come at least a metre closer within the second.
    EXPECT_LT((near->GetPosition() - carAt).Length(), 2.0f);
}

TEST_F(RunTest, RestartFreezesTheCarUntilRestart2) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car && car->getBody());
    // The argument picks the side and does not switch the turning off: the car turns and drifts
    // with false too, as the streaks below show.
    car->setTurn(false);
    scene_->frames(120);
    ASSERT_TRUE(car->getStreaksOn());
    // Held here because restart() makes the car let go of its streaks. They leave the world at
    // once, without the fade that follows a normal turn.
    eng::RefPtr<eng::MotionStreak> streak = car->getStreak(1);
    car->restart();
    EXPECT_TRUE(car->getisStopped());
    EXPECT_FALSE(car->getStreaksOn());
    EXPECT_FALSE(streak->getParent());
    EXPECT_FLOAT_EQ(car->getCarSprite()->getRotation(), 0.0f);
    EXPECT_FLOAT_EQ(speedOf(car), 0.0f);
    const eng::Vec2 at = car->getCarSprite()->getPosition();
    scene_->frames(120);
    // Two seconds of frames must not move the car: while it is stopped the drive force stays away,
    // until restart2() lets it go again.
    EXPECT_LT(car->getCarSprite()->getPosition().distance(at), 0.01f);
    car->restart2();
    EXPECT_FALSE(car->getisStopped());
    scene_->frames(60);
    EXPECT_GT(speedOf(car), 1.0f);
}

TEST_F(RunTest, StoppedCarCoastsToAStop) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car && car->getBody());
    scene_->frames(600);
    car->restart();
    // Set after restart(), which brings the velocity to zero. With the rotation back at 0 this is
    // 3 m/s sideways and 8 m/s ahead, so both the grip and the drag have to work on a car without
    // drive.
    car->getBody()->SetLinearVelocity(b2Vec2(3, 8));  // moving and sliding
    car->getBody()->SetAngularVelocity(2);
    scene_->frames(900);
    EXPECT_LT(speedOf(car), 0.05f);
    EXPECT_LT(std::fabs(car->getBody()->GetAngularVelocity()), 0.01f);
}

TEST_F(RunTest, EveryCarAndSkinIsDressedFromTheData) {
    for (int c = 1; c <= ContentNames::kCarCount; ++c) {
        for (int s = 1; s <= ContentNames::skinCount(c); ++s) {
            SCOPED_TRACE("car " + std::to_string(c) + " skin " + std::to_string(s));
            // The stored skin counts from 0 while getSkin() and the frame names count from 1, so
            // skin 1 is stored as 0.
            store()->setIntegerForKey("Carskind-" + std::to_string(c), s - 1);
            // Made anew for each skin, so a missing frame is reported under the car and skin of
            // the trace above.
            LogLines log;
            CarObject* car = scene_->loadCar(c, eng::Vec2(0, 0));
            ASSERT_TRUE(car);
            EXPECT_EQ(car->getSkin(), s);
            EXPECT_EQ(log.count("CarObject"), 0);
            LHSprite* sprite = car->getCarSprite();
            const std::vector<std::string> frames = CarObject::playFrames(c, s);
            eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
            EXPECT_TRUE(sprite->isFrameDisplayed(cache->findSpriteFrame(frames[0])));
            const bool animates = frames.size() > 1;
            // The animation action exists just when there is more than one frame; a single frame
            // is simply shown.
            EXPECT_EQ(animates, sprite->getActionByTag(CarObject::kFrameAnimationTag) != nullptr);
            if (animates) {
                // Six frames are 0.1 s, past the first change at 0.08 s and before the second at
                // 0.16 s, so the sprite cannot be back at its first frame yet.
                scene_->frames(6);  // 0.08 s a frame
                EXPECT_FALSE(sprite->isFrameDisplayed(cache->findSpriteFrame(frames[0])));
            }
            EXPECT_EQ(sprite->getLocalZOrder(), 10);
            // Car 33 pulls a trailer, a child sprite with a body and a skin frame of its own. One
            // friction joint is expected on that body; other joints are passed over by their type.
            if (c == 33) {
                auto* trailer = dynamic_cast<eng::Sprite*>(sprite->getChildNodeWithName("bCar"));
                ASSERT_TRUE(trailer);
                EXPECT_TRUE(trailer->isFrameDisplayed(cache->findSpriteFrame(CarObject::trailerFrame(s))));
                b2Body* body = LHPhysicsProtocol::LHGetBox2dBody(trailer);
                ASSERT_TRUE(body);
                int friction = 0;
                for (b2JointEdge* j = body->GetJointList(); j; j = j->next)
                    if (j->joint->GetType() == e_frictionJoint) ++friction;
                EXPECT_EQ(friction, 1);
            }
            // The sprite belongs to the world and would stay there after car_ is reset, so it is
            // removed by hand before the next car is loaded.
            car->getCarSprite()->removeFromParent();
            scene_->car_.reset();
        }
    }
    // Car 15 animates seven frames whatever the skin; car 10 only with a second skin.
    EXPECT_EQ(CarObject::playFrames(15, 9).size(), 7u);
    EXPECT_EQ(CarObject::playFrames(10, 1).size(), 1u);
    EXPECT_EQ(CarObject::playFrames(10, 2).size(), 4u);
    EXPECT_EQ(CarObject::playFrames(16, 1).size(), 1u);
    EXPECT_EQ(CarObject::playFrames(1, 2).size(), 1u);
}

TEST_F(RunTest, ShadowFollowsTheCarsTurn) {
    CarObject* car = scene_->loadCar(2);
    ASSERT_TRUE(car);
    eng::Sprite* shadow = nullptr;
    // The shadow is recognised by its z-order of -1, which draws it under the car sprite.
    for (eng::Node* child : car->getCarSprite()->getChildren())
        if (child->getLocalZOrder() == -1) shadow = dynamic_cast<eng::Sprite*>(child);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->getOpacity(), 100);
    EXPECT_EQ(shadow->getColor(), eng::Color3B::black());
    const eng::Size size = car->getCarSprite()->getContentSize();
    EXPECT_NEAR(shadow->getPositionX(), size.width / 2, 1e-3f);
    // At rotation 0 the shadow lies 8.5 points below the middle of the car.
    EXPECT_NEAR(shadow->getPositionY(), size.height / 2 - 8.5f, 1e-3f);
    scene_->stepCar = false;
    // The expected place is that of an exact quarter turn. With the unrounded 90.4° the y offset
    // would be about 0.06 points, far beyond the 1e-3 tolerance, so the test also pins the
    // rounding of the angle.
    car->getCarSprite()->setRotation(90.4f);
    car->updateCar(0);
    EXPECT_NEAR(shadow->getPositionX(), size.width / 2 + 8.6f, 1e-3f);
    EXPECT_NEAR(shadow->getPositionY(), size.height / 2, 1e-3f);
}

TEST_F(RunTest, DriftSoundOnlyOutsideTheGarage) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car);
    EXPECT_GE(car->getDriftSoundId(), 0);
    EXPECT_TRUE(eng::AudioEngine::getInstance()->isLoop(car->getDriftSoundId()));
    // The old scene is dropped before a garage scene takes its place. The car pointer from before
    // is then no longer valid and has to be loaded again.
    scene_.reset();
    eng::Director::getInstance()->reset();
    scene_ = RunTestScene::create(CarObject::kGarageSceneTag);
    car = scene_->loadCar(1);
    ASSERT_TRUE(car);
    // A negative id means that no drift sound was started; the drift below still makes its
    // streaks.
    EXPECT_LT(car->getDriftSoundId(), 0);
    scene_->frames(300);
    car->setTurn(true);
    scene_->frames(60);  // drifts without a sound
    EXPECT_TRUE(car->getStreaksOn());
}

TEST_F(RunTest, BurnoutEffectGivesWheelParticlesAndStreakColours) {
    // The stored choice counts from 1 and the index from 0, so a stored 3 is index 2. Index 0 is
    // the one without wheel particles, but it still has a streak colour.
    struct Case {
        int stored;  // "carEffectModeSelect"
        int index;
        eng::Color3B right, left;
    } cases[] = {
        {1, 0, {25, 29, 36}, {25, 29, 36}},   {2, 1, {0, 0, 0}, {0, 0, 0}},
        {3, 2, {255, 82, 106}, {255, 82, 106}}, {4, 3, {128, 26, 179}, {128, 26, 179}},
        {5, 4, {134, 224, 79}, {134, 224, 79}}, {6, 5, {0, 255, 0}, {0, 255, 0}},
        {9, 8, {25, 29, 36}, {25, 29, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("effect " + std::to_string(c.stored));
        store()->setIntegerForKey("carEffectModeSelect", c.stored);
        CarObject* car = scene_->loadCar(1);
        ASSERT_TRUE(car);
        EXPECT_EQ(car->getEffectIndex(), c.index);
        eng::ParticleSystem* right = car->getWheelEffect(0);
        EXPECT_EQ(c.index != 0, right != nullptr);
        if (right) {
            EXPECT_FALSE(right->isActive());
            EXPECT_EQ(right->getLocalZOrder(), 9);
            // The wheel particles wait: after 30 frames they are still off, and the 31st switches
            // them on.
            scene_->frames(30);
            EXPECT_FALSE(right->isActive());
            scene_->frames(1);
            EXPECT_TRUE(right->isActive());
            EXPECT_TRUE(car->getWheelEffect(1)->isActive());
        }
        // Called directly, so the streaks and their colours can be checked without driving the car
        // into a drift.
        car->createSmoke(1.0f);
        ASSERT_TRUE(car->getStreak(0) && car->getStreak(1));
        EXPECT_EQ(car->getStreak(0)->getColor(), c.right);
        EXPECT_EQ(car->getStreak(1)->getColor(), c.left);
        EXPECT_EQ(car->getStreak(0)->getLocalZOrder(), 2);
        car->restart();
        if (right) {
            // Stopped by hand first, so that being active afterwards proves the count began again
            // with restart() and that the particles were not just left running.
            right->stopSystem();
            scene_->frames(31);
            EXPECT_TRUE(right->isActive());  // 30 frames after a restart again
        }
        car->getCarSprite()->removeFromParent();
        scene_->car_.reset();
    }
}

TEST_F(RunTest, UnknownEffectCarOrSkinFallsBackWithOneLine) {
    {
        // 0 lies below the first valid choice, 1. The car falls back to index 0 and reports the
        // bad value once.
        store()->setIntegerForKey("carEffectModeSelect", 0);
        LogLines log;
        CarObject* car = scene_->loadCar(1);
        ASSERT_TRUE(car);
        EXPECT_EQ(car->getEffectIndex(), 0);
        EXPECT_FALSE(car->getWheelEffect(0));
        EXPECT_EQ(log.count("burnout effect 0"), 1);
        car->setSkinEffect(1, 40);
        EXPECT_EQ(log.count("burnout effect 40"), 1);
        scene_->frames(40);
        // One line for each of the two bad values, and 40 frames later still two: the fallback is
        // settled when the effect is set and is not reported again frame by frame.
        EXPECT_EQ(log.count("CarObject"), 2) << ::testing::PrintToString(log.lines);
    }
    // A valid effect again, so the skin is the only thing left to fall back.
    store()->setIntegerForKey("carEffectModeSelect", 1);
    {
        // Skin 9 of car 1 has no frames: skin 1 is shown.
        store()->setIntegerForKey("Carskind-1", 8);
        LogLines log;
        CarObject* car = scene_->loadCar(1);
        ASSERT_TRUE(car);
        EXPECT_EQ(log.count("no frame carPlay-1-9"), 1);
        EXPECT_TRUE(car->getCarSprite()->isFrameDisplayed(
            eng::SpriteFrameCache::getInstance()->findSpriteFrame("carPlay-1-1")));
        // The wreck has to come from the frame that is really shown, since skin 9 has none to cut
        // up.
        car->createShatterEffect(eng::Vec2());
        EXPECT_TRUE(scene_->world()->getChildByTag(CarObject::kWreckTagBase + 1));
    }
    {
        // Car 35 has stats but no frames at all: the sprite keeps its own.
        auto* sprite = LHSprite::createWithSpriteName("carPlay-2-1", "SpriteSheet2.png", "res/", scene_->world());
        ASSERT_TRUE(sprite);
        LogLines log;
        eng::RefPtr<CarObject> car = CarObject::create();
        // Missing frames are not a failure: the call returns true, and the car can be driven and
        // wrecked. Only the null sprite below gives false.
        EXPECT_TRUE(car->setTypeOfCar(35, sprite));
        EXPECT_EQ(log.count("no frame carPlay-35-1"), 1);
        EXPECT_FLOAT_EQ(car->getDriveForce(), 18.0f);  // 17 + 1 at level 0
        car->setTurn(true);
        scene_->frames(20);
        car->createShatterEffect(eng::Vec2());
        EXPECT_FALSE(car->setTypeOfCar(3, nullptr));
    }
}

TEST_F(RunTest, ShatterCutsTheWreckIntoTilesAndKeepsFourWrecks) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car);
    eng::Node* world = scene_->world();
    const eng::Size size = car->getCarSprite()->getContentSize();
    // Only whole tiles of 7 × 7 points count and the rest at the edges is left out. A frame of 50
    // × 100 points, for example, would give 7 × 14 = 98 tiles.
    const size_t tiles = static_cast<size_t>(std::floor(size.width / 7) * std::floor(size.height / 7));
    for (int crash = 1; crash <= 6; ++crash) {
        car->createShatterEffect(eng::Vec2());
        // The tags go round in fours: crashes 1 to 4 use base + 1 to base + 4, crash 5 uses base +
        // 1 again. The fifth wreck therefore takes the place of the first, and the count below
        // stays at four.
        const int tag = CarObject::kWreckTagBase + (crash - 1) % 4 + 1;
        eng::Node* wreck = world->getChildByTag(tag);
        ASSERT_TRUE(wreck);
        EXPECT_EQ(wreck->getChildrenCount(), tiles);
        EXPECT_EQ(wreck->getLocalZOrder(), 9);
        EXPECT_EQ(wreck->getPosition(), car->getCarSprite()->getPosition());
        int wrecks = 0;
        for (eng::Node* child : world->getChildren())
            if (child->getTag() > CarObject::kWreckTagBase && child->getTag() <= CarObject::kWreckTagBase + 4) ++wrecks;
        EXPECT_EQ(wrecks, std::min(crash, 4));
    }
    // The tiles fly and are gone within their time (at most 2 × (0.01 d + 0.3) + 1.2 s).
    scene_->frames(240);
    // 240 frames are 4 s, which covers the bound above for d up to 110. The tiles remove
    // themselves, while the empty wreck node stays in the world until its tag is used again.
    EXPECT_EQ(world->getChildByTag(CarObject::kWreckTagBase + 1)->getChildrenCount(), 0u);
}

TEST_F(RunTest, ShatterOfAZeroSizeFrameMakesNoTiles) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car);
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    eng::Texture2D* texture = cache->findSpriteFrame("carPlay-1-1")->getTexture();
    // Puts an empty rectangle under the name of the frame the car shows. Zero width and height
    // give zero tiles, but the wreck node is still added.
    cache->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 0, 0)), "carPlay-1-1");
    LogLines log;
    car->createShatterEffect(eng::Vec2());
    eng::Node* wreck = scene_->world()->getChildByTag(CarObject::kWreckTagBase + 1);
    ASSERT_TRUE(wreck);
    EXPECT_EQ(wreck->getChildrenCount(), 0u);
    // Runs on for a second, so the empty wreck also goes through ordinary frames.
    scene_->frames(60);
}

TEST_F(RunTest, RemoteCarShowsEffectsWithoutForces) {
    store()->setIntegerForKey("carEffectModeSelect", 3);
    CarObject* car = scene_->loadCar(4);
    ASSERT_TRUE(car && car->getBody());
    // The remote car is not stepped by the scene; what it shows comes from updatePlaer2() alone.
    scene_->stepCar = false;
    // The skin is given counting from 1, and so is the effect: 6 becomes index 5 and replaces the
    // stored choice of 3.
    car->setSkinEffect(2, 6);
    EXPECT_EQ(car->getSkin(), 2);
    EXPECT_EQ(car->getEffectIndex(), 5);
    EXPECT_TRUE(car->getCarSprite()->isFrameDisplayed(
        eng::SpriteFrameCache::getInstance()->findSpriteFrame("carPlay-4-2")));
    ASSERT_TRUE(car->getWheelEffect(0));
    struct Case {
        float impulse, distance, volume;
        bool streaks;
    } cases[] = {{3.0f, 100, 0.06f, true}, {3.0f, 200, 0.03f, true}, {3.0f, 400, 0.0f, true},
                 {0.01f, 100, 0.0f, false}};
    for (const Case& c : cases) {
        car->updatePlaer2(c.impulse, c.distance);
        EXPECT_EQ(car->getStreaksOn(), c.streaks);
        EXPECT_NEAR(eng::AudioEngine::getInstance()->getVolume(car->getDriftSoundId()), c.volume, 1e-4f);
    }
    scene_->onFrame = [&](float) { car->updatePlaer2(3.0f, 100); };
    scene_->frames(40);
    EXPECT_TRUE(car->getWheelEffect(0)->isActive());
    // The frames above ran with a strong lateral impulse passed in, yet the body has not moved:
    // the value is only shown, not applied.
    EXPECT_FLOAT_EQ(speedOf(car), 0.0f);
}

TEST_F(RunTest, SameSeedSameDrift) {
    auto drive = [this] {
        // The old scene goes before the seed is set and the new one is made after it, so the
        // random numbers drawn while the scene and the car are set up come from the seed as well.
        scene_.reset();
        eng::Director::getInstance()->reset();
        eng::seedRandom(99);
        scene_ = RunTestScene::create();
        CarObject* car = scene_->loadCar(3);
        car->setTurn(true);
        scene_->frames(200);
        // Scale plus rotation stands for each puff. The car sprite has z-order 10 too, which is
        // why LHSprites are passed over.
        std::vector<float> puffs;
        for (eng::Node* child : scene_->world()->getChildren())
            if (child->getLocalZOrder() == 10 && !dynamic_cast<LHSprite*>(child)) puffs.push_back(child->getScale() + child->getRotation());
        return puffs;
    };
    const std::vector<float> first = drive();
    // Without this, two runs that made no smoke at all would count as equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(drive(), first);
}
