/*
 * Walks the map asset's children once and prepares each by the first tag that matches, giving it
 * physics, an animation or a random look. create() runs this pass itself, after init() has
 * succeeded, so a terrain it returns is already prepared. The birds and the ball found on the way
 * are kept as plain pointers for the getters; the nodes belong to the asset.
 */
#include "game/multiplayer/ObjectTerrainMP.h"

#include <cstdio>

#include <box2d/box2d.h>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHSprite.h"
#include "game/levels/nodes/LHGravityArea.h"
#include "game/levels/physics/LHPhysicsProtocol.h"
#include "game/run/CarObject.h"
#include "game/run/ObjectTerrain.h"

ObjectTerrainMP* ObjectTerrainMP::create(LHGameWorldNode* worldNode, CarObject* car, LHAsset* map) {
    auto* terrain = new ObjectTerrainMP(worldNode, car, map);
    if (!terrain->init()) {
        delete terrain;
        return nullptr;
    }
    terrain->autorelease();
    terrain->setBackLayer(map);
    return terrain;
}

ObjectTerrainMP::ObjectTerrainMP(LHGameWorldNode* worldNode, CarObject* car, LHAsset* map)
    : worldNode_(worldNode), car_(car), map_(map), mapNumber_(PlayerProgress::multiplayerMap()) {}

// Meant to run once per asset: a second pass would add another joint to each obstacle and list the
// birds again.
void ObjectTerrainMP::setBackLayer(LHAsset* asset) {
    if (!asset || !worldNode_) return;
    // Without a car the coins take the theme of car type 1.
    const int carType = car_ ? car_->getCarType() : 1;
    const std::string coinPrefix = ObjectTerrain::coinPrefix(carType, false);
    const std::string largePrefix = ObjectTerrain::coinPrefix(carType, true);
    float delay = 0.0f;
    const std::vector<eng::Node*> children = asset->getChildren();
    for (eng::Node* child : children) {
        LHNodeProtocol* node = LHNodeProtocol::LHGetNodeProtocol(child);
        if (!node) continue;
        auto tagged = [node](const char* tag) { return node->containsTag(tag); };
        if (tagged("MOVINGOB")) {
            b2Body* body = LHPhysicsProtocol::LHGetBox2dBody(child);
            if (!body) continue;
            b2World* world = body->GetWorld();
            b2BodyDef anchorDef;
            b2FrictionJointDef def;
            // A default body definition makes a static body, so the anchor stays put and the joint
            // brakes the obstacle against the world.
            def.bodyA = world->CreateBody(&anchorDef);
            def.bodyB = body;
            def.localAnchorA.SetZero();
            def.localAnchorB.SetZero();
            def.collideConnected = true;
            // The joint resists with at most this force and torque, so a harder push still moves
            // or turns the obstacle.
            def.maxForce = 1.0f;
            def.maxTorque = 1.0f;
            world->CreateJoint(&def);
        } else if (tagged("GRAVITYNODE")) {
            if (LHGravityArea* area = LHGravityArea::nodeWithDictionary(nullptr, child)) area->setLocalZOrder(0);
            child->setLocalZOrder(3);
        } else if (tagged("COIN")) {
            delay += 0.1f;
            // Staggers the coins in groups of six: 0.1, 0.2, 0.3, 0.4, 0.5, then 0 and round
            // again. The small tolerance keeps float error in the repeated sum from resetting the
            // 0.5 step early.
            if (delay > 0.5f + 1e-4f) delay = 0.0f;
            child->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFuncN::create([coinPrefix](eng::Node* coin) {
                ObjectTerrain::spinCoin(coin, coinPrefix);
            })));
        } else if (tagged("COINL")) {
            const std::string& p = largePrefix;
            ObjectTerrain::animateForever(child, {p + "1", p + "6", p + "5", p + "4", p + "3", p + "2"}, 0.1f);
        } else if (tagged("BIRD")) {
            auto* bird = dynamic_cast<LHSprite*>(child);
            if (!bird) continue;
            // Kind 1 is favoured: half the draws give it outright and the others choose from 1 to
            // 4, so with even draws it comes up 5 times in 8 and each other kind once in 8.
            const int kind = eng::random(0, 1) == 0 ? eng::random(1, 4) : 1;
            char frame[16];
            std::snprintf(frame, sizeof frame, "Bird%i-3", kind);
            bird->setSpriteFrame(seagulls_ ? "segal5" : frame);
            bird->setScale(1.3f);
            // The tag keeps the chosen kind readable from the node later.
            bird->setTag(kind);
            bird->setRotation(static_cast<float>(eng::random(0, 360)));
            birds_.push_back(bird);
        }
    }
    if (mapNumber_ == 2) {
        ball_ = dynamic_cast<LHSprite*>(asset->getChildNodeWithName("Ball"));
        b2Body* body = ball_ ? LHPhysicsProtocol::LHGetBox2dBody(ball_) : nullptr;
        // A restitution above 1 sends the ball off faster than it arrived. Only the first fixture
        // in the body's list is changed.
        if (body && body->GetFixtureList()) body->GetFixtureList()->SetRestitution(1.5f);
    }
}

// Animates a single coin in the same small-coin theme as the map's own, but at once, without the
// stagger.
void ObjectTerrainMP::addCoinAnimation(eng::Sprite* coin) {
    if (coin) ObjectTerrain::spinCoin(coin, ObjectTerrain::coinPrefix(car_ ? car_->getCarType() : 1, false));
}
