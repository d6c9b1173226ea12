#include "game/multiplayer/SceneMatchWait.h"

#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/nodes/Label.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "game/multiplayer/GCBridge.h"
#include "game/multiplayer/MatchSearch.h"
#include "game/multiplayer/SceneGameMP.h"
#include "game/run/SceneNodes.h"

SceneMatchWait* SceneMatchWait::createScene() {
    auto* scene = new SceneMatchWait();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    scene->showSearching();
    MatchSearch::startWithSavedLoadout(scene);
    return scene;
}

void SceneMatchWait::showSearching() {
    // While the search runs the player sees the race's backdrop, its title and a turning wheel.
    const eng::Size size = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 centre(size.width / 2.0f, size.height / 2.0f);
    eng::Sprite* backdrop = SceneNodes::frameSprite("MPBG");
    backdrop->setPosition(centre);
    addChild(backdrop);
    eng::Label* title = SceneNodes::ttf(SceneNodes::text("mutliP"), size.width / 10.0f);
    title->enableOutline(eng::Color4B(0, 0, 0, 255), 3);
    title->setPosition(centre.x, size.height * 0.62f);
    addChild(title);
    eng::Sprite* wheel = SceneNodes::frameSprite("LoadingWir-1");
    wheel->setPosition(centre);
    wheel->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 360.0f)));
    addChild(wheel);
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
