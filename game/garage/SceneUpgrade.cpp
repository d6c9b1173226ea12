/*
 * Lets the player browse one car's skins in a snapping list, buy skins or upgrade levels with
 * coins, and go back to the garage with the chosen skin. The item in the list's centre drives the
 * scene: moving the list sets the current skin, picks the buttons to show for it and restarts the
 * stat bars, while the per-frame update recolours the display car to match. Purchases run through
 * one coin call that opens the coin shop when it fails. An item's tint doubles as its ownership
 * state, full white for owned and grey for not owned. Leaving sets a block flag, which then stops
 * further taps.
 */
#include "game/garage/SceneUpgrade.h"

#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TintTo.h"
#include "engine/base/FileUtils.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionFade.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "game/app/LaunchReport.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/TransitionOverlay.h"
#include "game/app/UserDefaultEnc.h"
#include "game/app/iosFunctions.h"
#include "game/garage/CarStats.h"
#include "game/garage/DataShared.h"
#include "game/garage/GameCoinsShop.h"
#include "game/garage/GarageTables.h"
#include "game/garage/PlayerProgress.h"
#include "game/garage/Purchase.h"
#include "game/garage/SceneCar.h"
#include "game/levels/LHSprite.h"
#include "game/popups/FocusNavigator.h"
#include "game/popups/GameFreeMess.h"
#include "game/popups/PopupBase.h"
#include "game/run/SceneNodes.h"
#include "platform/Analytics.h"

namespace {

const eng::Color4B kBlack(0, 0, 0, 255);

// The pattern must take exactly one int. Text longer than 127 characters is cut off, since the
// buffer keeps one byte for the terminator.
std::string format(const char* pattern, int a) {
    char out[128];
    std::snprintf(out, sizeof out, pattern, a);
    return out;
}

// Same limits as the one-number form, but the pattern must take two ints, as in "CarS-%i-%i",
// which gives "CarS-3-2" for car 3, skin 2.
std::string format(const char* pattern, int a, int b) {
    char out[128];
    std::snprintf(out, sizeof out, pattern, a, b);
    return out;
}

// Skins past a car's last one are probed, so the quiet lookups.
constexpr auto& frameExists = SceneNodes::frameExists;
constexpr auto& frameSprite = SceneNodes::probedFrameSprite;

// Accepts a null node and gives null when the node carries no level protocol, so callers can chain
// lookups and test only the final result.
eng::Node* childNamed(eng::Node* node, const std::string& name) {
    LHNodeProtocol* p = node ? LHNodeProtocol::LHGetNodeProtocol(node) : nullptr;
    return p ? p->getChildNodeWithName(name) : nullptr;
}

// Gives null when the node is missing or is not an LHSprite. Each button in this scene may
// therefore be null, and the code below tests for that before using one.
eng::ui::Button* convert(eng::Node* node, const char* name) {
    auto* sprite = dynamic_cast<LHSprite*>(node);
    eng::ui::Button* button = sprite ? sprite->convertToButton() : nullptr;
    if (button) button->setName(name);
    return button;
}

// Maps speeds from 13 to 30 onto 0 to 100 percent: a speed of 21.5 gives 8.5 / 17, so 50. Nothing
// is clamped here, so a value outside that range gives a percentage outside 0 to 100.
float speedPercent(int car, int skin) { return (getCarSpeed(car, skin) - 13.0f) / 17.0f * 100.0f; }
// Handling runs from 2 to 15, so 8.5 fills half the bar.
float handlingPercent(int car, int skin) { return (getCarHandling(car, skin) - 2.0f) / 13.0f * 100.0f; }
// Skidding runs from 0.02 to 0.13, so 0.075 fills half the bar.
float skiddingPercent(int car, int skin) { return (getCarSkidding(car, skin) - 0.02f) / 0.11f * 100.0f; }

// The old animation is stopped first and the new one starts from the percentage now on screen.
// List movement calls this again and again, and without the stop several animations would pull the
// same bar at once. A null bar, from a missing holder, is ignored.
void runBar(eng::ProgressTimer* bar, float time, float to) {
    if (!bar) return;
    bar->stopAllActions();
    bar->runAction(eng::ProgressFromTo::create(time, bar->getPercentage(), to));
}

}  // namespace

