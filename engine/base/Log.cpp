/*
 * Formats each message into a complete string before taking the lock, then passes it on in a
 * single call, to the sink or to stderr. The mutex and sink are function-local statics, so they
 * are constructed on first use, even during static initialisation.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <mutex>

namespace eng {

namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

LogSink& logSink() {
    static LogSink sink;
    return sink;
}

}  // namespace

void logv(const char* tag, const char* fmt, va_list args) {
    std::string line;
    if (tag && *tag) {
        line = tag;
        line += ": ";
    }
    char stackBuf[512];
    va_list copy;
    // vsnprintf uses up its va_list, and a long message needs args again for the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, fmt, copy);
    va_end(copy);
    if (n < 0) {
        line += fmt;  // a broken format still says something
    } else if (static_cast<size_t>(n) < sizeof stackBuf) {
        line.append(stackBuf, static_cast<size_t>(n));
    } else {
        size_t head = line.size();
        // The extra byte holds the NUL that vsnprintf writes; the second resize drops it.
        line.resize(head + static_cast<size_t>(n) + 1);
        std::vsnprintf(&line[head], static_cast<size_t>(n) + 1, fmt, args);
        line.resize(head + static_cast<size_t>(n));
    }

    std::lock_guard<std::mutex> lock(logMutex());
    if (logSink()) {
        logSink()(line);
    } else {
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logv(nullptr, fmt, args);
    va_end(args);
}

void logTagged(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logv(tag, fmt, args);
    va_end(args);
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    logSink() = std::move(sink);
}

}  // namespace eng
