/*
 * Creates margin-only parameters and hands them to the autorelease pool before returning.
 */
#include "engine/ui/LayoutParameter.h"

namespace eng {
namespace ui {

LayoutParameter* LayoutParameter::create() {
    auto* parameter = new LayoutParameter();
    parameter->autorelease();
    return parameter;
}

}  // namespace ui
}  // namespace eng
