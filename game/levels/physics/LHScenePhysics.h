// LHScenePhysics: what a level scene reads for its physics world when it loads: the global
// gravity and the four boundary edges.
#pragma once

#include "engine/base/Geometry.h"

class LHDictionary;
class LHScene;

class LHScenePhysics {
public:
    // "useGlobalGravity": "globalGravityDirection" × "globalGravityForce" (m/s²).
    static void loadGlobalGravityFromDictionary(LHScene* scene, LHDictionary* root);
    // "physicsBoundaries" ("750x1334", else "general"): four edges named
    // "LHPhysicsTopBoundary", "LHPhysicsRightBoundary", "LHPhysicsBottomBoundary" and
    // "LHPhysicsLeftBoundary", each on its own node under the game world node.
    static void loadPhysicsBoundariesFromDictionary(LHScene* scene, LHDictionary* root);
    // One boundary: an empty node named name with a static edge body from `from` to `to`.
    static void createPhysicsBoundarySectionFrom(LHScene* scene, const eng::Vec2& from, const eng::Vec2& to,
                                                 const char* name);
};
