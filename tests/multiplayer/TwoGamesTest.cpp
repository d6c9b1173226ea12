// Two headless driftgame processes started with --start race meet on a real relay and report
// a begun match: one host, one guest, the same map, each naming the other. A headless run that
// searches paces its frames at 60 a second; with no relay the search ends silently.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/GameProcess.h"
#include "support/TestRelay.h"

namespace {

std::string value(const std::string& match, const std::string& key) { return GameProcess::value(match, key); }

struct Game {
    GameProcess process;
    Game(uint16_t port, int frames) : process(port, frames) {}
    std::string match() {
        process.finish();
        return process.section("match");
    }
};

TEST(TwoGames, HeadlessGamesReachABegunMatchInRealTime) {
    TestRelay relay;
    ASSERT_TRUE(relay.ok());
    const auto start = std::chrono::steady_clock::now();
    Game a(relay.port(), 300);
    Game b(relay.port(), 300);
    const std::string ma = a.match();
    const std::string mb = b.match();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(value(ma, "state"), "\"began\"") << ma;
    EXPECT_EQ(value(mb, "state"), "\"began\"") << mb;
    EXPECT_NE(value(ma, "isHost"), value(mb, "isHost"));
    EXPECT_EQ(value(ma, "map"), value(mb, "map"));
    EXPECT_NE(value(ma, "map"), "0");
    EXPECT_EQ(value(ma, "player"), value(mb, "opponent"));
    EXPECT_EQ(value(mb, "player"), value(ma, "opponent"));
    // 300 frames at 60 a second take five seconds at least.
    EXPECT_GE(seconds, 4.9);
}

TEST(TwoGames, WithNoRelayTheSearchEndsSilently) {
    uint16_t closedPort = 0;
    {
        TestRelay relay;  // a port that was free a moment ago and is closed again
        ASSERT_TRUE(relay.ok());
        closedPort = relay.port();
    }
    Game game(closedPort, 240);
    const std::string match = game.match();
    EXPECT_EQ(value(match, "state"), "\"searching\"") << match;
    EXPECT_EQ(value(match, "opponent"), "\"\"");
    EXPECT_EQ(value(match, "map"), "0");
}

}  // namespace
