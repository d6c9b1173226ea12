// LHRopeJointNode: "nodeType" "LHRopeJoint". Keeps the two anchors no farther apart than
// "length" (points). Box2D 2.4 has no rope joint: a distance joint with minimum length 0
// and the rope's length as its maximum behaves the same. Unlike the other joints its visit
// does not retry: a rope whose nodes or bodies were missing at late loading stays without
// a joint. With "shouldDraw" the rope is drawn every frame as a band of "thickness" points
// hanging between its anchors along a catenary of the rope's length (a straight band when
// the anchors are farther apart), optionally textured along its length.
//
// A rope that can be cut is cut by a line (cutWithLine): the joint goes, and the piece that
// hangs from node A ends in a small free body at the cut, tied to A by a rope of the
// piece's length and drawn like the rope; with "removeAfterCut" it fades out over
// "fadeOutDelay" seconds and the node then removes itself.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "game/levels/physics/LHJointNode.h"

class LHDrawNode;

class LHRopeJointNode : public LHJointNode {
public:
    static LHRopeJointNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
        return createNode<LHRopeJointNode>(dict, parent);
    }
    bool isRopeJointNode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHRopeJoint"; }

    static constexpr int kMaxSegments = 1000;

    ~LHRopeJointNode() override;

    bool canBeCut() const { return canBeCut_; }
    // Destroys the joint (and a cut piece) and stops drawing; the rope can no longer be cut.
    void cutRope();
    // Cuts where the segment from-to (the rope node's space, as the anchors) first crosses
    // the rope, counted from node A, and tells the scene (didCutRopeJoint). False, and
    // nothing changes, when the rope cannot be cut, has no joint, or the segment misses it.
    bool cutWithLine(const eng::Vec2& from, const eng::Vec2& to);
    // The free body at the end of the cut piece, or null.
    b2Body* getPieceBody() const { return piece_; }
    float getPieceLength() const { return pieceLength_; }

    // The hanging curve from a to b (the rope node's space, y up), sampled segments times
    // from the anchor with the smaller x; flipped (when given) tells whether that is b.
    static std::vector<eng::Vec2> ropePointsFromPointA(const eng::Vec2& a, const eng::Vec2& b, float length,
                                                       int segments, bool* flipped);
    // The band's corners around the segment a-b: b + right, b + left, a + right, a + left.
    static std::vector<eng::Vec2> thickLinePointsFrom(const eng::Vec2& a, const eng::Vec2& b, float thickness);
    // Two edge points per rope point (left then right of the rope's direction; the other
    // way round when flipped).
    static std::vector<eng::Vec2> shapePointsFromRopePoints(const std::vector<eng::Vec2>& points, float thickness,
                                                            bool flipped);
    // Hands the band from a to b to drawNode (nothing without one).
    void drawRopeShape(LHDrawNode* drawNode, const eng::Vec2& a, const eng::Vec2& b, float length, int segments);
    LHDrawNode* getDrawNode() const { return drawNode_; }
    float getCurrentAlpha() const { return currentAlpha_; }

    // Each frame, while both nodes are known: the band follows the anchors.
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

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
    float currentAlpha_ = 1.0f;
    LHDrawNode* drawNode_ = nullptr;  // a child while the rope is drawn

    // A distance joint of maximum length `length` (points) and no minimum: Box2D 2.4's rope.
    b2Joint* createRope(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB,
                        float length);
    // Rope node space (as the anchors) <-> the game world's metres.
    bool toWorldMeters(const eng::Vec2& p, b2Vec2& out) const;
    eng::Vec2 fromWorldMeters(const b2Vec2& p) const;
    void destroyPiece();

    b2Body* piece_ = nullptr;  // owned: destroyed with the piece's joint
    LHBox2dWorld* pieceWorld_ = nullptr;
    float pieceLength_ = 0.0f;
    float fadeElapsed_ = -1.0f;  // seconds since the cut while fading; below 0 before
};
