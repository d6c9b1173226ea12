/*
 * Packs race messages into bytes and reads them back. A message is a kind byte followed by single
 * bytes or by 32-bit integers, highest byte first, so both ends agree whatever their own byte
 * order. Builders and decode() share the field order by position alone, so a change to one needs
 * the same change in the other.
 */
#include "game/multiplayer/RoomMessage.h"

#include <cmath>
#include <limits>

namespace {

void putInt(std::vector<uint8_t>& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

int32_t takeInt(const uint8_t* data) {
    // Each byte is widened to unsigned before the shift, because a first byte of 128 or more would
    // not fit a signed int.
    const uint32_t bits = (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) |
                          uint32_t(data[3]);
    return static_cast<int32_t>(bits);
}

// Keeps the low 8 bits, so only 0 to 255 survive the trip: 300 arrives as 44 and -1 as 255.
uint8_t lowByte(int value) { return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xffu); }

}  // namespace

// Converts to whole hundredths, cutting toward zero: 1.239 becomes 123 and -1.239 becomes -123.
// NaN becomes 0 and values too large are held at the int limits, since converting them directly is
// undefined.
int32_t RoomMessage::scale(float v) {
    const double scaled = std::trunc(static_cast<double>(v) * 100.0);
    if (std::isnan(scaled)) return 0;
    if (scaled >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

std::vector<uint8_t> RoomMessage::motion(const Motion& m) {
    std::vector<uint8_t> out{kMotion};
    out.reserve(kMotionSize);
    for (float v : {m.x, m.y, m.rotation, m.impulse, m.vx, m.vy, m.angularVelocity, m.clock}) putInt(out, scale(v));
    return out;
}

std::vector<uint8_t> RoomMessage::gameBegin(const Loadout& l) {
    return {kGameBegin, lowByte(l.car), lowByte(l.skin), lowByte(l.character), lowByte(l.effect), lowByte(l.map),
            lowByte(l.level)};
}

std::vector<uint8_t> RoomMessage::draw(int number) { return {kDraw, lowByte(number)}; }

std::vector<uint8_t> RoomMessage::count(int count) {
    std::vector<uint8_t> out{kCount};
    putInt(out, count);
    return out;
}

// Sizes must match exactly and are tested before any field is read or written, so a false return
// leaves `out` untouched.
bool RoomMessage::decode(const uint8_t* data, size_t size, Decoded& out) {
    if (size == 0) return false;
    switch (data[0]) {
    case kMotion: {
        if (size != kMotionSize) return false;
        float* fields[] = {&out.motion.x,  &out.motion.y,  &out.motion.rotation,        &out.motion.impulse,
                           &out.motion.vx, &out.motion.vy, &out.motion.angularVelocity, &out.motion.clock};
        // Value i starts at byte 1 + 4 * i, after the kind byte; the last one ends at byte 32.
        for (size_t i = 0; i < 8; ++i) *fields[i] = unscale(takeInt(data + 1 + 4 * i));
        break;
    }
    case kGameBegin:
        if (size != kGameBeginSize) return false;
        out.loadout = {data[1], data[2], data[3], data[4], data[5], data[6]};
        break;
    case kDraw:
        if (size != kDrawSize) return false;
        out.draw = data[1];
        break;
    case kCount: {
        if (size != kCountSize) return false;
        // Through a float, as the count has always been read; held inside int, where
        // float(2^31 - 1) = 2^31 would not convert back.
        const float asFloat = static_cast<float>(takeInt(data + 1));
        // A float holds whole numbers exactly only up to 2^24, so a count of 16777217 reads as
        // 16777216.
        out.count = asFloat >= 2147483648.0f ? std::numeric_limits<int>::max() : static_cast<int>(asFloat);
        break;
    }
    default:
        return false;
    }
    out.kind = static_cast<Kind>(data[0]);
    return true;
}
