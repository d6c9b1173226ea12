/*
 * Hands out an entry's container as its concrete type, testing the kind first because static_cast
 * checks nothing.
 */
#include "game/levels/LHEntry.h"

#include "game/levels/LHArray.h"
#include "game/levels/LHDictionary.h"

LHDictionary* LHEntry::asDictionary() const {
    return kind == Kind::Dictionary ? static_cast<LHDictionary*>(container.get()) : nullptr;
}

LHArray* LHEntry::asArray() const {
    return kind == Kind::Array ? static_cast<LHArray*>(container.get()) : nullptr;
}
