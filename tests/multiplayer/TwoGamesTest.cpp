// Two headless driftgame processes started with --start race meet on a real relay and report
// a begun match: one host, one guest, the same map, each naming the other. A headless run that
// searches paces its frames at 60 a second; with no relay the search ends silently.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestRelay.h"

namespace {

struct Game {
    std::string dir;
    std::unique_ptr<ChildProcess> process;

    Game(uint16_t port, int frames) {
        char pattern[] = "/tmp/multiplayer-game-XXXXXX";
        dir = ::mkdtemp(pattern);
        process = std::make_unique<ChildProcess>(std::vector<std::string>{
            DRIFTGAME_PATH, "--headless", "--start", "race", "--relay", "127.0.0.1:" + std::to_string(port),
            "--save-dir", dir, "--frames", std::to_string(frames), "--report", dir + "/report.json"});
    }
    ~Game() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Waits for the end; the report's "match" section, "" when there is none.
    std::string match() {
        std::string line;
        while (process->readLine(line, 60000)) {
        }
        process->kill(SIGTERM);
        std::ifstream in(dir + "/report.json");
        const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = report.find("\"match\":{");
        return at == std::string::npos ? "" : report.substr(at, report.find('}', at) - at + 1);
    }
};

// The JSON text of member `key` of the flat object `match` ("" when absent).
std::string value(const std::string& match, const std::string& key) {
    const std::string tag = "\"" + key + "\":";
    const size_t at = match.find(tag);
    if (at == std::string::npos) return "";
    const size_t from = at + tag.size();
    const size_t to = match[from] == '"' ? match.find('"', from + 1) + 1 : match.find_first_of(",}", from);
    return match.substr(from, to - from);
}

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
