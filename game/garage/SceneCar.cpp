/*
 * Runs the car selection screen: a scrolling list of car buttons over a moving display car, a
 * banner with the play and buy buttons, and the corner buttons. initWithContentOfFile() builds the
 * banner before the list, because buildCarList() ends in onListMoved(), which sets the banner's
 * buttons for the centred car. From then on the centred item is the shared state: onListMoved()
 * turns its tag into centredCar, centredOwned and unlockKind, and the play and buy handlers act on
 * these. Touch handlers refuse input while the scene is covered or buttonsBlocked is set. Leaving
 * for a race or the upgrade scene goes through leaveThroughOverlay(), which blocks the buttons
 * first.
 */
#include "game/garage/SceneCar.h"

#include <box2d/box2d.h>

#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/TransitionFade.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "game/app/LaunchReport.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/TransitionOverlay.h"
#include "game/app/iosFunctions.h"
#include "game/garage/DataShared.h"
#include "game/garage/GameCoinsShop.h"
#include "game/garage/GameShop.h"
#include "game/garage/GarageTables.h"
#include "game/garage/PlayerProgress.h"
#include "game/garage/Purchase.h"
#include "game/garage/SceneUpgrade.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHSprite.h"
#include "game/levels/physics/LHContactInfo.h"
#include "game/multiplayer/GCBridge.h"
#include "game/multiplayer/MatchSearch.h"
#include "game/multiplayer/SceneGameMP.h"
#include "game/popups/FocusNavigator.h"
#include "game/popups/GameFreeMess.h"
#include "game/popups/GameSettings.h"
#include "game/popups/PopupBase.h"
#include "game/run/CarObject.h"
#include "game/run/GameNodeClasses.h"
#include "game/run/ObjectBG.h"
#include "game/run/ObjectFlock.h"
#include "game/run/SceneGame.h"
#include "game/run/SceneNodes.h"
#include "platform/Analytics.h"
#include "platform/PlayServicesPlugin.h"

namespace {

// The outlines come in pairs: the plain one shows while the centred car is owned, the Off one
// while it is locked. setPlayLive() swaps them.
const eng::Color4B kPlayOutline(13, 65, 143, 255);
const eng::Color4B kPlayOutlineOff(59, 59, 59, 255);
const eng::Color4B kMultiOutline(29, 139, 94, 255);
const eng::Color4B kMultiOutlineOff(112, 112, 112, 255);
const eng::Color4B kBlack(0, 0, 0, 255);
const eng::Color3B kLocked(100, 100, 100);
const eng::Color3B kWhite(255, 255, 255);

// The pattern must hold exactly one int conversion: "Car%i" with 3 gives "Car3". Results longer
// than 127 characters would be cut by snprintf.
std::string format(const char* pattern, int a) {
    char out[128];
    std::snprintf(out, sizeof out, pattern, a);
    return out;
}

std::string format(const char* pattern, int a, int b) {
    char out[128];
    std::snprintf(out, sizeof out, pattern, a, b);
    return out;
}

// Skins past a car's last one are probed, so the quiet lookups.
constexpr auto& frameExists = SceneNodes::frameExists;
constexpr auto& frameSprite = SceneNodes::probedFrameSprite;

// A null node, or one without the LHNodeProtocol, gives null, so lookups can be nested inside
// convert() and tested once at the end.
eng::Node* childNamed(eng::Node* node, const std::string& name) {
    LHNodeProtocol* p = node ? LHNodeProtocol::LHGetNodeProtocol(node) : nullptr;
    return p ? p->getChildNodeWithName(name) : nullptr;
}

eng::ui::Button* convert(eng::Node* node) {
    auto* sprite = dynamic_cast<LHSprite*>(node);
    return sprite ? sprite->convertToButton() : nullptr;
}

bool hasTag(eng::Node* node, const char* tag) {
    LHNodeProtocol* p = node ? LHNodeProtocol::LHGetNodeProtocol(node) : nullptr;
    return p && p->containsTag(tag);
}

// Owned skins over available skins: the skin frames that exist in a row from skin 1 (at most
// 17), skin 1 always owned.
void countSkins(int car, int& owned, int& total) {
    total = 0;
    while (total < 17 && frameExists(format("CarS-%i-%i", car, total + 1))) ++total;
    // A car without any skin frame counts as 0 of 0. With frames 1 to 5 and only skin 3 bought,
    // the result is 2 of 5.
    owned = total > 0 ? 1 : 0;
    for (int s = 2; s <= total; ++s)
        if (PlayerProgress::isSkinOwned(car, s)) ++owned;
}

}  // namespace

SceneCar* SceneCar::createScene() { return SceneNodes::loadScene(new SceneCar(), kLevelFile); }

namespace {
// The scene whose section the report shows: a new one is made before the old one goes.
const SceneCar* s_reporting = nullptr;
}  // namespace

SceneCar::~SceneCar() {
    // Only while it is still the listener: the race that follows a match has taken over.
    if (searching && GCBridge::getInstance()->getListener() == this) GCBridge::getInstance()->setListener(nullptr);
    // The garage provider captures this, so it has to go with the scene. If a newer garage has
    // already put in its own, clearing by name would remove that one instead.
    if (s_reporting != this) return;
    s_reporting = nullptr;
    LaunchReport::getInstance()->clearProvider("garage");
}

bool SceneCar::initWithContentOfFile(const std::string& path) {
    // Every 6th visit shows an interstitial.
    int visits = PlayerProgress::garageEntries() + 1;
    // Counts up by one per visit and starts again from 0 after showing. With an interval of 6, a
    // stored 5 becomes 6, the ad shows and 0 is stored.
    if (visits % kInterstitialEvery == 0) {
        iosFunctions::getInstance()->showInterstitial();
        visits = 0;
    }
    PlayerProgress::setGarageEntries(visits);

    DataShared* shared = DataShared::getInstance();
    shared->getJsonFile();
    iosFunctions::getInstance()->loadADS();
    SonoAudioEngine::getInstance()->playMusic("GamePlay", true, 1.0f);
    Analytics::getInstance()->logScreen("CarSelect");
    Analytics::getInstance()->setScreenName("Car\xd9\x80Select", "SceneCar");
    Analytics::getInstance()->setUserProperty("user_language", format("lang_%i", shared->languageId));

    // The visit count, the music and the screen events above are done even when the level fails to
    // load. A failure returns before the schedule and the report providers are set up.
    if (!LHScene::initWithContentOfFile(path)) return false;
    setTag(kSceneTag);

    showArrivalCover(this);
    buildBanner();
    buildDisplayCar();
    buildCarList();
    buildCorner();
    schedule([this](float dt) { update4Sec(dt); }, 1.0f / 60.0f, "update4Sec");
    s_reporting = this;
    LaunchReport::getInstance()->setProvider("garage", [this] { return report(); });
    // This lambda captures nothing, so unlike the garage provider it may outlive the scene.
    LaunchReport::getInstance()->setProvider("buttons", [] { return FocusNavigator::report(); });
    return true;
}