SceneUpgrade* SceneUpgrade::createScene() { return SceneNodes::loadScene(new SceneUpgrade(), kLevelFile); }

namespace {
// The scene whose section the report shows: a new one is made before the old one goes.
const SceneUpgrade* s_reporting = nullptr;
}  // namespace

// The report provider holds a raw pointer to its scene, so it must go before the scene does. When
// a newer upgrade scene has already registered itself, the provider belongs to that one and has to
// stay.
SceneUpgrade::~SceneUpgrade() {
    if (s_reporting != this) return;
    s_reporting = nullptr;
    LaunchReport::getInstance()->clearProvider("upgrade");
}

// Fills a named holder of the level with a horizontal bar. The midpoint on the left edge and a
// change rate along x only make it grow from left to right. Null when the level has no such
// holder.
eng::ProgressTimer* SceneUpgrade::makeBar(const std::string& holderName, const char* frame) {
    eng::Node* holder = childNamed(getUINode(), holderName);
    if (!holder) return nullptr;
    eng::ProgressTimer* bar = eng::ProgressTimer::create(frameSprite(frame));
    bar->setType(eng::ProgressTimer::Type::BAR);
    bar->setMidpoint(eng::Vec2(0, 0.5f));
    bar->setBarChangeRate(eng::Vec2(1, 0));
    bar->setPosition(holder->getContentSize().width / 2, holder->getContentSize().height / 2);
    holder->addChild(bar, 2);
    return bar;
}

// The font size follows the holder's height; a word that comes out too wide is then scaled down to
// fit. In a box 100 wide, a caption of 125 gets scale 0.8.
void SceneUpgrade::captionBar(const std::string& holderName, const char* key) {
    eng::Node* holder = childNamed(getUINode(), holderName);
    if (!holder) return;
    const eng::Size box = holder->getContentSize();
    eng::Label* caption = PopupBase::languageLabel(PopupBase::text(key), box.height * 0.75f, kBlack);
    const float wide = caption->getContentSize().width;
    if (wide > box.width) caption->setScale(box.width / wide);
    // Right-aligned, next to its bar.
    caption->setAnchorPoint(eng::Vec2(1.0f, 0.5f));
    caption->setPosition(box.width, box.height / 2);
    holder->addChild(caption, 2);
}

