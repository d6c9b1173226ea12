/*
 * Tests Base64::encode and Base64::decode with fixed tables. The first test runs each pair in both
 * directions, then sends all 256 byte values through a round trip. The second covers decode alone,
 * pairing texts with the expected verdict and bytes. In the table loops the output vector starts
 * non-empty, so leftovers would show.
 */
#include "engine/base/Base64.h"

#include <gtest/gtest.h>

using eng::Base64;

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    // RFC 4648 section 10.
    const std::pair<const char*, const char*> table[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : table) {
        EXPECT_EQ(Base64::encode(std::string(plain)), encoded);
        // Two stray bytes: decode has to replace what the vector holds, not append to it.
        std::vector<uint8_t> out{9, 9};
        ASSERT_TRUE(Base64::decode(encoded, out)) << encoded;
        EXPECT_EQ(std::string(out.begin(), out.end()), plain);
    }
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> back;
    ASSERT_TRUE(Base64::decode(Base64::encode(all), back));
    EXPECT_EQ(back, all);
    // The 16 bits split into 62, 63 and, with two zero bits added, 60: the characters '+', '/' and
    // '8', then one '='.
    EXPECT_EQ(Base64::encode(std::vector<uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64Test, DecodeIsStrict) {
    struct Case {
        const char* text;
        bool ok;
        const char* bytes;
    };
    const Case cases[] = {
        {"Zm9v\nYmFy", true, "foobar"},
        {"  Zm9v YmE=\r\n\t", true, "fooba"},
        {"Zm9", false, ""},           // length not a multiple of 4
        {"Zm9vY", false, ""},
        {"Zm=v", false, ""},          // data after padding
        {"Z===", false, ""},          // too much padding
        {"====", false, ""},
        {"Zg==Zg==", false, ""},      // padding in the middle
        {"Zg==\n", true, "f"},        // trailing whitespace is fine
        {"Zh==", false, ""},          // non-zero padding bits
        {"Zm9=", false, ""},
        {"Zm9v!", false, ""},         // character outside the alphabet
        {"Zm-v", false, ""},          // URL-safe alphabet is not accepted
        {"Zm_v", false, ""},
        {"Zm9v\x80", false, ""},
        {"", true, ""},
        {" \n", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A refused text must also leave the vector empty, though it starts with one byte.
        std::vector<uint8_t> out{1};
        EXPECT_EQ(Base64::decode(c.text, out), c.ok);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes);
    }
}
