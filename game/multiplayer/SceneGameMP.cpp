/*
 * Runs a race between the local car and an opponent whose position comes over the network. Loading
 * builds the map, the versus screen and the HUD; the cars are placed in the first frame after the
 * bridge reports that the match began. From then on each frame reads the touches, applies the
 * opponent's latest motion, sends our own and, once the countdown is at 0, drives the local car.
 * Contacts turn into coins or laps, which both sides exchange as one count through GCBridge.
 * `raceOver` is set before a result is shown and is not cleared here, so later endings are
 * ignored.
 */
#include "game/multiplayer/SceneGameMP.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <box2d/box2d.h>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/TransitionFade.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "game/app/GameClock.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/TransitionOverlay.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"
#include "game/garage/SceneCar.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHSprite.h"
#include "game/levels/physics/LHContactInfo.h"
#include "game/levels/physics/LHJointNode.h"
#include "game/levels/physics/LHPhysicsProtocol.h"
#include "game/multiplayer/GCBridge.h"
#include "game/multiplayer/ObjectTerrainMP.h"
#include "game/popups/GamePause.h"
#include "game/run/CameraObject.h"
#include "game/run/CarObject.h"
#include "game/run/GameNodeClasses.h"
#include "game/run/ObjectBG.h"
#include "game/run/SceneNodes.h"
#include "platform/Analytics.h"
#include "platform/PlayServicesPlugin.h"

namespace {

constexpr const char* kTag = "SceneGameMP";
// Highest car number placeCar() accepts; it replaces a number outside 1–33 by 1.
constexpr int kCarCount = 33;
const eng::Color3B kRed(197, 32, 25);
const eng::Color3B kGreen(42, 193, 67);
const eng::Color3B kLevelGreen(68, 216, 22);
const eng::Color3B kBannerBlue(42, 88, 206);
const eng::Color4B kWhite4(255, 255, 255, 255);
const eng::Color4B kBlack4(0, 0, 0, 255);

using N = SceneNodes;

eng::Label* outlined(const std::string& content, float size) {
    eng::Label* label = N::ttf(content, size);
    label->setTextColor(kWhite4);
    label->enableOutline(kBlack4, 3);
    return label;
}

// The frames prefix1 … prefixN at `delay` each, looping; null when none is in the cache.
eng::Action* loopFrames(const std::string& prefix, int first, int last, float delay) {
    eng::Animation* animation = eng::Animation::create();
    // Lets the frames run backwards as well. For 7 to 1 the step is -1 and the loop stops at 0, so
    // frame 1 is still included.
    const int step = first <= last ? 1 : -1;
    for (int i = first; i != last + step; i += step) animation->addSpriteFrameWithName(prefix + std::to_string(i));
    if (animation->getFrames().empty()) return nullptr;
    animation->setDelayPerUnit(delay);
    return eng::RepeatForever::create(eng::Animate::create(animation));
}

eng::Sprite* loadingWire() {
    eng::Sprite* wire = N::frameSprite("LoadingWir-7");
    if (eng::Action* loop = loopFrames("LoadingWir-", 7, 1, 0.1f)) wire->runAction(loop);
    return wire;
}

// The opacity is set to 0 at once, as the node would otherwise be visible during the delay and
// then vanish when the fade starts.
void fadeInLater(eng::Node* node, float delay, float seconds) {
    node->setOpacity(0);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeIn::create(seconds)));
}

// Calendar time for the trace samples. It can jump when the device's clock is set, so it is not
// fit for measuring durations.
long long wallMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// --- Creation ---

SceneGameMP* SceneGameMP::createScene() {
    auto* scene = new SceneGameMP();
    scene->setTag(kSceneTag);
    return SceneNodes::loadScene(scene, kLevelFile);
}

SceneGameMP::SceneGameMP() {
    wordsOn = PlayerProgress::praiseWords();
    // The provider captures `this`, so it may be called only while the scene lives; the destructor
    // hands over a finished report under the same key.
    LaunchReport::getInstance()->setProvider("race", [this] { return report(); });
}

SceneGameMP::~SceneGameMP() {
    LaunchReport::getInstance()->setSnapshot("race", report());
    // Cleared only if it is still this scene, since a newer race may have registered itself before
    // this one is destroyed.
    if (GCBridge::getInstance()->getListener() == this) GCBridge::getInstance()->setListener(nullptr);
}

GCBridge* SceneGameMP::bridge() const { return GCBridge::getInstance(); }

LHNodeCreator SceneGameMP::createNodeObjectForSubclassWithName(const std::string& subclassType, const std::string&) {
    return GameNodeClasses::creatorFor(subclassType, GameNodeClasses::kNone);
}

// Builds all of the race except the cars, whose numbers and skins are read when the match has
// begun. Returns false when the level file or the race map does not load.
bool SceneGameMP::initWithContentOfFile(const std::string& path) {
    if (!LHScene::initWithContentOfFile(path)) return false;
    touchesArrayMP.clear();
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    getUINode()->setContentSize(size);
    getGameWorldNode()->setContentSize(size);

    eng::ui::Button* quit = N::frameButton("new-gui-export-5_0002_Layer-8");
    const eng::Size q = quit->getContentSize();
    quit->setPosition(eng::Vec2(W - q.width / 1.3f, H - q.height * 2.9f));
    // This button does not pause: pauseUI() gives up the race and counts it as lost. The pause
    // popup is reached through a released key.
    quit->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) { pauseUI(type); });
    getUINode()->addChild(quit, 5);

    buildVersusScreen();
    bridge()->setListener(this);
    if (auto* world = dynamic_cast<LHGameWorldNode*>(getGameWorldNode())) world->setisMP(true);
    if (!loadMap()) return false;

    iosFunctions::getInstance()->startRecording();
    Analytics::getInstance()->logScreen("Game MP");
    Analytics::getInstance()->setScreenName("Game_MP", "SceneGameMP");
    SonoAudioEngine::getInstance()->playMusic("GamePlay MP", true, 1.0f);

    timerHost = N::childNamed(getUINode(), "TextureBW");
    if (!timerHost) {
        // The countdown only needs a node to run its timer on.
        timerHost = eng::Node::create();
        getUINode()->addChild(timerHost);
    }
    timerHost->setPosition(W / 2.0f, H / 2.0f);
    // Hidden, because the node serves only to carry the repeating timer that updateF() starts on
    // it.
    timerHost->setOpacity(0);

    buildHud();
    // Goes 3, 2, 1, 0, one step a second. updateF() starts the timer at 3 and lets the car drive
    // at 0.
    countdown = 3;
    arrow = N::frameSprite("p2Arrow");
    arrow->setPosition(W / 2.0f, H / 2.0f);
    getUINode()->addChild(arrow, 6);
    countdownSprite = N::frameSprite("text-3");
    countdownSprite->setPosition(W / 2.0f, H / 1.5f);
    fadeInLater(countdownSprite, 0.3f, 0.4f);
    getUINode()->addChild(countdownSprite, 8);
    scheduleUpdateWithPriority(-1);  // before the game world steps
    return true;
}

