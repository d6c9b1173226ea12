/*
 * Runs one drive from loading the level to game over or restart. Loading builds the panels, car,
 * camera, ground and HUD; after that, update advances controls, world, fuel, score and missions
 * once a frame, and a half-second tick runs the police waves. Contact callbacks award pickups at
 * once but only note a crash, which the next update carries out. The counters that the rules read
 * live in stats_, while isDead, isPaused, controlsLocked and outcome_ decide which of these paths
 * may run. Restarting and leaving for the garage share one overlay function that blocks the
 * buttons.
 */
#include "game/run/SceneGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <box2d/box2d.h>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefault.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionFade.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/sprites/TextureCache.h"
#include "engine/ui/Button.h"
#include "game/app/ContentNames.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/TransitionOverlay.h"
#include "game/app/iosFunctions.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"
#include "game/garage/SceneCar.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHNodeAnimationProtocol.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHSprite.h"
#include "game/levels/physics/LHContactInfo.h"
#include "game/levels/physics/LHJointNode.h"
#include "game/levels/physics/LHPhysicsProtocol.h"
#include "game/popups/DeathTimer.h"
#include "game/popups/FocusNavigator.h"
#include "game/popups/GameOver.h"
#include "game/popups/GamePause.h"
#include "game/run/CameraObject.h"
#include "game/run/CarObject.h"
#include "game/run/GameNodeClasses.h"
#include "game/run/ObjectBG.h"
#include "game/run/ObjectFlock.h"
#include "game/run/ObjectTerrain.h"
#include "game/run/Shake.h"
#include "game/run/RunTables.h"
#include "game/run/SceneNodes.h"
#include "platform/Analytics.h"

namespace {

constexpr const char* kTag = "SceneGame";
// Car numbers run from 1 to this; buildCar replaces a stored number outside that range with car 1.
constexpr int kCarCount = 33;
// Tags by which turnTotorialOff and skipTotorial1 find the overlay's nodes again in the UI node,
// so no pointers to them have to be kept.
constexpr int kTutorialAnimationTag = 621;
constexpr int kTutorialButtonTag = 903;
constexpr int kTutorialCloseTag = 904;
const eng::Color3B kPraise(216, 68, 22);
const eng::Color3B kGreen(68, 216, 22);
const eng::Color3B kBannerBlue(42, 88, 206);
const eng::Color3B kWhite(255, 255, 255);

constexpr auto& format = SceneNodes::format;
constexpr auto& text = SceneNodes::text;
constexpr auto& frameSprite = SceneNodes::frameSprite;
constexpr auto& ttf = SceneNodes::ttf;
constexpr auto& frameButton = SceneNodes::frameButton;
constexpr auto& protocol = SceneNodes::protocol;
constexpr auto& hasTag = SceneNodes::hasTag;
constexpr auto& childNamed = SceneNodes::childNamed;
constexpr auto& pairOf = SceneNodes::pairOf;
constexpr auto& disable = SceneNodes::disable;
constexpr auto& bodyOf = SceneNodes::bodyOf;
constexpr auto& makeSensor = SceneNodes::makeSensor;
constexpr auto& isSensor = SceneNodes::isSensor;

// Texts longer than their panel are drawn smaller rather than over its edge.
void fitWidth(eng::Label* label, float width, float height = 0.0f) {
    // The width limit is applied first, then the height limit to the already scaled text. A 300×60
    // label in 200×30 first gets 2/3, is still 40 high, and so ends at 0.5. A height of 0 means no
    // height limit, and text that fits keeps scale 1.
    const eng::Size size = label->getContentSize();
    float scale = 1.0f;
    if (size.width > width && size.width > 0.0f) scale = width / size.width;
    if (height > 0.0f && size.height * scale > height) scale = height / size.height;
    label->setScale(scale);
}

void analytics(const std::string& name, const Analytics::Params& params = {}) {
    Analytics::getInstance()->logEvent(name, params);
}

void pulseForever(eng::Node* node) {
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::EaseElasticOut::create(eng::ScaleTo::create(1.0f, 1.2f), 0.3f), eng::ScaleTo::create(0.4f, 1.0f))));
}

}  // namespace

// --- Creation ---

SceneGame* SceneGame::createScene() {
    // What a new run stores (police on, the run counter, a mended mission level) reaches the
    // save in one durable write.
    eng::UserDefault::Batch settings;
    // The constructor already writes a setting, so the batch above has to exist before the scene
    // is made.
    SceneGame* scene = new SceneGame();
    scene->setTag(kSceneTag);
    return SceneNodes::loadScene(scene, kLevelFile);
}

// The scheduler belongs to the director and outlives a scene, so a run that ended in slow motion
// would otherwise hand its time scale to the next one. Police is switched on again because a run
// left in the middle of a wave has it stored as off.
SceneGame::SceneGame() {
    PlayerProgress::setPoliceOn(true);
    wordsEffectsOn = PlayerProgress::praiseWords();
    eng::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
}

// Looping sounds belong to the audio engine and would play on after the scene, so both loops are
// stopped here.
SceneGame::~SceneGame() {
    eng::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
    stopLoop(sirenSoundId);
    stopLoop(nitroSoundId);
    // The report keeps the run's last state once the scene is gone.
    if (reported_) LaunchReport::getInstance()->setSnapshot("run", report());
}

// The base class must load the level first, because the panels below are looked up by name among
// its nodes. The tutorial flags are set before the mission panel is placed, since they decide
// whether it slides in now or waits for the overlay to be closed.
bool SceneGame::initWithContentOfFile(const std::string& path) {
    iosFunctions::getInstance()->loadADS();
    if (!LHScene::initWithContentOfFile(path)) return false;
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    runsStarted = PlayerProgress::runCounter() + 1;
    PlayerProgress::setRunCounter(runsStarted);
    iosFunctions::getInstance()->startRecording();
    stats_.proMode = PlayerProgress::isProMode();
    Analytics::getInstance()->logScreen("Game");
    Analytics::getInstance()->setScreenName("Game Single", "SceneGame");
    SonoAudioEngine::getInstance()->playMusic("Main", true, 1.0f);

    // A stored level out of range is put back to the nearest sound one (beyond the last level
    // all missions are done anyway), so no part of the run counts from a wild number.
    int level = PlayerProgress::missionLevel();
    // The stored level counts finished levels, so 0 is a new player and 30 means that nothing is
    // left to do.
    const int sound = std::max(0, std::min(RunTables::kMissionLevels, level));
    if (sound != level) {
        eng::logTagged(kTag, "stored mission level %d is out of range; playing level %d", level, sound);
        PlayerProgress::setMissionLevel(sound);
        level = sound;
    }
    const bool tutorial = level <= 2;
    if (tutorial) {
        noFuelDrain = true;
        controlsLocked = true;
        if (level == 0) analytics("tutorial_begin");
        // Needed early because the overlay chooses its page by it. It is set again from the stored
        // level further down and ends at the same value.
        missionNumber = level + 1;
        buildTutorialOverlay();
    }

    missionPanel = childNamed(getUINode(), "tNote2");
    if (missionPanel) {
        const eng::Size panel = missionPanel->getContentSize();
        missionPanel->setAnchorPoint(eng::Vec2(0.0f, 1.0f));
        missionPanel->setPosition(W / 2.0f - panel.width / 2.0f, H / 1.6f);
        missionPanelTarget_ = eng::Vec2(-panel.height / 10.0f, H / 1.05f);
        // In the tutorial the panel stays where it is until turnTotorialOff slides it in.
        if (!controlsLocked) slideMissionPanelIn(1.0f);
    }

    missionNumber = level;
    // With stored level 30 the panel is taken off screen. Its slide has to be stopped too, because
    // missionPanelMoving would otherwise hold back the controls, and the running move would carry
    // the panel on to its target.
    if (missionNumber > RunTables::kMissionLevels - 1) {
        missionNumber = RunTables::kMissionLevels - 1;
        if (missionPanel) {
            missionPanel->stopAllActions();
            missionPanel->setPosition(-W, -H);
        }
        allMissionsDone = true;
    }
    mission1Done = PlayerProgress::isMissionDone(1);
    mission2Done = PlayerProgress::isMissionDone(2);
    // Both missions stored as done mean the level itself is finished. With level 4 stored, the
    // flags are cleared, 5 is stored, and the increment below makes this run play mission level 6.
    if (mission1Done && mission2Done) {
        PlayerProgress::setMissionDone(1, false);
        PlayerProgress::setMissionDone(2, false);
        mission1Done = mission2Done = false;
        ++missionNumber;
        PlayerProgress::setMissionLevel(missionNumber);
    }
    // From here on missionNumber is the level being played, one more than the number of finished
    // levels.
    ++missionNumber;
    buildMissionPanel();
    TransitionOverlay::showArrival(this, size);
    // The camera, background and terrain below all take the car, so without one the whole
    // initialization fails.
    if (!buildCar()) return false;
    stats_.magnetUpgrade = std::max(0, PlayerProgress::magnetLevel());
    stats_.shieldUpgrade = std::max(0, PlayerProgress::shieldLevel());
    auto* world = dynamic_cast<LHGameWorldNode*>(getGameWorldNode());
    camera = CameraObject::create(world, car->getCarSprite());
    bg = ObjectBG::create(world, car.get());
    terrain = ObjectTerrain::create(world, car.get());
    scheduleUpdateWithPriority(-1);  // before the game world steps
    buildHud();
    if (eng::Node* cover = childNamed(getUINode(), "TextureBW")) cover->removeFromParent();
    // Set only once everything is built, so a scene that failed to load leaves no snapshot behind
    // when it is destroyed.
    reported_ = true;
    LaunchReport::getInstance()->setProvider("run", [this] { return report(); });
    LaunchReport::getInstance()->setProvider("buttons", [] { return FocusNavigator::report(); });
    return true;
}