// Everything is placed on the scene passed in, not on this one's members. Without a UI node there
// is nothing to cover and the method returns.
void SceneCar::showArrivalCover(LHScene* scene) {
    eng::Node* ui = scene->getUINode();
    if (!ui) return;
    const eng::Size size = scene->getContentSize();
    const float W = size.width, H = size.height;
    const int lang = DataShared::getInstance()->languageId;
    // Languages 5 and 8 to 13 may have their own logo frames, but each frame is still probed, so a
    // missing one falls back to the common picture. Language 8 asks for "LogoN-1-8" and
    // "LogoN-2-8".
    const bool ownLogo = lang == 5 || (lang >= 8 && lang <= 13);
    eng::Sprite* cover = frameSprite("MPBG2");
    eng::Sprite* logo = frameSprite(ownLogo && frameExists(format("LogoN-1-%i", lang)) ? format("LogoN-1-%i", lang) : "LogoN-1");
    eng::Sprite* title = frameSprite(ownLogo && frameExists(format("LogoN-2-%i", lang)) ? format("LogoN-2-%i", lang) : "Nitro17");
    const eng::Size cs = cover->getContentSize();
    // Taking the larger ratio fills the screen on both axes and lets the picture run over on one.
    // A 1000 by 500 cover on a 1200 by 800 screen gets max(1.2, 1.6) = 1.6, so it is drawn 1600 by
    // 800. The size test avoids dividing by zero.
    if (cs.width > 0 && cs.height > 0) cover->setScale(std::max(W / cs.width, H / cs.height));
    cover->setPosition(W / 2, H / 2);
    logo->setPosition(W / 2, H / 2);
    title->setPosition(W / 2, H / 2 - logo->getContentSize().height / 3);
    ui->addChild(cover, 1000);
    ui->addChild(logo, 1001);
    ui->addChild(title, 1001);
    // Each node removes itself once it is transparent, so nothing is left at these high z-orders
    // above the buttons.
    for (eng::Node* n : {static_cast<eng::Node*>(cover), static_cast<eng::Node*>(logo), static_cast<eng::Node*>(title)})
        n->runAction(eng::Sequence::create(eng::FadeTo::create(0.2f, 0), eng::RemoveSelf::create()));
}

// Turns the sprites the level holds under "Banner" into buttons and connects their handlers. A
// missing banner is logged and ends the method; a missing sprite skips just its own button, which
// is why later code tests each pointer.
void SceneCar::buildBanner() {
    const eng::Size size = getContentSize();
    const float W = size.width;
    banner = childNamed(getUINode(), "Banner");
    if (!banner) {
        eng::log("SceneCar: the level has no \"Banner\"");
        return;
    }
    const float bh = banner->getContentSize().height;
    // Where deviceIphoneX() holds, the banner sits higher: one 160 high goes to y 100 instead of
    // 80.
    banner->setPosition(W / 2, iosFunctions::getInstance()->deviceIphoneX() ? bh / 1.6f : bh / 2);

    buyButton = convert(childNamed(banner, "BUYC"));
    secondButton = convert(childNamed(banner, "BUYC1"));
    playButton = convert(childNamed(banner, "Play"));
    multiButton = convert(childNamed(banner, "MultiP"));
    if (buyButton) {
        buyButton->setName("BUYC");
        buyButton->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // Kept because the mission offer moves this button to the middle of the screen;
        // showBuyButtons() puts it back before it lays out the next offer.
        buyButtonX = buyButton->getPositionX();
        buyButton->addTouchEventListener([this](eng::Ref* s, eng::ui::TouchEventType t) { buyCarCoins(s, t); });
    }
    if (secondButton) {
        secondButton->setName("BUYC1");
        secondButtonX = secondButton->getPositionX();
        secondButton->addTouchEventListener([this](eng::Ref* s, eng::ui::TouchEventType t) { playUI(s, t); });
    }
    const DataShared* shared = DataShared::getInstance();
    if (playButton) {
        playButton->setName("Play");
        playButton->addShine();
        playButton->addTouchEventListener([this](eng::Ref* s, eng::ui::TouchEventType t) { playUI(s, t); });
        const eng::Size ps = playButton->getContentSize();
        // The first outline goes by the saved selection. Once the list is built, setPlayLive()
        // sets it again for the car that is really centred.
        const bool ownedSelected = PlayerProgress::isCarOwned(PlayerProgress::selectedCarNumber());
        playLabel = PopupBase::languageLabel(PopupBase::text("singleP"), ps.width / 6.5f,
                                             ownedSelected ? kPlayOutline : kPlayOutlineOff);
        playLabel->setPosition(ps.width / 1.7f, ps.height / 1.7f);
        if (shared->languageId == 3) playLabel->setScale(0.8f);
        if (shared->languageId == 9) playLabel->setScale(0.75f);
        playButton->addChild(playLabel, 10);
    }
    if (multiButton) {
        multiButton->setName("MultiP");
        multiButton->loadTextureNormal("new-gui-export-5_0000_Layer-50", eng::ui::TextureResType::PLIST);
        multiButton->addTouchEventListener([this](eng::Ref* s, eng::ui::TouchEventType t) { PlayMPUI(s, t); });
        const eng::Size ms = multiButton->getContentSize();
        // Sized as the play text: the multiplayer frame is much wider than the play button.
        const float textWidth = playButton ? playButton->getContentSize().width : ms.width;
        multiLabel = PopupBase::languageLabel(PopupBase::text("mutliP"), textWidth / 6.5f, kMultiOutline);
        multiLabel->setPosition(ms.width / 1.7f, ms.height / 1.7f);
        multiButton->addChild(multiLabel, 10);
    }
    // Both offer buttons start hidden and disabled. showBuyButtons() turns on what a locked car
    // needs, and onListMoved() hides them again for an owned one.
    for (eng::ui::Button* b : {buyButton, secondButton}) {
        if (!b) continue;
        b->setVisible(false);
        b->setEnabled(false);
    }
    if (eng::ui::Button* ep = convert(childNamed(banner, "EvPlay"))) {
        ep->setName("EvPlay");
        ep->addTouchEventListener([this](eng::Ref* s, eng::ui::TouchEventType t) { showEP(s, t); });
    }
    if (eng::ui::Button* shop = convert(childNamed(banner, "Shop"))) {
        shop->setName("Shop");
        shop->addTouchEventListener([this](eng::Ref* s, eng::ui::TouchEventType t) { ShopeUI(s, t); });
        // The badge is added only until the shop has been opened from here once; ShopeUI() saves
        // that flag and takes the badge away.
        if (!PlayerProgress::shopOpenedFromGarage() && frameExists("Tajoob")) {
            const eng::Size ss = shop->getContentSize();
            eng::Sprite* badge = frameSprite("Tajoob");
            badge->setPosition(ss.width / 1.1f, ss.height / 1.3f);
            badge->setOpacity(0);
            shop->addChild(badge, 103);
            // Two actions run side by side: this one waits 1.6 seconds and fades the badge in,
            // while the next one pulses its scale between 1.0 and 1.14 in a 0.6 second cycle from
            // the start.
            badge->runAction(eng::Sequence::create(eng::DelayTime::create(1.6f), eng::FadeTo::create(0.3f, 255)));
            badge->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::ScaleTo::create(0.3f, 1.14f), eng::ScaleTo::create(0.3f, 1.0f))));
            shopBadge = badge;
        }
    }
}

