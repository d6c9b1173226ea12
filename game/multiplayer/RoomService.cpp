/*
 * Carries room calls from the game to a relay over ENet and brings the relay's answers back as
 * callbacks. A call goes through post() into the shared command list, and the network loop picks
 * it up in apply(). What ENet delivers goes through onControl() or onGameMessage() into push(),
 * and drain() later hands it to RoomService::handle(). A search has to pass connect, hello and
 * welcome before the quick-match request is sent. Each thread keeps its own record of the current
 * room and checks room number or state against it, which is how events from a room already left
 * are dropped.
 */
#include "game/multiplayer/RoomService.h"

#include <enet/enet.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace {

constexpr uint32_t kWaitMs = 10;  // longest the network thread sleeps when nothing happens
constexpr uint32_t kConnectMs = 3000;  // a relay that has not answered by then is not there
// A relay flooding us cannot grow the queue to the main thread without bound.
constexpr size_t kMaxQueuedData = 1024;
// Higher than the data limit, so when game messages have filled their share, 3072 places are still
// left for events that change the state of a room.
constexpr size_t kMaxQueuedEvents = 4096;

// Steady-clock milliseconds cut to 32 bits, which wrap after about 49.7 days. Compare two readings
// by unsigned subtraction only, which stays right across the wrap: 5 - 4294967290 gives 11.
uint32_t nowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sendOn(ENetPeer* peer, uint8_t channel, const std::vector<uint8_t>& bytes, bool reliable) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // enet_peer_send() takes over the packet only when it returns 0. After a failure the packet is
    // still ours and would leak if it were not destroyed here.
    if (packet && enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
}

}  // namespace

// One thing the main thread has to learn. `room` lets RoomService::handle() drop a message or a
// close that belongs to another room. For Data only the sender's id is filled in; the name is
// looked up among the participants later.
struct RoomService::Event {
    enum Kind { Queued, Failed, Matched, Closed, Data } kind;
    explicit Event(Kind k) : kind(k) {}
    uint32_t room = 0;
    RelayProtocol::Player player;  // Matched: the opponent; Data: the sender
    std::vector<uint8_t> data;
    bool reliable = false;
};

struct RoomService::Command {
    enum Kind { Search, Leave, Send, Stop } kind;
    std::vector<uint8_t> data;
    bool reliable = false;
    explicit Command(Kind k, std::vector<uint8_t> d = {}, bool r = false) : kind(k), data(std::move(d)), reliable(r) {}
};

// What the two threads share, each part under `mutex`, except `owner`, which only the main
// thread touches (the queued drain runs there).
struct RoomService::Shared {
    std::mutex mutex;
    std::vector<Command> commands;
    std::vector<Event> events;
    // Number of Data events now in `events`. drain() resets it together with the list, so both
    // must change under the same lock.
    size_t queuedData = 0;
    // True from the moment a drain is posted until it takes the list, so a burst of events costs
    // one main-thread call.
    bool drainPosted = false;
    // Pipe that ends the network thread's sleep early: post() writes to [1] and wait() reads from
    // [0]. Both are -1 when the pipe could not be made.
    int wake[2] = {-1, -1};
    std::atomic<uint32_t> lastHeardMs{0};
    eng::Scheduler* scheduler = nullptr;  // set before the network thread starts
    RoomService* owner = nullptr;

    // Either thread.
    void push(Event event, const std::shared_ptr<Shared>& self) {
        std::lock_guard<std::mutex> lock(mutex);
        // A full queue drops the event silently. With 1024 messages waiting, the next Data event
        // is lost, while a Matched or Closed still gets in until the list holds 4096.
        if (events.size() >= kMaxQueuedEvents || (event.kind == Event::Data && queuedData >= kMaxQueuedData)) return;
        if (event.kind == Event::Data) ++queuedData;
        events.push_back(std::move(event));
        if (drainPosted) return;
        drainPosted = true;
        // Held weakly, so a drain that runs after the service and its network thread are gone
        // finds nothing and ends.
        std::weak_ptr<Shared> weak = self;
        scheduler->performFunctionInMainThread([weak] {
            if (auto shared = weak.lock()) {
                if (shared->owner) shared->owner->drain();
            }
        });
    }
};

