// LHCamera: a level's camera ("nodeType" "LHCamera"). The active camera places the scene's
// game-world node each frame so that its followed node stays in view, and the world's
// scale is its zoom. An important area lets the followed node sit off-centre, on the side
// it comes from, and slides across when the node turns back; a fixed offset (in scene
// sizes) is added, and with restrictToGameWorld the world's left, top and bottom edges
// never come into the screen. Positions are points; offsets and areas are fractions of the
// scene's content size.
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "game/levels/LHNodeAnimationProtocol.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/nodes/LHFollowedNode.h"

class LHCamera : public eng::Node, public LHNodeProtocol, public LHNodeAnimationProtocol {
public:
    static LHCamera* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    static bool isLHCamera(eng::Node* node);

    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isCamera() const override { return true; }
    const char* getNodeTypeName() const override { return "LHCamera"; }

    bool isActive() const { return active_; }
    bool restrictedToGameWorld() const { return restrictToGameWorld_; }
    void setRestrictedToGameWorld(bool b) { restrictToGameWorld_ = b; }
    const eng::Vec2& getOffsetUnit() const { return offsetUnit_; }
    void setOffsetUnit(const eng::Vec2& v) { offsetUnit_ = v; }
    const eng::Size& getImportantAreaUnit() const { return importantArea_; }
    void setImportantAreaUnit(const eng::Size& s) { importantArea_ = s; }
    bool getLockX() const { return lockX_; }
    void setLockX(bool b) { lockX_ = b; }
    bool getLockY() const { return lockY_; }
    void setLockY(bool b) { lockY_ = b; }
    bool getSmoothMovement() const { return smoothMovement_; }
    void setSmoothMovement(bool b) { smoothMovement_ = b; }
    bool usePinchOrScrollWheelToZoom() const { return zoomOnPinch_; }
    void setUsePinchOrScrollWheelToZoom(bool b) { zoomOnPinch_ = b; }
    // Lowest zoom a pinch may reach (the world must still cover the scene when restricted).
    float getMinZoom() const { return minZoom_; }

    // The followed node; a pending "followedNodeUUID" is looked up in the game world on
    // each call until found.
    eng::Node* followedNode();
    void followNode(eng::Node* node);

    // The game world's scale (1 without a game world).
    float getZoomValue();
    void setZoomValue(float zoom);

    // Where the game world goes to show p (the followed node, when there is one, decides).
    eng::Vec2 transformToRestrictivePosition(const eng::Vec2& p);

    using eng::Node::setPosition;
    // Active: the view position for p (the locked axes keep p). Inactive: p.
    void setPosition(const eng::Vec2& p) override;
    // Active only: the game world goes to the view position of the camera.
    void setSceneView();
    // The game world goes to the view position of the camera (the value is not used).
    void setPosValue(float x);

    // The per-frame work, run from visit before drawing; nothing while inactive.
    void performVisit(float dt);
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;
    // Whether it was drawn at least once (a parallax waits for that).
    bool hasBeenDrawn() const { return drawn_; }

protected:
    LHCamera() = default;

private:
    eng::Node* gameWorld();
    // The scene's world rectangle, when it limits the view.
    bool restrictionRect(eng::Rect& rect);
    void slideImportantArea(const eng::Vec2& delta);

    bool active_ = false;
    bool restrictToGameWorld_ = false;
    bool zoomOnPinch_ = false;
    bool lockX_ = false;
    bool lockY_ = false;
    bool smoothMovement_ = false;
    bool drawn_ = false;
    LHFollowedNode followed_;
    eng::Vec2 offsetUnit_;
    eng::Size importantArea_;
    float minZoom_ = 0.1f;

    eng::Vec2 lastPosition_;
    eng::Vec2 lastDelta_;
    eng::Vec2 areaOffset_;
    eng::Vec2 areaTarget_;
    eng::Vec2 areaSign_;
    bool slidingX_ = false;
    bool slidingY_ = false;
};