// Takes the MainCar sprite out of the "Car-1" asset, wraps it in a CarObject and sends it round
// the world behind the list. When the asset or the sprite is missing, no display car is made and
// update4Sec() does nothing, but the blue tint is still added.
void SceneCar::buildDisplayCar() {
    const eng::Size size = getContentSize();
    const float W = size.width, H = size.height;
    auto* world = dynamic_cast<LHGameWorldNode*>(getGameWorldNode());
    if (!world) return;
    LHAsset* asset = LHAsset::createWithName("car", "Car-1.lhasset", world);
    auto* sprite = asset ? dynamic_cast<LHSprite*>(childNamed(asset, "MainCar")) : nullptr;
    if (sprite) {
        asset->setPosition(W / 2, H / 1.8f);
        // Worked out while the sprite still hangs under the asset, since the asset's own position
        // is part of where the sprite appears.
        const eng::Vec2 at = world->convertToNodeSpace(sprite->getParent()->convertToWorldSpace(sprite->getPosition()));
        // Holds a reference while the sprite has no parent; without it, removing the sprite could
        // free it before addChild().
        eng::RefPtr<LHSprite> keep(sprite);
        sprite->removeFromParentAndCleanup(false);
        world->addChild(sprite, 1);
        sprite->setPosition(at);
        displayCar = CarObject::create();
        displayCar->setTypeOfCar(1, sprite);
        // Box2D sensors report contacts but do not push, so the car passes through whatever it
        // meets while didBeginContact() can still hear of it.
        if (b2Body* body = displayCar->getBody())
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(true);
        // A loop of three legs of 10 seconds each: to the middle of the screen, out beyond the top
        // right corner, and back to the origin.
        sprite->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveTo::create(10.0f, eng::Vec2(W / 2, H / 2)), eng::MoveTo::create(10.0f, eng::Vec2(W * 1.4f, H * 1.4f)),
            eng::MoveTo::create(10.0f, eng::Vec2(0, 0)))));
        background = ObjectBG::create(world, displayCar.get());
    } else {
        eng::log("SceneCar: Car-1 has no MainCar sprite");
    }
    // When MainCar was found it is already a child of the world, so this removes only the rest of
    // the asset.
    if (asset) asset->removeFromParent();
    // The tint is four screens wide and high and starts 1.5 screens before the origin, so for a
    // width of 1000 it spans -1500 to 2500. Its z-order of 100 lies above the car at 1 and below
    // the list at 200.
    world->addChild(eng::LayerColor::create(eng::Color4B(0, 52, 113, 178), W * 4, H * 4), 100);
    world->getChildren().back()->setPosition(-W * 1.5f, -H * 1.5f);
}

