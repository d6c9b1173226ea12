// LHContactInfo: one contact report handed to the scene's hooks: both level nodes, their
// shape names and ids, the first contact point (points) and the first normal impulse
// (post-solve only). `contact` is valid only during the call that delivers the record.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"

class b2Contact;
namespace eng {
class Node;
}

class LHContactInfo {
public:
    LHContactInfo() = default;
    virtual ~LHContactInfo() = default;
    LHContactInfo(const LHContactInfo&) = default;
    LHContactInfo& operator=(const LHContactInfo&) = default;

    eng::Node* nodeA = nullptr;
    eng::Node* nodeB = nullptr;
    std::string nodeAShapeName;
    std::string nodeBShapeName;
    int32_t nodeAShapeID = 0;
    int32_t nodeBShapeID = 0;
    eng::Vec2 contactPoint;
    float impulse = 0.0f;
    bool isBegin = false;
    b2Contact* contact = nullptr;
};
