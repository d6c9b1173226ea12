// LHRopeJointNode: "nodeType" "LHRopeJoint". Keeps the two anchors no farther apart than
// "length" (points). Box2D 2.4 has no rope joint: a distance joint with minimum length 0
// and the rope's length as its maximum behaves the same. Unlike the other joints its visit
// does not retry: a rope whose nodes or bodies were missing at late loading stays without
// a joint. The level's drawing keys are read and kept for the band's drawing.
#pragma once

#include "engine/base/Geometry.h"
#include "game/levels/physics/LHJointNode.h"

class LHRopeJointNode : public LHJointNode {
public:
    static LHRopeJointNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
        return createNode<LHRopeJointNode>(dict, parent);
    }
    bool isRopeJointNode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHRopeJoint"; }

    bool canBeCut() const { return canBeCut_; }
    // Destroys the joint; the rope can no longer be cut.
    void cutRope();

    float getLength() const { return length_; }
    float getThickness() const { return thickness_; }
    int getSegments() const { return segments_; }
    float getFadeOutDelay() const { return fadeOutDelay_; }
    bool getRemoveAfterCut() const { return removeAfterCut_; }
    bool getShouldDraw() const { return shouldDraw_; }
    const eng::Vec2& getUvRepetitions() const { return uvRepetitions_; }
    const eng::Color4F& getColor4() const { return color_; }

protected:
    void readJointKeys(LHDictionary* dict) override;
    b2Joint* createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                         const b2Vec2& anchorB) override;
    bool retriesInVisit() const override { return false; }

private:
    float thickness_ = 0.0f;
    int segments_ = 0;
    bool canBeCut_ = false;
    float fadeOutDelay_ = 0.0f;
    bool removeAfterCut_ = false;
    bool shouldDraw_ = false;
    float length_ = 0.0f;
    eng::Vec2 uvRepetitions_;
    eng::Color4F color_{1.0f, 1.0f, 1.0f, 1.0f};
};