// Loads the race map into the game world and derives the mode from its number; map 2 comes from
// MapMP2A.lhasset. The mode must be known before buildHud(), which shows laps or coins depending
// on it.
bool SceneGameMP::loadMap() {
    map_ = PlayerProgress::multiplayerMap();
    const std::string file = N::format("MapMP%iA.lhasset", map_);
    mapAsset = LHAsset::createWithName("car", file, getGameWorldNode());
    if (!mapAsset) {
        eng::logTagged(kTag, "race map %s does not load", file.c_str());
        return false;
    }
    mapAsset->setPosition(0.0f, 0.0f);
    mapAsset->setLocalZOrder(50);
    raceMode = RaceProgress::modeForMap(map_);
    if (eng::Node* back = N::childNamed(mapAsset, "Back")) {
        // Removing the node drops its parent's reference, so this one keeps it alive until it is
        // added to the world.
        eng::RefPtr<eng::Node> keep(back);
        // Worked out before the removal, because the conversion needs the old parent. The node
        // then appears at the same spot, but is drawn at order 3 of the world and no longer inside
        // the map at order 50.
        const eng::Vec2 at = getGameWorldNode()->convertToNodeSpace(back->getParent()->convertToWorldSpace(back->getPosition()));
        back->removeFromParentAndCleanup(false);
        back->setPosition(at);
        getGameWorldNode()->addChild(back, 3);
    }
    return true;
}

// Covers the scene with both players' characters and names while it starts. The pieces fade out
// over 1.5 seconds and remove themselves, so nothing else has to clean them up. Orders 1000 and
// 1001 keep them above the HUD.
void SceneGameMP::buildVersusScreen() {
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    GCBridge* b = bridge();
    eng::Sprite* backdrop = N::frameSprite("MPBG");
    const eng::Size bs = backdrop->getContentSize();
    backdrop->setPosition(W / 2.0f, H / 2.0f);
    // Stretches the backdrop to the whole screen, each axis by its own factor. The check avoids a
    // division by zero when the frame has no size.
    if (bs.width > 0 && bs.height > 0) backdrop->setScale(W / bs.width, H / bs.height);
    getUINode()->addChild(backdrop, 1000);
    const int myCh = PlayerProgress::selectedCharacter();
    struct Piece {
        eng::Node* node;
        eng::Vec2 at;
    };
    std::vector<Piece> pieces;
    eng::Sprite* vs = N::frameSprite("vs");
    pieces.push_back({vs, {W / 2.0f, H / 2.0f}});
    eng::Sprite* p1 = N::frameSprite("PPP1");
    // Character 0 has no picture of its own here and is shown as Char_1.
    p1->addChild(N::frameSprite(N::format("Char_%i", std::max(1, myCh))));
    pieces.push_back({p1, {W / 4.0f, H / 2.0f}});
    eng::Sprite* p2 = N::frameSprite("PPP2");
    p2->addChild(N::frameSprite(N::format("Char_%i", std::max(1, b->getPlayer2Ch()))));
    pieces.push_back({p2, {W * 0.75f, H / 2.0f}});
    eng::Label* n1 = outlined(b->getPlayer1Name(), H / 16.0f);
    pieces.push_back({n1, {W / 4.0f, H / 5.0f}});
    eng::Label* n2 = outlined(b->getPlayer2Name(), H / 16.0f);
    pieces.push_back({n2, {W * 0.75f, H / 5.0f}});
    for (const Piece& piece : pieces) {
        for (eng::Node* child : piece.node->getChildren())
            child->setPosition(piece.node->getContentSize().width / 2.0f, piece.node->getContentSize().height / 2.0f);
        piece.node->setPosition(piece.at);
        getUINode()->addChild(piece.node, 1001);
        piece.node->runAction(eng::Sequence::create(eng::FadeTo::create(1.5f, 0), eng::RemoveSelf::create()));
    }
    backdrop->runAction(eng::Sequence::create(eng::FadeTo::create(1.5f, 0), eng::RemoveSelf::create()));
}

void SceneGameMP::buildHud() {
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    GCBridge* b = bridge();
    const bool ownFont = DataShared::getInstance()->fontFlag;
    const bool racing = raceMode == RaceProgress::Mode::Racing;
    // Holds the character number, not a car number; it picks the small character icon in the left
    // panel.
    const int myCar = std::max(1, PlayerProgress::selectedCharacter());
    // Builds one player's panel. `count` is a reference to the member label, so that later count
    // changes can reach it. Positions are fractions of the panel's size, which lets both sides use
    // the same code.
    auto panel = [&](const char* frame, const eng::Vec2& anchor, float x, eng::Label*& count, float coinX, float iconX,
                     int character, const std::string& name) {
        eng::Sprite* p = N::frameSprite(frame);
        p->setAnchorPoint(anchor);
        p->setPosition(x, H / 1.05f);
        getUINode()->addChild(p, 7);
        const eng::Size ps = p->getContentSize();
        count = outlined(racing ? "0/2" : "0", ps.width / 5.0f);
        count->setPosition(ps.width / 2.0f, ownFont ? ps.height / 2.8f : ps.height / 2.5f);
        p->addChild(count);
        eng::Sprite* coin = N::frameSprite(racing ? "new-gui-export-4_0000_Layer-35" : "GUI_Coin");
        coin->setPosition(coinX * ps.width, ps.height / 4.0f);
        p->addChild(coin);
        eng::Sprite* icon = N::frameSprite(N::format("Char_%iS", std::max(1, character)));
        icon->setPosition(iconX * ps.width, ps.height / 4.0f);
        p->addChild(icon);
        eng::Label* label = outlined(name, ps.width * 0.125f);
        label->setPosition(ps.width / 2.0f, ps.height / 1.25f);
        p->addChild(label);
        return p;
    };
    // The two panels mirror each other. At a width of 300 the left one has its coin at 50 and the
    // character at 300, the right one its coin at 250 and the character at 0.
    leftPanel = panel("new-gui-export-2_0010_Layer-29", eng::Vec2(0.0f, 1.0f), 0.0f, myCountLabel, 1.0f / 6.0f, 1.0f, myCar,
                      b->getPlayer1Name());
    rightPanel = panel("new-gui-export-2_0009_Layer-30", eng::Vec2(1.0f, 1.0f), W, opponentCountLabel, 1.0f / 1.2f, 0.0f,
                       b->getPlayer2Ch(), b->getPlayer2Name());
    // Only a coin race runs against the clock. A lap race has no clock panel, which is why
    // countdownScheduler() checks both pointers before using them.
    if (!racing) {
        timeLeft = kCoinSeconds;
        clockPanel = N::frameSprite("new-gui-export-2_0008_Layer-31");
        const eng::Size cs = clockPanel->getContentSize();
        if (iosFunctions::getInstance()->deviceIphoneX()) {
            clockPanel->setPosition(W / 2.0f, H - cs.height * 1.5f);
            clockPanel->setScale(0.85f);
        } else {
            clockPanel->setPosition(W / 2.0f, H - cs.height / 1.5f);
        }
        clockLabel = outlined(getTimerTextForTime(timeLeft), cs.width / 5.0f);
        clockLabel->setPosition(cs.width / 2.0f, cs.height / 1.5f);
        clockPanel->addChild(clockLabel);
        getUINode()->addChild(clockPanel, 7);
    }
}