// Everything below runs on the network thread alone.
class RoomService::NetworkThread {
public:
    NetworkThread(std::shared_ptr<Shared> shared, PlatformConfiguration configuration, RelayProtocol::Player self)
        : shared_(std::move(shared)), configuration_(std::move(configuration)), self_(std::move(self)) {}

    // Loops until a Stop is applied. The order within a round counts: commands first, then ENet's
    // events, then the connect deadline, and the flush last, so that what the round has queued
    // leaves now and not a round later.
    void run() {
        host_ = enet_host_create(nullptr, 1, RelayProtocol::kChannelCount, 0, 0);
        if (!host_) eng::logTagged("RoomService", "cannot open a network socket; searches will fail");
        if (host_) host_->maximumPacketSize = RelayProtocol::kMaxPacket;
        bool running = true;
        while (running) {
            wait();
            std::vector<Command> commands;
            {
                std::lock_guard<std::mutex> lock(shared_->mutex);
                commands.swap(shared_->commands);
            }
            for (Command& command : commands) running = running && apply(command);
            // The loop goes on without a socket, so that a Search still gets its Failed answer by
            // way of connect().
            if (!host_) continue;
            ENetEvent event;
            while (host_ && enet_host_service(host_, &event, 0) > 0) handle(event);
            // The deadline covers the hello too, because link_ stays Connecting until the welcome
            // arrives. enet_peer_reset() raises no disconnect event, so the state has to be
            // cleared and fail() called here.
            if (link_ == Link::Connecting && nowMs() - connectStartMs_ > kConnectMs) {
                enet_peer_reset(relay_);
                relay_ = nullptr;
                link_ = Link::Offline;
                eng::logTagged("RoomService", "no relay answers at %s:%u", configuration_.relayHost.c_str(),
                               configuration_.relayPort);
                fail();
            }
            // ENet stamps packets with its own clock, so the age of the last one is measured there
            // and taken off nowMs(). A serviceTime of 5000 and a lastReceiveTime of 4800 mean
            // "heard 200 ms ago".
            if (relay_ && link_ == Link::Welcomed)
                shared_->lastHeardMs = nowMs() - (host_->serviceTime - relay_->lastReceiveTime);
            enet_host_flush(host_);
        }
        if (relay_) enet_peer_disconnect_now(relay_, 0);
        if (host_) enet_host_destroy(host_);
    }

private:
    enum class Link { Offline, Connecting, Welcomed };

    void wait() {
        ENetSocketSet set;
        ENET_SOCKETSET_EMPTY(set);
        ENET_SOCKETSET_ADD(set, shared_->wake[0]);
        ENetSocket highest = shared_->wake[0];
        if (host_) {
            ENET_SOCKETSET_ADD(set, host_->socket);
            highest = std::max(highest, host_->socket);
        }
        enet_socketset_select(highest, &set, nullptr, kWaitMs);
        char drainBytes[64];
        // Empties the non-blocking pipe; bytes left in it would make the following select calls
        // return at once.
        while (::read(shared_->wake[0], drainBytes, sizeof drainBytes) > 0) {
        }
    }

    // False when the thread is to stop.
    bool apply(Command& command) {
        switch (command.kind) {
        case Command::Stop:
            return false;
        case Command::Search:
            room_ = 0;
            searching_ = true;
            // While the link is still Connecting nothing is sent. Setting searching_ is enough,
            // because onControl() asks for the quick match when the welcome arrives.
            if (link_ == Link::Welcomed) {
                sendOn(relay_, RelayProtocol::kControlChannel, {RelayProtocol::kQuickMatch}, true);
            } else if (link_ == Link::Offline) {
                connect();
            }
            break;
        // The connection stays up for the next search. With searching_ and room_ cleared, a match
        // or a game message still on its way is ignored when it arrives.
        case Command::Leave:
            searching_ = false;
            room_ = 0;
            if (link_ == Link::Welcomed) sendOn(relay_, RelayProtocol::kControlChannel, {RelayProtocol::kLeave}, true);
            break;
        case Command::Send:
            if (link_ == Link::Welcomed && room_ != 0) {
                sendOn(relay_, command.reliable ? RelayProtocol::kReliableChannel : RelayProtocol::kUnreliableChannel,
                       command.data, command.reliable);
            }
            break;
        }
        return true;
    }