bool SceneUpgrade::initWithContentOfFile(const std::string& path) {
    Analytics::getInstance()->logScreen("Car Upgrade");
    Analytics::getInstance()->setScreenName("Car Upgrade", "SceneUpgrade");
    if (!LHScene::initWithContentOfFile(path)) return false;
    setTag(kSceneTag);
    SceneCar::showArrivalCover(this);
    const eng::Size size = getContentSize();
    const float W = size.width, H = size.height;
    // Car and skin numbers count from 1 in this scene, while the setters for the selection are
    // given the number minus 1. A stored value out of range falls back to 1, so the names and
    // frames built from it below stay within the tables.
    car = PlayerProgress::selectedCarNumber();
    if (car < 1 || car > GarageTables::kCarCount) car = 1;
    skin = PlayerProgress::selectedSkinNumber(car);
    if (skin < 1 || skin > GarageTables::kSkinLimit) skin = 1;
    // The level on show is the stored one plus 1, so a stored level of 0 reads as 1.
    levelShown = PlayerProgress::carLevel(car, skin) + 1;
    eng::Node* ui = getUINode();

    speedBar = makeBar("l1", "new-gui-export_0003_Layer-31-copy");
    handlingBar = makeBar("l2", "new-gui-export_0002_Layer-31-copy-2");
    skiddingBar = makeBar("l3", "new-gui-export_0004_Layer-31");
    captionBar("l1Caption", "Speed");
    captionBar("l2Caption", "Handling");
    captionBar("l3Caption", "Skidding");

    const DataShared* shared = DataShared::getInstance();
    buyButton1 = convert(childNamed(ui, "buy1"), "buy1");
    buyButton2 = convert(childNamed(ui, "Buy2"), "Buy2");
    selectButton = convert(childNamed(ui, "Back"), "Back");
    upgradeButton = convert(childNamed(ui, "upgrade"), "upgrade");
    // Both offer buttons start hidden and disabled; showRoute turns on those that the centred skin
    // needs.
    for (eng::ui::Button* b : {buyButton1, buyButton2}) {
        if (!b) continue;
        b->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        b->setVisible(false);
        b->setEnabled(false);
    }
    if (buyButton1) {
        // The layout position is kept because showRoute moves this button to the middle for a
        // challenge that stands alone, and has to put it back for the next skin.
        buyX1 = buyButton1->getPositionX();
        buyButton1->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType t) {
            if (setSoundsButton(t)) BuySkin();
        });
    }
    if (buyButton2) {
        buyX2 = buyButton2->getPositionX();
        buyButton2->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType t) {
            if (setSoundsButton(t)) BuySkin2();
        });
    }
    if (selectButton)
        selectButton->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType t) {
            if (setSoundsButton(t)) PlayBack();
        });
    if (upgradeButton) {
        upgradeButton->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType t) {
            if (setSoundsButton(t)) upgradeCar();
        });
        const eng::Size us = upgradeButton->getContentSize();
        priceLabel = PopupBase::languageLabel("", us.width / 6, kBlack);
        priceLabel->setPosition(us.width / 1.6f, shared->fontFlag ? us.height / 1.7f : us.height / 2);
        upgradeButton->addChild(priceLabel, 5);
        eng::Label* caption = PopupBase::languageLabel(PopupBase::text("Level"), us.width / 8, kBlack);
        // The word ends where the level begins, however long the language's word is.
        caption->setAnchorPoint(eng::Vec2(1.0f, 0.5f));
        caption->setPosition(us.width * 0.7f, us.height * 1.25f);
        upgradeButton->addChild(caption, 5);
        levelLabel = PopupBase::languageLabel("", us.width / 8, kBlack);
        levelLabel->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        levelLabel->setPosition(us.width * 0.74f, us.height * 1.25f);
        upgradeButton->addChild(levelLabel, 5);
    }

    if (eng::Node* plate = childNamed(ui, "name")) {
        if (auto* sprite = dynamic_cast<eng::Sprite*>(plate)) {
            // The blue plate is tested last, so it wins if a car is in both sets.
            if (GarageTables::hasGoldPlate(car)) sprite->setSpriteFrame("new-gui-export-6_0007_Layer-49");
            if (GarageTables::hasBluePlate(car)) sprite->setSpriteFrame("new-gui-export-6_0000_Layer-58");
        }
        const eng::Size ps = plate->getContentSize();
        eng::Label* name = PopupBase::languageLabel(PopupBase::text(format("carName%i", car)), ps.width * 0.125f,
                                                    eng::Color4B(29, 139, 94, 255));
        name->setPosition(ps.width / 2, ps.height / 1.5f);
        plate->addChild(name, 5);
    }

    if (eng::ui::Button* coinButton = convert(childNamed(ui, "CoinAdd"), "CoinAdd")) {
        coinButton->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType t) {
            if (!getisCovered() && setSoundsButton(t)) GameCoinsShop::open(this);
        });
        const eng::Size cs = coinButton->getContentSize();
        coinLabel = eng::Label::createWithTTF("0", shared->fontFile, cs.width / 5);
        // A font that cannot be loaded gives no label; the plain label stands in so the lines
        // below have one to work on.
        if (!coinLabel) coinLabel = eng::Label::create();
        coinLabel->setColor(eng::Color3B(0, 0, 0));
        coinButton->addChild(coinLabel, 5);
    }
    // Runs after the label is made so that the first balance appears at once. Without a coin
    // button the number is still kept for the launch report.
    showCoins(PlayerProgress::coins());

    // Maps "car.skin" keys such as "3.2" to lists of red, green and blue, which update() reads to
    // tint the display car.
    colours = eng::FileUtils::getInstance().getValueMapFromFile("data/ColorCars.plist");
    // Starts on the frame of skin 1 whatever is selected; update() swaps in the right frame and
    // tint once the scene runs.
    displayCar = frameSprite(format("CarS-%i-%i", car, 1));
    displayCar->setPosition(W / 2, H / 1.25f);
    ui->addChild(displayCar, 5);

    skinList = eng::ui::ListView::create();
    skinList->setDirection(eng::ui::ScrollView::Direction::HORIZONTAL);
    skinList->setMagneticType(eng::ui::ListView::MagneticType::CENTER);
    skinList->setBounceEnabled(true);
    skinList->setScrollBarEnabled(true);
    skinList->setItemsMargin(55);
    skinList->setContentSize(eng::Size(W, H / 4));
    skinList->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    skinList->setPosition(W / 2, H / 1.6f);
    skinList->setName("SkinList");
    const bool carOwned = PlayerProgress::isCarOwned(car);
    // The number of skins comes from the frames that exist: the loop ends at the first missing one
    // or at the limit, so a car's skin frames must be numbered without gaps.
    for (int s = 1; s <= GarageTables::kSkinLimit && frameExists(format("CarS-%i-%i", car, s)); ++s) {
        eng::ui::Button* item = eng::ui::Button::create(format("CarS-%i-%i", car, s), "", "", eng::ui::TextureResType::PLIST);
        if (!item) break;
        item->setName(format("Car%i", s));
        // The tag is the skin number; onListMoved and showRoute read it back to learn which skin
        // an item stands for.
        item->setTag(s);
        item->setPressedActionEnabled(true);
        item->setScale(0.9f);
        item->setLocalZOrder(10);
        // This grey is more than a look: showRoute and PlayBack2 take a red channel of 255 to mean
        // owned. Any other tint put on an owned item would make it act as locked. In a car that is
        // not owned every skin is grey, the first one too.
        if (!carOwned || !skinOwned(s)) item->setColor(eng::Color3B(100, 100, 100));
        item->addTouchEventListener([this](eng::Ref* sender, eng::ui::TouchEventType t) {
            if (setSoundsButton(t)) PlayBack2(dynamic_cast<eng::ui::Button*>(sender));
        });
        skinList->pushBackCustomItem(item);
    }
    ui->addChild(skinList, 20);
    skinList->addEventListener([this](eng::Ref*, eng::ui::ScrollView::EventType type) {
        if (type == eng::ui::ScrollView::EventType::CONTAINER_MOVED) onListMoved();
    });
    // The items need their positions before the jump below can find the selected one, so the
    // layout is done now instead of waiting for the next frame.
    skinList->forceDoLayout();
    if (!skinList->getItems().empty()) {
        // Keeps the index inside the list when the saved skin has no item: skin 5 in a list of 3
        // gives index 2. The empty check above matters, since 0 - 1 would wrap to a huge unsigned
        // value.
        const size_t index = std::min(skinList->getItems().size(), static_cast<size_t>(skin)) - 1;
        skinList->jumpToItem(index, eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f, 0.5f));
    }
    if (speedBar) speedBar->setPercentage(0);
    // Called by hand so that the first item gets its buttons, price and bars even if the jump
    // reported no movement. If it did, this call only refreshes the level display.
    onListMoved();
    scheduleUpdate();
    LaunchReport::getInstance()->setProvider("buttons", [] { return FocusNavigator::report(); });
    // Marks this scene as the provider's owner, which is what the destructor compares against.
    // Keep it together with the registration below, whose lambda captures this scene.
    s_reporting = this;
    LaunchReport::getInstance()->setProvider("upgrade", [this] {
        ReportObject r;
        r.add("car", car).add("skin", skin).add("level", levelShown).add("buyMode", buyMode).add("coins", coins);
        return r;
    });
    return true;
}

