/*
 * Runs police cars that either chase the player's car or patrol a loop of waypoints, chosen by the
 * "PATH" and "FOLCK" tags. A chaser starts itself while loading; a patrol needs a later initObject
 * call. Starting prepares the position, path or speed and schedules updateSec, which stops the car
 * after the player's crash, steers it, or lets a chaser that is too far away leave. Steering works
 * on the Box2D body in metres, while waypoints and distances are in points of the game world.
 * createShatterEffect separately builds the flying pieces of a wreck.
 */
#include "game/run/ObjectFlock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/levels/LHScene.h"
#include "game/levels/nodes/GravityInfo.h"
#include "game/run/CarObject.h"
#include "game/run/CarWorld.h"

// The angle is measured from +y towards +x, the convention radiansToVector reverses. atan covers
// only half the circle, so a negative y adds half a turn: (1, -1) gives -0.785 + 3.142 = 2.356,
// which turns back into (0.71, -0.71). The tiny y avoids a division by zero.
float vectorToRadians(const b2Vec2& v) {
    const float y = v.y == 0.0f ? 0.000001f : v.y;
    float a = std::atan(v.x / y);
    if (y < 0.0f) a += 3.14159f;
    return a;
}

b2Vec2 radiansToVector(float a) { return b2Vec2(std::sin(a), std::cos(a)); }

ObjectFlock* ObjectFlock::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    auto* node = new ObjectFlock();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool ObjectFlock::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!LHSprite::initWithDictionary(dict, parent)) return false;
    // A patrol waits for its piece to be placed (the terrain stream starts it).
    if (!containsTag("PATH")) {
        CarWorld* world = CarWorld::of(this);
        initObject(world ? world->getPlayerCar() : nullptr);
    }
    return true;
}

bool ObjectFlock::inGarage() const {
    eng::Scene* scene = getScene();
    return scene && scene->getTag() == kGarageSceneTag;
}

// The failing exits come before started_ is set, so a parked car can be started by a later call. A
// missing body is only logged: the steps still run, but the steering does nothing.
void ObjectFlock::initObject(CarObject* car) {
    pathMode_ = containsTag("PATH");
    if (!pathMode_ && !containsTag("FOLCK")) return;
    // Once only: a second start would teleport a chaser and read a patrol's path again.
    if (started_) return;
    setAnchorPoint(eng::Vec2(0.5f, 0.8f));
    car_ = car;
    if (pathMode_) {
        readPath();
        if (waypoints_.empty()) {
            eng::log("ObjectFlock: patrol \"%s\" has no waypoints; it stays parked", getName().c_str());
            return;
        }
    } else {
        if (!car || !car->getCarSprite()) {
            eng::log("ObjectFlock: police car \"%s\" has no car to chase; it stays parked", getName().c_str());
            return;
        }
        placeNearCar();
        setUpChase();
    }
    if (!getBox2dBody()) eng::log("ObjectFlock: police car \"%s\" has no body; it will not move", getName().c_str());
    started_ = true;
    schedule([this](float dt) { updateSec(dt); }, kStepInterval, kStepKey);
}

void ObjectFlock::placeNearCar() {
    LHScene* scene = sceneOfNode(this);
    eng::Node* worldNode = scene ? scene->getGameWorldNode() : nullptr;
    if (worldNode && getParent() != worldNode) {
        // Holds the node while it has no parent; otherwise leaving the old one could free it
        // before the world takes it.
        eng::RefPtr<ObjectFlock> keep = this;
        removeFromParentAndCleanup(false);
        worldNode->addChild(this);
    }
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const LHSprite* carSprite = car_->getCarSprite();
    eng::Vec2 p = carSprite->getPosition();
    // With a 480x320 view and the car at (240, 160), the chaser starts at x 0 or 480 and y -160 or
    // 480.
    p.x += eng::random(0, 1) == 0 ? visible.width * 0.5f : -visible.width * 0.5f;
    p.y += eng::random(0, 1) == 0 ? visible.height : -visible.height;
    if (inGarage()) {
        const int r = eng::random(0, 3);
        if (r == 0) p = eng::Vec2(visible.width * 1.5f, visible.height * 0.5f);
        if (r == 1) p = eng::Vec2(-visible.width * 0.5f, visible.height * 0.5f);
    }
    setPosition(p);
    setLocalZOrder(carSprite->getLocalZOrder());
    maxSpeed_ = 4.0f + static_cast<float>(eng::random(0, 14)) * 0.1f;
}

void ObjectFlock::readPath() {
    LHScene* scene = sceneOfNode(this);
    eng::Node* worldNode = scene ? scene->getGameWorldNode() : nullptr;
    waypointIndex_ = 0;
    // Each child marks one waypoint, in child order. The points are fixed in the game world's
    // space here, so a piece that moves afterwards doesn't take them along; the piece must be in
    // place first.
    for (eng::Node* child : getChildren()) {
        eng::Vec2 p = convertToWorldSpace(child->getPosition());
        if (worldNode) p = worldNode->convertToNodeSpace(p);
        waypoints_.push_back(p);
    }
    if (!waypoints_.empty()) target_ = waypoints_[0];
}

