/*
 * Drives one top-down car: it dresses the sprite for a type and skin, pushes its Box2D body, and
 * surrounds it with smoke, skid streaks, burnout emitters and power-up bubbles. setTypeOfCar comes
 * first, as it fills the sprite, body and tuning values the rest reads. For a car driven here,
 * updateCar runs friction and then drive, and a slide over the grip cap starts smoke, streaks and
 * sound. For a remote car, updatePlaer2 makes those effects from the numbers it is given, without
 * forces. Steering and nitro act through driveForce_ and torque_, which the next updateDrive
 * applies.
 */
#include "game/run/CarObject.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/UserDefaultEnc.h"
#include "game/app/iosFunctions.h"
#include "game/garage/CarStats.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHSprite.h"
#include "game/levels/physics/LHPhysicsProtocol.h"
#include "game/run/CarWorld.h"

namespace {

// addSpriteSmoke tests for this value by equality, so a caller that wants the small puff must pass
// this very constant.
constexpr float kIdlePuff = 0.01f;
// The magnet recognises what it may move by this exact restitution; a fixture whose float differs
// in the last bit is ignored.
constexpr float kCoinRestitution = 0.007f;
// Metres between the body origins; at exactly 4 there is no pull.
constexpr float kMagnetReach = 4.0f;
constexpr float kMagnetImpulse = 0.2f;
constexpr int kPowerUpFadeTag = 7302;
constexpr const char* kShieldBadge = "new-gui-export-4_0006_Layer-38-copy-2";
constexpr const char* kMagnetBadge = "new-gui-export-4_0000_Layer-4";
constexpr const char* kBadgeHolder = "new-gui-export-4_0004_Layer-2-copy";
constexpr const char* kBadgeBar = "new-gui-export-4_0005_Layer-2";

// The trailing numbers default to 0 so that formats with one, two or three placeholders share
// this; printf ignores surplus arguments. Text past 95 characters is cut.
std::string format(const char* f, int a, int b = 0, int c = 0) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, f, a, b, c);
    return buffer;
}

eng::SpriteFrameCache* frames() { return eng::SpriteFrameCache::getInstance(); }

// One frame animation of the names that exist, forever; null with fewer than two.
eng::Action* loopFrames(const std::vector<std::string>& names, float delay) {
    eng::Animation* animation = eng::Animation::create();
    for (const std::string& name : names) {
        if (eng::SpriteFrame* frame = frames()->findSpriteFrame(name)) animation->addSpriteFrame(frame);
    }
    // A single frame has nothing to alternate with, so callers leave the sprite on its still
    // picture.
    if (animation->getFrames().size() < 2) return nullptr;
    animation->setDelayPerUnit(delay);
    return eng::RepeatForever::create(eng::Animate::create(animation));
}

std::vector<std::string> numbered(const char* f, int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) names.push_back(format(f, i));
    return names;
}

// A power-up bubble's pulse between two scales around the car, forever.
eng::Action* pulse(const eng::Size& car, const eng::Size& bubble) {
    // The bubble is sized to the car plus 50 points: over a car 70 points wide, a 100-point bubble
    // gets scale 1.2 and swells to 1.4. An empty bubble size falls back to 1 instead of dividing
    // by zero.
    const float sx = bubble.width > 0 ? (car.width + 50) / bubble.width : 1.0f;
    const float sy = bubble.height > 0 ? (car.height + 50) / bubble.height : 1.0f;
    return eng::RepeatForever::create(
        eng::Sequence::create(eng::EaseSineOut::create(eng::ScaleTo::create(0.7f, sx, sy)),
                              eng::EaseSineOut::create(eng::ScaleTo::create(0.7f, sx + 0.2f, sy + 0.2f))));
}

// fades 0.3 s fades out, in, ... , out (fades is odd), then done.
eng::Action* blinkThen(float wait, int fades, const std::function<void()>& done) {
    std::vector<eng::FiniteTimeAction*> steps{eng::DelayTime::create(wait)};
    // Even steps fade out, so an odd count leaves the node invisible when done runs. With wait 5
    // and 3 fades it goes out, in, out, and done comes at 5 + 0.9 = 5.9 s.
    for (int i = 0; i < fades; ++i) {
        steps.push_back(i % 2 == 0 ? static_cast<eng::FiniteTimeAction*>(eng::FadeOut::create(0.3f))
                                   : eng::FadeIn::create(0.3f));
    }
    steps.push_back(eng::CallFunc::create(done));
    return eng::Sequence::create(steps);
}

// Takes a node out of its parent; it stays alive to the end of the frame, so the action
// that asked for it may finish.
void dropLater(eng::RefPtr<eng::Sprite>& held) {
    if (!held) return;
    // The extra reference goes to the autorelease pool before the parent and held let go. Without
    // it the node could be destroyed inside its own running action.
    held->retain();
    held->autorelease();
    held->removeFromParent();
    held.reset();
}

}  // namespace

CarObject* CarObject::create() {
    CarObject* car = new CarObject();
    if (!car->init()) {
        delete car;
        return nullptr;
    }
    car->autorelease();
    return car;
}

// The bubbles are children of the car's sprite and may outlive this object, while their last step
// captures this.
CarObject::~CarObject() {
    // Their timed ends call back into this car.
    if (shield_) shield_->stopAllActions();
    if (magnet_) magnet_->stopAllActions();
    // The loop would hold a sound channel for good, the emitters would go on at the last spot.
    if (driftSoundId_ >= 0) eng::AudioEngine::getInstance()->stop(driftSoundId_);
    removeWheelEffects();
}

