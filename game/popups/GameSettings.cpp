/*
 * Builds the settings controls from the loaded asset and applies each change at its own time.
 * Volumes and the praise-words switch take effect and are stored at once, while a language step
 * only changes langNumber_ and the button's picture. closeLayer compares that number with the
 * shared language id: if equal, the popup just slides out; if not, the language is stored and
 * loaded and the garage scene is built anew.
 */
#include "game/popups/GameSettings.h"

#include "engine/nodes/Label.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/TransitionOverlay.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"
#include "game/garage/SceneCar.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHScene.h"

namespace {

// Accepts a null node and gives null when any step of the lookup fails, so callers test only the
// result.
eng::Node* childNamed(eng::Node* node, const std::string& name) {
    LHNodeProtocol* p = node ? LHNodeProtocol::LHGetNodeProtocol(node) : nullptr;
    return p ? p->getChildNodeWithName(name) : nullptr;
}

}  // namespace

const char* GameSettings::languageFrame(int languageId) {
    static const char* kFrames[] = {"lb-EN", "lb-ES", "lb-IT", "lb-DE", "lb-RU", "lb-FR", "lb-PT",
                                    "lb-CN", "lb-JA", "lb-KO", "lb-TW", "lb-AR", "lb-TR", "lb-SW"};
    // Ids count from 1: 1 gives "lb-EN", 14 gives "lb-SW", and 0 or 15 give null. The table, this
    // range and the wrap in changeLang must change together.
    return languageId >= 1 && languageId <= 14 ? kFrames[languageId - 1] : nullptr;
}

