// TransitionFade: covers the leaving scene with a colour over the first half of the
// duration, swaps the scenes, and uncovers the incoming one over the second half.
#pragma once

#include "engine/scene/TransitionScene.h"

namespace eng {

class LayerColor;

class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    static TransitionFade* create(float duration, Scene* scene);  // black
    TransitionFade() = default;
    virtual bool initWithDuration(float duration, Scene* scene, const Color3B& color);

    void update(float dt) override;
    // The cover's current opacity (0 … 255).
    uint8_t getCoverOpacity() const;

protected:
    void startTransition() override;

private:
    Color3B color_;
    LayerColor* cover_ = nullptr;  // a child, so owned by the node tree
    double elapsed_ = 0.0;
    bool swapped_ = false;
};

}  // namespace eng
