// The relay's own wire and its rate limit, without a network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/RateLimiter.h"
#include "relay/RelayProtocol.h"

namespace {

using Bytes = std::vector<uint8_t>;
using RP = RelayProtocol;

TEST(RelayProtocol, HelloAndMatchedRoundTrip) {
    // The name holds a letter outside ASCII, which must come back byte for byte.
    const RP::Player me{"abc-123_Z", "Driver Å"};
    const Bytes hello = RP::encodeHello(me);
    RP::Player back;
    ASSERT_TRUE(RP::decodeHello(hello.data(), hello.size(), back));
    EXPECT_EQ(back.id, me.id);
    EXPECT_EQ(back.name, me.name);

    // The room number follows the kind byte with its high byte first: 0x01020304 goes out as 1, 2,
    // 3, 4. Four different bytes make a swapped order show up.
    const Bytes matched = RP::encodeMatched(0x01020304u, me);
    EXPECT_EQ(Bytes(matched.begin(), matched.begin() + 5), (Bytes{RP::kMatched, 1, 2, 3, 4}));
    uint32_t room = 0;
    ASSERT_TRUE(RP::decodeMatched(matched.data(), matched.size(), room, back));
    EXPECT_EQ(room, 0x01020304u);
    EXPECT_EQ(back.id, me.id);

    const Bytes closed = RP::encodeRoomClosed(7);
    ASSERT_TRUE(RP::decodeRoomClosed(closed.data(), closed.size(), room));
    EXPECT_EQ(room, 7u);
}

TEST(RelayProtocol, MalformedHellosAreRefused) {
    auto hello = [](const std::string& id, const std::string& name) { return RP::encodeHello({id, name}); };
    // A whole, valid hello plus one byte: the decoder has to account for the full length, not just
    // find the fields it needs.
    Bytes trailing = hello("a", "b");
    trailing.push_back(0);
    Bytes truncated = hello("abcd", "name");
    truncated.pop_back();
    // The id claims 40 bytes and one follows, so a decoder that believed the length would read
    // past the buffer.
    Bytes lengthPastEnd = {RP::kHello, 40, 'a'};
    // Most rows go through encodeHello, which writes even bad players as given, so the refusal has
    // to come from decodeHello. The wrong-kind row has a well-formed body, which leaves the kind
    // byte as the only reason to refuse it.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"trailing byte", trailing},
        {"truncated name", truncated},
        {"length past the end", lengthPastEnd},
        {"empty id", hello("", "name")},
        {"empty name", hello("id", "")},
        {"id too long", hello(std::string(33, 'a'), "name")},
        {"name too long", hello("id", std::string(33, 'n'))},
        {"space in the id", hello("a b", "name")},
        {"control character in the name", hello("id", "a\nb")},
        {"wrong kind", {RP::kQuickMatch, 1, 'a', 1, 'b'}},
        {"nothing", {}},
    };
    for (const auto& [what, bytes] : cases) {
        RP::Player p;
        EXPECT_FALSE(RP::decodeHello(bytes.data(), bytes.size(), p)) << what;
    }
}

TEST(RelayProtocol, ForwardedFrames) {
    const Bytes message = {4, 200};
    const Bytes frame = RP::stampSender("peer1", message.data(), message.size());
    // The sender's id goes in front with its length (5 for "peer1"), and the message bytes follow
    // unchanged.
    EXPECT_EQ(frame, (Bytes{5, 'p', 'e', 'e', 'r', '1', 4, 200}));
    std::string sender;
    const uint8_t* body = nullptr;
    size_t size = 0;
    ASSERT_TRUE(RP::splitForwarded(frame.data(), frame.size(), sender, body, size));
    EXPECT_EQ(sender, "peer1");
    EXPECT_EQ(Bytes(body, body + size), message);
    // Five id bytes are promised and two are there.
    const Bytes cut = {5, 'p', 'e'};
    EXPECT_FALSE(RP::splitForwarded(cut.data(), cut.size(), sender, body, size));
    // A zero-length id is refused even though message bytes follow it.
    const Bytes noId = {0, 4, 1};
    EXPECT_FALSE(RP::splitForwarded(noId.data(), noId.size(), sender, body, size));
}

TEST(RelayProtocol, Addresses) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    };
    // Without a colon the default port applies, but a colon with nothing after it is an error.
    // 65536 would wrap to 0 in 16 bits, so the range has to be checked before narrowing, and "12a"
    // must not pass as 12.
    const Case cases[] = {
        {"127.0.0.1:9000", true, "127.0.0.1", 9000},
        {"relay.lan", true, "relay.lan", RP::kDefaultPort},
        {"host:65535", true, "host", 65535},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:", false, "", 0},
        {":9000", false, "", 0},
        {"host:12a", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(RP::parseAddress(c.text, host, port), c.ok) << c.text;
        // The host and port of a refused address are left unchecked, so callers can't rely on them
        // after a false return.
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST(RateLimiter, BurstThenRefillAcrossTheClockWrap) {
    // 100 tokens a second, at most 10 held, and the limiter starts full: of 20 takes at one
    // instant, 10 succeed.
    RateLimiter limiter(100.0, 10.0);
    const uint32_t start = 0xFFFFFF00u;  // the 32-bit millisecond clock wraps 256 ms later
    int taken = 0;
    for (int i = 0; i < 20; ++i) taken += limiter.take(start);
    EXPECT_EQ(taken, 10);
    taken = 0;
    // start + 300 wraps round to 44. Unsigned subtraction still gives 300 ms, worth 30 tokens,
    // which the burst size cuts to 10. Comparing the two times directly would make the clock seem
    // to run backwards.
    for (int i = 0; i < 20; ++i) taken += limiter.take(start + 300);  // 300 ms: back to the full burst
    EXPECT_EQ(taken, 10);
    taken = 0;
    for (int i = 0; i < 20; ++i) taken += limiter.take(start + 350);  // 50 ms at 100/s: 5 tokens
    EXPECT_EQ(taken, 5);
}

}  // namespace
