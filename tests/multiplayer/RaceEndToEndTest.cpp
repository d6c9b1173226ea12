// End to end: a real relay and two headless driftgame processes with scripted driving race
// a coin map on 127.0.0.1 from the quick match to the decided result, in real time. Each
// side decides its own result from the two counts, so they must agree: one won and the other
// lost, or both a draw. A race whose opponent goes away still ends.
#include <gtest/gtest.h>

#include <string>

#include "support/GameProcess.h"
#include "support/TestRelay.h"

namespace {

// Match, versus screen, countdown (3 s), the 43-second clock and the 2 s before the result,
// with some spare.
constexpr int kRaceFrames = 3300;

std::string script(const char* name) { return std::string(TEST_FIXTURES_DIR) + "/race/" + name; }

TEST(RaceEndToEnd, TwoHeadlessGamesRaceACoinMapToOneResult) {
    TestRelay relay;
    ASSERT_TRUE(relay.ok());
    GameProcess a(relay.port(), kRaceFrames, {"--race-map", "3", "--input", script("drive-left.txt"), "--seed", "3"});
    GameProcess b(relay.port(), kRaceFrames, {"--race-map", "3", "--input", script("drive-right.txt"), "--seed", "4"});
    a.finish(120000);
    b.finish(120000);
    const std::string ra = a.section("race"), rb = b.section("race");
    ASSERT_FALSE(ra.empty()) << "no race section: the race scene never came";
    ASSERT_FALSE(rb.empty()) << "no race section: the race scene never came";
    auto v = GameProcess::value;
    EXPECT_EQ(v(ra, "map"), "3");
    EXPECT_EQ(v(rb, "map"), "3");
    EXPECT_EQ(v(ra, "mode"), "\"coins\"");
    EXPECT_NE(v(ra, "isHost"), v(rb, "isHost"));
    // Each side saw the other's final count.
    EXPECT_EQ(v(ra, "myCount"), v(rb, "opponentCount")) << ra << "\n" << rb;
    EXPECT_EQ(v(rb, "myCount"), v(ra, "opponentCount")) << ra << "\n" << rb;
    const std::string resultA = v(ra, "result"), resultB = v(rb, "result");
    const bool oneWon = (resultA == "\"won\"" && resultB == "\"lost\"") || (resultA == "\"lost\"" && resultB == "\"won\"");
    const bool bothDraw = resultA == "\"draw\"" && resultB == "\"draw\"";
    EXPECT_TRUE(oneWon || bothDraw) << "results " << resultA << " and " << resultB;
    RecordProperty("countA", v(ra, "myCount"));
    RecordProperty("countB", v(rb, "myCount"));
}

// The opponent goes away in the middle of the race: the race is not frozen, the coin clock
// still ends it with a result.
TEST(RaceEndToEnd, AnOpponentThatGoesAwayLeavesARaceThatStillEnds) {
    TestRelay relay;
    ASSERT_TRUE(relay.ok());
    GameProcess a(relay.port(), kRaceFrames, {"--race-map", "7", "--input", script("drive-left.txt")});
    GameProcess b(relay.port(), 900, {"--race-map", "7", "--input", script("drive-right.txt")});
    b.finish(120000);
    a.finish(120000);
    const std::string ra = a.section("race");
    ASSERT_FALSE(ra.empty()) << "no race section: the race scene never came";
    const std::string result = GameProcess::value(ra, "result");
    EXPECT_TRUE(result == "\"won\"" || result == "\"draw\"" || result == "\"lost\"") << ra;
    EXPECT_EQ(GameProcess::value(ra, "map"), "7");
}

}  // namespace
