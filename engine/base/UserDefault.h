// The plain key-value store: bool, int, float, double and string values in one property
// list of our own (default: writable path + "UserDefault.plist"), loaded lazily once.
// Values live in memory: reads and sets take effect at once. Every change is turned into
// the file's bytes on the caller's thread and written, atomically and durably (see
// FileUtils), by one writer thread, so no caller waits on the disk; a newer state replaces
// one not yet written, and a kill at any moment leaves the old or the new store on disk.
// flush() waits for the disk; a path change, reload, fork and the store's end flush first.
// A store that cannot be read is reported, moved aside to "<file>.corrupt" and the store
// starts empty. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/Value.h"

namespace eng {

class UserDefault {
public:
    static UserDefault& getInstance();

    // A stored value of another kind is converted (Value rules); absent keys give the default.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());

    // Each set queues a write of the store unless the value is unchanged. False when the
    // store is known not to reach the disk: it cannot be written over, or the last write
    // failed (the value is still held in memory and the next write or flush retries).
    bool setBoolForKey(const std::string& key, bool value);
    bool setIntegerForKey(const std::string& key, int value);
    bool setFloatForKey(const std::string& key, float value);
    bool setDoubleForKey(const std::string& key, double value);
    bool setStringForKey(const std::string& key, const std::string& value);
    bool deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key);

    // Waits until the disk holds the latest state (retrying a failed write once); true when
    // it does.
    bool flush();

    // Changes made while a batch is open stay in memory and reach the disk in one write when
    // the outermost batch ends, so a kill in between leaves all of them or none. Same thread.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch now, queueing one write; false as a set's.
        bool commit();

    private:
        bool open_ = true;
    };

    // For hosts and tests: another store file (takes effect on next access), and re-reading
    // it. Both flush first.
    void setStorePath(const std::string& fullPath);
    std::string getStorePath();
    void reload();

    // For tests: runs on the writer thread before each write (empty: none).
    void setWriteHook(std::function<void()> hook);

private:
    UserDefault();
    ~UserDefault();
    void ensureLoaded();
    void load();
    bool set(const std::string& key, Value&& value);
    bool persist();
    bool flushLocked(std::unique_lock<std::mutex>& lock);
    bool reachesDisk() const { return writable_ && !lastWriteFailed_; }
    void writerLoop();
    void stopWriter(std::unique_lock<std::mutex>& lock);
    static void beforeFork();
    static void afterFork();
    void beginBatch();
    bool endBatch();

    std::mutex mutex_;
    std::string storePath_;
    ValueMap values_;
    bool loaded_ = false;
    // Changes not handed to the writer yet (a batch is open, or the last write failed).
    bool dirty_ = false;
    int batchDepth_ = 0;
    // Off when a broken store could not be moved aside, so we never overwrite it.
    bool writable_ = true;

    // The writer's queue: one snapshot at most, the newest. Snapshots are numbered in order.
    std::condition_variable wake_;
    std::condition_variable written_;
    std::thread writer_;
    bool stopping_ = false;
    bool pending_ = false;
    std::string pendingPath_;
    std::string pendingBytes_;
    uint64_t queued_ = 0;    // number of the last snapshot queued
    uint64_t finished_ = 0;  // number of the last snapshot the writer is done with
    bool lastWriteFailed_ = false;
    std::function<void()> writeHook_;
};

}  // namespace eng