void ObjectFlock::setUpChase() {
    struct Level {
        float base;
        int steps;
        int style;
    };
    target_ = car_->getCarSprite()->getPosition();
    int level = 0;
    if (const GravityInfo* info = GravityInfo::of(this)) {
        level = static_cast<int>(info->Force);
    } else {
        eng::log("ObjectFlock: police car \"%s\" has no GravityInfo; it runs at the lowest level", getName().c_str());
    }
    Level row{3.0f, 14, 2};
    switch (level) {
        case 2: row = {3.1f, 19, 5}; break;
        case 3: row = {3.5f, 21, 6}; break;
        case 4: row = {4.25f, 21, 1}; break;
        case 5: row = {5.0f, 21, 3}; break;
        case 6: row = {5.4f, 21, 4}; break;
        default: break;
    }
    // The draw adds tenths to the base: level 4 gives 4.25 to 6.35 metres per second. Levels
    // outside 2 to 6 keep the lowest row, 3.0 to 4.4.
    maxSpeed_ = row.base + static_cast<float>(eng::random(0, row.steps)) * 0.1f;
    style_ = row.style;

    std::vector<eng::SpriteFrame*> list;
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    for (const std::string& name : lightFrameNames(style_)) {
        if (eng::SpriteFrame* frame = cache->findSpriteFrame(name)) {
            list.push_back(frame);
        } else {
            eng::log("ObjectFlock: no sprite frame \"%s\"", name.c_str());
        }
    }
    lightFrames_ = static_cast<int>(list.size());
    if (!list.empty()) {
        runAction(eng::RepeatForever::create(eng::Animate::create(eng::Animation::createWithSpriteFrames(list, 0.2f))));
    }
    if (!inGarage()) {
        if (CarWorld* world = CarWorld::of(this)) world->addPoliceCar(this);
    }
}

std::vector<std::string> ObjectFlock::lightFrameNames(int style) {
    const int frames = style == 2 ? 2 : style == 3 ? 3 : 4;
    std::vector<std::string> names;
    for (int i = 1; i <= frames; ++i) names.push_back("Poli-" + std::to_string(style) + "-" + std::to_string(i));
    return names;
}

void ObjectFlock::updateSec(float dt) {
    (void)dt;
    b2Body* body = getBox2dBody();
    CarWorld* world = CarWorld::of(this);
    if (world && world->getisDead()) {
        if (body) {
            // Repeated on every step while the run is over, so a push from another body doesn't
            // set the car rolling for long.
            body->SetLinearVelocity(b2Vec2_zero);
            if (body->GetType() != b2_staticBody) body->SetAngularVelocity(0.0f);
        }
        return;
    }
    if (pathMode_) {
        seekSpeed_ = kPatrolSpeed;
        Seek(target_);
        return;
    }
    const LHSprite* carSprite = car_ ? car_->getCarSprite() : nullptr;
    if (!carSprite) return;
    // Comparing the two positions directly needs both sprites in the same parent space, which is
    // why placeNearCar moves the chaser into the game world.
    if (getPosition().distance(carSprite->getPosition()) > kLeaveDistance) {
        leave();
    } else {
        updateFlockbehaver();
    }
}

void ObjectFlock::leave() {
    // This runs inside the node's own scheduled step, and the removal may drop the last other
    // reference, so the node keeps itself alive until the method ends.
    eng::RefPtr<ObjectFlock> keep = this;
    unscheduleAllCallbacks();
    if (inGarage()) {
        // The garage keeps no police list: nobody else would take it away.
        removeFromParent();
    } else if (CarWorld* world = CarWorld::of(this)) {
        world->removePoliceCar(this);
    }
}

// Turns the body straight at the car, then adds a fixed push in that direction to its velocity.
// The push is per step, not scaled by time, so a different step interval changes how hard the
// chaser accelerates.
void ObjectFlock::updateFlockbehaver() {
    b2Body* body = getBox2dBody();
    b2Body* carBody = car_ ? car_->getBody() : nullptr;
    if (!body || !carBody) return;
    const b2Vec2 me = body->GetPosition();
    const b2Vec2 car = carBody->GetPosition();
    // The picture's front points along +y.
    body->SetTransform(me, std::atan2(car.x - me.x, me.y - car.y) + b2_pi);
    b2Vec2 v = body->GetLinearVelocity() + kChaseAcceleration * radiansToVector(vectorToRadians(car - me));
    // The cap applies to the larger component, not the length: with a maximum of 4, (8, 6) becomes
    // (4, 3), whose speed is 5. The direction is kept.
    const float largest = std::max(std::fabs(v.x), std::fabs(v.y));
    if (largest > maxSpeed_) v *= maxSpeed_ / largest;
    body->SetLinearVelocity(v);
}

