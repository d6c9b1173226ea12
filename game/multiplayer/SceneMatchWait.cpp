/*
 * Shows a searching screen until the room bridge reports a match or the player gives up.
 * createScene loads the layout, which builds the animated texts and the button, and only then
 * starts the search. From there two ways lead out: matchStarted swaps in the race, cancelSearch
 * leaves the search and fades to the garage. The flags started_ and leaving_ shut each other out,
 * so whichever comes first decides and later calls return at once.
 */
#include "game/multiplayer/SceneMatchWait.h"

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/events/EventKeyboard.h"
#include "engine/nodes/Label.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Button.h"
#include "game/app/LaunchReport.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/iosFunctions.h"
#include "game/garage/SceneCar.h"
#include "game/levels/LHSprite.h"
#include "game/multiplayer/GCBridge.h"
#include "game/multiplayer/MatchSearch.h"
#include "game/multiplayer/SceneGameMP.h"
#include "game/popups/FocusNavigator.h"
#include "game/popups/PopupBase.h"
#include "game/run/SceneNodes.h"

namespace {

const eng::Color4B kOutline(0, 0, 0, 255);
const eng::Color4F kBackdrop(20 / 255.0f, 38 / 255.0f, 90 / 255.0f, 1.0f);
constexpr int kDots = 3;
constexpr float kDotStep = 0.35f;  // seconds between one dot lighting and the next

}  // namespace

SceneMatchWait* SceneMatchWait::createScene() {
    SceneMatchWait* scene = SceneNodes::loadScene(new SceneMatchWait(), kLevelFile);
    // The search is handed the finished scene, so it starts only after a successful load; a failed
    // load returns null and no search begins.
    if (scene) MatchSearch::startWithSavedLoadout(scene);
    return scene;
}

bool SceneMatchWait::initWithContentOfFile(const std::string& path) {
    if (!LHScene::initWithContentOfFile(path)) return false;
    // The screen is cleared in the race's blue (the next scene's load clears in black again):
    // free, where a full-screen backdrop would fill every pixel every frame.
    if (eng::Renderer* renderer = eng::Director::getInstance()->getRenderer()) renderer->setClearColor(kBackdrop);
    eng::Node* ui = getUINode();
    if (eng::Node* wheel = SceneNodes::childNamed(ui, "Wheel"))
        wheel->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 360.0f)));
    writeTexts();
    if (auto* sprite = dynamic_cast<LHSprite*>(SceneNodes::childNamed(ui, "Back"))) {
        backButton_ = sprite->convertToButton();
        if (backButton_) {
            backButton_->setName("Back");
            backButton_->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
                if (type == eng::ui::TouchEventType::ENDED) cancelSearch();
            });
            // Where the round button leads, written under it.
            const eng::Size bs = backButton_->getContentSize();
            eng::Label* label = PopupBase::languageLabel(PopupBase::text("Garage"), bs.height * 0.36f, kOutline);
            // The caption may be up to two and a half button widths wide; a longer translation is
            // scaled down to that, a shorter one keeps its size. With a button 100 wide, a caption
            // of 500 gets scale 0.5.
            const float room = bs.width * 2.5f, wide = label->getContentSize().width;
            if (wide > room) label->setScale(room / wide);
            label->setPosition(bs.width / 2.0f, -bs.height * 0.3f);
            backButton_->addChild(label, 5);
        }
    }
    LaunchReport::getInstance()->setProvider("buttons", [] { return FocusNavigator::report(); });
    return true;
}

void SceneMatchWait::writeTexts() {
    eng::Node* ui = getUINode();
    if (eng::Node* title = SceneNodes::childNamed(ui, "Title")) PopupBase::fitLabel(title, PopupBase::text("mutliP"), 0.8f);
    eng::Node* place = SceneNodes::childNamed(ui, "Searching");
    if (!place) return;
    eng::Label* searching = PopupBase::fitLabel(place, PopupBase::text("Searching"), 0.7f);
    // Three dots after the text light up one after another: no label is redrawn while the
    // search runs, only their opacities change.
    const float scale = searching->getScale();
    const eng::Size box = place->getContentSize();
    for (int i = 0; i < kDots; ++i) {
        eng::Label* dot = PopupBase::languageLabel(".", box.height * 0.7f, kOutline);
        dot->setScale(scale);
        const float dotWidth = dot->getContentSize().width * scale;
        // Text and dots together stay centred.
        if (i == 0) searching->setPositionX(box.width / 2.0f - dotWidth * kDots / 2.0f);
        // Measured from the text's right edge, so the text must already have moved left by one and
        // a half dot widths. The first pass does that, as soon as a dot's width is known.
        dot->setPosition(searching->getPositionX() + searching->getContentSize().width * scale / 2.0f +
                             dotWidth * (i + 0.5f),
                         box.height / 2.0f);
        dot->setOpacity(0);
        // Every dot's cycle lasts the same 1.6 seconds, 0.35 * 4 of waiting plus two fades of 0.1,
        // so the three stay in step. Dot 0 lights at 0.35 s, dot 1 at 0.7 and dot 2 at 1.05; all
        // start to fade at 1.5.
        dot->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::DelayTime::create(kDotStep * (i + 1)), eng::FadeTo::create(0.1f, 255),
            eng::DelayTime::create(kDotStep * (kDots - i)), eng::FadeTo::create(0.1f, 0))));
        place->addChild(dot, 1);
    }
}

SceneMatchWait::~SceneMatchWait() {
    GCBridge* bridge = GCBridge::getInstance();
    // Another listener may have taken over by now, and clearing that one would cut it off from the
    // bridge.
    if (bridge->getListener() == this) bridge->setListener(nullptr);
}

void SceneMatchWait::onEnter() {
    LHScene::onEnter();
    FocusNavigator::getInstance()->sceneEntered(this);
}

void SceneMatchWait::onKeyReleased(int keyCode) {
    if (keyCode == static_cast<int>(eng::EventKeyboard::KeyCode::Home) || getisCovered()) return;
    cancelSearch();
}

void SceneMatchWait::cancelSearch() {
    if (started_ || leaving_) return;
    // Set before anything else: the fade lasts a second, and a second press or a late match during
    // it must not start another scene change.
    leaving_ = true;
    SonoAudioEngine::getInstance()->playEffect("sounds/Click.caf", false, 1.0f);
    iosFunctions::getInstance()->Peek();
    GCBridge* bridge = GCBridge::getInstance();
    // The listener goes before the search is left, so nothing the bridge reports while leaving
    // reaches this scene.
    if (bridge->getListener() == this) bridge->setListener(nullptr);
    bridge->leaveSearch();
    if (SceneCar* garage = SceneCar::createScene())
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, garage, eng::Color3B(0, 0, 0)));
}

void SceneMatchWait::matchStarted() {
    if (started_ || leaving_) return;
    started_ = true;
    if (SceneGameMP* race = SceneGameMP::createScene()) eng::Director::getInstance()->replaceScene(race);
}