void SceneGameMP::onExit() {
    getEventDispatcher()->removeEventListenersForTarget(this);
    LHScene::onExit();
}

std::string SceneGameMP::getTimerTextForTime(int s) const {
    // 125 seconds become 2 and 5, shown as "2:05", or as "2m 5s" for language 1. Minutes wrap at
    // 60, so 3600 would show as "0:00".
    const int minutes = s / 60 % 60, seconds = s % 60;
    char out[32];
    if (DataShared::getInstance()->languageId == 1) std::snprintf(out, sizeof out, "%im %is", minutes, seconds);
    else std::snprintf(out, sizeof out, seconds > 9 ? "%i:%i" : "%i:0%i", minutes, seconds);
    return out;
}

// --- Cars ---

LHSprite* SceneGameMP::placeCar(int n, const std::string& start) {
    if (n < 1 || n > kCarCount) {
        eng::logTagged(kTag, "car %d does not exist; racing car 1", n);
        n = 1;
    }
    eng::Node* world = getGameWorldNode();
    LHAsset* asset = LHAsset::createWithName("car", N::format("Car-%i.lhasset", n), world);
    auto* sprite = asset ? dynamic_cast<LHSprite*>(asset->getChildNodeWithName("MainCar")) : nullptr;
    if (!sprite) {
        eng::logTagged(kTag, "Car-%d has no MainCar sprite", n);
        if (asset) asset->removeFromParent();
        return nullptr;
    }
    // Holds the sprite between leaving the asset and joining the world; without it the removal
    // could free it.
    eng::RefPtr<LHSprite> keep(sprite);
    sprite->removeFromParentAndCleanup(false);
    world->addChild(sprite);
    asset->removeFromParent();
    if (eng::Node* at = N::childNamed(world, start)) {
        // The start marker may sit inside the map asset, so its position goes through world
        // coordinates into those of the game world.
        sprite->setPosition(world->convertToNodeSpace(at->getParent()->convertToWorldSpace(at->getPosition())));
        sprite->setRotation(at->getRotation());
    } else {
        eng::logTagged(kTag, "the race has no start %s", start.c_str());
    }
    return sprite;
}

void SceneGameMP::placeCars() {
    // Set before anything can fail, so that a car that does not load is not tried again in each
    // frame.
    carsPlaced = true;
    GCBridge* b = bridge();
    // The host takes StartPlayer1 and the other player StartPlayer2. Each device places both cars
    // by this rule, so the two screens agree as long as exactly one side is host.
    const bool host = b->getIsHost();
    const int myCarNumber = PlayerProgress::selectedCarNumber();
    if (LHSprite* mine = placeCar(myCarNumber, host ? "StartPlayer1" : "StartPlayer2")) {
        localCar = CarObject::create();
        localCar->setTypeOfCar(myCarNumber, mine);
    }
    // A car number of 0 from the bridge is treated as car 1.
    const int theirs = b->getPlayer2Car() == 0 ? 1 : b->getPlayer2Car();
    if (LHSprite* other = placeCar(theirs, host ? "StartPlayer2" : "StartPlayer1")) {
        remoteCar = CarObject::create();
        remoteCar->setTypeOfCar(theirs, other);
        remoteCar->setSkinEffect(b->getPlayer2Skin(), b->getPlayer2Eff());
        const eng::Size cs = other->getContentSize();
        eng::Label* name = N::ttf(b->getPlayer2Name(), cs.width * 0.5f);
        name->setPosition(cs.width / 2.0f, cs.height / 2.0f + cs.height / 1.4f);
        other->addChild(name);
        eng::Label* level = N::ttf(N::text("CarLevel") + N::format(" %i", b->getPlayer2Level()), cs.width / 1.3f);
        level->setTextColor(eng::Color4B(kLevelGreen.r, kLevelGreen.g, kLevelGreen.b, 255));
        level->enableShadow(kBlack4, eng::Size(2.0f, -2.0f));
        level->setPosition(cs.width / 2.0f, cs.height / 2.0f + cs.height * 1.2f);
        other->addChild(level);
        level->runAction(eng::Sequence::create(eng::DelayTime::create(5.0f), eng::MoveBy::create(0.8f, eng::Vec2(0.0f, cs.height / 2.0f)),
                                               eng::FadeOut::create(0.4f), nullptr));
    }
    // A negative skin is taken as 0. carLevel() is asked with skin + 1 and its result is logged
    // one higher, so skin 0 is looked up as 1 and a stored level 0 appears as level_1.
    const int skin = std::max(0, PlayerProgress::selectedSkin(myCarNumber));
    Analytics::getInstance()->logEvent(
        "multi_player_game_started",
        {{"car_selected", N::format("car_%i", myCarNumber)}, {"car_skin", N::format("skin_%i", skin)},
         {"car_level", N::format("level_%i", PlayerProgress::carLevel(myCarNumber, skin + 1) + 1)},
         {"burnout_id", N::format("burnout_%i", PlayerProgress::selectedEffect())},
         {"lang_id", N::format("lang_%i", DataShared::getInstance()->languageId)},
         {"character_id", N::format("character_%i", PlayerProgress::selectedCharacter())}});
    auto* world = dynamic_cast<LHGameWorldNode*>(getGameWorldNode());
    // Camera, background and terrain all follow the local car, so without it they are not created
    // and updateF() checks each before use.
    if (localCar && world) {
        camera = CameraObject::create(world, localCar->getCarSprite());
        bg = ObjectBG::create(world, localCar.get());
        terrain = ObjectTerrainMP::create(world, localCar.get(), mapAsset);
    }
    updateArrow();
    // Race time starts when the cars are placed. updatePlayer2() subtracts the opponent's clock
    // from this one to estimate how old a position is.
    GameClock::getInstance()->reset();
}

// --- The frame step ---

void SceneGameMP::update(float dt) { updateF(dt); }

