/*
 * Checks which addresses the device layer agrees to open, what a message box does when there is no
 * window, and the exact JSON lines that analytics and push calls write. The device tests observe
 * behaviour through the engine's log sink, while the analytics tests point a singleton at a file
 * of their own, make calls and read the file back. Those settings are process-wide, so each test
 * or fixture that changes one sets it back before the next test runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Device.h"
#include "platform/Analytics.h"
#include "platform/PushService.h"

namespace {

// The sink holds a reference to the local vector, so it is removed before the function returns.
// Only lines logged while run executes are collected.
std::vector<std::string> captureLog(const std::function<void()>& run) {
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& line) { lines.push_back(line); });
    run();
    eng::setLogSink(nullptr);
    return lines;
}

TEST(DeviceTest, OnlyHttpAndHttpsUrlsAreOpened) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://example.com/", true},
        {"https://example.com/page?x=1&y=2", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"market://details?id=x", false},
        {"httpx://example.com", false},
        {"http:/example.com", false},
        {"http://", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {" https://example.com", false},
    };
    eng::Device::setHeadless(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(eng::Device::isOpenableURL(c.url), c.allowed);
        // Starts as true so that a refused address passes only when openURL really returned false.
        bool opened = true;
        auto lines = captureLog([&] { opened = eng::Device::openURL(c.url); });
        EXPECT_EQ(opened, c.allowed);
        ASSERT_EQ(lines.size(), 1u);  // headless: logged either way, never launched
        // Both sides are booleans, so this checks two ways: a rejected address must log the word
        // and an accepted one must not.
        EXPECT_EQ(lines[0].find("refused") != std::string::npos, !c.allowed) << lines[0];
    }
    // The override is global. The next test expects isHeadless to be true by detection, which a
    // forced value left behind would hide.
    eng::Device::clearHeadlessOverride();
}

TEST(DeviceTest, MessageBoxWithoutAWindowIsALogLine) {
    // The tests run with the offscreen video driver (or none): no window.
    EXPECT_TRUE(eng::Device::isHeadless());
    auto lines = captureLog([] { eng::Device::showMessageBox("Soon", "Coming soon"); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Soon: Coming soon"), std::string::npos);
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from sharing a log.
        path = std::string(DRIFT_BINARY_DIR) + "/analytics-test-" + std::to_string(::getpid()) + ".jsonl";
        ::unlink(path.c_str());
        Analytics::getInstance()->setLogPath(path);
    }
    void TearDown() override {
        Analytics::getInstance()->setLogPath("");
        ::unlink(path.c_str());
    }
    std::vector<std::string> lines() {
        std::ifstream in(path);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // The line without its leading time member.
    static std::string body(const std::string& line) {
        // Cuts after the first comma, so time must be the first member and its value must hold no
        // comma. For example {"time":5,"kind":"start"} becomes "kind":"start"}, which is why the
        // expected strings have no opening brace. A line without a comma comes back whole, because
        // npos + 1 wraps to 0.
        size_t comma = line.find(',');
        return line.substr(comma + 1);
    }
    std::string path;
};

TEST_F(AnalyticsTest, EveryCallIsOneJsonLine) {
    Analytics* a = Analytics::getInstance();
    a->start();
    a->logEvent("single_player_game_started", {{"car_selected", "car_3"}, {"lang_id", "lang_1"}});
    a->logEvent("quit_mp", {{"", ""}});
    a->logScreen("Game");
    a->setScreenName("Game Single", "SceneGame");
    a->setUserProperty("user_mission", "0");
    a->trackEvent("Game Play", "Reached Pro Mode", "Reached Pro Mode", 1);
    a->logEvent("odd \"name\"\\", {{"line", "a\nb\tc\x01"}});
    // Push calls are expected in the same file, after the analytics lines and in call order.
    PushService::getInstance()->init();
    PushService::getInstance()->start();
    EXPECT_TRUE(PushService::getInstance()->isInitialised());
    EXPECT_TRUE(PushService::getInstance()->isStarted());

    std::vector<std::string> expected = {
        "\"kind\":\"start\"}",
        "\"kind\":\"event\",\"name\":\"single_player_game_started\",\"params\":{\"car_selected\":\"car_3\","
        "\"lang_id\":\"lang_1\"}}",
        "\"kind\":\"event\",\"name\":\"quit_mp\",\"params\":{\"\":\"\"}}",
        "\"kind\":\"screen\",\"name\":\"Game\"}",
        "\"kind\":\"screen_name\",\"name\":\"Game Single\",\"class\":\"SceneGame\"}",
        "\"kind\":\"user_property\",\"name\":\"user_mission\",\"value\":\"0\"}",
        "\"kind\":\"track\",\"category\":\"Game Play\",\"action\":\"Reached Pro Mode\",\"label\":\"Reached Pro "
        "Mode\",\"value\":1}",
        "\"kind\":\"event\",\"name\":\"odd \\\"name\\\"\\\\\",\"params\":{\"line\":\"a\\nb\\tc\\u0001\"}}",
        "\"kind\":\"push\",\"call\":\"init\"}",
        "\"kind\":\"push\",\"call\":\"start\"}",
    };
    std::vector<std::string> got = lines();
    // Stops the test on a mismatch, since the loop below indexes expected by the size of got.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(got[i].rfind("{\"time\":", 0), 0u) << got[i];
        EXPECT_EQ(body(got[i]), expected[i]);
    }
}

TEST_F(AnalyticsTest, DefaultsToTheSaveFolderAndSurvivesAnUnwritableLog) {
    const std::string saves = std::string(DRIFT_BINARY_DIR) + "/analytics-saves-" + std::to_string(::getpid()) + "/";
    eng::FileUtils::getInstance().setWritablePath(saves);
    Analytics::getInstance()->setLogPath("");
    EXPECT_EQ(Analytics::getInstance()->getLogPath(),
              eng::FileUtils::getInstance().getWritablePath() + Analytics::kFileName);

    // The parent folders do not exist, so the log cannot be opened for either event.
    Analytics::getInstance()->setLogPath("/nonexistent-folder/x/analytics.jsonl");
    auto log = captureLog([] {
        Analytics::getInstance()->logEvent("a");
        Analytics::getInstance()->logEvent("b");
    });
    EXPECT_EQ(log.size(), 1u);  // reported once, then dropped quietly
    eng::FileUtils::getInstance().setWritablePath("");
}

}  // namespace
