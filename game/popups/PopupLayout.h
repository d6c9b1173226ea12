// PopupLayout: where a popup piece's layout puts one of its nodes. The popup base slides every
// "Banner" to the piece's origin; the continue offer and the game-over popup do not slide, and
// keep their banner where the layout has it.
#pragma once

#include <string>

#include "engine/base/Geometry.h"

class LHScene;

class PopupLayout {
public:
    // The position of the piece's child `child` in the piece, (0, 0) when the piece or the
    // child is missing. Loads a copy of the piece on host's UI node and removes it again.
    static eng::Vec2 childPosition(LHScene* host, const std::string& assetName, const std::string& assetFile,
                                   const std::string& child);
};
