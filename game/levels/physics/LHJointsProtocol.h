// LHJointsProtocol: what every joint node carries: the two connected nodes (by uuid, found
// once the whole file is loaded), the anchors relative to them, collide-connected, and the
// Box2D joint once made (owned by the world; its user data is the joint node).
// Anchors are points in the connected node's unscaled space, y down in the file.
#pragma once

#include <string>

#include <box2d/box2d.h>

#include "engine/base/Geometry.h"

class LHBox2dWorld;
class LHDictionary;
namespace eng {
class Node;
}

class LHJointsProtocol {
public:
    LHJointsProtocol() = default;
    virtual ~LHJointsProtocol();
    LHJointsProtocol(const LHJointsProtocol&) = delete;
    LHJointsProtocol& operator=(const LHJointsProtocol&) = delete;

    void loadJointInfoFromDictionary(LHDictionary* dict);
    // Both uuids must be set: each node is looked for under the joint's parent (when that
    // is a level node), then in the whole scene.
    void findConnectedNodes();
    // Points, in the connected node's space relative to its centre, y up.
    eng::Vec2 getLocalAnchorA() const;
    eng::Vec2 getLocalAnchorB() const;
    // The anchors in the joint node's space (relative to its anchor point).
    eng::Vec2 getAnchorA() const;
    eng::Vec2 getAnchorB() const;
    bool getCollideConnected() const { return collideConnected_; }
    b2Joint* getJoint() const { return joint_; }
    void setJoint(b2Joint* joint, LHBox2dWorld* world);
    eng::Node* getNodeA() const { return nodeA_; }
    eng::Node* getNodeB() const { return nodeB_; }
    const std::string& getUuidA() const { return uuidA_; }
    const std::string& getUuidB() const { return uuidB_; }
    void removeJoint();
    void shouldRemoveJoint();

    // A connected node's body went away: forget both nodes for good (no new search).
    void connectedNodeGone();
    // The world destroyed the joint (with a body, or as it was deleted).
    void jointGone(b2Joint* joint);
    bool isDetached() const { return detached_; }

protected:
    // The node this protocol is on (set by the joint node).
    eng::Node* jointNode_ = nullptr;
    // Prints the missing-node message once per joint node.
    void reportMissing(const char* what);

private:
    eng::Vec2 relativePosA_, relativePosB_;
    std::string uuidA_, uuidB_;
    bool collideConnected_ = false;
    eng::Node* nodeA_ = nullptr;
    eng::Node* nodeB_ = nullptr;
    b2Joint* joint_ = nullptr;
    LHBox2dWorld* world_ = nullptr;
    bool detached_ = false;
    bool reported_ = false;
};
