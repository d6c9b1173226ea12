/*
 * Ends a run: banks its coins, hands out earned cars and skins, updates records, and builds the
 * panel's buttons and coin goal. init does these steps in a fixed order, because later ones read
 * what earlier ones stored. Prizes, gifts and the luck box share one reward layer: rewardShowing
 * marks it as taken, so further prizes wait and try again. Videos and uploads are started here and
 * report back through the didFinsh methods. While a reward or video is up the panel's buttons are
 * blocked, and leaving makes the exit final.
 */
#include "game/popups/GameOver.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/scene/LayerColor.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/TimerHelper.h"
#include "game/garage/DataShared.h"
#include "game/garage/GameCoinsShop.h"
#include "game/garage/GameShop.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHAsset.h"
#include "game/popups/PopupLayout.h"
#include "game/popups/MessageBoxF.h"
#include "game/run/RunStats.h"
#include "game/run/SceneGame.h"
#include "platform/Analytics.h"
#include "platform/PlayServicesPlugin.h"

namespace {

const eng::Color4B kBlack(0, 0, 0, 255);
const eng::Color3B kRewardBlue(0, 52, 113);
constexpr int kRewardZOrder = 99;

// Takes one or two ints; a pattern with a single %i ignores the second. The result is cut at 127
// characters.
std::string format(const char* pattern, int a, int b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Accepts a null node and returns null for it, so lookups can be chained without checks.
eng::Node* childNamed(eng::Node* node, const std::string& name) {
    LHNodeProtocol* p = node ? LHNodeProtocol::LHGetNodeProtocol(node) : nullptr;
    return p ? p->getChildNodeWithName(name) : nullptr;
}

// prefix1 … prefixN at `delay` a frame; null when a frame is missing.
eng::Animate* frames(const std::string& prefix, int first, int last, float delay) {
    // Frames missing from the cache are left out, which shortens the clip; null comes back only
    // when none at all is found. Both ends count: 1 to 13 at 0.1 gives 1.3 seconds.
    std::vector<eng::SpriteFrame*> list;
    for (int i = first; i <= last; ++i)
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(prefix + std::to_string(i)))
            list.push_back(frame);
    return list.empty() ? nullptr : eng::Animate::create(eng::Animation::createWithSpriteFrames(list, delay));
}

// Like frames, but in the given order, so a frame can appear twice in a clip.
eng::Animate* namedFrames(const std::vector<std::string>& names, float delay) {
    std::vector<eng::SpriteFrame*> list;
    for (const std::string& name : names)
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) list.push_back(frame);
    return list.empty() ? nullptr : eng::Animate::create(eng::Animation::createWithSpriteFrames(list, delay));
}

// An unknown frame gives an empty sprite instead of null, so callers position and add it without a
// check.
eng::Sprite* frameSprite(const std::string& frame) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : eng::Sprite::create();
}

void fadeInLater(eng::Node* node, float delay, float time) {
    // Hidden at once, not when the delay ends, or the node would be seen before its fade.
    node->setOpacity(0);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeTo::create(time, 255)));
}

// Grows from nothing after a short wait and slightly overshoots its full size before settling.
void popIn(eng::Node* node) {
    node->setScale(0.0f);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(0.11f),
                                          eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, 1.0f))));
}

void play(const char* sound) { SonoAudioEngine::getInstance()->playEffect(sound, false, 1.0f); }

// Reports the coins only to the bridge and analytics; callers add them to the player's balance
// themselves through PlayerProgress::addCoins.
void coinsEvent(int amount, const std::string& where, const std::string& what) {
    iosFunctions::getInstance()->addCoins(amount, where, what);
    Analytics::getInstance()->trackEvent(where, what, format("%i", amount), amount);
}

// The luck box's draw table (position 1..49).
const int kDraw[49][2] = {{6, 1},  {16, 1}, {20, 1}, {22, 2}, {1, 2},  {2, 2},  {2, 2},  {3, 2},  {3, 5},  {3, 6},
                          {3, 8},  {3, 10}, {3, 11}, {3, 12}, {3, 13}, {3, 15}, {5, 2},  {6, 2},  {6, 3},  {7, 3},
                          {23, 2}, {11, 2}, {12, 2}, {13, 3}, {15, 3}, {17, 3}, {21, 3}, {21, 2}, {17, 1}, {28, 1},
                          {28, 2}, {28, 3}, {29, 1}, {29, 2}, {29, 3}, {29, 4}, {29, 5}, {29, 6}, {30, 1}, {31, 1},
                          {31, 2}, {31, 3}, {32, 1}, {32, 2}, {32, 3}, {33, 1}, {33, 2}, {33, 3}, {33, 4}};

}  // namespace

// Positions count from 1, so 9 reads row 8, which is car 3 with skin 5. Anything outside 1 to 49
// gives 0. The pair (2, 2) stands in the table twice and is drawn twice as often as any other.
int GameOver::carMapping(int pos) { return pos >= 1 && pos <= 49 ? kDraw[pos - 1][0] : 0; }
int GameOver::skinMapping(int pos) { return pos >= 1 && pos <= 49 ? kDraw[pos - 1][1] : 0; }

// Raises the goal by 15%, rounded down and capped: 1010 gives 1161 if the cap allows. After more
// than four draws the goal goes straight to the cap.
int GameOver::nextCoinGoal(int goal, int draws) {
    if (draws > 4) return kMaxCoinGoal;
    return std::min(kMaxCoinGoal, static_cast<int>(goal * 1.15));
}

GameOver* GameOver::create(SceneGame* scene) { return eng::createAutoreleasedWith<GameOver>(&GameOver::init, scene); }

// bankCoins, grantsByPlay and records come before buildButtons, because records sets gameOvers,
// which decides the buttons on offer. scene must be set before any of them, as they all read the
// run's stats.
bool GameOver::init(SceneGame* host) {
    Look look;
    look.assetName = "GameOver";
    look.assetFile = "GameOver.lhasset";
    look.closeOnOutsideTouch = false;
    // Read from the layout before initPopup, whose slide would otherwise hide where the panel
    // belongs.
    const eng::Vec2 bannerAt = PopupLayout::childPosition(host, look.assetName, look.assetFile, "Banner");
    if (!initPopup(host, look)) return false;
    scene = host;
    // Unlike the other popups the panel does not slide: it is there at once.
    getBanner()->stopAllActions();
    getBanner()->setPosition(bannerAt);

    SonoAudioEngine::getInstance()->playMusic("GamePlay", true, 1.0f);
    DataShared::getInstance()->showInterstitial();
    iosFunctions::getInstance()->addDesignEventWithEventId("GamePlay:Crash");
    // Replaces the dimming started by initPopup with one that waits a second, so the crash stays
    // visible for a moment.
    getDimLayer()->stopAllActions();
    getDimLayer()->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeTo::create(0.3f, 150)));

    bankCoins();
    grantsByPlay();
    records();
    buildButtons();
    // A grant already on screen blocks the buttons made after it as well.
    if (rewardShowing) blockButtons(true);
    buildCoinGoal();
    // openLuck sets this flag on certain draws, so the question comes up on a later game over. It
    // is cleared even if the player has already rated and no box opens.
    if (PlayerProgress::forceRating()) {
        PlayerProgress::setForceRating(false);
        if (!PlayerProgress::ratedTheGame()) MessageBoxF::open(scene, MessageBoxF::kRateKind);
    }
    return true;
}