// Builds the list item of car c: its picture, a name plate, and below that either the level badge
// with the garage sign or a lock. c counts from 1 and is stored as the button's tag, from which
// onListMoved(), centreChanged() and goGarage() read the car number.
eng::ui::Button* SceneCar::makeCarButton(int c) {
    const int s = PlayerProgress::selectedSkinNumber(c);
    const int level = PlayerProgress::carLevel(c, s);
    std::string frame = format("CarS-%i-%i", c, s);
    // The saved skin may have no frame, so skin 1 stands in for it.
    if (!frameExists(frame)) frame = format("CarS-%i-%i", c, 1);
    eng::ui::Button* button = eng::ui::Button::create(frame, "", "", eng::ui::TextureResType::PLIST);
    // An empty button still fills the car's place. Leaving it out would shift the later cars, and
    // the scrolling code counts on car c being item c - 1.
    if (!button) button = eng::ui::Button::create();
    button->setName(format("Car%i", c));
    button->setTag(c);
    button->setPressedActionEnabled(false);
    // The resting scale. centreChanged() grows the centred item to 1.0 and shrinks the one before
    // it back to this value.
    button->setScale(0.9f);
    button->setLocalZOrder(10);
    button->addTouchEventListener([this](eng::Ref* sender, eng::ui::TouchEventType t) { goGarage(sender, t); });
    const eng::Size bs = button->getContentSize();
    const int lang = DataShared::getInstance()->languageId;

    // Gold is asked before blue here, for the outline and for the lock mark, so a car that
    // answered to both would look gold throughout.
    const char* plateFrame = GarageTables::hasGoldPlate(c)   ? "new-gui-export-6_0007_Layer-49"
                             : GarageTables::hasBluePlate(c) ? "new-gui-export-6_0000_Layer-58"
                                                             : "new-gui-export_0019_Layer-14";
    eng::Sprite* plate = frameSprite(plateFrame);
    plate->setPosition(bs.width / 2, bs.height / 3);
    button->addChild(plate, 10);
    const eng::Size ps = plate->getContentSize();
    const eng::Color4B nameOutline = GarageTables::hasGoldPlate(c)   ? eng::Color4B(216, 68, 22, 255)
                                     : GarageTables::hasBluePlate(c) ? eng::Color4B(8, 103, 184, 255)
                                                                     : kMultiOutline;

    if (PlayerProgress::isCarOwned(c)) {
        eng::Sprite* badge = frameSprite("new-gui-export_0000_Layer-82");
        // Hangs the badge right under the plate: the plate's centre less half of each height. With
        // a button 300 high, a plate of 60 and a badge of 40 that is 100 - 30 - 20 = 50.
        badge->setPosition(bs.width / 2, bs.height / 3 - ps.height / 2 - badge->getContentSize().height / 2);
        button->addChild(badge, 11);
        const eng::Size ls = badge->getContentSize();
        // The stored level counts from 0 and the text from 1, so a new car at 0 reads as level 1.
        eng::Label* levelText = PopupBase::languageLabel(PopupBase::text("CarLevel") + format(" %i", level + 1), ls.width / 6, kBlack);
        levelText->setPosition(ls.width / 2, ls.height / 2);
        if (lang != 12) {
            // Shrinks the text in steps of 0.05 until it fits. On a badge 140 wide the limit is
            // 100, so a text 120 wide stops at 0.8, which gives 96. The lower bound on scale ends
            // the loop for a text that would not fit anyway.
            float scale = 1.0f;
            while (levelText->getContentSize().width * scale > ls.width / 1.4f && scale > 0.1f) scale -= 0.05f;
            levelText->setScale(scale);
        }
        badge->addChild(levelText);
        eng::Sprite* garage = frameSprite("upgrade-ui12");
        garage->setPosition(ls.width / 2, -garage->getContentSize().height / 2);
        badge->addChild(garage);
        eng::Label* garageText = PopupBase::languageLabel(PopupBase::text("Garage"), ls.width / 6, kBlack);
        garageText->setPosition(garage->getContentSize().width / 2, garage->getContentSize().height / 2);
        if (lang == 7) garageText->setScale(0.85f);
        if (lang == 13) garageText->setScale(0.9f);
        garage->addChild(garageText);
    } else {
        eng::Sprite* lock = frameSprite("new-gui-export_0001_Layer-81");
        lock->setPosition(bs.width / 2, bs.height / 3 - ps.height / 2 - lock->getContentSize().height / 2);
        button->addChild(lock, 11);
        button->setColor(kLocked);
        if (GarageTables::hasGoldPlate(c) || GarageTables::hasBluePlate(c)) {
            eng::Sprite* mark = frameSprite(GarageTables::hasGoldPlate(c) ? "goldLock" : "goldBl");
            mark->setPosition(lock->getContentSize().width / 2, lock->getContentSize().height / 2);
            lock->addChild(mark);
        }
    }
    eng::Label* name = PopupBase::languageLabel(PopupBase::text(format("carName%i", c)), ps.width * 0.125f, nameOutline);
    name->setPosition(ps.width / 2, ps.height / 1.5f);
    plate->addChild(name);
    return button;
}

// Adds one button per car in number order, so car c is item c - 1. selectedCar(), unclockCar(),
// LiftUI() and RightUI() all depend on that order.
void SceneCar::buildCarList() {
    const eng::Size size = getContentSize();
    const float W = size.width, H = size.height;
    eng::Node* world = getGameWorldNode();
    if (!world) return;
    carList = eng::ui::ListView::create();
    carList->setDirection(eng::ui::ScrollView::Direction::HORIZONTAL);
    carList->setMagneticType(eng::ui::ListView::MagneticType::CENTER);
    carList->setBounceEnabled(true);
    carList->setScrollBarEnabled(true);
    carList->setContentSize(eng::Size(W, H * 1.5f));
    carList->setItemsMargin(55);
    carList->setGravity(eng::ui::ListView::Gravity::CENTER_VERTICAL);
    carList->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    carList->setPosition(W / 2, H / 1.6f);
    carList->setName("CarList");
    world->addChild(carList, 200);
    if (eng::Node* bg = childNamed(world, "BG")) {
        eng::RefPtr<eng::Node> keep(bg);
        // Converted before BG leaves its parent, for the same reason as the display car, and keep
        // holds it in between.
        const eng::Vec2 at = carList->convertToNodeSpace(bg->getParent()->convertToWorldSpace(bg->getPosition()));
        bg->removeFromParentAndCleanup(false);
        // The qualified call runs Node's own addChild(), whatever the list overrides, so BG
        // becomes a plain child behind the list's content and not one of its items.
        carList->eng::Node::addChild(bg, -1);
        bg->setPosition(at);
    }
    int owned = 0;
    for (int c = 1; c <= GarageTables::kCarCount; ++c) {
        carList->pushBackCustomItem(makeCarButton(c));
        if (PlayerProgress::isCarOwned(c)) ++owned;
    }
    // This property is only a flag that turns to "1" at 20 owned cars; the next one carries the
    // exact count, such as "cars_7".
    Analytics::getInstance()->setUserProperty("user_cars_owned", owned >= 20 ? "1" : "0");
    Analytics::getInstance()->setUserProperty("user_owned_cars_total", format("cars_%i", owned));
    carList->addEventListener([this](eng::Ref*, eng::ui::ScrollView::EventType type) {
        if (type == eng::ui::ScrollView::EventType::CONTAINER_MOVED) onListMoved();
    });
    // Lays the items out now, so that the jump and the search for the centre item below work with
    // final positions.
    carList->forceDoLayout();
    int selected = PlayerProgress::selectedCar();
    // A saved index outside the list falls back to the first car, which also keeps a negative
    // number out of the cast to size_t.
    if (selected < 0 || selected >= GarageTables::kCarCount) selected = 0;
    carList->jumpToItem(static_cast<size_t>(selected), eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f, 0.5f));
    // Called directly so that a car is centred and the banner is set from the start, even if the
    // jump raises no move event. A second call for the same item does no harm, because
    // centreChanged() runs only on a change.
    onListMoved();
}

