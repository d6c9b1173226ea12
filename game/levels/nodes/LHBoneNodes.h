// LHBoneNodes: the container under a root bone ("nodeType" "LHBoneNodes") whose
// descendants are the sprites its bones move.
#pragma once

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"

class LHBoneNodes : public eng::Node, public LHNodeProtocol {
public:
    static LHBoneNodes* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isBoneNodes() const override { return true; }
    const char* getNodeTypeName() const override { return "LHBoneNodes"; }

protected:
    LHBoneNodes() = default;
};
