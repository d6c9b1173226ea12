/*
 * Builds the free-coins popup and runs its rewarded-video cycle. A tap on the item makes the popup
 * the bridge's listener and, when a video starts, pauses all sound and marks the popup busy.
 * didFinshWatchingVideo() ends that state, after paying if the video was watched. The busy flag
 * also tells the destructor whether sound may still be paused.
 */
#include "game/garage/GameCoinsShop.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/nodes/Label.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "game/app/SonoAudioEngine.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHScene.h"
#include "game/popups/CoinDisplay.h"

namespace {

// Falls back to an empty sprite when the frame is missing, so the coin loops need no null check.
eng::Sprite* coinSprite() {
    eng::Sprite* coin = eng::Sprite::createWithSpriteFrameName("CoinP" + std::to_string(eng::random(1, 4)));
    return coin ? coin : eng::Sprite::create();
}

}  // namespace

GameCoinsShop* GameCoinsShop::open(LHScene* host) {
    auto* popup = new GameCoinsShop();
    // Until init() succeeds nothing else may own the popup, so a failure deletes it directly.
    // autorelease() then gives up the creator's reference.
    if (!popup->init(host)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

// Busy alone does not prove that a video is running, because Exit sets it too; isClosed() rules
// that case out.
GameCoinsShop::~GameCoinsShop() {
    // A video still on screen must not leave the sound paused.
    if (isBusy() && !isClosed()) eng::AudioEngine::getInstance()->resumeAll();
}

bool GameCoinsShop::init(LHScene* host) {
    Look look{"CoinsShop", "CoinsShop.lhasset"};
    if (!initPopup(host, look)) return false;
    eng::Node* banner = getBanner();
    caption("Title", "coinsD", 0.8f);
    item_ = bindButton(banner, "It1", [this](eng::ui::Button* b) { buttonClicked(b); });
    const DataShared* shared = DataShared::getInstance();
    if (item_) {
        item_->setTag(1);
        // The button carries the sprite's children over.
        priceAnchor_ = item_->getChildByName("Price1");
        amountAnchor_ = item_->getChildByName("AM1");
        const eng::Size bs = item_->getContentSize();
        if (priceAnchor_) {
            eng::Label* price = languageLabel(text("free"), bs.width / 12, eng::Color4B(0, 0, 0, 0), eng::Color3B(0, 0, 0));
            const eng::Vec2 p = priceAnchor_->getPosition();
            // With the default font the label is raised by twice the anchor's height; languages
            // with their own font place it right on the anchor.
            price->setPosition(shared->fontFlag ? eng::Vec2(p.x, p.y + 2 * priceAnchor_->getContentSize().height) : p);
            item_->addChild(price, 5);
        }
        if (amountAnchor_) {
            // The amount shown is written out apart from kVideoCoins, so the two must change
            // together.
            eng::Label* amount = languageLabel("500", bs.width / 6, eng::Color4B(133, 5, 52, 255), eng::Color3B(254, 244, 54));
            const eng::Vec2 p = amountAnchor_->getPosition();
            amount->setPosition(p.x, p.y + 4 * amountAnchor_->getContentSize().height);
            if (shared->languageId == 10) amount->setScale(0.8f);
            item_->addChild(amount, 5);
        }
    }
    bindButton(banner, "Exit", [this](eng::ui::Button*) {
        setBusy(true);
        closeLayer();
    });
    SonoAudioEngine::getInstance()->playEffect("sounds/coinsShop.caf", false, 1.0f);
    coinRain();
    return true;
}

// The coins are children of the host's UI node, not of the popup. Each waits at most 0.4 s, falls
// for at most 0.9 s and removes itself, so the rain is over after about 1.3 s.
void GameCoinsShop::coinRain() {
    eng::Node* ui = getHost()->getUINode();
    const float w = getWinSize().width, h = getWinSize().height;
    for (int i = 0; i < 30; ++i) {
        eng::Sprite* coin = coinSprite();
        // The lower bound of 1 keeps the modulus from being zero when the width is.
        coin->setPosition(static_cast<float>(eng::arc4random() % static_cast<uint32_t>(std::max(1.0f, w))), 1.1f * h);
        ui->addChild(coin, 130);
        const float fall = 0.5f + 0.1f * eng::random(1, 4);
        coin->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.1f * eng::random(1, 4)),
            eng::EaseSineIn::create(eng::MoveTo::create(fall, eng::Vec2(coin->getPositionX(), -coin->getContentSize().width / 2))),
            eng::RemoveSelf::create()));
    }
}

// Coins live in the button's own coordinates and move by their offset from its centre, so they fly
// outwards: on a button 200 wide, a coin at x = 150 moves by 50 and ends at 200.
void GameCoinsShop::coinBurst(eng::ui::Button* button) {
    const eng::Size bs = button->getContentSize();
    for (int i = 0; i < 10; ++i) {
        eng::Sprite* coin = coinSprite();
        const float x = static_cast<float>(eng::arc4random() % static_cast<uint32_t>(std::max(1.0f, bs.width)));
        const float y = static_cast<float>(eng::arc4random() % static_cast<uint32_t>(std::max(1.0f, bs.height)));
        coin->setPosition(x, y);
        button->addChild(coin, 130);
        coin->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.1f * eng::random(0, 1)),
            eng::EaseSineIn::create(eng::MoveBy::create(0.2f + 0.1f * eng::random(0, 3), eng::Vec2(x - bs.width / 2, y - bs.height / 2))),
            eng::RemoveSelf::create()));
    }
}

void GameCoinsShop::buttonClicked(eng::ui::Button* sender) {
    SonoAudioEngine::getInstance()->playEffect("sounds/coinsShop.caf", false, 1.0f);
    coinBurst(sender);
    iosFunctions* bridge = iosFunctions::getInstance();
    // The listener is set before the video is requested, so the result can reach this popup. Sound
    // is paused only when showVideo() returns true; otherwise no result would be due to resume it.
    bridge->setListener(this);
    if (bridge->showVideo()) {
        eng::AudioEngine::getInstance()->pauseAll();
        setBusy(true);
    }
}

void GameCoinsShop::didFinshWatchingVideo(int watched) {
    if (isClosed()) return;
    // Only the value 1 pays; any other result just ends the busy state and resumes the sound.
    if (watched == 1) {
        // A watched video restarts the interstitial count, which puts the next one off by a full
        // cycle.
        DataShared::getInstance()->adCounter = 1;
        iosFunctions* bridge = iosFunctions::getInstance();
        bridge->addDesignEventWithEventId("WatchAds:Double:Coins");
        // Hosts tagged 21 or 222 skip this bridge call, but the balance in PlayerProgress grows by
        // 500 on every host.
        if (getHost()->getTag() != 21 && getHost()->getTag() != 222) bridge->addCoins(kVideoCoins, "COINS SHOP", "FREE COINS");
        CoinDisplay::refresh(getHost(), PlayerProgress::addCoins(kVideoCoins));
    }
    setBusy(false);
    eng::AudioEngine::getInstance()->resumeAll();
}
