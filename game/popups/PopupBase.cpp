/*
 * Runs a popup from loading to removal and offers the helpers that fill it. initPopup loads the
 * asset, ties the popup's lifetime to it, registers the popup, covers the host and starts the
 * entrance. Buttons, outside touches and keys lead to closeLayer and slideOut, which starts the
 * exit and schedules endChild; that removes the nodes, updates the cover and calls onClosed last.
 * busy_ blocks input during the exit, while closed_ marks that the nodes are gone and their
 * pointers are null.
 */
#include "game/popups/PopupBase.h"

#include <algorithm>

#include "engine/actions/ActionEase.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/iosFunctions.h"
#include "game/garage/DataShared.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHSprite.h"

namespace {

// Holds plain pointers and keeps nothing alive, so a popup must take itself out before it dies.
std::vector<PopupBase*>& registry() {
    static std::vector<PopupBase*> popups;
    return popups;
}

}  // namespace

PopupBase::~PopupBase() {
    auto& popups = registry();
    // Needed when a popup is destroyed without endChild, for example along with its host scene.
    // After a normal close the entry is already gone and this removes nothing.
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
}

const std::vector<PopupBase*>& PopupBase::openPopups() { return registry(); }

PopupBase* PopupBase::topPopupOn(LHScene* host) {
    const auto& popups = registry();
    // New popups are appended, so the search from the back finds the newest one on this host
    // first.
    for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        if ((*it)->scene_ == host) return *it;
    return nullptr;
}

bool PopupBase::initPopup(LHScene* host, const Look& look) {
    if (!host || !Node::init()) return false;
    eng::Node* ui = host->getUINode();
    if (!ui) return false;
    scene_ = host;
    closeOnOutsideTouch_ = look.closeOnOutsideTouch;
    winSize_ = eng::Director::getInstance()->getVisibleSize();
    const float w = winSize_.width;
    const float h = winSize_.height;

    LHAsset* asset = LHAsset::createWithName(look.assetName, look.assetFile, ui);
    LHNodeProtocol* assetProtocol = asset ? LHNodeProtocol::LHGetNodeProtocol(asset) : nullptr;
    eng::Node* banner = assetProtocol ? assetProtocol->getChildNodeWithName("Banner") : nullptr;
    if (!banner) {
        eng::log("Popup %s: no \"Banner\" in %s", look.assetName.c_str(), look.assetFile.c_str());
        // The asset was created on the UI node, so it has to be taken off again for a failed start
        // to leave nothing behind.
        if (asset) asset->removeFromParentAndCleanup(true);
        return false;
    }
    popupAsset_ = asset;
    banner_ = banner;
    // From here the asset's reference carries the popup. Each failure return comes before this
    // line, which lets the creators delete the popup themselves.
    asset->setUserObject(this);
    asset->setLocalZOrder(kAssetZOrder);
    asset->setScale(1.0f);
    asset->setPosition(eng::Vec2(w / 2, h / 2));

    host->runAction(eng::Sequence::create(eng::DelayTime::create(kEnterSoundDelay),
                                          eng::CallFunc::create([self = eng::RefPtr<PopupBase>(this)] {
                                              // The popup may be closed within the 0.3 s before
                                              // the sound; the captured reference keeps it alive
                                              // for this test.
                                              if (!self->closed_) self->enterSound();
                                          }),
                                          nullptr));

    dimLayer_ = eng::LayerColor::create(eng::Color4B(look.dimColor.r, look.dimColor.g, look.dimColor.b, look.dimStartOpacity),
                                        w, h);
    dimLayer_->setOpacity(look.dimStartOpacity);
    ui->addChild(dimLayer_, kDimZOrder);
    dimLayer_->runAction(eng::Sequence::create(eng::DelayTime::create(kSlideDelay),
                                               eng::FadeTo::create(kDimFadeTime, look.dimOpacity), nullptr));
    ui->reorderChild(asset, kAssetZOrder);

    registry().push_back(this);
    open_ = true;
    host->setisCovered(true);

    touchListener_ = eng::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    // Claiming each touch, together with swallowing, keeps it from reaching listeners below the
    // popup; the decision to close waits for the touch to end.
    touchListener_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    touchListener_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) { onTouchEnded(touch); };
    keyListener_ = eng::EventListenerKeyboard::create();
    keyListener_->onKeyReleased = [this](eng::EventKeyboard::KeyCode key, eng::Event* event) { onKeyReleased(key, event); };
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // Priority follows the asset's place in the scene graph, so a popup drawn above another gets
    // its events first.
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, asset);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener_, asset);

    // On a screen 1000 wide the banner waits at x 1500 for 0.2 s, then takes 0.3 s to reach 0, its
    // resting place in the asset.
    banner_->setPosition(eng::Vec2(1.5f * w, 0));
    banner_->runAction(eng::Sequence::create(eng::DelayTime::create(kSlideDelay),
                                             eng::EaseBackOut::create(eng::MoveTo::create(kSlideTime, eng::Vec2(0, 0))),
                                             nullptr));
    return true;
}

