// RoomService: rooms of two players on the relay (driftrelay), in the shape of a play-services
// real-time multiplayer manager: a quick-match room, a waiting room that closes once the
// relay has paired us, reliable and unreliable messages to the other participant, and
// leaving. The relay stamps every forwarded message with its sender's player id.
//
// Threads: a network thread of its own owns the ENet connection; the calls below only queue
// commands for it. Everything it hears is queued back and handed to the game on the main
// thread through the engine scheduler's main-thread queue, so every callback and listener
// call runs there. No field is written from both threads.
//
// Failures are silent, as the play-services flow expects: a relay that cannot be reached,
// refuses us or goes away answers a pending room call with ok = false, and a room that was
// running turns Deleted (OnRoomStatusChanged).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/multiplayer/RealTimeEventListener.h"
#include "game/multiplayer/RealTimeRoom.h"
#include "platform/PlatformConfiguration.h"
#include "relay/RelayProtocol.h"

class RoomService {
public:
    using RoomCallback = std::function<void(bool ok, const RealTimeRoom& room)>;

    // Starts the network thread; nothing is sent until the first search.
    RoomService(const PlatformConfiguration& configuration, RelayProtocol::Player self);
    // Leaves the relay and joins the network thread. Main thread.
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    // Quick match of exactly two: connects to the relay if needed and joins its queue. `done`
    // gets the AutoMatching room once queued. The room's events go to `listener`.
    void createQuickMatchRoom(RealTimeEventListener* listener, RoomCallback done);
    // Answers with the Active room once the relay has paired `room`, or ok = false when the
    // search ends first.
    void showWaitingRoom(const RealTimeRoom& room, RoomCallback done);
    // Leaves `room` (or its search); pending room calls are never answered.
    void leaveRoom(const RealTimeRoom& room);
    // Gives up the quick match that is not paired yet, also before the relay has queued it
    // (or even been reached); its pending room calls are never answered. Nothing otherwise.
    void cancelSearch();
    // Game messages (at most RelayProtocol::kMaxGameMessage bytes) to the other side of the
    // running room; anything else is dropped.
    void sendReliableMessage(const RealTimeRoom& room, const std::string& participantId,
                             const std::vector<uint8_t>& data);
    void sendUnreliableMessageToOthers(const RealTimeRoom& room, const std::vector<uint8_t>& data);

    // Leaves the relay and ends the network thread for good (at exit); idempotent.
    void stop();

    const RelayProtocol::Player& self() const { return self_; }
    // How long ago the relay was last heard from, milliseconds (any traffic, ENet's pings too).
    uint32_t millisSinceRelayHeard() const;

private:
    struct Event;
    struct Command;
    struct Shared;
    class NetworkThread;

    void post(Command command);
    void deliverLater(Event event);
    void drain();
    void handle(const Event& event);
    void closeRoom();

    RelayProtocol::Player self_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<NetworkThread> network_;
    std::thread thread_;

    // Main thread only.
    RealTimeEventListener* listener_ = nullptr;
    RoomCallback createDone_;
    RoomCallback waitingDone_;
    RealTimeRoom room_;
    bool matchedEarly_ = false;
};
