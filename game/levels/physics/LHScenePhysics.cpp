/*
 * Turns a level's root dictionary into global gravity on the scene and four static edges around
 * the playfield. Both loaders return quietly when the scene or the dictionary is null. The
 * boundary loader converts one rectangle into corner points and passes each side to
 * createPhysicsBoundarySectionFrom, which needs the scene's game world node to exist already.
 */
#include "game/levels/physics/LHScenePhysics.h"

#include <cmath>

#include "game/levels/LHDictionary.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/physics/LHBodyShape.h"
#include "game/levels/physics/LHGameWorldPhysics.h"
#include "game/levels/physics/LHPhysicsValues.h"

void LHScenePhysics::loadGlobalGravityFromDictionary(LHScene* scene, LHDictionary* root) {
    if (!scene || !root || !root->boolForKey("useGlobalGravity")) return;
    eng::Vec2 dir = root->pointForKey("globalGravityDirection");
    float force = root->floatForKey("globalGravityForce");
    // Direction is multiplied by force before the limit is applied, so (0, -1) with force 10 gives
    // (0, -10).
    scene->setGlobalGravity(eng::Vec2(LHPhysicsValues::sane(dir.x * force, 1.0e5f),
                                      LHPhysicsValues::sane(dir.y * force, 1.0e5f)));
}

void LHScenePhysics::loadPhysicsBoundariesFromDictionary(LHScene* scene, LHDictionary* root) {
    LHDictionary* boundaries = root ? root->dictForKey("physicsBoundaries") : nullptr;
    if (!scene || !boundaries) return;
    const std::string& text = boundaries->hasKey("750x1334") ? boundaries->stringForKey("750x1334")
                                                              : boundaries->stringForKey("general");
    if (text.empty()) return;
    eng::Rect u = LHUtils::rectFromString(text);
    const eng::Size& d = scene->getDesignResolutionSize();
    const eng::Vec2& o = scene->getDesignOffset();
    // The rectangle is in fractions of the design size with y down, while the scene has y up, so y
    // is flipped and h is negative. For a 750 x 1334 design size, no offset and rectangle (0, 0,
    // 1, 1), the top is y = 1334 and the bottom is y + h = 0.
    float x = o.x + d.width * u.origin.x, y = o.y + d.height * (1.0f - u.origin.y);
    float w = d.width * u.size.width, h = -(d.height * u.size.height);
    createPhysicsBoundarySectionFrom(scene, eng::Vec2(x, y), eng::Vec2(x + w, y), "LHPhysicsTopBoundary");
    createPhysicsBoundarySectionFrom(scene, eng::Vec2(x + w, y), eng::Vec2(x + w, y + h), "LHPhysicsRightBoundary");
    createPhysicsBoundarySectionFrom(scene, eng::Vec2(x + w, y + h), eng::Vec2(x, y + h), "LHPhysicsBottomBoundary");
    createPhysicsBoundarySectionFrom(scene, eng::Vec2(x, y + h), eng::Vec2(x, y), "LHPhysicsLeftBoundary");
}

void LHScenePhysics::createPhysicsBoundarySectionFrom(LHScene* scene, const eng::Vec2& from, const eng::Vec2& to,
                                                      const char* name) {
    auto* world = static_cast<LHGameWorldNode*>(scene ? scene->getGameWorldNode() : nullptr);
    if (!world) return;
    LHNode* node = LHNode::createWithName(name);
    if (!node) return;
    world->addChild(node);
    LHBodyShape* shape = LHBodyShape::createWithName(name, from, to, node, scene);
    if (!shape) {
        LHUtils::printMessage("\nERROR: Boundary %s has no length; it is left out.\n", name);
        // The node is already a child of the world here, so without this an empty node would stay
        // behind.
        node->removeFromParent();
        return;
    }
    world->getPhysics().addBoundaryShape(shape);
}
