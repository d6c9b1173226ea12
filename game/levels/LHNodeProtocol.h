// LHNodeProtocol: what every node made from a level file carries beside its engine base:
// uuid, tags, user property, the loaders of the keys all nodes share, searches by name,
// uuid and tag, and the node factory keyed by "nodeType" (LHNodeTypeRegistry).
// Positions are points in the parent's space; rotations degrees clockwise.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

class LHArray;
class LHDictionary;
class LHScene;
class LHUserPropertyProtocol;
namespace eng {
class Node;
}

class LHNodeProtocol {
public:
    LHNodeProtocol();
    virtual ~LHNodeProtocol();

    virtual const std::string& getUuid() const { return uuid_; }
    virtual void setUuid(const std::string& uuid) { uuid_ = uuid; }
    virtual std::vector<std::string> getTags() const { return tags_; }
    // The array's strings, in order (null clears the tags).
    virtual void setTags(LHArray* tags);
    virtual bool containsTag(const std::string& tag) const;
    virtual LHUserPropertyProtocol* getUserProperty() const { return userProperty_.get(); }
    // Runs after the whole file is loaded for nodes on the scene's late-loading list.
    virtual bool lateLoading() { return true; }

    // Depth-first in child order; children that are not level nodes are skipped with
    // their subtrees. Null / empty when nothing matches.
    virtual eng::Node* getChildNodeWithName(const std::string& name);
    virtual eng::Node* getChildNodeWithUUID(const std::string& uuid);
    // any: a child with at least one of tags; otherwise the (child tag, tag) equal pairs
    // must number exactly tags.size(). Each match's subtree is searched too.
    virtual std::vector<eng::Node*> getChildrenWithTags(const std::vector<std::string>& tags, bool any);

    virtual bool isScene() const { return false; }
    virtual bool isBackUINode() const { return false; }
    virtual bool isGameWorldNode() const { return false; }
    virtual bool isUINode() const { return false; }
    virtual bool isSprite() const { return false; }
    virtual bool isAsset() const { return false; }
    virtual bool isBone() const { return false; }
    virtual bool isBoneNodes() const { return false; }
    virtual bool isNode() const { return false; }
    virtual bool isBezier() const { return false; }
    virtual bool isShape() const { return false; }
    virtual bool isJoint() const { return false; }
    virtual bool isCamera() const { return false; }
    virtual bool isParallax() const { return false; }
    virtual bool isParallaxLayer() const { return false; }
    virtual bool isRopeJointNode() const { return false; }
    virtual bool isRevoluteJointNode() const { return false; }
    virtual bool isDistanceJointNode() const { return false; }
    virtual bool isLHWeldJointNode() const { return false; }
    virtual bool isPrismaticJointNode() const { return false; }
    virtual bool isWheelJointNode() const { return false; }
    virtual bool isPulleyJointNode() const { return false; }
    virtual bool isGearJointNode() const { return false; }
    virtual bool isWater() const { return false; }
    virtual bool isGravityArea() const { return false; }

    // The "nodeType" this class is made from (the level viewer's dump prints it).
    virtual const char* getNodeTypeName() const { return "LHNode"; }

    // --- Seams for the physics and joint code (no-ops here). ---
    // Where a node's "nodePhysics" is read: builds its body (nodePhysics may be null).
    virtual void loadPhysicsFromDictionary(LHDictionary* nodePhysics, LHScene* scene) {
        (void)nodePhysics;
        (void)scene;
    }
    // After the node's own position/rotation changed: move its body to match.
    virtual void updatePhysicsTransform() {}
    // After the node's own scale changed: rebuild its fixtures at the new scale.
    virtual void updatePhysicsScale() {}
    // Each draw visit (or fixed update in the race): copy the body's transform to the node.
    virtual void visitPhysicsProtocol() {}
    // Joint nodes: drop the Box2D joint unless the world is being rebuilt.
    virtual void shouldRemoveJoint() {}

    // --- Statics ---
    static eng::Node* LHGetNode(LHNodeProtocol* protocol);
    static LHNodeProtocol* LHGetNodeProtocol(eng::Node* node);
    // The factory: the node made from dict under parent, or null (unknown type, failed
    // init, joints, over the load limits).
    static eng::Node* createLHNodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    // The level scene a node is in (itself, or its root), or null.
    static LHScene* sceneOfNode(eng::Node* node);

    // --- Loaders ---
    void loadGenericInfoFromDictionary(LHDictionary* dict);
    void loadTransformationInfoFromDictionary(LHDictionary* dict);
    void loadUserPropertyWithDictionary(LHDictionary* dict);
    void loadChildrenFromDictionary(LHDictionary* dict);
    void loadChildrenFromDictionaryAsset(LHDictionary* dict);
    void loadChildrenFromDictionaryLater(LHDictionary* dict, eng::Node* parent);

    // Unit point (fractions of the design, y down) -> position in node's parent space.
    eng::Vec2 positionForNode(eng::Node* node, const eng::Vec2& unitPoint);

    bool isB2WorldDirty() const { return b2WorldDirty_; }
    // Sets the flag here and on every level node below.
    void markAsB2WorldDirty();

protected:
    // The end of a two-phase creation (node just made with new): node autoreleased when ok;
    // otherwise null, the node taken off the parent a failed load may have added it to and
    // released. (eng::createAutoreleased deletes instead, which a parent's hold forbids.)
    template <class T>
    static T* autoreleasedOrNull(T* node, bool ok) {
        if (ok) {
            node->autorelease();
            return node;
        }
        node->removeFromParent();
        node->release();
        return nullptr;
    }

    std::string defaultName_ = "Untitled";

private:
    std::string uuid_;
    std::vector<std::string> tags_;
    std::unique_ptr<LHUserPropertyProtocol> userProperty_;
    bool b2WorldDirty_ = false;
};
