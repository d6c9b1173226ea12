// The room service on its own (two of them, no bridge) against the test relay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>

#include "game/multiplayer/RoomMessage.h"
#include "game/multiplayer/RoomService.h"
#include "support/MultiplayerEnvironment.h"

namespace {

using Env = MultiplayerEnvironment;

// Counts the messages that arrive and lets a test act from inside the delivery. Room status is
// followed through the callbacks in search instead.
struct Listener : RealTimeEventListener {
    std::function<void()> onData;
    int data = 0;
    void OnRoomStatusChanged(const RealTimeRoom&) override {}
    void OnConnectedSetChanged(const RealTimeRoom&) override {}
    void OnP2PConnected(const RealTimeRoom&, const RealTimeRoom::Participant&) override {}
    void OnP2PDisconnected(const RealTimeRoom&, const RealTimeRoom::Participant&) override {}
    void OnParticipantStatusChanged(const RealTimeRoom&, const RealTimeRoom::Participant&) override {}
    void OnDataReceived(const RealTimeRoom&, const RealTimeRoom::Participant&, const std::vector<uint8_t>&,
                        bool) override {
        // Counted before the hook runs, since the hook may destroy the service that is making this
        // call.
        ++data;
        if (onData) onData();
    }
};

std::unique_ptr<RoomService> service(const std::string& id) {
    PlatformConfiguration configuration;
    configuration.relayPort = Env::port();
    return std::make_unique<RoomService>(configuration, RelayProtocol::Player{id, id});
}

// Two steps: the quick match yields a room, then the waiting room reports it again once it is
// done. `room` is written only if both succeed. The callbacks hold references, so the service and
// `room` must outlive the search.
void search(RoomService& s, Listener& listener, RealTimeRoom& room) {
    s.createQuickMatchRoom(&listener, [&s, &room](bool ok, const RealTimeRoom& r) {
        if (ok) s.showWaitingRoom(r, [&room](bool ok2, const RealTimeRoom& active) {
            if (ok2) room = active;
        });
    });
}

TEST(RoomService, AListenerMayDestroyItsServiceWhileMoreEventsWait) {
    // Declared before the services, so they are destroyed after them and no service is left with a
    // dangling listener.
    Listener la, lb;
    RealTimeRoom ra, rb;
    auto a = service("svc-a");
    auto b = service("svc-b");
    search(*a, la, ra);
    search(*b, lb, rb);
    ASSERT_TRUE(Env::pump([&] { return ra.status == RealTimeRoom::Status::Active &&
                                       rb.status == RealTimeRoom::Status::Active; }, 5000));
    EXPECT_EQ(ra.participants.at(1).id, "svc-b");
    for (int i = 0; i < 5; ++i) a->sendReliableMessage(ra, "svc-b", RoomMessage::count(i));
    ::usleep(300000);  // all five wait in b's queue for one main-thread round
    // The first message destroys b from within b's own delivery, with four more still queued.
    lb.onData = [&b] { b.reset(); };
    Env::frames(10);
    // One, not five: the rest of the queue is dropped with the service.
    EXPECT_EQ(lb.data, 1);
    EXPECT_FALSE(b);
}

}  // namespace