void SceneCar::buildCorner() {
    const eng::Size size = getContentSize();
    const float W = size.width, H = size.height;
    eng::Node* ui = getUINode();
    if (!ui) return;
    const bool tall = iosFunctions::getInstance()->deviceIphoneX();
    // Places a button by a multiple of its own width, counted from the right edge when x is
    // negative and from the left otherwise. With a screen 1000 wide and a button of 130, -1/1.3
    // gives 900 and 1/1.8 gives about 72. The result is null when the button cannot be made.
    auto corner = [&](const char* frame, const char* name, float x, std::function<void(eng::Ref*, eng::ui::TouchEventType)> fn) {
        eng::ui::Button* b = eng::ui::Button::create(frame, "", "", eng::ui::TextureResType::PLIST);
        if (!b) return static_cast<eng::ui::Button*>(nullptr);
        const eng::Size bs = b->getContentSize();
        b->setName(name);
        b->setPosition(eng::Vec2(x < 0 ? W + x * bs.width : x * bs.width, tall ? H - bs.height * 1.35f : H - bs.height / 1.5f));
        b->addTouchEventListener(fn);
        ui->addChild(b, 20);
        return b;
    };
    corner("GUI-export_0034_Layer-42", "Settings", -1.0f / 1.3f,
           [this](eng::Ref* s, eng::ui::TouchEventType t) { SettingsUI(s, t); });
    corner("new-gui-export-6_0002_Layer-70", "Leaderboard", -2.1f,
           [this](eng::Ref* s, eng::ui::TouchEventType t) { showLeaderboard(s, t); });
    if (eng::ui::Button* coinsButton = corner("CoinAdd", "CoinAdd", 1.0f / 1.8f,
                                              [this](eng::Ref* s, eng::ui::TouchEventType t) { CoinsUI(s, t); })) {
        // Replaces the y that corner() chose, so the coin button keeps the same distance from the
        // top on tall screens as well.
        coinsButton->setPositionY(H - coinsButton->getContentSize().height / 1.5f);
        const eng::Size cs = coinsButton->getContentSize();
        coinLabel = eng::Label::createWithTTF("0", DataShared::getInstance()->fontFile, cs.width / 5);
        // If the font gives no label, a default one takes its place, so the lines below always
        // have a label to work on.
        if (!coinLabel) coinLabel = eng::Label::create();
        coinLabel->setColor(eng::Color3B(0, 0, 0));
        coinsButton->addChild(coinLabel, 5);
    }
    refreshCoins();
}

// --- Guards ---

bool SceneCar::setSoundsButton(eng::ui::TouchEventType type) {
    // Accepts only a finished tap while the buttons are not blocked, and only then makes the
    // click. Callers test getisCovered() before calling, so a tap on a covered scene stays silent.
    if (type != eng::ui::TouchEventType::ENDED || buttonsBlocked) return false;
    SonoAudioEngine::getInstance()->playEffect("sounds/Click.caf", false, 1.0f);
    iosFunctions::getInstance()->Peek();
    return true;
}

bool SceneCar::playGuard(eng::ui::TouchEventType type) {
    // The play button has to be visible but not enabled. That difference matters: for a locked car
    // setPlayLive(false) disables it, yet the list and the buy button must still react.
    if (!playButton || !playButton->isVisible() || getisCovered()) return false;
    return setSoundsButton(type);
}

// --- Selection ---

void SceneCar::onListMoved() {
    // Runs on each move of the list's container, so many times in one scroll. The state below is
    // simply set again each time, while sound and animation are left to centreChanged().
    if (!carList) return;
    auto* item = dynamic_cast<eng::ui::Button*>(carList->getCenterItemInCurrentView());
    if (!item) return;
    // Has to come before centredItem is replaced, because centreChanged() shrinks the old item
    // through that member.
    if (item != centredItem) centreChanged(item);
    centredItem = item;
    centredCar = item->getTag();
    if (!PlayerProgress::isCarOwned(centredCar)) {
        centredOwned = false;
        setPlayLive(false);
        showBuyButtons(centredCar);
    } else {
        for (eng::ui::Button* b : {buyButton, secondButton}) {
            if (!b) continue;
            b->setVisible(false);
            b->setEnabled(false);
        }
        setPlayLive(true);
        centredOwned = true;
        unlockKind = GarageTables::kNoOffer;
        // Centring an owned car is enough to select it. The setting counts from 0, so car 5 is
        // saved as 4; a locked car in the centre leaves the last owned choice in place.
        PlayerProgress::setSelectedCar(centredCar - 1);
    }
}

// Moves the highlight from the old item to the new one. The light sweep and the skin count are
// taken off the old item and rebuilt on the new one only if that car is owned.
void SceneCar::centreChanged(eng::ui::Button* item) {
    SonoAudioEngine::getInstance()->playEffect("sounds/select.caf", false, 1.0f);
    iosFunctions::getInstance()->Peek();
    // A quick scroll can reach an item whose last scaling is still running; stopping it first
    // keeps two scalings from working against each other.
    item->stopAllActions();
    item->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1.0f)));
    if (centredItem) {
        centredItem->stopAllActions();
        centredItem->runAction(eng::EaseBackIn::create(eng::ScaleTo::create(0.2f, 0.9f)));
    }
    if (shine) shine->removeFromParent();
    if (skinBadge) skinBadge->removeFromParent();
    // Reset here because the return below may leave without making new ones, and the next call
    // would then act on nodes that were already removed.
    shine = nullptr;
    skinBadge = nullptr;
    const int c = item->getTag();
    if (!PlayerProgress::isCarOwned(c)) return;
    const eng::Size is = item->getContentSize();
    // The car's own picture is the stencil, and the threshold of 0.8 lets the light show only over
    // its nearly opaque pixels, not over the empty part of the frame.
    auto* clip = eng::ClippingNode::create(frameSprite(item->getNormalFile()));
    clip->setAlphaThreshold(0.8f);
    clip->setTag(eng::ui::Button::kShineTag);
    clip->setPosition(is.width / 2, is.height / 2);
    eng::Sprite* sweep = frameSprite("shine");
    sweep->setPosition(0, -is.height / 2);
    clip->addChild(sweep);
    // The light rises 1.2 heights in 0.4 seconds, waits a second and jumps back by the same
    // amount, so it does not drift. On an item 200 high it goes from -100 to 140 and returns to
    // -100.
    sweep->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(0.4f, eng::Vec2(0, 1.2f * is.height)), eng::DelayTime::create(1.0f),
        eng::MoveBy::create(0.0f, eng::Vec2(0, -1.2f * is.height)))));
    item->addChild(clip, 5);
    shine = clip;
    int owned = 0, total = 0;
    countSkins(c, owned, total);
    eng::Sprite* badge = frameSprite("CarSkinN");
    badge->setPosition(is.width / 2, is.height / 1.1f);
    const eng::Size bs = badge->getContentSize();
    eng::Label* label = PopupBase::languageLabel(PopupBase::text("skins") + format(" %i/%i", owned, total), bs.width / 6, kBlack,
                                                 eng::Color3B(182, 67, 4));
    label->setPosition(bs.width / 2, bs.height / 2);
    badge->addChild(label);
    item->addChild(badge, 12);
    skinBadge = badge;
}