std::vector<std::string> CarObject::playFrames(int car, int skin) {
    int last = 1;
    switch (car) {
        case 4: case 9: case 14: case 17: case 25: case 26: last = 4; break;
        case 1: last = skin == 1 ? 4 : 1; break;
        case 10: last = skin != 1 ? 4 : 1; break;
        case 16: last = skin >= 2 ? 4 : 1; break;
        case 15: last = 7; break;
        default: break;
    }
    // The first name has no number and the rest count from 2. Car 10 in skin 2 gives carPlay-10-2,
    // then carPlay-10-2-2, -3 and -4; in skin 1 it gives carPlay-10-1 alone.
    std::vector<std::string> names{format("carPlay-%i-%i", car, skin)};
    for (int n = 2; n <= last; ++n) names.push_back(format("carPlay-%i-%i-%i", car, skin, n));
    return names;
}

// Skin 2 gives carPlay-33-2-1: the number 1 is written out here, unlike in playFrames.
std::string CarObject::trailerFrame(int skin) { return format("carPlay-%i-%i", 33, skin) + "-1"; }

// Lists the frames that the smoke, nitro, power-up and badge code below looks up, so a frame added
// there belongs here too.
std::vector<std::string> CarObject::effectFrames() {
    std::vector<std::string> names{"smoke1", "notros2", "Shilde"};
    for (const char* f : {"Mag-%i", "MagUP-%i"}) {
        std::vector<std::string> more = numbered(f, 1, 6);
        names.insert(names.end(), more.begin(), more.end());
    }
    names.insert(names.end(), {kShieldBadge, kBadgeHolder, kBadgeBar, kMagnetBadge});
    return names;
}

// Indexes count from 0 and files from 1: index 3 reads PART/PEffect-4.plist. Index 0 stands for no
// effect, and the callers of createWheelEffects leave it out.
std::string CarObject::wheelEffectFile(int effectIndex) { return format("PART/PEffect-%i.plist", effectIndex + 1); }

eng::ParticleSystem* CarObject::getWheelEffect(int side) const {
    // Side 0 is the wheel node wR and side 1 is wL, the order used by both arrays.
    return side == 0 || side == 1 ? wheelEffects_[side].get() : nullptr;
}

eng::MotionStreak* CarObject::getStreak(int side) const {
    return side == 0 || side == 1 ? streaks_[side].get() : nullptr;
}

// --- Set-up ---

bool CarObject::setTypeOfCar(int type, LHSprite* sprite) {
    if (!sprite) {
        eng::logTagged("CarObject", "car %d has no sprite", type);
        return false;
    }
    UserDefaultEnc* store = UserDefaultEnc::getInstance();
    // The stored choice counts from 1, and 1 means no effect: a stored 4 becomes index 3. A value
    // out of range, such as 0 giving −1, ends as index 0 and turns the emitters off.
    effectIndex_ = store->getIntegerForKey("carEffectModeSelect") - 1;
    if (effectIndex_ < 0 || effectIndex_ > kLastEffectIndex) {
        eng::logTagged("CarObject", "burnout effect %d does not exist, none shown", effectIndex_ + 1);
        effectIndex_ = 0;
    }
    isMagnet_ = isShield_ = isRemote_ = isNitro_ = IsBack_ = false;
    carType_ = type;
    carSprite_ = sprite;
    maxForwardSpeed_ = 18.0f;
    currentSpeed_ = 25.0f;

    // Skins are stored from 0, while frame names and the stats functions are given them from 1.
    skin_ = store->getIntegerForKey(format("Carskind-%i", type)) + 1;
    baseDriveForce_ = driveForce_ = static_cast<float>(getCarSpeed(type, skin_));
    turnTorque_ = getCarHandling(type, skin_);
    maxLateralImpulse_ = getCarSkidding(type, skin_);
    // Must run before the shadow is made below, since the shadow copies the frame the sprite shows
    // at that moment.
    dressSprite();

    LHScene* scene = LHNodeProtocol::sceneOfNode(sprite);
    // The loop starts silent and setDriftVolume raises it during a slide. The test of the id keeps
    // a second set-up from starting another loop, and a car in the garage scene gets none.
    if ((!scene || scene->getTag() != kGarageSceneTag) && driftSoundId_ < 0) {
        driftSoundId_ = SonoAudioEngine::getInstance()->playEffect("sounds/drift-1.caf", true, 0.0f);
    }

    skidColor_ = eng::Color3B(25, 29, 36);
    initCar();
    baseDriveForce_ = driveForce_;
    if (carType_ == 33) setupTrailer();

    if (!shadow_) {
        shadow_ = eng::Sprite::createWithSpriteFrame(carSprite_->getSpriteFrame());
        if (shadow_) carSprite_->addChild(shadow_.get(), -1);
    }
    if (shadow_) {
        shadow_->setColor(eng::Color3B::black());
        shadow_->setOpacity(100);
        placeShadow();
    }
    return true;
}

void CarObject::dressSprite() {
    // The old loop would go on putting its own frames over the new skin.
    carSprite_->stopActionByTag(kFrameAnimationTag);
    std::vector<std::string> names = playFrames(carType_, skin_);
    // Tries the wanted skin, then skin 1, then settles for what the sprite already shows. In that
    // last case firstFrame_ is empty, which tells createShatterEffect to copy the sprite's current
    // frame.
    if (!frames()->findSpriteFrame(names.front())) {
        std::vector<std::string> fallback = playFrames(carType_, 1);
        eng::logTagged("CarObject", "no frame %s, showing %s", names.front().c_str(),
                       frames()->findSpriteFrame(fallback.front()) ? fallback.front().c_str() : "the sprite's own frame");
        names = fallback;
    }
    if (!frames()->findSpriteFrame(names.front())) {
        firstFrame_.clear();
        return;
    }
    firstFrame_ = names.front();
    carSprite_->setSpriteFrame(firstFrame_);
    if (eng::Action* animation = loopFrames(names, 0.08f)) {
        animation->setTag(kFrameAnimationTag);
        carSprite_->runAction(animation);
    }
}