// --- Arrival ---

void GameOver::bankCoins() {
    const RunStats& run = scene->getStats();
    coinsEvent(run.runCoins, "Game Play", "From Playing");
    wallet = PlayerProgress::addCoins(run.runCoins);
    Analytics::getInstance()->trackEvent("Game Play", "Police Wave ", format("Police Wave %i", run.waveNumber), 0);

    const eng::Size& win = getWinSize();
    coinButton = eng::ui::Button::create("CoinAdd", "", "", eng::ui::TextureResType::PLIST);
    if (coinButton) {
        const eng::Size size = coinButton->getContentSize();
        coinButton->setName("CoinAdd");
        // On the panel (at the screen centre), so it goes with the popup.
        coinButton->setPosition(eng::Vec2(size.width / 1.8f - win.width / 2.0f, win.height / 2.0f - size.height / 1.5f));
        getPopupAsset()->addChild(coinButton, 50);
        guardButton(coinButton, [this](eng::ui::Button*) { openShopCoin(); });
        walletLabel = languageLabel(std::to_string(wallet), size.width / 5.0f, kBlack, eng::Color3B(0, 0, 0));
        walletLabel->disableEffect();
        CoinDisplay::placeOnPill(walletLabel, coinButton);
        coinButton->addChild(walletLabel, 1);
    }
}

// Checks what this run and the overall progress have earned. The selected car counts from 0 while
// grant takes cars from 1, so rule {9, 0, 1, 3} reads: more than 9 waves with the first car gives
// car 1 its skin 3. Several rules can hold at once; the views then follow one after another
// through openCar.
void GameOver::grantsByPlay() {
    const RunStats& run = scene->getStats();
    const int level = PlayerProgress::missionLevel();
    const int v = run.waveNumber;
    const int s = PlayerProgress::selectedCar();
    if (level > 14) grant(19, 1);
    if (v > 9) grant(15, 1);
    struct SkinRule {
        int minWaves, selected, car, skin;
    };
    static const SkinRule kWaveSkins[] = {{9, 0, 1, 3},   {9, 2, 3, 7},   {9, 5, 6, 4},  {9, 12, 13, 7},
                                          {4, 15, 16, 3}, {9, 17, 18, 3}, {11, 11, 12, 4}};
    for (const SkinRule& rule : kWaveSkins)
        if (v > rule.minWaves && s == rule.selected) grant(rule.car, rule.skin);
    if (!(v > 11 && s == 11)) {
        // Chains counted per car across runs unlock a skin of that car.
        struct ChainRule {
            int selected, length, count, needed, skin;
        };
        const ChainRule kChains[] = {{1, 50, run.combo50Count, 25, 5},
                                     {4, 30, run.combo30Count, 25, 4},
                                     {5, 75, run.combo75Count, 10, 5},
                                     {12, 75, run.combo75Count, 20, 6},
                                     {16, 100, run.combo100Count, 6, 2}};
        for (const ChainRule& rule : kChains) {
            if (s != rule.selected) continue;
            const int car = s + 1;
            // The total is stored even when it falls short, so chains add up over runs. For car 2,
            // 20 stored chains of 50 plus 5 from this run reach 25 and give skin 5. Later runs
            // pass the test again, but grant ignores what is owned.
            const int total = PlayerProgress::comboChains(car, rule.length) + rule.count;
            PlayerProgress::setComboChains(car, rule.length, total);
            if (total >= rule.needed) grant(car, rule.skin);
        }
        if (s == 7 && run.runCoins >= 4000) grant(8, 2);
    }
    // Once reached it stays reached, whatever later runs do.
    const bool reached = v > 9 || PlayerProgress::reachedPolice10();
    if (reached) PlayerProgress::setReachedPolice10(true);
    Analytics::getInstance()->setUserProperty("user_max_police_wave", reached ? "1" : "0");
}

// Counts the game over and stores new bests. gameOvers includes the current one, so a threshold of
// 8 is met on the eighth.
void GameOver::records() {
    const RunStats& run = scene->getStats();
    PlayerProgress::setCrashCount(PlayerProgress::crashCount() + 1);
    gameOvers = PlayerProgress::runCounter() + 1;
    PlayerProgress::setRunCounter(gameOvers);
    PlayServicesPlugin* services = PlayServicesPlugin::getInstance();
    if (run.bestCombo > PlayerProgress::highCombo()) {
        PlayerProgress::setHighCombo(run.bestCombo);
        if (services->isSignedIn()) services->submitScore("combo", run.bestCombo);
    }
    if (services->isSignedIn()) services->submitScore("Crashes", PlayerProgress::crashCount());
    // Compared before the high score is overwritten; afterwards the two would be equal and no
    // stamp would show. An equal score is not a new best.
    const bool newBest = run.score > PlayerProgress::highScore();
    if (newBest) {
        PlayerProgress::setHighScore(run.score);
        services->submitScore("Leaderboard", run.score);
    }
    buildScoreCard(newBest);
}

// Relies on records having stored the high score already, so the "Top" line shows the new best.
void GameOver::buildScoreCard(bool newBest) {
    const eng::Size& win = getWinSize();
    if (eng::Node* panel = scene->getMissionPanel())
        panel->runAction(eng::MoveTo::create(0.2f, eng::Vec2(-win.width, panel->getPositionY())));
    eng::Node* card = childNamed(getPopupAsset(), "Banner2");
    if (!card) return;
    const eng::Size size = card->getContentSize();
    // Lowered by a seventh of the screen and then moved up by the same amount, so the card ends
    // where the layout put it.
    card->setPositionY(card->getPositionY() - win.height / 7.0f);
    card->setOpacity(0);
    card->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                          eng::Spawn::create(eng::MoveBy::create(0.4f, eng::Vec2(0, win.height / 7.0f)),
                                                             eng::FadeTo::create(0.4f, 255))));
    eng::Label* score = languageLabel(std::to_string(scene->getStats().score), size.width / 7.0f, kBlack);
    score->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
    score->setPosition(eng::Vec2(size.width / 12.0f, size.height / 1.2f));
    card->addChild(score, 1);
    char best[160];
    std::snprintf(best, sizeof best, "%i %s", PlayerProgress::highScore(), text("Top").c_str());
    eng::Label* top = languageLabel(best, size.width / 10.0f, kBlack);
    top->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
    top->setPosition(eng::Vec2(size.width / 12.0f, size.height / 2.5f));
    card->addChild(top, 1);
    if (newBest) {
        eng::Sprite* stamp = frameSprite("HighScoreStanp");
        stamp->setPosition(eng::Vec2(size.width, size.height / 2.0f));
        card->addChild(stamp, 2);
        fadeInLater(stamp, 0.3f, 0.5f);
    }
}

