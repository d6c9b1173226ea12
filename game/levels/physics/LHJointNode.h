// LHJointNode: the common base of the joint node classes. Loading reads the generic and
// transformation keys, the connected nodes and the type's own keys; the Box2D joint is made
// in lateLoading, once every node of the file exists, and retried in the draw visit while
// a connected node has not been found. Each type validates its settings before Box2D sees
// them: a joint that cannot be made is skipped with one message.
#pragma once

#include <box2d/box2d.h>

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/physics/LHJointsProtocol.h"

class LHBox2dWorld;

class LHJointNode : public eng::Node, public LHNodeProtocol, public LHJointsProtocol {
public:
    ~LHJointNode() override;

    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isJoint() const override { return true; }
    bool lateLoading() override;
    void shouldRemoveJoint() override { LHJointsProtocol::shouldRemoveJoint(); }
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    LHJointNode() = default;

    template <class T>
    static T* createNode(LHDictionary* dict, eng::Node* parent) {
        T* node = new T();
        return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
    }

    // The type's own keys.
    virtual void readJointKeys(LHDictionary* dict) = 0;
    // The joint between bodies a and b with the world anchors (metres); null (after
    // reportMissing) when the settings cannot make one.
    virtual b2Joint* createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                                 const b2Vec2& anchorB) = 0;
    // The rope does not retry in its visit.
    virtual bool retriesInVisit() const { return true; }
};
