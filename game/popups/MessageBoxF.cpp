/*
 * Asks the rating question on top of the shared popup frame. init turns down other kinds before
 * anything is built, then labels the two buttons and adds the message. Both answers end in
 * closeLayer; the yes button first opens the review page and sets the rated flag.
 */
#include "game/popups/MessageBoxF.h"

#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/nodes/Label.h"
#include "engine/ui/Button.h"
#include "game/app/iosFunctions.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"

MessageBoxF* MessageBoxF::open(LHScene* host, int kind) {
    auto* popup = new MessageBoxF();
    if (!popup->init(host, kind)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool MessageBoxF::init(LHScene* host, int kind) {
    // Only the rating question is offered.
    if (kind != kRateKind || !initPopup(host, Look{"MessageF", "MessageF.lhasset"})) return false;
    kind_ = kind;
    eng::Node* banner = getBanner();
    const eng::Color4B black(0, 0, 0, 255);
    yes_ = bindButton(banner, "Yes", [this](eng::ui::Button*) { buttonUI(); });
    // Stands in for the size when there is no "Yes" sprite, because the other button's label is
    // measured from it too. At 200 by 80 the font size is 50 and the label's height 50.
    eng::Size ys(200, 80);
    if (yes_) {
        ys = yes_->getContentSize();
        yes_->addShine();
        // The turns run 0, 2, 0, -2, 0 degrees, so their sum is zero and the button does not drift
        // however often it repeats. One round takes 0.9 + 4 × 0.08 = 1.22 s.
        yes_->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::DelayTime::create(0.9f), eng::RotateBy::create(0.08f, 2.0f), eng::RotateBy::create(0.08f, -2.0f),
            eng::RotateBy::create(0.08f, -2.0f), eng::RotateBy::create(0.08f, 2.0f))));
        eng::Label* label = languageLabel(text("Rate"), ys.width * 0.25f, black);
        label->setPosition(ys.width * 0.5f, ys.height / 1.6f);
        yes_->addChild(label, 5);
    }
    no_ = bindButton(banner, "Exit", [this](eng::ui::Button*) {
        setBusy(true);
        closeLayer();
    });
    if (no_) {
        eng::Label* label = languageLabel(text("NoteY"), ys.width * 0.25f, black);
        label->setPosition(ys.width * 0.5f, ys.height / 1.6f);
        no_->addChild(label, 5);
    }
    const eng::Size bs = banner->getContentSize();
    eng::Label* message = languageLabel(text("DoRate"), bs.width / 10, black);
    message->setDimensions(bs.width / 1.4f, bs.height / 1.1f);
    message->setAlignment(eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    message->setLineSpacing(DataShared::getInstance()->fontFlag ? -10.0f : 0.0f);
    message->setPosition(bs.width * 0.5f, bs.height / 1.65f);
    banner->addChild(message, 5);
    return true;
}

void MessageBoxF::buttonUI() {
    iosFunctions::getInstance()->goToReviews();
    // Set as soon as the player taps, whatever happens on the review page afterwards.
    PlayerProgress::setRatedTheGame(true);
    setBusy(true);
    closeLayer();
}
