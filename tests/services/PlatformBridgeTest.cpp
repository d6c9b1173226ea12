/*
 * Exercises the game's bridge to its host. Calls travel by class name, method name and signature
 * through a registry to the host, and the host's answers are queued until a main-thread frame runs
 * them. A test therefore usually calls the bridge, waits until the host is idle, runs one frame
 * and then reads what its listener recorded. Bridge, host, registry and log sink are shared by the
 * whole process, so the fixture sets up and drains them around each test, and listeners living on
 * the stack must be unregistered or destroyed before anything else reports.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionFade.h"
#include "game/app/iosFunctions.h"
#include "platform/EasyJNI.h"
#include "platform/HostActivity.h"
#include "platform/HostRegistry.h"

namespace {

// Collects log lines for as long as it lives. The sink captures this, so the object must stay
// where it was built, and two must not overlap: the destructor sets a null sink and does not bring
// back an earlier one.
class LogLines {
public:
    LogLines() {
        eng::setLogSink([this](const std::string& line) { lines_.push_back(line); });
    }
    ~LogLines() { eng::setLogSink(nullptr); }
    // Counts lines that contain the text, so a line holding it twice still adds 1.
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines_) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// Records every report and the thread it came on.
struct VideoListener : iosCallback {
    std::vector<int> results;
    bool onOtherThread = false;
    // Taken when the listener is constructed, so it has to be constructed on the thread that runs
    // the frames.
    std::thread::id mainThread = std::this_thread::get_id();
    void didFinshWatchingVideo(int watched) override {
        results.push_back(watched);
        // Stays true once set, so one report on a wrong thread is not hidden by later ones on the
        // right thread.
        onOtherThread |= std::this_thread::get_id() != mainThread;
    }
};

struct ShareListener : iosEveryPlay {
    std::vector<int> results;
    void didFinshUploadinVideo(int result) override { results.push_back(result); }
};

class PlatformBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::Device::setHeadless(true);
        host = HostActivity::getInstance();
        // Has to come before the static call at the end of SetUp, which finds its method in the
        // registry; other tests leave that registry empty.
        host->install();
        host->setAdOutcome(HostActivity::AdOutcome::Watched);
        host->setVideoSeconds(0.0f);
        host->setShareSeconds(0.0f);
        host->setInterstitialSeconds(0.0f);
        bridge = iosFunctions::getInstance();
        // Clears what an earlier test may have registered, so its listener hears nothing from this
        // one.
        bridge->setListener(nullptr);
        bridge->setListenerEP(nullptr);
        // A video is loaded whatever earlier tests did.
        EasyJNI::callStaticVoidMethod(HostActivity::kClassName, "loadRewardedVideo");
    }
    void TearDown() override {
        // The order matters: wait until the host has nothing left to deliver, run the queued
        // reports in one frame, and only then destroy the host. Otherwise a report could spill
        // over into the next test's listener.
        host->waitUntilIdle(std::chrono::seconds(5));
        frame();
        HostActivity::destroyInstance();
        eng::Device::clearHeadlessOverride();
    }

    // One main-thread frame after the host has delivered everything it scheduled.
    void settle() {
        // A failed ASSERT returns from this helper only. After a timeout the frame is skipped, but
        // the calling test carries on.
        ASSERT_TRUE(host->waitUntilIdle(std::chrono::seconds(5)));
        frame();
    }
    void frame() { eng::Director::getInstance()->mainLoop(1.0f / 60.0f); }

    HostActivity* host = nullptr;
    iosFunctions* bridge = nullptr;
};

// The signature is built from the C++ types of the call: string, int, bool and float become
// Ljava/lang/String; I, Z and F, and the return type follows the bracket, V for the void call and
// Z for the boolean one.
TEST(EasyJNITest, UnknownMethodsLogTheErrorAndReturnTheDefault) {
    HostRegistry::getInstance()->clear();
    LogLines log;
    EasyJNI::callStaticVoidMethod("org/nowhere/Nothing", "ping");
    EXPECT_FALSE(EasyJNI::callStaticBooleanMethod("org/nowhere/Nothing", "isThere"));
    EasyJNI::callStaticVoidMethod("org/nowhere/Nothing", "args", std::string("text"), 3, true, 2.5f);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0],
              "EasyJNI: Failed to find static java method. Class name: org/nowhere/Nothing, method name: ping, "
              "signature: ()V ");
    EXPECT_NE(log.lines()[1].find("method name: isThere, signature: ()Z "), std::string::npos);
    EXPECT_NE(log.lines()[2].find("signature: (Ljava/lang/String;IZF)V "), std::string::npos);
}

TEST(EasyJNITest, CallsReachTheRegisteredMethodWithItsArguments) {
    HostRegistry* registry = HostRegistry::getInstance();
    registry->clear();
    // Written by the registered lambda through a reference, which is why the registry is cleared
    // before this test returns.
    HostArgs seen;
    registry->registerStaticMethod("org/test/Host", "take", "(Ljava/lang/String;I)V", [&](const HostArgs& args) {
        seen = args;
        // The string argument is held as a local reference during the call only.
        EXPECT_EQ(EasyJNI::getLocalRefCount(HostRegistry::getEnv()), 1u);
        return HostValue();
    });
    // Three answers under the same ()Z signature: a bool, an int and an empty value. The signature
    // does not force the type, so the caller has to check what came back.
    registry->registerStaticMethod("org/test/Host", "yes", "()Z", [](const HostArgs&) { return HostValue(true); });
    registry->registerStaticMethod("org/test/Host", "one", "()Z", [](const HostArgs&) { return HostValue(1); });
    registry->registerStaticMethod("org/test/Host", "nothing", "()Z", [](const HostArgs&) { return HostValue(); });

    EasyJNI::callStaticVoidMethod("org/test/Host", "take", "hello", 7);
    ASSERT_EQ(seen.size(), 2u);
    // The argument was passed as a character literal but arrives as a std::string; std::get would
    // throw if the value held another type.
    EXPECT_EQ(std::get<std::string>(seen[0]), "hello");
    EXPECT_EQ(std::get<int>(seen[1]), 7);
    // The count is back to 0 after the call, so repeated calls do not pile up local references.
    EXPECT_EQ(EasyJNI::getLocalRefCount(HostRegistry::getEnv()), 0u);

    EXPECT_TRUE(EasyJNI::callStaticBooleanMethod("org/test/Host", "yes"));
    EXPECT_FALSE(EasyJNI::callStaticBooleanMethod("org/test/Host", "one"));  // only a boolean true counts
    EXPECT_FALSE(EasyJNI::callStaticBooleanMethod("org/test/Host", "nothing"));
    // Same name, other signature: not found.
    LogLines log;
    // A lone int asks for (I)V while the registered method is (Ljava/lang/String;I)V. Name and
    // signature must both match.
    EasyJNI::callStaticVoidMethod("org/test/Host", "take", 7);
    EXPECT_EQ(log.count("signature: (I)V"), 1);
    registry->clear();
}

TEST(HostActivityTest, AdOutcomeNames) {
    struct Case {
        const char* text;
        bool ok;
        HostActivity::AdOutcome outcome;
    } cases[] = {{"watched", true, HostActivity::AdOutcome::Watched},
                 {"skipped", true, HostActivity::AdOutcome::Skipped},
                 {"failed", true, HostActivity::AdOutcome::Failed},
                 {"none", true, HostActivity::AdOutcome::None},
                 {"Watched", false, HostActivity::AdOutcome::Watched},
                 {"", false, HostActivity::AdOutcome::Watched}};
    // Names match exactly, including case, so "Watched" and the empty text are refused. For
    // refused rows only the return value is checked; their outcome column is a filler.
    for (const Case& c : cases) {
        // Starts as Watched, so the rows for the other three outcomes show that parsing really
        // writes the result.
        HostActivity::AdOutcome parsed = HostActivity::AdOutcome::Watched;
        EXPECT_EQ(HostActivity::parseAdOutcome(c.text, parsed), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed, c.outcome);
            EXPECT_STREQ(HostActivity::adOutcomeName(parsed), c.text);
        }
    }
}

// Skipped and failed both reach the listener as 0, so it cannot tell them apart. With None,
// showVideo answers false and no report follows at all.
TEST_F(PlatformBridgeTest, RewardedVideoOutcomesReachTheListenerOnTheMainThread) {
    struct Case {
        HostActivity::AdOutcome outcome;
        bool shown;
        std::vector<int> reports;
    } cases[] = {{HostActivity::AdOutcome::Watched, true, {1}},
                 {HostActivity::AdOutcome::Skipped, true, {0}},
                 {HostActivity::AdOutcome::Failed, true, {0}},
                 {HostActivity::AdOutcome::None, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(HostActivity::adOutcomeName(c.outcome));
        host->setAdOutcome(c.outcome);
        // Loads after the outcome is set, so each row begins with the same request whatever the
        // row before used up.
        EasyJNI::callStaticVoidMethod(HostActivity::kClassName, "loadRewardedVideo");
        VideoListener listener;
        bridge->setListener(&listener);
        // Read after the load above, so the difference further down covers only what the report
        // itself triggers: 1 for the rows that report and 0 for None.
        const int loadsBefore = host->getCounters().loadVideo;
        EXPECT_EQ(bridge->showVideo(), c.shown);
        ASSERT_TRUE(host->waitUntilIdle(std::chrono::seconds(5)));
        EXPECT_TRUE(listener.results.empty());  // nothing before the main thread runs
        frame();
        EXPECT_EQ(listener.results, c.reports);
        EXPECT_FALSE(listener.onOtherThread);
        // Every report is followed by fetching the ads again.
        EXPECT_EQ(host->getCounters().loadVideo - loadsBefore, int(c.reports.size()));
        bridge->setListener(nullptr);
    }
}

TEST_F(PlatformBridgeTest, ReportGoesToTheListenerRegisteredLast) {
    VideoListener first, second;
    bridge->setListener(&first);
    // Leaves the video running while the listener is swapped. The result does not hang on this
    // timing: no frame runs before settle, and the listener is looked up when the report runs, not
    // when the video starts.
    host->setVideoSeconds(0.05f);
    ASSERT_TRUE(bridge->showVideo());
    bridge->setListener(&second);  // while the video plays
    settle();
    EXPECT_TRUE(first.results.empty());
    EXPECT_EQ(second.results, std::vector<int>{1});
}

TEST_F(PlatformBridgeTest, ReportWithoutListenerOnlyReloadsAds) {
    // SetUp has already loaded a video, so only differences between two readings mean anything.
    const HostActivity::Counters before = host->getCounters();
    ASSERT_TRUE(bridge->showVideo());
    settle();
    const HostActivity::Counters after = host->getCounters();
    EXPECT_EQ(after.loadVideo - before.loadVideo, 1);
    EXPECT_EQ(after.loadRewardedVideo - before.loadRewardedVideo, 1);
    EXPECT_EQ(after.loadInterstitial - before.loadInterstitial, 1);
    // And the host has a video again.
    EXPECT_TRUE(bridge->showVideo());
}

TEST_F(PlatformBridgeTest, ListenerThatDiedBeforeTheReportIsNotCalled) {
    auto* listener = new VideoListener();
    bridge->setListener(listener);
    ASSERT_TRUE(bridge->showVideo());
    ASSERT_TRUE(host->waitUntilIdle(std::chrono::seconds(5)));  // the report is queued
    // Deleted between queueing and delivery. VideoListener has no destructor of its own, so it is
    // the base class that takes the pointer out of the bridge, as the next check shows.
    delete listener;
    EXPECT_EQ(bridge->getListener(), nullptr);
    frame();  // would be a use after free under ASan
}

// A dying listener may clear the bridge's pointer only if it is the registered one. Here an
// unregistered listener is built and destroyed in an inner scope, and an unconditional clear would
// silence the one that is kept.
TEST_F(PlatformBridgeTest, ListenerDyingNeedNotBeTheRegisteredOne) {
    VideoListener kept;
    bridge->setListener(&kept);
    { VideoListener other; }
    EXPECT_EQ(bridge->getListener(), &kept);
}

// A scene that listens for the video, as the continue offer's host scene does.
class ListeningScene : public eng::Scene, public iosCallback {
public:
    // The returned scene belongs to the autorelease pool, so it has to be handed to the director
    // before the pool is next cleared.
    static ListeningScene* create(int* alive, std::vector<int>* heard) {
        auto* scene = new ListeningScene();
        scene->init();
        scene->alive_ = alive;
        scene->heard_ = heard;
        ++*alive;
        scene->autorelease();
        return scene;
    }
    // Writes to a counter owned by the test, as the report handler does to the test's vector. Both
    // must outlive the scene.
    ~ListeningScene() override { --*alive_; }
    void didFinshWatchingVideo(int watched) override { heard_->push_back(watched); }

private:
    int* alive_ = nullptr;
    std::vector<int>* heard_ = nullptr;
};

TEST_F(PlatformBridgeTest, ReportArrivingWhileTheListeningSceneIsReplaced) {
    eng::Director* director = eng::Director::getInstance();
    int alive = 0;
    std::vector<int> heard;
    ListeningScene* scene = ListeningScene::create(&alive, &heard);
    director->runWithScene(scene);
    frame();
    bridge->setListener(scene);

    // Replaced outright: the old scene goes at the start of the next frame, before the
    // queued report runs, so the report finds no listener.
    ASSERT_TRUE(bridge->showVideo());
    ASSERT_TRUE(host->waitUntilIdle(std::chrono::seconds(5)));
    director->replaceScene(eng::Scene::create());
    frame();
    frame();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(bridge->getListener(), nullptr);

    // Replaced through a fade: the old scene lives until the fade ends and hears the
    // report that arrives meanwhile; afterwards nothing points at it.
    ListeningScene* second = ListeningScene::create(&alive, &heard);
    director->replaceScene(second);
    frame();
    bridge->setListener(second);
    director->replaceScene(eng::TransitionFade::create(0.5f, eng::Scene::create()));
    // One frame brings up the fade and settle runs another, so the report arrives about 2 of 30
    // frames into the half second, with the old scene still alive.
    frame();
    ASSERT_TRUE(bridge->showVideo());
    settle();
    EXPECT_EQ(heard, std::vector<int>{1});
    // The fade needs about 30 frames at 60 per second. The limit of 60 keeps the loop from hanging
    // if the scene is never released.
    for (int i = 0; i < 60 && alive > 0; ++i) frame();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(bridge->getListener(), nullptr);
    // Another video after the scene is gone: heard must still hold only the single 1 from the
    // fade.
    ASSERT_TRUE(bridge->showVideo());
    settle();
    EXPECT_EQ(heard, std::vector<int>{1});
    director->reset();
}

TEST_F(PlatformBridgeTest, OnTheFrameClockReportsComeByFramesNotByTime) {
    VideoListener listener;
    bridge->setListener(&listener);
    host->useFrameClock(true);
    host->setVideoSeconds(2.0f);
    ASSERT_TRUE(bridge->showVideo());
    // However long the wall clock runs, the video plays until two seconds of frames passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // 119 steps of 1/60 make about 1.983 s, still short of 2; the step after the loop is the
    // 120th. In each round the clock moves before the frame, so a report that falls due is
    // delivered in the same round.
    for (int i = 0; i < 119; ++i) {
        host->advanceFrameClock(1.0f / 60.0f);
        frame();
    }
    EXPECT_TRUE(listener.results.empty());
    EXPECT_TRUE(host->isRewardedPlaying());
    host->advanceFrameClock(1.0f / 60.0f);
    frame();
    EXPECT_EQ(listener.results, std::vector<int>{1});
    EXPECT_FALSE(listener.onOtherThread);
    host->useFrameClock(false);
    bridge->setListener(nullptr);
}

TEST_F(PlatformBridgeTest, ShareReportsZeroAtOnceAndOneLater) {
    ShareListener listener;
    bridge->setListenerEP(&listener);
    bridge->shareButton();
    // No frame has run yet, so this 0 came from inside shareButton itself; the 1 needs the host
    // and a frame.
    EXPECT_EQ(listener.results, std::vector<int>{0});
    settle();
    EXPECT_EQ(listener.results, (std::vector<int>{0, 1}));
    EXPECT_EQ(host->getCounters().shares, 1);

    // Without a listener both reports are dropped.
    bridge->setListenerEP(nullptr);
    bridge->shareButton();
    settle();
    EXPECT_EQ(listener.results.size(), 2u);
}

TEST_F(PlatformBridgeTest, MissingRewardedVideoMethodLogsOnceAndAnswersFalse) {
    // Takes away the methods that SetUp installed. The log is hooked up afterwards, and a count of
    // 1 shows that showVideo makes a single failing call.
    HostRegistry::getInstance()->clear();
    LogLines log;
    EXPECT_FALSE(bridge->showVideo());
    EXPECT_EQ(log.count("EasyJNI: Failed to find static java method"), 1);
    EXPECT_EQ(log.count("method name: showRewardedVideo, signature: ()Z"), 1);
}

TEST_F(PlatformBridgeTest, InterstitialRateAndTheSmallCalls) {
    const HostActivity::Counters before = host->getCounters();
    // With the zero from SetUp the interstitial could be over before the next check looks; 0.3 s
    // keeps it up.
    host->setInterstitialSeconds(0.3f);
    bridge->showInterstitial();
    EXPECT_TRUE(host->isInterstitialShowing());
    settle();
    EXPECT_FALSE(host->isInterstitialShowing());
    bridge->goToReviews();
    const HostActivity::Counters after = host->getCounters();
    EXPECT_EQ(after.interstitialsShown - before.interstitialsShown, 1);
    EXPECT_EQ(after.rates - before.rates, 1);

    EXPECT_FALSE(bridge->deviceIphoneX());
    EXPECT_TRUE(bridge->deviceIsOld());
    LogLines log;
    bridge->showInterstitialTapdaq();
    bridge->loadADS();
    bridge->Peek();
    bridge->Pop();
    bridge->Nope();
    bridge->startRecording();
    bridge->stopRecording();
    bridge->addBusinessEventWithCurrency("USD", 1, "coins", "pack", "shop");
    bridge->addCoins(5, "Game Play", "From Playing");
    bridge->addDesignEventWithEventId("GamePlay:50X");
    // A call to an unregistered host method would log a line, so an empty log shows that none of
    // the calls above made one. The unchanged loadVideo count shows that loadADS fetched no video.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(host->getCounters().loadVideo, after.loadVideo);

    // The device is headless, and these two calls show up in the log as "message box" lines, two
    // in all.
    bridge->playLastRecording("x", 1);
    bridge->showEveryplay();
    EXPECT_EQ(log.count("message box"), 2);
}

TEST_F(PlatformBridgeTest, ReportsFromManyHostThreadsAllArrive) {
    VideoListener listener;
    bridge->setListener(&listener);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i) {
                // Splits the 100 reports evenly. Threads 0 and 2 send WatchedVideo for odd i, 12
                // times each, and threads 1 and 3 for even i, 13 times each: 12 + 13 + 12 + 13 =
                // 50.
                if ((i + t) % 2) {
                    Java_org_ADLis_AdListerner_WatchedVideo(HostRegistry::getEnv(), nullptr);
                } else {
                    Java_org_ADLis_AdListerner_WatchedVideoNot(HostRegistry::getEnv(), nullptr);
                }
            }
        });
    }
    // All threads must have finished before the frame, because that single frame is expected to
    // deliver the whole queue.
    for (auto& th : threads) th.join();
    frame();
    EXPECT_EQ(listener.results.size(), 100u);
    EXPECT_EQ(std::count(listener.results.begin(), listener.results.end(), 1), 50);
    EXPECT_FALSE(listener.onOtherThread);
}

}  // namespace