    void connect() {
        ENetAddress address;
        if (!host_ || enet_address_set_host(&address, configuration_.relayHost.c_str()) != 0) {
            eng::logTagged("RoomService", "relay '%s' not found", configuration_.relayHost.c_str());
            return fail();
        }
        address.port = configuration_.relayPort;
        relay_ = enet_host_connect(host_, &address, RelayProtocol::kChannelCount, 0);
        if (!relay_) return fail();
        // A relay that goes away is given up on within a few seconds; pings five times a
        // second keep "last heard" fresh even when no game traffic comes back.
        enet_peer_timeout(relay_, 0, 2000, 4000);
        enet_peer_ping_interval(relay_, 200);
        link_ = Link::Connecting;
        connectStartMs_ = nowMs();
    }

    void fail() {
        searching_ = false;
        room_ = 0;
        Event event{Event::Failed};
        shared_->push(std::move(event), shared_);
    }

    void handle(const ENetEvent& event) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            sendOn(relay_, RelayProtocol::kControlChannel, RelayProtocol::encodeHello(self_), true);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            relay_ = nullptr;
            link_ = Link::Offline;
            eng::logTagged("RoomService", "relay connection closed");
            fail();
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (event.channelID == RelayProtocol::kControlChannel) {
                onControl(event.packet->data, event.packet->dataLength);
            } else {
                onGameMessage(event.packet->data, event.packet->dataLength,
                              event.channelID == RelayProtocol::kReliableChannel);
            }
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }

    void onControl(const uint8_t* data, size_t size) {
        if (size == 0) return;
        uint32_t room = 0;
        RelayProtocol::Player opponent;
        switch (data[0]) {
        case RelayProtocol::kWelcome:
            link_ = Link::Welcomed;
            if (searching_) sendOn(relay_, RelayProtocol::kControlChannel, {RelayProtocol::kQuickMatch}, true);
            break;
        case RelayProtocol::kQueued:
            if (searching_) shared_->push(Event(Event::Queued), shared_);
            break;
        case RelayProtocol::kMatched:
            if (searching_ && RelayProtocol::decodeMatched(data, size, room, opponent)) {
                searching_ = false;
                room_ = room;
                Event event{Event::Matched};
                event.room = room;
                event.player = std::move(opponent);
                shared_->push(std::move(event), shared_);
            }
            break;
        case RelayProtocol::kRoomClosed:
            // A close for another room, such as one just left, is ignored. 0 is ruled out because
            // room_ is 0 when there is no room.
            if (RelayProtocol::decodeRoomClosed(data, size, room) && room == room_ && room != 0) {
                room_ = 0;
                Event event{Event::Closed};
                event.room = room;
                shared_->push(std::move(event), shared_);
            }
            break;
        case RelayProtocol::kRefused:
            eng::logTagged("RoomService", "the relay refused us (reason %d)", size > 1 ? data[1] : 0);
            fail();
            break;
        default:
            break;
        }
    }

    void onGameMessage(const uint8_t* data, size_t size, bool reliable) {
        Event event{Event::Data};
        const uint8_t* message = nullptr;
        size_t messageSize = 0;
        if (room_ == 0 || !RelayProtocol::splitForwarded(data, size, event.player.id, message, messageSize) ||
            messageSize == 0 || messageSize > RelayProtocol::kMaxGameMessage)
            return;
        event.room = room_;
        // Copied, because handle() destroys the packet right after this call.
        event.data.assign(message, message + messageSize);
        event.reliable = reliable;
        shared_->push(std::move(event), shared_);
    }

    std::shared_ptr<Shared> shared_;
    PlatformConfiguration configuration_;
    RelayProtocol::Player self_;
    ENetHost* host_ = nullptr;
    ENetPeer* relay_ = nullptr;
    Link link_ = Link::Offline;
    uint32_t connectStartMs_ = 0;
    bool searching_ = false;
    uint32_t room_ = 0;
};

