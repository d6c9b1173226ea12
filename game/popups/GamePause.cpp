/*
 * Fills the shared popup frame with volume sliders, a menu button and an exit, and adds its own
 * way of ending. Slider changes go straight to the audio engine and the stored progress. There are
 * two ways out: closeLayer slides the popup away, and endChild then reaches onClosed, which hands
 * control back through the resume callback; mainMenu sets leaving first, which shuts off that
 * path, and changes the scene under the overlay.
 */
#include "game/popups/GamePause.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/nodes/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/TransitionOverlay.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHScene.h"
#include "game/run/SceneGame.h"
#include "platform/Analytics.h"

GamePause* GamePause::create(LHScene* host, std::function<void()> resume) {
    auto* popup = new GamePause();
    // init can fail only inside initPopup, before the asset takes its reference, so a plain delete
    // is right there. On success the asset keeps the popup alive once autorelease drops the
    // creator's reference.
    if (popup->init(host, std::move(resume))) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool GamePause::init(LHScene* host, std::function<void()> onResume) {
    Look look;
    look.assetName = "Pause";
    look.assetFile = "Pause.lhasset";
    if (!initPopup(host, look)) return false;
    resume = std::move(onResume);
    if (eng::ui::Button* menu = bindButton(getPopupAsset(), "mai", [this](eng::ui::Button*) { mainMenu(); })) {
        const eng::Size size = menu->getContentSize();
        eng::Label* label = languageLabel(text("MainMenu"), size.width / 7.0f, eng::Color4B(0, 0, 0, 255));
        label->enableOutline(eng::Color4B(0, 0, 0, 255), 4);
        label->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        // Right of the house, on the button's middle line, shrunk to fit before its end.
        const float room = size.width * 0.72f, wide = label->getContentSize().width;
        // At a button width of 350 the room is 252, so a label 315 wide is scaled by 0.8. It
        // starts at about 78 and ends near 330, inside the button.
        if (wide > room) label->setScale(room / wide);
        label->setPosition(eng::Vec2(size.width / 4.5f, size.height / 2.0f));
        menu->addChild(label, 1);
    }
    captionSliders("Pause");
    effects = addSlider("Audio", PlayerProgress::effectsVolume(), &GamePause::slideCallback);
    music = addSlider("Music", PlayerProgress::musicVolume(), &GamePause::slideCallbackMusic);
    bindButton(getBanner(), "Exit", [this](eng::ui::Button*) { exitUI(); });
    return true;
}

eng::ui::Slider* GamePause::addSlider(const char* holder, float value, void (GamePause::*changed)(float)) {
    LHNodeProtocol* banner = LHNodeProtocol::LHGetNodeProtocol(getBanner());
    eng::Node* place = banner ? banner->getChildNodeWithName(holder) : nullptr;
    eng::ui::Slider* slider = place ? eng::ui::Slider::create("GUI-export_0012_Layer-43-copy-3", "GUI-export_0010_Layer-60",
                                                              "GUI-export_0011_Layer-45-copy", eng::ui::TextureResType::PLIST)
                                    : nullptr;
    if (!slider) return nullptr;
    slider->setName(holder);
    slider->getSlidBallRenderer()->setScale(1.2f);
    slider->setPosition(eng::Vec2(place->getContentSize().width / 2.0f, place->getContentSize().height / 2.0f));
    slider->setMinimumValue(0.0f);
    slider->setMaximumValue(100.0f);
    // Volumes are 0 to 1 and the slider runs 0 to 100: 0.5 is shown as 50 and comes back as 0.5.
    // The value is set before the listener is attached, so this first setting is not reported as a
    // change.
    slider->setValue(value * 100.0f);
    slider->addEventListener([this, slider, changed](eng::Ref*, eng::ui::Slider::EventType type) {
        if (type == eng::ui::Slider::EventType::VALUE_CHANGED) (this->*changed)(slider->getValue() / 100.0f);
    });
    place->addChild(slider, 2);
    return slider;
}

void GamePause::slideCallback(float value) {
    SonoAudioEngine::getInstance()->setEffectsVolume(value);
    PlayerProgress::setEffectsVolume(value);
}

void GamePause::slideCallbackMusic(float value) {
    SonoAudioEngine::getInstance()->setMusicVolume(value);
    PlayerProgress::setMusicVolume(value);
}

void GamePause::exitUI() { closeLayer(); }

void GamePause::closeLayer() {
    if (isClosed() || leaving) return;
    slideOut();
    eng::RefPtr<GamePause> self(this);
    // slideOut also queues endChild on the host, but those actions stand still while it is paused.
    // If both timers do fire, the second endChild returns at once because the popup is already
    // closed.
    getHost()->getUINode()->runAction(eng::Sequence::create(eng::DelayTime::create(kCloseDelay),
                                                           eng::CallFunc::create([self] { self->endChild(); })));
}

void GamePause::onClosed() {
    if (leaving || !resume) return;
    // Moved out and cleared before the call, so the callback runs at most once.
    std::function<void()> done = std::move(resume);
    resume = nullptr;
    done();
}

void GamePause::mainMenu() {
    // The back key ignores the busy flag, so leaving is what keeps closeLayer from sliding the
    // popup out under the overlay.
    leaving = true;
    setBusy(true);
    eng::RefPtr<GamePause> self(this);
    TransitionOverlay::show(getHost(), 1000, getWinSize(), [self] { self->replaceScene(); });
}

void GamePause::replaceScene() {
    if (getHost()->getTag() == kRaceTag) {
        Analytics::getInstance()->trackEvent("Game Play MP", "Quit MP", "Quit MP", 1);
        Analytics::getInstance()->logEvent("quit_mp", {{"", ""}});
    }
    SceneGame::replaceScene2();
}