// Skin 1 counts as owned for any car, even one the player does not own, so callers that care about
// the car must check that separately.
bool SceneUpgrade::skinOwned(int s) const { return s == 1 || PlayerProgress::isSkinOwned(car, s); }

// The gate for the button listeners, which are called for every touch phase. It lets through only
// a finished touch while no exit is under way and the scene is not covered. Passing it also plays
// the click, so call it once per touch and act only on true.
bool SceneUpgrade::setSoundsButton(eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::ENDED || buttonsBlocked || getisCovered()) return false;
    SonoAudioEngine::getInstance()->playEffect("sounds/Click.caf", false, 1.0f);
    iosFunctions::getInstance()->Peek();
    return true;
}

// Also refreshes levelShown from the stored progress. showLevel and upgradeCar rely on this and
// read levelShown only after the call.
int SceneUpgrade::getPrice() {
    const int level = PlayerProgress::carLevel(car, skin);
    levelShown = level + 1;
    return GarageTables::carUpgradePrice(level);
}

// Runs for every movement of the list. The sound, the scaling and the change of buttons happen
// only when another item reaches the centre, but the level display is refreshed each time.
void SceneUpgrade::onListMoved() {
    if (!skinList) return;
    auto* item = dynamic_cast<eng::ui::Button*>(skinList->getCenterItemInCurrentView());
    if (!item) return;
    if (item != centred) {
        iosFunctions::getInstance()->Peek();
        SonoAudioEngine::getInstance()->playEffect("sounds/select.caf", false, 1.0f);
        item->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1.0f)));
        if (centred) {
            centred->runAction(eng::EaseBackIn::create(eng::ScaleTo::create(0.2f, 0.9f)));
            centred->setPressedActionEnabled(false);
        }
        // The shine sits on an owned item only while it is centred; showRoute adds a fresh one to
        // the next item if that is owned.
        if (centred) centred->removeChildByTag(eng::ui::Button::kShineTag);
        centred = item;
        showRoute(item);
    }
    skin = item->getTag();
    showLevel(0.3f, 0.3f, 0.3f);
}