void CarObject::initCar() {
    torque_ = 0.0f;
    isStopped_ = false;
    wreckCount_ = 0;
    smokeCalls_ = 0;
    // Kept for all later physics steps, so the sprite's body must live as long as this car uses
    // it. Null is allowed: the methods that push the car test for it.
    body_ = LHPhysicsProtocol::LHGetBox2dBody(carSprite_);
    if (!body_) eng::logTagged("CarObject", "the sprite of car %d has no body, it will not move", carType_);
    // In the shared parent this lies above the emitters at 9, the nitro flames at 8 and the
    // streaks at 2, and level with the smoke puffs.
    carSprite_->setLocalZOrder(10);
    removeWheelEffects();
    if (effectIndex_ != 0) createWheelEffects();
}

void CarObject::createWheelEffects() {
    // The emitters stand beside the car in its parent, not inside the sprite. That is why their
    // place goes through pointInParent on each step, and why a sprite without a parent gets none.
    eng::Node* parent = carSprite_->getParent();
    if (!parent) return;
    const std::string file = wheelEffectFile(effectIndex_);
    const char* wheels[2] = {"wR", "wL"};
    for (int side = 0; side < 2; ++side) {
        eng::ParticleSystem* system = eng::ParticleSystem::create(file);
        if (!system) {
            // Both wheels or none: the emitter already placed for the first wheel is taken away
            // too.
            removeWheelEffects();  // the create has said why
            return;
        }
        parent->addChild(system, 9);
        system->setPosition(pointInParent(wheels[side]));
        // Stays off until stepWheelEffects has counted through its first 30 calls.
        system->stopSystem();
        wheelEffects_[side] = system;
    }
    effectFrames_ = 0;
}

void CarObject::removeWheelEffects() {
    for (auto& system : wheelEffects_) {
        if (system) system->removeFromParent();
        system.reset();
    }
}

void CarObject::setupTrailer() {
    auto* trailer = dynamic_cast<LHSprite*>(carSprite_->getChildNodeWithName("bCar"));
    if (!trailer) {
        eng::logTagged("CarObject", "car 33 has no trailer \"bCar\"");
        return;
    }
    const std::string frame = trailerFrame(skin_);
    if (frames()->findSpriteFrame(frame)) trailer->setSpriteFrame(frame);
    b2Body* trailerBody = trailer->getBox2dBody();
    // The repaint above runs on each call, so a new skin reaches the trailer, but the joint is
    // made once: a second one would add its friction to the first.
    if (!trailerBody || trailerAnchor_) return;
    b2World* world = trailerBody->GetWorld();
    // A default definition makes a static body, which gives the joint something fixed to drag
    // against.
    b2BodyDef anchorDef;
    trailerAnchor_ = world->CreateBody(&anchorDef);
    // Top-down ground friction for the trailer.
    b2FrictionJointDef joint;
    joint.bodyA = trailerAnchor_;
    joint.bodyB = trailerBody;
    joint.localAnchorA.SetZero();
    joint.localAnchorB.SetZero();
    joint.collideConnected = true;
    // Up to 2.5 N against sliding and 2.5 N·m against turning, whatever the trailer's speed.
    joint.maxForce = 2.5f;
    joint.maxTorque = 2.5f;
    world->CreateJoint(&joint);
}

// Changes the look alone: drive force, steering and grip stay as setTypeOfCar read them. effect
// counts from 1, like the stored choice. The shadow comes last because it copies the frame that
// dressSprite has chosen.
void CarObject::setSkinEffect(int skin, int effect) {
    if (!carSprite_) return;
    skin_ = skin;
    effectIndex_ = effect - 1;
    if (effectIndex_ < 0 || effectIndex_ > kLastEffectIndex) {
        eng::logTagged("CarObject", "burnout effect %d does not exist, none shown", effect);
        effectIndex_ = 0;
    }
    dressSprite();
    removeWheelEffects();
    if (effectIndex_ != 0) createWheelEffects();
    if (carType_ == 33) setupTrailer();
    if (shadow_) shadow_->setSpriteFrame(carSprite_->getSpriteFrame());
}

// --- Per frame ---

void CarObject::updateCar(float dt) {
    (void)dt;
    if (!carSprite_) return;
    if (isMagnet_ && body_) {
        const b2Vec2 car = body_->GetPosition();
        // Walks all bodies of the world on each call and judges a body by its first fixture only.
        // Static and kinematic bodies are passed over.
        for (b2Body* b = body_->GetWorld()->GetBodyList(); b; b = b->GetNext()) {
            b2Fixture* fixture = b->GetFixtureList();
            if (b->GetType() != b2_dynamicBody || !fixture || fixture->GetRestitution() != kCoinRestitution) continue;
            if (fixture->IsSensor()) {
                // A matching sensor is not pulled: its velocity is replaced by a small random one,
                // at most 1 m/s along each axis.
                b->SetLinearVelocity(b2Vec2(static_cast<float>(eng::random(0, 1)), static_cast<float>(eng::random(0, 1))));
                continue;
            }
            b2Vec2 towards = car - b->GetPosition();
            // Normalize returns the old length and leaves a unit vector, so the impulse is 0.2 at
            // any distance within reach. The gain in speed depends on mass: a body of 0.1 kg gains
            // 2 m/s per call.
            const float distance = towards.Normalize();
            if (distance >= kMagnetReach) continue;
            b->ApplyLinearImpulse(kMagnetImpulse * towards, b->GetWorldCenter(), true);
            if (CarWorld* world = CarWorld::of(carSprite_)) world->addMagnetPull();
        }
    }
    if (effectIndex_ != 0) stepWheelEffects();
    // Impulses change the velocity at once, forces only at the next world step. dt is unused, so
    // these amounts are per call and the handling depends on the rate of calls.
    updateFriction();
    updateDrive(0, 0.0f);
    placeShadow();
}

