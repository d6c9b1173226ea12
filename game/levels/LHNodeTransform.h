// LHNodeTransform: scale, angle and position conversions between a level node and the
// world. "Ancestors" stop below the level scene. Angles in degrees, clockwise positive.
#pragma once

#include "engine/base/Geometry.h"

namespace eng {
class Node;
}

class LHNodeTransform {
public:
    // s times (divided by) the x and y scale of every ancestor.
    static eng::Size convertToWorldScale(eng::Node* node, const eng::Size& s);
    static eng::Size convertToNodeScale(eng::Node* node, const eng::Size& s);
    // a plus (minus) the rotation of every ancestor.
    static float globalAngleFromLocalAngle(eng::Node* node, float a);
    static float localAngleFromGlobalAngle(eng::Node* node, float a);
    // The direction of angle a taken through the node's world (node) transform, in [0, 360).
    static float convertToWorldAngle(eng::Node* node, float a);
    static float convertToNodeAngle(eng::Node* node, float a);
    // p in the node's space, as ((x + w/2) / w, (y + h/2) / h) of its content size.
    static eng::Vec2 unitForGlobalPosition(eng::Node* node, const eng::Vec2& p);
};