// Sets the buttons for the centred skin. It first clears both offers, then shows either the select
// button for an owned skin or the offer from the route table. skinBought calls it again for the
// same item, so it has to work from any earlier button state.
void SceneUpgrade::showRoute(eng::ui::Button* item) {
    const eng::Size size = getContentSize();
    const float W = size.width;
    const DataShared* shared = DataShared::getInstance();
    const int s = item->getTag();
    for (eng::ui::Button* b : {buyButton1, buyButton2}) {
        if (!b) continue;
        b->setEnabled(false);
        b->setVisible(false);
        b->removeChildByName("offer");
    }
    // Drops the mode of the previous skin. The early returns below leave it at 0, so an old offer
    // cannot be bought for a new skin.
    buyMode = 0;
    if (item->getColor().r == 255) {
        const eng::Size is = item->getContentSize();
        // The item's own picture is the stencil, so the sweep shows only where the car is drawn,
        // at pixels more than 0.8 opaque, and not across the whole button rectangle.
        auto* clip = eng::ClippingNode::create(frameSprite(item->getNormalFile()));
        clip->setAlphaThreshold(0.8f);
        clip->setTag(eng::ui::Button::kShineTag);
        clip->setPosition(is.width / 2, is.height / 2);
        eng::Sprite* sweep = frameSprite("shine");
        sweep->setPosition(0, is.height / 2);
        clip->addChild(sweep);
        // Moves down 1.2 heights in 0.4 s, waits a second, then jumps back with a move of zero
        // length. For an item 100 high the sweep goes from 50 to -70 and back to 50, so repeating
        // it does not make it drift.
        sweep->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(0.4f, eng::Vec2(0, -1.2f * is.height)), eng::DelayTime::create(1.0f),
            eng::MoveBy::create(0.0f, eng::Vec2(0, 1.2f * is.height)))));
        item->addChild(clip, 5);
        if (selectButton) {
            selectButton->setPositionX(W / 2);
            selectButton->setVisible(true);
            selectButton->setEnabled(true);
        }
        return;
    }
    skin = s;
    if (selectButton) {
        selectButton->setPositionX(-W);
        selectButton->setVisible(false);
    }
    if (buyButton1) buyButton1->setPositionX(buyX1);
    if (buyButton2) {
        buyButton2->setPositionX(buyX2);
        buyButton2->loadTextureNormal("new-gui-export-5_0000_Layer-55", eng::ui::TextureResType::PLIST);
    }
    // Skin 1 has no offer of its own: it is grey only while the car itself is not owned. The
    // switch below uses both buttons without testing them, so a level that lacks either shows no
    // offer.
    if (s == 1 || !buyButton1 || !buyButton2) return;
    const GarageTables::SkinRoute route = GarageTables::skinRoute(car, s);
    buyMode = route.mode;
    // Read before the switch loads other textures; the font sizes on the first button and the
    // heights of the texts are worked out from it.
    const eng::Size w1 = buyButton1->getContentSize();
    const int lang = shared->languageId;
    // A boxed text gets a fixed area a little smaller than the button and wraps inside it, as the
    // long challenge texts need; short ones such as a price stay on one line.
    auto label = [&](eng::ui::Button* b, const std::string& content, float fontSize, float y, bool boxed) {
        eng::Label* l = PopupBase::languageLabel(content, fontSize, kBlack);
        l->setName("offer");
        const eng::Size bs = b->getContentSize();
        if (boxed) {
            l->setDimensions(bs.width / 1.1f, bs.height / 1.1f);
            l->setAlignment(eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
            l->setLineSpacing(shared->fontFlag ? -10.0f : 0.0f);
        }
        l->setPosition(bs.width / 2, y);
        b->addChild(l, 5);
    };
    // Shows what the player has to do for the skin. If the route has a counter, its key pattern is
    // filled with the car number and the progress is added, such as " 3/10" for a stored 3 and a
    // target of 10. The button becomes visible but stays disabled, so the challenge cannot be
    // tapped.
    auto challenge = [&](eng::ui::Button* b, const char* texture, float fontSize) {
        b->loadTextureNormal(texture, eng::ui::TextureResType::PLIST);
        std::string content = PopupBase::text(format("MissionCar%i.%i", car, s));
        if (route.counterKey[0]) {
            char key[64];
            std::snprintf(key, sizeof key, route.counterKey, car);
            content += format(" %i/%i", UserDefaultEnc::getInstance()->getIntegerForKey(key), route.target);
        }
        label(b, content, fontSize, shared->fontFlag ? w1.height / 1.7f : w1.height / 2, true);
        b->setVisible(true);
    };
    switch (buyMode) {
        case GarageTables::kCoinsSecond: {
            buyButton2->loadTextureNormal("CoinsShopB", eng::ui::TextureResType::PLIST);
            const eng::Size w2 = buyButton2->getContentSize();
            eng::Label* price = PopupBase::languageLabel(format("%i", GarageTables::skinLabelPrice2(car, s)), w2.width / 6, kBlack);
            price->setName("offer");
            price->setPosition(w2.width / 1.6f, shared->fontFlag ? w1.height / 1.7f : w1.height / 2);
            buyButton2->addChild(price, 5);
            buyButton2->setVisible(true);
            buyButton2->setEnabled(true);
            // The first button is only a notice beside the coin offer here, either the challenge
            // or the text with an icon. It is not enabled; the purchase goes through the second
            // button.
            if (route.challengePlate) {
                challenge(buyButton1, "new-gui-export-6_0016_Layer-62-copy-2dd", lang == 13 ? w1.width / 11 : w1.width / 9);
            } else {
                buyButton1->loadTextureNormal("new-gui-export-6_0016_Layer-62-copy-2", eng::ui::TextureResType::PLIST);
                eng::Sprite* icon = frameSprite("GUI-export-2_0012_Layer-157");
                icon->setName("offer");
                icon->setScale(0.6f);
                icon->setPosition(w1.width / 2, w1.height / 3.8f);
                buyButton1->addChild(icon, 4);
                label(buyButton1, PopupBase::text("avilabTr"), w1.width / 6, shared->fontFlag ? w1.height / 1.2f : w1.height / 1.3f, true);
                buyButton1->setVisible(true);
            }
            break;
        }
        case GarageTables::kChallenge:
            challenge(buyButton1, "new-gui-export-6_0016_Layer-62-copy-2dd", lang == 13 ? w1.width / 11 : w1.width / 9);
            break;
        case GarageTables::kChallengeAlone:
            challenge(buyButton1, "new-gui-export-6_0001_Layer-71-copy", lang == 13 ? w1.width / 14 : w1.width / 12);
            // The second button stays hidden in this mode, so the first takes the middle of the
            // screen.
            buyButton1->setPositionX(W / 2);
            break;
        case GarageTables::kFree:
            buyButton1->loadTextureNormal("new-gui-export-6_0000_Layer-54-copy", eng::ui::TextureResType::PLIST);
            label(buyButton1, PopupBase::text("free"), w1.width * 0.25f, shared->fontFlag ? w1.height / 1.7f : w1.height / 2, false);
            buyButton1->setVisible(true);
            // Enabled, since a tap leads BuySkin to open the free-skin popup; no coins are spent
            // here.
            buyButton1->setEnabled(true);
            break;
        case GarageTables::kCoinsFirst:
            buyButton1->loadTextureNormal("new-gui-export-5_0001_Layer-62-copy-2", eng::ui::TextureResType::PLIST);
            label(buyButton1, format("%i", GarageTables::skinPrice(car, s)), w1.width / 6,
                  shared->fontFlag ? w1.height / 1.7f : w1.height / 2, false);
            buyButton1->setVisible(true);
            buyButton1->setEnabled(true);
            break;
        default:
            break;
    }
}

