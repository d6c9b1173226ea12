// Reports from other threads (the host activity's, the HTTP worker's, plain threads calling
// the exported native functions) reach the game only through the main-thread queue. Run
// under ThreadSanitizer, any unsynchronised access on the way is a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "game/app/iosFunctions.h"
#include "platform/EasyJNI.h"
#include "platform/HostActivity.h"
#include "platform/HostRegistry.h"

namespace {

// Three tests have other threads or services produce results while the main thread runs Director
// frames until those results show up in counters. The counters are plain ints rather than atomics,
// so a callback made off the main thread would be a race that ThreadSanitizer can report. Each
// test resets the Director first. The two that install the host detach their listener before
// destroying it, because the Counter it points to lives on the test's stack.
struct Counter : iosCallback, iosEveryPlay {
    int watched = 0;
    int notWatched = 0;
    int shares = 0;
    void didFinshWatchingVideo(int w) override { (w ? watched : notWatched)++; }
    // The reported value is summed, so the later match with the host's share count also needs the
    // values to add up to one per share.
    void didFinshUploadinVideo(int r) override { shares += r; }
};

void frame() { eng::Director::getInstance()->mainLoop(1.0f / 60.0f); }

TEST(HostReportsTsan, HostThreadReportsReachListenersOnTheMainThread) {
    eng::Director::getInstance()->reset();
    HostActivity* host = HostActivity::getInstance();
    host->install();
    // With zero durations, the 200 rounds need no real playing time.
    host->setVideoSeconds(0.0f);
    host->setShareSeconds(0.0f);
    iosFunctions* bridge = iosFunctions::getInstance();
    EasyJNI::callStaticVoidMethod(HostActivity::kClassName, "loadRewardedVideo");  // a fresh host has none
    Counter counter;
    bridge->setListener(&counter);
    bridge->setListenerEP(&counter);

    int shown = 0;
    for (int i = 0; i < 200; ++i) {
        // Rounds 0, 3 … 198 ask for Skipped (67) and the other 133 for Watched. The split is not
        // asserted, because showVideo may refuse a round.
        host->setAdOutcome(i % 3 == 0 ? HostActivity::AdOutcome::Skipped : HostActivity::AdOutcome::Watched);
        // Only accepted shows are counted; the totals are compared with this number, not with 200.
        if (bridge->showVideo()) ++shown;
        if (i % 10 == 0) bridge->shareButton();
        frame();  // the main thread keeps running while the host works
        // Swap listeners now and then, as popups do.
        if (i % 50 == 25) {
            // This happens in rounds 25, 75, 125 and 175. No frame runs until counter is back, so
            // temp cannot take a report that the totals need.
            Counter* temp = new Counter();
            bridge->setListener(temp);
            delete temp;  // forgets itself
            bridge->setListener(&counter);
        }
    }
    // The host must go idle before the last frame; in the other order, a report queued late would
    // never be delivered or counted.
    ASSERT_TRUE(host->waitUntilIdle(std::chrono::seconds(10)));
    frame();
    const HostActivity::Counters c = host->getCounters();
    EXPECT_EQ(c.reportsSent, c.rewardedShown + c.shares);
    // Without this check, the sum below would also hold if no video was ever shown.
    EXPECT_GT(shown, 0);
    // Swaps happen between frames, so no report ever finds the listener missing.
    EXPECT_EQ(counter.watched + counter.notWatched, shown);
    EXPECT_EQ(counter.shares, c.shares);
    bridge->setListener(nullptr);
    bridge->setListenerEP(nullptr);
    HostActivity::destroyInstance();
}

// Calls the exported functions directly from four threads, 100 times each. Threads 1 and 3 report
// a watched video, 0 and 2 one not watched, so each counter must reach exactly 200.
TEST(HostReportsTsan, NativeFunctionsFromManyThreads) {
    eng::Director::getInstance()->reset();
    HostActivity::getInstance()->install();
    iosFunctions* bridge = iosFunctions::getInstance();
    Counter counter;
    bridge->setListener(&counter);
    // Holds the threads back until all four exist, so that their calls overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&go, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < 100; ++i) {
                if (t % 2) {
                    // The env is fetched inside the thread, since JNI ties an env to the thread
                    // that uses it.
                    Java_org_ADLis_AdListerner_WatchedVideo(HostRegistry::getEnv(), nullptr);
                } else {
                    Java_org_ADLis_AdListerner_WatchedVideoNot(HostRegistry::getEnv(), nullptr);
                }
            }
        });
    }
    go = true;
    int total = 0;
    // The deadline turns a lost report into a failed count instead of an endless loop.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (total < 400 && std::chrono::steady_clock::now() < until) {
        frame();
        total = counter.watched + counter.notWatched;
    }
    for (auto& th : threads) th.join();
    // After the joins nothing more can be queued, so this frame also brings out a surplus report,
    // which would push a count past 200.
    frame();
    EXPECT_EQ(counter.watched, 200);
    EXPECT_EQ(counter.notWatched, 200);
    bridge->setListener(nullptr);
    HostActivity::destroyInstance();
}

TEST(HostReportsTsan, HttpAnswersComeBackOnTheMainThread) {
    eng::Director::getInstance()->reset();
    const std::string path = std::string(DRIFT_BINARY_DIR) + "/tsan-http-" + std::to_string(::getpid()) + ".txt";
    { std::ofstream(path) << "payload"; }
    int answers = 0;
    int good = 0;
    for (int i = 0; i < 20; ++i) {
        eng::HttpRequest* request = eng::HttpRequest::create();
        // Requests 3, 7, 11, 15 and 19 name a missing file. They must still be answered, which
        // gives 20 answers but only 15 good ones.
        request->setUrl(i % 4 == 3 ? "file://" + path + ".missing" : "file://" + path);
        request->setResponseCallback([&](eng::HttpResponse* r) {
            ++answers;
            if (r->isSucceed() && std::string(r->getResponseData().begin(), r->getResponseData().end()) == "payload") {
                ++good;
            }
        });
        eng::HttpClient::getInstance()->send(request);
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answers < 20 && std::chrono::steady_clock::now() < until) frame();
    EXPECT_EQ(answers, 20);
    EXPECT_EQ(good, 15);
    eng::HttpClient::destroyInstance();
    ::unlink(path.c_str());
}

}  // namespace
