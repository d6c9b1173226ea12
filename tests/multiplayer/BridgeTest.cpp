// The room bridge against a real relay, its opponent a raw client that says exactly what
// each test needs: the draw with ties and the host decision, the game-begin retry, the
// own-message filter, race traffic and junk from the opponent, and a relay that goes away.
#include <chrono>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "game/garage/PlayerProgress.h"
#include "game/multiplayer/GCBridge.h"
#include "game/multiplayer/MatchSearch.h"
#include "game/multiplayer/RoomMessage.h"
#include "game/multiplayer/StateManager.h"
#include "support/MultiplayerEnvironment.h"

namespace {

using Env = MultiplayerEnvironment;
using Bytes = std::vector<uint8_t>;

struct Listener : GCCallBack {
    int started = 0;
    void matchStarted() override { ++started; }
    void matchEnded() override {}
    void matchCancelled() override {}
};

bool isMap(int map) {
    for (int m : GCBridge::kMaps)
        if (m == map) return true;
    return false;
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge_ = GCBridge::getInstance();
        bridge_->setListener(&listener_);
        ASSERT_TRUE(Env::pump([] { return !StateManager::PlayerID.empty(); }, 5000)) << "never signed in";
        bridge_->setCar(5, 2, 3, 4, 6);
    }
    void TearDown() override {
        bridge_->disconnectGame();
        bridge_->setListener(nullptr);
        Env::frames(5);
    }

    // A search on the bridge paired with a fresh raw client; null when they never meet.
    std::unique_ptr<RawRelayClient> pair(const std::string& id) {
        auto raw = std::make_unique<RawRelayClient>(Env::port(), id, "Rival");
        if (!raw->welcomed()) return nullptr;
        bridge_->setCar(5, 2, 3, 4, 6);
        bridge_->findPlayer();
        Env::frames(3);
        raw->quickMatch();
        RawRelayClient* r = raw.get();
        if (!Env::pump([&] { return r->room != 0 && bridge_->getState() == GCBridge::State::Drawing; }, 5000, {r}))
            return nullptr;
        return raw;
    }

    // The next game message of `kind` the bridge sends to `raw`, frames running meanwhile.
    bool next(RawRelayClient& raw, uint8_t kind, RawRelayClient::Received& out) {
        return Env::pump([&] { return raw.waitFor(kind, out, 0); }, 5000, {&raw});
    }

    // Answers the bridge's draws until it takes the wanted role: ties whenever the bridge's
    // number leaves no room for it. Returns the bridge's final number.
    int decide(RawRelayClient& raw, bool bridgeHosts) {
        RawRelayClient::Received draw;
        for (int round = 0; round < 20; ++round) {
            if (!next(raw, RoomMessage::kDraw, draw)) return -1;
            const int a = draw.message[1];
            EXPECT_EQ(draw.sender, StateManager::PlayerID);
            EXPECT_TRUE(draw.reliable);
            EXPECT_GE(a, 1);
            const bool tie = bridgeHosts ? a == 1 : a == 255;
            raw.sendGame(RoomMessage::draw(tie ? a : (bridgeHosts ? 1 : 255)), true);
            if (!tie) return a;
            // A tie: the bridge draws again and nothing is decided yet.
            Env::frames(5, {&raw});
            EXPECT_FALSE(bridge_->getRolesDecided());
        }
        return -1;
    }

    // Paired, the bridge hosting, and begun with the opponent's car 4 on map 3.
    std::unique_ptr<RawRelayClient> begun(const std::string& id) {
        auto raw = pair(id);
        if (!raw || decide(*raw, true) <= 0) return nullptr;
        raw->sendGame({2, 4, 1, 1, 1, 3, 1}, true);
        RawRelayClient* r = raw.get();
        if (!Env::pump([&] { return listener_.started == 1; }, 5000, {r})) return nullptr;
        return raw;
    }

    GCBridge* bridge_ = nullptr;
    Listener listener_;
};

