#include "game/app/AppDelegate.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "game/app/ScenePauseHook.h"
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

eng::Scene* AppDelegate::createFirstScene() {
    // Until the loading scene exists the game starts on an empty scene.
    return eng::Scene::create();
}

bool AppDelegate::applicationDidFinishLaunching() {
    PushService::getInstance()->init();
    eng::Director* director = eng::Director::getInstance();
    if (!director->getView()) director->setView(eng::View::create("My Game"));
    director->setDisplayStats(false);
    director->setAnimationInterval(0.016666668f);
    // A null first scene is ignored by the director, which then draws nothing.
    director->runWithScene(createFirstScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { eng::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() {
    eng::Director* director = eng::Director::getInstance();
    director->startAnimation();
    eng::Scene* scene = director->getRunningScene();
    if (scene && scene->getTag() == kRunSceneTag) {
        if (auto* hook = dynamic_cast<ScenePauseHook*>(scene)) hook->pauseFunction();
    }
}
