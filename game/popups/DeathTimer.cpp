/*
 * Offers to carry on a crashed run and turns the answer into either playAgain or game over. init
 * builds the buttons and starts a one-second tick; after that the tick, the buttons, the back key
 * and the video's report compete, and the first to decide sets decided, so the others change
 * nothing. A started video or a purchase stops the tick by setting countdown to 0. closeLayer
 * fades the popup, then removes it and gives the scene its tag back.
 */
#include "game/popups/DeathTimer.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/nodes/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHAsset.h"
#include "game/popups/PopupLayout.h"
#include "game/run/SceneGame.h"
#include "platform/Analytics.h"

namespace {

// The node starts at scale 0, waits, then grows slightly past its final scale and settles back.
// With their different delays the video button is done at 0.51 s and the coin button at 0.62.
void scaleIn(eng::Node* node, float delay, float time, float scale) {
    node->setScale(0.0f);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                          eng::EaseBackOut::create(eng::ScaleTo::create(time, scale))));
}

// Reaches children and grandchildren only; the node itself and anything deeper get no action here.
void fadeTree(eng::Node* node, float time) {
    for (eng::Node* child : node->getChildren()) {
        child->runAction(eng::FadeTo::create(time, 0));
        for (eng::Node* grandChild : child->getChildren()) grandChild->runAction(eng::FadeTo::create(time, 0));
    }
}

}  // namespace

DeathTimer* DeathTimer::create(SceneGame* scene) { return eng::createAutoreleasedWith<DeathTimer>(&DeathTimer::init, scene); }

bool DeathTimer::init(SceneGame* host) {
    Look look;
    look.assetName = "DeathTimer";
    look.assetFile = "DeathTimer.lhasset";
    look.closeOnOutsideTouch = false;
    // The banner's resting place, applied below once its slide is stopped; without it the banner
    // would stay wherever the slide had put it.
    const eng::Vec2 bannerAt = PopupLayout::childPosition(host, look.assetName, look.assetFile, "Banner");
    if (!initPopup(host, look)) return false;
    scene = host;
    eng::Node* banner = getBanner();
    banner->stopAllActions();  // this popup does not slide
    banner->setPosition(bannerAt);
    DataShared* data = DataShared::getInstance();
    const eng::Color4B black(0, 0, 0, 255);
    const eng::Color3B ink(0, 0, 0);
    eng::Node* asset = getPopupAsset();

    if (eng::ui::Button* video = bindButton(asset, "watchVideo", [this](eng::ui::Button* b) { yesFunction(b); })) {
        video->setTag(kVideoTag);
        scaleIn(video, 0.11f, 0.4f, 0.9f);
        const eng::Size size = video->getContentSize();
        eng::Label* label = languageLabel(text("WatchAD"), data->languageId == 9 ? size.width / 6.0f : size.width / 9.0f, black, ink);
        label->disableEffect();
        label->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        label->setPosition(eng::Vec2(size.width / 18.0f, data->fontFlag ? size.height / 1.6f : size.height / 2.0f));
        video->addChild(label, 1);
    }
    if (eng::ui::Button* coins = bindButton(asset, "CoinsC", [this](eng::ui::Button* b) { yesFunction(b); })) {
        coins->setTag(kCoinsTag);
        scaleIn(coins, 0.22f, 0.4f, 0.9f);
        const eng::Size size = coins->getContentSize();
        eng::Label* label = languageLabel("-1000", size.width * 0.25f, black, ink);
        label->disableEffect();
        // Left of the coin drawn at the button's right end.
        const float room = size.width * 0.62f, wide = label->getContentSize().width;
        if (wide > room) label->setScale(room / wide);
        label->setPosition(eng::Vec2(size.width / 2.4f, data->fontFlag ? size.height / 1.6f : size.height / 2.0f));
        coins->addChild(label, 1);
        // The balance is only looked at here, to disable an offer the player cannot pay;
        // yesFunction checks again when it spends.
        coins->setEnabled(PlayerProgress::coins() >= kPrice);
    }
    if (eng::ui::Button* no = bindButton(asset, "NoButton", [this](eng::ui::Button*) { noFunction(); }))
        scaleIn(no, 0.11f, 0.3f, 1.0f);

    const eng::Size size = banner->getContentSize();
    eng::Label* title = languageLabel(text("SaveMe"), size.width / 6.0f, black);
    title->disableEffect();
    title->enableShadow(black, eng::Size(2, -2), 0);
    title->setPosition(eng::Vec2(size.width / 2.0f, data->fontFlag ? size.height / 1.4f : size.height / 1.6f));
    banner->addChild(title, 1);

    countdown = kSeconds;
    // The repeating action holds a reference, so the popup is alive at every tick.
    eng::RefPtr<DeathTimer> self(this);
    banner->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([self] { self->countdownScheduler(); }))));
    counterSprite = eng::Sprite::createWithSpriteFrameName("counterN5");
    // An empty sprite stands in for a missing frame, since the ticks and closeLayer use
    // counterSprite without a check.
    if (!counterSprite) counterSprite = eng::Sprite::create();
    counterSprite->setPosition(eng::Vec2(size.width / 2.0f, size.height));
    counterSprite->setOpacity(0);
    counterSprite->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::FadeTo::create(0.4f, 255)));
    banner->addChild(counterSprite, 2);
    return true;
}