TEST_F(BridgeTest, OwnMessagesAreDropped) {
    RealTimeRoom room;
    const RealTimeRoom::Participant me{StateManager::PlayerID, "Me"};
    const RealTimeRoom::Participant other{"someone-else", "Other"};
    bridge_->OnDataReceived(room, me, RoomMessage::count(77), true);
    bridge_->OnDataReceived(room, me, RoomMessage::motion({10, 20, 30, 0, 0, 0, 0, 0}), false);
    bridge_->OnDataReceived(room, me, RoomMessage::draw(9), true);
    EXPECT_EQ(bridge_->getPlayerCoins(), 0);
    EXPECT_EQ(bridge_->getPlayer2X(), 0);
    EXPECT_FALSE(bridge_->getRolesDecided());
    bridge_->OnDataReceived(room, other, RoomMessage::count(77), true);
    bridge_->OnDataReceived(room, other, RoomMessage::motion({10, 20, 30, 0, 0, 0, 0, 0}), false);
    EXPECT_EQ(bridge_->getPlayerCoins(), 77);
    EXPECT_EQ(bridge_->getPlayer2X(), 10);
    EXPECT_EQ(bridge_->getPlayer2R(), 30);
}

class BridgeRoleTest : public BridgeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BridgeRoleTest, DrawDecidesTheHostAndBothRaceOnTheHostsMap) {
    const bool bridgeHosts = GetParam();
    auto raw = pair(bridgeHosts ? "rival-host-case" : "rival-guest-case");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->opponent.id, StateManager::PlayerID);
    ASSERT_GT(decide(*raw, bridgeHosts), 0);

    RawRelayClient::Received begin;
    ASSERT_TRUE(next(*raw, RoomMessage::kGameBegin, begin));
    EXPECT_TRUE(bridge_->getRolesDecided());
    EXPECT_EQ(bridge_->getIsHost(), bridgeHosts);
    ASSERT_EQ(begin.message.size(), RoomMessage::kGameBeginSize);
    const int drawnMap = begin.message[5];
    EXPECT_TRUE(isMap(drawnMap)) << drawnMap;
    EXPECT_EQ(Bytes(begin.message.begin(), begin.message.begin() + 5), (Bytes{2, 5, 2, 3, 4}));
    EXPECT_EQ(begin.message[6], 6);
    EXPECT_EQ(PlayerProgress::multiplayerMap(), drawnMap);
    EXPECT_EQ(listener_.started, 0);

    // The opponent's loadout and map proposal (a byte of 200 stays 200).
    const int proposed = drawnMap == 9 ? 10 : 9;
    raw->sendGame({2, 7, 200, 1, 2, static_cast<uint8_t>(proposed), 3}, true);
    ASSERT_TRUE(Env::pump([&] { return listener_.started == 1; }, 5000, {raw.get()}));
    EXPECT_TRUE(bridge_->getMatchBegan());
    EXPECT_EQ(bridge_->getState(), GCBridge::State::Began);
    EXPECT_EQ(bridge_->getPlayer2Car(), 7);
    EXPECT_EQ(bridge_->getPlayer2Skin(), 200);
    EXPECT_EQ(bridge_->getPlayer2Ch(), 1);
    EXPECT_EQ(bridge_->getPlayer2Eff(), 2);
    EXPECT_EQ(bridge_->getPlayer2Level(), 3);
    EXPECT_EQ(bridge_->getPlayer2Name(), "Rival");
    // The host keeps its own map; the guest takes the host's.
    const int agreed = bridgeHosts ? drawnMap : proposed;
    EXPECT_EQ(PlayerProgress::multiplayerMap(), agreed);
    EXPECT_EQ(bridge_->getAgreedMap(), agreed);
}

INSTANTIATE_TEST_SUITE_P(Roles, BridgeRoleTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "BridgeHosts" : "BridgeIsGuest"; });

TEST_F(BridgeTest, GameBeginBeforeTheDrawRetriesEverySecond) {
    auto raw = pair("rival-early-begin");
    ASSERT_TRUE(raw);
    raw->sendGame({2, 9, 1, 1, 1, 5, 1}, true);
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    ASSERT_TRUE(Env::pump([&] { return bridge_->getPlayer2Car() == 9; }, 5000, {raw.get()}));
    EXPECT_TRUE(scheduler->isScheduled("gameMPfun", bridge_));
    EXPECT_EQ(listener_.started, 0);

    ASSERT_GT(decide(*raw, false), 0);
    ASSERT_TRUE(Env::pump([&] { return bridge_->getRolesDecided(); }, 5000, {raw.get()}));
    Env::frames(61, {raw.get()});  // the retry's next second
    EXPECT_EQ(listener_.started, 1);
    EXPECT_FALSE(scheduler->isScheduled("gameMPfun", bridge_));
    EXPECT_EQ(bridge_->getAgreedMap(), 5);
    Env::frames(130, {raw.get()});
    EXPECT_EQ(listener_.started, 1);
}

