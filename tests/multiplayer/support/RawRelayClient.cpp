/*
 * Talks to the relay over a private ENet host, with no thread of its own. The constructor connects
 * and, given an id, says hello; from then on incoming events are handled only inside poll(), which
 * the waiting methods call in a loop. handle() turns control messages into the public state and
 * queues forwarded game messages in received, where waitFor() looks for them. A null peer_ means
 * there is no connection, and it ends both sends and waits.
 */
#include "support/RawRelayClient.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The cast truncates towards zero, so less than a millisecond left counts as 0. The result is
// negative once the deadline has passed.
int msLeft(Clock::time_point until) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
}

}  // namespace

RawRelayClient::RawRelayClient(uint16_t port, const std::string& id, const std::string& name) {
    host_ = enet_host_create(nullptr, 1, RelayProtocol::kChannelCount, 0, 0);
    if (!host_) return;
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, RelayProtocol::kChannelCount, 0);
    if (!peer_) return;
    // A limit of 0 keeps ENet's default; the other two make a silent relay count as lost after
    // roughly 2 to 4 seconds.
    enet_peer_timeout(peer_, 0, 2000, 4000);
    ENetEvent event;
    const auto until = Clock::now() + std::chrono::seconds(3);
    bool up = false;
    while (!up && msLeft(until) > 0) {
        if (enet_host_service(host_, &event, 20) > 0) up = event.type == ENET_EVENT_TYPE_CONNECT;
    }
    if (!up) {
        enet_peer_reset(peer_);
        peer_ = nullptr;
        return;
    }
    if (id.empty()) return;
    sendControl(RelayProtocol::encodeHello({id, name}));
    for (const auto until2 = Clock::now() + std::chrono::seconds(3); !welcomed_ && peer_ && msLeft(until2) > 0;)
        poll(10);
}

RawRelayClient::~RawRelayClient() {
    if (peer_) {
        // The disconnect is only queued here, and the flush sends it before the host is destroyed.
        // Nothing waits for the relay's answer.
        enet_peer_disconnect(peer_, 0);
        enet_host_flush(host_);
    }
    if (host_) enet_host_destroy(host_);
}

void RawRelayClient::vanish() {
    // Destroying the host sends no disconnect. Clearing both pointers afterwards stops the
    // destructor from destroying it again and turns later sends and polls into no-ops.
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
}

bool RawRelayClient::waitMatched(int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (room == 0 && peer_ && msLeft(until) > 0) poll(10);
    return room != 0;
}

void RawRelayClient::sendControl(const std::vector<uint8_t>& bytes) {
    sendOn(RelayProtocol::kControlChannel, bytes, true);
}

void RawRelayClient::sendGame(const std::vector<uint8_t>& bytes, bool reliable) {
    sendOn(reliable ? RelayProtocol::kReliableChannel : RelayProtocol::kUnreliableChannel, bytes, reliable);
}

void RawRelayClient::sendOn(uint8_t channel, const std::vector<uint8_t>& bytes, bool reliable) {
    if (!peer_) return;
    ENetPacket* packet = enet_packet_create(bytes.empty() ? nullptr : bytes.data(), bytes.size(),
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    // ENet owns the packet once the send succeeds; after a failure it is still ours to destroy.
    if (enet_peer_send(peer_, channel, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host_);
}

void RawRelayClient::poll(int ms) {
    if (!host_) return;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    ENetEvent event;
    do {
        const int left = msLeft(until);
        // A negative remainder would turn into a huge unsigned wait, so it is clamped to 0.
        if (enet_host_service(host_, &event, left > 0 ? static_cast<uint32_t>(left) : 0) > 0) {
            handle(event);
            while (host_ && enet_host_check_events(host_, &event) > 0) handle(event);
        }
    } while (host_ && msLeft(until) > 0);
}

bool RawRelayClient::waitFor(uint8_t kind, Received& out, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The queue is searched before the deadline is checked, so messages from earlier polls,
        // and from the last one, still count. Other kinds stay queued in their order.
        for (auto it = received.begin(); it != received.end(); ++it) {
            if (!it->message.empty() && it->message[0] == kind) {
                out = *it;
                received.erase(it);
                return true;
            }
        }
        if (msLeft(until) <= 0 || !peer_) return false;
        poll(5);
    }
}

void RawRelayClient::handle(const ENetEvent& event) {
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        disconnected = true;
        peer_ = nullptr;
        return;
    }
    if (event.type != ENET_EVENT_TYPE_RECEIVE) return;
    const uint8_t* data = event.packet->data;
    const size_t size = event.packet->dataLength;
    if (event.channelID == RelayProtocol::kControlChannel && size > 0) {
        uint32_t id = 0;
        if (data[0] == RelayProtocol::kWelcome) welcomed_ = true;
        if (data[0] == RelayProtocol::kRefused) refused = true;
        if (RelayProtocol::decodeMatched(data, size, id, opponent)) {
            room = id;
            roomClosed = false;
        }
        // A close notice for a room other than the current one is ignored.
        if (RelayProtocol::decodeRoomClosed(data, size, id) && id == room) roomClosed = true;
    } else if (event.channelID != RelayProtocol::kControlChannel) {
        Received r;
        const uint8_t* message = nullptr;
        size_t messageSize = 0;
        if (RelayProtocol::splitForwarded(data, size, r.sender, message, messageSize)) {
            r.message.assign(message, message + messageSize);
            r.reliable = event.channelID == RelayProtocol::kReliableChannel;
            received.push_back(std::move(r));
        }
    }
    enet_packet_destroy(event.packet);
}
