/*
 * Runs the popup in which a car and skin pair is earned by repeated videos or shares. open admits
 * only pairs with a free reward, init builds the panel, and buttonUI starts a video or share
 * through the bridge with this popup as listener. The bridge's report comes back to one of the two
 * didFinsh methods, which lead to advance: it stores the new count, unlocks at the target and
 * refreshes the text. share_ decides throughout which counter, target and report apply.
 */
#include "game/popups/GameFreeMess.h"

#include <cstdio>

#include "engine/nodes/Label.h"
#include "engine/ui/Button.h"
#include "engine/base/UserDefault.h"
#include "game/garage/DataShared.h"
#include "game/garage/GarageTables.h"
#include "game/garage/PlayerProgress.h"
#include "game/garage/SceneCar.h"
#include "game/levels/LHScene.h"

namespace {

std::string missionText(int car, int skin) {
    char key[48];
    std::snprintf(key, sizeof key, "MissionCar%i.%i", car, skin);
    return PopupBase::text(key);
}

// The leading space parts it from the mission text: 3 of 40 gives " 3/40".
std::string progress(int count, int target) {
    char out[32];
    std::snprintf(out, sizeof out, " %i/%i", count, target);
    return out;
}

}  // namespace

// A popup whose init fails was never autoreleased, so it is deleted by hand; a good one is handed
// to the autorelease pool.
GameFreeMess* GameFreeMess::open(LHScene* host, int car, int skin) {
    bool share = false;
    if (!GarageTables::freeRewardPair(car, skin, share)) return nullptr;
    auto* popup = new GameFreeMess();
    if (!popup->init(host, car, skin)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool GameFreeMess::init(LHScene* host, int car, int skin) {
    if (!initPopup(host, Look{"MessageFree", "MessageFree.lhasset"})) return false;
    car_ = car;
    skin_ = skin;
    // Fills share_ before anything below reads it; the caller has already made sure the pair
    // exists.
    GarageTables::freeRewardPair(car, skin, share_);
    const DataShared* shared = DataShared::getInstance();
    eng::Node* banner = getBanner();
    const eng::Color4B black(0, 0, 0, 255);
    if (LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(banner)) {
        if (eng::Node* title = p->getChildNodeWithName("UntitledNode")) {
            const eng::Size ts = title->getContentSize();
            eng::Label* label = languageLabel(text("free"), ts.width / 7, black);
            label->setPosition(ts.width * 0.5f, shared->fontFlag ? ts.height / 1.7f : ts.height * 0.5f);
            title->addChild(label);
        }
    }
    const eng::Size bs = banner->getContentSize();
    // Created empty and sized first; showProgress fills in the text.
    missionLabel_ = languageLabel("", bs.width / 12, black);
    missionLabel_->setDimensions(bs.width / 1.6f, bs.height / 1.1f);
    missionLabel_->setAlignment(eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    missionLabel_->setLineSpacing(shared->fontFlag ? -10.0f : 0.0f);
    missionLabel_->setPosition(bs.width * 0.5f, bs.height / 1.7f);
    banner->addChild(missionLabel_, 5);
    // Shows the stored count, so progress from earlier visits carries on.
    showProgress(share_ ? PlayerProgress::skinShares(car, skin) : PlayerProgress::skinVideos(car, skin), false);

    button_ = bindButton(banner, "button", [this](eng::ui::Button*) { buttonUI(); });
    if (button_) {
        if (share_) button_->loadTextureNormal("new-gui-export-6_0011_Layer-46", eng::ui::TextureResType::PLIST);
        const eng::Size s = button_->getContentSize();
        eng::Label* label = languageLabel(text(share_ ? "Invite" : "Watch"), s.width / 5, black);
        label->setPosition(!shared->fontFlag ? eng::Vec2(s.width * 0.5f, s.height * 0.5f)
                           : share_          ? eng::Vec2(s.width * 0.5f, s.height / 1.7f)
                                             : eng::Vec2(s.width / 2.5f, s.height / 1.7f));
        button_->addChild(label, 5);
    }
    bindButton(banner, "Exit", [this](eng::ui::Button*) {
        setBusy(true);
        closeLayer();
    });
    return true;
}

void GameFreeMess::showProgress(int count, bool ownKey) {
    if (!missionLabel_) return;
    // On opening every pair shows the shared mission text of its kind.
    const std::string mission = ownKey ? missionText(car_, skin_) : share_ ? missionText(17, 4) : missionText(17, 5);
    missionLabel_->setString(mission + progress(count, share_ ? kShareTarget : kVideoTarget));
}

// Registers as listener before starting, so the report finds this popup. Shares and videos use
// separate listener slots.
void GameFreeMess::buttonUI() {
    iosFunctions* bridge = iosFunctions::getInstance();
    if (share_) {
        bridge->setListenerEP(this);
        bridge->shareButton();
    } else {
        bridge->setListener(this);
        bridge->showVideo();
    }
}

void GameFreeMess::didFinshWatchingVideo(int watched) {
    // Only a video watched to the end (1) counts. A report can arrive after the popup has closed,
    // or for the other kind of pair, and is then dropped.
    if (watched != 1 || share_ || isClosed()) return;
    advance();
}

void GameFreeMess::didFinshUploadinVideo(int result) {
    (void)result;  // the bridge reports 0 as the sheet opens and maybe 1 later: each counts
    if (!share_ || isClosed()) return;
    advance();
}

// Counts one more video or share. With 39 videos stored, n becomes 40 and the unlock follows. The
// test is for equality, so a count already past the target does not unlock again.
void GameFreeMess::advance() {
    const int target = share_ ? kShareTarget : kVideoTarget;
    const int n = (share_ ? PlayerProgress::skinShares(car_, skin_) : PlayerProgress::skinVideos(car_, skin_)) + 1;
    {
        // The count and the unlock it earns are stored together.
        eng::UserDefault::Batch together;
        if (share_) PlayerProgress::setSkinShares(car_, skin_, n);
        else PlayerProgress::setSkinVideos(car_, skin_, n);
        if (n == target) unlock();
    }
    showProgress(n, true);
    // Comes after the batch's scope has ended. A host that is not the garage simply keeps the
    // popup with its full count.
    if (n == target)
        if (auto* garage = dynamic_cast<SceneCar*>(getHost())) garage->restartGame();
}

// Ownership counts cars and skins from 1, the selection from 0: car 17 with skin 5 is stored as
// selected car 16 and skin 4. The selected skin is still filed under the car's number from 1.
void GameFreeMess::unlock() {
    PlayerProgress::setCarOwned(car_, true);
    PlayerProgress::setSkinOwned(car_, skin_, true);
    PlayerProgress::setSelectedCar(car_ - 1);
    PlayerProgress::setSelectedSkin(car_, skin_ - 1);
}