TEST_F(BridgeTest, RaceTrafficBothWaysAndJunkFromTheOpponent) {
    auto raw = begun("rival-traffic");
    ASSERT_TRUE(raw);

    bridge_->sendMovePosition(100.5f, -20.25f, 45.0f, 3.0f, 1.0f, 2.0f, 0.5f, 12.0f);
    RawRelayClient::Received motion;
    ASSERT_TRUE(next(*raw, RoomMessage::kMotion, motion));
    EXPECT_FALSE(motion.reliable);
    EXPECT_EQ(motion.sender, StateManager::PlayerID);
    EXPECT_EQ(motion.message, RoomMessage::motion({100.5f, -20.25f, 45.0f, 3.0f, 1.0f, 2.0f, 0.5f, 12.0f}));
    bridge_->setPlayerCoins(42);
    RawRelayClient::Received count;
    ASSERT_TRUE(next(*raw, RoomMessage::kCount, count));
    EXPECT_TRUE(count.reliable);
    EXPECT_EQ(count.message, RoomMessage::count(42));

    Env::frames(90, {raw.get()});
    EXPECT_GT(bridge_->getP2TimeOut(), 60);  // frames since the opponent's last sample
    raw->sendGame(RoomMessage::count(17), true);
    ASSERT_TRUE(Env::pump([&] { return bridge_->getPlayerCoins() == 17; }, 5000, {raw.get()}));
    // Motion is unreliable: ENet may drop a sample that crosses a reliable message on the way, so
    // it is sent again every 100 ms until one arrives, as the race sends one every frame.
    auto lastSent = std::chrono::steady_clock::time_point();
    ASSERT_TRUE(Env::pump(
        [&] {
            if (bridge_->getPlayer2X() == -300) return true;
            const auto now = std::chrono::steady_clock::now();
            if (now - lastSent > std::chrono::milliseconds(100)) {
                raw->sendGame(RoomMessage::motion({-300.75f, 640.0f, -90.5f, 1.0f, -4.0f, 8.0f, -1.5f, 33.3f}), false);
                lastSent = now;
            }
            return false;
        },
        5000, {raw.get()}));
    EXPECT_LT(bridge_->getP2TimeOut(), 10);
    EXPECT_EQ(bridge_->getPlayer2X(), -300);  // truncated toward zero
    EXPECT_EQ(bridge_->getPlayer2Y(), 640);
    EXPECT_EQ(bridge_->getPlayer2R(), -90);
    EXPECT_EQ(bridge_->getImLength(), 1);
    EXPECT_FLOAT_EQ(bridge_->getPlayer2VX(), -4.0f);
    EXPECT_EQ(bridge_->ServerClock(), 33.29f);  // 33.3f is 33.29999…
    EXPECT_LT(bridge_->getP1TimeOut(), 40);

    // Wrong lengths and unknown kinds change nothing and start nothing.
    const std::vector<Bytes> junk = {
        Bytes(32, 1), Bytes(34, 1), {7, 0, 0, 9}, {2, 1, 1, 1, 1, 1}, {4}, {3, 1}, {9, 9, 9}, {0},
    };
    for (const Bytes& j : junk) raw->sendGame(j, true);
    raw->sendGame(RoomMessage::count(18), true);  // the marker that everything before it arrived
    ASSERT_TRUE(Env::pump([&] { return bridge_->getPlayerCoins() == 18; }, 5000, {raw.get()}));
    EXPECT_EQ(bridge_->getPlayer2X(), -300);
    EXPECT_EQ(bridge_->getPlayer2Car(), 4);
    EXPECT_EQ(listener_.started, 1);
}

TEST_F(BridgeTest, SearchWithTheSavedLoadoutAndItsSummary) {
    PlayerProgress::setSelectedCar(6);  // car 7
    PlayerProgress::setSelectedSkin(7, 2);  // skin 3
    PlayerProgress::setSelectedCharacter(4);
    PlayerProgress::setSelectedEffect(2);
    PlayerProgress::setCarLevel(7, 3, 2);
    RawRelayClient raw(Env::port(), "rival-saved", "Rival");
    ASSERT_TRUE(raw.welcomed());
    MatchSearch::startWithSavedLoadout(&listener_);
    EXPECT_EQ(bridge_->getSummary().state, GCBridge::State::Searching);
    EXPECT_TRUE(GCBridge::needsRealTimePacing());
    Env::frames(3);
    raw.quickMatch();
    ASSERT_TRUE(Env::pump([&] { return bridge_->getState() == GCBridge::State::Drawing; }, 5000, {&raw}));
    ASSERT_GT(decide(raw, true), 0);
    RawRelayClient::Received begin;
    ASSERT_TRUE(next(raw, RoomMessage::kGameBegin, begin));
    const uint8_t map = begin.message[5];
    EXPECT_EQ(begin.message, (Bytes{2, 7, 3, 4, 2, map, 3}));
    raw.sendGame({2, 1, 1, 1, 1, 1, 1}, true);
    ASSERT_TRUE(Env::pump([&] { return listener_.started == 1; }, 5000, {&raw}));
    const GCBridge::Summary summary = bridge_->getSummary();
    EXPECT_STREQ(GCBridge::stateName(summary.state), "began");
    EXPECT_TRUE(summary.isHost);
    EXPECT_EQ(summary.player, StateManager::PlayerName);
    EXPECT_EQ(summary.opponent, "Rival");
    EXPECT_EQ(summary.map, map);
    bridge_->disconnectGame();
    EXPECT_STREQ(GCBridge::stateName(bridge_->getState()), "left");
    EXPECT_FALSE(GCBridge::needsRealTimePacing());
}

