// GameNodeClasses: the game's own level node classes by the "subclassNodeType" a level file
// names, for the scenes' createNodeObjectForSubclassWithName hooks. Each scene says which of
// them it makes: the run both, the garage only police cars, the race none.
#pragma once

#include <string>

#include "game/levels/LHNodeTypeRegistry.h"

class GameNodeClasses {
public:
    enum Classes : unsigned {
        kNone = 0,
        kPolice = 1u << 0,   // "ObjectFlock"
        kGravity = 1u << 1,  // "ObjectGravity"
        kAll = kPolice | kGravity,
    };

    // The creator for subclassType when it is one of classes; empty otherwise (the loader
    // then makes the node's plain "nodeType").
    static LHNodeCreator creatorFor(const std::string& subclassType, unsigned classes);
};
