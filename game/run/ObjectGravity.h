// ObjectGravity: a speed zone, a level node of subclass "ObjectGravity" with a size and a
// GravityInfo direction (XValue, YValue; its Force is not used). Eight times a second it gives
// every dynamic body whose position lies inside its rectangle an impulse of the direction
// times 30 / points-per-metre, and the first time the player's car is inside it plays
// "sounds/Speed.caf". A node without GravityInfo is only a plain node.
#pragma once

#include <box2d/box2d.h>

#include "game/levels/LHNode.h"

class ObjectGravity : public LHNode {
public:
    static constexpr float kStrength = 30.0f;
    static constexpr float kInterval = 0.125f;  // seconds between pushes

    // The creator the run's custom-node hook hands to the loader; null on failure.
    static ObjectGravity* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    // The plain node's loading, then initObject.
    bool initWithDictionary(LHDictionary* dict, eng::Node* parent) override;

    // Reads the direction and starts the pushes (not without GravityInfo).
    void initObject();
    // The zone in the game-world node's space (points); the node's rotation is not applied.
    eng::Rect getGameWorldRect() const;
    // One push of every dynamic body inside the zone.
    void updateSec(float dt);

    const b2Vec2& getDirection() const { return direction_; }
    bool getisSoundPlayed() const { return soundPlayed_; }

protected:
    ObjectGravity() = default;

private:
    static constexpr const char* kPushKey = "ObjectGravity.push";

    b2Vec2 direction_{0.0f, 0.0f};
    bool soundPlayed_ = false;
};
