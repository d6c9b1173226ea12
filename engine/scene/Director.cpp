/*
 * Drives the game one frame per mainLoop call and keeps the stack of scenes. replaceScene,
 * pushScene and popScene change the stack at once but only record the scene to show in nextScene_;
 * the following mainLoop call swaps it in through setNextScene, then updates and draws it. The
 * stack, nextScene_ and runningScene_ each hold a reference of their own, so a scene dropped from
 * the stack lives on until its exit calls are done.
 */
#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionScene.h"
#include "engine/scene/View.h"

namespace eng {

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      eventDispatcher_(new EventDispatcher()),
      renderer_(new Renderer()) {
    scheduleActionManager();
}

// Actions advance only through this scheduler entry, so they stop whenever the scheduler is not
// updated. Called again by reset, which unschedules everything.
void Director::scheduleActionManager() {
    ActionManager* manager = actionManager_;
    scheduler_->scheduleUpdate(manager, Scheduler::kPrioritySystem, false,
                               [manager](float dt) { manager->update(dt); });
}

// --- Scenes ---

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (runningScene_ || !sceneStack_.empty()) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (sceneStack_.empty()) {
        pushScene(scene);
        return;
    }
    scene->retain();  // the stack's reference, taken first: scene may be the one it replaces
    // A scene set earlier in this frame never ran; it is dropped for this one.
    if (nextScene_) {
        // The pending scene loses its place on the stack here, so it is cleaned up now, unless it
        // is the new scene itself or still running.
        if (nextScene_ != scene && nextScene_ != runningScene_) nextScene_->cleanup();
        nextScene_->release();
        nextScene_ = nullptr;
    }
    sceneStack_.back()->release();
    sceneStack_.back() = scene;
    // The leaving scene is off the stack and cannot come back, so setNextScene cleans it up as
    // well as exiting it.
    cleanupLeavingScene_ = true;
    scene->retain();
    nextScene_ = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    // No cleanup here: the pending scene stays on the stack beneath the new one and can still be
    // popped back to.
    if (nextScene_) {
        nextScene_->release();
        nextScene_ = nullptr;
    }
    scene->retain();
    sceneStack_.push_back(scene);
    // The scene being covered keeps its state for a later popScene; it only gets its exit calls.
    cleanupLeavingScene_ = false;
    scene->retain();
    nextScene_ = scene;
}

// With A below B, B loses the stack's reference and A becomes the next scene; B keeps running
// until the swap. Popping the last scene ends the director instead.
void Director::popScene() {
    if (sceneStack_.empty()) return;
    if (sceneStack_.size() == 1) {
        end();
        return;
    }
    sceneStack_.back()->release();
    sceneStack_.pop_back();
    if (nextScene_) nextScene_->release();
    nextScene_ = sceneStack_.back();
    nextScene_->retain();
    cleanupLeavingScene_ = true;
}

// Exit calls come before enter calls. When a finished transition hands over to its incoming scene,
// the transition is exited but the scene is not entered twice. If leaving and incoming are the
// same scene, neither kind of call is made and only the extra reference goes.
void Director::setNextScene() {
    Scene* incoming = nextScene_;
    nextScene_ = nullptr;
    Scene* leaving = runningScene_;
    auto* leavingTransition = dynamic_cast<TransitionScene*>(leaving);
    const bool incomingIsTransition = dynamic_cast<TransitionScene*>(incoming) != nullptr;
    // A finished transition has already entered its incoming scene.
    const bool alreadyEntered = leavingTransition && leavingTransition->getInScene() == incoming;

    // A transition takes over the leaving scene's exit calls itself.
    if (leaving && !incomingIsTransition && leaving != incoming) {
        leaving->onExitTransitionDidStart();
        leaving->onExit();
        if (cleanupLeavingScene_) leaving->cleanup();
    }
    runningScene_ = incoming;  // the reference nextScene_ held
    // A run restarted is the same screen: only another kind of scene leaves textures behind.
    if (incoming && !incomingIsTransition && (!screenType_ || *screenType_ != typeid(*incoming))) {
        screenType_ = &typeid(*incoming);
        if (RenderBackend* backend = renderer_->getBackend()) backend->screenChanged();
        // Counted in drawn frames; zero means no release is pending. Another kind of screen
        // arriving earlier moves the deadline back.
        screenSettlesAt_ = totalFrames_ + kScreenSettleFrames;
    }
    if (runningScene_ && !alreadyEntered && leaving != incoming) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
    if (leaving) leaving->release();
}

