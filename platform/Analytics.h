// Analytics: the desktop stand-in for the analytics services. Every call appends one JSON
// object per line to "analytics.jsonl" in the save folder, so scripted runs can check what
// the game reported. Thread-safe; a log that cannot be written is reported once and then
// ignored.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class Analytics {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;
    static constexpr const char* kFileName = "analytics.jsonl";

    static Analytics* getInstance();

    // Defaults to the writable path + kFileName, decided on first write.
    void setLogPath(const std::string& path);
    const std::string& getLogPath();

    void start();
    void logEvent(const std::string& name, const Params& params = Params());
    void logScreen(const std::string& screen);
    void setScreenName(const std::string& screen, const std::string& screenClass);
    void setUserProperty(const std::string& name, const std::string& value);
    // The category/action/label/value tracker.
    void trackEvent(const std::string& category, const std::string& action, const std::string& label, long value);
    // Calls made to the push-notification service.
    void logPush(const std::string& call);


private:
    Analytics() = default;
    ~Analytics();
    // fields: already-escaped "key":value pairs, joined into one object with the kind.
    void write(const std::string& kind, const std::string& fields);

    std::mutex mutex_;
    std::string path_;
    FILE* file_ = nullptr;
    bool failed_ = false;
};
