// Two room services on one relay (in this process, on a thread of its own): each service's
// network thread hears the relay while the main thread runs frames, sends and finally tears a
// service down with traffic still in flight. Every listener call must come on the main
// thread; under ThreadSanitizer any unsynchronised handover is a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/scene/Director.h"
#include "game/multiplayer/RealTimeEventListener.h"
#include "game/multiplayer/RoomMessage.h"
#include "game/multiplayer/RoomService.h"
#include "relay/RelayServer.h"

namespace {

// Two Players meet through quick match on an in-process relay, then exchange messages while the
// main thread runs frames. Each Counts tallies what its Player hears and remembers whether a
// callback came on a foreign thread. The order matters: the relay starts before the Players are
// built, both rooms must be Active before anything is sent, and the relay thread stops only after
// the surviving Player has seen its room close.
struct Counts : RealTimeEventListener {
    // Taken at construction, so a Counts has to be built on the thread that runs the frames.
    std::thread::id mainThread = std::this_thread::get_id();
    int reliable = 0;
    int unreliable = 0;
    int closed = 0;
    bool offThread = false;
    // The flag latches: one call on another thread keeps it set, however many correct calls
    // follow.
    void check() { offThread = offThread || std::this_thread::get_id() != mainThread; }
    void OnRoomStatusChanged(const RealTimeRoom& room) override {
        check();
        // Adds 1 for a Deleted status and 0 for others, so a repeated closing report would show as
        // 2.
        closed += room.status == RealTimeRoom::Status::Deleted;
    }
    void OnConnectedSetChanged(const RealTimeRoom&) override { check(); }
    void OnP2PConnected(const RealTimeRoom&, const RealTimeRoom::Participant&) override { check(); }
    void OnP2PDisconnected(const RealTimeRoom&, const RealTimeRoom::Participant&) override { check(); }
    void OnParticipantStatusChanged(const RealTimeRoom&, const RealTimeRoom::Participant&) override { check(); }
    void OnDataReceived(const RealTimeRoom&, const RealTimeRoom::Participant&, const std::vector<uint8_t>&,
                        bool isReliable) override {
        check();
        (isReliable ? reliable : unreliable)++;
    }
};

struct Player {
    std::unique_ptr<RoomService> service;
    Counts counts;
    RealTimeRoom room;
    Player(uint16_t port, const std::string& id) {
        PlatformConfiguration configuration;
        configuration.relayPort = port;
        service = std::make_unique<RoomService>(configuration, RelayProtocol::Player{id, id});
    }
    // Two chained steps: the match's room goes to the waiting room, and the room that comes back
    // is stored. If either step fails, room stays as it was and the wait for Active times out. The
    // callbacks keep this and the address of counts, so a Player must not be moved after the call.
    void search() {
        service->createQuickMatchRoom(&counts, [this](bool ok, const RealTimeRoom& r) {
            if (!ok) return;
            service->showWaitingRoom(r, [this](bool ok2, const RealTimeRoom& active) {
                if (ok2) room = active;
            });
        });
    }
};

// Runs frames until done() holds, or returns false after the given seconds. The condition is
// tested before the clock, so a result from the last frame still counts. The short sleep leaves
// time for the network threads.
template <typename Done>
bool frames(Done done, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(RoomServiceTsan, EventsReachTheMainThreadOnly) {
    eng::Director::getInstance()->reset();
    ASSERT_EQ(enet_initialize(), 0);
    RelayConfig config;
    // Port 0 lets the system pick a free port, so relay.port() is read only after start.
    config.port = 0;
    // Far above what is sent: a sends 250 messages in all and b 300, so the limit does not drop
    // messages the test waits for.
    config.messagesPerSecond = 10000;  // this test floods on purpose
    config.burst = 10000;
    RelayServer relay(config);
    std::string error;
    ASSERT_TRUE(relay.start(error)) << error;
    std::atomic<bool> stop{false};
    std::thread relayThread([&] {
        while (!stop) relay.serviceOnce(5);
    });

    // Held by pointer so that it can be destroyed in mid-test, while b lives to the end.
    auto a = std::make_unique<Player>(relay.port(), "tsan-a");
    Player b(relay.port(), "tsan-b");
    a->search();
    b.search();
    ASSERT_TRUE(frames([&] { return a->room.status == RealTimeRoom::Status::Active &&
                                    b.room.status == RealTimeRoom::Status::Active; }, 20));

    for (int i = 0; i < 200; ++i) {
        a->service->sendUnreliableMessageToOthers(a->room, RoomMessage::motion({float(i), 0, 0, 0, 0, 0, 0, 0}));
        b.service->sendUnreliableMessageToOthers(b.room, RoomMessage::motion({float(i), 0, 0, 0, 0, 0, 0, 0}));
        // Rounds 0, 4 … 196 send a reliable message, 50 from each side, which is the count awaited
        // below.
        if (i % 4 == 0) {
            a->service->sendReliableMessage(a->room, "tsan-b", RoomMessage::count(i));
            b.service->sendReliableMessage(b.room, "tsan-a", RoomMessage::count(i));
        }
        // One frame per round, so arriving events are handled while sending is still going on.
        eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
    }
    ASSERT_TRUE(frames([&] { return a->counts.reliable == 50 && b.counts.reliable == 50; }, 20));
    // Unreliable messages may be lost, so some must arrive but no exact number is expected.
    EXPECT_GT(a->counts.unreliable, 0);
    EXPECT_GT(b.counts.unreliable, 0);

    // Torn down while b still sends: b's room closes, and nothing reaches the dead listener.
    EXPECT_FALSE(a->counts.offThread);
    for (int i = 0; i < 50; ++i) b.service->sendUnreliableMessageToOthers(b.room, RoomMessage::draw(i + 1));
    // No frame has run since b's 50 sends, so they can still be under way here. The checks on a
    // come earlier because its counts die with it.
    a.reset();
    ASSERT_TRUE(frames([&] { return b.counts.closed == 1; }, 20));
    EXPECT_FALSE(b.counts.offThread);

    // The relay has to run until b has heard of the closing. The thread uses relay and stop by
    // reference, so it is joined before they go out of scope.
    stop = true;
    relayThread.join();
}

}  // namespace