// The frame step, in an order that matters: place the cars, read the controls, apply the opponent,
// send our own state, then drive. It does nothing until the match has begun, and without a local
// car it stops after placing.
void SceneGameMP::updateF(float dt) {
    // After the end the cars are still updated so that they can roll out, but nothing is sent, no
    // touch is read and the opponent gets zero impulse.
    if (raceOver) {
        if (remoteCar) remoteCar->updatePlaer2(0.0f, 0.0f);
        if (localCar) localCar->updateCar(dt);
        return;
    }
    GCBridge* b = bridge();
    if (!b->getMatchBegan()) return;
    updateIndicators();
    if (!carsPlaced) placeCars();
    if (!localCar) return;
    GameClock::getInstance()->update(dt);
    if (camera) camera->update(localCar->getCurrentSpeed());
    if (bg) bg->update(dt);
    if (terrain) terrain->update(dt);
    controle();
    updatePlayer2();
    LHSprite* sprite = localCar->getCarSprite();
    b2Body* body = localCar->getBody();
    const b2Vec2 v = body ? body->GetLinearVelocity() : b2Vec2(0, 0);
    // Sent during the countdown too, so that the other side sees us and can start. Position is in
    // points, velocity in Box2D units. The impulse value is multiplied by 100 and updatePlayer2()
    // divides it again: 0.5 is handed over as 50.
    b->sendMovePosition(sprite->getPositionX(), sprite->getPositionY(), sprite->getRotation(), localCar->getIMl() * 100.0f,
                        v.x, v.y, body ? body->GetAngularVelocity() : 0.0f, GameClock::getInstance()->getClock());
    traceFrame();
    // updatePlayer2() may have ended the race in this very frame, when the opponent's count
    // reached the last lap.
    if (raceOver) return;
    // The countdown waits for the opponent's first position, but no longer than about kWaitFrames
    // frames, so a silent opponent cannot hold the race at 3 for good.
    if (waitFrames > kWaitFrames || opponentSeen) {
        if (countdown == 0) {
            localCar->updateCar(dt);
        } else if (countdown == 3 && timerHost->getNumberOfRunningActions() == 0) {
            // One repeating timer serves the countdown and then the coin clock. Its first tick
            // comes after a second, during which countdown is still 3, so the test for running
            // actions keeps further timers from being added in those frames.
            timerHost->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([this] { countdownScheduler(); }))));
        }
    } else {
        ++waitFrames;
    }
}

// Shows a spinner in the middle of the screen while the relay is silent and one on the opponent's
// count while the opponent is. A non-null pointer means that the spinner is up, so each is added
// and removed once per silence.
void SceneGameMP::updateIndicators() {
    GCBridge* b = bridge();
    const eng::Size size = winSize();
    if (b->getP1TimeOut() > kRelayTimeOut && !relayIndicator) {
        relayIndicator = loadingWire();
        relayIndicator->setPosition(size.width / 2.0f, size.height / 2.0f);
        getUINode()->addChild(relayIndicator, 20);
    } else if (b->getP1TimeOut() <= kRelayTimeOut && relayIndicator) {
        relayIndicator->removeFromParent();
        relayIndicator = nullptr;
    }
    if (b->getP2TimeOut() > kOpponentTimeOut && !opponentIndicator && opponentCountLabel) {
        opponentIndicator = loadingWire();
        opponentIndicator->setPosition(opponentCountLabel->getContentSize().width / 2.0f,
                                       opponentCountLabel->getContentSize().height / 2.0f);
        opponentCountLabel->addChild(opponentIndicator);
    } else if (b->getP2TimeOut() <= kOpponentTimeOut && opponentIndicator) {
        opponentIndicator->removeFromParent();
        opponentIndicator = nullptr;
    }
}

void SceneGameMP::traceFrame() {
    // The trace keeps the first kTraceLimit samples and then stops, which bounds the memory and
    // the size of the report.
    if (trace_.size() >= kTraceLimit || !localCar || !remoteCar) return;
    const eng::Vec2 me = localCar->getCarSprite()->getPosition();
    const eng::Vec2 other = remoteCar->getCarSprite()->getPosition();
    char sample[96];
    std::snprintf(sample, sizeof sample, "%lld %.1f %.1f %.1f %.1f", wallMillis(), me.x, me.y, other.x, other.y);
    trace_.push_back(sample);
}

// Runs once a second on timerHost. It first counts 3 down to 0 and, in a coin race, then takes the
// seconds off the clock; in a lap race the later ticks have no effect.
void SceneGameMP::countdownScheduler() {
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    if (countdown > 0) {
        --countdown;
        SonoAudioEngine::getInstance()->playEffect("sounds/Text2-R.caf", false, 1.0f);
        if (countdown > 0) countdownSprite->setSpriteFrame(N::format("text-%i", countdown));
        else countdownSprite->runAction(eng::FadeOut::create(0.2f));
        return;
    }
    if (raceMode != RaceProgress::Mode::Coins || timeLeft <= 0) return;
    --timeLeft;
    if (clockLabel) clockLabel->setString(getTimerTextForTime(timeLeft));
    // The ticking clock appears with five seconds left and goes after 4.6, just before the time is
    // up.
    if (timeLeft == 5) {
        eng::Sprite* clock = N::frameSprite("clock-1");
        clock->setPosition(W / 2.0f, H - (clockPanel ? clockPanel->getContentSize().height : 0.0f) * 1.1f);
        if (eng::Action* loop = loopFrames("clock-", 1, 7, 0.1f)) clock->runAction(loop);
        clock->runAction(eng::Sequence::create(eng::DelayTime::create(4.6f), eng::RemoveSelf::create()));
        getUINode()->addChild(clock, 8);
        SonoAudioEngine::getInstance()->playEffect("sounds/tick-tock.caf", false, 1.0f);
    }
    // A race already given up is not ended twice, although the timer still runs. Setting raceOver
    // freezes our own coins now, while gameEnd() reads the opponent's count two seconds later, so
    // a last count still on its way can be included.
    if (timeLeft == 0 && !raceOver) {
        isDraw = false;
        raceOver = true;
        runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::CallFunc::create([this] { gameEnd(); })));
    }
}

// --- Controls ---

void SceneGameMP::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (isPaused) return;
    // Each touch is listed once. controle() goes by the length of the list, so a duplicate would
    // count as a second finger and turn on the nitro.
    for (eng::Touch* t : touches)
        if (std::find(touchesArrayMP.begin(), touchesArrayMP.end(), t) == touchesArrayMP.end()) touchesArrayMP.push_back(t);
}

void SceneGameMP::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    // Touches that end during a pause can be skipped because pauseFunction() has already emptied
    // the list.
    if (isPaused) return;
    for (eng::Touch* t : touches) touchesArrayMP.erase(std::remove(touchesArrayMP.begin(), touchesArrayMP.end(), t), touchesArrayMP.end());
}

void SceneGameMP::onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event*) {
    // A cancelled touch must not stay in the list, paused or not.
    for (eng::Touch* t : touches) touchesArrayMP.erase(std::remove(touchesArrayMP.begin(), touchesArrayMP.end(), t), touchesArrayMP.end());
}

// Turns the number and place of the fingers into car input: none lets go of everything, two or
// more give nitro without steering. One finger drives backwards when its y is above half the
// height, otherwise it steers. On an 800 × 480 screen a touch at (100, 100) calls setTurn(true),
// one at (700, 100) setTurn(false), and one at y 300 reverses.
void SceneGameMP::controle() {
    if (isPaused || !localCar) return;
    const eng::Size size = winSize();
    const size_t n = touchesArrayMP.size();
    if (n == 0) {
        localCar->stopTurning();
        localCar->addNitro(false);
        localCar->setIsBack(false);
    } else if (n >= 2) {
        localCar->stopTurning();
        localCar->addNitro(true);
        localCar->setIsBack(false);
    } else {
        localCar->addNitro(false);
        const eng::Vec2 at = touchesArrayMP.front()->getLocation();
        if (at.y > size.height / 2.0f) {
            localCar->setIsBack(true);
        } else {
            localCar->setTurn(at.x < size.width / 2.0f);
            localCar->setIsBack(false);
        }
    }
}