void CarObject::stepWheelEffects() {
    // Calls that find 0 to 29 only count. The one that finds 30 starts both emitters and moves the
    // counter to 50, past the window, so they start once. Setting effectFrames_ to 0, as
    // createWheelEffects and restart do, arms this again.
    const int before = effectFrames_++;
    if (before >= 30 && before <= 38) {
        for (auto& system : wheelEffects_) {
            if (system) system->resetSystem();
        }
        effectFrames_ = 50;
    }
    if (wheelEffects_[0]) wheelEffects_[0]->setPosition(pointInParent("wR"));
    if (wheelEffects_[1]) wheelEffects_[1]->setPosition(pointInParent("wL"));
}

b2Vec2 CarObject::getLateralVelocity() const {
    if (!body_) return b2Vec2_zero;
    // Projects the velocity on the body's own x axis. An unturned car moving at (3, 4) m/s has the
    // lateral part (3, 0) and, by the y axis in getForwardVelocity, the forward part (0, 4).
    const b2Vec2 right = body_->GetWorldVector(b2Vec2(1, 0));
    return b2Dot(right, body_->GetLinearVelocity()) * right;
}

b2Vec2 CarObject::getForwardVelocity() const {
    if (!body_) return b2Vec2_zero;
    const b2Vec2 forward = body_->GetWorldVector(b2Vec2(0, 1));
    return b2Dot(forward, body_->GetLinearVelocity()) * forward;
}

// The length of the impulse that would end the sideways motion in one call, as updateFriction
// computes it, but before the cap.
float CarObject::getIMl() const { return body_ ? (body_->GetMass() * -getLateralVelocity()).Length() : 0.0f; }

void CarObject::updateFriction() {
    if (!body_) return;
    // Sideways grip, capped: above the cap the car slides.
    b2Vec2 impulse = body_->GetMass() * -getLateralVelocity();
    const float length = impulse.Length();
    // With mass 2 and 3 m/s sideways the impulse needed is 6. A cap of 4 scales it by 4 / 6, and 1
    // m/s of slide is left; under the cap the slide is cancelled whole. createSmoke gets the
    // uncapped 6, so a harder slide smokes more.
    if (length > maxLateralImpulse_) {
        createSmoke(length);
        impulse *= maxLateralImpulse_ / length;
    } else {
        // Runs on each call with grip; retireStreaks skips empty slots, so repeating it costs
        // little.
        setDriftVolume(0.0f);
        retireStreaks();
    }
    body_->ApplyLinearImpulse(impulse, body_->GetWorldCenter(), true);

    // Inertia times angular velocity is the impulse that would stop the spin, so each call takes a
    // tenth of it away.
    body_->ApplyAngularImpulse(0.1f * body_->GetInertia() * -body_->GetAngularVelocity(), true);

    b2Vec2 direction = getForwardVelocity();
    const float speed = direction.Normalize();
    // Normalize leaves a vector this short unscaled, so it is cleared to make a standing car's
    // drag exactly zero.
    if (speed < FLT_EPSILON) direction.SetZero();
    // The drag grows with speed, 20 N at 10 m/s, and points against the motion, so it also slows a
    // car that rolls backwards.
    body_->ApplyForce(-2.0f * speed * direction, body_->GetWorldCenter(), true);
}

void CarObject::updateDrive(int unused, float unusedToo) {
    (void)unused;
    (void)unusedToo;
    if (!body_) return;
    const b2Vec2 forward = body_->GetWorldVector(b2Vec2(0, 1));
    // The dot product keeps the sign that a length would lose: a car rolling backwards has a
    // negative speed.
    currentSpeed_ = b2Dot(getForwardVelocity(), forward);
    float force;
    // Below the limit the engine pushes; above it the same force brakes.
    if (maxForwardSpeed_ > currentSpeed_) {
        force = driveForce_;
    } else if (maxForwardSpeed_ < currentSpeed_) {
        force = -driveForce_;
    } else {
        return;
    }
    // Reverse has half the power: a drive force of 40 becomes −20.
    if (IsBack_) force = -0.5f * force;
    // Tested after currentSpeed_ is set, so the speed stays up to date on a held car, while
    // neither push nor steering torque reaches the body.
    if (isStopped_) return;
    body_->ApplyForce(force * forward, body_->GetWorldCenter(), true);
    body_->ApplyTorque(torque_, true);
}

void CarObject::placeShadow() {
    if (!shadow_ || !carSprite_) return;
    // Whole degrees, as the shadow has always been placed (fmod keeps huge angles defined).
    const float a = eng::degreesToRadians(std::trunc(std::fmod(carSprite_->getRotation(), 360.0f)));
    const eng::Size& size = carSprite_->getContentSize();
    // The shadow is a child and turns with the car, so its offset is worked out again from the
    // angle: from the centre it is (0, −8.5) at 0 degrees and (8.6, 0) at 90.
    shadow_->setPosition(eng::Vec2(size.width / 2 + 8.6f * std::sin(a), size.height / 2 - 8.5f * std::cos(a)));
}

