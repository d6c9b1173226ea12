/*
 * Shifts the layers of a parallax just before they are drawn. Each visit steps the animation, then
 * places the layers, then draws the children, so a frame shows the offsets worked out in that same
 * frame. The offset is measured from startPosition_ and not from the last frame, so it does not
 * build up rounding errors; previousPosition_ only serves to skip the work while the point stands
 * still.
 */
#include "game/levels/nodes/LHParallax.h"

#include "engine/scene/Director.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/nodes/LHCamera.h"
#include "game/levels/nodes/LHParallaxLayer.h"

LH_REGISTER_NODE_TYPE("LHParallax", LHParallax)

LHParallax* LHParallax::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHParallax* node = new LHParallax();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool LHParallax::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    loadGenericInfoFromDictionary(dict);
    if (parent) parent->addChild(this);
    loadTransformationInfoFromDictionary(dict);
    loadChildrenFromDictionary(dict);
    if (dict->hasKey("followedNodeUUID")) followed_.setUUID(dict->stringForKey("followedNodeUUID"));
    createAnimationsFromDictionary(dict);
    return true;
}

eng::Node* LHParallax::followedNode() { return followed_.get(this); }

void LHParallax::followNode(eng::Node* node) {
    // Only a non-null node can be refused, so the name read for the message is that of an existing
    // node.
    if (!followed_.set(node, this))
        LHUtils::printMessage("\nERROR: Parallax \"%s\" cannot follow \"%s\": it is inside that node.\n",
                              getName().c_str(), node->getName().c_str());
}

void LHParallax::transformLayerPositions() {
    LHScene* scene = sceneOfNode(this);
    eng::Node* world = scene ? scene->getGameWorldNode() : nullptr;
    if (!world) return;
    // Worked out at scale 1, so that the zoom does not change the offsets.
    const float oldScale = world->getScaleX();
    // Every way out below has to put oldScale back, the early return included; otherwise the game
    // world would lose its zoom.
    world->setScale(1.0f);
    eng::Vec2 p = getPosition();
    if (eng::Node* f = followedNode()) {
        auto* camera = dynamic_cast<LHCamera*>(f);
        // Leaving before startPosition_ is set keeps a point from before the camera's first
        // drawing from becoming the reference.
        if (camera && !camera->hasBeenDrawn()) {
            world->setScale(oldScale);
            return;
        }
        // A camera stands for the screen's centre.
        const eng::Vec2 q = camera ? eng::Vec2(scene->getDesignResolutionSize().width * 0.5f,
                                               scene->getDesignResolutionSize().height * 0.5f)
                                   : f->convertToWorldSpaceAR(eng::Vec2());
        p = world->convertToNodeSpaceAR(q);
    }
    if (startPosition_ == eng::Vec2()) startPosition_ = p;
    if (!(p == previousPosition_)) {
        // A point that went from x 100 to 130 gives d.x = -30, and a layer with ratio 0.5 then
        // stands 15 to the right of its loaded place.
        const eng::Vec2 d = startPosition_ - p;
        for (eng::Node* child : getChildren()) {
            if (auto* layer = dynamic_cast<LHParallaxLayer*>(child)) layer->placeForOffset(d);
        }
    }
    previousPosition_ = p;
    world->setScale(oldScale);
}

void LHParallax::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    visitActiveAnimation(eng::Director::getInstance()->getDeltaTime());
    transformLayerPositions();
    eng::Node::visit(renderer, parentTransform, parentFlags);
}
