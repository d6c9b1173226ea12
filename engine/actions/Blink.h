// Blink toggles the target's visibility a number of times over a duration, then gives it
// back the visibility it had when it started.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace eng {

class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    bool init(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;
    Blink* reverse() const override;

private:
    int blinks_ = 1;
    bool originalVisible_ = true;
};

}  // namespace eng
