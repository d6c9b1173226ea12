/*
 * Keeps a list of timed events that stand for what the phone would do later. The activity methods
 * change state under mutex_ and post an event; threadLoop runs it when the wall clock reaches its
 * deadline, or advanceFrameClock does so on the caller's thread when the frame clock is on. Both
 * go through runEvent, which releases the lock so that an event can lock it again and report into
 * the game. install has to run before calls by class and method name can find the activity.
 */
#include "platform/HostActivity.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "platform/HostRegistry.h"

// Exported by the game (the platform bridge), found by symbol as the phone's host would.
extern "C" {
void Java_org_ADLis_AdListerner_WatchedVideo(JNIEnv* env, jobject thiz);
void Java_org_ADLis_AdListerner_WatchedVideoNot(JNIEnv* env, jobject thiz);
void Java_org_hostlib_cpp_AppActivity_myCppFunction2(JNIEnv* env, jobject thiz);
}

namespace {

HostActivity* s_instance = nullptr;
const char* kTag = "HostActivity";

}  // namespace

// Matches exactly, including case: "skipped" is accepted, "Skipped" is not. On false, outcome
// keeps its old value.
bool HostActivity::parseAdOutcome(const std::string& text, AdOutcome& outcome) {
    static const struct {
        const char* name;
        AdOutcome value;
    } kNames[] = {{"watched", AdOutcome::Watched},
                  {"skipped", AdOutcome::Skipped},
                  {"failed", AdOutcome::Failed},
                  {"none", AdOutcome::None}};
    for (const auto& entry : kNames) {
        if (text == entry.name) {
            outcome = entry.value;
            return true;
        }
    }
    return false;
}

// The names are those parseAdOutcome accepts, so a printed outcome can be read back; keep the two
// in step.
const char* HostActivity::adOutcomeName(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Watched: return "watched";
        case AdOutcome::Skipped: return "skipped";
        case AdOutcome::Failed: return "failed";
        case AdOutcome::None: return "none";
    }
    return "?";
}

HostActivity* HostActivity::getInstance() {
    if (!s_instance) s_instance = new HostActivity();
    return s_instance;
}

void HostActivity::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

HostActivity::HostActivity() {
    thread_ = std::thread([this] { threadLoop(); });
}

HostActivity::~HostActivity() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Pending events are dropped, but one already running on the host thread is finished,
        // since the join below waits for it.
        events_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // The registered callables capture this, so they have to go together with the object.
    HostRegistry::getInstance()->unregisterClass(kClassName);
}

void HostActivity::install() {
    HostRegistry* registry = HostRegistry::getInstance();
    // Adapts a member function without arguments to the registry's callable type; the arguments
    // are ignored and an empty value is returned.
    auto voidMethod = [this](void (HostActivity::*fn)()) {
        return [this, fn](const HostArgs&) -> HostValue {
            (this->*fn)();
            return HostValue();
        };
    };
    registry->registerStaticMethod(kClassName, "loadVideo", "()V", voidMethod(&HostActivity::loadVideo));
    registry->registerStaticMethod(kClassName, "loadRewardedVideo", "()V", voidMethod(&HostActivity::loadRewardedVideo));
    registry->registerStaticMethod(kClassName, "loadInterstitial", "()V", voidMethod(&HostActivity::loadInterstitial));
    // The activity's "showVideo" is the interstitial; the rewarded video has its own method, whose
    // "Z" signature matches what callStaticBooleanMethod looks up.
    registry->registerStaticMethod(kClassName, "showVideo", "()V", voidMethod(&HostActivity::showInterstitial));
    registry->registerStaticMethod(kClassName, "share", "()V", voidMethod(&HostActivity::share));
    registry->registerStaticMethod(kClassName, "rate", "()V", voidMethod(&HostActivity::rate));
    registry->registerStaticMethod(kClassName, "showRewardedVideo", "()Z",
                                   [this](const HostArgs&) { return HostValue(showRewardedVideo()); });
}

void HostActivity::setAdOutcome(AdOutcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    outcome_ = outcome;
}

HostActivity::AdOutcome HostActivity::getAdOutcome() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outcome_;
}

// Negative lengths become 0. An event already posted keeps the deadline it was given.
void HostActivity::setVideoSeconds(float seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    videoSeconds_ = std::max(0.0f, seconds);
}

void HostActivity::setInterstitialSeconds(float seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    interstitialSeconds_ = std::max(0.0f, seconds);
}

void HostActivity::setShareSeconds(float seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    shareSeconds_ = std::max(0.0f, seconds);
}

HostActivity::Counters HostActivity::getCounters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counters_;
}

bool HostActivity::isRewardedPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rewardedPlaying_;
}

bool HostActivity::isInterstitialShowing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return interstitialShowing_;
}

// False means the timeout passed with work left. On the frame clock, pending events need another
// thread to call advanceFrameClock, or this waits the whole timeout.
bool HostActivity::waitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return events_.empty() && !running_; });
}

// Caller holds mutex_.
void HostActivity::post(float seconds, std::function<void()> run) {
    auto due = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(seconds));
    // Both deadlines are stored, so an event survives a switch of clocks: posted at frame time 10
    // with 2 seconds, it is due at 12 there and 2 seconds from now on the wall clock.
    events_.push_back(Event{due, frameNow_ + seconds, std::move(run)});
    wake_.notify_all();
}

void HostActivity::useFrameClock(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    frameClock_ = on;
    // The host thread may be asleep until a wall clock deadline, or without one; it has to wake to
    // choose its wait again under the new clock.
    wake_.notify_all();
}