// Fades a button in after the delay, optionally sliding it in from its nearer side. Accepts null,
// so the result of bindButton can be passed straight in.
void GameOver::showButton(eng::ui::Button* button, float delay, bool slides) {
    if (!button) return;
    button->setOpacity(0);
    std::vector<eng::FiniteTimeAction*> arrive{eng::FadeTo::create(0.2f, 255)};
    if (slides) {
        // x is measured from the screen centre, so a negative one lies on the left. On a 900 wide
        // screen a button at -200 starts at -500 and moves back to -200.
        const float side = button->getPositionX() < 0 ? -1.0f : 1.0f;
        const eng::Vec2 at = button->getPosition();
        button->setPositionX(at.x + side * getWinSize().width / 3.0f);
        arrive.push_back(eng::MoveTo::create(0.2f, at));
    }
    button->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Spawn::create(arrive)));
}

// The four turns go through 2, 0, -2 and 0 degrees. They add up to zero, so repeating them does
// not make the node drift.
void GameOver::wobble(eng::Node* node, float step) {
    node->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(0.9f), eng::RotateBy::create(step, 2.0f), eng::RotateBy::create(step, -2.0f),
        eng::RotateBy::create(step, -2.0f), eng::RotateBy::create(step, 2.0f))));
}

// Builds the buttons the player has unlocked by number of game overs: leaderboard, gift and shop
// from 8, the coin or rating offer from 15. The delays passed to showButton stagger their arrival.
void GameOver::buildButtons() {
    eng::Node* asset = getPopupAsset();
    const RunStats& run = scene->getStats();
    auto titled = [](eng::ui::Button* button, const std::string& key) {
        if (!button) return;
        const eng::Size size = button->getContentSize();
        eng::Label* label = languageLabel(text(key), size.width / 9.0f, kBlack);
        const float wide = label->getContentSize().width;
        // Limits a title to 90% of the button: on a 200 wide button a text of 240 is scaled by 180
        // / 240 = 0.75.
        if (wide > size.width * 0.9f) label->setScale(size.width * 0.9f / wide);  // long texts shrink
        label->setPosition(eng::Vec2(size.width / 2.0f, size.height / 2.0f));
        button->addChild(label, 1);
    };
    // Buttons not offered yet are dropped, so nothing can press them.
    auto offer = [asset](const char* name, bool shown) {
        if (shown) return true;
        if (eng::Node* node = childNamed(asset, name)) node->removeFromParent();
        return false;
    };
    if (offer("it4", gameOvers >= 8)) {
        eng::ui::Button* b = bindButton(asset, "it4", [this](eng::ui::Button*) { showLeaderboard(); });
        if (b) b->loadTextureNormal("new-gui-export-6_0001_Layer-72", eng::ui::TextureResType::PLIST);
        showButton(b, 0.65f, true);
    }
    if (offer("it1", gameOvers >= 8)) {
        giftButton = bindButton(asset, "it1", [this](eng::ui::Button*) { openGift(); });
        if (giftButton) {
            const eng::Size size = giftButton->getContentSize();
            giftLabel = languageLabel("00:00:00", size.width / 8.0f, kBlack, eng::Color3B(0, 0, 0));
            giftLabel->disableEffect();  // black on black would blot out the time
            giftLabel->setPosition(eng::Vec2(size.width / 1.45f, size.height / 2.0f));
            giftLabel->setTag(2);
            giftButton->addChild(giftLabel, 1);
            // Below 1 second left the gift is due, and the button draws attention to itself.
            if (TimerHelper::getInstance()->getTimerForNextGift() < 1) {
                wobble(giftButton, 0.08f);
                giftButton->addShine();
            }
            // Called once directly, because the repeating action first fires after a second and
            // the placeholder would show until then.
            updateTimer();
            giftButton->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::DelayTime::create(1.0f), eng::CallFunc::create([this] { updateTimer(); }))));
        }
        showButton(giftButton, 0.6f, true);
    }
    if (offer("it2", gameOvers >= 15)) {
        // One slot holds either offer. Players who have rated, or whose run beat half of their
        // best coin haul, get the double coins video; the others are asked to rate. With a best of
        // 1001 the half is 500, so 501 coins are enough.
        const bool doubles = PlayerProgress::ratedTheGame() || run.runCoins > PlayerProgress::highCoins() / 2;
        eng::ui::Button* b = nullptr;
        if (doubles) {
            b = bindButton(asset, "it2", [this](eng::ui::Button* pressed) { doubleCoinsFunction(pressed); });
            if (b) {
                b->loadTextureNormal("new-gui-export-2_0001_Layer-23", eng::ui::TextureResType::PLIST);
                // doubleCoinsFunction tells by the tag which reward the video is for.
                b->setTag(kDoubleCoinsTag);
            }
            titled(b, "coinsD");
        } else {
            b = bindButton(asset, "it2", [this](eng::ui::Button*) { rateFunction(); });
            titled(b, "rate");
        }
        if (b) wobble(b, 0.06f);
        showButton(b, 0.8f, true);
    }
    // Must follow the test above. Stored earlier, the best would already include this run, and any
    // run with coins would beat half of it.
    PlayerProgress::setHighCoins(std::max(PlayerProgress::highCoins(), run.runCoins));

    eng::ui::Button* share2 = bindButton(asset, "it3", [this](eng::ui::Button*) { shareGamePlay2(); });
    titled(share2, "shareRec2");
    if (share2) share2->addShine();
    showButton(share2, 1.0f, true);
    eng::ui::Button* share = bindButton(asset, "it10", [this](eng::ui::Button*) { shareGamePlay(); });
    titled(share, "shareRec");
    if (share) {
        eng::Sprite* dot = frameSprite("dotEP");
        dot->setPosition(eng::Vec2(share->getContentSize().width * 0.9f, share->getContentSize().height * 0.8f));
        dot->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::FadeTo::create(0.4f, 0), eng::FadeTo::create(0.4f, 255))));
        share->addChild(dot, 2);
    }
    showButton(share, 1.0f, true);
    showButton(bindButton(asset, "it5", [this](eng::ui::Button*) { mainMenu(); }), 1.6f, false);
    eng::ui::Button* again = bindButton(asset, "it6", [this](eng::ui::Button*) { restartGame(); });
    // The shine starts when the button itself begins to fade in, not while it is still invisible.
    if (again)
        again->runAction(eng::Sequence::create(eng::DelayTime::create(1.6f), eng::CallFunc::create([again] { again->addShine(); })));
    showButton(again, 1.6f, false);
    if (offer("it9", gameOvers >= 8)) {
        eng::ui::Button* shop = bindButton(asset, "it9", [this](eng::ui::Button*) { openShop(); });
        // The badge marks the shop until it has been opened from here once; openShop finds it
        // again by this name.
        if (shop && !PlayerProgress::shopOpenedFromGameOver()) {
            eng::Sprite* badge = frameSprite("Tajoob");
            badge->setName("Tajoob");
            badge->setPosition(eng::Vec2(shop->getContentSize().width * 0.9f, shop->getContentSize().height * 0.9f));
            badge->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::ScaleTo::create(0.3f, 1.14f), eng::ScaleTo::create(0.3f, 1.0f))));
            shop->addChild(badge, 2);
        }
        showButton(shop, 1.6f, false);
    }
}

