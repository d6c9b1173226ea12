// Scheduler: per-frame updates and timed callbacks, keyed by (target, key). Scheduling and
// unscheduling from inside a callback are safe. The time scale stretches every dt it hands
// out (actions included, since the action manager is scheduled here too).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

using SchedulerCallback = std::function<void(float)>;

class Scheduler {
public:
    static constexpr unsigned int kRepeatForever = 0xfffffffeu;
    // Update priority of system targets (action manager) that must run before the game.
    static constexpr int kPrioritySystem = -0x7fffffff;

    Scheduler();
    ~Scheduler();

    // interval 0: every frame. repeat: runs after the first (kRepeatForever: endless).
    // Scheduling the same (target, key) again only changes its interval.
    void schedule(const SchedulerCallback& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerCallback& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-frame update of target, called with priority order (lower first).
    void scheduleUpdate(void* target, int priority, bool paused, const SchedulerCallback& update);
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // Thread-safe: runs the function on the main thread at the start of the next update.
    void performFunctionInMainThread(std::function<void()> function);

    // One frame: runs queued main-thread functions, then updates, then timed callbacks.
    void update(float dt);

private:
    struct Impl;
    Impl* impl_;
    float timeScale_ = 1.0f;
    std::mutex mainThreadMutex_;
    std::vector<std::function<void()>> mainThreadFunctions_;
};

}  // namespace eng