void HostActivity::advanceFrameClock(float seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!frameClock_) return;
    frameNow_ += std::max(0.0f, seconds);
    for (;;) {
        // Searched afresh each round, because a running event may have changed the list. From 1.5,
        // a step of 0.6 reaches 2.1: an event due at 2.0 runs, one due at 3.0 stays. Equal
        // deadlines run in the order they were posted.
        auto next = std::min_element(events_.begin(), events_.end(),
                                     [](const Event& a, const Event& b) { return a.frameDue < b.frameDue; });
        if (next == events_.end() || next->frameDue > frameNow_) break;
        runEvent(lock, next);
    }
    // In this mode the host thread sleeps, so waiters in waitUntilIdle have to be told from here.
    if (events_.empty()) idle_.notify_all();
}

void HostActivity::runEvent(std::unique_lock<std::mutex>& lock, std::vector<Event>::iterator event) {
    // Taken out and erased before the unlock: once the lock is open, another post may reallocate
    // the vector and invalidate the iterator.
    std::function<void()> run = std::move(event->run);
    events_.erase(event);
    // The event is no longer in the list, so this flag is what keeps waitUntilIdle from returning
    // while it runs.
    running_ = true;
    lock.unlock();
    run();
    lock.lock();
    running_ = false;
}

void HostActivity::threadLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (stopping_) return;
        // With the frame clock on, even overdue events are left for advanceFrameClock.
        if (events_.empty() || frameClock_) {
            if (events_.empty()) idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        auto next = std::min_element(events_.begin(), events_.end(),
                                     [](const Event& a, const Event& b) { return a.due < b.due; });
        if (std::chrono::steady_clock::now() < next->due) {
            // A post may wake this early. The loop then picks the nearest deadline again, so a 0.5
            // second event posted during a 2 second wait runs first.
            wake_.wait_until(lock, next->due);
            continue;
        }
        runEvent(lock, next);
    }
}

void HostActivity::loadVideo() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counters_.loadVideo;
}

void HostActivity::loadRewardedVideo() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counters_.loadRewardedVideo;
    // With outcome None nothing gets loaded, and choosing another outcome later does not help
    // until the game loads again.
    rewardedLoaded_ = outcome_ != AdOutcome::None;
}

void HostActivity::loadInterstitial() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counters_.loadInterstitial;
}

void HostActivity::showInterstitial() {
    std::lock_guard<std::mutex> lock(mutex_);
    // None stands for no ads at all, so it holds back interstitials as well as rewarded videos.
    if (outcome_ == AdOutcome::None || interstitialShowing_) {
        eng::logTagged(kTag, "no interstitial to show");
        return;
    }
    ++counters_.interstitialsShown;
    interstitialShowing_ = true;
    eng::logTagged(kTag, "interstitial shown");
    // Closing only clears the flag; no native function is called and reportsSent does not change.
    post(interstitialSeconds_, [this] {
        std::lock_guard<std::mutex> inner(mutex_);
        interstitialShowing_ = false;
        eng::logTagged(kTag, "interstitial closed");
    });
}

// True means the video started; the result follows through one of the two native functions. A
// refusal is counted and sends no report.
bool HostActivity::showRewardedVideo() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (outcome_ == AdOutcome::None || !rewardedLoaded_ || rewardedPlaying_) {
        ++counters_.rewardedRefused;
        eng::logTagged(kTag, "no rewarded video available");
        return false;
    }
    ++counters_.rewardedShown;
    // One load pays for one showing, so the game must load again before the next.
    rewardedLoaded_ = false;
    rewardedPlaying_ = true;
    // Fixed at the start: a setAdOutcome during playback does not change this video's report.
    const AdOutcome outcome = outcome_;
    eng::logTagged(kTag, "rewarded video playing (%s)", adOutcomeName(outcome));
    // A failed video gives up at once; the others play (watched) or are closed halfway.
    float seconds = outcome == AdOutcome::Failed ? 0.0f
                    : outcome == AdOutcome::Skipped ? videoSeconds_ * 0.5f
                                                    : videoSeconds_;
    post(seconds, [this, outcome] {
        {
            // The lock covers the state change alone. The native functions run after it is
            // released, since game code that called back into the activity would otherwise block
            // on mutex_. Playback is already marked as over by then.
            std::lock_guard<std::mutex> inner(mutex_);
            rewardedPlaying_ = false;
            ++counters_.reportsSent;
        }
        eng::logTagged(kTag, "rewarded video %s", adOutcomeName(outcome));
        if (outcome == AdOutcome::Watched) {
            Java_org_ADLis_AdListerner_WatchedVideo(HostRegistry::getEnv(), nullptr);
        } else {
            Java_org_ADLis_AdListerner_WatchedVideoNot(HostRegistry::getEnv(), nullptr);
        }
    });
    return true;
}

void HostActivity::share() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counters_.shares;
    eng::logTagged(kTag, "share sheet shown");
    // Nothing stops a second share while one is pending; each posts its own event and sends its
    // own report.
    post(shareSeconds_, [this] {
        {
            std::lock_guard<std::mutex> inner(mutex_);
            ++counters_.reportsSent;
        }
        eng::logTagged(kTag, "share finished");
        Java_org_hostlib_cpp_AppActivity_myCppFunction2(HostRegistry::getEnv(), nullptr);
    });
}

// Counts and logs the request; no event is posted, so nothing is reported back.
void HostActivity::rate() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counters_.rates;
    eng::logTagged(kTag, "store page for rating (not opened on the desktop)");
}