// Takes the sprite "MainCar" out of the car's asset, puts it straight into the game world at the
// origin and hands it to a CarObject. It returns false when the asset or the sprite is missing; a
// bad stored car or skin number is replaced instead.
bool SceneGame::buildCar() {
    int n = PlayerProgress::selectedCarNumber();
    if (n < 1 || n > kCarCount) {
        eng::logTagged(kTag, "stored car %d does not exist; driving car 1", n);
        n = 1;
    }
    Analytics::getInstance()->trackEvent("Game Play", "Car Playing", format("Car %i", n), 0);
    LHAsset* asset = LHAsset::createWithName("car", format("Car-%i.lhasset", n), getGameWorldNode());
    auto* sprite = asset ? dynamic_cast<LHSprite*>(asset->getChildNodeWithName("MainCar")) : nullptr;
    if (!sprite) {
        eng::logTagged(kTag, "Car-%d has no MainCar sprite", n);
        if (asset) asset->removeFromParent();
        return false;
    }
    // Holds the sprite while it has no parent. Without this reference, leaving the asset could
    // free it before it is added to the world.
    eng::RefPtr<LHSprite> keep(sprite);
    sprite->removeFromParentAndCleanup(false);
    getGameWorldNode()->addChild(sprite);
    asset->removeFromParent();
    sprite->setPosition(0.0f, 0.0f);
    car = CarObject::create();
    car->setTypeOfCar(n, sprite);
    int skin = PlayerProgress::selectedSkin(n);
    if (skin < 0 || skin > 9) skin = 0;
    const int stored = PlayerProgress::carLevel(n, skin + 1);
    // Stored levels 0 to 3 become 1 to 4, and values outside are clamped first. A mission asking
    // for car level 2 is therefore met by a stored level of 1.
    stats_.carLevel = std::max(0, std::min(3, stored)) + 1;
    Analytics::getInstance()->trackEvent("Game Play", "Car Level", format("Car Level %i", stats_.carLevel), 0);
    analytics("single_player_game_started",
              {{"car_selected", format("car_%i", n)}, {"car_skin", format("skin_%i", skin + 1)},
               {"car_level", format("level_%i", stats_.carLevel)},
               {"burnout_id", format("burnout_%i", PlayerProgress::selectedEffect())},
               {"lang_id", format("lang_%i", DataShared::getInstance()->languageId)}});
    return true;
}

// Fills the panel with the texts of missionNumber and creates the two bars, so it has to run after
// the number is final and the done flags are loaded. Nodes missing from the level file are
// skipped, which is why the bar, tick and panel pointers are checked wherever they are used.
void SceneGame::buildMissionPanel() {
    if (!missionPanel) return;
    const eng::Size size = winSize();
    DataShared* shared = DataShared::getInstance();
    const int language = shared->languageId;
    const bool tutorial = noFuelDrain;
    eng::ValueVector missions = shared->getMissions();
    // The list starts at 0 and missionNumber at 1. An entry that is missing or isn't a map leaves
    // the texts empty and the panel usable.
    const size_t entry = static_cast<size_t>(missionNumber - 1);
    eng::ValueMap texts;
    if (entry < missions.size() && missions[entry].getType() == eng::Value::Type::MAP) texts = missions[entry].asValueMap();
    else eng::logTagged(kTag, "the missions file has no entry %zu", entry);
    auto textOf = [&texts](const char* key) {
        auto it = texts.find(key);
        return it != texts.end() ? it->second.asString() : std::string();
    };

    if (eng::Node* title = childNamed(missionPanel, "Title")) {
        const std::string heading = text(tutorial ? "TUTORIAL" : "Level") + format(" %i", missionNumber);
        eng::Label* label = ttf(heading, title->getContentSize().width / 4.0f);
        label->setTextColor(eng::Color4B(255, 255, 255, 255));
        label->setPosition(title->getContentSize().width / 2.0f, title->getContentSize().height / 2.0f);
        fitWidth(label, missionPanel->getContentSize().width * 0.8f, title->getContentSize().height * 1.2f);
        title->addChild(label);
    }
    mission1Panel = childNamed(missionPanel, "Misson1");
    mission2Panel = childNamed(missionPanel, "Misson2");
    eng::Node* panels[2] = {mission1Panel, mission2Panel};
    const char* keys[2] = {"T1", "T2"};
    // The tutorial covers levels 1 to 3, whose second goal is Always, so that mission is shown as
    // done from the start.
    const bool done[2] = {mission1Done, mission2Done || tutorial};
    for (int i = 0; i < 2; ++i) {
        eng::Node* panel = panels[i];
        if (!panel) continue;
        const eng::Size p = panel->getContentSize();
        const float fontSize = (language == 1 || language == 12) ? p.width / 6.0f : p.width * 0.125f;
        eng::Label* label = ttf(textOf(keys[i]), fontSize);
        label->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        label->setPosition(p.width / 30.0f, language == 12 ? p.height / 1.4f : p.height / 1.6f);
        fitWidth(label, p.width * 0.85f, p.height * 0.8f);
        panel->addChild(label);
        // Opacity doubles as the done mark: update checks a mission only while its panel's opacity
        // is 0, so a finished one must be made opaque here.
        if (done[i]) panel->setOpacity(255);
    }
    // Addresses of the member pointers, so that one loop can fill both missions' bars and ticks.
    eng::ProgressTimer** bars[2] = {&mission1Bar, &mission2Bar};
    eng::Sprite** ticks[2] = {&mission1Tick, &mission2Tick};
    for (int i = 0; i < 2; ++i) {
        if (eng::Node* host = childNamed(missionPanel, i == 0 ? "Miss1Loading" : "Miss2Loading")) {
            eng::ProgressTimer* bar = eng::ProgressTimer::create(frameSprite("new-gui-export-4_0002_Layer-74-copy-2"));
            bar->setType(eng::ProgressTimer::Type::BAR);
            // A horizontal bar growing from the left edge: the midpoint is on the left and only x
            // changes with the percentage.
            bar->setMidpoint(eng::Vec2(0.0f, 0.5f));
            bar->setBarChangeRate(eng::Vec2(1.0f, 0.0f));
            bar->setPercentage(done[i] ? 100.0f : 0.0f);
            bar->setPosition(host->getContentSize().width / 2.0f, host->getContentSize().height / 2.0f);
            host->addChild(bar);
            *bars[i] = bar;
        }
        *ticks[i] = dynamic_cast<eng::Sprite*>(childNamed(missionPanel, i == 0 ? "Miss1Tick" : "Miss2Tick"));
        if (*ticks[i] && done[i]) (*ticks[i])->setSpriteFrame("new-gui-export_0007_Layer-28");
    }
    if (tutorial) {
        // The second mission's parts are moved far to the left of the screen rather than removed,
        // so their pointers stay valid.
        mission2Done = true;
        for (eng::Node* node : {mission2Panel, childNamed(missionPanel, "Miss2Loading"), static_cast<eng::Node*>(mission2Tick)})
            if (node) node->setPositionX(-4.0f * size.width);
        handHint = frameSprite("HandTut");
        handHint->setPosition(1.2f * missionPanel->getContentSize().width, 0.0f);
        // Invisible until turnTotorialOff fades it in. The sideways move and the scaling below
        // both take 1.2 s a round, so they stay in step.
        handHint->setOpacity(0);
        missionPanel->addChild(handHint);
        handHint->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::MoveBy::create(0.6f, eng::Vec2(50.0f, 0.0f)), eng::MoveBy::create(0.6f, eng::Vec2(-50.0f, 0.0f)))));
        handHint->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(0.6f, 1.1f), eng::ScaleTo::create(0.6f, 0.9f))));
    }
}