// Adds the run's coins to the running goal and shows the bar filling up. Goal and progress are
// stored at once; the animation only replays the change, and a reached goal leads to the luck box
// two seconds later.
void GameOver::buildCoinGoal() {
    const eng::Size& win = getWinSize();
    const int g = PlayerProgress::coinGoalProgress();
    // At least 1, since the bar's percentages divide by it.
    const int m = std::max(1, PlayerProgress::coinGoal());
    const int runCoins = scene->getStats().runCoins;
    // Summed in a wider type, so a large progress plus a large run cannot overflow an int.
    const long long total = static_cast<long long>(g) + runCoins;
    const bool reached = total >= m;
    int nextGoal = m;
    if (reached) {
        nextGoal = nextCoinGoal(m, PlayerProgress::freeDrawsOpened());
        PlayerProgress::setCoinGoal(nextGoal);
        // Coins beyond the goal are not carried over: 700 stored plus 400 earned against a goal of
        // 1000 starts the next goal at 0, not at 100.
        PlayerProgress::setCoinGoalProgress(0);
    } else {
        PlayerProgress::setCoinGoalProgress(static_cast<int>(total));
    }

    eng::Node* banner = getBanner();
    eng::Sprite* frame = frameSprite("new-gui-export-4_0023_Layer-28");
    frame->setPosition(eng::Vec2(banner->getContentSize().width / 2.0f, -frame->getContentSize().height));
    banner->addChild(frame, 2);
    eng::ProgressTimer* bar = eng::ProgressTimer::create(frameSprite("new-gui-export_0019_Layer-31-copy-7"));
    // With 700 stored, a goal of 1000 and 400 earned, the bar runs from 70 to 100; the end is
    // capped there.
    const float start = 100.0f * g / m;
    const float end = std::min(100.0f, 100.0f * static_cast<float>(total) / m);
    if (bar) {
        bar->setType(eng::ProgressTimer::Type::BAR);
        bar->setMidpoint(eng::Vec2(0.0f, 0.5f));
        bar->setBarChangeRate(eng::Vec2(1.0f, 0.0f));
        bar->setPercentage(start);
        bar->setPosition(eng::Vec2(frame->getContentSize().width / 2.0f, frame->getContentSize().height / 2.0f));
        frame->addChild(bar, 1);
        bar->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::ProgressFromTo::create(1.0f, start, end)));
    }
    const int needed = static_cast<int>(std::max<long long>(0, m - total));
    eng::Label* toGo = languageLabel(text("toGO") + " " + std::to_string(needed), frame->getContentSize().width / 12.0f, kBlack);
    toGo->setPosition(eng::Vec2(frame->getContentSize().width / 2.0f, -toGo->getContentSize().height / 2.0f));
    frame->addChild(toGo, 2);
    eng::Sprite* coin = frameSprite("GUI_Coin");
    coin->setPosition(eng::Vec2(0.0f, frame->getContentSize().height / 2.0f));
    frame->addChild(coin, 2);
    eng::Sprite* box = frameSprite("GUI-export-2_0012_Layer-157");
    box->setPosition(eng::Vec2(frame->getContentSize().width, frame->getContentSize().height / 2.0f));
    frame->addChild(box, 2);
    if (!reached) return;
    // The action runs on the scene's UI node and can outlast the popup, so it holds its own
    // reference.
    eng::RefPtr<GameOver> self(this);
    scene->getUINode()->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::CallFunc::create([self, bar, toGo, nextGoal, win] {
        // Checked before anything else: bar and toGo are plain pointers to nodes on the panel and
        // may be gone once it has closed.
        if (self->isClosed()) return;
        if (bar) bar->setPercentage(0.0f);
        toGo->setString(text("toGO") + " " + std::to_string(nextGoal));
        if (eng::ParticleSystem* ribbon = eng::ParticleSystem::create("data/ribbon.plist")) {
            ribbon->setPosition(eng::Vec2(win.width / 2.0f, win.height));
            self->scene->getUINode()->addChild(ribbon, 105);
        }
        play("sounds/newCar.caf");
        self->prizeFunction();
    })));
}

// Shows the time left or the claim text, and lets the gift button be pressed only when the gift is
// due. Called each second by the button's own action.
void GameOver::updateTimer() {
    if (!giftButton || !giftLabel) return;
    TimerHelper* timer = TimerHelper::getInstance();
    const int left = timer->getTimerForNextGift();
    const bool due = left < 1;
    giftLabel->setString(due ? text("Claim") : timer->getStringTimer(left));
    giftButton->setEnabled(due);
}

// Reaches only the buttons directly on the panel. Those on the reward layer are one level deeper
// and stay usable, which the gift and prize views depend on. It changes touch and not the enabled
// state, so unblocking does not wake a gift button that is still counting down.
void GameOver::blockButtons(bool blocked) {
    setBusy(blocked);
    // Blocked buttons take no touches either, so nothing reports them as pressable.
    for (eng::Node* child : getPopupAsset() ? getPopupAsset()->getChildren() : std::vector<eng::Node*>())
        if (auto* button = dynamic_cast<eng::ui::Button*>(child)) button->setTouchEnabled(!blocked);
}

void GameOver::refreshWallet() {
    showCoins(wallet);
    scene->showRunCoins();
}

// --- Follow-ups ---

void GameOver::leave(bool toGarage) {
    if (leaving) return;
    leaving = true;
    blockButtons(true);
    if (toGarage) scene->restartGame2();
    else scene->restartGame();
}

void GameOver::restartGame() { leave(false); }
void GameOver::mainMenu() { leave(true); }

// Leads to the garage in the same way as the main menu button.
void GameOver::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) {
    (void)event;
    // While a reward view or a video holds the popup the back key waits too.
    // A shop or message box over us takes the key itself.
    if (key == eng::EventKeyboard::KeyCode::Home || isClosed() || isBusy() || topPopupOn(getHost()) != this) return;
    leave(true);
}

