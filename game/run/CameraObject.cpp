/*
 * Turns the car's position, velocity and speed into a follow point and a zoom for the level
 * camera. init finds the camera and starts the follow node at the spawn point; each update then
 * moves target_ in metres, copies it to the node in points, and steps the zoom. Without a camera
 * the point still moves, but nothing is zoomed.
 */
#include "game/run/CameraObject.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHSprite.h"
#include "game/levels/nodes/LHCamera.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

namespace {
constexpr float kPtm = LHScene::kPointsPerMeter;
}  // namespace

CameraObject* CameraObject::create(LHGameWorldNode* world, LHSprite* car) {
    return eng::createAutoreleased<CameraObject>(world, car);
}

bool CameraObject::init(LHGameWorldNode* world, LHSprite* car) {
    if (!world || !car || !eng::Node::init()) return false;
    worldNode_ = world;
    carSprite_ = car;

    eng::Vec2 start;
    eng::Node* player = world->getChildNodeWithName("StartPlayer1");
    // In other modes the start stays at (0, 0).
    if (world->getisMP() && player && player->getParent())
        start = world->convertToNodeSpace(player->getParent()->convertToWorldSpace(player->getPosition()));

    levelCamera_ = dynamic_cast<LHCamera*>(world->getChildByName("Camera"));
    if (!levelCamera_) eng::log("CameraObject: the game world has no camera \"Camera\"; the view stays put");

    // The follow target is never drawn; a plain node stands in when the frame is missing.
    eng::Node* follow = nullptr;
    if (eng::SpriteFrameCache::getInstance()->findSpriteFrame("Car-1"))
        follow = eng::Sprite::createWithSpriteFrameName("Car-1");
    if (!follow) follow = eng::Node::create();
    followTarget_ = follow;
    follow->setVisible(false);
    follow->setPosition(start);
    world->addChild(follow);
    target_ = b2Vec2(start.x / kPtm, start.y / kPtm);

    if (levelCamera_) {
        levelCamera_->eng::Node::setScale(1.0f);
        levelCamera_->followNode(follow);
    }
    return true;
}

void CameraObject::update(float speed) {
    if (b2Body* body = LHPhysicsProtocol::LHGetBox2dBody(carSprite_.get())) {
        // Looks about 1.1 s ahead, and lags by exponential smoothing.
        const b2Vec2 p = body->GetPosition();
        const b2Vec2 v = body->GetLinearVelocity();
        target_.x = 0.98f * target_.x + 0.02f * (p.x + 1.1f * v.x);
        target_.y = 0.98f * target_.y + 0.02f * (p.y + 1.1f * v.y);
        followTarget_->setPosition(eng::Vec2(target_.x * kPtm, target_.y * kPtm));
    }
    const float value = std::min(speed, 12.0f) + 6.0f;
    // 45 steps of 0.0001 change the zoom by at most 0.0045 a call. The speed counts up to 12:
    // standing still aims at 1.2 − 6 / 70 = 1.114, full speed at 1.2 − 18 / 70 = 0.943.
    for (int i = 0; i < 45; ++i) zoomCamera(value);
    if (levelCamera_) levelCamera_->setPosValue(0);
}

void CameraObject::zoomCamera(float value) {
    if (!levelCamera_) return;
    const float goal = 1.2f - std::max(0.0f, value / 70.0f);
    const float z = levelCamera_->getZoomValue();
    // The min and max stop the step at the goal, so the zoom does not swing around it.
    if (z < goal) levelCamera_->setZoomValue(std::min(goal, z + 1e-4f));
    if (z > goal) levelCamera_->setZoomValue(std::max(goal, z - 1e-4f));
}
