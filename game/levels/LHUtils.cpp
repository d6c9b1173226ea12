/*
 * Turns the text values of level files into numbers, points, rectangles and colours, and adds
 * path, geometry, random and message helpers. Numbers and brace forms are read through a bounded
 * Scanner; the brace forms must use up the whole text, while single numbers may be followed by
 * anything. Level dictionaries and arrays become engine values through two functions that call
 * each other for nested containers and share one leaf conversion. The message stream is the only
 * setting kept here between calls.
 */
#include "game/levels/LHUtils.h"

#include <sys/time.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>

#include "game/levels/LHArray.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHValue.h"

namespace {

FILE* g_messageOutput = nullptr;  // null: stdout

// Plain ASCII tests, independent of the locale and valid for negative char values, which
// std::isspace does not accept.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over text that never reads past its end.
struct Scanner {
    // The next unread character; p never passes end, and end itself is not read.
    const char* p;
    const char* end;

    void skipBlanks() {
        while (p < end && isBlank(*p)) ++p;
    }
    bool eat(char c) {
        // Blanks stay skipped even when c does not follow, which is harmless because every reader
        // here skips them first.
        skipBlanks();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    bool atEnd() {
        skipBlanks();
        return p == end;
    }
    // [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?; finite floats only.
    bool number(float& out) {
        skipBlanks();
        const char* start = p;
        // q is a trial cursor: p moves over the number only once it is accepted, so a failed read
        // leaves p at its first character.
        const char* q = p;
        if (q < end && (*q == '+' || *q == '-')) ++q;
        const char* digits = q;
        while (q < end && isDigit(*q)) ++q;
        bool intPart = q > digits;
        bool fracPart = false;
        if (q < end && *q == '.') {
            const char* f = ++q;
            while (q < end && isDigit(*q)) ++q;
            fracPart = q > f;
        }
        if (!intPart && !fracPart) return false;
        if (q < end && (*q == 'e' || *q == 'E')) {
            // The exponent gets its own cursor. For "3e+" no digit follows, so q stays behind the
            // 3 and the value is 3.
            const char* e = q + 1;
            if (e < end && (*e == '+' || *e == '-')) ++e;
            const char* ed = e;
            while (e < end && isDigit(*e)) ++e;
            if (e > ed) q = e;  // a bare "e" is not part of the number
        }
        // from_chars takes no leading '+'.
        const char* first = (*start == '+') ? start + 1 : start;
        double value = 0.0;
        auto result = std::from_chars(first, q, value);
        // Checked as a double before narrowing: 1e39 fits a double but not a float, and casting it
        // would be undefined.
        if (result.ec != std::errc() || !std::isfinite(value) ||
            std::fabs(value) > std::numeric_limits<float>::max()) {
            return false;
        }
        out = static_cast<float>(value);
        p = q;
        return true;
    }
    // "{a, b}"
    bool pair(float& a, float& b) { return eat('{') && number(a) && eat(',') && number(b) && eat('}'); }
};

// The scanner points into text without copying it, so text must outlive the scanner.
Scanner scan(const std::string& text) { return Scanner{text.data(), text.data() + text.size()}; }

// Blanks may stand between the parts, but other trailing text fails. On failure v may be partly
// filled or unset, so it is usable only after true.
bool parseQuad(const std::string& text, float v[4]) {
    Scanner s = scan(text);
    return s.eat('{') && s.pair(v[0], v[1]) && s.eat(',') && s.pair(v[2], v[3]) && s.eat('}') && s.atEnd();
}

}  // namespace

// Reads up to the first non-digit: " -12.7" gives -12, and text without leading digits gives 0.
int LHUtils::intFromString(const std::string& text) {
    Scanner s = scan(text);
    s.skipBlanks();
    bool negative = false;
    if (s.p < s.end && (*s.p == '+' || *s.p == '-')) negative = *s.p++ == '-';
    long long value = 0;
    while (s.p < s.end && isDigit(*s.p)) {
        value = value * 10 + (*s.p++ - '0');
        // The cap is one above the largest int so that -2147483648 stays exact; a positive value
        // is cut to 2147483647 below. Without it a long run of digits would overflow long long.
        if (value > 2147483648LL) value = 2147483648LL;  // saturate, keep scanning
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

float LHUtils::floatFromString(const std::string& text) {
    Scanner s = scan(text);
    float v = 0.0f;
    return s.number(v) ? v : 0.0f;
}

bool LHUtils::boolFromString(const std::string& text) {
    // The match is exact, so "False", "0.0" and " 0" all count as true.
    return !(text.empty() || text == "0" || text == "false");
}

eng::Vec2 LHUtils::pointFromString(const std::string& text) {
    Scanner s = scan(text);
    float x = 0, y = 0;
    // x may already be set when a later part fails, so failure returns a fresh zero point: "{3, }"
    // gives (0, 0), not (3, 0).
    if (s.pair(x, y) && s.atEnd()) return eng::Vec2(x, y);
    return eng::Vec2();
}

eng::Size LHUtils::sizeFromString(const std::string& text) {
    eng::Vec2 p = pointFromString(text);
    return eng::Size(p.x, p.y);
}

eng::Rect LHUtils::rectFromString(const std::string& text) {
    float v[4];
    if (parseQuad(text, v)) return eng::Rect(v[0], v[1], v[2], v[3]);
    return eng::Rect();
}

eng::Color4F LHUtils::color4FromString(const std::string& text) {
    float v[4];
    if (parseQuad(text, v)) return eng::Color4F(v[0], v[1], v[2], v[3]);
    return eng::Color4F(0, 0, 0, 0);
}

uint8_t LHUtils::byteFromFloat(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

eng::Color3B LHUtils::colorFromString(const std::string& text) {
    eng::Color4F c = color4FromString(text);
    // A component of 0.5 becomes 127.5 and then 127; 1.2 becomes 306 and is clamped to 255.
    return eng::Color3B(byteFromFloat(c.r * 255.0f), byteFromFloat(c.g * 255.0f), byteFromFloat(c.b * 255.0f));
}

std::string LHUtils::getLastPathComponent(const std::string& path) {
    if (path.empty()) return path;
    size_t last = path.find_last_of('/');
    if (last == std::string::npos) return path;
    if (last + 1 < path.size()) return path.substr(last + 1);
    // Ends in "/": the last directory with its slash.
    size_t before = last == 0 ? std::string::npos : path.find_last_of('/', last - 1);
    // "a/b/" has its slashes at 1 and 3, giving "b/"; "b/" has no earlier slash and is returned
    // whole. The last == 0 test stops last - 1 from wrapping round, which would turn "/" into an
    // empty string.
    return before == std::string::npos ? path : path.substr(before + 1);
}

std::string LHUtils::removeLastPathComponent(const std::string& path) {
    size_t last = path.find_last_of('/');
    if (last == std::string::npos) return std::string();
    return path.substr(0, last + 1);
}

std::string LHUtils::getImagePathWithFilename(const std::string& file, const std::string& folder,
                                              const std::string& suffix) {
    return folder + suffix + "/" + file;
}

uint64_t LHUtils::LHMillisecondNow() {
    timeval tv;
    // This is wall-clock time since the Unix epoch, so it can jump when the system clock is
    // changed.
    gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(static_cast<double>(tv.tv_sec) * 1000.0 + static_cast<double>(tv.tv_usec) * 0.001);
}

LHValue* LHUtils::LHLinesIntersection(const eng::Vec2& a1, const eng::Vec2& a2, const eng::Vec2& b1,
                                      const eng::Vec2& b2) {
    // Solves for the crossing of the two infinite lines by determinants. For (0,0)-(2,2) and
    // (0,2)-(2,0), d is -8, pre 0 and post -4, so x and y are both -8 / -8 = 1.
    float d = (a1.x - a2.x) * (b1.y - b2.y) - (a1.y - a2.y) * (b1.x - b2.x);
    // d is also 0 for collinear segments that overlap and for a segment of zero length, so those
    // give null too.
    if (d == 0.0f) return nullptr;
    float pre = a1.x * a2.y - a1.y * a2.x;
    float post = b1.x * b2.y - b1.y * b2.x;
    float x = (pre * (b1.x - b2.x) - (a1.x - a2.x) * post) / d;
    float y = (pre * (b1.y - b2.y) - (a1.y - a2.y) * post) / d;
    // Outside either bounding box (bounds inclusive).
    if (x < fmin(a1.x, a2.x) || x > fmax(a1.x, a2.x) || x < fmin(b1.x, b2.x) || x > fmax(b1.x, b2.x)) return nullptr;
    if (y < fmin(a1.y, a2.y) || y > fmax(a1.y, a2.y) || y < fmin(b1.y, b2.y) || y > fmax(b1.y, b2.y)) return nullptr;
    return LHValue::create(eng::Vec2(x, y));
}

float LHUtils::LHPointLength(const eng::Vec2& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

eng::Vec2 LHUtils::LHPointNormalize(const eng::Vec2& p) {
    float len = LHPointLength(p);
    return eng::Vec2(p.x / len, p.y / len);
}

float LHUtils::LHNormalAbsoluteAngleDegrees(float a) {
    // fmod keeps the sign of a: 725 gives 5, while -90 stays -90 and is lifted to 270 by the next
    // step.
    float r = std::fmod(a, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r = 0.0f;  // -tiny + 360 rounds to 360
    return r;
}

bool LHUtils::LHRectOverlapsRect(const eng::Rect& r1, const eng::Rect& r2) {
    // Taking the minimum and maximum of both edges allows negative sizes: origin x 5 with width
    // -10 spans -5 to 5.
    auto minX = [](const eng::Rect& r) { return fmin(r.origin.x, r.origin.x + r.size.width); };
    auto maxX = [](const eng::Rect& r) { return fmax(r.origin.x, r.origin.x + r.size.width); };
    auto minY = [](const eng::Rect& r) { return fmin(r.origin.y, r.origin.y + r.size.height); };
    auto maxY = [](const eng::Rect& r) { return fmax(r.origin.y, r.origin.y + r.size.height); };
    if (maxX(r1) < minX(r2) || maxX(r2) < minX(r1)) return false;
    if (maxY(r1) < minY(r2) || maxY(r2) < minY(r1)) return false;
    return true;
}

float LHUtils::LHRandomFloat(float a, float b) {
    long r = ::lrand48();
    // The remainder turns lrand48's largest result, 2147483647, into 0, so the quotient stays
    // below 1 as a double. Rounding it to float can still give exactly 1, so b itself can come
    // out.
    return a + static_cast<float>(static_cast<double>(r % 2147483647L) / 2147483647.0) * (b - a);
}

namespace {

eng::Value leafToValue(const LHEntry& e) {
    switch (e.kind) {
        case LHEntry::Kind::Integer: return eng::Value(LHUtils::intFromString(e.text));
        // Parsed directly as a double, which keeps more digits than floatFromString and allows
        // values beyond the float range.
        case LHEntry::Kind::Real: {
            double d = 0.0;
            const char* b = e.text.data();
            const char* first = (!e.text.empty() && *b == '+') ? b + 1 : b;
            auto r = std::from_chars(first, b + e.text.size(), d);
            // from_chars also accepts "inf" and "nan", hence the finite test; these, overflow and
            // text that is no number give 0.
            if (r.ec != std::errc() || !std::isfinite(d)) d = 0.0;
            return eng::Value(d);
        }
        case LHEntry::Kind::Boolean: return eng::Value(LHUtils::boolFromString(e.text));
        // Kinds without a case of their own keep their text as a string.
        default: return eng::Value(e.text);
    }
}

}  // namespace

eng::ValueMap LHUtils::Dictionary_To_ValueMap(const LHDictionary* dict) {
    eng::ValueMap out;
    if (!dict) return out;
    for (const auto& item : dict->entries()) {
        const LHEntry& e = item.second;
        // Containers are tested before the leaf conversion and copied recursively, so the result
        // shares nothing with the source tree.
        if (LHDictionary* d = e.asDictionary()) {
            out[item.first] = eng::Value(Dictionary_To_ValueMap(d));
        } else if (LHArray* a = e.asArray()) {
            out[item.first] = eng::Value(Array_To_ValueVector(a));
        } else {
            out[item.first] = leafToValue(e);
        }
    }
    return out;
}

eng::ValueVector LHUtils::Array_To_ValueVector(const LHArray* array) {
    eng::ValueVector out;
    if (!array) return out;
    out.reserve(array->count());
    // Entries are appended in order, so indices match those of the source array.
    for (const LHEntry& e : array->entries()) {
        if (LHDictionary* d = e.asDictionary()) {
            out.emplace_back(Dictionary_To_ValueMap(d));
        } else if (LHArray* a = e.asArray()) {
            out.emplace_back(Array_To_ValueVector(a));
        } else {
            out.push_back(leafToValue(e));
        }
    }
    return out;
}

// The stream is borrowed: it is not closed here and must stay open while set. Null goes back to
// stdout.
void LHUtils::setMessageOutput(FILE* out) { g_messageOutput = out; }

FILE* LHUtils::getMessageOutput() { return g_messageOutput ? g_messageOutput : stdout; }

// A % in fmt starts a conversion, so text read from a file is passed as an argument to "%s".
void LHUtils::printMessage(const char* fmt, ...) {
    FILE* out = getMessageOutput();
    va_list args;
    va_start(args, fmt);
    std::vfprintf(out, fmt, args);
    va_end(args);
    // Without the flush, a buffered message could be lost if the process then aborts.
    std::fflush(out);
}