void GameOver::openShop() {
    PlayerProgress::setShopOpenedFromGameOver(true);
    if (eng::Node* shop = childNamed(getPopupAsset(), "it9"))
        if (eng::Node* badge = shop->getChildByName("Tajoob")) badge->removeFromParent();
    GameShop::open(scene);
}

void GameOver::openShopCoin() { GameCoinsShop::open(scene); }

// Sets the shown balance without touching the stored one. The label is missing when the coin
// button could not be made.
void GameOver::showCoins(int coins) {
    wallet = coins;
    if (walletLabel) walletLabel->setString(std::to_string(wallet));
}

// Signed out, the button only starts the sign-in; the boards need another press afterwards.
void GameOver::showLeaderboard() {
    PlayServicesPlugin* services = PlayServicesPlugin::getInstance();
    if (services->isSignedIn()) services->showAllLeaderboards();
    else services->signin();
}

// Registers for the upload report first, so that didFinshUploadinVideo can hand out the sharing
// prizes.
void GameOver::shareGamePlay() {
    iosFunctions::getInstance()->setListenerEP(this);
    iosFunctions::getInstance()->playLastRecording("", 0);
}

void GameOver::shareGamePlay2() { iosFunctions::getInstance()->showEveryplay(); }

// Counts as rated as soon as the review page is asked for. From then on the forced rating box
// stays away and the slot offers double coins instead.
void GameOver::rateFunction() {
    iosFunctions::getInstance()->goToReviews();
    PlayerProgress::setRatedTheGame(true);
    if (eng::Node* rate = childNamed(getPopupAsset(), "it2")) {
        if (auto* button = dynamic_cast<eng::ui::Button*>(rate)) button->setEnabled(false);
        rate->runAction(eng::MoveBy::create(0.2f, eng::Vec2(-getWinSize().width, 0)));
    }
}

// Serves both the panel's double coins button and the gift's doubling button, told apart by tag.
// The buttons stay blocked until didFinshWatchingVideo brings the result.
void GameOver::doubleCoinsFunction(eng::ui::Button* button) {
    if (video.isPlaying()) return;  // one video at a time
    const bool gift = button->getTag() == kDoubleGiftTag;
    button->setEnabled(false);
    if (!gift) button->runAction(eng::MoveBy::create(0.2f, eng::Vec2(-getWinSize().width, 0)));
    const int reward = gift ? kDoubleGift : button->getTag() == kDoubleCoinsTag ? kDoubleRunCoins : kPlus200;
    if (!video.show(this, reward)) {
        if (gift) button->setEnabled(true);  // the gift box stays open; it may be tried again
        return;
    }
    blockButtons(true);
    // Closes the layer but leaves rewardShowing set, so no waiting prize can step in before the
    // doubled gift is shown or given up.
    if (gift) closeRewardLayer();
}

// finish returns the reward that was pending, or kNone, so a stray or repeated report pays
// nothing.
void GameOver::didFinshWatchingVideo(int watched) {
    const int reward = video.finish(watched);
    if (reward == RewardedVideo::kNone) return;  // not ours, or already paid
    if (watched == 1) {
        TimerHelper::getInstance()->saveCurrentTimeAds();
        payVideo(reward);
    } else if (reward == kDoubleGift) {
        // An unfinished gift video has no view left to return to, so the reward state is cleared
        // here.
        turnTouchBack();
    }
    // After a paid gift, or when a prize opened during the video, rewardShowing is still set and
    // the block stays until that view ends.
    if (!leaving && !rewardShowing) blockButtons(false);
}

// Pays a finished video. The balance and the run's own coin count both grow, so the two displays
// renewed by refreshWallet agree.
void GameOver::payVideo(int reward) {
    RunStats& run = scene->stats();
    if (reward == kDoubleRunCoins) {
        iosFunctions::getInstance()->addDesignEventWithEventId("WatchAds:Double:Coins");
        // The order matters: the balance gets the coins before they are doubled, and the event
        // halves them again. A run of 300 adds 300 to the balance, becomes 600, and reports 300.
        wallet = PlayerProgress::addCoins(run.runCoins);
        run.runCoins *= 2;
        coinsEvent(run.runCoins / 2, "Game Over", "Double Coins Ads");
    } else if (reward == kPlus200) {
        iosFunctions::getInstance()->addDesignEventWithEventId("WatchAds:Coins:+200");
        wallet = PlayerProgress::addCoins(200);
        run.runCoins += 200;
        coinsEvent(200, "Game Over", "Video Ads");
    } else {
        iosFunctions::getInstance()->addDesignEventWithEventId("WatchAds:Double:Gift");
        // giftAmount was paid once when the gift was opened, so paying it a second time makes the
        // doubling.
        wallet = PlayerProgress::addCoins(giftAmount);
        run.runCoins += giftAmount;
        coinsEvent(giftAmount, "Game Over", "Gift Double");
        // The box opens once more with the doubled part on a coin.
        const eng::Size& win = getWinSize();
        eng::LayerColor* layer = openRewardLayer();
        eng::Sprite* box = frameSprite("Box-1");
        box->setPosition(eng::Vec2(win.width / 2.0f, win.height / 2.0f));
        layer->addChild(box, 100);
        if (eng::Animate* open = frames("Box-", 1, 13, 0.1f)) box->runAction(open);
        eng::Sprite* coin = frameSprite("GUI-export_0032_Layer-38");
        coin->setPosition(eng::Vec2(win.width / 2.0f, win.height / 1.8f));
        layer->addChild(coin, 103);
        eng::Label* amount = languageLabel("+" + std::to_string(giftAmount), win.width / 5.0f, kBlack);
        amount->setPosition(eng::Vec2(coin->getContentSize().width / 2.0f, coin->getContentSize().height / 2.0f));
        coin->addChild(amount, 1);
        fadeInLater(coin, 1.5f, 0.3f);
        play("sounds/GiftCoin.caf");
        eng::RefPtr<GameOver> self(this);
        // Leaves time for the box and the coin, which is fully visible after 1.8 seconds, then
        // ends the view without a tap.
        layer->runAction(eng::Sequence::create(eng::DelayTime::create(4.7f), eng::CallFunc::create([self] { self->turnTouchBack(); })));
    }
    refreshWallet();
}

// Any upload report gives car 3 if it is not owned yet, and skin 2 of car 20 if that car is
// selected (19, counted from 0). When both apply, the second view waits for the first.
void GameOver::didFinshUploadinVideo(int result) {
    (void)result;
    if (!PlayerProgress::isCarOwned(3)) grant(3, 1);
    if (PlayerProgress::selectedCar() == 19 && !PlayerProgress::isSkinOwned(20, 2)) grant(20, 2);
    Analytics::getInstance()->logEvent("post_score", {{"level", format("%i", PlayerProgress::missionLevel() + 1)},
                                                      {"character", format("%i", PlayerProgress::selectedCar() + 1)},
                                                      {"score", "1"}});
}