// Reads the price first because that call also updates levelShown, on which the button and the
// level text depend. Past the last level the upgrade button is hidden and disabled. The three
// times let the bars finish one after another.
void SceneUpgrade::showLevel(float speedTime, float handlingTime, float skidTime) {
    const int price = getPrice();
    if (upgradeButton) {
        upgradeButton->setVisible(levelShown <= GarageTables::kCarLevels);
        upgradeButton->setEnabled(levelShown <= GarageTables::kCarLevels);
    }
    if (priceLabel) priceLabel->setString(format("%i", price));
    if (levelLabel) levelLabel->setString(format("%i/4", levelShown));
    runBar(speedBar, speedTime, speedPercent(car, skin));
    runBar(handlingBar, handlingTime, handlingPercent(car, skin));
    runBar(skiddingBar, skidTime, skiddingPercent(car, skin));
}

void SceneUpgrade::upgradeCar() {
    if (levelShown > GarageTables::kCarLevels) return;
    // Car 1 counts as owned whatever the stored progress says. A skin that is only being looked at
    // cannot be upgraded.
    if (!(PlayerProgress::isCarOwned(car) || car == 1) || !skinOwned(skin)) return;
    const int price = getPrice();
    // Taken after getPrice has refreshed levelShown. With a stored level of 1 the button shows 2,
    // the price is the one for level 1, and 2 is stored; the display then moves on to 3.
    const int level = levelShown;  // the new level: the old one + 1
    // Copies for the purchase callback, so what it stores depends on neither this scene nor a
    // later change of the centred skin.
    const int c = car, s = skin;
    if (!Purchase::buy(price, "car_upgrade", [c, s, level] { PlayerProgress::setCarLevel(c, s, level); })) {
        GameCoinsShop::open(this);
        return;
    }
    showCoins(PlayerProgress::coins());
    Analytics::getInstance()->logEvent("upgrade_car", {{"car_id", format("car_%i", car)}, {"upgrade_level", format("level_%i", level + 1)}});
    SonoAudioEngine::getInstance()->playEffect("sounds/upgradeCar.caf", false, 1.0f);
    showLevel(1.2f, 1.3f, 1.4f);
}

