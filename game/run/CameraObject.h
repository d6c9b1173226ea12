// CameraObject: the run's camera man. It does not move the level camera itself: it moves an
// invisible follow target in the game world, about 1.1 s ahead of the car and smoothed, which
// the level camera "Camera" follows, and it zooms out as the car gets faster. Not added to
// the scene; its owner calls update once a frame. Positions in points; the car's body in
// metres (32 points each).
#pragma once

#include <box2d/box2d.h>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class LHCamera;
class LHGameWorldNode;
class LHSprite;

class CameraObject : public eng::Node {
public:
    // Null when world or car is missing.
    static CameraObject* create(LHGameWorldNode* world, LHSprite* car);
    bool init(LHGameWorldNode* world, LHSprite* car);

    // One frame; speed is the car's forward speed (not the frame time).
    void update(float speed) override;
    // One small zoom step toward the goal 1.2 − max(0, value / 70).
    void zoomCamera(float value);

    // The smoothed look-at point, metres. The run sets it when a run continues.
    const b2Vec2& getTarget() const { return target_; }
    void setTarget(const b2Vec2& target) { target_ = target; }
    eng::Node* getFollowTarget() const { return followTarget_.get(); }
    LHCamera* getLevelCamera() const { return levelCamera_.get(); }

private:
    eng::RefPtr<LHCamera> levelCamera_;
    b2Vec2 target_{0, 0};
    eng::RefPtr<eng::Node> followTarget_;
    eng::RefPtr<LHGameWorldNode> worldNode_;
    eng::RefPtr<LHSprite> carSprite_;
};
