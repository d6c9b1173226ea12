// LHPhysicsProtocol: the mix-in of level nodes that may own one Box2D body ("nodePhysics",
// or a sprite sheet's body info for sprites made at run time). It builds the body and its
// fixtures, keeps node and body in step both ways, rebuilds fixtures when the node is
// rescaled, and removes the body safely, also in the middle of a world step.
//
// Space: a body lives in the space of the node's root layer (the game world node, or the
// UI / back UI node), 32 points per metre, y up; its origin is the centre of the node's
// content and its angle is minus the node's clockwise rotation (in radians).
//
// A node class that carries it lists it after LHNodeProtocol and puts
// LH_PHYSICS_PROTOCOL_SEAMS in its public section, which routes the loader's physics
// seams here; it also implements updatePosition and updateRotation (LHTransformOverrides
// does all this for LHNode, LHSprite and LHAsset).
#pragma once

#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class LHBodyShape;
class LHBox2dWorld;
class LHDictionary;
class LHNodeProtocol;
class LHScene;
namespace eng {
class Node;
}

class LHPhysicsProtocol {
public:
    LHPhysicsProtocol();
    virtual ~LHPhysicsProtocol();
    LHPhysicsProtocol(const LHPhysicsProtocol&) = delete;
    LHPhysicsProtocol& operator=(const LHPhysicsProtocol&) = delete;

    // Set the node's engine transform only (the body stays where it is).
    virtual void updatePosition(const eng::Vec2& p) = 0;
    virtual void updateRotation(float r) = 0;
    // Geometry of shape and curve nodes for the polygon and chain kinds: points relative to
    // the node's centre, y up, unscaled. Triangles come three points at a time.
    virtual std::vector<eng::Vec2> bodyTriangles() const { return {}; }
    virtual std::vector<eng::Vec2> bodyChainPoints() const { return {}; }

    // Nothing for a null dictionary; otherwise its copy as a value map.
    void loadPhysicsFromDictionary(LHDictionary* dict, LHScene* scene);
    void loadPhysicsFromValueMap(const eng::ValueMap& map, LHScene* scene);

    static b2Body* LHGetBox2dBody(eng::Node* node);
    static eng::Node* LHGetNode(LHPhysicsProtocol* protocol);
    b2Body* getBox2dBody() const { return body_; }
    const std::vector<eng::RefPtr<LHBodyShape>>& getShapes() const { return shapes_; }
    // The nearest LHAsset among the node and its ancestors, or null.
    eng::Node* assetParent();
    // The joint nodes of every joint attached to the body.
    std::vector<eng::Node*> jointList();
    void removeAllAttachedJoints();
    void removeBody();
    // Called as the node goes away.
    void shouldRemoveBody();

    // Node to body: moves the body to the node (and wakes it).
    void updatePhysicsTransform();
    // Rebuilds the fixtures for the node's new world scale.
    void updatePhysicsScale();
    // Body to node, once per frame (inline: most level nodes have no body).
    void visitPhysicsProtocol() {
        if (body_) syncNodeToBody();
    }
    // translate(body position, points) · rotate(body angle) · translate(−size / 2), in the
    // root layer's space.
    eng::AffineTransform absoluteTransform();

    // The node's scale times those of its ancestors below its root layer.
    eng::Vec2 worldScale() const;

    // A body made elsewhere for this node (the boundaries); shape is kept with it.
    void adoptBody(b2Body* body, LHBox2dWorld* world, LHBodyShape* shape);
    // The world is being deleted; forget the body without touching it.
    void worldGone(b2Body* body);

private:
    void syncNodeToBody();
    bool bindNode();
    // Cached: found again only when it is no longer an ancestor.
    eng::Node* rootLayer() const;
    eng::AffineTransform parentToLayer(eng::Node* layer) const;
    float rotationBelowLayer(eng::Node* layer, bool includeSelf) const;
    void buildFixtures(const eng::ValueMap& map, LHScene* scene, int kind, const b2Vec2& size);
    void releaseShapes();
    bool rescaleFixture(b2Fixture* fixture, const b2Vec2& from, const b2Vec2& to);

    eng::Node* node_ = nullptr;
    LHNodeProtocol* nodeProtocol_ = nullptr;
    b2Body* body_ = nullptr;
    LHBox2dWorld* world_ = nullptr;
    std::vector<eng::RefPtr<LHBodyShape>> shapes_;
    b2Vec2 scale_{1.0f, 1.0f};
    // Asked for while the world was locked; done at the next visit.
    bool transformPending_ = false;
    bool scalePending_ = false;
    mutable eng::Node* layer_ = nullptr;
    mutable bool layerKnown_ = false;
    // What the last body-to-node copy read and wrote: unchanged since, nothing to do.
    b2Transform synced_;
    eng::Vec2 syncedPosition_;
    float syncedRotation_ = 0.0f;
    eng::Node* syncedParent_ = nullptr;
    bool syncedValid_ = false;
};

#define LH_PHYSICS_PROTOCOL_SEAMS                                                  \
    void loadPhysicsFromDictionary(LHDictionary* dict, LHScene* scene) override { \
        LHPhysicsProtocol::loadPhysicsFromDictionary(dict, scene);                  \
    }                                                                              \
    void updatePhysicsTransform() override { LHPhysicsProtocol::updatePhysicsTransform(); } \
    void updatePhysicsScale() override { LHPhysicsProtocol::updatePhysicsScale(); }         \
    void visitPhysicsProtocol() override { LHPhysicsProtocol::visitPhysicsProtocol(); }