eng::Vec2 CarObject::pointInParent(const char* name) const {
    // A sprite that lacks the named node uses its centre, so the effect still has a place. The
    // transform then turns the sprite's coordinates into those of its parent, where emitters,
    // streaks and puffs live.
    eng::Node* point = carSprite_->getChildByName(name);
    const eng::Vec2 local = point ? point->getPosition()
                                  : eng::Vec2(carSprite_->getContentSize().width / 2,
                                              carSprite_->getContentSize().height / 2);
    return carSprite_->getNodeToParentTransform().apply(local);
}

void CarObject::setDriftVolume(float volume) {
    // The id is negative when no loop was started, as for a car in the garage.
    if (driftSoundId_ >= 0) SonoAudioEngine::getInstance()->setVolume(driftSoundId_, volume);
}

// --- Steering ---

void CarObject::setTurn(bool left) {
    // A turn costs a fifth of the force: a base of 50 drives with 40. The torque is only stored,
    // and updateDrive applies it until stopTurning. In Box2D a positive torque turns
    // counter-clockwise, which is left.
    driveForce_ = baseDriveForce_ * 0.8f;
    torque_ = left ? turnTorque_ : -turnTorque_;
}

void CarObject::stopTurning() {
    torque_ = 0.0f;
    // setTurn, stopTurning and addNitro all write driveForce_ and the last call wins, so ending a
    // turn also ends the extra force of nitro.
    driveForce_ = baseDriveForce_;
    smokeCalls_ = 0;
}

void CarObject::addNitro(bool on) {
    isNitro_ = on;
    if (on) {
        // One chance of a flame per side for each call, so a lasting jet needs addNitro(true)
        // again and again. The force does not pile up, as it is computed from the base each time.
        addNitrosSmoke(1);
        addNitrosSmoke(2);
        driveForce_ = baseDriveForce_ * 1.5f;
    } else {
        driveForce_ = baseDriveForce_;
    }
}

// --- Effects ---

void CarObject::createSmoke(float strength) {
    if (!carSprite_) return;
    // Puffs are tried on every second call, and addSpriteSmoke drops some of those, which keeps
    // the number of sprites down.
    if (++smokeCalls_ % 2 == 0) {
        addSpriteSmoke(1, strength);
        addSpriteSmoke(2, strength);
    }
    // A strength of 4 gives volume 0.5. For a remote car the volume depends on distance, so
    // updatePlaer2 sets it after this returns.
    if (!isRemote_) setDriftVolume(strength * 0.125f);
    if (!streaksOn_) {
        createStreaks();
        // Must come after createStreaks, which clears the flag through retireStreaks. Set before
        // it, the flag would be lost and each sliding call would lay a new pair.
        streaksOn_ = true;
    }
    if (streaks_[0]) streaks_[0]->setPosition(pointInParent("wR"));
    if (streaks_[1]) streaks_[1]->setPosition(pointInParent("wL"));
}

void CarObject::createStreaks() {
    eng::Node* parent = carSprite_->getParent();
    if (!parent) return;
    // Lets a trail that is still held fade and remove itself, since the slots are about to be
    // overwritten.
    retireStreaks();
    using eng::Color3B;
    auto tints = [](float seconds, const std::vector<Color3B>& colors) {
        std::vector<eng::FiniteTimeAction*> steps;
        for (const Color3B& c : colors) steps.push_back(eng::TintTo::create(seconds, c));
        return eng::RepeatForever::create(eng::Sequence::create(steps));
    };
    for (int side = 0; side < 2; ++side) {
        Color3B color = skidColor_;
        eng::Action* tint = nullptr;
        // An index without a case, 0 among them, keeps skidColor_ and gets no tint. Index 3 cycles
        // three purples on both sides; index 5 steps every 0.2 s at wR and every 0.1 s at wL, so
        // its two trails differ.
        switch (effectIndex_) {
            case 1: color = Color3B::black(); tint = eng::TintTo::create(0.1f, Color3B::black()); break;
            case 2: color = Color3B(255, 82, 106); tint = eng::TintTo::create(0.0f, color); break;
            case 3:
                color = Color3B(128, 26, 179);
                tint = tints(0.2f, {{128, 26, 179}, {217, 88, 233}, {235, 154, 255},
                                    {128, 26, 179}, {217, 88, 233}, {235, 154, 255}});
                break;
            case 4: color = Color3B(134, 224, 79); tint = eng::TintTo::create(0.0f, color); break;
            case 5:
                color = Color3B(0, 255, 0);
                tint = side == 0 ? tints(0.2f, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255},
                                                {255, 255, 0}, {255, 0, 255}, {255, 255, 255}})
                                 : tints(0.1f, {{255, 100, 100}, {100, 255, 100}, {100, 100, 255},
                                                {100, 255, 255}, {255, 255, 100}, {255, 100, 255},
                                                {255, 255, 255}});
                break;
            default: break;
        }
        eng::MotionStreak* streak = eng::MotionStreak::create(2.0f, 4.0f, 10.0f, color, kStreakTexture);
        if (!streak) return;
        parent->addChild(streak, 2);
        streak->reset();
        if (tint) streak->runAction(tint);
        streaks_[side] = streak;
    }
}