// Builds the pause button, score and coin counter. Vertical positions are measured in heights of
// the pause button, with larger offsets on the tall screen.
void SceneGame::buildHud() {
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    eng::Node* ui = getUINode();
    ui->setContentSize(size);
    const bool tall = iosFunctions::getInstance()->deviceIphoneX();
    pauseButton = frameButton("Pause");
    const eng::Size pause = pauseButton->getContentSize();
    pauseButton->setPosition(W - pause.width / 1.3f, H / 1.01f - (tall ? 1.52f : 1.35f) * pause.height);
    pauseButton->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
        if (setSoundsButton(type)) pauseUI();
    });
    ui->addChild(pauseButton, 6);
    scoreLabel = eng::Label::createWithBMFont("fonts/ScoreFont.fnt", "0");
    // When the bitmap font can't be loaded an empty label takes its place, since update writes to
    // scoreLabel without a check.
    if (!scoreLabel) scoreLabel = eng::Label::create();
    scoreLabel->setPosition(W / 2.0f, H / 1.01f - (tall ? 3.5f : 3.2f) * pause.height);
    ui->addChild(scoreLabel, 6);
    coinSprite = frameSprite("new-gui-export_0010_Layer-25");
    const eng::Size coin = coinSprite->getContentSize();
    coinSprite->setAnchorPoint(eng::Vec2(1.0f, 0.5f));
    coinSprite->setPosition(W - coin.width / 20.0f, H - coin.height * (tall ? 1.35f : 1.0f / 1.5f));
    ui->addChild(coinSprite);
    coinLabel = ttf("0", coin.width / 4.0f);
    coinLabel->setTextColor(eng::Color4B(0, 0, 0, 255));
    coinLabel->setPosition(coin.width / 3.0f, DataShared::getInstance()->fontFlag ? coin.height / 1.5f : coin.height / 2.0f);
    coinSprite->addChild(coinLabel);
    // The tutorial has no pause button, and its pointer is cleared because GameOverFunction tests
    // it. The labels are only hidden, as the frame loop and coinCollect go on writing to them.
    if (noFuelDrain) {
        pauseButton->removeFromParent();
        pauseButton = nullptr;
        scoreLabel->setVisible(false);
        coinLabel->setVisible(false);
        coinSprite->setVisible(false);
    }
}

// Lays the tutorial page over the scene with a start and a close button that do the same thing,
// and prepares the skip and restart buttons, which stay hidden until the page is closed.
void SceneGame::buildTutorialOverlay() {
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    eng::Node* ui = getUINode();
    addTutorialPage(missionNumber, false, 0);
    eng::ui::Button* start = frameButton("TutuorialButton");
    start->setPosition(W / 2.0f, H / 4.0f);
    start->setTag(kTutorialButtonTag);
    pulseForever(start);
    // Disabled for the first 2 s so that a stray tap doesn't close the page unread. The action
    // runs on the button itself, so the captured pointer is valid whenever the callback runs.
    start->setEnabled(false);
    start->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::CallFunc::create([start] { start->setEnabled(true); })));
    eng::ui::Button* close = frameButton("new-gui-export-5_0000_Layer-56");
    close->setPosition(W / 2.0f + 3.0f * close->getContentSize().width, H / 2.0f + 4.0f * close->getContentSize().height);
    close->setTag(kTutorialCloseTag);
    for (eng::ui::Button* button : {start, close}) {
        button->addTouchEventListener([this, button](eng::Ref*, eng::ui::TouchEventType type) {
            if (setSoundsButton(type)) turnTotorialOff(button);
        });
        ui->addChild(button, 100);
    }
    const bool tall = iosFunctions::getInstance()->deviceIphoneX();
    skipTutorialButton = frameButton("SkipTuto");
    const eng::Size skip = skipTutorialButton->getContentSize();
    // skipTotorial1 reads the tag as the page to show, so the skip button begins at page 1.
    skipTutorialButton->setTag(1);
    skipTutorialButton->setPosition(W - skip.width / 1.3f, H / 1.01f - (tall ? 1.5f : 1.35f) * skip.height);
    skipTutorialButton->setVisible(false);
    skipTutorialButton->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
        if (setSoundsButton(type)) skipTotorial1(skipTutorialButton);
    });
    ui->addChild(skipTutorialButton, 6);
    restartTutorialButton = frameButton("new-gui-export-5_0002_Layer-19");
    restartTutorialButton->setTag(1);
    restartTutorialButton->setPosition(skipTutorialButton->getPositionX(),
                                       H / 1.01f - (tall ? 2.75f : 2.6f) * restartTutorialButton->getContentSize().height);
    restartTutorialButton->setVisible(false);
    restartTutorialButton->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
        if (setSoundsButton(type)) skipUI();
    });
    ui->addChild(restartTutorialButton, 6);
}

// Shows the animation of page 1, 2 or 3, with other numbers clamped into that range; pages 2 and 3
// also get a caption. The optional button carries in its tag the page that follows, which is how
// skipTotorial1 walks through them. If the skeleton can't be loaded, the button still appears.
void SceneGame::addTutorialPage(int level, bool withButton, int buttonTag) {
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    eng::Node* ui = getUINode();
    static const char* const kAnimations[3] = {"LR2", "nitro", "nitro2"};
    const int page = std::max(1, std::min(3, level));
    if (eng::SkeletonAnimation* skeleton = eng::SkeletonAnimation::create("Spine/skeleton.json", "Spine/skeleton.atlas", 0.4f)) {
        skeleton->setPosition(W / 2.0f, H / 2.0f);
        skeleton->setTimeScale(2.0f);
        skeleton->setAnimation(0, kAnimations[page - 1], true);
        ui->addChild(skeleton, 33, kTutorialAnimationTag);
        if (page >= 2) {
            eng::Label* label = ttf(text(page == 3 ? "Reverse" : "Nitro"), W / 12.0f);
            label->setTextColor(eng::Color4B(255, 255, 255, 255));
            label->enableOutline(eng::Color4B(0, 0, 0, 255), 3);
            const int language = DataShared::getInstance()->languageId;
            if (language == 5 || language == 8) label->setScale(0.7f);
            label->setPosition(0.0f, -H / 10.0f);
            skeleton->addChild(label);
        }
    }
    if (!withButton) return;
    eng::ui::Button* next = frameButton("TutuorialButton");
    next->setPosition(W / 2.0f, H / 4.0f);
    next->setTag(buttonTag);
    pulseForever(next);
    next->setEnabled(false);
    next->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([next] { next->setEnabled(true); })));
    next->addTouchEventListener([this, next](eng::Ref*, eng::ui::TouchEventType type) {
        if (setSoundsButton(type)) skipTotorial1(next);
    });
    ui->addChild(next, 100);
}

// Brings the panel to its target after the delay and then calls startTrain, which unlocks the
// controls. Without a panel startTrain is called at once, since the controls would otherwise stay
// locked in the tutorial.
void SceneGame::slideMissionPanelIn(float delay) {
    if (!missionPanel) {
        startTrain();
        return;
    }
    missionPanel->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                                  eng::EaseBackInOut::create(eng::MoveTo::create(0.5f, missionPanelTarget_)),
                                                  eng::CallFunc::create([this] { startTrain(); })));
}

// True during the delay before the slide as well, because the whole sequence counts as one running
// action. Fuel, score and steering all wait for it.
bool SceneGame::missionPanelMoving() const { return missionPanel && missionPanel->getNumberOfRunningActions() > 0; }

// Adds the reverse sign and the wave panel and starts the half-second tick. Both pointers are set
// here and not while loading; controle uses reverseIndicator without a null check, so it relies on
// this having run.
void SceneGame::onEnter() {
    LHScene::onEnter();
    const eng::Size size = winSize();
    const float W = size.width, H = size.height;
    eng::Node* ui = getUINode();
    reverseIndicator = frameSprite("R-export");
    reverseIndicator->setPosition(W / 2.0f, H / 1.5f);
    reverseIndicator->setOpacity(0);
    ui->addChild(reverseIndicator);

    wavePanel = frameSprite("imd-p-4");
    // The same position slideWavePanel uses for hidden, so sliding the panel out before the first
    // wave does nothing.
    wavePanel->setPosition(2.0f * W, H / 1.5f);
    // The panel is turned on its side, so its content height runs across the screen; the label on
    // it is turned back by 90 degrees to be readable.
    wavePanel->setRotation(-90.0f);
    ui->addChild(wavePanel);
    const eng::Size panel = wavePanel->getContentSize();
    eng::Sprite* lights = frameSprite("imd-p-1");
    lights->setPosition(panel.width / 2.0f, panel.height / 2.0f);
    std::vector<eng::SpriteFrame*> frames;
    for (int i = 1; i <= 3; ++i)
        if (eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(format("imd-p-%i", i))) frames.push_back(f);
    // Frames missing from the cache are left out above, and with none the plain picture stays.
    if (!frames.empty())
        lights->runAction(eng::RepeatForever::create(eng::Animate::create(eng::Animation::createWithSpriteFrames(frames, 0.1f))));
    wavePanel->addChild(lights);
    waveLabel = ttf("1", panel.width / 5.0f);
    waveLabel->setTextColor(eng::Color4B(255, 255, 255, 255));
    waveLabel->enableOutline(eng::Color4B(0, 0, 0, 255), 3);
    waveLabel->setRotation(90.0f);
    waveLabel->setPosition(panel.width / 2.0f, panel.height / 2.0f);
    wavePanel->addChild(waveLabel);
    wavePanelBar = eng::ProgressTimer::create(frameSprite("imd-p-5"));
    wavePanelBar->setType(eng::ProgressTimer::Type::BAR);
    wavePanelBar->setMidpoint(eng::Vec2(0.0f, 0.5f));
    wavePanelBar->setBarChangeRate(eng::Vec2(1.0f, 0.0f));
    wavePanelBar->setPercentage(0.0f);
    wavePanelBar->setPosition(panel.width / 2.0f, panel.height / 2.0f);
    wavePanel->addChild(wavePanelBar);

    // Until the 12001 row of the pro table sets another base, the rows relative to it begin only
    // at 22001.
    stats_.policeBase = 22000;
    // The interval is tied to update4Sec, which adds 0.5 to secondsAlive on each call, and to the
    // 0.5 s over which it moves the wave bar; all three have to change together.
    schedule([this](float dt) { update4Sec(dt); }, 0.5f, "update4Sec");
    SonoAudioEngine::getInstance()->setMusicVolume(PlayerProgress::musicVolume());
}

