// LinearLayoutParameter: margin plus the gravity across a vertical or horizontal layout
// (LEFT / RIGHT / CENTER_HORIZONTAL in a vertical box, TOP / BOTTOM / CENTER_VERTICAL in a
// horizontal one; NONE is LEFT or TOP).
#pragma once

#include "engine/ui/LayoutParameter.h"

namespace eng {
namespace ui {

class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity { NONE, LEFT, TOP, RIGHT, BOTTOM, CENTER_VERTICAL, CENTER_HORIZONTAL };

    static LinearLayoutParameter* create();
    void setGravity(LinearGravity gravity) { gravity_ = gravity; }
    LinearGravity getGravity() const { return gravity_; }

private:
    LinearLayoutParameter() : LayoutParameter(Type::LINEAR) {}
    LinearGravity gravity_ = LinearGravity::NONE;
};

}  // namespace ui
}  // namespace eng
