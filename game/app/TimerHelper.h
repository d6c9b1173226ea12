// Real-time waits that survive restarts: the free gift of the game-over screen (a wait that
// grows each time a gift is taken) and the minimum spacing of interstitials (90 s).
//
// Clock changes: each wait remembers its start in calendar time ("savedTimeGift",
// "savedTimeGiftADS", seconds since the epoch) and also on the boot clock, a monotonic clock
// that the user cannot set ("…Mono", seconds since boot, with the boot's id in "…Boot").
// While the device has not rebooted, elapsed time comes from the boot clock alone, so moving
// the calendar clock neither readies a gift early nor delays it. After a reboot only the
// calendar is left; its elapsed time is taken as zero when it went backwards, so the wait
// left is never longer than the wait itself.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "game/garage/PlayerProgress.h"

class TimerHelper : public eng::Node {
public:
    // One reading of the device's clocks.
    struct Now {
        double calendar = 0.0;  // seconds since the epoch, whole seconds
        double boot = 0.0;      // seconds since boot, monotonic, counts while suspended
        std::string bootId;     // changes with every boot; empty when unknown
    };
    using TimeSource = std::function<Now()>;

    static TimerHelper* getInstance();

    // Tests replace the clocks; an empty function restores the system's.
    void setTimeSource(TimeSource source);
    Now now() const;

    // Gift wait.
    void saveCurrentTime();
    // "timerForGiftNow" = "timerForGift", then "timerForGift" one step up the ladder.
    void saveGiftMin();
    // Seconds until the gift is ready; 0 or less means ready.
    int getTimerForNextGift();
    // s seconds as "1h 2m 5s" (language 1) or "1:2:05" (the others).
    std::string getStringTimer(int seconds);

    // Interstitial spacing.
    void saveCurrentTimeAds();
    // Seconds until another interstitial may show; 0 or less means it may.
    int getTimerForNextGiftADs();

    bool loading();

    // Gift wait ladder in minutes: 3, 5, 20, 60, 120, 180, 360, 360…; other values stay.
    static int nextGiftWait(int minutes);
    static std::string formatTimer(int seconds, int languageId);

    // Where one wait keeps its start: calendar time, boot-clock time, boot id.
    struct StartKeys {
        PlayerProgress::Key calendar, boot, bootId;
    };

private:
    TimerHelper() = default;
    void saveStart(const StartKeys& keys);
    // Whole seconds since the stored start; never negative.
    long long elapsedSince(const StartKeys& keys);

    TimeSource source_;
};
