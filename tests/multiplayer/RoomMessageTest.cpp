// The four room messages byte by byte: what each encoder writes and what the decoder reads
// back from it, and the lengths and kinds the decoder refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/multiplayer/RoomMessage.h"

namespace {

using Bytes = std::vector<uint8_t>;
using M = RoomMessage;

// One message checked in both directions. The encoder's output is compared with the expected
// bytes, and the decoder reads those expected bytes rather than the encoder's, so matching
// mistakes in the two cannot cancel out.
struct WireCase {
    const char* what;
    Bytes encoded;                                  // what the encoder wrote
    Bytes expected;                                 // byte by byte
    std::function<void(const M::Decoded&)> check;  // on the decoded message
};

TEST(RoomMessage, EveryKindByteByByte) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A motion is the kind byte and eight signed 32-bit integers, high byte first: 1 + 8 × 4 = 33
    // bytes. A count is the kind byte and one such integer. The largest count becomes 2^31 when
    // read through a float, one more than an int holds, and must still come back as the largest
    // int.
    const std::vector<WireCase> cases = {
        // 12.345f × 100 = 1234.50003 → 1234; -7.899f → -789 (toward zero, not -790);
        // 359.99f → 35998 (truncated, not rounded); 0.004f → 0; -0.019f → -1; -0.5 → -50.
        {"motion: scaled, negative, truncated toward zero",
         M::motion({12.345f, -7.899f, 359.99f, 0.004f, -0.019f, 1.5f, -0.5f, 21474.83f}),
         {1,    0x00, 0x00, 0x04, 0xD2, 0xFF, 0xFF, 0xFC, 0xEB, 0x00, 0x00, 0x8C, 0x9E, 0x00, 0x00, 0x00, 0x00,
          0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x96, 0xFF, 0xFF, 0xFF, 0xCE, 0x00, 0x20, 0xC4, 0x9B},
         [](const M::Decoded& d) {
             EXPECT_EQ(d.kind, M::kMotion);
             // Decoding divides by 100, so what was cut off stays lost: 12.345 comes back as
             // 12.34.
             EXPECT_EQ(d.motion.x, 12.34f);
             EXPECT_EQ(d.motion.y, -7.89f);
             EXPECT_EQ(d.motion.rotation, 359.98f);
             EXPECT_EQ(d.motion.impulse, 0.0f);
             EXPECT_EQ(d.motion.vx, -0.01f);
             EXPECT_EQ(d.motion.vy, 1.5f);
             EXPECT_EQ(d.motion.angularVelocity, -0.5f);
             EXPECT_EQ(d.motion.clock, 2147483.0f / 100.0f);
         }},
        // Past 2^31 / 100 the scaled form cannot hold a value: held at the ends, NaN as 0.
        {"motion: out of range and NaN", M::motion({3.0e7f, -3.0e7f, nan, 0, 0, 0, 0, 0}),
         {1, 0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         [](const M::Decoded& d) {
             // As a float 2147483647 rounds to 2^31, so both ends read back with the same
             // magnitude although their integers differ by one.
             EXPECT_EQ(d.motion.x, 2147483647.0f / 100.0f);
             EXPECT_EQ(d.motion.y, -2147483648.0f / 100.0f);
             EXPECT_EQ(d.motion.rotation, 0.0f);
         }},
        // One-byte fields: the low 8 bits, read back as 0–255.
        {"game begin", M::gameBegin({33, 200, 3, -1, 10, 256 + 4}), {2, 33, 200, 3, 255, 10, 4},
         [](const M::Decoded& d) {
             EXPECT_EQ(d.kind, M::kGameBegin);
             EXPECT_EQ(d.loadout.car, 33);
             EXPECT_EQ(d.loadout.skin, 200);
             EXPECT_EQ(d.loadout.character, 3);
             // The sign does not survive: -1 leaves as 0xFF and returns as 255, so the receiver
             // cannot tell the two apart.
             EXPECT_EQ(d.loadout.effect, 255);
             EXPECT_EQ(d.loadout.map, 10);
             // 260 loses its ninth bit and arrives as 4.
             EXPECT_EQ(d.loadout.level, 4);
         }},
        {"draw", M::draw(255), {4, 255}, [](const M::Decoded& d) { EXPECT_EQ(d.draw, 255); }},
        {"draw keeps the low byte", M::draw(257), {4, 1}, [](const M::Decoded& d) { EXPECT_EQ(d.draw, 1); }},
        {"count", M::count(123456), {7, 0x00, 0x01, 0xE2, 0x40},
         [](const M::Decoded& d) { EXPECT_EQ(d.count, 123456); }},
        {"negative count", M::count(-5), {7, 0xFF, 0xFF, 0xFF, 0xFB},
         [](const M::Decoded& d) { EXPECT_EQ(d.count, -5); }},
        // Read through a float: exact below 2^24, rounded above.
        {"count above 2^24", M::count(16777217), {7, 0x01, 0x00, 0x00, 0x01},
         [](const M::Decoded& d) { EXPECT_EQ(d.count, 16777216); }},
        {"largest count", M::count(std::numeric_limits<int>::max()), {7, 0x7F, 0xFF, 0xFF, 0xFF},
         [](const M::Decoded& d) { EXPECT_EQ(d.count, std::numeric_limits<int>::max()); }},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.encoded, c.expected);
        M::Decoded decoded;
        // A failed decode ends the whole test here, so check never looks at a message that was not
        // filled in.
        ASSERT_TRUE(M::decode(c.expected.data(), c.expected.size(), decoded));
        c.check(decoded);
    }
}

TEST(RoomMessage, WrongLengthsAndOtherKindsAreRefused) {
    // The accepted lengths are 33, 7, 2 and 5 for kinds 1, 2, 4 and 7, and the first row of pairs
    // sits mostly one byte to either side of them. The second row gives unknown kinds a length
    // that is right for some known kind, so only the kind can get them refused.
    const std::vector<std::pair<uint8_t, size_t>> refused = {
        {1, 32}, {1, 34}, {1, 1}, {2, 6}, {2, 8}, {4, 1}, {4, 3}, {7, 4}, {7, 6},
        {0, 2}, {3, 5}, {5, 2}, {6, 7}, {8, 33}, {255, 5},
    };
    for (const auto& [kind, size] : refused) {
        Bytes message(size, 0x11);
        // Needs a size of at least 1, which each row has; the empty message is tried separately
        // below.
        message[0] = kind;
        M::Decoded decoded;
        EXPECT_FALSE(M::decode(message.data(), message.size(), decoded)) << "kind " << int(kind) << ", " << size;
    }
    M::Decoded decoded;
    // With no bytes there is no kind to read, so the length must be checked before the pointer is
    // used.
    EXPECT_FALSE(M::decode(nullptr, 0, decoded));
}

}  // namespace
