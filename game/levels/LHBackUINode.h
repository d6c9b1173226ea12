// LHBackUINode: the screen-space backdrop layer, drawn below the game world.
#pragma once

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"

class LHBackUINode : public eng::Node, public LHNodeProtocol {
public:
    static LHBackUINode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);

    // False for a null dictionary or when the engine node's init fails. The parent may be null;
    // the layer is then built without being attached.
    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isBackUINode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHBackUINode"; }

protected:
    LHBackUINode() = default;
};