bool PopupBase::setSoundsButton(eng::ui::TouchEventType type) {
    if (busy_ || closed_ || type != eng::ui::TouchEventType::ENDED) return false;
    SonoAudioEngine::getInstance()->playEffect("sounds/Click.caf", false, 1.0f);
    iosFunctions::getInstance()->Peek();
    return true;
}

void PopupBase::enterSound() { SonoAudioEngine::getInstance()->playEffect("sounds/ShowB.wav", false, 1.0f); }

void PopupBase::onTouchEnded(eng::Touch* touch) {
    // closed_ has to be tested before the asset and banner are used, since endChild sets both to
    // null.
    if (busy_ || closed_ || !closeOnOutsideTouch_) return;
    // A bounding box is given in the parent's coordinates, so the touch is converted from screen
    // space before the test.
    const eng::Vec2 local = popupAsset_->convertToNodeSpace(touch->getLocation());
    if (banner_->getBoundingBox().containsPoint(local)) return;
    busy_ = true;
    closeLayer();
}

void PopupBase::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) {
    (void)event;
    // busy_ is not tested here, so a key release during the exit calls closeLayer again. Overrides
    // that start a scene change need their own flag against this.
    if (key == eng::EventKeyboard::KeyCode::Home || closed_) return;
    busy_ = true;
    closeLayer();
}

void PopupBase::closeLayer() { slideOut(); }

void PopupBase::slideOut() {
    if (closed_) return;
    busy_ = true;
    popupAsset_->stopAllActions();
    SonoAudioEngine::getInstance()->playEffect("sounds/HideB.caf", false, 1.0f);
    // Ends an entrance that is still running; otherwise two moves would pull the banner in
    // opposite directions.
    banner_->stopAllActions();
    banner_->runAction(eng::EaseBackIn::create(eng::MoveTo::create(kSlideTime, eng::Vec2(-1.4f * winSize_.width, 0))));
    dimLayer_->stopAllActions();
    dimLayer_->runAction(eng::FadeTo::create(kCloseFadeTime, 0));
    // The 0.5 s delay covers both the 0.3 s slide and the 0.5 s fade. It runs on the host, so a
    // popup over a paused host needs another timer, as in GamePause. A repeated slideOut queues
    // another endChild, which returns on closed_.
    scene_->runAction(eng::Sequence::create(eng::DelayTime::create(kCloseDelay),
                                            eng::CallFunc::create([self = eng::RefPtr<PopupBase>(this)] { self->endChild(); }),
                                            nullptr));
}

