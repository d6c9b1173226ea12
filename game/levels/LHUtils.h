// Small helpers shared by the level loaders: text forms of numbers, points, sizes,
// rectangles and colours; paths; geometry; and where the loader's messages go.
// Points are in points, angles in degrees unless a name says otherwise.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

class LHDictionary;
class LHArray;
class LHValue;

class LHUtils {
public:
    // --- Text forms. Every parser reads at most the text it is given and never fails:
    // malformed text gives the default (0, false, the zero point/size/rect, black). ---
    // Leading decimal integer after optional blanks; saturates at the 32-bit range.
    static int intFromString(const std::string& text);
    // Leading decimal number; text that is not one, or overflows a float, gives 0.
    static float floatFromString(const std::string& text);
    // False for "", "0" and "false"; true otherwise.
    static bool boolFromString(const std::string& text);
    // "{x, y}".
    static eng::Vec2 pointFromString(const std::string& text);
    // "{w, h}".
    static eng::Size sizeFromString(const std::string& text);
    // "{{x, y}, {w, h}}".
    static eng::Rect rectFromString(const std::string& text);
    // "{{r, g}, {b, a}}" with components 0-1; each byte is component × 255 truncated
    // (clamped to 0-255); the fourth component is ignored.
    static eng::Color3B colorFromString(const std::string& text);
    // The four components as written (0 each when malformed).
    static eng::Color4F color4FromString(const std::string& text);
    // A float as an unsigned byte by truncation, clamped to 0-255 (NaN gives 0).
    static uint8_t byteFromFloat(float v);

    // --- Paths ---
    static std::string getLastPathComponent(const std::string& path);
    // Keeps the trailing "/": "res/Loading.lhplist" gives "res/"; "a.lhplist" gives "".
    static std::string removeLastPathComponent(const std::string& path);
    // folder + suffix + "/" + file (no separator between folder and suffix).
    static std::string getImagePathWithFilename(const std::string& file, const std::string& folder,
                                                const std::string& suffix);

    // --- Numbers and geometry ---
    static float fmin(float a, float b) { return a < b ? a : b; }
    static float fmax(float a, float b) { return a > b ? a : b; }
    static uint64_t LHMillisecondNow();
    // Intersection of the segments a1-a2 and b1-b2 (autoreleased), or null when parallel or
    // outside either segment's bounding box (bounds inclusive).
    static LHValue* LHLinesIntersection(const eng::Vec2& a1, const eng::Vec2& a2, const eng::Vec2& b1,
                                        const eng::Vec2& b2);
    static eng::Vec2 LHPointScaled(const eng::Vec2& p, float s) { return eng::Vec2(p.x * s, p.y * s); }
    static float LHPointLength(const eng::Vec2& p);
    // No guard for length 0 (gives non-finite components).
    static eng::Vec2 LHPointNormalize(const eng::Vec2& p);
    // a modulo 360, in [0, 360).
    static float LHNormalAbsoluteAngleDegrees(float a);
    // Rectangles that only touch overlap.
    static bool LHRectOverlapsRect(const eng::Rect& r1, const eng::Rect& r2);
    // a + (r mod 2147483647) / 2147483647 × (b − a), r from the process-wide lrand48.
    static float LHRandomFloat(float a, float b);

    // --- Engine values: deep copies; null gives an empty result. ---
    static eng::ValueMap Dictionary_To_ValueMap(const LHDictionary* dict);
    static eng::ValueVector Array_To_ValueVector(const LHArray* array);

    // --- Messages. The loader's error lines go to stdout (the level viewer's dump sends
    // them to stderr instead). printf-style; flushed at once. ---
    static void setMessageOutput(FILE* out);
    static FILE* getMessageOutput();
    static void printMessage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
};