// --- Reward views ---

eng::LayerColor* GameOver::openRewardLayer() {
    closeRewardLayer();
    const eng::Size& win = getWinSize();
    rewardLayer = eng::LayerColor::create(eng::Color4B(kRewardBlue.r, kRewardBlue.g, kRewardBlue.b, 0), win.width, win.height);
    rewardLayer->setOpacity(0);
    // On the panel, which sits at the screen centre.
    rewardLayer->setPosition(eng::Vec2(-win.width / 2.0f, -win.height / 2.0f));
    getPopupAsset()->addChild(rewardLayer, kRewardZOrder);
    rewardLayer->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::FadeTo::create(0.3f, 220)));
    // The layer swallows the taps meant for the panel below it.
    return rewardLayer;
}

// Does not clear rewardShowing: exitGit and turnTouchBack do, while doubleCoinsFunction needs it
// to stay set.
void GameOver::closeRewardLayer() {
    if (!rewardLayer) return;
    // Often removed from one of its own buttons' handlers: it lives to the end of the frame.
    rewardLayer->retain();
    rewardLayer->autorelease();
    rewardLayer->removeFromParentAndCleanup(true);
    rewardLayer = nullptr;
    // Both were children of the removed layer. openLuck and luckCoins test these pointers, so they
    // must not be left dangling.
    luckBox = nullptr;
    luckSprite = nullptr;
}

// Opens the timed gift. The coins are credited right away and the animation follows, so closing
// the view early loses nothing.
void GameOver::openGift() {
    if (TimerHelper::getInstance()->getTimerForNextGift() >= 1 || rewardShowing) return;
    iosFunctions::getInstance()->addDesignEventWithEventId("Open Gift");
    blockButtons(true);
    rewardShowing = true;
    // Stops the wobble, but with it the action that updates the countdown, so that one is started
    // again below. The rotation is reset because the wobble may have stopped in mid-turn.
    giftButton->stopAllActions();
    giftButton->setRotation(0.0f);
    giftButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([this] { updateTimer(); }))));
    // Saved before updateTimer, which reads the time left and would otherwise still find the gift
    // due.
    TimerHelper::getInstance()->saveCurrentTime();
    TimerHelper::getInstance()->saveGiftMin();
    updateTimer();

    const eng::Size& win = getWinSize();
    eng::LayerColor* layer = openRewardLayer();
    eng::Sprite* box = frameSprite("Box-1");
    box->setPosition(eng::Vec2(win.width / 2.0f, win.height / 2.0f));
    box->setOpacity(0);
    layer->addChild(box, 100);
    eng::Animate* open = frames("Box-", 1, 13, 0.1f);
    // With no frames a delay of 0 takes the clip's place in the sequence.
    box->runAction(eng::Sequence::create(eng::FadeTo::create(0.5f, 255), open ? static_cast<eng::FiniteTimeAction*>(open) : eng::DelayTime::create(0)));
    play("sounds/GiftCoin.caf");

    eng::ui::Button* close = eng::ui::Button::create("new-gui-export-5_0000_Layer-56", "", "", eng::ui::TextureResType::PLIST);
    if (close) {
        close->setName("giftClose");
        close->setPosition(eng::Vec2(win.width / 1.2f, win.height / 1.45f));
        layer->addChild(close, 104);
        popIn(close);
        close->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
            // While a video is running the close button is ignored, as the pending reward still
            // refers to this gift.
            if (type == eng::ui::TouchEventType::ENDED && !video.isPlaying()) exitGit();
        });
    }
    // The very first gift is a fixed amount without the doubling offer. Later ones are worth 500
    // to 1700.
    if (PlayerProgress::isFirstGiftOpened()) {
        giftAmount = 500 + eng::random(0, 1200);
        eng::ui::Button* twice = eng::ui::Button::create("new-gui-export-2_0001_Layer-23", "", "", eng::ui::TextureResType::PLIST);
        if (twice) {
            twice->setName("giftDouble");
            twice->setTag(kDoubleGiftTag);
            twice->setPosition(eng::Vec2(win.width / 2.0f, win.height / 2.0f + win.height / 2.8f));
            layer->addChild(twice, 104);
            popIn(twice);
            eng::Label* label = languageLabel(text("DoubleValue"), twice->getContentSize().width / 7.0f, kBlack);
            label->setPosition(eng::Vec2(twice->getContentSize().width / 2.0f, twice->getContentSize().height / 2.0f));
            twice->addChild(label, 1);
            twice->addTouchEventListener([this, twice](eng::Ref*, eng::ui::TouchEventType type) {
                if (type == eng::ui::TouchEventType::ENDED) doubleCoinsFunction(twice);
            });
        }
    } else {
        PlayerProgress::setFirstGiftOpened(true);
        giftAmount = kFirstGift;
    }
    eng::Label* amount = languageLabel("+" + std::to_string(giftAmount), win.width / 5.0f, kBlack);
    amount->disableEffect();
    amount->enableShadow(kBlack, eng::Size(2, -2));
    amount->setPosition(eng::Vec2(win.width / 1.7f, win.height / 1.8f));
    if (!DataShared::getInstance()->fontFlag) amount->setScale(0.75f);
    layer->addChild(amount, 103);
    fadeInLater(amount, 1.5f, 0.3f);

    wallet = PlayerProgress::addCoins(giftAmount);
    coinsEvent(giftAmount, "Game Over", "Gift");
    // The gift joins the run's coins, so a double coins video watched afterwards pays for it as
    // well: a run of 300 with a gift of 700 is doubled as 1000.
    scene->stats().runCoins += giftAmount;
    refreshWallet();
}

// Ends the gift view at the player's wish and frees the reward slot for a waiting prize.
void GameOver::exitGit() {
    closeRewardLayer();
    rewardShowing = false;
    if (!leaving) blockButtons(false);
}

