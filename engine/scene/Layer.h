// Layer: a plain full-screen node (origin at its position, content size = window size).
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node {
public:
    static Layer* create();
    Layer() = default;
    bool init() override;
};

}  // namespace eng
