// LayoutParameter: how a layout places one widget. The base carries the margin; the linear
// kind adds the gravity across the layout's direction.
#pragma once

#include "engine/base/Ref.h"

namespace eng {
namespace ui {

// Points kept free around a widget inside a layout.
struct Margin {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    bool operator==(const Margin& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

class LayoutParameter : public Ref {
public:
    enum class Type { NONE, LINEAR };

    static LayoutParameter* create();
    void setMargin(const Margin& margin) { margin_ = margin; }
    const Margin& getMargin() const { return margin_; }
    Type getLayoutType() const { return type_; }

protected:
    explicit LayoutParameter(Type type = Type::NONE) : type_(type) {}
    Margin margin_;
    Type type_;
};

}  // namespace ui
}  // namespace eng