void SceneCar::setPlayLive(bool live) {
    if (playButton) {
        playButton->setEnabled(live);
        // The shine is made transparent and not removed, so it can come back as soon as an owned
        // car is centred.
        if (eng::Node* s = playButton->getChildByTag(eng::ui::Button::kShineTag)) s->setOpacity(live ? 255 : 0);
    }
    if (multiButton) multiButton->setEnabled(live);
    if (playLabel) playLabel->enableOutline(live ? kPlayOutline : kPlayOutlineOff, 3);
    if (multiLabel) multiLabel->enableOutline(live ? kMultiOutline : kMultiOutlineOff, 3);
}

void SceneCar::showBuyButtons(int car) {
    unlockKind = GarageTables::unlockKind(car);
    if (!buyButton || !secondButton) return;
    // Each offer starts from the same state, hidden, disabled and at the x read from the level, so
    // the cases below set only what differs. This matters because the method runs again on each
    // list move over a locked car.
    for (eng::ui::Button* b : {buyButton, secondButton}) {
        b->setVisible(false);
        b->setEnabled(false);
        b->removeChildByName("offer");
    }
    buyButton->setPositionX(buyButtonX);
    secondButton->setPositionX(secondButtonX);
    const DataShared* shared = DataShared::getInstance();
    // sizeRatio is a share of the button's width: on a button 240 wide, a price at 1/6 gets size
    // 40 and a mission text at 1/12 gets 20. The label's box is a little smaller than the button,
    // which keeps long texts inside it.
    auto offerText = [&](eng::ui::Button* b, const std::string& content, float sizeRatio) {
        const eng::Size bs = b->getContentSize();
        eng::Label* label = PopupBase::languageLabel(content, bs.width * sizeRatio, kBlack);
        label->setName("offer");
        label->setDimensions(bs.width / 1.1f, bs.height / 1.1f);
        label->setAlignment(eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
        label->setPosition(bs.width / 2, shared->fontFlag ? bs.height / 1.7f : bs.height / 2);
        b->addChild(label, 10);
        return label;
    };
    auto icon = [&](eng::ui::Button* b, const char* frame, float x, float y) {
        eng::Sprite* sprite = frameSprite(frame);
        sprite->setName("offer");
        sprite->setPosition(b->getContentSize().width * x, b->getContentSize().height * y);
        b->addChild(sprite, 9);
    };
    switch (unlockKind) {
        case GarageTables::kFreeReward:
            buyButton->loadTextureNormal("new-gui-export-6_0000_Layer-54-copy", eng::ui::TextureResType::PLIST);
            offerText(buyButton, PopupBase::text("free"), 0.25f);
            buyButton->setVisible(true);
            buyButton->setEnabled(true);
            break;
        case GarageTables::kWon:
            buyButton->loadTextureNormal("new-gui-export-6_0001_Layer-71-copy", eng::ui::TextureResType::PLIST);
            offerText(buyButton, PopupBase::text(format("MissionCar%i", car)), 1.0f / 12);
            // Shown but left disabled: the text tells how the car is won, and there is nothing to
            // buy. The mission case below does the same.
            buyButton->setVisible(true);
            break;
        case GarageTables::kCoins:
            // A coin car that is also available another way shows that plate on the second button,
            // which stays disabled as a sign, next to the price. Otherwise the price button stands
            // alone with its usual picture.
            if (GarageTables::showsAvailablePlate(car)) {
                secondButton->loadTextureNormal("new-gui-export-6_0016_Layer-62-copy-2", eng::ui::TextureResType::PLIST);
                icon(secondButton, "GUI-export-2_0012_Layer-157", 0.5f, 1.0f / 3.8f);
                offerText(secondButton, PopupBase::text("avilabTr"), 1.0f / 6);
                secondButton->setVisible(true);
                buyButton->loadTextureNormal("CoinsShopB", eng::ui::TextureResType::PLIST);
            } else {
                buyButton->loadTextureNormal("new-gui-export-5_0001_Layer-62-copy-2", eng::ui::TextureResType::PLIST);
            }
            offerText(buyButton, format("%i", GarageTables::carPrice(car)), 1.0f / 6);
            buyButton->setVisible(true);
            buyButton->setEnabled(true);
            break;
        case GarageTables::kMission:
            buyButton->loadTextureNormal("new-gui-export-6_0016_Layer-62-copy-2", eng::ui::TextureResType::PLIST);
            if (GarageTables::showsAvailablePlate(car)) {
                icon(buyButton, "GUI-export-2_0012_Layer-157", 0.5f, 1.0f / 3.8f);
                offerText(buyButton, PopupBase::text("avilabTr"), 1.0f / 6);
            } else {
                offerText(buyButton, PopupBase::text(format("MissionCar%i", car)), 1.0f / 12);
            }
            // Finds the middle of the screen in the banner's own coordinates by subtracting the
            // banner's left edge, which is its x less half its width. For a screen 1000 wide and a
            // banner of 800 at x 500 that is 500 - 500 + 400 = 400.
            buyButton->setPositionX(getContentSize().width / 2 - banner->getPositionX() + banner->getContentSize().width / 2);
            buyButton->setVisible(true);
            break;
        // Any other kind offers nothing, so both buttons stay hidden as set above.
        default:
            break;
    }
}

// --- Handlers ---

void SceneCar::goGarage(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (!playGuard(type)) return;
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (!button || !carList) return;
    // A tap on the centred car enters the garage if the car is owned and does nothing more if it
    // is locked. A tap on any other car only scrolls it to the centre, and onListMoved() takes
    // over from there.
    if (button == centredItem) {
        if (!PlayerProgress::isCarOwned(button->getTag())) return;
        PlayerProgress::setSelectedCar(button->getTag() - 1);
        restartGameGarage();
        return;
    }
    const long index = carList->getIndex(button);
    if (index >= 0) carList->scrollToItem(static_cast<size_t>(index), eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f, 0.5f));
}

