// Two whole room bridges, one here and one in a multiplayer_peer process, meet on a real
// relay: they match, draw, swap loadouts and both reach matchStarted, then race traffic
// flows; the peer is then killed mid-match and this side carries on.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "game/multiplayer/GCBridge.h"
#include "game/multiplayer/StateManager.h"
#include "support/ChildProcess.h"
#include "support/MultiplayerEnvironment.h"

namespace {

using Env = MultiplayerEnvironment;

struct Listener : GCCallBack {
    int started = 0;
    void matchStarted() override { ++started; }
    void matchEnded() override {}
    void matchCancelled() override {}
};

// "began host=1 map=5 opponent=Driver ab12 car=5 skin=2" → the value after `key=` (up to the
// next " key=" or the end).
std::string field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    size_t to = line.find('=', from);
    to = to == std::string::npos ? line.size() : line.rfind(' ', to);
    return line.substr(from, to - from);
}

TEST(TwoPlayers, MatchOnARealRelayThenThePeerIsKilledMidMatch) {
    GCBridge* bridge = GCBridge::getInstance();
    Listener listener;
    bridge->setListener(&listener);
    ASSERT_TRUE(Env::pump([] { return !StateManager::PlayerID.empty(); }, 5000));

    char dir[] = "/tmp/multiplayer-peer-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    ChildProcess peer({MULTIPLAYER_PEER_PATH, std::to_string(Env::port()), dir, "11"});
    ASSERT_TRUE(peer.started());
    std::string ready;
    ASSERT_TRUE(peer.waitForLine("ready ", ready, 10000));
    const std::string peerId = ready.substr(6, ready.find(' ', 6) - 6);
    const std::string peerName = ready.substr(ready.find(' ', 6) + 1);
    EXPECT_NE(peerId, StateManager::PlayerID);

    bridge->setCar(5, 2, 3, 4, 6);
    bridge->findPlayer();
    std::string began;
    ASSERT_TRUE(Env::pump([&] { return listener.started == 1 && (!began.empty() || (peer.readLine(began, 0) &&
                                                                                    began.rfind("began", 0) == 0)); },
                          15000))
        << "state " << GCBridge::stateName(bridge->getState()) << ", peer said '" << began << "'";

    // Exactly one host, one map, each side holding the other's loadout and name.
    EXPECT_NE(bridge->getIsHost(), field(began, "host") == "1");
    EXPECT_EQ(std::to_string(bridge->getAgreedMap()), field(began, "map"));
    EXPECT_EQ(field(began, "opponent"), StateManager::PlayerName);
    EXPECT_EQ(field(began, "car"), "5");
    EXPECT_EQ(field(began, "skin"), "2");
    EXPECT_EQ(bridge->getPlayer2Car(), 11);
    EXPECT_EQ(bridge->getPlayer2Skin(), 2);
    EXPECT_EQ(bridge->getPlayer2Level(), 5);
    EXPECT_EQ(bridge->getPlayer2Name(), peerName);

    // The peer's motion and count arrive.
    ASSERT_TRUE(Env::pump([&] { return bridge->getPlayer2X() > 0 && bridge->getPlayerCoins() >= 1; }, 5000));
    EXPECT_EQ(bridge->getPlayer2Y(), 2);
    EXPECT_EQ(bridge->getPlayer2R(), 90);

    // Killed mid-match: this side keeps running, the opponent's counter climbs, and the
    // relay closes the room, so a new search meets a new opponent.
    peer.kill(SIGKILL);
    ASSERT_TRUE(Env::pump([&] { return bridge->getP2TimeOut() > 60; }, 5000));
    EXPECT_TRUE(bridge->getMatchBegan());
    EXPECT_LT(bridge->getP1TimeOut(), 40);
    Env::run(5000);

    RawRelayClient raw(Env::port(), "after-the-kill", "Next");
    ASSERT_TRUE(raw.welcomed());
    bridge->setCar(5, 2, 3, 4, 6);
    bridge->findPlayer();
    Env::frames(3);
    raw.quickMatch();
    ASSERT_TRUE(Env::pump([&] { return raw.room != 0 && bridge->getState() == GCBridge::State::Drawing; }, 5000,
                          {&raw}));
    EXPECT_EQ(raw.opponent.id, StateManager::PlayerID);
    bridge->disconnectGame();
    bridge->setListener(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
