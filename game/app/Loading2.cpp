/*
 * Shows the animated logo while the remaining sheets are cached, then picks the first playable
 * scene. A timer leads to goToMainMenu, which puts up the overlay and passes it replaceScene as a
 * callback. replaceScene preloads the sounds, updates the launch count and chooses between garage
 * and run.
 */
#include "game/app/Loading2.h"

#include "engine/actions/Actions.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionFade.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/app/Loading.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/TransitionOverlay.h"
#include "game/multiplayer/GCBridge.h"
#include "game/app/iosFunctions.h"
#include "game/garage/PlayerProgress.h"
#include "game/garage/SceneCar.h"
#include "game/run/SceneGame.h"

Loading2* Loading2::createScene() {
    Loading2* scene = new Loading2();
    if (scene->initWithContentOfFile(Loading::kLevelFile)) {
        scene->autorelease();
        return scene;
    }
    scene->release();
    return nullptr;
}

bool Loading2::initWithContentOfFile(const std::string& path) {
    const bool loaded = LHScene::initWithContentOfFile(path);
    GCBridge::onConnect();
    if (eng::Node* shape = getChildNodeWithName("UntitledTexturedShape")) {
        // Holds a reference across the move: removing the node drops its parent's reference, which
        // could be the last one and would destroy it before addChild.
        eng::RefPtr<eng::Node> keep(shape);
        shape->removeFromParent();
        getUINode()->addChild(shape);
    }
    Loading::applyStoredVolumes();
    Loading::cashLoading2Sheets(this);
    // Needed before the logo is placed, and again later by the overlay.
    winSize_ = getContentSize();
    // The logo is optional: if its files do not load, the timer below still takes the launch
    // onward.
    if (eng::SkeletonAnimation* logo = eng::SkeletonAnimation::create("Spine/logo.json", "Spine/logo.atlas", 0.4f)) {
        getUINode()->addChild(logo);
        logo->setAnimation(0, "animation", false);
        // Dividing by 2.2 puts the logo at about 45% of the height, slightly off the middle.
        logo->setPosition(winSize_.width * 0.5f, winSize_.height / 2.2f);
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(2.4f), eng::CallFunc::create([this] { goToMainMenu(); })));
    return loaded;
}

void Loading2::goToMainMenu() {
    TransitionOverlay::show(this, 0, winSize_, [this] { replaceScene(); });
}

void Loading2::replaceScene() {
    SonoAudioEngine::getInstance()->preload();
    const int launches = PlayerProgress::launchCount();
    // Tests the stored count before this launch is added: 3, 6 and 9 pass, 1 and 2 do not. Zero is
    // also divisible by 3, so the first test keeps it out.
    if (launches > 1 && launches % 3 == 0) {
        iosFunctions::getInstance()->showInterstitialTapdaq();
        PlayerProgress::setGarageEntries(0);
    }
    PlayerProgress::setLaunchCount(launches + 1);
    // A player past the tutorial ("missionL" above 2) goes to the garage, a new one into a run.
    eng::Scene* next = nullptr;
    if (PlayerProgress::missionLevel() > 2) next = SceneCar::createScene();
    else next = SceneGame::createScene();
    // Without a next scene this one stays, though the launch has already been counted.
    if (next) eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, next, eng::Color3B(0, 0, 0)));
}
