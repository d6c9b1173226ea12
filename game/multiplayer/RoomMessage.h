// RoomMessage: the four game messages two players exchange, byte by byte. Byte 0 is the
// kind; integers are 32-bit two's complement, most significant byte first; a scaled value
// is v × 100 (in double, truncated toward zero) sent as such an integer and read back as
// float(n) / 100; one-byte fields carry an int's low 8 bits and read back as 0–255.
//
//   kind 1, motion (33 bytes, unreliable): x, y, rotation, impulse, vx, vy, angular
//           velocity, clock, all scaled
//   kind 2, game begin (7 bytes): car, skin, character, effect, map, level + 1, one byte each
//   kind 4, draw (2 bytes): the sender's draw number, 1–255
//   kind 7, count (5 bytes): the sender's coin or checkpoint count, a 32-bit integer
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RoomMessage {
public:
    enum Kind : uint8_t { kMotion = 1, kGameBegin = 2, kDraw = 4, kCount = 7 };
    static constexpr size_t kMotionSize = 33;
    static constexpr size_t kGameBeginSize = 7;
    static constexpr size_t kDrawSize = 2;
    static constexpr size_t kCountSize = 5;

    struct Motion {
        float x = 0, y = 0, rotation = 0, impulse = 0, vx = 0, vy = 0, angularVelocity = 0, clock = 0;
    };
    struct Loadout {
        int car = 0, skin = 0, character = 0, effect = 0, map = 0, level = 0;
    };

    // One decoded message; only the fields of its kind are set.
    struct Decoded {
        Kind kind = kMotion;
        Motion motion;
        Loadout loadout;
        int draw = 0;
        int count = 0;
    };

    static std::vector<uint8_t> motion(const Motion& m);
    static std::vector<uint8_t> gameBegin(const Loadout& l);
    static std::vector<uint8_t> draw(int number);
    static std::vector<uint8_t> count(int count);

    // False for an unknown kind or a message whose length is not its kind's.
    static bool decode(const uint8_t* data, size_t size, Decoded& out);

    // v × 100 truncated toward zero; values past the 32-bit range are held at its ends and
    // a NaN is sent as 0, where a plain conversion would be undefined.
    static int32_t scale(float v);
    static float unscale(int32_t n) { return static_cast<float>(n) / 100.0f; }
};
