// Shared set-up for the progress tests: a fresh store file per test, a fake clock, and the
// log lines written while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <mutex>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "game/app/TimerHelper.h"
#include "game/app/UserDefaultEnc.h"
#include "game/garage/DataShared.h"

namespace progress_test {

// Calendar and boot clocks that tests move by hand.
struct FakeClock {
    double calendar = 1.7e9;
    double boot = 1000.0;
    std::string bootId = "boot-1";

    void advance(double seconds) { calendar += seconds; boot += seconds; }
    void reboot(const std::string& id) { bootId = id; boot = 30.0; }
};

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/progress-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        eng::UserDefault::getInstance().setStorePath(dir_ + "/UserDefault.plist");
        eng::UserDefault::getInstance().reload();
        TimerHelper::getInstance()->setTimeSource([this] {
            TimerHelper::Now n;
            n.calendar = clock.calendar;
            n.boot = clock.boot;
            n.bootId = clock.bootId;
            return n;
        });
        // Lines may come from the HTTP worker thread.
        eng::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            logLines.push_back(line);
        });
        useFixtureData("");
        resetShared();
    }

    void TearDown() override {
        eng::setLogSink(nullptr);
        TimerHelper::getInstance()->setTimeSource(nullptr);
        resetShared();
        std::error_code ignored;
        eng::UserDefault::getInstance().flush();  // the save's writer may still be writing in there
        std::filesystem::remove_all(dir_, ignored);
    }

    // Search path tests/fixtures/progress/<sub>/ so that "data/stringsEn.plist" comes from there.
    static void useFixtureData(const std::string& sub) {
        std::string root = std::string(TEST_FIXTURES_DIR) + "/progress/" + (sub.empty() ? "" : sub + "/");
        eng::FileUtils::getInstance().setSearchPaths({root});
    }

    static void resetShared() {
        DataShared* ds = DataShared::getInstance();
        ds->texts.clear();
        ds->languageId = 1;
        ds->fontFile = DataShared::kDefaultFont;
        ds->fontFlag = true;
        ds->missionsFile = "data/Missions.plist";
        ds->remoteVersion.clear();
        ds->adCounter = 1;
        ds->jsonPending = true;
        ds->setFetch(nullptr);
        // Nothing reaches the platform stand-ins (they write to the save folder).
        DataShared::Services quiet;
        quiet.startAnalytics = [] {};
        quiet.initPlayServices = [] {};
        quiet.isSignedIn = [] { return false; };
        quiet.signIn = [] {};
        quiet.showInterstitial = [] {};
        ds->setServices(quiet);
        ds->setRetryScheduler(nullptr);
    }

    size_t countLogLines(const std::string& needle) {
        std::lock_guard<std::mutex> lock(logMutex_);
        size_t n = 0;
        for (const auto& line : logLines) n += line.find(needle) != std::string::npos;
        return n;
    }

    void clearLog() {
        std::lock_guard<std::mutex> lock(logMutex_);
        logLines.clear();
    }

    static std::string plainString(const std::string& key) {
        return eng::UserDefault::getInstance().getStringForKey(key, "");
    }

    FakeClock clock;
    std::vector<std::string> logLines;
    std::string dir_;
    std::mutex logMutex_;
};

}  // namespace progress_test
