/*
 * Places a layer at its loaded position plus a share of the followed point's movement. The base
 * never changes after loading, so repeated placements do not add up.
 */
#include "game/levels/nodes/LHParallaxLayer.h"

#include <cmath>

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHUtils.h"

LH_REGISTER_NODE_TYPE("LHParallaxLayer", LHParallaxLayer)

LHParallaxLayer* LHParallaxLayer::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHParallaxLayer* node = new LHParallaxLayer();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool LHParallaxLayer::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    loadGenericInfoFromDictionary(dict);
    if (parent) parent->addChild(this);
    loadTransformationInfoFromDictionary(dict);
    xRatio_ = dict->floatForKey("xRatio");
    yRatio_ = dict->floatForKey("yRatio");
    loadChildrenFromDictionary(dict);
    // Read once the transformation has been loaded; every later placement is measured from this
    // point.
    initialPosition_ = getPosition();
    return true;
}

// With a loaded x of 200, a ratio of 0.25 and d.x = -40 the layer goes to 210. Ratio 0 leaves it
// in place and ratio 1 moves it as far as the point.
void LHParallaxLayer::placeForOffset(const eng::Vec2& d) {
    const eng::Vec2 p(initialPosition_.x - d.x * xRatio_, initialPosition_.y - d.y * yRatio_);
    if (std::isfinite(p.x) && std::isfinite(p.y)) {
        setPosition(p);
        return;
    }
    if (reported_) return;
    reported_ = true;
    LHUtils::printMessage("\nERROR: Parallax layer \"%s\": ratios %g, %g move it beyond any position; it stays.\n",
                          getName().c_str(), xRatio_, yRatio_);
}