// Pays for the centred skin, then marks it and its car as owned and selects both, so the garage
// opens on it. When the purchase fails, nothing on screen changes and the coin shop opens.
void SceneUpgrade::skinBought(int price) {
    const int c = car, s = skin;
    if (!Purchase::buy(price, "car_unlock", [c, s] {
            PlayerProgress::setCarOwned(c, true);
            PlayerProgress::setSkinOwned(c, s, true);
            PlayerProgress::setSelectedCar(c - 1);
            PlayerProgress::setSelectedSkin(c, s - 1);
        })) {
        GameCoinsShop::open(this);
        return;
    }
    showCoins(PlayerProgress::coins());
    Analytics::getInstance()->logEvent("car_unlocked", {{"car_id", format("%i.%i", car, skin)}});
    if (centred) {
        // White has to be set before showRoute runs, because that method reads the tint to tell
        // that the skin is now owned and swaps the offer for the select button.
        centred->setColor(eng::Color3B(255, 255, 255));
        showRoute(centred);
    }
}

// The first button serves two modes, the free popup and a coin purchase; in any other mode a tap
// does nothing. The car has to be owned before any of its extra skins can be had.
void SceneUpgrade::BuySkin() {
    if (!PlayerProgress::isCarOwned(car)) {
        eng::Device::showMessageBox(PopupBase::text("BuyCarFirst"), PopupBase::text("BuyCarFirstT"));
        return;
    }
    if (buyMode == GarageTables::kFree) GameFreeMess::open(this, car, skin);
    else if (buyMode == GarageTables::kCoinsFirst) skinBought(GarageTables::skinPrice(car, skin));
}

