// A real relay against peers that misbehave: junk game messages, malformed control
// messages, floods, plain UDP garbage and peers that vanish. None of it may crash or stall
// the relay, and another room's traffic goes on untouched.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/multiplayer/RoomMessage.h"
#include "support/MultiplayerEnvironment.h"

namespace {

using Env = MultiplayerEnvironment;
using Bytes = std::vector<uint8_t>;

Bytes motion(float x) { return RoomMessage::motion({x, 0, 0, 0, 0, 0, 0, 0}); }

// Two raw clients in one room.
struct Room {
    std::unique_ptr<RawRelayClient> a, b;
    std::string idB;
    Room(const std::string& idA, const std::string& idB_) : idB(idB_) {
        a = std::make_unique<RawRelayClient>(Env::port(), idA);
        b = std::make_unique<RawRelayClient>(Env::port(), idB);
        a->quickMatch();
        a->poll(20);
        b->quickMatch();
        for (int i = 0; i < 300 && (a->room == 0 || b->room == 0); ++i) {
            a->poll(5);
            b->poll(5);
        }
    }
    bool ok() const { return a->room != 0 && a->room == b->room && a->opponent.id == idB; }
    // Both poll for about ms milliseconds.
    void poll(int ms) {
        for (int i = 0; i < ms / 5; ++i) {
            a->poll(2);
            b->poll(2);
        }
    }
};

// The other room keeps working: `n` samples from a reach b, in order.
void expectRoomForwards(Room& room, int n, float base) {
    room.b->received.clear();
    for (int i = 0; i < n; ++i) {
        room.a->sendGame(motion(base + i), false);
        room.poll(10);
    }
    room.poll(200);
    int got = 0;
    for (const auto& r : room.b->received) got += r.message.size() == RoomMessage::kMotionSize;
    EXPECT_GE(got, n - 2) << "unreliable samples lost on loopback";
}

std::vector<int> countsFrom(const RawRelayClient& client, const std::string& sender) {
    std::vector<int> counts;
    for (const auto& r : client.received) {
        EXPECT_EQ(r.sender, sender);
        EXPECT_EQ(r.message.size(), RoomMessage::kCountSize);
        RoomMessage::Decoded d;
        if (RoomMessage::decode(r.message.data(), r.message.size(), d)) counts.push_back(d.count);
    }
    return counts;
}

TEST(RelayHardening, JunkGameMessagesAreDroppedAndTheRestArriveInOrder) {
    Room room("junk-a", "junk-b");
    ASSERT_TRUE(room.ok());
    // Within ENet's packet limit: each junk message is dropped alone.
    const std::vector<Bytes> junk = {{}, Bytes(34, 1), Bytes(70, 2)};
    for (const Bytes& j : junk) {
        room.a->sendGame(j, true);
        room.a->sendGame(RoomMessage::count(static_cast<int>(j.size())), true);
    }
    // Past it, unreliable: refused before it is even read.
    room.a->sendGame(Bytes(500, 3), false);
    room.a->sendGame(RoomMessage::count(500), true);
    room.poll(500);
    EXPECT_EQ(countsFrom(*room.b, "junk-a"), (std::vector<int>{0, 34, 70, 500}));
    expectRoomForwards(room, 20, 1.0f);

    // A reliable packet past the limit is never accepted, so its sender's link stalls and
    // the relay lets it go: the room closes, the relay carries on.
    Room other("junk-c", "junk-d");
    ASSERT_TRUE(other.ok());
    room.a->sendGame(Bytes(5000, 4), true);
    // Both ENet time-outs run out first (the sender's, then the relay's): seconds, more on a
    // busy machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (!room.b->roomClosed && std::chrono::steady_clock::now() < until) {
        room.poll(5);
        other.poll(5);
    }
    EXPECT_TRUE(room.b->roomClosed);
    expectRoomForwards(other, 20, 300.0f);
}

TEST(RelayHardening, MalformedControlMessagesCostTheSenderItsConnection) {
    Room room("ctl-a", "ctl-b");
    ASSERT_TRUE(room.ok());
    struct Case {
        const char* what;
        const char* id;  // hello first with this id, or none
        Bytes control;
    };
    const std::vector<Case> cases = {
        {"hello with a bad id", nullptr, RelayProtocol::encodeHello({"bad id", "x"})},
        {"hello with trailing bytes", nullptr, {RelayProtocol::kHello, 1, 'a', 1, 'b', 0}},
        {"search before hello", nullptr, {RelayProtocol::kQuickMatch}},
        {"unknown control kind", "ctl-c", {0x99}},
        {"search with a payload", "ctl-d", {RelayProtocol::kQuickMatch, 1}},
        {"empty control message", "ctl-e", {}},
        {"an id already online", nullptr, RelayProtocol::encodeHello({"ctl-a", "copy"})},
    };
    for (const Case& c : cases) {
        RawRelayClient bad(Env::port(), c.id ? c.id : "");
        ASSERT_TRUE(bad.connected()) << c.what;
        bad.sendControl(c.control);
        for (int i = 0; i < 200 && !bad.disconnected; ++i) bad.poll(5);
        EXPECT_TRUE(bad.refused) << c.what;
        EXPECT_TRUE(bad.disconnected) << c.what;
    }
    EXPECT_FALSE(room.a->roomClosed);
    expectRoomForwards(room, 20, 100.0f);
}

TEST(RelayHardening, AFloodingPeerIsCutOffWithoutStallingAnotherRoom) {
    Room calm("calm-a", "calm-b");
    Room flood("flood-a", "flood-b");
    ASSERT_TRUE(calm.ok());
    ASSERT_TRUE(flood.ok());
    for (int i = 0; i < 3000 && !flood.a->disconnected; ++i) {
        flood.a->sendGame(motion(static_cast<float>(i)), i % 2 == 0);
        if (i % 50 == 0) flood.poll(5);
    }
    for (int i = 0; i < 200 && !flood.a->disconnected; ++i) flood.poll(10);
    EXPECT_TRUE(flood.a->refused);
    EXPECT_TRUE(flood.a->disconnected);
    EXPECT_TRUE(flood.b->roomClosed);
    // What got through stayed within the flooder's allowance (one burst plus a trickle).
    EXPECT_LT(flood.b->received.size(), 400u);
    expectRoomForwards(calm, 30, 7.0f);
}

TEST(RelayHardening, PlainUdpGarbageAndVanishingPeers) {
    Room room("udp-a", "udp-b");
    ASSERT_TRUE(room.ok());
    const int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(Env::port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::mt19937 rng(17);
    for (int i = 0; i < 2000; ++i) {
        Bytes datagram(1 + rng() % 1400);
        for (uint8_t& byte : datagram) byte = static_cast<uint8_t>(rng());
        ::sendto(sock, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ::close(sock);
    expectRoomForwards(room, 20, 50.0f);

    // A peer that vanishes mid-match (its process killed) closes its room within seconds.
    Room gone("gone-a", "gone-b");
    ASSERT_TRUE(gone.ok());
    gone.a->vanish();
    for (int i = 0; i < 800 && !gone.b->roomClosed; ++i) gone.b->poll(10);
    EXPECT_TRUE(gone.b->roomClosed);
    EXPECT_TRUE(Env::relay().process().alive());
}

}  // namespace
