// Director: the one object that runs the frame loop. It owns the scheduler, the action
// manager (scheduled on the scheduler at system priority), the event dispatcher and the
// renderer, keeps the running scene and the view, and is reached through getInstance().
//
// A frame (mainLoop): the scene set by replaceScene/runWithScene takes over → scheduler
// update (skipped while paused; main-thread functions still run) → visit the running scene
// into the renderer → renderer endFrame → autorelease pool cleared.
#pragma once

#include <typeinfo>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class View;

class Director {
public:
    // Lives until the process ends, so nodes may reach it from any destructor. Inline:
    // level nodes ask for it on every visit.
    static Director* getInstance() {
        static Director* instance = new Director();
        return instance;
    }

    // --- Scenes ---
    // The first scene; it takes over at the start of the next frame.
    void runWithScene(Scene* scene);
    // The running scene is exited, cleaned up and released when the new one takes over
    // at the start of the next frame. With no running scene this is runWithScene.
    void replaceScene(Scene* scene);
    // Keeps the running scene (exited, not cleaned up) under the new one.
    void pushScene(Scene* scene);
    // Back to the scene below; the popped one is cleaned up. With one scene: end().
    void popScene();
    Scene* getRunningScene() const { return runningScene_; }
    // The scene that will take over at the next frame, if any.
    Scene* getNextScene() const { return nextScene_; }
    size_t getSceneCount() const { return sceneStack_.size(); }

    // Frames a new kind of screen draws before the textures only the screens before it drew
    // (and empty label pages) are let go of; they come back from their files when drawn.
    static constexpr unsigned int kScreenSettleFrames = 300;
    // Within one screen, every this many frames the textures no frame drew in as many frames
    // (and empty label pages) are let go of the same way.
    static constexpr unsigned int kIdleTextureFrames = 600;

    // --- Frame loop ---
    // One frame of dt seconds. The host calls it every animation interval while animating.
    void mainLoop(float dt);
    void setAnimationInterval(float seconds) { animationInterval_ = seconds; }
    float getAnimationInterval() const { return animationInterval_; }
    float getDeltaTime() const { return deltaTime_; }
    unsigned int getTotalFrames() const { return totalFrames_; }
    // Paused: no scheduler updates (so no actions), but frames are still drawn.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Frame loop off (mainLoop does nothing) and on again.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }
    // Ends at the next frame: the scene is dropped and isEnding() tells the host to stop.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }
    // Tests: drops the scenes, clears scheduler, actions and listeners, fresh state.
    void reset();

    // --- View and sizes (points unless named pixels) ---
    void setView(View* view);  // retained
    View* getView() const { return view_; }
    // The design resolution (the frame size when there is no view: 960 × 640).
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return contentScaleFactor_; }

    // --- Services ---
    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    Renderer* getRenderer() const { return renderer_; }

private:
    Director();
    ~Director() = delete;
    void setNextScene();
    void dropAllScenes();
    void scheduleActionManager();

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;
    Renderer* renderer_;
    View* view_ = nullptr;

    Scene* runningScene_ = nullptr;          // retained
    Scene* nextScene_ = nullptr;             // retained
    std::vector<Scene*> sceneStack_;         // retained; the back is the current scene
    bool cleanupLeavingScene_ = true;
    // The class of the last screen run (transitions aside). A new class tells the backend,
    // and kScreenSettleFrames later what only the screens before drew is let go of.
    const std::type_info* screenType_ = nullptr;
    unsigned int screenSettlesAt_ = 0;  // 0: nothing pending

    float animationInterval_ = 1.0f / 60.0f;
    float deltaTime_ = 0.0f;
    unsigned int totalFrames_ = 0;
    bool paused_ = false;
    bool animating_ = true;
    bool displayStats_ = false;
    bool ending_ = false;
    float contentScaleFactor_ = 1.0f;
};

}  // namespace eng