void CarObject::retireStreaks() {
    streaksOn_ = false;
    for (auto& streak : streaks_) {
        if (!streak) continue;
        // The streak is no longer moved but stays for its own fade time, so marks already laid
        // vanish gradually. Emptying the slot makes the next slide start a new streak instead of
        // joining both marks with a line.
        streak->runAction(eng::Sequence::create(eng::DelayTime::create(streak->getFade()), eng::RemoveSelf::create()));
        streak.reset();
    }
}

void CarObject::addSpriteSmoke(int side, float strength) {
    if (!carSprite_ || !carSprite_->getParent()) return;
    // Only a draw of 0 goes on, which thins the smoke; an old device needs a second 0.
    if (eng::random(0, 4) != 0) return;
    if (iosFunctions::getInstance()->deviceIsOld() && eng::random(0, 5) != 0) return;
    eng::Sprite* puff = eng::Sprite::createWithSpriteFrameName("smoke1");
    if (!puff) return;
    puff->setScale(0.1f);
    puff->setRotation(static_cast<float>(eng::random(0, 360)));
    // Added to the parent, so the puff stays behind when the car drives on.
    carSprite_->getParent()->addChild(puff, 10);
    puff->setPosition(pointInParent(side == 1 ? "wR" : "wL") + eng::Vec2(static_cast<float>(eng::random(0, 5)), 0));
    puff->runAction(eng::RotateBy::create(5.5f + 0.1f * eng::random(0, 19), 360.0f));
    puff->setOpacity(0);
    puff->runAction(eng::Sequence::create(eng::DelayTime::create(0.01f), eng::FadeTo::create(0.0f, 255)));
    eng::FiniteTimeAction* grow;
    eng::FiniteTimeAction* shrink;
    // A slide's puff grows with its strength: 10 adds 2 to the scale. The other branch adds a
    // fixed 0.002, which is kIdlePuff / 5, and draws from smaller ranges.
    if (strength != kIdlePuff) {
        const int r1 = eng::random(0, 7), r2 = eng::random(0, 3), r3 = eng::random(0, 7);
        grow = eng::ScaleTo::create(0.2f + 0.1f * r2, 0.5f + 0.1f * r1 + strength / 5);
        shrink = eng::ScaleTo::create(0.9f + 0.1f * r3, 0.0f);
    } else {
        const int r1 = eng::random(0, 4), r2 = eng::random(0, 4), r3 = eng::random(0, 4);
        grow = eng::ScaleTo::create(0.1f + 0.2f * r2, 0.2f + 0.1f * r1 + 0.002f);
        shrink = eng::ScaleTo::create(0.3f + 0.1f * r3, 0.0f);
    }
    // This sequence sets the puff's life, at most 2.1 s, so the turn of 5.5 s or more never comes
    // to its end.
    puff->runAction(eng::Sequence::create(grow, shrink, eng::RemoveSelf::create()));
    const float dx = static_cast<float>(eng::random(0, 40)), dy = static_cast<float>(eng::random(0, 40));
    puff->runAction(eng::MoveBy::create(1.0f, eng::Vec2(dx, dy)));
}

void CarObject::addNitrosSmoke(int side) {
    if (!carSprite_ || !carSprite_->getParent()) return;
    if (eng::random(0, 4) != 0) return;
    eng::Sprite* flame = eng::Sprite::createWithSpriteFrameName("notros2");
    if (!flame) return;
    if (eng::random(0, 1) == 0) flame->setColor(eng::Color3B(227, 149, 130));
    flame->setScale(1.5f);
    flame->setRotation(static_cast<float>(eng::random(0, 360)));
    carSprite_->getParent()->addChild(flame, 8);
    flame->setPosition(pointInParent(side == 1 ? "NR" : "NL"));
    // The flame is removed after 0.2 s, which cuts the 0.4 s move below halfway and the 0.3 s fade
    // at two thirds.
    flame->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.0f), eng::ScaleTo::create(0.1f, 0.0f),
                                           eng::RemoveSelf::create()));
    flame->runAction(eng::FadeTo::create(0.3f, 0));
    const float dx = static_cast<float>(eng::random(0, 80)), dy = static_cast<float>(eng::random(0, 20));
    flame->runAction(eng::MoveBy::create(0.4f, eng::Vec2(dx, dy)));
    flame->runAction(eng::TintTo::create(0.1f, 247, 101, 30));
}

// --- Power-ups ---

void CarObject::addShield() {
    if (!carSprite_) return;
    // A pick-up while a shield is running replaces it and starts the time afresh; the times do not
    // add up.
    if (isShield_ || shield_) removeShield();
    const int level = UserDefaultEnc::getInstance()->getIntegerForKey("shieldlevelupgrade");
    eng::Sprite* shield = eng::Sprite::createWithSpriteFrameName("Shilde");
    if (shield) {
        const eng::Size& size = carSprite_->getContentSize();
        carSprite_->addChild(shield);
        shield->setPosition(eng::Vec2(size.width / 2, size.height / 2));
        shield->setOpacity(0);
        shield->runAction(eng::FadeIn::create(0.6f));
        shield->runAction(pulse(size, shield->getContentSize()));
        // Level 2 waits 7 s and blinks for 9 × 0.3 = 2.7 s, so the shield ends after 9.7 s, the
        // time the badge gets as level + 7.7.
        eng::Action* end = blinkThen(level + 5.0f, 9, [this] { removeShield(); });
        end->setTag(kPowerUpFadeTag);
        shield->runAction(end);
        shield_ = shield;
    }
    isShield_ = true;
    addBadge(kShieldBadge, eng::Director::getInstance()->getVisibleSize().height / 1.3f,
             level + 7.7f);
}

