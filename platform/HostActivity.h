// HostActivity: the desktop stand-in for the phone's host activity
// ("org/hostlib/cpp/AppActivity"). It registers the activity's static methods with
// HostRegistry and simulates what the phone does: a rewarded video plays for a while and
// then reports watched or not watched, an interstitial shows and closes, sharing reports
// back later. Like the phone, it reports on its own thread, through the exported native
// functions; those hand the report to the main thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HostActivity {
public:
    static constexpr const char* kClassName = "org/hostlib/cpp/AppActivity";

    // What the next rewarded videos do: watched to the end, closed early, failed to play,
    // or none available ("showRewardedVideo" answers false and nothing is reported).
    enum class AdOutcome { Watched, Skipped, Failed, None };
    static bool parseAdOutcome(const std::string& text, AdOutcome& outcome);
    static const char* adOutcomeName(AdOutcome outcome);

    struct Counters {
        int loadVideo = 0;
        int loadRewardedVideo = 0;
        int loadInterstitial = 0;
        int interstitialsShown = 0;
        int rewardedShown = 0;
        int rewardedRefused = 0;
        int shares = 0;
        int rates = 0;
        int reportsSent = 0;
    };

    static HostActivity* getInstance();
    // Drops pending reports and joins the host thread.
    static void destroyInstance();

    // Registers every method of the activity class (again after a registry clear).
    void install();

    void setAdOutcome(AdOutcome outcome);
    AdOutcome getAdOutcome() const;
    // How long a rewarded video plays, an interstitial stays, a share takes (seconds).
    void setVideoSeconds(float seconds);
    void setInterstitialSeconds(float seconds);
    void setShareSeconds(float seconds);

    Counters getCounters() const;
    bool isRewardedPlaying() const;
    bool isInterstitialShowing() const;
    // Blocks until every scheduled host event has run (tests, scripted runs).
    bool waitUntilIdle(std::chrono::milliseconds timeout);
    // Frame clock (headless launches): host events come due by advanceFrameClock instead of
    // the wall clock and run inside it, on the caller's thread, so their reports reach the
    // game at the same frame in every run.
    void useFrameClock(bool on);
    void advanceFrameClock(float seconds);

private:
    struct Event {
        std::chrono::steady_clock::time_point due;
        double frameDue = 0.0;  // on the frame clock
        std::function<void()> run;  // runs on the host thread
    };

    HostActivity();
    ~HostActivity();
    HostActivity(const HostActivity&) = delete;
    HostActivity& operator=(const HostActivity&) = delete;

    void post(float seconds, std::function<void()> run);
    void threadLoop();
    // Runs one event without the lock held (lock is held on entry and on return).
    void runEvent(std::unique_lock<std::mutex>& lock, std::vector<Event>::iterator event);

    // Activity methods.
    void loadVideo();
    void loadRewardedVideo();
    void loadInterstitial();
    void showInterstitial();
    bool showRewardedVideo();
    void share();
    void rate();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Event> events_;
    bool running_ = false;  // an event is executing
    bool stopping_ = false;
    bool frameClock_ = false;
    double frameNow_ = 0.0;
    std::thread thread_;

    AdOutcome outcome_ = AdOutcome::Watched;
    float videoSeconds_ = 2.0f;
    float interstitialSeconds_ = 1.0f;
    float shareSeconds_ = 1.0f;
    bool rewardedLoaded_ = false;
    bool rewardedPlaying_ = false;
    bool interstitialShowing_ = false;
    Counters counters_;
};