// The thread is started last: it uses the scheduler and the wake pipe without waiting for them, so
// both must be in place before.
RoomService::RoomService(const PlatformConfiguration& configuration, RelayProtocol::Player self)
    : self_(std::move(self)), shared_(std::make_shared<Shared>()) {
    static const int enetReady = enet_initialize();
    if (enetReady != 0) eng::logTagged("RoomService", "ENet failed to start");
    shared_->owner = this;
    shared_->scheduler = eng::Director::getInstance()->getScheduler();
    shared_->lastHeardMs = nowMs();
    if (::pipe2(shared_->wake, O_NONBLOCK | O_CLOEXEC) != 0) shared_->wake[0] = shared_->wake[1] = -1;
    network_ = std::make_unique<NetworkThread>(shared_, configuration, self_);
    thread_ = std::thread([this] { network_->run(); });
}

// The owner is cleared first, so a drain that is already posted finds nobody to call. The pipe is
// closed only after the join, because the thread reads from it until it ends.
RoomService::~RoomService() {
    shared_->owner = nullptr;
    stop();
    for (int fd : shared_->wake)
        if (fd >= 0) ::close(fd);
}

void RoomService::stop() {
    if (!thread_.joinable()) return;
    // Stop queues behind earlier commands, so a Leave posted just before it is still applied.
    post(Command(Command::Stop));
    thread_.join();
}

void RoomService::post(Command command) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->commands.push_back(std::move(command));
    }
    const char byte = 1;
    if (shared_->wake[1] >= 0 && ::write(shared_->wake[1], &byte, 1) < 0) {
        // A full pipe already wakes the thread.
    }
}

void RoomService::deliverLater(Event event) { shared_->push(std::move(event), shared_); }

void RoomService::drain() {
    // Held here: a listener may destroy this service (and its members) from inside handle().
    const std::shared_ptr<Shared> shared = shared_;
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        // The list is taken in one swap and the lock released before a handler runs. Handlers may
        // call post() or deliverLater(), which lock the same mutex and would deadlock. Events they
        // add post a new drain, as drainPosted is false again.
        events.swap(shared->events);
        shared->queuedData = 0;
        shared->drainPosted = false;
    }
    for (const Event& event : events) {
        handle(event);
        // A null owner means that the handler destroyed the service: `this` must not be touched
        // any more, and the remaining events are dropped.
        if (!shared->owner) return;
    }
}

void RoomService::handle(const Event& event) {
    switch (event.kind) {
    case Event::Queued:
        if (createDone_) {
            // Moved out and cleared before the call, so a callback that starts another search can
            // store a new one without having it wiped afterwards.
            RoomCallback done = std::move(createDone_);
            createDone_ = nullptr;
            done(true, room_);
        }
        break;
    case Event::Matched:
        if (room_.status != RealTimeRoom::Status::AutoMatching) break;
        room_.status = RealTimeRoom::Status::Active;
        room_.id = event.room;
        // We are at index 0 and the opponent is at 1; closeRoom() and showWaitingRoom() rely on
        // this order.
        room_.participants = {{self_.id, self_.name}, {event.player.id, event.player.name}};
        if (createDone_) {
            // Paired before the queue notice was handled: the room exists all the same.
            RoomCallback done = std::move(createDone_);
            createDone_ = nullptr;
            done(true, room_);
        }
        if (waitingDone_) {
            RoomCallback done = std::move(waitingDone_);
            waitingDone_ = nullptr;
            done(true, room_);
        } else {
            matchedEarly_ = true;
        }
        break;
    case Event::Failed: {
        RoomCallback create = std::move(createDone_);
        RoomCallback waiting = std::move(waitingDone_);
        createDone_ = waitingDone_ = nullptr;
        matchedEarly_ = false;
        if (create) create(false, RealTimeRoom());
        if (waiting) waiting(false, RealTimeRoom());
        if (room_.status == RealTimeRoom::Status::Active) closeRoom();
        break;
    }
    case Event::Closed:
        if (room_.status == RealTimeRoom::Status::Active && room_.id == event.room) closeRoom();
        break;
    case Event::Data: {
        if (room_.status != RealTimeRoom::Status::Active || room_.id != event.room || !listener_) break;
        RealTimeRoom::Participant sender{event.player.id, ""};
        for (const RealTimeRoom::Participant& p : room_.participants)
            if (p.id == sender.id) sender = p;
        listener_->OnDataReceived(room_, sender, event.data, event.reliable);
        break;
    }
    }
}