void CarObject::removeShield() {
    isShield_ = false;
    // Also reached from the bubble's own last action, so the sprite has to survive this call.
    dropLater(shield_);
}

void CarObject::addMagnet() {
    if (!carSprite_) return;
    if (isMagnet_ || magnet_) removeMagnet();
    const int level = UserDefaultEnc::getInstance()->getIntegerForKey("maglevelupgrade");
    const eng::Size& size = carSprite_->getContentSize();
    const eng::Vec2 centre(size.width / 2, size.height / 2);
    if (eng::Sprite* aura = eng::Sprite::createWithSpriteFrameName("Mag-1")) {
        carSprite_->addChild(aura);
        aura->setPosition(centre);
        aura->setOpacity(0);
        aura->runAction(eng::FadeIn::create(0.6f));
        aura->runAction(pulse(size, aura->getContentSize()));
        if (eng::Action* frames = loopFrames(numbered("Mag-%i", 1, 6), 0.1f)) aura->runAction(frames);
        eng::Action* end = blinkThen(level + 5.0f, 7, [this] { removeMagnet(); });
        end->setTag(kPowerUpFadeTag);
        aura->runAction(end);
        magnet_ = aura;
    }
    // The overlay has no timed end of its own: the aura's last step calls removeMagnet, which
    // takes both away.
    if (eng::Sprite* overlay = eng::Sprite::createWithSpriteFrameName("MagUP-1")) {
        carSprite_->addChild(overlay);
        overlay->setPosition(centre);
        overlay->setOpacity(0);
        overlay->runAction(eng::FadeIn::create(0.3f));
        if (eng::Action* frames = loopFrames(numbered("MagUP-%i", 1, 6), 0.1f)) overlay->runAction(frames);
        magnetOverlay_ = overlay;
    }
    isMagnet_ = true;
    // Lower than the shield's badge, so both can show together: in a view 780 points high this one
    // is at 520 and the shield's at 600.
    addBadge(kMagnetBadge, eng::Director::getInstance()->getVisibleSize().height / 1.5f,
             level + 7.7f);
}

void CarObject::removeMagnet() {
    isMagnet_ = false;
    dropLater(magnet_);
    dropLater(magnetOverlay_);
}

void CarObject::addBadge(const std::string& frame, float y, float seconds) {
    LHScene* scene = LHNodeProtocol::sceneOfNode(carSprite_);
    eng::Node* ui = scene ? scene->getUINode() : nullptr;
    // Without a UI node there is no badge, but the power-up itself still works.
    if (!ui) return;
    eng::Sprite* badge = eng::Sprite::createWithSpriteFrameName(frame);
    if (!badge) return;
    const eng::Size size = badge->getContentSize();
    ui->addChild(badge);
    badge->setPosition(eng::Vec2(-size.width / 2, y));
    // Comes in from beyond the left edge and leaves the same way: a badge 60 points wide moves
    // from x = −30 to 30 and back.
    badge->runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, eng::Vec2(size.width / 2, y)),
                                           eng::DelayTime::create(seconds),
                                           eng::MoveTo::create(0.2f, eng::Vec2(-size.width / 2, y)),
                                           eng::RemoveSelf::create()));
    eng::Sprite* holder = eng::Sprite::createWithSpriteFrameName(kBadgeHolder);
    if (!holder) return;
    badge->addChild(holder);
    holder->setPosition(eng::Vec2(size.width, size.height / 2));
    eng::ProgressTimer* bar = eng::ProgressTimer::create(eng::Sprite::createWithSpriteFrameName(kBadgeBar));
    if (!bar) return;
    bar->setType(eng::ProgressTimer::Type::BAR);
    // The midpoint at the bottom and a change along y alone make the bar sink from full to empty.
    bar->setMidpoint(eng::Vec2(0.5f, 0.0f));
    bar->setBarChangeRate(eng::Vec2(0.0f, 1.0f));
    bar->setPercentage(100.0f);
    holder->addChild(bar);
    bar->setPosition(eng::Vec2(holder->getContentSize().width / 2, holder->getContentSize().height / 2));
    // Starts together with the slide-in, so the bar is empty 0.2 s before the badge begins to
    // leave.
    bar->runAction(eng::ProgressFromTo::create(seconds, 100.0f, 0.0f));
}

// --- Remote car, crash, restart ---

void CarObject::updatePlaer2(float lateralImpulse, float distance) {
    if (!carSprite_) return;
    // Must be set before createSmoke, which would otherwise set a volume that ignores the
    // distance.
    isRemote_ = true;
    if (effectIndex_ != 0) stepWheelEffects();
    if (lateralImpulse > maxLateralImpulse_) {
        createSmoke(lateralImpulse);
        // Loudness falls in two steps and is silent past 300: an impulse of 15 at distance 200
        // gives 15 / 30 × 0.3 = 0.15.
        const float near = distance <= 150.0f ? 0.6f : distance <= 300.0f ? 0.3f : 0.0f;
        setDriftVolume(lateralImpulse / 30.0f * near);
    } else {
        if (eng::random(0, 1) == 0) {
            addSpriteSmoke(1, kIdlePuff);
            addSpriteSmoke(2, kIdlePuff);
        }
        setDriftVolume(0.0f);
        retireStreaks();
    }
}