void SceneUpgrade::BuySkin2() {
    if (!PlayerProgress::isCarOwned(car)) {
        eng::Device::showMessageBox(PopupBase::text("BuyCarFirst"), PopupBase::text("BuyCarFirstT"));
        return;
    }
    // The second button buys only in this one mode.
    if (buyMode == GarageTables::kCoinsSecond) skinBought(GarageTables::skinPrice2(car, skin));
}

// Stores the skin only if it is owned, so leaving while looking at a locked one keeps the earlier
// choice. The flag is tested first so that the choice cannot change once the exit has begun.
void SceneUpgrade::PlayBack() {
    if (buttonsBlocked) return;
    if (skinOwned(skin)) PlayerProgress::setSelectedSkin(car, skin - 1);
    restartGame();
}

// A tap on the centred, owned item selects it and leaves. Any other tap scrolls that item to the
// centre, and the movement then updates the scene through onListMoved. A negative index means the
// sender is not in the list.
void SceneUpgrade::PlayBack2(eng::ui::Button* sender) {
    if (!sender || !skinList) return;
    if (sender == centred && sender->getColor().r == 255) {
        PlayBack();
        return;
    }
    const long index = skinList->getIndex(sender);
    if (index >= 0) skinList->scrollToItem(static_cast<size_t>(index), eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f, 0.5f));
}

void SceneUpgrade::update(float dt) {
    (void)dt;
    if (!displayCar) return;
    // Waits for the running tint to end. Without this, a new tint would be started on every frame
    // of the 0.2 s fade. A quick scroll past several skins therefore shows only the one current
    // when the fade is done.
    if (displayCar->getNumberOfRunningActions() > 0) return;
    const std::string frame = format("CarS-%i-%i", car, skin);
    if (frameExists(frame)) displayCar->setSpriteFrame(frame);
    auto it = colours.find(format("%i.%i", car, skin));
    // A skin without a colour entry, or with fewer than three numbers, keeps the tint the car
    // already has.
    if (it == colours.end() || it->second.getType() != eng::Value::Type::VECTOR) return;
    const eng::ValueVector& rgb = it->second.asValueVector();
    if (rgb.size() < 3) return;
    const eng::Color3B target(static_cast<uint8_t>(rgb[0].asInt()), static_cast<uint8_t>(rgb[1].asInt()), static_cast<uint8_t>(rgb[2].asInt()));
    const eng::Color3B now = displayCar->getColor();
    // Once the tint has arrived the colours are equal and no further action starts, so the car
    // rests until the skin changes.
    if (now.r != target.r || now.g != target.g || now.b != target.b) displayCar->runAction(eng::TintTo::create(0.2f, target));
}

void SceneUpgrade::onEnter() {
    LHScene::onEnter();
    FocusNavigator::getInstance()->sceneEntered(this);
}

void SceneUpgrade::onExit() {
    getEventDispatcher()->removeEventListenersForTarget(this);
    LHScene::onExit();
}

// Any released key other than Home acts as the back button, unless the scene is covered.
void SceneUpgrade::onKeyReleased(int keyCode) {
    if (keyCode == static_cast<int>(eng::EventKeyboard::KeyCode::Home) || getisCovered()) return;
    PlayBack();
}

// Sets the flag before the overlay appears, so a second tap or key cannot start another exit. The
// change of scene waits 1.3 s behind the overlay, and its callback captures nothing from this
// scene.
void SceneUpgrade::restartGame() {
    if (buttonsBlocked) return;
    buttonsBlocked = true;
    TransitionOverlay::show(this, 1000, getContentSize(), nullptr);
    runAction(eng::Sequence::create(eng::DelayTime::create(1.3f), eng::CallFunc::create([] { replaceScene(); })));
}

// The garage is built while this scene still exists, then takes over through a one-second fade to
// black.
void SceneUpgrade::replaceScene() {
    if (SceneCar* next = SceneCar::createScene())
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, next, eng::Color3B(0, 0, 0)));
}

// Keeps the number even without a label, because the launch report reads it. The label is placed
// after its text is set, so the placement works with the new text.
void SceneUpgrade::showCoins(int value) {
    coins = value;
    if (!coinLabel) return;
    coinLabel->setString(format("%i", coins));
    CoinDisplay::placeOnPill(coinLabel, coinLabel->getParent());
}
