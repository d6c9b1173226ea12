/*
 * Creates autoreleased parameters marked LINEAR, the mark Layout checks before reading a gravity.
 */
#include "engine/ui/LinearLayoutParameter.h"

namespace eng {
namespace ui {

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* parameter = new LinearLayoutParameter();
    parameter->autorelease();
    return parameter;
}

}  // namespace ui
}  // namespace eng