void Director::dropAllScenes() {
    if (nextScene_) {
        if (nextScene_ != runningScene_ && !nextScene_->isRunning()) nextScene_->cleanup();
        nextScene_->release();
        nextScene_ = nullptr;
    }
    if (runningScene_) {
        Scene* leaving = runningScene_;
        // Cleared before the exit calls, so code they reach no longer finds a running scene here.
        runningScene_ = nullptr;
        if (leaving->isRunning()) {
            leaving->onExitTransitionDidStart();
            leaving->onExit();
        }
        leaving->cleanup();
        leaving->release();
    }
    std::vector<Scene*> stack;
    // The loop walks a local copy, so a scene that touches the stack while exiting cannot upset
    // the iteration. A running scene is usually listed here too, so its cleanup must bear a second
    // call.
    stack.swap(sceneStack_);
    for (Scene* scene : stack) {
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
        scene->release();
    }
}

// --- Frame loop ---

void Director::mainLoop(float dt) {
    if (ending_) {
        dropAllScenes();
        AutoreleasePool::getInstance().clear();
        return;
    }
    if (!animating_) return;
    deltaTime_ = dt;
    // Swapped before the update, so the new scene is updated and drawn in this same frame.
    if (nextScene_) setNextScene();
    // While paused, timers and actions stand still, but queued functions still run and the scene
    // is still drawn.
    if (paused_)
        scheduler_->processMainThreadQueue();
    else
        scheduler_->update(dt);
    // The scene may have changed hands during the update; keep the one we draw alive.
    renderer_->beginFrame();
    // Set before the visit, because the renderer culls quads against this size as they arrive.
    renderer_->setDesignSize(getWinSize());
    if (Scene* scene = runningScene_) {
        scene->retain();
        scene->visit(renderer_, AffineTransform::identity(), 0);
        scene->release();
    }
    renderer_->endFrame();
    ++totalFrames_;
    // Not while a transition runs: the screen it brings has not drawn yet.
    if (!dynamic_cast<TransitionScene*>(runningScene_)) {
        RenderBackend* backend = renderer_->getBackend();
        // At or past the deadline, not exactly on it: a transition may have skipped this check on
        // the frame it fell due. The idle sweep has no such catch-up and waits for the next
        // multiple of its interval.
        if (screenSettlesAt_ && totalFrames_ >= screenSettlesAt_) {
            screenSettlesAt_ = 0;
            if (backend) backend->releaseTexturesOfScreensLeft();
            LabelAtlas::getInstance()->releaseEmptyPages();
        } else if (totalFrames_ % kIdleTextureFrames == 0) {
            if (backend) backend->releaseIdleTextures(kIdleTextureFrames);
            LabelAtlas::getInstance()->releaseEmptyPages();
        }
    }
    // Last, so autoreleased objects outlive the update and drawing that used them.
    AutoreleasePool::getInstance().clear();
}

void Director::pause() { paused_ = true; }

void Director::resume() { paused_ = false; }

// Scenes go first, while the scheduler, actions and listeners their exit calls may use are still
// in place; whatever remains is then removed.
void Director::reset() {
    dropAllScenes();
    scheduler_->unscheduleAll();
    scheduler_->processMainThreadQueue();
    scheduler_->setTimeScale(1.0f);
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    scheduleActionManager();
    AutoreleasePool::getInstance().clear();
    setView(nullptr);
    cleanupLeavingScene_ = true;
    screenType_ = nullptr;
    screenSettlesAt_ = 0;
    animationInterval_ = 1.0f / 60.0f;
    deltaTime_ = 0.0f;
    totalFrames_ = 0;
    paused_ = false;
    animating_ = true;
    displayStats_ = false;
    ending_ = false;
    contentScaleFactor_ = 1.0f;
}

// --- View and sizes ---

void Director::setView(View* view) {
    // The director holds one reference to its view; null gives it up, and sizes fall back to the
    // default frame.
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getWinSize() const {
    if (view_) return view_->getDesignResolutionSize();
    return Size(View::kDefaultFrameWidth, View::kDefaultFrameHeight);
}

// A 480 by 320 design size with a factor of 2 gives 960 by 640.
Size Director::getWinSizeInPixels() const { return getWinSize() * contentScaleFactor_; }

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

void Director::setContentScaleFactor(float factor) {
    // Zero, negative and NaN factors fail this test and leave the old one in force.
    if (factor > 0.0f) contentScaleFactor_ = factor;
}

}  // namespace eng