void SceneGameMP::onKeyReleased(int keyCode) {
    if (keyCode == static_cast<int>(eng::EventKeyboard::KeyCode::Home)) return;
    pauseFunction();
}

// --- The opponent ---

void SceneGameMP::updatePlayer2() {
    GCBridge* b = bridge();
    if (!opponentSeen) {
        // An x of exactly 0 is taken to mean that no position has arrived yet. Until one does,
        // neither the remote car, the count nor the arrow is updated from here.
        if (b->getPlayer2X() == 0) return;
        opponentSeen = true;
    }
    if (remoteCar) {
        LHSprite* sprite = remoteCar->getCarSprite();
        const float x = static_cast<float>(b->getPlayer2X()), y = static_cast<float>(b->getPlayer2Y());
        // Values that fail this check are skipped for this frame; the car then goes on with the
        // velocity it has, and its impulse and distance are still updated.
        if (RemoteCarFollower::plausible(x, y, b->getPlayer2VX(), b->getPlayer2VY(), b->getPlayer2vR())) {
            const float ptm = getPtm();
            const float delay = GameClock::getInstance()->getClock() - b->ServerClock();
            // The position arrives in points and is divided by the points-per-metre factor for
            // Box2D: with a factor of 32, 640 becomes 20. The velocity was read from the sender's
            // body and is already in Box2D units, so it must not be divided.
            updateSpritePositionFromNetworkUpdate(delay, b2Vec2(x / ptm, y / ptm), b2Vec2(b->getPlayer2VX(), b->getPlayer2VY()));
            sprite->setRotation(static_cast<float>(b->getPlayer2R()));
            if (b2Body* body = remoteCar->getBody()) body->SetAngularVelocity(b->getPlayer2vR());
        }
        const float d = localCar ? localCar->getCarSprite()->getPosition().distance(sprite->getPosition()) : 0.0f;
        remoteCar->updatePlaer2(static_cast<float>(b->getImLength()) / 100.0f, d);
    }
    // The count is read again in each frame; opponentCountChanged() ignores repeats. This call can
    // end the race.
    opponentCountChanged(b->getPlayerCoins());
    updateArrow();
}

void SceneGameMP::updateSpritePositionFromNetworkUpdate(float delay, const b2Vec2& position, const b2Vec2& velocity) {
    if (!remoteCar) return;
    LHSprite* sprite = remoteCar->getCarSprite();
    b2Body* body = remoteCar->getBody();
    eng::Node* ui = getUINode();
    const eng::Vec2 onUi = ui->convertToNodeSpace(sprite->getParent()->convertToWorldSpace(sprite->getPosition()));
    const eng::Size us = ui->getContentSize();
    // Whether the player can see the remote car at this moment. It is passed on to the correction,
    // which decides between moving the car at once and steering it there.
    const bool onScreen = onUi.x >= 0 && onUi.y >= 0 && onUi.x <= us.width && onUi.y <= us.height;
    const eng::Vec2 shown = sprite->getPosition();
    const RemoteCarFollower::Correction c =
        RemoteCarFollower::correct(recalculateTemporalDelayBasedOnHistory(delay), position, velocity, b2Vec2(shown.x, shown.y),
                                   body ? body->GetPosition() : b2Vec2(shown.x / getPtm(), shown.y / getPtm()), onScreen, getPtm());
    // The sprite jumps only when the correction asks for it. Otherwise the new velocity alone
    // brings the body towards the received position over the next steps.
    if (c.snap) sprite->setPosition(c.position.x, c.position.y);
    if (body) body->SetLinearVelocity(c.velocity);
}

// Places the arrow on the line from the screen centre to the opponent and turns it along the
// direction between the cars. It needs both cars and leaves the arrow alone until they exist.
void SceneGameMP::updateArrow() {
    if (!arrow || !localCar || !remoteCar) return;
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    const eng::Vec2 L = localCar->getCarSprite()->getPosition();
    const eng::Vec2 R = remoteCar->getCarSprite()->getPosition();
    eng::Node* ui = getUINode();
    LHSprite* other = remoteCar->getCarSprite();
    const eng::Vec2 A = ui->convertToNodeSpace(other->getParent()->convertToWorldSpace(other->getPosition()));
    // atan2 gives radians counted counter-clockwise, while the sprite's rotation is in degrees
    // clockwise, hence the factor 180/π and the minus sign. An opponent straight above gives -90.
    arrow->setRotation(-std::atan2(R.y - L.y, R.x - L.x) * 57.29578f);
    const eng::Size us = ui->getContentSize();
    auto inside = [&us](const eng::Vec2& p) { return p.x >= 0 && p.y >= 0 && p.x <= us.width && p.y <= us.height; };
    eng::Vec2 base(0.0f, 0.0f);
    // Walks from the centre towards the opponent and keeps the last point still on screen. With a
    // width of 800 and the opponent level with us at x 1600, step 333 is at 799.2 and step 334 at
    // 800.4, so the arrow stops at 799.2. A visible opponent is reached almost exactly.
    for (int i = 1; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1001.0f;
        const eng::Vec2 p(W / 2.0f - (W / 2.0f - A.x) * t, H / 2.0f - (H / 2.0f - A.y) * t);
        if (!inside(p)) break;
        base = p;
    }
    const float half = arrow->getContentSize().width / 2.0f;
    // Pulls the arrow back from the opponent's side by up to half its width, two points a call. A
    // 60-wide arrow needs 30 calls to get from -30 to 30, so it glides instead of jumping when the
    // opponent changes sides.
    arrowOffsetY = std::max(-half, std::min(half, arrowOffsetY + (R.y > L.y ? -2.0f : 2.0f)));
    arrowOffsetX = std::max(-half, std::min(half, arrowOffsetX + (R.x > L.x ? -2.0f : 2.0f)));
    arrow->setPosition(base.x + arrowOffsetX, base.y + arrowOffsetY);
}

void SceneGameMP::opponentCountChanged(int count) {
    if (count == shownOpponentCount) return;
    shownOpponentCount = count;
    if (raceMode == RaceProgress::Mode::Coins) {
        opponentCount = count;
        if (opponentCountLabel) opponentCountLabel->setString(std::to_string(count));
        return;
    }
    opponentCount = count;
    if (opponentCountLabel) opponentCountLabel->setString(N::format("%i/2", count));
    // The opponent has finished the last lap first. raceOver is set before the disconnect, so that
    // a matchEnded() resulting from it is not mistaken for a lost connection.
    if (count >= RaceProgress::kLapsToWin && !raceOver) {
        raceOver = true;
        youLost();
        bridge()->disconnectGame();
    }
}

// --- Contacts ---