void SceneCar::buyCarCoins(eng::Ref* sender, eng::ui::TouchEventType type) {
    (void)sender;
    // centredCar is below 1 when no item has been centred, and an owned car has nothing to sell,
    // so both end here.
    if (!playGuard(type) || centredOwned || centredCar < 1) return;
    const int c = centredCar;
    // A free car is not granted here; the popup is opened for it and this handler writes nothing.
    if (unlockKind == GarageTables::kFreeReward) {
        GameFreeMess::open(this, c, 1);
        return;
    }
    if (unlockKind != GarageTables::kCoins) return;
    const int price = GarageTables::carPrice(c);
    // Ownership and selection are written inside the grant so that they are stored together with
    // the new balance. When buy() refuses, the lambda has not run and the coin shop opens instead.
    const bool bought = Purchase::buy(price, "car_unlock", [c] {
        PlayerProgress::setCarOwned(c, true);
        PlayerProgress::setSelectedCar(c - 1);
    });
    if (!bought) {
        GameCoinsShop::open(this);
        return;
    }
    refreshCoins();
    // Shows the car as owned before restartGameGarage() blocks the buttons and starts the way to
    // the upgrade scene.
    unclockCar(c);
    restartGameGarage();
    Analytics::getInstance()->logEvent("car_unlocked", {{"car_id", format("%i.1", c)}});
}

void SceneCar::unclockCar(int car) {
    // Only brings the screen in line with a car that the caller has already recorded as owned;
    // ownership is not written here.
    if (centredItem) centredItem->setEnabled(true);
    centredOwned = true;
    setPlayLive(true);
    // Car numbers start at 1 and items at 0, so the range test keeps car - 1 inside the list.
    if (carList && car >= 1 && car <= GarageTables::kCarCount)
        carList->jumpToItem(static_cast<size_t>(car - 1), eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f, 0.5f));
}

void SceneCar::playUI(eng::Ref* sender, eng::ui::TouchEventType type) {
    (void)sender;
    if (!playGuard(type) || !centredOwned) return;
    restartGame();
}

void SceneCar::PlayMPUI(eng::Ref* sender, eng::ui::TouchEventType type) {
    (void)sender;
    if (!multiButton || !multiButton->isVisible() || getisCovered() || !setSoundsButton(type) || !centredOwned) return;
    // The two versions must be equal, so a remote number that is higher or lower than this build's
    // brings up the update message and no search starts.
    if (DataShared::getInstance()->remoteVersion != kBuildVersion) {
        eng::Device::showMessageBox(PopupBase::text("Update"), PopupBase::text("UpdateMess"));
        return;
    }
    PlayServicesPlugin* plugin = PlayServicesPlugin::getInstance();
    // Signing in uses up this tap; the player has to tap again to start a search.
    if (!plugin->isSignedIn()) {
        plugin->signin();
        return;
    }
    MatchSearch::startWithSavedLoadout(this);
    // Tells the destructor that this scene may be the GCBridge listener and has to unhook itself
    // if it still is.
    searching = true;
    buttonsBlocked = true;
    runAction(eng::Sequence::create(eng::DelayTime::create(3.0f), eng::CallFunc::create([this] { tourTouchBack(); })));
}

void SceneCar::matchStarted() {
    // Set here as well as in PlayMPUI(), so taps are refused from now on whatever has happened to
    // the flag since the search began.
    buttonsBlocked = true;
    eng::Node* ui = getUINode();
    if (!ui) return;
    const eng::Size size = getContentSize();
    eng::Sprite* versus = frameSprite("MPBG");
    versus->setName("Versus");
    versus->setPosition(size.width / 2, size.height / 2);
    versus->setOpacity(0);
    ui->addChild(versus, 1000);
    eng::Sprite* vs = frameSprite("vs");
    vs->setPosition(versus->getContentSize().width / 2, versus->getContentSize().height / 2);
    vs->setOpacity(0);
    versus->addChild(vs);
    // The background takes the first 0.5 seconds to fade in and "vs" the next 0.5. The race is
    // created at 2.0 seconds, so the full picture stands for one second.
    vs->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeTo::create(0.5f, 255)));
    SonoAudioEngine::getInstance()->playEffect("sounds/Loading1.caf", false, 1.0f);
    // The versus screen shows, then the race (whose own versus screen fades away); a race
    // that cannot load gives the garage back.
    versus->runAction(eng::Sequence::create(eng::FadeTo::create(0.5f, 255), eng::DelayTime::create(1.5f),
                                            eng::CallFunc::create([this] {
                                                if (SceneGameMP* race = SceneGameMP::createScene())
                                                    eng::Director::getInstance()->replaceScene(race);
                                                else
                                                    tourTouchBack();
                                            }),
                                            eng::RemoveSelf::create()));
}

void SceneCar::SettingsUI(eng::Ref* sender, eng::ui::TouchEventType type) {
    (void)sender;
    if (getisCovered() || !setSoundsButton(type)) return;
    GameSettings::open(this);
}

void SceneCar::CoinsUI(eng::Ref* sender, eng::ui::TouchEventType type) {
    (void)sender;
    if (getisCovered() || !setSoundsButton(type)) return;
    GameCoinsShop::open(this);
}

void SceneCar::ShopeUI(eng::Ref* sender, eng::ui::TouchEventType type) {
    (void)sender;
    if (getisCovered() || !setSoundsButton(type)) return;
    PlayerProgress::setShopOpenedFromGarage(true);
    if (shopBadge) shopBadge->removeFromParent();
    // The shop button can be tapped again in the same visit, when the badge no longer exists.
    shopBadge = nullptr;
    GameShop::open(this);
}

void SceneCar::showLeaderboard(eng::Ref* sender, eng::ui::TouchEventType type) {
    (void)sender;
    if (getisCovered() || !setSoundsButton(type)) return;
    PlayServicesPlugin* plugin = PlayServicesPlugin::getInstance();
    if (plugin->isSignedIn()) plugin->showAllLeaderboards();
    else plugin->signin();
}

void SceneCar::showEP(eng::Ref* sender, eng::ui::TouchEventType type) {
    (void)sender;
    if (getisCovered() || !setSoundsButton(type)) return;
    iosFunctions::getInstance()->showEveryplay();
}

void SceneCar::LiftUI() {
    // The car before centredCar is item centredCar - 2: from car 5, item 3 is car 4. Car 1 has
    // none before it, and neither has the state with no centred car, so both stop here.
    if (!carList || getisCovered() || buttonsBlocked || centredCar < 2) return;
    carList->scrollToItem(static_cast<size_t>(centredCar - 2), eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f, 0.5f), 0.3f);
}

