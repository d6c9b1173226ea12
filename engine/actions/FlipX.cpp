/*
 * Sets a sprite's horizontal or vertical flip flag outright, so running an action twice changes
 * nothing more; the cast also skips a null target.
 */
#include "engine/actions/FlipX.h"

#include "engine/sprites/Sprite.h"

namespace eng {

FlipX* FlipX::create(bool flipped) { return createAutoreleased<FlipX>(flipped); }
bool FlipX::init(bool flipped) {
    flipped_ = flipped;
    return true;
}
void FlipX::update(float) {
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setFlippedX(flipped_);
}
FlipX* FlipX::clone() const { return create(flipped_); }
// Gives the opposite flag, not the sprite's earlier state: reversing a flip to true always sets
// false.
FlipX* FlipX::reverse() const { return create(!flipped_); }

FlipY* FlipY::create(bool flipped) { return createAutoreleased<FlipY>(flipped); }
bool FlipY::init(bool flipped) {
    flipped_ = flipped;
    return true;
}
void FlipY::update(float) {
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setFlippedY(flipped_);
}
FlipY* FlipY::clone() const { return create(flipped_); }
FlipY* FlipY::reverse() const { return create(!flipped_); }

}  // namespace eng
