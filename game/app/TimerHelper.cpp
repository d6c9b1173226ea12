#include "game/app/TimerHelper.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "engine/base/UserDefault.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"

namespace {

using Key = PlayerProgress::Key;
constexpr int kAdSpacingSeconds = 90;

const TimerHelper::StartKeys kGiftStart = {Key::GiftStart, Key::GiftStartBoot, Key::GiftStartBootId};
const TimerHelper::StartKeys kAdsStart = {Key::InterstitialStart, Key::InterstitialStartBoot,
                                          Key::InterstitialStartBootId};

const std::string& systemBootId() {
    static const std::string id = [] {
        std::string text;
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::getline(in, text);
        return text;
    }();
    return id;
}

TimerHelper::Now systemNow() {
    TimerHelper::Now n;
    n.calendar = static_cast<double>(std::time(nullptr));
    timespec ts{};
#ifdef CLOCK_BOOTTIME
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) {
#else
    if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0) {
#endif
        n.boot = static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
        n.bootId = systemBootId();
    }
    return n;
}

}  // namespace

TimerHelper* TimerHelper::getInstance() {
    static TimerHelper* instance = [] {
        auto* helper = new TimerHelper();
        helper->init();
        return helper;
    }();
    return instance;
}

void TimerHelper::setTimeSource(TimeSource source) { source_ = std::move(source); }

TimerHelper::Now TimerHelper::now() const { return source_ ? source_() : systemNow(); }

void TimerHelper::saveStart(const StartKeys& keys) {
    Now n = now();
    // Written one by one: a kill in between leaves the old start or the new one in force.
    PlayerProgress::setDouble(keys.boot, n.boot);
    PlayerProgress::setText(keys.bootId, n.bootId);
    PlayerProgress::setDouble(keys.calendar, n.calendar);
}

long long TimerHelper::elapsedSince(const StartKeys& keys) {
    Now n = now();
    double elapsed = 0.0;
    std::string startBoot = PlayerProgress::getText(keys.bootId);
    double startMono = PlayerProgress::getDouble(keys.boot);
    if (!startBoot.empty() && startBoot == n.bootId && n.boot >= startMono) {
        elapsed = n.boot - startMono;
    } else {
        elapsed = n.calendar - PlayerProgress::getDouble(keys.calendar);
    }
    if (!(elapsed > 0.0)) return 0;  // also NaN from a broken store
    if (elapsed > 9e15) return 9000000000000000LL;
    return static_cast<long long>(std::floor(elapsed));
}

void TimerHelper::saveCurrentTime() { saveStart(kGiftStart); }

int TimerHelper::nextGiftWait(int minutes) {
    switch (minutes) {
        case 3: return 5;
        case 5: return 20;
        case 20: return 60;
        case 60: return 120;
        case 120: return 180;
        case 180: return 360;
        case 360: return 360;
        default: return minutes;
    }
}

void TimerHelper::saveGiftMin() {
    int wait = PlayerProgress::giftWait();
    PlayerProgress::setGiftWaitNow(wait);
    PlayerProgress::setGiftWait(nextGiftWait(wait));
}

namespace {
int remaining(long long waitSeconds, long long elapsed) {
    long long left = waitSeconds - elapsed;
    if (left < -2147483647LL) return -2147483647;
    if (left > 2147483647LL) return 2147483647;
    return static_cast<int>(left);
}
}  // namespace

int TimerHelper::getTimerForNextGift() {
    long long wait = static_cast<long long>(PlayerProgress::giftWaitNow()) * 60;
    return remaining(wait, elapsedSince(kGiftStart));
}

void TimerHelper::saveCurrentTimeAds() { saveStart(kAdsStart); }

int TimerHelper::getTimerForNextGiftADs() { return remaining(kAdSpacingSeconds, elapsedSince(kAdsStart)); }

std::string TimerHelper::formatTimer(int s, int languageId) {
    int hours = s / 3600, minutes = s / 60 % 60, seconds = s % 60;
    char text[64];
    if (languageId == 1) {
        std::snprintf(text, sizeof text, "%ih %im %is", hours, minutes, seconds);
    } else if (seconds <= 9) {
        std::snprintf(text, sizeof text, "%i:%i:0%i", hours, minutes, seconds);
    } else {
        std::snprintf(text, sizeof text, "%i:%i:%i", hours, minutes, seconds);
    }
    return text;
}

std::string TimerHelper::getStringTimer(int seconds) {
    return formatTimer(seconds, DataShared::getInstance()->languageId);
}

bool TimerHelper::loading() {
    eng::UserDefault::getInstance().flush();
    return true;
}
