// LHNode: an empty positional level node ("nodeType" "LHNode"). Its transform setters keep
// its body and its children's bodies in step; its draw visit copies the body's transform
// and advances its animation (on a fixed 1/60 s update instead in the race, scene tag 673),
// all from LHTransformOverrides.
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "game/levels/LHTransformOverrides.h"

class LHNode : public LHTransformOverrides<eng::Node> {
public:
    // Autoreleased, or null when the node must not load (see initWithDictionary).
    static LHNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    // An empty node named name (autoreleased).
    static LHNode* createWithName(const std::string& name);

    virtual bool initWithName(const std::string& name);
    // Fails for "PoliceH" while the plain setting "isPoliceOn" is true.
    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isNode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHNode"; }

protected:
    LHNode() = default;
};
