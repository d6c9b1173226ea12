/*
 * Fades a cover layer in over the leaving scene and out over the incoming one. startTransition()
 * builds the cover and starts the per-frame update(), which derives the opacity from the elapsed
 * time, swaps the scenes once at half time and calls finish() at the end.
 */
#include "engine/scene/TransitionFade.h"

#include <algorithm>
#include <climits>

#include "engine/scene/LayerColor.h"

namespace eng {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return createAutoreleasedWith<TransitionFade>(&TransitionFade::initWithDuration, duration, scene, color);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::black());
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    color_ = color;
    return true;
}

void TransitionFade::startTransition() {
    cover_ = LayerColor::create(Color4B(color_, 0));
    addChild(cover_, INT_MAX);
    inScene_->setVisible(false);
    elapsed_ = 0.0;
    swapped_ = false;
    scheduleUpdate();
}

uint8_t TransitionFade::getCoverOpacity() const { return cover_ ? cover_->getOpacity() : 0; }

void TransitionFade::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    const double half = duration_ * 0.5;
    auto opacityFor = [](double fraction) {
        return static_cast<uint8_t>(std::lround(255.0 * std::min(1.0, std::max(0.0, fraction))));
    };
    if (!swapped_) {
        if (elapsed_ < half) {
            // With a duration of 1, 0.25 s gives a fraction of 0.5 and an opacity of 128.
            cover_->setOpacity(opacityFor(elapsed_ / half));
            return;
        }
        cover_->setOpacity(255);
        hideOutShowIn();
        swapped_ = true;
    }
    // There is no return after the swap, so one long frame can both swap and finish. A zero
    // duration takes this path on its first update and never divides by half.
    const double second = elapsed_ - half;
    if (second >= half) {
        cover_->setOpacity(0);
        unscheduleUpdate();
        finish();
        return;
    }
    cover_->setOpacity(opacityFor(1.0 - second / half));
}

}  // namespace eng
