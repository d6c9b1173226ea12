// Diagnostic lines: printf-style, one line per call, to stderr unless a sink is set.
// Safe to call from any thread; lines never interleave.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace eng {

#if defined(__GNUC__)
#define ENG_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define ENG_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

// Writes one line (a newline is appended).
void log(const char* fmt, ...) ENG_PRINTF_FORMAT(1, 2);
// Writes "tag: message".
void logTagged(const char* tag, const char* fmt, ...) ENG_PRINTF_FORMAT(2, 3);
void logv(const char* tag, const char* fmt, va_list args);

// Receives every line (without the newline) instead of stderr; an empty function restores
// stderr. Tests use it to count and inspect what was reported. The sink is called under
// the log lock, so it must not log itself.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

}  // namespace eng