void RoomService::closeRoom() {
    room_.status = RealTimeRoom::Status::Deleted;
    matchedEarly_ = false;
    if (!listener_) return;
    // A copy, because a listener that starts another search changes room_ between these calls.
    const RealTimeRoom room = room_;
    listener_->OnRoomStatusChanged(room);
    if (room.participants.size() > 1) {
        listener_->OnP2PDisconnected(room, room.participants[1]);
        listener_->OnParticipantStatusChanged(room, room.participants[1]);
    }
}

void RoomService::createQuickMatchRoom(RealTimeEventListener* listener, RoomCallback done) {
    listener_ = listener;
    createDone_ = std::move(done);
    waitingDone_ = nullptr;
    matchedEarly_ = false;
    room_ = RealTimeRoom();
    room_.status = RealTimeRoom::Status::AutoMatching;
    room_.participants = {{self_.id, self_.name}};
    post(Command(Command::Search));
}

void RoomService::showWaitingRoom(const RealTimeRoom& room, RoomCallback done) {
    const bool ours = room.valid() && room.id == room_.id;
    if (ours && room_.status == RealTimeRoom::Status::Active && matchedEarly_) {
        // Already paired: answer as soon as the queue is handled, never from inside this call.
        matchedEarly_ = false;
        waitingDone_ = std::move(done);
        Event event{Event::Matched};
        // Put back to AutoMatching because handle() ignores a Matched event in any other state.
        // The room's id stays as it is.
        room_.status = RealTimeRoom::Status::AutoMatching;
        event.room = room_.id;
        event.player = {room_.participants[1].id, room_.participants[1].name};
        deliverLater(std::move(event));
        return;
    }
    if (ours && room_.status == RealTimeRoom::Status::AutoMatching) {
        waitingDone_ = std::move(done);
        return;
    }
    // Not a room being searched for: the waiting room fails at once (next frame).
    waitingDone_ = std::move(done);
    deliverLater(Event(Event::Failed));
}

void RoomService::leaveRoom(const RealTimeRoom& room) {
    if (!room.valid() || room.id != room_.id || !room_.valid()) return;
    createDone_ = waitingDone_ = nullptr;
    matchedEarly_ = false;
    // Deleted also disarms events already queued: Matched needs AutoMatching, Closed and Data need
    // Active, and with the callbacks cleared Queued and Failed have no one to answer.
    room_.status = RealTimeRoom::Status::Deleted;
    post(Command(Command::Leave));
}

void RoomService::cancelSearch() {
    if (room_.status != RealTimeRoom::Status::AutoMatching) return;
    createDone_ = waitingDone_ = nullptr;
    matchedEarly_ = false;
    room_.status = RealTimeRoom::Status::Deleted;
    post(Command(Command::Leave));
}

void RoomService::sendReliableMessage(const RealTimeRoom& room, const std::string& participantId,
                                      const std::vector<uint8_t>& data) {
    // In a room of two there is just one other player, so the id is not sent along; it only serves
    // to refuse a message to ourselves.
    if (room_.status != RealTimeRoom::Status::Active || room.id != room_.id || participantId == self_.id) return;
    if (data.empty() || data.size() > RelayProtocol::kMaxGameMessage) return;
    post(Command(Command::Send, data, true));
}

void RoomService::sendUnreliableMessageToOthers(const RealTimeRoom& room, const std::vector<uint8_t>& data) {
    if (room_.status != RealTimeRoom::Status::Active || room.id != room_.id) return;
    if (data.empty() || data.size() > RelayProtocol::kMaxGameMessage) return;
    post(Command(Command::Send, data, false));
}

// The stored time is refreshed only while the relay link is welcomed, so without a connection the
// age keeps growing.
uint32_t RoomService::millisSinceRelayHeard() const { return nowMs() - shared_->lastHeardMs.load(); }
