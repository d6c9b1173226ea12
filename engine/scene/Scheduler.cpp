/*
 * Runs registered callbacks once per frame or on timers, looked up by target pointer. Vectors own
 * the entries and fix the run order, while hash maps point into them for quick lookup. Removal
 * takes two steps: an entry is first marked dead, and compact() erases it later, because a
 * callback may be removing the very entry it runs from. update() drives it all: it drains the
 * main-thread queue, sets the lock, runs updates and then timers, unlocks, merges the updates
 * scheduled meanwhile and compacts.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace eng {

namespace {

struct UpdateEntry {
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool dead = false;
    SchedulerCallback callback;
};

struct Timer {
    std::string key;
    SchedulerCallback callback;
    // Accumulated in double so that e.g. 30 frames of 1/60 s reach 0.5 s on the 30th frame.
    double interval = 0.0;
    double delay = 0.0;
    double elapsed = 0.0;
    unsigned int repeat = 0;
    unsigned int executed = 0;
    bool useDelay = false;
    bool dead = false;
};

struct TargetTimers {
    void* target = nullptr;
    bool paused = false;
    bool dead = false;
    std::vector<std::unique_ptr<Timer>> timers;
};

}  // namespace

struct Scheduler::Impl {
    // Sorted by priority; equal priorities keep the order they were scheduled in.
    std::vector<std::unique_ptr<UpdateEntry>> updates;
    // Scheduled while updating; merged in after the frame's updates ran.
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates;
    // Holds live entries only. The pointers stay valid when a vector grows or shifts, since each
    // entry is its own heap object.
    std::unordered_map<const void*, UpdateEntry*> updateByTarget;
    // Targets in the order they first scheduled a callback.
    std::vector<std::unique_ptr<TargetTimers>> timerTargets;
    std::unordered_map<const void*, TargetTimers*> timersByTarget;
    bool locked = false;  // inside update(): nothing is erased, only marked dead
    // Counts dead entries in both updates and pendingUpdates; update() takes the pending share out
    // again before compacting.
    size_t deadUpdates = 0;
    bool timersNeedCompaction = false;

    // upper_bound lands after the last entry of equal priority: inserting 0 into priorities 0, 0,
    // 5 gives index 2, which keeps the scheduling order.
    void insertUpdate(std::unique_ptr<UpdateEntry> entry) {
        auto at = std::upper_bound(updates.begin(), updates.end(), entry->priority,
                                   [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
        updates.insert(at, std::move(entry));
    }

    // Leaves the object and its callback in place, as that callback may be on the stack right now.
    // Dropping the map entry at once lets the same target be scheduled again.
    void killUpdate(UpdateEntry* entry) {
        entry->dead = true;
        updateByTarget.erase(entry->target);
        ++deadUpdates;
    }

    void compact() {
        if (locked) return;
        if (deadUpdates > 0) {
            updates.erase(std::remove_if(updates.begin(), updates.end(),
                                         [](const std::unique_ptr<UpdateEntry>& e) { return e->dead; }),
                          updates.end());
            deadUpdates = 0;
        }
        if (timersNeedCompaction) {
            for (auto& t : timerTargets) {
                // A dead record left the map when it was killed, and the target may have a fresh
                // record there by now, so erasing by target here would drop the wrong one.
                if (t->dead) continue;
                t->timers.erase(std::remove_if(t->timers.begin(), t->timers.end(),
                                               [](const std::unique_ptr<Timer>& x) { return x->dead; }),
                                t->timers.end());
                if (t->timers.empty()) {
                    t->dead = true;
                    timersByTarget.erase(t->target);
                }
            }
            timerTargets.erase(std::remove_if(timerTargets.begin(), timerTargets.end(),
                                              [](const std::unique_ptr<TargetTimers>& t) { return t->dead; }),
                               timerTargets.end());
            timersNeedCompaction = false;
        }
    }

    // Erasing shifts the vector, so a burst of removals is batched: 65 dead of 129 entries
    // triggers it, 65 of 130 does not. Smaller numbers wait for the end of the next update().
    void compactIfWorthIt() {
        if (!locked && deadUpdates > 64 && deadUpdates * 2 > updates.size()) compact();
    }

    // Advances one timer; marks it dead before its last run so that the callback may
    // schedule the same key afresh.
    void runTimer(Timer* timer, double dt) {
        const bool forever = timer->repeat == kRepeatForever;
        timer->elapsed += dt;
        // The first run after a delay gets the delay as its dt, and time beyond it counts towards
        // the interval: delay 1 with 1.25 elapsed passes 1 and carries 0.25 over.
        if (timer->useDelay) {
            if (timer->elapsed < timer->delay) return;
            timer->elapsed -= timer->delay;
            timer->useDelay = false;
            if (fire(timer, timer->delay, forever)) return;
        }
        // Copied once, so a callback that reschedules its own key changes the interval from the
        // next call on, not inside this loop. An interval of 0 becomes all the elapsed time, which
        // gives a single run.
        const double interval = timer->interval > 0.0 ? timer->interval : timer->elapsed;
        // A long frame catches up with several runs: interval 0.5 with 1.25 elapsed fires twice
        // with 0.5 and leaves 0.25 for later.
        while (timer->elapsed >= interval) {
            timer->elapsed -= interval;
            if (fire(timer, interval, forever)) return;
            if (timer->elapsed <= 0.0) break;
        }
    }

    // Returns true when the timer is finished (ran out or was unscheduled by its callback).
    bool fire(Timer* timer, double dt, bool forever) {
        ++timer->executed;
        const bool last = !forever && timer->executed > timer->repeat;
        if (last) {
            timer->dead = true;
            timersNeedCompaction = true;
        }
        timer->callback(static_cast<float>(dt));
        // The callback may have unscheduled this timer. Reading it is still valid because
        // compact() does nothing while update() holds the lock.
        return last || timer->dead;
    }
};

Scheduler::Scheduler() : impl_(new Impl) {}

Scheduler::~Scheduler() { delete impl_; }

void Scheduler::schedule(const SchedulerCallback& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback || !target) return;
    TargetTimers* record = nullptr;
    auto found = impl_->timersByTarget.find(target);
    if (found != impl_->timersByTarget.end()) {
        record = found->second;
        // A known key keeps its callback, elapsed time and repeat count; the new arguments other
        // than the interval are ignored.
        for (auto& timer : record->timers) {
            if (!timer->dead && timer->key == key) {
                timer->interval = std::max(0.0f, interval);
                return;
            }
        }
    } else {
        auto fresh = std::make_unique<TargetTimers>();
        fresh->target = target;
        fresh->paused = paused;
        record = fresh.get();
        impl_->timersByTarget[target] = record;
        impl_->timerTargets.push_back(std::move(fresh));
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->callback = callback;
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->useDelay = delay > 0.0f;
    record->timers.push_back(std::move(timer));
}

void Scheduler::schedule(const SchedulerCallback& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto found = impl_->timersByTarget.find(target);
    if (found == impl_->timersByTarget.end()) return;
    for (auto& timer : found->second->timers) {
        if (!timer->dead && timer->key == key) {
            timer->dead = true;
            impl_->timersNeedCompaction = true;
            // At most one live timer of a target has a given key, since schedule() reuses a match,
            // so the search can stop.
            break;
        }
    }
    impl_->compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto found = impl_->timersByTarget.find(target);
    if (found == impl_->timersByTarget.end()) return false;
    for (const auto& timer : found->second->timers)
        if (!timer->dead && timer->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const SchedulerCallback& update) {
    if (!target || !update) return;
    auto found = impl_->updateByTarget.find(target);
    // The old entry's paused state carries over, so rescheduling a paused target does not wake it.
    if (found != impl_->updateByTarget.end()) {
        // Never replace a callback in place: it may be the one running right now.
        paused = found->second->paused;
        impl_->killUpdate(found->second);
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    entry->callback = update;
    impl_->updateByTarget[target] = entry.get();
    // Inserting into updates during the loop would shift entries under its index.
    if (impl_->locked)
        impl_->pendingUpdates.push_back(std::move(entry));
    else
        impl_->insertUpdate(std::move(entry));
    impl_->compactIfWorthIt();
}

void Scheduler::unscheduleUpdate(void* target) {
    auto found = impl_->updateByTarget.find(target);
    if (found == impl_->updateByTarget.end()) return;
    impl_->killUpdate(found->second);
    impl_->compactIfWorthIt();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return impl_->updateByTarget.count(target) != 0;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    // Done first, since a target without timers returns early below.
    unscheduleUpdate(target);
    auto found = impl_->timersByTarget.find(target);
    if (found == impl_->timersByTarget.end()) return;
    TargetTimers* record = found->second;
    record->dead = true;
    // The record's flag stops update() from going on to its other timers; the timers' own flags
    // make fire() end the one that is running.
    for (auto& timer : record->timers) timer->dead = true;
    impl_->timersByTarget.erase(found);
    impl_->timersNeedCompaction = true;
    impl_->compact();
}

void Scheduler::unscheduleAll() {
    for (auto& e : impl_->updates)
        if (!e->dead) impl_->killUpdate(e.get());
    for (auto& e : impl_->pendingUpdates)
        if (!e->dead) impl_->killUpdate(e.get());
    for (auto& t : impl_->timerTargets) {
        t->dead = true;
        for (auto& timer : t->timers) timer->dead = true;
    }
    impl_->timersByTarget.clear();
    impl_->timersNeedCompaction = true;
    impl_->compact();
    // During an update, the merge step in update() skips and clears these dead entries instead.
    if (!impl_->locked) impl_->pendingUpdates.clear();
}

void Scheduler::pauseTarget(void* target) {
    auto u = impl_->updateByTarget.find(target);
    if (u != impl_->updateByTarget.end()) u->second->paused = true;
    auto t = impl_->timersByTarget.find(target);
    if (t != impl_->timersByTarget.end()) t->second->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto u = impl_->updateByTarget.find(target);
    if (u != impl_->updateByTarget.end()) u->second->paused = false;
    auto t = impl_->timersByTarget.find(target);
    if (t != impl_->timersByTarget.end()) t->second->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto u = impl_->updateByTarget.find(target);
    if (u != impl_->updateByTarget.end() && u->second->paused) return true;
    auto t = impl_->timersByTarget.find(target);
    return t != impl_->timersByTarget.end() && t->second->paused;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    if (!function) return;
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    mainThreadFunctions_.push_back(std::move(function));
}

void Scheduler::processMainThreadQueue() {
    std::vector<std::function<void()>> round;
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex_);
        round.swap(mainThreadFunctions_);
    }
    // Run outside the mutex: a function that queues another one would otherwise deadlock on it.
    for (auto& function : round) function();
}

size_t Scheduler::getMainThreadQueueSize() {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    return mainThreadFunctions_.size();
}

void Scheduler::update(float dt) {
    if (impl_->locked) return;  // re-entered from a callback: ignore
    processMainThreadQueue();
    // Read after the queue ran, so a time scale set by a queued function already applies to this
    // frame.
    const float scaled = dt * timeScale_;
    impl_->locked = true;

    // Entries scheduled during this loop wait in pendingUpdates; dead ones stay in place.
    for (size_t i = 0, n = impl_->updates.size(); i < n; ++i) {
        UpdateEntry* entry = impl_->updates[i].get();
        // The flags are tested at the entry's turn, so an earlier callback can still kill or pause
        // a later one this frame.
        if (!entry->dead && !entry->paused) entry->callback(scaled);
    }

    // Timers and targets added during the loop sit past the counts taken here.
    for (size_t i = 0, n = impl_->timerTargets.size(); i < n; ++i) {
        TargetTimers* record = impl_->timerTargets[i].get();
        for (size_t j = 0, m = record->timers.size(); j < m; ++j) {
            if (record->dead || record->paused) break;
            Timer* timer = record->timers[j].get();
            if (!timer->dead) impl_->runTimer(timer, scaled);
        }
    }

    impl_->locked = false;
    for (auto& entry : impl_->pendingUpdates) {
        if (entry->dead) continue;
        impl_->insertUpdate(std::move(entry));
    }
    // Dead pending entries were counted as dead updates but never joined the list.
    size_t deadPending = 0;
    for (auto& entry : impl_->pendingUpdates)
        if (entry) ++deadPending;
    // With 3 dead entries in updates and 2 in the pending list, the count goes from 5 to 3.
    impl_->deadUpdates -= std::min(impl_->deadUpdates, deadPending);
    impl_->pendingUpdates.clear();
    impl_->compact();
}

}  // namespace eng
