// LHGravityArea: an invisible region that pushes bodies ("nodeType" "LHAreaGravity", or
// made over a level node carrying a GravityInfo). A directional area gives every body whose
// position lies in its rectangle an impulse along its direction (its length scales the
// push); a radial one pulls bodies towards its centre (pushes them away for a negative
// force), falling off linearly to zero at its rim. The first body in a directional area
// plays "sounds/Speed.caf"; the sound can play again 2 s later.
//
// The push is given before every physics sub-step, scaled by the sub-step's length so that
// one drawn frame at 60 fps pushes as much as the level's force says, whatever the frame
// rate: force / 32 newton-seconds per 1/60 s.
#pragma once

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/physics/LHStepForce.h"

class LHGravityArea : public eng::Node, public LHNodeProtocol, public LHStepForce {
public:
    static constexpr float kFrameStep = 1.0f / 60.0f;
    static constexpr float kSoundRearm = 2.0f;
    static constexpr const char* kSound = "sounds/Speed.caf.ogg";

    // dict null: an area over the level node host (which must carry a GravityInfo), put on
    // the game world node.
    static LHGravityArea* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);

    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isGravityArea() const override { return true; }
    const char* getNodeTypeName() const override { return "LHAreaGravity"; }

    bool isRadial() const { return radial_; }
    const eng::Vec2& getDirection() const { return direction_; }
    float getForce() const { return force_; }
    bool isSoundPlaying() const { return soundPlaying_; }
    // Points, in the parent's space: the content rectangle centred on the position.
    eng::Rect globalRect() const;
    void restartSound() { soundPlaying_ = false; }

    void applyStepForces(LHBox2dWorld* world, float h) override;
    void onEnter() override;
    void onExit() override;
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    LHGravityArea() = default;

private:
    void playSound();

    bool radial_ = false;
    float force_ = 0.0f;
    eng::Vec2 direction_;
    bool soundPlaying_ = false;
};