void SceneGame::onExit() {
    getEventDispatcher()->removeEventListenersForTarget(this);
    LHScene::onExit();
}

LHNodeCreator SceneGame::createNodeObjectForSubclassWithName(const std::string& subclassType, const std::string& nodeType) {
    (void)nodeType;
    // Gives the level loader the game's own node classes for the subclass names in the file.
    return GameNodeClasses::creatorFor(subclassType, GameNodeClasses::kAll);
}

// --- Scene changes ---

void SceneGame::replaceScene() {
    // When the new scene can't be made, the current one simply stays.
    if (SceneGame* next = createScene())
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, next, eng::Color3B(0, 0, 0)));
}

void SceneGame::replaceScene2() {
    if (SceneCar* next = SceneCar::createScene())
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, next, eng::Color3B(0, 0, 0)));
}

// The way out for both restart and garage. The first call wins: outcome_ turns away later ones,
// and buttonsBlocked makes setSoundsButton reject further presses while the overlay comes in.
void SceneGame::leaveThroughOverlay(bool toGarage) {
    if (outcome_ == Outcome::Restarting) return;
    outcome_ = Outcome::Restarting;
    buttonsBlocked = true;
    TransitionOverlay::show(this, 1000, winSize(), nullptr);
    // The next run's ground is drawn from six textures only as it is built; those not decoded
    // yet decode on helper threads while the overlay covers the screen.
    if (!toGarage) eng::TextureCache::getInstance()->prefetchImages(ContentNames::repeatTextures());
    // The overlay is fully in 0.5 s after it began; the scene goes 0.8 s later.
    getUINode()->runAction(eng::Sequence::create(eng::DelayTime::create(1.3f), eng::CallFunc::create([toGarage] {
        if (toGarage) replaceScene2();
        else replaceScene();
    })));
}

void SceneGame::restartGame() { leaveThroughOverlay(false); }

void SceneGame::restartGame2() { leaveThroughOverlay(true); }

// --- Touches and controls ---

void SceneGame::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    // A touch already in the list isn't added again, because controle tells steering from nitro by
    // the size of this list.
    for (eng::Touch* t : touches)
        if (std::find(activeTouches.begin(), activeTouches.end(), t) == activeTouches.end()) activeTouches.push_back(t);
}

void SceneGame::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    for (eng::Touch* t : touches) activeTouches.erase(std::remove(activeTouches.begin(), activeTouches.end(), t), activeTouches.end());
}

void SceneGame::onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    // A cancelled touch is gone like an ended one; the list must not keep its pointer.
    onTouchesEnded(touches, event);
}

// Returns true only when a press ends and the buttons aren't blocked, so handlers that act on true
// run once per press and not on its earlier phases. The click sound and the haptic come with it.
bool SceneGame::setSoundsButton(eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::ENDED || buttonsBlocked) return false;
    SonoAudioEngine::getInstance()->playEffect("sounds/Click.caf", false, 1.0f);
    iosFunctions::getInstance()->Peek();
    return true;
}

// Sets the id to -1, the mark for no sound, so repeated calls are harmless and spawnPolice can
// tell that the siren has to be started again.
void SceneGame::stopLoop(int& soundId) {
    if (soundId >= 0) eng::AudioEngine::getInstance()->stop(soundId);
    soundId = -1;
}

// Reads the fingers on the screen anew each frame. None releases everything; one in the upper half
// reverses, while one in the lower half steers left or right by its side of the screen; two or
// more stand for nitro.
void SceneGame::controle() {
    if (isPaused || controlsLocked || missionPanelMoving() || !car) return;
    const eng::Size size = winSize();
    const size_t n = activeTouches.size();
    if (n == 0) {
        stopLoop(nitroSoundId);
        car->stopTurning();
        car->addNitro(false);
        car->setIsBack(false);
        reverseIndicator->setOpacity(0);
        nitroSoundPlaying = false;
    } else if (n == 1) {
        stopLoop(nitroSoundId);
        car->addNitro(false);
        nitroSoundPlaying = false;
        const eng::Vec2 at = activeTouches.front()->getLocation();
        if (at.y > size.height / 2.0f) {
            car->setIsBack(true);
            // The fade starts only when no other is running; a new one each frame would pile up on
            // the sign.
            if (reverseIndicator->getNumberOfRunningActions() == 0) reverseIndicator->runAction(eng::FadeTo::create(0.3f, 100));
        } else {
            car->setTurn(at.x < size.width / 2.0f);
            car->setIsBack(false);
            reverseIndicator->setOpacity(0);
        }
    } else {
        car->stopTurning();
        // nitroSoundPlaying stays true while two fingers are held, so one long press starts one
        // loop and counts as one use. Going back to one finger or none resets it.
        if (!nitroSoundPlaying) {
            nitroSoundPlaying = true;
            ++stats_.nitroUses;
            nitroSoundId = SonoAudioEngine::getInstance()->playEffect("sounds/nitro.caf", true, 0.6f);
        }
        // With one of the fingers in the upper half, nitro and reverse stay as the previous frame
        // left them; only the steering has been released.
        for (eng::Touch* t : activeTouches)
            if (t->getLocation().y > size.height / 2.0f) return;
        car->addNitro(true);
        reverseIndicator->setOpacity(0);
        car->setIsBack(false);
    }
}

void SceneGame::onKeyReleased(int keyCode) {
    // Home is left out, and so is any key while something covers the scene; the other keys pause
    // the run.
    if (keyCode == static_cast<int>(eng::EventKeyboard::KeyCode::Home) || getisCovered()) return;
    pauseFunction();
}

// --- Pause ---

void SceneGame::freeze() {
    // Stops the physics by a step of 0 and pauses the scene node. thaw undoes the same three
    // things, so a change to one has to be made in the other.
    isPaused = true;
    setBox2dFixedTimeStep(0.0f);
    pause();
}

void SceneGame::thaw() {
    isPaused = false;
    setBox2dFixedTimeStep(kFixedStep);
    resume();
}

// Freezes the run and opens the pause popup, which gets resumeUI as its callback. A dead or
// already paused run is left alone, so a second call can't stack popups.
void SceneGame::pauseFunction() {
    if (isDead || isPaused) return;
    // Fingers held now may be lifted while the popup is open; starting from an empty list prevents
    // steering by a touch that is long gone.
    activeTouches.clear();
    freeze();
    closePausePopup();
    pausePopup = GamePause::create(this, [this] { resumeUI(); });
}

void SceneGame::closePausePopup() {
    if (!pausePopup) return;
    // The member is emptied before endChild runs, so a callback from the popup into the scene
    // finds none open, and the local reference keeps the popup alive during the call.
    eng::RefPtr<GamePause> popup = std::move(pausePopup);
    popup->endChild();
}

// Works as a switch: the first press pauses, and a press while paused closes the popup and
// resumes.
void SceneGame::pauseUI() {
    if (isDead) return;
    if (isPaused) {
        closePausePopup();
        resumeUI();
        SonoAudioEngine::getInstance()->setMusicVolume(PlayerProgress::musicVolume());
        return;
    }
    // Slow motion would slow the popup as well. The member timeScale keeps its value, so
    // policeSlowMotion carries on from there after the pause.
    eng::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
    pauseFunction();
}

void SceneGame::resumeUI() {
    // Makes a second call harmless, for instance when the popup's callback and pauseUI both ask to
    // resume.
    if (!isPaused) return;
    thaw();
    SonoAudioEngine::getInstance()->setMusicVolume(PlayerProgress::musicVolume());
}

void SceneGame::pauseTutorial() {
    // Unlike pauseFunction this opens no popup; ResumeTutorial is its counterpart.
    if (isDead || isPaused) return;
    freeze();
}

void SceneGame::ResumeTutorial() {
    if (isPaused) thaw();
}

// --- Tutorial ---

