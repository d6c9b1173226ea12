// Scheduler: per-frame updates and timed callbacks, keyed by (target, key). Scheduling and
// unscheduling from inside a callback are safe. The time scale stretches every dt it hands
// out (actions included, since the action manager is scheduled here too).
//
// Targets are plain pointers, never dereferenced or retained; whoever schedules for a target
// unschedules it before the target dies (a Node does so in its destructor).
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
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // interval 0: every frame. repeat: runs after the first (kRepeatForever: endless).
    // delay: seconds before the first run. The callback gets the time since its last run.
    // Scheduling the same (target, key) again only changes its interval.
    // A new target starts paused when `paused` is set; an existing one keeps its state.
    // Callbacks scheduled during an update first run in the next update.
    void schedule(const SchedulerCallback& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerCallback& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-frame update of target, called with priority order (lower first; equal priorities
    // in the order scheduled). Scheduling again replaces the callback and priority.
    void scheduleUpdate(void* target, int priority, bool paused, const SchedulerCallback& update);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    // Pauses both the update and the timed callbacks of the target.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // Thread-safe: runs the function on the main thread at the start of the next update.
    void performFunctionInMainThread(std::function<void()> function);
    // Runs what other threads queued so far (update() does this first). Functions queued
    // while these run wait for the next round.
    void processMainThreadQueue();
    size_t getMainThreadQueueSize();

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
