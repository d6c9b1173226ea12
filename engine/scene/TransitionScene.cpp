/*
 * Holds two scenes for the length of an effect and passes lifecycle calls on to them. onEnter()
 * enters the incoming scene and starts the effect, finish() asks the director to replace this
 * scene, and onExit() then settles both scenes according to finished_.
 */
#include "engine/scene/TransitionScene.h"

#include <algorithm>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace eng {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createAutoreleasedWith<TransitionScene>(&TransitionScene::initWithDuration, duration, scene);
}

TransitionScene::~TransitionScene() {
    if (inScene_) inScene_->release();
    if (outScene_) outScene_->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene || !Scene::init()) return false;
    Scene* running = Director::getInstance()->getRunningScene();
    // One scene cannot be both the leaving and the incoming one.
    if (running == scene) return false;
    duration_ = std::max(0.0f, duration);
    inScene_ = scene;
    inScene_->retain();
    outScene_ = running;
    if (outScene_) outScene_->retain();
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // Input stays off until onExit() turns it on again.
    if (eventDispatcher_) eventDispatcher_->setEnabled(false);
    if (outScene_) outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    startTransition();
}

void TransitionScene::startTransition() {
    scheduleOnce([this](float) { finish(); }, duration_, "transition.finish");
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (eventDispatcher_) eventDispatcher_->setEnabled(true);
    if (outScene_ && outScene_->isRunning()) outScene_->onExit();
    // The incoming scene keeps running after a finished effect, so it is told of the end but not
    // exited.
    if (finished_) {
        inScene_->onEnterTransitionDidFinish();
    } else if (inScene_->isRunning()) {
        // Replaced by something else before the effect ended: the incoming scene never runs.
        inScene_->onExit();
        inScene_->cleanup();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // The incoming scene is left out: it lives on after the effect, or onExit() has already
    // cleaned it up.
    if (sendCleanupToScene_ && outScene_) outScene_->cleanup();
}

void TransitionScene::finish() {
    if (finished_) return;
    // Set before replaceScene() so that onExit() sees a finished effect and a repeated call does
    // nothing.
    finished_ = true;
    inScene_->setVisible(true);
    if (outScene_) outScene_->setVisible(false);
    Director::getInstance()->replaceScene(inScene_);
}

void TransitionScene::hideOutShowIn() {
    inScene_->setVisible(true);
    if (outScene_) outScene_->setVisible(false);
}

void TransitionScene::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    // The scene visited second is painted over the first.
    Scene* first = inSceneOnTop_ ? outScene_ : inScene_;
    Scene* second = inSceneOnTop_ ? inScene_ : outScene_;
    if (first) first->visit(renderer, transform, flags);
    if (second) second->visit(renderer, transform, flags);
}

}  // namespace eng