void SceneGame::turnTotorialOff(eng::ui::Button* pressed) {
    // Closes the tutorial page and lets the run begin: the helper buttons appear, and the panel
    // slides in, at the end of which the controls are unlocked.
    if (skipTutorialButton) skipTutorialButton->setVisible(true);
    if (restartTutorialButton) restartTutorialButton->setVisible(true);
    slideMissionPanelIn(1.0f);
    eng::Node* ui = getUINode();
    if (pressed) pressed->removeFromParent();
    // Clears whatever is left with the overlay's tags, including the button that wasn't pressed.
    // The inner loop also handles several nodes sharing a tag.
    for (int tag : {kTutorialAnimationTag, kTutorialButtonTag, kTutorialCloseTag})
        while (eng::Node* child = ui->getChildByTag(tag)) child->removeFromParent();
    if (handHint)
        handHint->runAction(eng::Sequence::create(eng::FadeTo::create(1.0f, 255), eng::DelayTime::create(8.0f), eng::FadeTo::create(1.0f, 0)));
}

// Steps through the tutorial by the pressed button's tag. The skip button has 1 and shows page 1
// with a button tagged 2; that one shows page 2 with 3, then page 3 with 4, and a tag of 4 stores
// level 3 and leaves for the garage. No button counts as tag 1.
void SceneGame::skipTotorial1(eng::ui::Button* pressed) {
    const int t = pressed ? pressed->getTag() : 1;
    unscheduleUpdate();
    freeze();
    if (t >= 4) {
        PlayerProgress::setMissionLevel(3);
        restartGame2();
        analytics("tutorial_skipped", {{"mission_number", format("mission_%i", missionNumber)}});
        return;
    }
    // The skip button is only hidden because the scene keeps a pointer to it; the page buttons
    // made by addTutorialPage are kept nowhere else and can go.
    if (pressed && pressed != skipTutorialButton) pressed->removeFromParent();
    else if (pressed) pressed->setVisible(false);
    while (eng::Node* child = getUINode()->getChildByTag(kTutorialAnimationTag)) child->removeFromParent();
    noFuelDrain = true;
    controlsLocked = true;
    addTutorialPage(t, true, t + 1);
}

void SceneGame::skipUI() { restartGame(); }

// The end of the panel's slide, and the point where the controls are released in every mission.
// Only mission level 2 goes on to start the animation "a3" of "train1", and if either is missing
// nothing more happens.
void SceneGame::startTrain() {
    controlsLocked = false;
    if (missionNumber != 2) return;
    auto* train = dynamic_cast<LHNodeAnimationProtocol*>(getChildNodeWithName("train1"));
    LHAnimation* animation = train ? train->getAnimationWithName("a3") : nullptr;
    if (!animation) return;
    train->setActiveAnimation(animation);
    animation->setActive(true);
    animation->restart();
}

// --- The frame loop ---

void SceneGame::update(float dt) {
    if (crashPending_) {
        // The crash found while contacts were delivered: the loop runs once at dt 0 (so a
        // mission about this cause counts), then the crash takes effect.
        crashPending_ = false;
        // The flag is cleared before this call, otherwise it would recurse without end. Fuel and
        // score move per call and not by dt, so the extra pass counts as a frame of its own.
        update(0.0f);
        crashAt(crashPoint_);
        return;
    }
    // After death the world no longer advances from here. The loops are stopped on each frame,
    // which costs nothing once their ids are -1.
    if (isDead) {
        stopLoop(sirenSoundId);
        stopLoop(nitroSoundId);
        stopLoop(alertSoundId);
        return;
    }
    if (!allMissionsDone) {
        // markMissionDone makes the panel opaque, which ends this check for the rest of the run;
        // completeLevel in turn sets allMissionsDone, so it runs once.
        if (mission1Panel && mission1Panel->getOpacity() == 0) updateMission1();
        if (mission2Panel && mission2Panel->getOpacity() == 0) updateMission2();
        if (mission1Done && mission2Done) completeLevel();
    }
    controle();
    if (camera && car) camera->update(car->getCurrentSpeed());
    if (bg) bg->update(dt);
    if (terrain) terrain->update(dt);
    // While the panel slides in, the camera, background and terrain are already kept up to date,
    // but no fuel is used and no score is earned.
    if (controlsLocked || missionPanelMoving()) return;
    if (!noFuelDrain) {
        stats_.fuel = std::max(0.0f, stats_.fuel - kFuelPerFrame);
        // A hundredth of a frame's drain is float rounding: the tank is empty.
        if (stats_.fuel < kFuelPerFrame * 0.01f) {
            stats_.fuel = 0.0f;
            careDie();
        }
    }
    // The car is not driven for the first kStartDelayFrames frames, though the score and driven
    // frames already count.
    if (startDelayFrames < kStartDelayFrames) ++startDelayFrames;
    else if (car) car->updateCar(dt);
    ++stats_.score;
    ++stats_.framesDriven;
    scoreLabel->setString(std::to_string(stats_.score));
    if (!isPaused) policeSlowMotion();
}

// Slows the whole game while a police car is near. The scale moves by 0.1 a frame between 1.0 and
// 0.5, so it takes five frames to reach either end.
void SceneGame::policeSlowMotion() {
    // Police cars can leave the world through their own remove action, so those without a parent
    // are dropped before distances are measured.
    policeCars.erase(std::remove_if(policeCars.begin(), policeCars.end(),
                                    [](const eng::RefPtr<ObjectFlock>& p) { return !p->getParent(); }),
                     policeCars.end());
    LHSprite* sprite = car ? car->getCarSprite() : nullptr;
    bool close = false;
    for (const eng::RefPtr<ObjectFlock>& police : policeCars)
        if (sprite && police->getPosition().distance(sprite->getPosition()) < kPoliceNear) {
            close = true;
            break;
        }
    if (close) {
        // nearPolice limits the praise and the sounds to once per approach; it is cleared as soon
        // as no police car is within range.
        if (!nearPolice) {
            if (wordsEffectsOn) labelEffect(text(format("Great%i", eng::random(12, 21))), getUINode(), true, kPraise);
            nearPolice = true;
            SonoAudioEngine::getInstance()->playEffect("sounds/camShote.caf", false, 1.0f);
            alertSoundId = SonoAudioEngine::getInstance()->playEffect("sounds/alterr.caf", false, 1.0f);
        }
        timeScale -= 0.1f;
    } else {
        timeScale += 0.1f;
        nearPolice = false;
    }
    timeScale = std::max(0.5f, std::min(1.0f, timeScale));
    eng::Director::getInstance()->getScheduler()->setTimeScale(timeScale);
}

void SceneGame::updateMission1() {
    // Either completes the mission or moves its bar, so the bar shows the progress of the current
    // frame.
    const RunTables::Goal goal = RunTables::goal(missionNumber, 1);
    if (RunTables::isDone(goal, stats_)) markMissionDone(1);
    else if (mission1Bar) mission1Bar->setPercentage(RunTables::progressPercent(goal, stats_));
}

void SceneGame::updateMission2() {
    const RunTables::Goal goal = RunTables::goal(missionNumber, 2);
    if (RunTables::isDone(goal, stats_)) markMissionDone(2);
    else if (mission2Bar) mission2Bar->setPercentage(RunTables::progressPercent(goal, stats_));
}

// Stores the result at once, so a mission done in this run still counts if the run ends before the
// other one is finished.
void SceneGame::markMissionDone(int which) {
    eng::Node* panel = which == 1 ? mission1Panel : mission2Panel;
    if (panel) panel->setOpacity(255);
    SonoAudioEngine::getInstance()->playEffect("sounds/pen.caf", false, 1.0f);
    PlayerProgress::setMissionDone(which, true);
    (which == 1 ? mission1Done : mission2Done) = true;
    if (eng::ProgressTimer* bar = which == 1 ? mission1Bar : mission2Bar) bar->setPercentage(100.0f);
    if (eng::Sprite* tick = which == 1 ? mission1Tick : mission2Tick) tick->setSpriteFrame("new-gui-export_0007_Layer-28");
}

// Stores the finished level and clears the two flags for the next one. Playing level 6 stores 6
// and raises missionNumber to 7, which is why the first event below subtracts 1. allMissionsDone
// stops further checks, so the next level's goals aren't measured with this run's counters.
void SceneGame::completeLevel() {
    allMissionsDone = true;
    PlayerProgress::setMissionDone(1, false);
    PlayerProgress::setMissionDone(2, false);
    PlayerProgress::setMissionLevel(missionNumber);
    ++missionNumber;
    analytics("mission_completed", {{"mission_number", format("mission_%i", missionNumber - 1)}});
    analytics("level_up", {{"character", format("%i", PlayerProgress::selectedCharacter())}, {"level", format("%i", missionNumber)}});
    Analytics::getInstance()->setUserProperty("user_mission", missionNumber < 20 ? "0" : "1");
    SonoAudioEngine::getInstance()->playEffect("sounds/MissionsDone.caf", false, 1.0f);
    showBanner(text("taskComp") + "\n+100", false);
    stats_.runCoins += 100;
    // missionNumber is already raised, so 2 to 4 means that levels 1 to 3 were just finished. The
    // run restarts after 1.1 s, and levelUpPending keeps careDie from ending it in between.
    if (missionNumber >= 2 && missionNumber <= 4) {
        levelUpPending = true;
        runAction(eng::Sequence::create(eng::DelayTime::create(1.1f), eng::CallFunc::create([this] { restartGame(); })));
    }
}