// Shows the closed luck box, which openLuck then opens tap by tap.
void GameOver::prizeFunction() {
    if (isClosed()) return;
    // Another reward is on screen, so it asks again after kGrantRetry. The action runs on the
    // scene's UI node and holds the popup; once the popup has closed, the check above ends the
    // chain.
    if (rewardShowing) {
        eng::RefPtr<GameOver> self(this);
        scene->getUINode()->runAction(eng::Sequence::create(eng::DelayTime::create(kGrantRetry), eng::CallFunc::create([self] {
            self->prizeFunction();
        })));
        return;
    }
    blockButtons(true);
    rewardShowing = true;
    const eng::Size& win = getWinSize();
    eng::LayerColor* layer = openRewardLayer();
    luckTaps = 0;
    luckBox = eng::ui::Button::create("Box-1", "", "", eng::ui::TextureResType::PLIST);
    if (!luckBox) return;
    luckBox->setName("luckBox");
    luckBox->setOpacity(0);
    // The button is just an invisible tap area. Without this its zero opacity would pass to
    // luckSprite, the box the player sees.
    luckBox->setCascadeOpacityEnabled(false);
    luckBox->setPosition(eng::Vec2(win.width / 2.0f, win.height / 2.0f));
    layer->addChild(luckBox, 100);
    luckSprite = frameSprite("luck-1");
    luckSprite->setTag(1);
    luckSprite->setPosition(eng::Vec2(luckBox->getContentSize().width / 2.0f, luckBox->getContentSize().height / 2.0f));
    luckBox->addChild(luckSprite, 100);
    luckBox->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::ENDED) openLuck();
    });
}

// Early taps shake the box and the last one opens it. t counts from 0, so with kLuckTapsToOpen at
// 3, taps 0 and 1 would shake and tap 2 would open.
void GameOver::openLuck() {
    if (!luckBox) return;
    const int t = luckTaps++;
    if (t < kLuckTapsToOpen - 1) {
        play("sounds/select.caf");
        iosFunctions::getInstance()->Peek();
        if (eng::Animate* shake = namedFrames({"luck-8", "luck-9", "luck-10", "luck-8", "luck-1"}, 0.1f)) luckSprite->runAction(shake);
        return;
    }
    if (t > kLuckTapsToOpen - 1) return;

    const eng::Size& win = getWinSize();
    play("sounds/carDoor.caf");
    // A shake from the previous tap may still be running and would fight with the opening clip
    // over the sprite's frame.
    luckSprite->stopAllActions();
    if (eng::Animate* open = frames("luck-", 1, 5, 0.1f)) luckSprite->runAction(open);
    luckBox->setEnabled(false);
    eng::Label* title = languageLabel(text("tm"), win.width / 10.0f, kBlack);
    title->setPosition(eng::Vec2(0.0f, -win.height / 2.5f));
    title->setOpacity(0);
    title->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::FadeTo::create(0.1f, 255),
                                           eng::DelayTime::create(2.9f), eng::FadeTo::create(0.3f, 0)));
    getPopupAsset()->addChild(title, 104);

    // Drawn at random first; the switch below then replaces the result on certain draws.
    const int pos = eng::random(1, 49);
    int car = carMapping(pos), skin = skinMapping(pos);
    const int n = PlayerProgress::freeDrawsOpened() + 1;
    PlayerProgress::setFreeDrawsOpened(n);
    Analytics::getInstance()->trackEvent("Game Play", format("Free Draw %i", n), format("Free Draw %i", n), 0);
    if (n == 2 || n == 5 || n == 10 || n == 15) PlayerProgress::setForceRating(true);
    // n includes this draw, so the first five have fixed prizes, as do the tenth and fifteenth.
    // Other draws keep the random pair.
    switch (n) {
        case 1: car = 20, skin = 1; break;
        case 2: car = 17, skin = 1; break;
        case 3: case 10: case 15: car = 33, skin = 1; break;
        case 4: car = 17, skin = 3; break;
        case 5: car = 3, skin = 12; break;
        default: break;
    }
    bool shown = false;
    // Skin 1 stands for the car itself. Other skins are given only for a car already owned: draw 4
    // names skin 3 of car 17, which fits because draw 2 offers that car. Whatever cannot be given
    // turns into coins.
    if (skin == 1) {
        if (!PlayerProgress::isCarOwned(car)) {
            PlayerProgress::setCarOwned(car, true);
            shown = true;
        }
    } else if (!PlayerProgress::isSkinOwned(car, skin) && PlayerProgress::isCarOwned(car)) {
        PlayerProgress::setSkinOwned(car, skin, true);
        shown = true;
    }
    if (shown) {
        eng::Label* name = languageLabel(text(format("carName%i", car)), win.width / 10.0f, kBlack);
        name->setPosition(eng::Vec2(0.0f, win.height / 2.5f));
        name->setOpacity(0);
        name->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::FadeTo::create(0.5f, 255),
                                              eng::DelayTime::create(2.9f), eng::FadeTo::create(0.3f, 0)));
        getPopupAsset()->addChild(name, 104);
        showPrize(car, skin, luckBox);
    } else {
        // A third draw that yields no car pays 3000; any other draw without a prize pays 801 to
        // 2300.
        luckCoins(n == 3 ? 3000 : 800 + eng::random(1, 1500));
    }
    if (eng::ParticleSystem* ribbon = eng::ParticleSystem::create("data/ribbon.plist")) {
        ribbon->setPosition(eng::Vec2(0.0f, win.height / 1.8f));
        getPopupAsset()->addChild(ribbon, 105);
    }
    play("sounds/newCar.caf");
    iosFunctions::getInstance()->Pop();
}

// The consolation prize. The amount is credited at once, while the falling coins and the label are
// only for show.
void GameOver::luckCoins(int amount) {
    const eng::Size& win = getWinSize();
    for (int i = 0; i < 30; ++i) {
        eng::Sprite* coin = frameSprite(format("CoinP%i", eng::random(1, 4)));
        // The coins start just above the screen and fall to just below it before they remove
        // themselves.
        coin->setPosition(eng::Vec2(eng::randomFloat(0.0f, win.width), 1.1f * win.height));
        scene->getUINode()->addChild(coin, 130);
        coin->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.1f * eng::random(1, 4)),
            eng::EaseSineIn::create(eng::MoveTo::create(0.5f + 0.1f * eng::random(1, 4), eng::Vec2(coin->getPositionX(), -win.height * 0.1f))),
            eng::RemoveSelf::create()));
    }
    eng::Label* label = languageLabel("+" + std::to_string(amount), win.width / 8.0f, eng::Color4B(133, 5, 52, 255),
                                      eng::Color3B(254, 244, 54));
    label->setOpacity(0);
    getPopupAsset()->addChild(label, 104);
    eng::RefPtr<GameOver> self(this);
    // These steps take 4.4 seconds in all. turnTouchBack comes after them, so the buttons stay
    // blocked until the amount has faded.
    label->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeTo::create(0.5f, 255), eng::DelayTime::create(1.0f),
                                           eng::MoveBy::create(1.0f, eng::Vec2(0, win.height / 4.0f)), eng::DelayTime::create(0.8f),
                                           eng::FadeTo::create(0.1f, 0), eng::CallFunc::create([self] { self->turnTouchBack(); }),
                                           eng::RemoveSelf::create()));
    wallet = PlayerProgress::addCoins(amount);
    refreshWallet();
    // Box and background begin to fade at 2.9 seconds, while the label is still rising.
    if (rewardLayer) rewardLayer->runAction(eng::Sequence::create(eng::DelayTime::create(2.9f), eng::FadeTo::create(0.3f, 0)));
    if (luckSprite) luckSprite->runAction(eng::Sequence::create(eng::DelayTime::create(2.9f), eng::FadeTo::create(0.3f, 0)));
}