// A player who gives up waiting leaves the relay's queue, whether the relay had queued the
// search yet or not: a rival searching next is not paired with them, and a new search is.
TEST_F(BridgeTest, AGivenUpSearchLeavesTheQueue) {
    struct Case {
        const char* name;
        int queuedMs;  // wall time the search runs before it is given up
    };
    for (const Case& c : {Case{"before the relay answered", 0}, Case{"while queued", 500}}) {
        SCOPED_TRACE(c.name);
        bridge_->setCar(5, 2, 3, 4, 6);
        bridge_->findPlayer();
        Env::run(c.queuedMs);
        bridge_->leaveSearch();
        EXPECT_EQ(bridge_->getState(), GCBridge::State::Left);
        EXPECT_FALSE(GCBridge::needsRealTimePacing());
        RawRelayClient raw(Env::port(), std::string("rival-left-") + std::to_string(c.queuedMs), "Rival");
        ASSERT_TRUE(raw.welcomed());
        raw.quickMatch();
        Env::run(1000, {&raw});
        EXPECT_EQ(raw.room, 0u) << "paired with a search that was given up";
        EXPECT_EQ(bridge_->getState(), GCBridge::State::Left);
        EXPECT_EQ(listener_.started, 0);
    }
    auto raw = pair("rival-after-giving-up");
    ASSERT_TRUE(raw);
    ASSERT_GT(decide(*raw, true), 0);
}

// An opponent that leaves before the draw is settled sends the bridge back to searching,
// and the next rival pairs with it.
TEST_F(BridgeTest, AnOpponentLeavingDuringTheDrawStartsTheSearchAgain) {
    auto first = pair("rival-leaves-in-draw");
    ASSERT_TRUE(first);
    first->leave();
    RawRelayClient* f = first.get();
    ASSERT_TRUE(Env::pump([&] { return bridge_->getState() == GCBridge::State::Searching; }, 5000, {f}))
        << "still " << GCBridge::stateName(bridge_->getState());
    Env::frames(5, {f});
    RawRelayClient second(Env::port(), "rival-after-the-leaver", "Rival");
    ASSERT_TRUE(second.welcomed());
    second.quickMatch();
    ASSERT_TRUE(Env::pump([&] { return second.room != 0 && bridge_->getState() == GCBridge::State::Drawing; },
                          5000, {&second}));
    ASSERT_GT(decide(second, true), 0);
    EXPECT_EQ(listener_.started, 0);
}

TEST_F(BridgeTest, RelayGoneMidMatchAndNoRelayAtAll) {
    {
        auto raw = begun("rival-relay-dies");
        ASSERT_TRUE(raw);
        Env::killRelay();
        // The race goes on reading its fields; the weak-connection counter climbs.
        ASSERT_TRUE(Env::pump([&] { return bridge_->getP1TimeOut() > 40; }, 5000));
        EXPECT_TRUE(bridge_->getMatchBegan());
        Env::run(5000);  // the room service notices the link is gone
    }
    // With no relay, a search ends silently: nothing is told, the caller's timer decides.
    bridge_->setCar(5, 2, 3, 4, 6);
    bridge_->findPlayer();
    Env::run(6000);
    EXPECT_EQ(bridge_->getState(), GCBridge::State::Searching);
    EXPECT_EQ(listener_.started, 1);

    ASSERT_TRUE(Env::restartRelay());
    auto raw = pair("rival-after-restart");
    ASSERT_TRUE(raw);
    ASSERT_GT(decide(*raw, false), 0);
}

}  // namespace