void DeathTimer::countdownScheduler() {
    // Zero also means stopped: yesFunction sets it, and the tick then returns here without ending
    // the run.
    if (countdown == 0 || decided) return;
    --countdown;
    if (countdown == 0) {
        decided = true;
        closeLayer();
        SceneGame* run = scene;  // the action is the scene's own: it cannot outlive it
        // Counting from 5, the fifth tick gets here. The fade takes 0.3 s of the 1.3 s delay, so
        // the popup has been gone for a second when the run ends.
        scene->runAction(eng::Sequence::create(eng::DelayTime::create(kGameOverDelay),
                                               eng::CallFunc::create([run] { run->GameOverFunction(); })));
        return;
    }
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("counterN" + std::to_string(countdown)))
        counterSprite->setSpriteFrame(frame);
}

void DeathTimer::yesFunction(eng::ui::Button* sender) {
    if (decided || video.isPlaying()) return;
    if (sender->getTag() == kVideoTag) {
        if (!video.show(this, kVideoTag)) return;  // no video: the countdown goes on
        setBusy(true);
        // Stops the tick, so the run cannot be ended by the countdown while the video plays.
        countdown = 0;
        // Coming back from the video must not pause the run under this popup.
        scene->setTag(0);
        return;
    }
    // Spending comes first: if it fails, nothing has changed and the countdown goes on.
    if (!PlayerProgress::spendCoins(kPrice)) return;
    setBusy(true);
    countdown = 0;
    Analytics::getInstance()->logEvent("spend_virtual_currency",
                                       {{"item_name", "save_me"}, {"virtual_currency_name", "gold"}, {"value", "1000"}});
    playAgain();
}

void DeathTimer::didFinshWatchingVideo(int watched) {
    if (video.finish(watched) == RewardedVideo::kNone) return;  // a video this popup did not start
    // Only the value 1 continues the run. Otherwise the buttons and the back key work again, and
    // the scene's tag stays 0 until closeLayer restores it.
    if (watched == 1) {
        playAgain();
        return;
    }
    // Closed early: the popup stays, without its countdown, until the player chooses.
    setBusy(false);
}

void DeathTimer::noFunction() {
    if (decided) return;
    decided = true;
    closeLayer();
    scene->GameOverFunction();
}

void DeathTimer::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) {
    // These cases return with the event untouched, so it can still go on to other listeners.
    if (key == eng::EventKeyboard::KeyCode::Home || isBusy() || isClosed()) return;
    // The key that refuses must not reach the scene as well.
    if (event) event->stopPropagation();
    noFunction();
}

void DeathTimer::playAgain() {
    if (decided) return;
    decided = true;
    closeLayer();
    scene->playAgain();
}

void DeathTimer::closeLayer() {
    if (isClosed()) return;
    setBusy(true);
    counterSprite->runAction(eng::FadeTo::create(kCloseTime, 0));
    fadeTree(getPopupAsset(), kCloseTime);
    getDimLayer()->stopAllActions();
    getDimLayer()->runAction(eng::FadeTo::create(kCloseTime, 0));
    eng::RefPtr<DeathTimer> self(this);
    // The scene runs this action, not the popup, and the captured reference keeps the popup alive
    // past endChild, because its scene pointer is still read afterwards.
    scene->runAction(eng::Sequence::create(eng::DelayTime::create(kCloseTime), eng::CallFunc::create([self] {
        self->endChild();
        self->scene->setTag(SceneGame::kSceneTag);
    })));
}