void SceneGame::showBanner(const std::string& content, bool wave) {
    const eng::Size size = winSize();
    eng::Label* label = ttf(content, wave ? 70.0f : 80.0f);
    label->setAlignment(eng::TextHAlignment::CENTER);
    label->setTextColor(eng::Color4B(kBannerBlue.r, kBannerBlue.g, kBannerBlue.b, 255));
    label->enableShadow(eng::Color4B(0, 0, 0, 255), eng::Size(2.0f, -2.0f));
    // While the banner grows it carries kLabelTag, which keeps labelEffect from putting most
    // labels over it in the UI node; the tag is dropped after 0.5 s.
    label->setTag(kLabelTag);
    label->setPosition(size.width / 2.0f, wave ? size.height / 1.5f : size.height / 2.0f);
    label->setScale(0.0f);
    getUINode()->addChild(label, 100);
    const float scale = 0.5f + 0.1f * static_cast<float>(eng::random(0, 4));
    label->runAction(eng::Sequence::create(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, scale)),
                                           eng::CallFunc::create([label] { label->setTag(0); }), eng::DelayTime::create(1.0f),
                                           eng::EaseBackIn::create(eng::ScaleTo::create(0.5f, 0.0f)), eng::RemoveSelf::create()));
    // As long as the whole sequence above: 0.5 + 1.0 + 0.5 s.
    label->runAction(eng::MoveBy::create(2.0f, eng::Vec2(0.0f, size.height / 5.0f)));
}

// Pops a short text up on a node for one second. A text already growing on the same parent wins
// and the new one is dropped, except in the banner's blue, which is always shown.
void SceneGame::labelEffect(const std::string& content, eng::Node* parent, bool tinted, const eng::Color3B& color) {
    if (!parent) return;
    const bool blue = color == kBannerBlue;
    if (parent->getChildByTag(kLabelTag) && !blue) return;
    const int language = DataShared::getInstance()->languageId;
    // Languages 8 to 11 are drawn at about 60 percent of the size.
    const bool small = language >= 8 && language <= 11;
    const float fontSize = small ? (tinted ? 50.0f : 40.0f) : (tinted ? 80.0f : 70.0f);
    eng::Label* label = ttf(content, fontSize);
    if (tinted) label->setTextColor(eng::Color4B(color.r, color.g, color.b, 255));
    // These reward texts turn green whatever colour was passed; only the exact text counts, so
    // "+25" followed by words is not matched.
    if (content == "+10" || content == "+25" || content == "+30") label->setTextColor(eng::Color4B(kGreen.r, kGreen.g, kGreen.b, 255));
    label->enableShadow(eng::Color4B(0, 0, 0, 255), eng::Size(2.0f, -2.0f));
    label->setTag(kLabelTag);
    label->setPosition(parent->getContentSize().width / 2.0f, parent->getContentSize().height / 2.0f);
    label->setScale(0.0f);
    parent->addChild(label);
    // The remainder is 0 to 4, which gives a final scale between 0.5 and 0.9.
    const float scale = 0.5f + 0.1f * static_cast<float>(eng::random(0, 1 << 20) % 5);
    label->runAction(eng::Sequence::create(eng::EaseBackOut::create(eng::ScaleTo::create(0.25f, scale)),
                                           eng::CallFunc::create([label] { label->setTag(0); }), eng::DelayTime::create(0.5f),
                                           eng::EaseBackIn::create(eng::ScaleTo::create(0.25f, 0.0f)), eng::RemoveSelf::create()));
    label->runAction(eng::MoveBy::create(1.0f, eng::Vec2(0.0f, winSize().height / 5.0f)));
}

// --- The half-second tick ---

void SceneGame::slideWavePanel(bool in) {
    // Called on every tick, so it does nothing when the panel is already in place. A panel still
    // moving isn't turned around; the next tick asks again.
    if (!wavePanel) return;
    const eng::Size size = winSize();
    const eng::Vec2 target = in ? eng::Vec2(size.width - 1.3f * wavePanel->getContentSize().height, size.height / 1.5f)
                                : eng::Vec2(2.0f * size.width, size.height / 1.5f);
    if (wavePanel->getPosition() == target || wavePanel->getNumberOfRunningActions() > 0) return;
    wavePanel->runAction(eng::MoveTo::create(0.3f, target));
}

// The tick that counts survival time and runs the police waves. The tutorial, mission levels 1 to
// 3 and a dead run have no waves and no survival time.
void SceneGame::update4Sec(float) {
    SonoAudioEngine::getInstance()->setMusicVolume(PlayerProgress::musicVolume());
    if (noFuelDrain || (missionNumber >= 1 && missionNumber <= 3) || isDead) return;
    stats_.secondsAlive += 0.5f;
    const RunTables::WaveTick tick = RunTables::applyWaveRule(stats_);
    // True only on the tick that changes the mode, since the rule sets proMode in stats_; storing
    // it makes later runs begin in pro mode.
    if (tick.reachPro) {
        Analytics::getInstance()->trackEvent("Game Play", "Reached Pro Mode", "Reached Pro Mode", 1);
        analytics("reached_pro_mode", {{"", ""}});
        if (tick.proUserProperty) Analytics::getInstance()->setUserProperty("user_pro_mode", "1");
        PlayerProgress::setProMode(true);
    }
    if (stats_.waveActive) {
        if (wavePanelBar) {
            wavePanelBar->stopAllActions();
            // Takes as long as the time to the next tick, so the bar moves evenly instead of in
            // steps.
            wavePanelBar->runAction(eng::ProgressTo::create(0.5f, RunTables::waveBarPercent(stats_)));
        }
        slideWavePanel(true);
        // waveAnnounced remembers the previous state, so the banner, the wave number and the
        // police setting change once, when a wave begins.
        if (!stats_.waveAnnounced) {
            PlayerProgress::setPoliceOn(false);
            stats_.waveAnnounced = true;
            ++stats_.waveNumber;
            showBanner(text("PolW") + format(" %i", stats_.waveNumber), true);
        }
    } else {
        // Reached only when an announced wave has just ended, so the quiet time before the first
        // wave counts for nothing. The label then shows the number of the coming wave.
        if (stats_.waveAnnounced) {
            ++stats_.wavesSurvived;
            if (waveLabel) waveLabel->setString(std::to_string(stats_.wavesSurvived + 1));
            PlayerProgress::setPoliceOn(true);
        }
        stats_.waveAnnounced = false;
        if (wavePanelBar) wavePanelBar->setPercentage(100.0f);
        slideWavePanel(false);
    }
    spawnPolice();
}

// Adds at most one police car per tick until policeMax is reached. Between waves policeMax is 0,
// so no new car comes, and those on the road stay until something removes them.
void SceneGame::spawnPolice() {
    // A police car moves from its asset into the game world as it starts: the empty assets go.
    eng::Node* world = getGameWorldNode();
    // Collected first and removed afterwards, because removing a child while walking the list
    // would upset the loop.
    std::vector<eng::Node*> empty;
    for (eng::Node* child : world->getChildren())
        if (child->getName() == "police" && child->getChildrenCount() == 0 && protocol(child) && protocol(child)->isAsset())
            empty.push_back(child);
    for (eng::Node* asset : empty) asset->removeFromParent();
    if (stats_.policeCount < 0) stats_.policeCount = 0;
    if (stats_.policeCount < stats_.policeMax) {
        if (sirenSoundId < 0) sirenSoundId = SonoAudioEngine::getInstance()->playEffect("sounds/police.caf", true, 0.11f);
        ++stats_.policeCount;
        // Picks one of the assets 1 to policeAssetMax; the lower bound of 1 keeps the range valid
        // when no limit has been set yet.
        const int asset = eng::random(1, std::max(1, stats_.policeAssetMax));
        LHAsset::createWithName("police", format("Poli-%i.lhasset", asset), getGameWorldNode());
    }
    if (stats_.policeCount == 0) stopLoop(sirenSoundId);
}

void SceneGame::addPoliceCar(ObjectFlock* police) {
    if (!police) return;
    // A car registered twice would need to be forgotten twice, so known ones are ignored.
    for (const eng::RefPtr<ObjectFlock>& known : policeCars)
        if (known.get() == police) return;
    policeCars.emplace_back(police);
}

bool SceneGame::forgetPoliceCar(eng::Node* police) {
    for (auto it = policeCars.begin(); it != policeCars.end(); ++it)
        if (it->get() == police) {
            policeCars.erase(it);
            return true;
        }
    return false;
}

// Takes the car off the list at once but leaves its node for 0.1 s. The count drops here, which
// lets spawnPolice send a replacement.
void SceneGame::removePoliceCar(ObjectFlock* police) {
    if (!police) return;
    forgetPoliceCar(police);
    police->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::RemoveSelf::create()));
    --stats_.policeCount;
}

