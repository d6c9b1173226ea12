#include "game/multiplayer/SceneMatchWait.h"

#include "engine/scene/Director.h"
#include "game/multiplayer/GCBridge.h"
#include "game/multiplayer/MatchSearch.h"
#include "game/multiplayer/SceneGameMP.h"

SceneMatchWait* SceneMatchWait::createScene() {
    auto* scene = new SceneMatchWait();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    MatchSearch::startWithSavedLoadout(scene);
    return scene;
}

SceneMatchWait::~SceneMatchWait() {
    GCBridge* bridge = GCBridge::getInstance();
    if (bridge->getListener() == this) bridge->setListener(nullptr);
}

void SceneMatchWait::matchStarted() {
    if (started_) return;
    started_ = true;
    if (SceneGameMP* race = SceneGameMP::createScene()) eng::Director::getInstance()->replaceScene(race);
}