void CarObject::createShatterEffect(eng::Vec2 point) {
    (void)point;
    if (!carSprite_) return;
    for (auto& system : wheelEffects_) {
        // Stopped but kept, so that stepWheelEffects can start them again once restart has zeroed
        // its counter.
        if (system) system->stopSystem();
    }
    if (driftSoundId_ >= 0) eng::AudioEngine::getInstance()->stop(driftSoundId_);
    eng::Node* parent = carSprite_->getParent();
    if (!parent) return;

    // Uses the first frame of the car's loop, so the wreck does not depend on the frame showing at
    // the crash.
    eng::Sprite* wreck = firstFrame_.empty() ? eng::Sprite::createWithSpriteFrame(carSprite_->getSpriteFrame())
                                             : eng::Sprite::createWithSpriteFrameName(firstFrame_);
    if (!wreck) return;
    wreck->setPosition(carSprite_->getPosition());
    wreck->setRotation(carSprite_->getRotation());
    wreck->setScale(carSprite_->getScaleX(), carSprite_->getScaleY());
    // The wreck's own image stays hidden: only its tiles show.
    wreck->setOpacity(0);
    wreck->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeOut::create(0.2f)));
    ++wreckCount_;
    // The tags base + 1 to base + 4 are used in turn: the fifth crash takes the first tag again
    // and removes a wreck still standing under it.
    parent->removeChildByTag(kWreckTagBase + wreckCount_);
    parent->addChild(wreck, carSprite_->getLocalZOrder() - 1, kWreckTagBase + wreckCount_);
    if (wreckCount_ == 4) wreckCount_ = 0;

    // Cut into 7 × 7 tiles that fly apart from the middle.
    const eng::Size size = wreck->getContentSize();
    const eng::Rect rect = wreck->getTextureRect();
    const bool rotated = wreck->isTextureRectRotated();
    const eng::Vec2 offset = wreck->getOffsetPosition();
    // Only whole tiles are cut: a frame of 64 × 36 gives 9 columns and 5 rows, and the last point
    // of each side is left out.
    const int rows = static_cast<int>(std::floor(rect.size.height / 7));
    const int columns = static_cast<int>(std::floor(rect.size.width / 7));
    // Half of the half-diagonal: an image of 60 × 80 has a half-diagonal of 50, so reach is 25.
    const float reach = 0.5f * eng::Vec2(size.width / 2, size.height / 2).length();
    const long spread = static_cast<long>(std::floor(reach));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Tile (row, column) counts rows from the image's top; a rotated frame lies turned
            // clockwise in the texture.
            const eng::Rect tileRect = rotated ? eng::Rect(rect.origin.x + rect.size.height - 7.0f * (row + 1),
                                                           rect.origin.y + 7.0f * column, 7, 7)
                                               : eng::Rect(rect.origin.x + 7.0f * column, rect.origin.y + 7.0f * row, 7, 7);
            eng::Sprite* tile = eng::Sprite::createWithTexture(wreck->getTexture(), tileRect, rotated);
            if (!tile) return;
            // Node coordinates go up while rows count down, so row 0 of a 36-point-high frame has
            // its centre at 36 − 3.5 = 32.5. offset accounts for the border trimmed off the image.
            const eng::Vec2 p = offset + eng::Vec2(3.5f + 7.0f * column, rect.size.height - 3.5f - 7.0f * row);
            wreck->addChild(tile);
            tile->setPosition(p);
            tile->setScale(carSprite_->getScaleX(), carSprite_->getScaleY());
            const float d = p.length();
            // Distant tiles take longer, and the draw adds up to 0.3 s: at d = 20 with a draw of
            // 2, q is 0.2 + 0.2 = 0.4 s.
            const float q = 0.01f * d + 0.1f * static_cast<float>(eng::lrand48() % 4);
            // (A frame smaller than its own rectangle has no spread to draw from.)
            const float jitter = spread >= 1 ? static_cast<float>(eng::lrand48() % spread) : 0.0f;
            // With reach 25, d = 5 and no jitter, k is 0.01 × (25 − 5 − 12.5) = 0.075, and the
            // tile moves by 0.15 × p. Once d is more than reach / 2 plus the jitter, k is negative
            // and the tile moves back along p.
            const float k = 0.01f * (reach - d + jitter - reach / 2);
            tile->runAction(eng::EaseCubicInOut::create(eng::MoveBy::create(q, 2.0f * k * p)));
            tile->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.3f),
                                                  eng::EaseSineOut::create(eng::ScaleTo::create(2 * q, 0.0f))));
            // The shrinking ends at 0.2 + 2q, so the tile has been invisible for 1 s when it is
            // removed.
            tile->runAction(eng::Sequence::create(eng::DelayTime::create(2 * q + 1.2f), eng::RemoveSelf::create()));
        }
    }
}

void CarObject::restart() {
    for (auto& streak : streaks_) {
        // Taken away at once, without the fade retireStreaks gives, so no old marks remain in the
        // new start.
        if (streak) streak->removeFromParent();
        streak.reset();
    }
    streaksOn_ = false;
    if (body_) {
        // isStopped_ holds back only drive and steering, so leftover speed or spin would still
        // carry the car off. The position is not set here.
        body_->SetLinearVelocity(b2Vec2_zero);
        body_->SetAngularVelocity(0.0f);
    }
    if (carSprite_) {
        carSprite_->setRotation(0.0f);
        carSprite_->setVisible(true);
    }
    isStopped_ = true;
    // Arms stepWheelEffects again, so emitters that a crash stopped come back after 30 more calls.
    if (effectIndex_ != 0) effectFrames_ = 0;
}

// The second half of a restart: the car stands until this call, and the next updateDrive pushes it
// again.
void CarObject::restart2() { isStopped_ = false; }