void ObjectFlock::Seek(const eng::Vec2& target) {
    b2Body* body = getBox2dBody();
    if (!body || waypoints_.empty()) return;
    const b2Vec2 v = body->GetLinearVelocity();
    // The picture faces +y, so a quarter turn is taken off the direction of travel: moving along
    // +x gives -90 degrees.
    body->SetTransform(body->GetPosition(), std::atan2(v.y, v.x) - b2_pi / 2);
    const b2Vec2 at = body->GetPosition();
    // updateSec passes target_ itself by reference, so the distance must be taken before target_
    // moves on below. This step still steers for the old waypoint, and the modulo leads from the
    // last one back to the first.
    const eng::Vec2 d = target - eng::Vec2(at.x, at.y) * LHScene::kPointsPerMeter;
    if (d.length() < kWaypointReach) {
        waypointIndex_ = (waypointIndex_ + 1) % static_cast<int>(waypoints_.size());
        target_ = waypoints_[static_cast<size_t>(waypointIndex_)];
    }
    // The wanted velocity is converted from points to metres per second; the force is its
    // difference from the current velocity, capped so that the car turns in a curve.
    const eng::Vec2 desired = d.normalized() * seekSpeed_ / LHScene::kPointsPerMeter;
    const b2Vec2 steer = limit(b2Vec2(desired.x, desired.y) - v, kSteerLimit);
    if (body->GetType() == b2_dynamicBody) body->ApplyForceToCenter(steer, true);
}

b2Vec2 ObjectFlock::limit(const b2Vec2& v, float max) {
    const float length = v.Length();
    if (length < b2_epsilon || length <= max) return v;
    return (max / length) * v;
}

// The incoming value of point is discarded: the caller gets the centre of this sprite's content
// size. The wreck hangs on the parent, so it can outlast this car.
void ObjectFlock::createShatterEffect(eng::Vec2& point) {
    const eng::Size size = getContentSize();
    point = eng::Vec2(size.width * 0.5f, size.height * 0.5f);
    eng::Node* parent = getParent();
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->findSpriteFrame(getSpriteFrameName());
    if (!frame) frame = getSpriteFrame();
    if (!parent || !frame) return;
    eng::Sprite* wreck = eng::Sprite::createWithSpriteFrame(frame);
    if (!wreck) return;
    wreck->setPosition(getPosition());
    wreck->setRotation(getRotation());
    wreck->setScale(getScaleX(), getScaleY());
    // Only the tiles show.
    wreck->setOpacity(0);
    parent->addChild(wreck, getLocalZOrder() - 1);
    wreck->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeTo::create(0.2f, 0)));

    const float reach = eng::Vec2(size.width, size.height).length() * 0.5f;
    const int rows = static_cast<int>(std::floor(size.height / kTileSize));
    const int columns = static_cast<int>(std::floor(size.width / kTileSize));
    const long spread = static_cast<long>(reach);
    // spread is the divisor of the random draw below, so it must be at least 1.
    if (rows < 1 || columns < 1 || spread < 1) {
        eng::log("ObjectFlock: police car \"%s\" (%gx%g) is too small to shatter", getName().c_str(), size.width,
                 size.height);
        return;
    }
    const eng::Rect rect = frame->getRect();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const eng::Rect tileRect(rect.origin.x + kTileSize * j, rect.origin.y + kTileSize * i, kTileSize, kTileSize);
            eng::Sprite* tile = eng::Sprite::createWithTexture(frame->getTexture(), tileRect);
            if (!tile) return;
            tile->setScale(getScaleX(), getScaleY());
            wreck->addChild(tile);
            // Laid out from the top row down.
            const eng::Vec2 p(kTileSize * 0.5f + kTileSize * j, rect.size.height - kTileSize * 0.5f - kTileSize * i);
            tile->setPosition(p);
            tile->setOpacity(255);
            tile->setVisible(true);
            const float dist = p.length();
            const float t = dist * 0.01f + static_cast<float>(eng::random(0, 3)) * 0.1f;
            // With reach 50, a tile 30 points from the wreck's corner and a draw of 20 give k =
            // 0.15, a move outwards by 0.3 of its position. At 90 points and a draw of 10, k is
            // -0.55 and the tile flies back past the corner.
            const float k = (reach * 0.5f - dist + static_cast<float>(eng::lrand48() % spread)) * 0.01f;
            tile->runAction(eng::EaseCubicInOut::create(eng::MoveBy::create(t, p * (2.0f * k))));
            tile->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.3f),
                                                  eng::EaseSineOut::create(eng::ScaleTo::create(2.0f * t, 0.0f))));
            // Shrinking ends after 0.2 + 2t seconds, so the tile goes one second after it has
            // vanished.
            tile->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f * t + 1.2f), eng::RemoveSelf::create()));
        }
    }
}
