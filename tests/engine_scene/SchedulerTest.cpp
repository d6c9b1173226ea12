/*
 * Drives a Scheduler by hand: a test registers callbacks, calls update() with a chosen time step,
 * then checks which callbacks ran, how often and in what order. Targets are addresses of local
 * ints that serve purely as identities, and a timer is found again by its target plus a string
 * key. Within one update() the per-frame update callbacks run in priority order ahead of the
 * timers. Several tests change the schedule from inside a callback, where removals take effect at
 * once and additions wait for the next frame. The last test feeds the queue of main-thread
 * functions from several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/scene/Scheduler.h"

using eng::Scheduler;

namespace {

struct TimerCase {
    const char* name;
    float interval;
    // Runs after the first one, so 2 means three calls and 0 means a single call.
    unsigned int repeat;
    float delay;
    float timeScale;
    float dt;
    int frames;
    int expectedCalls;
    int expectedFirstFrame;  // 1-based frame of the first call
};

}  // namespace

// Time per frame is dt times timeScale. At scale 0.5, a dt of 0.25 adds 0.125, so a 1.0 interval
// is first reached on frame 8. With a delay of 1.0 and an interval of 0.5, the calls fall on
// frames 4 and 6. A single frame of 0.55 holds five whole intervals of 0.1, hence five calls in
// frame 1. In the 60 fps row, rounding in the summed time must not push the first call from frame
// 30 to 31.
TEST(SchedulerTest, IntervalsRepeatsDelaysAndTimeScale) {
    const TimerCase cases[] = {
        {"every frame", 0.0f, Scheduler::kRepeatForever, 0.0f, 1.0f, 0.25f, 8, 8, 1},
        {"interval", 0.5f, Scheduler::kRepeatForever, 0.0f, 1.0f, 0.25f, 8, 4, 2},
        {"repeat counts runs after the first", 0.5f, 2, 0.0f, 1.0f, 0.25f, 20, 3, 2},
        {"once after a delay", 0.0f, 0, 1.0f, 1.0f, 0.25f, 20, 1, 4},
        {"delay then interval", 0.5f, 1, 1.0f, 1.0f, 0.25f, 20, 2, 4},
        {"time scale speeds up", 1.0f, Scheduler::kRepeatForever, 0.0f, 2.0f, 0.25f, 8, 4, 2},
        {"time scale slows down", 1.0f, Scheduler::kRepeatForever, 0.0f, 0.5f, 0.25f, 8, 1, 8},
        {"a long frame catches up", 0.1f, Scheduler::kRepeatForever, 0.0f, 1.0f, 0.55f, 1, 5, 1},
        {"half a second at 60 fps", 0.5f, Scheduler::kRepeatForever, 0.0f, 1.0f, 0.016666668f, 60, 2, 30},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler scheduler;
        scheduler.setTimeScale(c.timeScale);
        // frame is declared outside the loop below because the callback reads it by reference to
        // learn which frame it runs in.
        int target = 0, calls = 0, firstFrame = 0, frame = 0;
        scheduler.schedule(
            [&](float) {
                if (++calls == 1) firstFrame = frame;
            },
            &target, c.interval, c.repeat, c.delay, false, "t");
        for (frame = 1; frame <= c.frames; ++frame) scheduler.update(c.dt);
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(firstFrame, c.expectedFirstFrame);
        // A timer with a limited repeat count must have removed itself after its last run; an
        // endless one is still registered.
        const bool finite = c.repeat != Scheduler::kRepeatForever;
        EXPECT_EQ(scheduler.isScheduled("t", &target), !finite);
    }
}

TEST(SchedulerTest, CallbackGetsElapsedTimeAndTimeScale) {
    Scheduler scheduler;
    int target = 0;
    float got = 0;
    scheduler.schedule([&](float dt) { got = dt; }, &target, 0.0f, false, "t");
    scheduler.setTimeScale(0.5f);
    scheduler.update(0.25f);
    EXPECT_FLOAT_EQ(got, 0.125f);
    // Rescheduling the same key only changes its interval.
    scheduler.schedule([&](float) { got = -1; }, &target, 1.0f, false, "t");
    // The scaled frame lasts 4.0 * 0.5 = 2.0, yet the callback gets 1.0: a timer with an interval
    // is handed that interval, not the frame time. A got of -1 would mean the second schedule()
    // had replaced the first callback.
    scheduler.update(4.0f);
    EXPECT_FLOAT_EQ(got, 1.0f);
}

TEST(SchedulerTest, UpdatesRunInPriorityOrder) {
    Scheduler scheduler;
    std::vector<int> order;
    int t[5];
    scheduler.scheduleUpdate(&t[0], 5, false, [&](float) { order.push_back(5); });
    scheduler.scheduleUpdate(&t[1], 0, false, [&](float) { order.push_back(0); });
    scheduler.scheduleUpdate(&t[2], Scheduler::kPrioritySystem, false, [&](float) { order.push_back(-100); });
    // Also priority 0, pushing 1 just to tell it from t[1]; equal priorities run in the order they
    // were registered.
    scheduler.scheduleUpdate(&t[3], 0, false, [&](float) { order.push_back(1); });
    scheduler.scheduleUpdate(&t[4], -1, false, [&](float) { order.push_back(-1); });
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{-100, -1, 0, 1, 5}));
}

TEST(SchedulerTest, UnschedulingInsideCallbacks) {
    Scheduler scheduler;
    int a = 0, b = 0;
    int aCalls = 0, bCalls = 0, selfCalls = 0, updateCalls = 0;
    // A timer that unschedules itself on its second run.
    scheduler.schedule(
        [&](float) {
            // Removing the running timer in frame 2 must not make the loop skip its neighbour,
            // which is why aCalls still reaches 4.
            if (++selfCalls == 2) scheduler.unschedule("self", &a);
        },
        &a, 0.0f, false, "self");
    // A timer that unschedules a later timer of the same target and another target's update.
    scheduler.schedule(
        [&](float) {
            ++aCalls;
            // The victim comes later in the same frame and must not run even once. From frame 2
            // on, both calls name things already gone and have to be harmless.
            scheduler.unschedule("victim", &a);
            scheduler.unscheduleUpdate(&b);
        },
        &a, 0.0f, false, "killer");
    scheduler.schedule([&](float) { ++bCalls; }, &a, 0.0f, false, "victim");
    scheduler.scheduleUpdate(&b, 10, false, [&](float) { ++updateCalls; });
    for (int i = 0; i < 4; ++i) scheduler.update(0.1f);
    EXPECT_EQ(selfCalls, 2);
    EXPECT_EQ(aCalls, 4);
    EXPECT_EQ(bCalls, 0);
    // The update ran before the timers in the first frame only.
    EXPECT_EQ(updateCalls, 1);
}

TEST(SchedulerTest, UnscheduleAllForTargetInsideItsOwnCallback) {
    Scheduler scheduler;
    int a = 0, other = 0;
    int calls = 0, otherCalls = 0;
    scheduler.schedule([&](float) {
        ++calls;
        // Removes "one" while it runs and "two" before its turn, so calls stays at 1 over both
        // frames. The timer of the other target is untouched and runs twice.
        scheduler.unscheduleAllForTarget(&a);
    }, &a, 0.0f, false, "one");
    scheduler.schedule([&](float) { ++calls; }, &a, 0.0f, false, "two");
    scheduler.schedule([&](float) { ++otherCalls; }, &other, 0.0f, false, "x");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(otherCalls, 2);
    EXPECT_FALSE(scheduler.isScheduled("two", &a));
}

TEST(SchedulerTest, SchedulingInsideCallbacksStartsNextFrame) {
    Scheduler scheduler;
    int a = 0, b = 0;
    std::vector<std::string> log;
    scheduler.schedule(
        [&](float) {
            log.push_back("outer");
            // Added while the timers of this very target are being walked, and before "outer"
            // goes, so the target is never left without a timer.
            scheduler.schedule([&](float) { log.push_back("newTimer"); }, &a, 0.0f, false, "new");
            scheduler.schedule([&](float) { log.push_back("newTarget"); }, &b, 0.0f, false, "new");
            scheduler.scheduleUpdate(&b, -5, false, [&](float) { log.push_back("newUpdate"); });
            scheduler.unschedule("outer", &a);
        },
        &a, 0.0f, false, "outer");
    scheduler.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
    log.clear();
    scheduler.update(0.1f);
    // The update comes first although it was scheduled last, because updates precede timers; the
    // two timers follow in scheduling order.
    EXPECT_EQ(log, (std::vector<std::string>{"newUpdate", "newTimer", "newTarget"}));
}

TEST(SchedulerTest, OnceCallbackCanScheduleItsOwnKeyAgain) {
    Scheduler scheduler;
    int a = 0, calls = 0;
    std::function<void(float)> retry = [&](float) {
        // The finished one-shot must not take the new timer with it when it is removed under the
        // same key. With 0.25 per frame a delay of 0.5 takes two frames, so three runs fit in the
        // first six of the twelve frames, and the others show that no fourth follows.
        if (++calls < 3) scheduler.schedule(retry, &a, 0.0f, 0, 0.5f, false, "retry");
    };
    scheduler.schedule(retry, &a, 0.0f, 0, 0.5f, false, "retry");
    for (int i = 0; i < 12; ++i) scheduler.update(0.25f);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(scheduler.isScheduled("retry", &a));
}

TEST(SchedulerTest, PausedTargetsNeitherRunNorAge) {
    Scheduler scheduler;
    int a = 0;
    int timerCalls = 0, updateCalls = 0;
    scheduler.schedule([&](float) { ++timerCalls; }, &a, 1.0f, false, "t");
    scheduler.scheduleUpdate(&a, 0, false, [&](float) { ++updateCalls; });
    scheduler.update(0.75f);
    // Pausing works on the target, so it stops both its timer, now 0.75 old, and its update.
    scheduler.pauseTarget(&a);
    EXPECT_TRUE(scheduler.isTargetPaused(&a));
    for (int i = 0; i < 10; ++i) scheduler.update(1.0f);
    EXPECT_EQ(timerCalls, 0);
    EXPECT_EQ(updateCalls, 1);
    scheduler.resumeTarget(&a);
    scheduler.update(0.25f);  // 0.75 + 0.25: the second before the pause counts, not the pause
    EXPECT_EQ(timerCalls, 1);
    EXPECT_EQ(updateCalls, 2);

    // Scheduled paused from the start (a node that is not running yet).
    int b = 0, bCalls = 0;
    scheduler.schedule([&](float) { ++bCalls; }, &b, 0.0f, true, "t");
    scheduler.update(0.1f);
    EXPECT_EQ(bCalls, 0);
    scheduler.resumeTarget(&b);
    scheduler.update(0.1f);
    EXPECT_EQ(bCalls, 1);
}

TEST(SchedulerTest, MainThreadQueueFromOtherThreads) {
    Scheduler scheduler;
    constexpr int kThreads = 4, kPerThread = 2000;
    // Written by functions that update() runs on this thread, so the sizes can be read below
    // without a lock. offMain is atomic because a function running on the wrong thread would set
    // it from there.
    std::vector<std::vector<int>> seen(kThreads);
    const std::thread::id mainId = std::this_thread::get_id();
    std::atomic<bool> offMain{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                scheduler.performFunctionInMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainId) offMain = true;
                    seen[t].push_back(i);
                });
        });
    }
    // Frames run while the threads are still queueing.
    int frames = 0;
    // The limit turns a lost function into a failed check instead of an endless loop; normally the
    // loop ends at 4 * 2000 = 8000 entries.
    while (frames < 1000000) {
        scheduler.update(1.0f / 60.0f);
        ++frames;
        size_t total = 0;
        for (auto& s : seen) total += s.size();
        if (total == kThreads * kPerThread) break;
        std::this_thread::yield();
    }
    for (auto& th : threads) th.join();
    // With the threads joined nothing can be queued any more, so this frame runs whatever is left
    // before the results are checked.
    scheduler.update(0.0f);
    EXPECT_FALSE(offMain);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);  // each thread's order kept
    }

    // A function queued by a queued function waits for the next frame.
    int stage = 0;
    scheduler.performFunctionInMainThread([&] {
        stage = 1;
        scheduler.performFunctionInMainThread([&] { stage = 2; });
    });
    // Runs what was queued before the call; the inner function joins the queue during the run and
    // stays for the next update().
    scheduler.update(0.0f);
    EXPECT_EQ(stage, 1);
    scheduler.update(0.0f);
    EXPECT_EQ(stage, 2);
}
