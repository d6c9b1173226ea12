/*
 * Runs a stored function whenever update is called, ignoring the progress value. Clones and
 * reverses carry the same function, since a call has no opposite.
 */
#include "engine/actions/CallFunc.h"

namespace eng {

CallFunc* CallFunc::create(const std::function<void()>& function) {
    return createAutoreleased<CallFunc>(function);
}

bool CallFunc::init(const std::function<void()>& function) {
    function_ = function;
    return true;
}

void CallFunc::update(float) {
    if (!function_) return;
    // The call may stop this action and so destroy function_'s captures while it runs.
    std::function<void()> f = function_;
    // Has to stay the last statement: the call may have destroyed this action, so no member can be
    // touched afterwards.
    f();
}

CallFunc* CallFunc::clone() const { return create(function_); }
CallFunc* CallFunc::reverse() const { return create(function_); }

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    return createAutoreleased<CallFuncN>(function);
}

bool CallFuncN::init(const std::function<void(Node*)>& function) {
    function_ = function;
    return true;
}

void CallFuncN::update(float) {
    // Without a target the function is skipped, so it does not receive null.
    if (!function_ || !target_) return;
    // Copied for the same reason as in CallFunc.
    std::function<void(Node*)> f = function_;
    f(target_);
}

CallFuncN* CallFuncN::clone() const { return create(function_); }
CallFuncN* CallFuncN::reverse() const { return create(function_); }

}  // namespace eng
