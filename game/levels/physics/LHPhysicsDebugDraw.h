// LHPhysicsDebugDraw: draws the outline of every fixture of a level's world over the
// level, each frame, so that one can see bodies line up with their sprites (the viewer's
// --physics-debug). It sits in the game world node, whose space the bodies live in.
// Static bodies are green, kinematic blue, dynamic orange; sensors are drawn paler.
#pragma once

#include "engine/nodes/DrawNode.h"

class LHScene;

class LHPhysicsDebugDraw : public eng::DrawNode {
public:
    static LHPhysicsDebugDraw* create();
    // Adds one to scene's game world node (on top); null without a game world node.
    static LHPhysicsDebugDraw* attachTo(LHScene* scene);
    // What the viewer's --physics-debug sets.
    static void setEnabled(bool enabled);
    static bool isEnabled();

    // Rebuilds the outline list from the world (done on every draw visit).
    void refresh();
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;
};