void SceneGameMP::preSolveContact(LHContactInfo* info) {
    if (!info || !info->nodeA || !info->nodeB) return;
    if (shouldDisableContactBetweenNodes(info->contact, info->nodeA, info->nodeB)) {
        N::disable(info);
        return;
    }
    // Once the race is over no more coins, laps or buttons count, which keeps the result fixed
    // while the cars roll out.
    if (raceOver || !N::protocol(info->nodeA) || !N::protocol(info->nodeB)) return;
    eng::Node *carNode = nullptr, *other = nullptr;
    const eng::Node* mine = localCar ? localCar->getCarSprite() : nullptr;
    if (raceMode == RaceProgress::Mode::Racing && N::pairOf(info, "CAR", "CPOINT", carNode, other)) {
        N::disable(info);
        // The opponent's car passes through checkpoints as well, but its laps come over the
        // network; counting them here would credit them to us.
        if (carNode == mine) checkpointPassed(other->getName());
        return;
    }
    // A fan passes through coins without collecting them.
    if (N::pairOf(info, "FAN", "COIN", carNode, other) || N::pairOf(info, "FAN", "COINL", carNode, other)) {
        N::disable(info);
        return;
    }
    if (N::pairOf(info, "CAR", "COIN", carNode, other) || N::pairOf(info, "CAR", "COINL", carNode, other)) {
        N::disable(info);
        coinCollect(dynamic_cast<LHSprite*>(other), carNode);
        return;
    }
    if (N::pairOf(info, "CAR", "BUTTONDOOR", carNode, other)) {
        N::disable(info);
        // The tag marks a button that is already down; without it the sound and the door would be
        // triggered again for as long as a car stands on it.
        if (other->getTag() == kPressedButtonTag) return;
        if (auto* button = dynamic_cast<eng::Sprite*>(other)) button->setSpriteFrame("exdliss-3_0017_Layer-46-copy-2");
        other->setTag(kPressedButtonTag);
        SonoAudioEngine::getInstance()->playEffect("sounds/button-on.caf", false, 1.0f);
        for (const char* name : {"DOOR1", "DOOR2"}) {
            auto* door = dynamic_cast<LHJointNode*>(N::childNamed(other->getParent(), name));
            b2Joint* joint = door ? door->getJoint() : nullptr;
            if (!joint || joint->GetType() != e_prismaticJoint) continue;
            // The door stops blocking at once, and the joint's motor then moves it out of the way.
            N::makeSensor(joint->GetBodyB());
            static_cast<b2PrismaticJoint*>(joint)->EnableMotor(true);
        }
    }
}

// Most checkpoint contacts only advance or are ignored; a completed lap goes on to update the
// label and the shared count.
void SceneGameMP::checkpointPassed(const std::string& name) {
    switch (progress_.passCheckpoint(name)) {
    case RaceProgress::Pass::Ignored:
    case RaceProgress::Pass::Advanced: return;
    case RaceProgress::Pass::Lap:
    case RaceProgress::Pass::Finished: break;
    }
    SonoAudioEngine::getInstance()->playEffect("sounds/Point-R.caf", false, 1.0f);
    if (myCountLabel) myCountLabel->setString(N::format("%i/2", progress_.laps()));
    // Laps travel in the same count as coins. It has to be set before disconnectGame() below,
    // because the other device learns from this number that it has lost.
    bridge()->setPlayerCoins(progress_.laps());
    if (progress_.laps() >= RaceProgress::kLapsToWin && !raceOver) {
        raceOver = true;
        youWon();
        bridge()->disconnectGame();
    }
}

// Takes a coin for either car but counts it only for the local one. Returns false when the coin
// has no usable body or was taken before.
bool SceneGameMP::coinCollect(LHSprite* coin, eng::Node* car) {
    b2Body* body = N::bodyOf(coin);
    if (!coin || !body || !body->GetFixtureList() || N::isSensor(body)) return false;
    if (eng::ParticleSystem* particles = eng::ParticleSystem::create("data/Coin.plist")) {
        particles->setPosition(coin->getPosition());
        if (coin->getParent()) coin->getParent()->addChild(particles, 60);
        particles->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::RemoveSelf::create()));
    }
    // Being a sensor is also the mark for "taken", so repeated contacts during the four seconds
    // before removal do not count again. Box2D does not allow a body to be destroyed inside a
    // contact callback, so the coin is hidden now and removed later by an action.
    N::makeSensor(body);
    coin->setOpacity(0);
    coin->runAction(eng::Sequence::create(eng::DelayTime::create(4.0f), eng::RemoveSelf::create()));
    // For the opponent's car the coin just disappears; the opponent's count arrives through the
    // bridge.
    if (!localCar || car != localCar->getCarSprite()) return true;

    const eng::Size size = winSize();
    SonoAudioEngine::getInstance()->playEffect("sounds/notification.caf", false, 0.1f);
    // Each coin restarts the 0.45-second timer, so restartCointCounter() runs only after a gap of
    // that length and coins taken in quick succession build up the combo.
    stopActionByTag(kComboActionTag);
    eng::Action* combo = eng::Sequence::create(eng::DelayTime::create(0.45f), eng::CallFunc::create([this] { restartCointCounter(); }));
    combo->setTag(kComboActionTag);
    runAction(combo);
    ++comboCount;
    labelEffect(N::format("%ix", comboCount), coin, true, kRed);
    comboPitch = comboCount == 1 ? 0.5f + 0.1f * static_cast<float>(eng::random(0, 5)) : comboPitch + 0.1f;
    if (N::hasTag(coin, "COINL")) {
        myCount += 10;
        labelEffect("+10", getUINode(), true, kRed);
    } else {
        myCount += 1;
    }
    const RaceProgress::Milestone m = RaceProgress::comboMilestone(comboCount);
    // The bonus is added before the total is shown and sent. With 20 coins, a COINL and a
    // milestone bonus of 5, the new total is 35.
    myCount += m.bonus;
    if (m.designEvent) iosFunctions::getInstance()->addDesignEventWithEventId(m.designEvent);
    if (m.ribbon) {
        if (eng::ParticleSystem* ribbon = eng::ParticleSystem::create("data/ribbon.plist")) {
            ribbon->setPosition(0.0f, size.height * 1.1f);
            getUINode()->addChild(ribbon, 105);
        }
        SonoAudioEngine::getInstance()->playEffect("sounds/newCar.caf", false, 1.0f);
    }
    if (m.label) labelEffect(m.label, getUINode(), true, kGreen);
    if (wordsOn && m.greatNumber > 0) labelEffect(N::text(N::format("Great%i", m.greatNumber)), getUINode(), true, kRed);
    if (wordsOn && m.textKey) labelEffect(N::text(m.textKey) + m.suffix, getUINode(), true, kGreen);
    // In a lap race the shared count holds laps, so sending coins there would look like finished
    // laps to the opponent.
    if (raceMode == RaceProgress::Mode::Coins) {
        if (myCountLabel) myCountLabel->setString(std::to_string(myCount));
        bridge()->setPlayerCoins(myCount);
    }
    return true;
}