// Puts the won car on the current reward layer with buttons to select it or close. Used by the
// luck box and by openCar, and does nothing without a layer. The pair is kept in wonCar and
// wonSkin for selectWon.
void GameOver::showPrize(int car, int skin, eng::Node* centreOf) {
    const eng::Size& win = getWinSize();
    eng::LayerColor* layer = rewardLayer;
    if (!layer) return;
    wonCar = car;
    wonSkin = skin;
    eng::Sprite* sprite = frameSprite(format("CarS-%i-%i", car, skin));
    sprite->setScale(0.5f);
    // Starts at the box's position, so the car seems to rise out of it.
    sprite->setPosition(centreOf ? centreOf->getPosition() : eng::Vec2(win.width / 2.0f, win.height / 2.0f));
    sprite->setOpacity(0);
    sprite->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f),
                                            eng::Spawn::create(eng::FadeTo::create(0.5f, 255),
                                                               eng::MoveBy::create(1.0f, eng::Vec2(0, win.height / 5.0f)))));
    layer->addChild(sprite, 103);
    const eng::Size size = layer->getContentSize();
    eng::ui::Button* select = eng::ui::Button::create("new-gui-export-6_0011_Layer-46", "", "", eng::ui::TextureResType::PLIST);
    if (select) {
        select->setName("select");
        select->setPosition(eng::Vec2(size.width / 2.0f, size.height / 4.0f));
        eng::Label* label = languageLabel(text("select"), select->getContentSize().width / 5.0f, kBlack);
        label->setPosition(eng::Vec2(select->getContentSize().width / 2.0f, select->getContentSize().height / 2.0f));
        select->addChild(label, 1);
        layer->addChild(select, 104);
        fadeInLater(select, 1.0f, 0.5f);
        select->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
            if (type == eng::ui::TouchEventType::ENDED) selecteCarOpened();
        });
    }
    eng::ui::Button* close = eng::ui::Button::create("new-gui-export-5_0000_Layer-56", "", "", eng::ui::TextureResType::PLIST);
    if (close) {
        close->setName("prizeClose");
        close->setPosition(eng::Vec2(size.width / 1.2f, win.height / 4.0f + size.height / 2.0f));
        layer->addChild(close, 104);
        fadeInLater(close, 1.0f, 0.5f);
        close->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
            if (type == eng::ui::TouchEventType::ENDED) exitCarOpened();
        });
    }
}

// Gives a pair once. The rules in grantsByPlay may hold after many runs, and a pair already owned
// returns here without a view. Skin 1 is judged by the car's ownership, other skins by their own.
void GameOver::grant(int car, int skin) {
    if (skin == 1 ? PlayerProgress::isCarOwned(car) : PlayerProgress::isSkinOwned(car, skin)) return;
    // Owned from now on, so leaving before the view has shown keeps the prize.
    PlayerProgress::setCarOwned(car, true);
    PlayerProgress::setSkinOwned(car, skin, true);
    openCar(car, skin);
}

// Only shows the prize; grant has stored it already. That is why a popup closed in the meantime
// can simply drop the view.
void GameOver::openCar(int car, int skin) {
    if (isClosed()) return;
    // Each waiting prize asks again after kGrantRetry until the layer is free, so several prizes
    // from one run appear one after another.
    if (rewardShowing) {
        eng::RefPtr<GameOver> self(this);
        scene->getUINode()->runAction(eng::Sequence::create(eng::DelayTime::create(kGrantRetry), eng::CallFunc::create([self, car, skin] {
            self->openCar(car, skin);
        })));
        return;
    }
    rewardShowing = true;
    blockButtons(true);
    const eng::Size& win = getWinSize();
    eng::LayerColor* layer = openRewardLayer();
    eng::Sprite* box = frameSprite("luck-1");
    box->setPosition(eng::Vec2(win.width / 2.0f, win.height / 2.0f));
    layer->addChild(box, 100);
    fadeInLater(box, 1.0f, 0.5f);
    eng::Sprite* card = frameSprite("new-gui-export-6_0001_Layer-71-copy");
    card->setPosition(eng::Vec2(win.width / 2.0f, win.height / 1.3f));
    layer->addChild(card, 101);
    fadeInLater(card, 1.0f, 0.5f);
    // Car 19 itself looks up "MissionCar19", and skin 3 of car 1 looks up "MissionCar1.3".
    const std::string reason = skin == 1 ? format("MissionCar%i", car) : format("MissionCar%i.%i", car, skin);
    eng::Label* why = languageLabel(text(reason), card->getContentSize().width / 12.0f, kBlack);
    why->setDimensions(card->getContentSize().width * 0.9f, 0.0f);
    why->setAlignment(eng::TextHAlignment::CENTER);
    why->setPosition(eng::Vec2(card->getContentSize().width / 2.0f, card->getContentSize().height / 2.0f));
    card->addChild(why, 1);
    play("sounds/unboxing.caf");
    eng::Sprite* unbox = frameSprite("unboxing-1");
    unbox->setPosition(box->getPosition());
    layer->addChild(unbox, 102);
    // The unboxing clip lies above the box and removes itself when done; with all 19 frames that
    // takes 1.9 seconds.
    if (eng::Animate* open = frames("unboxing-", 1, 19, 0.1f)) unbox->runAction(eng::Sequence::create(open, eng::RemoveSelf::create()));
    showPrize(car, skin, box);
}

void GameOver::selectWon(bool select) {
    // Once the layer is closed, a second tap on either button ends here.
    if (!rewardLayer) return;
    SonoAudioEngine::getInstance()->playEffect("sounds/Click.caf", false, 1.0f);
    iosFunctions::getInstance()->Peek();
    if (select && wonCar > 0) {
        // Ownership counts from 1 and the selection from 0, hence the two subtractions. The skin
        // is still filed under the car's number from 1.
        PlayerProgress::setSelectedSkin(wonCar, wonSkin - 1);
        PlayerProgress::setSelectedCar(wonCar - 1);
    }
    turnTouchBack();
}

void GameOver::selecteCarOpened() { selectWon(true); }
void GameOver::exitCarOpened() { selectWon(false); }

// The common end of prizes, luck coins and doubled gifts: closes the layer and frees the reward
// slot. The buttons come back unless the player is leaving or a video is still playing; in the
// latter case didFinshWatchingVideo unblocks them.
void GameOver::turnTouchBack() {
    iosFunctions::getInstance()->stopRecording();
    closeRewardLayer();
    rewardShowing = false;
    if (!leaving && !video.isPlaying()) blockButtons(false);
}
