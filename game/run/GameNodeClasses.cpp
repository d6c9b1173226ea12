/*
 * Picks the creator that builds a level node for a subclass name through that class's own
 * nodeWithDictionary. The caller's bit mask decides which names count; a masked-out or unknown
 * name gives an empty creator.
 */
#include "game/run/GameNodeClasses.h"

#include "game/run/ObjectFlock.h"
#include "game/run/ObjectGravity.h"

LHNodeCreator GameNodeClasses::creatorFor(const std::string& subclassType, unsigned classes) {
    if ((classes & kPolice) && subclassType == "ObjectFlock") {
        return [](LHDictionary* dict, eng::Node* parent) -> eng::Node* {
            return ObjectFlock::nodeWithDictionary(dict, parent);
        };
    }
    if ((classes & kGravity) && subclassType == "ObjectGravity") {
        return [](LHDictionary* dict, eng::Node* parent) -> eng::Node* {
            return ObjectGravity::nodeWithDictionary(dict, parent);
        };
    }
    return {};
}