void SceneGameMP::labelEffect(const std::string& content, eng::Node* node, bool tinted, const eng::Color3B& color) {
    if (!node) return;
    // One label per node at a time, except for the banner colour. When a coin brings several texts
    // for the UI node, the first, such as "+10", wins and the others are dropped until it has gone
    // after two seconds.
    if (node->getChildByTag(kLabelTag) && color != kBannerBlue) return;
    const int language = DataShared::getInstance()->languageId;
    // Languages 8 to 11 get a smaller font: 50 instead of 80 when tinted, 40 instead of 70 when
    // not.
    const bool small = language >= 8 && language <= 11;
    eng::Label* label = N::ttf(content, small ? (tinted ? 50.0f : 40.0f) : (tinted ? 80.0f : 70.0f));
    if (tinted) label->setTextColor(eng::Color4B(color.r, color.g, color.b, 255));
    label->enableShadow(kBlack4, eng::Size(2.0f, -2.0f));
    label->setTag(kLabelTag);
    label->setPosition(node->getContentSize().width / 2.0f, node->getContentSize().height / 2.0f);
    label->setScale(0.0f);
    node->setLocalZOrder(100);
    node->addChild(label, node == this ? 300 : node->getLocalZOrder());
    const float scale = 0.5f + 0.1f * static_cast<float>(eng::random(0, 5));
    label->runAction(eng::Sequence::create(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, scale)), eng::DelayTime::create(1.0f),
                                           eng::EaseBackIn::create(eng::ScaleTo::create(0.5f, 0.0f)), eng::RemoveSelf::create()));
    label->runAction(eng::MoveBy::create(2.0f, eng::Vec2(0.0f, winSize().height / 5.0f)));
}

// --- Results ---

void SceneGameMP::gameEnd() {
    opponentCount = bridge()->getPlayerCoins();
    bridge()->disconnectGame();
    switch (RaceProgress::coinResult(myCount, opponentCount)) {
    case RaceProgress::Result::Lost: youLost(); break;
    case RaceProgress::Result::Draw:
        isDraw = true;
        youWon();
        break;
    default: youWon(); break;
    }
}

// Builds the panel for all outcomes, with a draw shown as a win but without particles and the
// winner's animation. Callers have set raceOver before, so it is built once per race.
void SceneGameMP::resultScreen(bool won) {
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    eng::Node* ui = getUINode();
    eng::LayerColor* layer = eng::LayerColor::create(eng::Color4B(0, 52, 113, 178), W, H);
    ui->addChild(layer, 100);
    eng::Sprite* banner = N::frameSprite(won ? "new-gui-export-3_0005_Layer-113-copy" : "new-gui-export-3_0006_Layer-12");
    banner->setPosition(W / 2.0f, H / 1.7f);
    layer->addChild(banner);
    const eng::Size bs = banner->getContentSize();
    eng::Sprite* plate = N::frameSprite(won ? "new-gui-export-3_0004_Layer-13" : "new-gui-export-3_0003_Layer-102-copy-4");
    plate->setPosition(bs.width / 2.0f, bs.height / 2.0f);
    banner->addChild(plate);
    const eng::Size ps = plate->getContentSize();
    fadeInLater(banner, 0.0f, 0.5f);
    fadeInLater(plate, 0.0f, 0.5f);
    eng::Label* name = outlined(bridge()->getPlayer1Name(), ps.width / 6.0f);
    name->setPosition(ps.width / 2.0f, DataShared::getInstance()->fontFlag ? ps.height / 1.9f : ps.height / 1.5f);
    plate->addChild(name);
    eng::Sprite* icon = N::frameSprite(N::format("Char_%iS", std::max(1, PlayerProgress::selectedCharacter())));
    icon->setPosition(ps.width + icon->getContentSize().width / 1.8f, ps.height / 2.0f);
    plate->addChild(icon);
    if (won && !isDraw) {
        if (eng::ParticleSystem* particles = eng::ParticleSystem::create("PART/WON.plist")) {
            particles->setPosition(bs.width / 6.0f, bs.height / 2.0f);
            banner->addChild(particles);
        }
        if (eng::SkeletonAnimation* win = eng::SkeletonAnimation::create("Spine/win2.json", "Spine/win2.atlas", 0.6f)) {
            win->setAnimation(0, "animation", true);
            win->setPosition(bs.width / 7.0f, bs.height / 2.0f);
            fadeInLater(win, 0.0f, 0.5f);
            banner->addChild(win);
        }
    }
    struct Choice {
        const char* frame;
        float x;
        void (SceneGameMP::*handler)(eng::ui::TouchEventType);
    };
    const Choice choices[] = {{"new-gui-export-5_0002_Layer-8", W / 6.0f, &SceneGameMP::mainMenuUI},
                              {"new-gui-export-5_0001_Layer-9", W / 1.6f, &SceneGameMP::shareGamePlay},
                              {"new-gui-export-5_0000_Layer-10", W / 1.25f, &SceneGameMP::showLeaderboard}};
    for (const Choice& choice : choices) {
        eng::ui::Button* button = N::frameButton(choice.frame);
        button->setPosition(eng::Vec2(choice.x, button->getContentSize().height * 1.2f));
        // Copied out of the local table, because the button calls the lambda long after the table
        // is gone.
        auto handler = choice.handler;
        button->addTouchEventListener([this, handler](eng::Ref*, eng::ui::TouchEventType type) { (this->*handler)(type); });
        layer->addChild(button);
    }
}

void SceneGameMP::youLost() {
    result_ = RaceProgress::Result::Lost;
    SonoAudioEngine::getInstance()->playEffect("sounds/Lose-R.caf", false, 1.0f);
    iosFunctions::getInstance()->stopRecording();
    resultScreen(false);
}

// Handles wins and draws. The reward is applied first, since the score, the unlocks and the amount
// shown below are all taken from its result.
void SceneGameMP::youWon() {
    result_ = isDraw ? RaceProgress::Result::Draw : RaceProgress::Result::Won;
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    const RaceRewards::Win win = RaceRewards::applyWin(isDraw);
    PlayServicesPlugin* services = PlayServicesPlugin::getInstance();
    if (services->isSignedIn()) services->submitScore("LeaderboardMP", win.racesWon);
    Analytics::getInstance()->setUserProperty("user_online_games_won", win.racesWon > 9 ? "1" : "0");
    // Set for a draw as well, so sharing the recording brings its unlocks there too.
    wonRace = true;
    unlockAll(win.unlocks);
    iosFunctions::getInstance()->stopRecording();
    SonoAudioEngine::getInstance()->playEffect("sounds/Point-R.caf", false, 1.0f);
    if (eng::ParticleSystem* ribbon = eng::ParticleSystem::create("data/ribbon.plist")) {
        ribbon->setPosition(0.0f, H * 1.1f);
        getUINode()->addChild(ribbon, 105);
    }
    SonoAudioEngine::getInstance()->playEffect("sounds/newCar.caf", false, 1.0f);
    resultScreen(true);
    eng::Sprite* coins = N::frameSprite("new-gui-export-3_0002_Layer-14");
    coins->setPosition(W / 1.5f, H / 3.0f);
    fadeInLater(coins, 0.0f, 0.5f);
    getUINode()->addChild(coins, 103);
    eng::Label* pay = N::ttf(N::format("+%i", win.coins), W / 13.0f);
    pay->setTextColor(kWhite4);
    pay->enableShadow(kBlack4, eng::Size(2.0f, -2.0f));
    pay->setPosition(coins->getContentSize().width / 2.0f, coins->getContentSize().height / 2.0f);
    coins->addChild(pay);
}

