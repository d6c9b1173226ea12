// LHUINode: the screen-space interface layer, drawn above everything (the scene's getUINode
// keeps its z-order at 100000).
#pragma once

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"

class LHUINode : public eng::Node, public LHNodeProtocol {
public:
    static LHUINode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);

    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isUINode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHUINode"; }

protected:
    LHUINode() = default;
};