// --- Coins ---

bool SceneGame::coinCollect(LHSprite* coin) {
    b2Body* body = bodyOf(coin);
    // A collected coin stays in the world for 4 s with its body turned into a sensor, so this test
    // keeps it from being counted again.
    if (!coin || isSensor(body)) return false;
    eng::ParticleSystem* particles = eng::ParticleSystem::create("data/Coin.plist");
    SonoAudioEngine::getInstance()->playEffect("sounds/notification.caf", false, 0.1f);
    coin->removeAllChildren();
    // Each coin restarts the chain's clock: the old timer is dropped, and only kChainSeconds
    // without a coin reach restartCointCounter.
    stopActionByTag(kChainActionTag);
    eng::Action* chain = eng::Sequence::create(eng::DelayTime::create(kChainSeconds), eng::CallFunc::create([this] { restartCointCounter(); }));
    chain->setTag(kChainActionTag);
    runAction(chain);
    ++stats_.combo;
    ++stats_.coinsTaken;
    stats_.bestCombo = std::max(stats_.bestCombo, stats_.combo);
    // Fuel from a coin never fills the tank beyond 100.
    stats_.fuel = std::min(100.0f, stats_.fuel + kFuelPerCoin);
    labelEffect(format("%ix", stats_.combo), coin, false, kWhite);
    if (particles) {
        particles->setPosition(coin->getPosition());
        if (coin->getParent()) coin->getParent()->addChild(particles, 60);
        particles->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::RemoveSelf::create()));
    }
    makeSensor(body);
    // Only the coin's own picture goes: the chain label on it stays readable.
    coin->setOpacity(0);
    coin->runAction(eng::Sequence::create(eng::DelayTime::create(4.0f), eng::RemoveSelf::create()));
    // A large coin is worth 10 and a normal one 1, both before any milestone coins.
    if (hasTag(coin, "COINL")) {
        ++stats_.bigCoins;
        stats_.runCoins += 10;
        labelEffect("+10", getUINode(), true, kGreen);
    } else {
        stats_.runCoins += 1;
    }
    // Must come after combo is raised, as the rows match the new length. The tenth normal coin of
    // a chain pays 1 here plus 9 from its row.
    const RunTables::MilestoneEffect milestone = RunTables::applyMilestone(stats_, stats_.combo);
    if (milestone.designEvent) iosFunctions::getInstance()->addDesignEventWithEventId(milestone.designEvent);
    if (milestone.popHaptic) iosFunctions::getInstance()->Pop();
    // The bonus label appears even with praise words off. Otherwise a row gives either a numbered
    // text or one with its own key, and the number goes first.
    if (milestone.skillBonus) labelEffect("+25 " + text("SkillBonus"), getUINode(), true, kGreen);
    else if (wordsEffectsOn && (milestone.greatNumber > 0 || milestone.textKey)) {
        const std::string praise = milestone.greatNumber > 0 ? text(format("Great%i", milestone.greatNumber)) : text(milestone.textKey);
        eng::Node* parent = milestone.onCar && car ? static_cast<eng::Node*>(car->getCarSprite()) : getUINode();
        labelEffect(praise + milestone.suffix, parent, true, kPraise);
    }
    // A new chain starts between 0.5 and 0.9, and each further coin adds 0.1.
    comboPitch = stats_.combo == 1 ? 0.5f + 0.1f * static_cast<float>(eng::random(0, 4)) : comboPitch + 0.1f;
    showRunCoins();
    stats_.score += 10;
    scoreLabel->setString(std::to_string(stats_.score));
    scoreLabel->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.3f), eng::ScaleTo::create(0.05f, 1.0f)));
    return true;
}

void SceneGame::restartCointCounter() {
    // Losing a chain of 30 or more is marked by a sound; shorter ones end silently.
    if (stats_.combo >= 30) SonoAudioEngine::getInstance()->playEffect("sounds/alterr.caf", false, 1.0f);
    stats_.combo = 0;
}

// --- Contacts ---

void SceneGame::preSolveContact(LHContactInfo* info) {
    // Sorts out contacts before the solver acts on them. Pickups, buttons and the tutorial goal
    // are disabled so that the car drives through them without a push, and their effect is applied
    // right here.
    if (!info || !info->nodeA || !info->nodeB) return;
    if (shouldDisableContactBetweenNodes(info->contact, info->nodeA, info->nodeB)) {
        disable(info);
        return;
    }
    if (!protocol(info->nodeA) || !protocol(info->nodeB)) return;
    eng::Node *carNode = nullptr, *other = nullptr;
    if (pairOf(info, "CAR", "StartAn4", carNode, other)) {
        disable(info);
        stats_.tutorialGoalReached = true;
        return;
    }
    const bool magnet = pairOf(info, "CAR", "MAGNET", carNode, other);
    if (magnet || pairOf(info, "CAR", "SHILD", carNode, other)) {
        disable(info);
        // A pickup that is already a sensor has been taken. Contacts can arrive again before the
        // node is gone, so this and the next line make it count once.
        if (isDead || !car || isSensor(bodyOf(other))) return;
        makeSensor(bodyOf(other));
        // The pickup leaves right after the step: its body is still in the solver now.
        other->setVisible(false);
        other->runAction(eng::RemoveSelf::create());
        SonoAudioEngine::getInstance()->playEffect(magnet ? "sounds/Magnit.caf" : "sounds/Shield.caf", false, 1.0f);
        if (magnet) {
            ++stats_.magnetsTaken;
            car->addMagnet();
        } else {
            ++stats_.shieldsTaken;
            car->addShield();
        }
        return;
    }
    // Police cars and nodes tagged FAN pass through pickups without moving or collecting them.
    static const char* const kPassThrough[][2] = {{"FOLCK", "COINL"}, {"FOLCK", "SHILD"}, {"FOLCK", "MAGNET"},
                                                  {"FOLCK", "COIN"},  {"FAN", "COIN"},    {"FAN", "COINL"}};
    for (const auto& pass : kPassThrough)
        if (pairOf(info, pass[0], pass[1], carNode, other)) {
            disable(info);
            return;
        }
    if (pairOf(info, "CAR", "COIN", carNode, other) || pairOf(info, "CAR", "COINL", carNode, other)) {
        disable(info);
        // After death the coin still gives no push, but it isn't collected either.
        if (!isDead) coinCollect(dynamic_cast<LHSprite*>(other));
        return;
    }
    if (pairOf(info, "CAR", "BUTTONDOOR", carNode, other)) {
        disable(info);
        // The tag marks a button that has been pressed, so driving over it again neither repeats
        // the sound nor raises the counter.
        if (isDead || other->getTag() == kPressedButtonTag) return;
        if (auto* button = dynamic_cast<eng::Sprite*>(other)) button->setSpriteFrame("exdliss-3_0017_Layer-46-copy-2");
        other->setTag(kPressedButtonTag);
        SonoAudioEngine::getInstance()->playEffect("sounds/button-on.caf", false, 1.0f);
        for (const char* name : {"DOOR1", "DOOR2"}) {
            auto* door = dynamic_cast<LHJointNode*>(childNamed(other->getParent(), name));
            b2Joint* joint = door ? door->getJoint() : nullptr;
            // Only a door on a prismatic joint can slide open; another joint type, or a missing
            // door, is skipped.
            if (!joint || joint->GetType() != e_prismaticJoint) continue;
            // As a sensor the door no longer blocks the car while its motor moves it.
            makeSensor(joint->GetBodyB());
            static_cast<b2PrismaticJoint*>(joint)->EnableMotor(true);
        }
        other->setOpacity(0);
        ++stats_.buttonsPressed;
    }
}