GameSettings* GameSettings::open(LHScene* host) {
    auto* popup = new GameSettings();
    if (!popup->init(host)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

// Gives null when the banner has no such holder or the slider cannot be made; init then attaches
// no listener. A stored volume of 0.25 puts the ball at 25.
eng::ui::Slider* GameSettings::makeSlider(const std::string& holderName, float value) {
    eng::Node* holder = childNamed(getBanner(), holderName);
    if (!holder) return nullptr;
    eng::ui::Slider* slider = eng::ui::Slider::create("GUI-export_0012_Layer-43-copy-3", "GUI-export_0010_Layer-60",
                                                      "GUI-export_0011_Layer-45-copy", eng::ui::TextureResType::PLIST);
    if (!slider) return nullptr;
    slider->getSlidBallRenderer()->setScale(1.2f);
    const eng::Size hs = holder->getContentSize();
    slider->setPosition(eng::Vec2(hs.width / 2, hs.height / 2));
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    slider->setValue(value * 100);
    slider->setName(holderName);
    holder->addChild(slider, 2);
    return slider;
}

bool GameSettings::init(LHScene* host) {
    if (!initPopup(host, Look{"Settings", "Settings.lhasset"})) return false;
    captionSliders("Settings");
    effectsSlider_ = makeSlider("Audio", PlayerProgress::effectsVolume());
    musicSlider_ = makeSlider("Music", PlayerProgress::musicVolume());
    if (effectsSlider_)
        effectsSlider_->addEventListener([this](eng::Ref*, eng::ui::Slider::EventType type) {
            if (type == eng::ui::Slider::EventType::ON_PERCENTAGE_CHANGED) slideCallback(effectsSlider_);
        });
    if (musicSlider_)
        musicSlider_->addEventListener([this](eng::Ref*, eng::ui::Slider::EventType type) {
            if (type == eng::ui::Slider::EventType::ON_PERCENTAGE_CHANGED) slideCallbackMusic(musicSlider_);
        });

    eng::Node* asset = getPopupAsset();
    langButton_ = bindButton(asset, "lan", [this](eng::ui::Button*) { changeLang(); });
    // Starts from the language in use, so closing without a net change compares equal in
    // closeLayer.
    langNumber_ = DataShared::getInstance()->languageId;
    if (langButton_ && languageFrame(langNumber_))
        langButton_->loadTextureNormal(languageFrame(langNumber_), eng::ui::TextureResType::PLIST);
    creditsButton_ = bindButton(asset, "cre", [this](eng::ui::Button*) { cridtPurchase(); });
    cheersButton_ = bindButton(asset, "on-off-cheers", [this](eng::ui::Button*) { cheersFun(); });
    if (cheersButton_) {
        // Only the off picture is loaded here; with praise words on, the button keeps the one it
        // came with.
        if (!PlayerProgress::praiseWords()) cheersButton_->loadTextureNormal("cheersof-off", eng::ui::TextureResType::PLIST);
        eng::Node* res = childNamed(asset, "res");
        const float resWidth = res ? res->getContentSize().width : 300.0f;
        eng::Label* label = languageLabel(text("cheersONOFF"), resWidth / 7, eng::Color4B(13, 65, 143, 255));
        // Grows until it nearly fills the measure; bounded for an empty text.
        float size = resWidth / 7;
        // Stops once the label is at least 1/1.3, about 77%, of the measure. For 300 the size
        // starts near 42.9 and grows by 1 a step until the text is about 231 wide. Each step makes
        // a new label, and only the last one gets a parent.
        for (int step = 0; step < 200 && label->getContentSize().width * 1.3f < resWidth && label->getContentSize().width > 0; ++step) {
            size += 1.0f;
            eng::Label* bigger = languageLabel(text("cheersONOFF"), size, eng::Color4B(13, 65, 143, 255));
            label = bigger;
        }
        const eng::Size bs = cheersButton_->getContentSize();
        label->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        // The baseline height depends on the font: on a button 100 high the label sits at about
        // 52.6 with fontFlag set and at 40 without it.
        label->setPosition(bs.width / 20, DataShared::getInstance()->fontFlag ? bs.height / 1.9f : bs.height / 2.5f);
        cheersButton_->addChild(label, 5);
    }
    bindButton(getBanner(), "Exit", [this](eng::ui::Button*) {
        setBusy(true);
        closeLayer();
    });
    return true;
}

void GameSettings::slideCallback(eng::ui::Slider* slider) {
    const float v = slider->getValue() / 100.0f;
    SonoAudioEngine::getInstance()->setEffectsVolume(v);
    PlayerProgress::setEffectsVolume(v);
}

void GameSettings::slideCallbackMusic(eng::ui::Slider* slider) {
    const float v = slider->getValue() / 100.0f;
    SonoAudioEngine::getInstance()->setMusicVolume(v);
    PlayerProgress::setMusicVolume(v);
}

void GameSettings::changeLang() {
    // Steps 13 to 14 and 14 back to 1. From an id within 1 to 14 the result stays in that range,
    // so languageFrame does not give null here.
    langNumber_ = langNumber_ >= 14 ? 1 : langNumber_ + 1;
    if (langButton_) langButton_->loadTextureNormal(languageFrame(langNumber_), eng::ui::TextureResType::PLIST);
}

void GameSettings::cheersFun() {
    // The new state is the opposite of the stored one, not of the picture, so the button follows
    // what is saved.
    const bool on = !PlayerProgress::praiseWords();
    PlayerProgress::setPraiseWords(on);
    if (cheersButton_) cheersButton_->loadTextureNormal(on ? "cheersof-on" : "cheersof-off", eng::ui::TextureResType::PLIST);
}

void GameSettings::cridtPurchase() { eng::Device::openURL(kCreditsUrl); }

void GameSettings::closeLayer() {
    // Key releases reach closeLayer even while the popup is busy; this stops a second language
    // change and a second overlay.
    if (leaving_) return;
    // Stepping through all 14 languages back to the first one counts as no change, so the garage
    // is not rebuilt.
    if (langNumber_ == DataShared::getInstance()->languageId) {
        slideOut();
        return;
    }
    leaving_ = true;
    setBusy(true);
    // The language must be stored and its texts loaded before goToMainMenu, since the new garage
    // is created from the overlay's callback.
    PlayerProgress::setGameLanguage(langNumber_);
    DataShared::getInstance()->updateLangFile();
    goToMainMenu();
}

void GameSettings::goToMainMenu() {
    // The popup stays under the overlay until the scene is replaced.
    TransitionOverlay::show(getHost(), 1000, getWinSize(), [] {
        if (SceneCar* garage = SceneCar::createScene())
            eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, garage, eng::Color3B(0, 0, 0)));
    });
}