void SceneGameMP::unlockAll(const std::vector<RaceRewards::Unlock>& unlocks) {
    for (const RaceRewards::Unlock& unlock : unlocks) openCar(unlock.car, unlock.skin);
}

void SceneGameMP::openCar(int car, int skin) {
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    eng::LayerColor* layer = eng::LayerColor::create(eng::Color4B(0, 52, 113, 0), W, H);
    getUINode()->addChild(layer, 999);
    layer->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::FadeTo::create(0.3f, 220), eng::DelayTime::create(2.9f),
                                           eng::FadeOut::create(0.3f), nullptr));
    eng::Sprite* box = N::frameSprite("luck-1");
    box->setPosition(W / 2.0f, H / 2.0f);
    layer->addChild(box);
    eng::Animation* unboxing = eng::Animation::create();
    for (int i = 1; i <= 19; ++i) unboxing->addSpriteFrameWithName(N::format("unboxing-%i", i));
    unboxing->setDelayPerUnit(0.1f);
    if (!unboxing->getFrames().empty()) box->runAction(eng::Animate::create(unboxing));
    box->runAction(eng::Sequence::create(eng::DelayTime::create(2.9f), eng::FadeOut::create(0.3f), nullptr));
    SonoAudioEngine::getInstance()->playEffect("sounds/unboxing.caf", false, 1.0f);
    // Granted right away and not when the animation ends, so leaving the scene early does not cost
    // the player the car.
    RaceRewards::grant({car, skin});
    char frame[32];
    std::snprintf(frame, sizeof frame, "CarS-%i-%i", car, skin);
    eng::Sprite* carSprite = N::frameSprite(frame);
    carSprite->setScale(0.5f);
    carSprite->setPosition(W / 2.0f, H / 2.0f);
    carSprite->setOpacity(0);
    getUINode()->addChild(carSprite, 103);
    // The reference keeps the cover valid until the last step of the action, 4.4 seconds on, even
    // if something else removes it first.
    eng::RefPtr<eng::LayerColor> cover(layer);
    carSprite->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.0f), eng::FadeIn::create(0.5f), eng::DelayTime::create(1.0f),
        eng::MoveBy::create(1.0f, eng::Vec2(0.0f, H / 4.0f)), eng::DelayTime::create(0.8f), eng::FadeOut::create(0.1f),
        eng::CallFunc::create([cover] { cover->removeFromParent(); }), nullptr));
}

// Reached through the listener that shareGamePlay() sets. The argument is not looked at; after a
// win or draw the share rewards are unlocked, and the event is logged in any case.
void SceneGameMP::didFinshUploadinVideo(int) {
    if (wonRace) unlockAll(RaceRewards::shareUnlocks());
    Analytics::getInstance()->logEvent("post_score", {{"level", std::to_string(PlayerProgress::missionLevel() + 1)},
                                                      {"character", std::to_string(PlayerProgress::selectedCarNumber())},
                                                      {"score", "2"}});
}

// --- Buttons and exits ---

bool SceneGameMP::buttonGuard(eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::ENDED || buttonsBlocked) return false;
    SonoAudioEngine::getInstance()->playEffect("sounds/Click.caf", false, 1.0f);
    iosFunctions::getInstance()->Peek();
    return true;
}

void SceneGameMP::pauseUI(eng::ui::TouchEventType type) {
    if (!buttonGuard(type) || raceOver) return;
    // Set before the disconnect so that matchEnded() stays quiet; the player then sees the lost
    // result and no connection error.
    raceOver = true;
    bridge()->disconnectGame();
    youLost();
    Analytics::getInstance()->logEvent("multi_player_game_quit",
                                       {{"track_id", N::format("track%i", map_)},
                                        {"game_type", raceMode == RaceProgress::Mode::Racing ? "racing" : "coins"}});
}

void SceneGameMP::pauseFunction() {
    if (raceOver || isPaused) return;
    isPaused = true;
    // Touches that end during the pause are not processed, so fingers left in the list would go on
    // steering after the popup closes.
    touchesArrayMP.clear();
    // The race goes on behind the popup; only the controls stop.
    pausePopup = GamePause::create(this, [this] { resumeUI(); });
}

void SceneGameMP::resumeUI() {
    pausePopup = nullptr;
    if (isPaused) isPaused = false;
    if (connectionLost) mainMenu();
}

// The connection ended while the race was still running. Our own endings set raceOver first and so
// return here at once.
void SceneGameMP::matchEnded() {
    if (raceOver) return;
    connectionLost = true;
    raceOver = true;
    mainMenu();
}

void SceneGameMP::mainMenu() {
    eng::Device::showMessageBox(N::text("connER"), N::text("conConnTnER"));
    leaveToGarage();
}

void SceneGameMP::leaveToGarage() {
    if (buttonsBlocked) return;
    // Blocks the buttons and a second call alike, so the scene is replaced once even if two exits
    // meet.
    buttonsBlocked = true;
    TransitionOverlay::show(this, 1000, winSize(), nullptr);
    // Waits 1.3 seconds for the overlay to cover the screen. The lambda captures nothing, so it
    // does not depend on this scene's members.
    getUINode()->runAction(eng::Sequence::create(eng::DelayTime::create(1.3f), eng::CallFunc::create([] { replaceScene(); }), nullptr));
}

void SceneGameMP::mainMenuUI(eng::ui::TouchEventType type) {
    if (!buttonGuard(type)) return;
    leaveToGarage();
}

void SceneGameMP::shareGamePlay(eng::ui::TouchEventType type) {
    if (!buttonGuard(type)) return;
    iosFunctions::getInstance()->setListenerEP(this);
    iosFunctions::getInstance()->playLastRecording("MultiPlayer", 0);
}

void SceneGameMP::showLeaderboard(eng::ui::TouchEventType type) {
    if (!buttonGuard(type)) return;
    PlayServicesPlugin* services = PlayServicesPlugin::getInstance();
    // A player who is not signed in gets the sign-in instead; the leaderboards do not open by
    // themselves afterwards and need another tap.
    if (services->isSignedIn()) services->showAllLeaderboards();
    else services->signin();
}

void SceneGameMP::replaceScene() {
    if (SceneCar* garage = SceneCar::createScene())
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, garage, eng::Color3B(0, 0, 0)));
}

// --- Report ---

ReportObject SceneGameMP::report() const {
    ReportObject race;
    race.add("map", map_)
        .add("mode", raceMode == RaceProgress::Mode::Racing ? "racing" : "coins")
        .add("isHost", GCBridge::getInstance()->getIsHost())
        .add("laps", progress_.laps())
        .add("myCount", myCount)
        .add("opponentCount", opponentCount)
        .add("result", RaceProgress::resultName(result_))
        .add("trace", trace_);
    return race;
}