void SceneGame::didBeginContact(LHContactInfo* info) {
    // A crash already waiting wins: later contacts of the same step can't replace its cause or its
    // point.
    if (isDead || crashPending_ || !info || !protocol(info->nodeA) || !protocol(info->nodeB)) return;
    const float impulse = info->impulse;
    eng::Node *x = nullptr, *y = nullptr;
    const bool bothPolice = hasTag(info->nodeA, "FOLCK") && hasTag(info->nodeB, "FOLCK");
    if (pairOf(info, "FOLCK", "CRASH", x, y)) {
        // Two police cars destroy one at any impulse, while against another obstacle a hit of at
        // least 0.8 is needed.
        if (bothPolice || impulse >= 0.8f) destroyPolice(x, info->contactPoint);
        return;
    }
    if (pairOf(info, "FOLCK", "PCRASH", x, y)) {
        // Here contacts between two police cars are ignored, and the limit for others is 1.0.
        if (!bothPolice && impulse >= 1.0f) destroyPolice(x, info->contactPoint);
        return;
    }
    const bool shield = car && car->getisShield();
    if (pairOf(info, "CAR", "PCRASH", x, y)) {
        // With a shield the ramming police car is destroyed and pays 30 coins. The tag check keeps
        // a car that is already breaking up from paying twice. Without a shield, any contact of
        // this kind is a crash, however light.
        if (shield) {
            eng::Node* police = hasTag(info->nodeA, "FOLCK") ? info->nodeA : hasTag(info->nodeB, "FOLCK") ? info->nodeB : nullptr;
            if (police && police->getTag() != kDestroyedPoliceTag) {
                destroyPolice(police, info->contactPoint);
                ++stats_.policeDestroyed;
                stats_.runCoins += 30;
                if (car) labelEffect("+30", car->getCarSprite(), true, kGreen);
            }
            return;
        }
        crashPending_ = true;
        crashPoint_ = info->contactPoint;
        return;
    }
    if (pairOf(info, "CAR", "CRASH", x, y)) {
        if (shield) return;
        // A train kills at any impulse; other obstacles need at least kCrashImpulse, so a light
        // touch does nothing.
        if (hasTag(y, "TRAIN")) {
            stats_.deathCause = 1;
        } else {
            if (impulse < kCrashImpulse) return;
            // Obstacle kinds and the death cause they record; other obstacles leave it as it was.
            static const std::pair<const char*, int> kCauses[] = {{"CUNT1", 2}, {"CUNT4", 3}, {"TILE", 4}, {"GLASS1", 5}, {"GLASS2", 5}};
            for (const auto& cause : kCauses)
                if (hasTag(y, cause.first)) {
                    stats_.deathCause = cause.second;
                    break;
                }
        }
        // The world must not change while the rest of this step's contacts are delivered:
        // the crash (and the loop's run at dt 0 that comes with it) waits for the next frame.
        crashPending_ = true;
        crashPoint_ = info->contactPoint;
    }
}

void SceneGame::destroyPolice(eng::Node* police, const eng::Vec2& point) {
    // The node stays for another 0.1 s, during which more contacts can arrive; the tag stops them
    // from lowering the count again.
    if (!police || police->getTag() == kDestroyedPoliceTag) return;
    if (eng::ParticleSystem* poof = eng::ParticleSystem::create("data/Poof.plist")) {
        poof->setPosition(point);
        if (police->getParent())
            police->getParent()->addChild(poof, car && car->getCarSprite() ? car->getCarSprite()->getLocalZOrder() : 0);
    }
    // Forgotten at once, so a wreck no longer causes slow motion.
    forgetPoliceCar(police);
    police->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::RemoveSelf::create()));
    police->setTag(kDestroyedPoliceTag);
    --stats_.policeCount;
}

// Carries out a noted crash: smoke at the contact point, a haptic, then the same ending as an
// empty tank.
void SceneGame::crashAt(const eng::Vec2& point) {
    if (isDead) return;
    if (eng::ParticleSystem* poof = eng::ParticleSystem::create("data/Poof.plist")) {
        LHSprite* sprite = car ? car->getCarSprite() : nullptr;
        poof->setPosition(point);
        if (sprite && sprite->getParent()) sprite->getParent()->addChild(poof, sprite->getLocalZOrder());
    }
    iosFunctions::getInstance()->Nope();
    careDie();
}

// --- The end of a run ---

void SceneGame::careDie() {
    // A level-up is about to restart the run, so a crash in that short time is ignored, as is a
    // second death.
    if (levelUpPending || isDead) return;
    isDead = true;
    SonoAudioEngine::getInstance()->playEffect("sounds/Explosion3.caf", false, 1.0f);
    // The frame loop returns early once the car is dead, so policeSlowMotion would no longer bring
    // the speed back to normal.
    timeScale = 1.0f;
    eng::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
    if (car && car->getCarSprite()) {
        car->createShatterEffect(car->getCarSprite()->getPosition());
        // Hidden rather than removed, because a continued run uses the same sprite again.
        car->getCarSprite()->setVisible(false);
    }
    getGameWorldNode()->runAction(Shake::actionWithDuration(0.3f, 15.0f, 15.0f));
    // Holds the number of earlier deaths. The first death with at least kContinueScore points gets
    // the offer to continue; a second one, or a lower score, ends the run, and the tutorial just
    // restarts.
    const int before = stats_.deathCount++;
    if (noFuelDrain) {
        restartGame();
    } else if (before >= 1 || stats_.score < kContinueScore) {
        GameOverFunction();
    } else {
        outcome_ = Outcome::ContinueOffer;
        continuePopup = DeathTimer::create(this);
        // Without the popup nobody could answer the offer, so the run ends instead.
        if (!continuePopup) GameOverFunction();
    }
}

void SceneGame::GameOverFunction() {
    // Several paths can lead here, so a finished or leaving run is not ended again and the popup
    // isn't made twice.
    if (outcome_ == Outcome::GameOver || outcome_ == Outcome::Restarting) return;
    stopLoop(sirenSoundId);
    slideWavePanel(false);
    outcome_ = Outcome::GameOver;
    {
        // The popup records the run (crashes, bests, coin goal) as one write.
        eng::UserDefault::Batch records;
        gameOverPopup = ::GameOver::create(this);
    }
    if (!gameOverPopup) eng::log("SceneGame: the game-over popup could not be made");
    // The pause button doesn't exist in the tutorial, hence the null check.
    for (eng::Node* node : {static_cast<eng::Node*>(scoreLabel), static_cast<eng::Node*>(pauseButton)})
        if (node) node->runAction(eng::FadeTo::create(0.1f, 0));
}

void SceneGame::showRunCoins() {
    if (coinLabel) coinLabel->setString(std::to_string(stats_.runCoins));
}

void SceneGame::playAgain() {
    // Valid only as the answer to the continue offer. Score, coins and deathCount are kept, so the
    // next death ends the run for good.
    if (!isDead || outcome_ != Outcome::ContinueOffer) return;
    outcome_ = Outcome::Running;
    // The police cars go, so the car doesn't restart among them, and each lowers the count to let
    // spawnPolice fill up again.
    for (const eng::RefPtr<ObjectFlock>& police : policeCars) {
        police->removeFromParent();
        --stats_.policeCount;
    }
    policeCars.clear();
    isDead = false;
    if (car) {
        car->restart();
        // The car's restart has two parts, with the second following half a second after the
        // first.
        runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
            if (car) car->restart2();
        })));
    }
    stats_.fuel = 100.0f;
    // Has to come before the camera lines, because it moves the car to the start of the restart
    // piece and they read the car's new position.
    if (terrain) terrain->restart();
    if (camera && car && car->getCarSprite()) {
        const eng::Vec2 at = car->getCarSprite()->getPosition();
        // The follow target and the camera's own target are both set, the second in physics
        // meters, so that the view jumps to the car at once.
        if (camera->getFollowTarget()) camera->getFollowTarget()->setPosition(at);
        camera->setTarget(b2Vec2(at.x / kPointsPerMeter, at.y / kPointsPerMeter));
    }
}

// --- Report ---

CarObject* SceneGame::getPlayerCar() { return car.get(); }

const char* SceneGame::outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Running: return "running";
        case Outcome::ContinueOffer: return "continue-offer";
        case Outcome::GameOver: return "game-over";
        case Outcome::Restarting: return "restarting";
    }
    return "running";
}

// Collects the run's state for the launch report. It is called while the run is live and again
// from the destructor, so it only reads, and a missing car is reported as zeros.
ReportObject SceneGame::report() const {
    const RunStats& s = stats_;
    ReportObject run;
    run.add("score", s.score).add("runCoins", s.runCoins).add("coinsTaken", s.coinsTaken).add("bestCombo", s.bestCombo);
    run.add("fuel", static_cast<double>(s.fuel)).add("secondsAlive", static_cast<double>(s.secondsAlive));
    run.add("framesDriven", s.framesDriven).add("isDead", isDead).add("isPaused", isPaused);
    run.add("deathCause", s.deathCause).add("deathCount", s.deathCount).add("missionNumber", missionNumber);
    run.add("mission1Done", mission1Done).add("mission2Done", mission2Done);
    run.add("waveNumber", s.waveNumber).add("wavesSurvived", s.wavesSurvived).add("policeCount", s.policeCount);
    run.add("policeDestroyed", s.policeDestroyed).add("proMode", s.proMode).add("nitroUses", s.nitroUses);
    run.add("timeScale", static_cast<double>(timeScale)).add("outcome", outcomeName(outcome_));
    ReportObject carState;
    LHSprite* sprite = car ? car->getCarSprite() : nullptr;
    carState.add("x", sprite ? static_cast<double>(sprite->getPositionX()) : 0.0)
        .add("y", sprite ? static_cast<double>(sprite->getPositionY()) : 0.0)
        .add("angle", sprite ? static_cast<double>(sprite->getRotation()) : 0.0)
        .add("speed", car ? static_cast<double>(car->getCurrentSpeed()) : 0.0);
    run.add("car", carState);
    std::vector<std::string> pieces;
    // Slots count from 1, and without a terrain the list stays empty.
    for (int slot = 1; terrain && slot <= 4; ++slot) pieces.push_back(terrain->getPieceName(slot));
    run.add("pieces", pieces);
    return run;
}
