// The plain key-value store: bool, int, float, double and string values in one property
// list of our own (default: writable path + "UserDefault.plist"), loaded lazily once.
// Every change is written at once, atomically and durably (see FileUtils), so a kill at
// any moment leaves the old or the new store on disk. A store that cannot be read is
// reported, moved aside to "<file>.corrupt" and the store starts empty. Thread-safe.
#pragma once

#include <mutex>
#include <string>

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

    // Each set writes the store unless the value is unchanged; false when writing failed
    // (the value is still held in memory and the next flush retries).
    bool setBoolForKey(const std::string& key, bool value);
    bool setIntegerForKey(const std::string& key, int value);
    bool setFloatForKey(const std::string& key, float value);
    bool setDoubleForKey(const std::string& key, double value);
    bool setStringForKey(const std::string& key, const std::string& value);
    bool deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key);

    // Writes pending changes (only a failed write leaves any); true when the disk is current.
    bool flush();

    // Changes made while a batch is open stay in memory and reach the disk in one write when
    // the outermost batch ends, so a kill in between leaves all of them or none. Same thread.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch now; true when the disk is current.
        bool commit();

    private:
        bool open_ = true;
    };

    // For hosts and tests: another store file (takes effect on next access), and re-reading it.
    void setStorePath(const std::string& fullPath);
    std::string getStorePath();
    void reload();

private:
    UserDefault() = default;
    void ensureLoaded();
    void load();
    bool set(const std::string& key, Value&& value);
    bool persist();
    void beginBatch();
    bool endBatch();

    std::mutex mutex_;
    std::string storePath_;
    ValueMap values_;
    bool loaded_ = false;
    bool dirty_ = false;
    int batchDepth_ = 0;
    // Off when a broken store could not be moved aside, so we never overwrite it.
    bool writable_ = true;
};

}  // namespace eng