void SceneCar::RightUI() {
    // The item index of the next car equals the current car's number: from car 5, item 5 is car 6.
    // The last car stops here, so the list does not wrap round.
    if (!carList || getisCovered() || buttonsBlocked || centredCar < 1 || centredCar >= GarageTables::kCarCount) return;
    carList->scrollToItem(static_cast<size_t>(centredCar), eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f, 0.5f), 0.3f);
}

bool SceneCar::onFocusKey(FocusNavigator::Nav nav) {
    using Nav = FocusNavigator::Nav;
    // The result says whether the key is one of these four, not whether the list moved: Left on
    // the first car still returns true.
    if (nav == Nav::Left || nav == Nav::PreviousItem) {
        LiftUI();
        return true;
    }
    if (nav == Nav::Right || nav == Nav::NextItem) {
        RightUI();
        return true;
    }
    return false;
}

// --- Frames, keys, contacts ---

void SceneCar::update4Sec(float dt) {
    (void)dt;
    // Called at the 1/60 second interval set in initWithContentOfFile(), whatever the name
    // suggests. There is no car to drive when buildDisplayCar() could not make one.
    if (!displayCar) return;
    displayCar->updateCar(0.0f);
    displayCar->setTurn(true);
}

void SceneCar::onEnter() {
    // The base class enters first, so the navigator is told of a scene that has already been
    // entered.
    LHScene::onEnter();
    FocusNavigator::getInstance()->sceneEntered(this);
}

void SceneCar::onExit() {
    // Listeners tied to this scene are dropped before the base class leaves, so no event reaches
    // it on the way out.
    getEventDispatcher()->removeEventListenersForTarget(this);
    LHScene::onExit();
}

void SceneCar::onKeyReleased(int keyCode) {
    // Any key code other than Home ends the game while nothing covers the scene. No further
    // filtering is done here, so it is up to the caller which keys arrive.
    if (keyCode == static_cast<int>(eng::EventKeyboard::KeyCode::Home) || getisCovered()) return;
    eng::Director::getInstance()->end();
}

void SceneCar::didBeginContact(LHContactInfo* info) {
    if (!info) return;
    eng::Node* police = nullptr;
    eng::Node* other = nullptr;
    // A contact can name its two nodes in either order, so both are tried; afterwards police is
    // the node tagged "FOLCK" and other is the one it met.
    if (hasTag(info->nodeA, "FOLCK")) police = info->nodeA, other = info->nodeB;
    else if (hasTag(info->nodeB, "FOLCK")) police = info->nodeB, other = info->nodeA;
    if (!police || !(hasTag(other, "CAR") || hasTag(other, "CRASH") || hasTag(other, "PCRASH"))) return;
    auto* flock = dynamic_cast<ObjectFlock*>(police);
    // Tag 999 is set below on the first hit, so further contacts before the node is gone do not
    // shatter it again.
    if (!flock || flock->getTag() == 999) return;
    if (eng::ParticleSystem* poof = eng::ParticleSystem::create("data/Poof.plist")) {
        poof->setPosition(info->contactPoint);
        // The cloud is drawn at the car's own z-order, or at 0 when there is no car sprite.
        const int z = displayCar && displayCar->getCarSprite() ? displayCar->getCarSprite()->getLocalZOrder() : 0;
        if (police->getParent()) police->getParent()->addChild(poof, z);
    }
    eng::Vec2 point = info->contactPoint;
    flock->createShatterEffect(point);
    flock->setTag(999);
    // A contact callback can come from inside the physics step, where Box2D does not allow bodies
    // to be destroyed. The zero delay leaves the removal to a later action update.
    flock->runAction(eng::Sequence::create(eng::DelayTime::create(0.0f), eng::RemoveSelf::create()));
}

LHNodeCreator SceneCar::createNodeObjectForSubclassWithName(const std::string& subclassType, const std::string& nodeType) {
    (void)nodeType;
    // Only the subclass name decides which creator is used, looked up in the kPolice set.
    return GameNodeClasses::creatorFor(subclassType, GameNodeClasses::kPolice);
}

CarObject* SceneCar::getPlayerCar() { return displayCar.get(); }

// --- Leaving ---

void SceneCar::leaveThroughOverlay(bool toUpgrade) {
    // The first call wins. Later ones return here, as does a call made while a match search has
    // the buttons blocked, so two scene changes cannot be queued.
    if (buttonsBlocked) return;
    buttonsBlocked = true;
    TransitionOverlay::show(this, 1000, getContentSize(), nullptr);
    // The lambda captures only toUpgrade, which works because both replace methods are called
    // without an object; they have to stay static.
    runAction(eng::Sequence::create(eng::DelayTime::create(1.3f), eng::CallFunc::create([toUpgrade] {
        if (toUpgrade) replaceSceneGarage();
        else replaceScene();
    })));
}

void SceneCar::restartGame() { leaveThroughOverlay(false); }
void SceneCar::restartGameGarage() { leaveThroughOverlay(true); }

void SceneCar::replaceScene() {
    // createScene() can return null. Then no fade is started and the garage remains the running
    // scene.
    if (SceneGame* next = SceneGame::createScene())
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, next, eng::Color3B(0, 0, 0)));
}

void SceneCar::replaceSceneGarage() {
    if (SceneUpgrade* next = SceneUpgrade::createScene())
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, next, eng::Color3B(0, 0, 0)));
}

// --- Balance ---

void SceneCar::refreshCoins() { showCoins(PlayerProgress::coins()); }

void SceneCar::showCoins(int value) {
    // Stored before the label is tested, because report() reads it even when there is no label.
    // The caller chooses the value, so it can differ from the saved balance until refreshCoins()
    // runs.
    coins = value;
    if (!coinLabel) return;
    coinLabel->setString(format("%i", coins));
    // Placed again after each change, since the label's size follows the number of digits.
    CoinDisplay::placeOnPill(coinLabel, coinLabel->getParent());
}

ReportObject SceneCar::report() const {
    ReportObject garage;
    // Both car numbers count from 1. They differ while a locked car is centred, because
    // onListMoved() saves only owned cars as selected.
    garage.add("centredCar", centredCar).add("selectedCar", PlayerProgress::selectedCarNumber()).add("coins", coins);
    return garage;
}
