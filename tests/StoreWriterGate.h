// Holds the save's writer thread before each write until opened (or the gate goes), so a
// test can see what the disk holds while writes are queued, and that nothing waits on them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/base/UserDefault.h"

class StoreWriterGate {
public:
    StoreWriterGate() {
        eng::UserDefault::getInstance().setWriteHook([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            ++reached_;
            changed_.notify_all();
            // Bounded, so a test that waits on the disk by mistake fails instead of hanging.
            changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
        });
    }
    ~StoreWriterGate() {
        open();
        eng::UserDefault::getInstance().setWriteHook(nullptr);
    }
    StoreWriterGate(const StoreWriterGate&) = delete;
    StoreWriterGate& operator=(const StoreWriterGate&) = delete;

    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Writes that reached the gate so far; waits up to a few seconds for at least n.
    int reached(int n = 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [this, n] { return reached_ >= n; });
        return reached_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int reached_ = 0;
};
