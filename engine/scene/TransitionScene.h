// TransitionScene: runs between the scene that leaves and the one that comes. It draws
// both, takes the leaving scene's exit calls over (onExitTransitionDidStart when it
// starts, onExit when it ends) and gives the incoming scene onEnter at its start and
// onEnterTransitionDidFinish at its end. Touches and keys are off while it runs.
#pragma once

#include "engine/scene/Scene.h"

namespace eng {

class TransitionScene : public Scene {
public:
    // A cut after `duration` seconds.
    static TransitionScene* create(float duration, Scene* scene);
    TransitionScene() = default;
    ~TransitionScene() override;
    virtual bool initWithDuration(float duration, Scene* scene);

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    bool isFinished() const { return finished_; }

    // Ends the effect: the incoming scene replaces this one at the next frame.
    void finish();
    // The effect's midpoint for effects that swap what is shown.
    void hideOutShowIn();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    // Starts the effect once both scenes are set up; the default waits `duration`, then finishes.
    virtual void startTransition();

    Scene* inScene_ = nullptr;   // retained
    Scene* outScene_ = nullptr;  // retained; null when nothing ran before
    float duration_ = 0.0f;
    bool inSceneOnTop_ = true;
    bool sendCleanupToScene_ = true;
    bool finished_ = false;
};

}  // namespace eng
