// GravityInfo: the user property ("userPropertyName" "GravityInfo") that gives a level node a
// push: a strength (Force) and a direction (XValue, YValue). Gravity areas made over a node,
// gravity zones and police cars read it.
#pragma once

#include "game/levels/LHUserPropertyProtocol.h"

namespace eng {
class Node;
}

class GravityInfo : public LHUserPropertyProtocol {
public:
    float Force = 0;
    float XValue = 0;
    float YValue = 0;

    std::string getClassName() const override { return "GravityInfo"; }
    // Each of "Force", "XValue" and "YValue" only when present; a value that is not a finite
    // number leaves its field as it was.
    void setPropertiesFromDictionary(LHDictionary* dict) override;

    // The node's GravityInfo, or null when it has none (or no level node protocol).
    static GravityInfo* of(eng::Node* node);
};