void PopupBase::endChild() {
    if (closed_) return;
    eng::RefPtr<PopupBase> keep(this);  // the asset holds us
    // Set before anything is taken down, so a late timer or a nested call finds the popup closed
    // and does not touch the nodes again.
    closed_ = true;
    busy_ = true;
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->removeEventListener(touchListener_);
    dispatcher->removeEventListener(keyListener_);
    touchListener_ = nullptr;
    keyListener_ = nullptr;
    dimLayer_->removeFromParentAndCleanup(true);
    dimLayer_ = nullptr;
    LHAsset* asset = popupAsset_;
    popupAsset_ = nullptr;
    banner_ = nullptr;
    // Drops the asset's reference to the popup; from here to the end of the method the local one
    // keeps it alive.
    asset->setUserObject(nullptr);
    asset->removeFromParentAndCleanup(true);
    updateHostCover();
    // Comes after the cover update, so a popup opened from onClosed keeps the host covered instead
    // of having its cover cleared here.
    onClosed();
}

void PopupBase::updateHostCover() {
    auto& popups = registry();
    // Must come before topPopupOn, which would otherwise find this popup and leave the host
    // covered for good. With a shop closing over a game-over popup, the latter is found and the
    // cover stays.
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
    open_ = false;
    scene_->setisCovered(topPopupOn(scene_) != nullptr);
}

eng::ui::Button* PopupBase::bindButton(eng::Node* parent, const std::string& name,
                                       std::function<void(eng::ui::Button*)> action) {
    LHNodeProtocol* protocol = parent ? LHNodeProtocol::LHGetNodeProtocol(parent) : nullptr;
    // A child that exists but is not an LHSprite also ends up as null and is logged like a missing
    // one.
    auto* sprite = protocol ? dynamic_cast<LHSprite*>(protocol->getChildNodeWithName(name)) : nullptr;
    eng::ui::Button* button = sprite ? sprite->convertToButton() : nullptr;
    if (!button) {
        eng::log("Popup: no button sprite \"%s\"", name.c_str());
        return nullptr;
    }
    button->setName(name);
    guardButton(button, std::move(action));
    return button;
}

void PopupBase::guardButton(eng::ui::Button* button, std::function<void(eng::ui::Button*)> action) {
    button->addTouchEventListener([this, button, action = std::move(action)](eng::Ref*, eng::ui::TouchEventType type) {
        // The guard is asked at each event, not when the button is bound, so setBusy(true)
        // silences all guarded buttons at once.
        if (setSoundsButton(type)) action(button);
    });
}

eng::Label* PopupBase::languageLabel(const std::string& content, float size, const eng::Color4B& outline,
                                     const eng::Color3B& color) {
    eng::Label* label = eng::Label::createWithTTF(content, DataShared::getInstance()->fontFile, size);
    // Falls back to an empty label when the font label cannot be made, so callers use the result
    // without a null test.
    if (!label) label = eng::Label::create();
    label->setColor(color);
    label->enableOutline(outline, 3);
    return label;
}

std::string PopupBase::text(const std::string& key) { return DataShared::getInstance()->getTextName(key); }

void PopupBase::caption(const char* holder, const std::string& key, float height) {
    LHNodeProtocol* banner = banner_ ? LHNodeProtocol::LHGetNodeProtocol(banner_) : nullptr;
    eng::Node* place = banner ? banner->getChildNodeWithName(holder) : nullptr;
    if (place) fitLabel(place, text(key), height);
}

eng::Label* PopupBase::fitLabel(eng::Node* place, const std::string& content, float heightShare) {
    const eng::Size box = place->getContentSize();
    eng::Label* label = languageLabel(content, box.height * heightShare, eng::Color4B(0, 0, 0, 255));
    const float wide = label->getContentSize().width;
    // Shrinks but does not enlarge. In a 200 by 50 box with a share of 0.8 the font size is 40; a
    // text 250 wide is then scaled by 0.8 to fill the width.
    if (wide > box.width) label->setScale(box.width / wide);
    label->setPosition(eng::Vec2(box.width / 2.0f, box.height / 2.0f));
    place->addChild(label, 1);
    return label;
}

void PopupBase::captionSliders(const std::string& titleKey) {
    caption("Title", titleKey, 0.8f);
    caption("MusicTitle", "Music", 0.7f);
    // Holder names and text keys differ here: the "AudioTitle" node shows the text stored under
    // "Effects".
    caption("AudioTitle", "Effects", 0.7f);
}
