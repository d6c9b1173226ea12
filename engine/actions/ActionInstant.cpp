/*
 * Applies each effect in update, which ignores the progress value and checks target_ first, so an
 * update after stop() changes nothing. Being done from the outset, an instant action is removed by
 * the manager after its first step.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace eng {

// Any dt, even 0, fires the effect, as no time is counted.
void ActionInstant::step(float) { update(1.0f); }

Show* Show::create() { return createAutoreleased<Show>(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Show* Show::clone() const { return create(); }
// Undoes by showing or hiding outright; the visibility before the run is not remembered.
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return createAutoreleased<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return createAutoreleased<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
    // Reads the state when it fires, so two toggles cancel out and the reverse is simply another
    // toggle.
    if (target_) target_->setVisible(!target_->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }
bool RemoveSelf::init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
}
void RemoveSelf::update(float) {
    // With cleanup this stops the action itself; target_ is not touched afterwards.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }
// A removal cannot be undone here, so the reverse removes as well.
RemoveSelf* RemoveSelf::reverse() const { return create(cleanup_); }

Place* Place::create(const Vec2& position) { return createAutoreleased<Place>(position); }
bool Place::init(const Vec2& position) {
    position_ = position;
    return true;
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}
// Place keeps no earlier position, so it inherits the null reverse.
Place* Place::clone() const { return create(position_); }

}  // namespace eng
