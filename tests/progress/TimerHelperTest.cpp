// Gift and interstitial waits across restarts, reboots and clock changes; the game clock.
#include "ProgressTestSupport.h"
#include "game/app/GameClock.h"
#include "game/garage/PlayerProgress.h"

using progress_test::ProgressTest;

class TimerHelperTest : public ProgressTest {
protected:
    TimerHelper* timers() { return TimerHelper::getInstance(); }
    // What the game-over popup does when the player takes a gift.
    void takeGift() {
        timers()->saveCurrentTime();
        timers()->saveGiftMin();
    }
};

TEST_F(TimerHelperTest, GiftWaitsClimbTheLadder) {
    PlayerProgress::writeFirstRunDefaults();
    // Before any gift was taken it is ready at once.
    EXPECT_LE(timers()->getTimerForNextGift(), 0);
    const int expected[] = {3, 5, 20, 60, 120, 180, 360, 360, 360};
    for (int minutes : expected) {
        takeGift();
        EXPECT_EQ(PlayerProgress::giftWaitNow(), minutes);
        EXPECT_EQ(timers()->getTimerForNextGift(), minutes * 60);
        clock.advance(minutes * 60 - 1);
        EXPECT_EQ(timers()->getTimerForNextGift(), 1);
        clock.advance(1);
        EXPECT_EQ(timers()->getTimerForNextGift(), 0);
    }
    EXPECT_EQ(TimerHelper::nextGiftWait(7), 7);
    EXPECT_EQ(TimerHelper::nextGiftWait(0), 0);
}

TEST_F(TimerHelperTest, TheWaitSurvivesARestart) {
    PlayerProgress::writeFirstRunDefaults();
    takeGift();
    clock.advance(100);
    eng::UserDefault::getInstance().reload();
    EXPECT_EQ(timers()->getTimerForNextGift(), 80);
    // Calendar fields are the ones the rest of the game knows.
    EXPECT_DOUBLE_EQ(PlayerProgress::giftStart(), clock.calendar - 100);
}

// Calendar changes without a reboot: the boot clock keeps the true elapsed time.
TEST_F(TimerHelperTest, SettingTheCalendarClockChangesNothingWhileTheDeviceRuns) {
    PlayerProgress::writeFirstRunDefaults();
    takeGift();  // 3 minutes
    struct Jump {
        double calendarShift;
        const char* what;
    };
    const Jump jumps[] = {
        {-86400.0 * 365, "a year back"},
        {+86400.0 * 365 * 5, "five years forward"},
        {-1e9, "before the epoch"},
    };
    double realCalendar = clock.calendar;
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.what);
        clock.calendar = realCalendar + j.calendarShift;
        EXPECT_EQ(timers()->getTimerForNextGift(), 180);
    }
    clock.calendar = realCalendar;
    clock.advance(60);
    clock.calendar += 1e7;
    EXPECT_EQ(timers()->getTimerForNextGift(), 120);
}

// After a reboot only the calendar is left: back never locks longer than the wait, forward
// readies the gift (once; the next wait is longer).
TEST_F(TimerHelperTest, AfterARebootTheCalendarDecidesWithinLimits) {
    PlayerProgress::writeFirstRunDefaults();
    takeGift();  // 3 minutes
    clock.advance(60);

    clock.reboot("boot-2");
    clock.calendar -= 86400.0 * 365;  // a year back
    EXPECT_EQ(timers()->getTimerForNextGift(), 180) << "never more than the wait itself";
    clock.calendar += 86400.0 * 365;  // back to the right time: 60 s had passed
    EXPECT_EQ(timers()->getTimerForNextGift(), 120);

    clock.reboot("boot-3");
    clock.calendar += 3600;
    EXPECT_LE(timers()->getTimerForNextGift(), 0);
    takeGift();  // 5 minutes, started on boot 3
    clock.calendar += 86400.0 * 365;  // forward again, same boot: no effect
    EXPECT_EQ(timers()->getTimerForNextGift(), 300);
}

TEST_F(TimerHelperTest, ABrokenOrMissingBootRecordFallsBackToTheCalendar) {
    PlayerProgress::writeFirstRunDefaults();
    clock.bootId = "";  // clocks of a system that cannot tell its boot
    takeGift();
    clock.advance(30);
    EXPECT_EQ(timers()->getTimerForNextGift(), 150);
    clock.calendar -= 1000;
    EXPECT_EQ(timers()->getTimerForNextGift(), 180);
    // A boot clock that went backwards on the same id cannot be trusted either.
    clock = progress_test::FakeClock();
    takeGift();
    clock.boot -= 500;
    clock.calendar += 10;
    EXPECT_EQ(timers()->getTimerForNextGift(), 300 - 10);
}

TEST_F(TimerHelperTest, InterstitialSpacingIsNinetySeconds) {
    EXPECT_LE(timers()->getTimerForNextGiftADs(), 0);
    timers()->saveCurrentTimeAds();
    EXPECT_EQ(timers()->getTimerForNextGiftADs(), 90);
    clock.calendar -= 86400;  // clock back: no lock
    EXPECT_EQ(timers()->getTimerForNextGiftADs(), 90);
    clock.advance(89);
    EXPECT_EQ(timers()->getTimerForNextGiftADs(), 1);
    clock.advance(1);
    EXPECT_EQ(timers()->getTimerForNextGiftADs(), 0);
}

TEST_F(TimerHelperTest, RemainingTimeAsText) {
    struct Case {
        int seconds;
        int language;
        const char* text;
    };
    const Case cases[] = {
        {3725, 2, "1:2:05"}, {3670, 2, "1:1:10"}, {3725, 1, "1h 2m 5s"}, {0, 3, "0:0:00"},
        {59, 14, "0:0:59"},  {90000, 5, "25:0:00"}, {90000, 1, "25h 0m 0s"}, {600, 9, "0:10:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimerHelper::formatTimer(c.seconds, c.language), c.text) << c.seconds << " " << c.language;
    }
    DataShared::getInstance()->languageId = 1;
    EXPECT_EQ(timers()->getStringTimer(3725), "1h 2m 5s");
    DataShared::getInstance()->languageId = 4;
    EXPECT_EQ(timers()->getStringTimer(3725), "1:2:05");
}

TEST(GameClock, CountsUpAndResets) {
    GameClock* clock = GameClock::getInstance();
    clock->reset();
    EXPECT_EQ(clock->getClock(), 0.0f);
    clock->update(0.5f);
    clock->update(0.25f);
    EXPECT_FLOAT_EQ(clock->getClock(), 0.75f);
    clock->reset();
    EXPECT_EQ(clock->getClock(), 0.0f);
    EXPECT_EQ(GameClock::getInstance(), clock);
}
