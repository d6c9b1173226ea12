/*
 * Turns each analytics call into one JSON line and appends it to a log file. The public calls
 * escape their own values and pass a fragment of fields to write(), which adds the time and kind
 * and does the file work. The path, handle and failure flag are shared under one mutex, and the
 * file is opened on the first write, so a path set before that leaves the default file untouched.
 */
#include "platform/Analytics.h"

#include <chrono>

#include "engine/base/FileUtils.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"

Analytics* Analytics::getInstance() {
    static Analytics instance;
    return &instance;
}

Analytics::~Analytics() {
    if (file_) std::fclose(file_);
}

void Analytics::setLogPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Closing the old file and clearing failed_ makes the next write open the new path, even after
    // an earlier failure.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    failed_ = false;
    path_ = path;
}

const std::string& Analytics::getLogPath() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) path_ = eng::FileUtils::getInstance().getWritablePath() + kFileName;
    return path_;
}

void Analytics::write(const std::string& kind, const std::string& fields) {
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    // The line is complete before the lock is taken, so threads wait only for the file work.
    // Timestamps of neighbouring lines can therefore be slightly out of order.
    std::string line = "{\"time\":" + std::to_string(ms) + ",\"kind\":" + eng::JsonText::quote(kind);
    if (!fields.empty()) line += "," + fields;
    line += "}\n";

    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) return;
    if (!file_) {
        if (path_.empty()) path_ = eng::FileUtils::getInstance().getWritablePath() + kFileName;
        // Append mode keeps the lines of earlier runs.
        file_ = std::fopen(path_.c_str(), "a");
        if (!file_) {
            // Stays set until setLogPath(), so the failure is logged once and later lines are
            // dropped without another open.
            failed_ = true;
            eng::logTagged("Analytics", "cannot write \"%s\"; analytics are dropped", path_.c_str());
            return;
        }
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushed per line, so a reader sees each event while the game still runs.
    std::fflush(file_);
}

void Analytics::start() {
    write("start", "");
}

void Analytics::logEvent(const std::string& name, const Params& params) {
    // Joins the pairs in the order given, keeping duplicate keys: level=3 and car=2 become
    // "level":"3","car":"2". Values are always JSON strings here.
    std::string object;
    for (const auto& p : params) {
        if (!object.empty()) object += ",";
        object += eng::JsonText::quote(p.first) + ":" + eng::JsonText::quote(p.second);
    }
    write("event", "\"name\":" + eng::JsonText::quote(name) + ",\"params\":{" + object + "}");
}

void Analytics::logScreen(const std::string& screen) {
    write("screen", "\"name\":" + eng::JsonText::quote(screen));
}

void Analytics::setScreenName(const std::string& screen, const std::string& screenClass) {
    write("screen_name", "\"name\":" + eng::JsonText::quote(screen) + ",\"class\":" + eng::JsonText::quote(screenClass));
}

void Analytics::setUserProperty(const std::string& name, const std::string& value) {
    write("user_property", "\"name\":" + eng::JsonText::quote(name) + ",\"value\":" + eng::JsonText::quote(value));
}

void Analytics::trackEvent(const std::string& category, const std::string& action, const std::string& label,
                           long value) {
    write("track", "\"category\":" + eng::JsonText::quote(category) + ",\"action\":" + eng::JsonText::quote(action) + ",\"label\":" +
                       eng::JsonText::quote(label) + ",\"value\":" + std::to_string(value));
}

void Analytics::logPush(const std::string& call) {
    write("push", "\"call\":" + eng::JsonText::quote(call));
}
