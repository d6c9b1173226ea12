#include "game/app/AppDelegate.h"

#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "game/app/Loading.h"
#include "game/app/ScenePauseHook.h"
#include "game/garage/SceneCar.h"
#include "game/garage/SceneUpgrade.h"
#include "game/multiplayer/SceneMatchWait.h"
#include "game/run/SceneGame.h"
#include "platform/PushService.h"

AppDelegate* appNativeInit() {
    eng::logTagged("main", "appNativeInit");
    static AppDelegate application;
    return &application;
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.redBits = 0;
    attrs.greenBits = 0;
    attrs.blueBits = 0;
    attrs.alphaBits = 0;
    attrs.depthBits = 0;
    attrs.stencilBits = 8;
    eng::View::setGLContextAttrs(attrs);
}

std::string AppDelegate::startScene_;

const std::vector<AppDelegate::StartScene>& AppDelegate::startScenes() {
    static const std::vector<StartScene> scenes = {
        {"run", [] { return static_cast<eng::Scene*>(SceneGame::createScene()); }},
        {"garage", [] { return static_cast<eng::Scene*>(SceneCar::createScene()); }},
        {"upgrade", [] { return static_cast<eng::Scene*>(SceneUpgrade::createScene()); }},
        // A quick-match search with the saved loadout, as the garage's multiplayer button
        // starts one; the race scene follows once the match begins.
        {"race", [] { return static_cast<eng::Scene*>(SceneMatchWait::createScene()); }},
    };
    return scenes;
}

bool AppDelegate::setStartScene(const std::string& name) {
    if (name.empty()) {
        startScene_.clear();
        return true;
    }
    for (const StartScene& scene : startScenes())
        if (name == scene.name) {
            startScene_ = name;
            return true;
        }
    return false;
}

eng::Scene* AppDelegate::createFirstScene() {
    for (const StartScene& scene : startScenes())
        if (startScene_ == scene.name) {
            Loading::prepareWithoutScenes();
            return scene.create();
        }
    return Loading::createScene();
}

void AppDelegate::prefetchFirstScene() { Loading::prefetchSheets(!startScene_.empty()); }

bool AppDelegate::applicationDidFinishLaunching() {
    PushService::getInstance()->init();
    eng::Director* director = eng::Director::getInstance();
    if (!director->getView()) director->setView(eng::View::create("My Game"));
    director->setDisplayStats(false);
    director->setAnimationInterval(0.016666668f);
    // What making the first scene stores (defaults, shared data, the run's counters) reaches
    // the disk in one durable write, not two fsyncs a key.
    eng::UserDefault::Batch batch;
    // A null first scene is ignored by the director, which then draws nothing.
    director->runWithScene(createFirstScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    // A game in the background may be killed without another word: the save goes to disk now.
    eng::UserDefault::getInstance().flush();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director* director = eng::Director::getInstance();
    director->startAnimation();
    eng::Scene* scene = director->getRunningScene();
    if (scene && scene->getTag() == kRunSceneTag) {
        if (auto* hook = dynamic_cast<ScenePauseHook*>(scene)) hook->pauseFunction();
    }
}
