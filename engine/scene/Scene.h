// Scene: the root of a node tree the director runs. Its origin, not its anchor, sits at
// its position, and its content size is the visible size when it is made.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    Scene() = default;
    bool init() override;
};

}  // namespace eng
