/*
 * Runs one ENet host that pairs waiting peers and copies game messages between them. serviceOnce()
 * drains ENet events into handle(), which passes control packets to onControl() and the rest to
 * onGameMessage(); matchWaiting() then pairs the queue and a flush sends the results. A peer goes
 * from Connected to Ready by its hello, to Queued by a quick match and to InRoom once paired.
 * peers_ owns that state, while byId_ and the opponent fields hold bare peer pointers that
 * forget() has to clear. start() must succeed before serviceOnce() is called.
 */
#include "relay/RelayServer.h"

#include <cstdio>

namespace {

// ENet copies the bytes, so the vector may be a temporary. The caller owns the packet until
// enet_peer_send() accepts it.
ENetPacket* packetOf(const std::vector<uint8_t>& bytes, bool reliable) {
    return enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
}

}  // namespace

RelayServer::RelayServer(RelayConfig config) : config_(std::move(config)) {}

RelayServer::~RelayServer() {
    // Null when start() was not called or could not bind.
    if (host_) enet_host_destroy(host_);
}

bool RelayServer::start(std::string& error) {
    ENetAddress address;
    // A literal IP address is tried first; only if that fails is the text looked up as a host
    // name.
    if (enet_address_set_host_ip(&address, config_.bindAddress.c_str()) != 0 &&
        enet_address_set_host(&address, config_.bindAddress.c_str()) != 0) {
        error = "cannot resolve bind address '" + config_.bindAddress + "'";
        return false;
    }
    address.port = config_.port;
    host_ = enet_host_create(&address, config_.maxPeers, RelayProtocol::kChannelCount, 0, 0);
    if (!host_) {
        error = "cannot bind " + config_.bindAddress + ":" + std::to_string(config_.port);
        return false;
    }
    // Nothing legitimate is bigger; ENet refuses larger packets before reassembling them.
    host_->maximumPacketSize = RelayProtocol::kMaxPacket;
    // kMaxPacket is 71 bytes, so one peer may hold at most 64 * 71 = 4544 bytes of received data
    // awaiting delivery.
    host_->maximumWaitingData = 64 * RelayProtocol::kMaxPacket;
    // Room for a burst from a thousand peers at once (the kernel may cap it lower).
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
    ENetAddress bound;
    // If the socket cannot report its address, the configured port is kept.
    port_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : config_.port;
    return true;
}

void RelayServer::serviceOnce(uint32_t timeoutMs) {
    ENetEvent event;
    // Wait for the first event; then, without events, ENet reads up to 256 waiting datagrams
    // a round and queues what they bring, instead of stopping at the first one (each stop
    // costs a pass over every peer).
    if (enet_host_service(host_, &event, timeoutMs) > 0) handle(event);
    for (int round = 0; round < 16; ++round) {
        bool any = false;
        while (enet_host_check_events(host_, &event) > 0) {
            handle(event);
            any = true;
        }
        // Round 0 may be empty because the only event was handled above, while the socket still
        // holds datagrams, so it never ends the loop. The cap of 16 rounds lets matching and
        // sending go ahead under steady traffic.
        if (!any && round > 0) break;
        if (enet_host_service(host_, nullptr, 0) < 0) break;
    }
    // Runs after the batch, so peers that left during it are not paired.
    matchWaiting();
    enet_host_flush(host_);
}

void RelayServer::handle(const ENetEvent& event) {
    ENetPeer* peer = event.peer;
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        enet_peer_timeout(peer, 0, config_.timeoutMinimumMs, config_.timeoutMaximumMs);
        // Motion samples are forwarded as they come: ENet's throttle would drop them on a
        // mere jitter of the round trip, and the game already sends only what it needs.
        enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
        // ENet reuses its peer slots, and emplace() would keep an entry already stored under this
        // pointer.
        peers_.erase(peer);
        peers_.emplace(peer, Peer(config_));
        stats_.peers = peers_.size();
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        forget(peer);
        break;
    case ENET_EVENT_TYPE_RECEIVE: {
        auto it = peers_.find(peer);
        if (it != peers_.end()) {
            const ENetPacket* packet = event.packet;
            if (event.channelID == RelayProtocol::kControlChannel) {
                onControl(peer, it->second, packet->data, packet->dataLength);
            } else {
                onGameMessage(peer, it->second, event.channelID, packet->data, packet->dataLength);
            }
        }
        // The handlers read the packet in place, so it is freed only after them; packets from a
        // peer already forgotten are freed unread.
        enet_packet_destroy(event.packet);
        break;
    }
    case ENET_EVENT_TYPE_NONE:
        break;
    }
}

// refuse() erases the Peer that state refers to, so nothing here may touch state after calling it.
void RelayServer::onControl(ENetPeer* peer, Peer& state, const uint8_t* data, size_t size) {
    const uint8_t kind = size > 0 ? data[0] : 0;
    if (kind == RelayProtocol::kHello && state.state == State::Connected) {
        RelayProtocol::Player player;
        if (!RelayProtocol::decodeHello(data, size, player)) return refuse(peer, RelayProtocol::kBadMessage);
        // One connection per player id, so no one can be matched against (or speak as) a copy.
        if (byId_.count(player.id)) return refuse(peer, RelayProtocol::kIdInUse);
        state.player = std::move(player);
        state.state = State::Ready;
        // Uses the stored id, since player has been moved from.
        byId_[state.player.id] = peer;
        sendControl(peer, {RelayProtocol::kWelcome});
        return;
    }
    // Apart from the first hello, client messages are a single byte. An empty message or a second
    // full hello is refused here.
    if (size != 1) return refuse(peer, RelayProtocol::kBadMessage);
    if (state.state == State::Connected) return refuse(peer, RelayProtocol::kNoHello);
    if (kind == RelayProtocol::kQuickMatch) {
        // Asking again while queued or in a room starts a new search.
        if (state.state == State::InRoom) leaveRoom(state);
        // A peer that is already queued keeps its ticket and its place, and is just told again
        // that it is queued.
        if (state.state != State::Queued) {
            state.state = State::Queued;
            state.ticket = nextTicket_++;
            waiting_.push_back({peer, state.ticket});
        }
        sendControl(peer, {RelayProtocol::kQueued});
    } else if (kind == RelayProtocol::kLeave) {
        // The leaver gets no reply; only its opponent hears that the room closed.
        leaveRoom(state);
    } else {
        refuse(peer, RelayProtocol::kBadMessage);
    }
}

void RelayServer::onGameMessage(ENetPeer* peer, Peer& state, uint8_t channel, const uint8_t* data, size_t size) {
    const bool reliable = channel == RelayProtocol::kReliableChannel;
    if (size == 0 || size > RelayProtocol::kMaxGameMessage || state.state != State::InRoom ||
        (!reliable && channel != RelayProtocol::kUnreliableChannel)) {
        ++stats_.dropped;
        return;
    }
    const uint32_t now = enet_time_get();
    // With the default 90 a second, a peer that has used up its burst gets 9 tokens back after 100
    // ms.
    if (!state.limiter.take(now)) {
        ++stats_.dropped;
        // A new window opens with the first over-rate message at least a second after the last
        // window began. By default the 300th such message in one window drops the peer.
        if (now - state.floodWindowMs >= 1000) {
            state.floodWindowMs = now;
            state.floodCount = 0;
        }
        if (++state.floodCount >= config_.floodLimit) refuse(peer, RelayProtocol::kFlooding);
        return;
    }
    ENetPacket* packet = packetOf(RelayProtocol::stampSender(state.player.id, data, size), reliable);
    // On success ENet owns the packet; on failure it is still ours to free.
    if (enet_peer_send(state.opponent, channel, packet) != 0) {
        enet_packet_destroy(packet);
        ++stats_.dropped;
        return;
    }
    ++stats_.forwarded;
}

void RelayServer::matchWaiting() {
    // Entries of peers that left the queue since (new search, leave, disconnect) are stale.
    auto next = [this]() -> ENetPeer* {
        while (!waiting_.empty()) {
            const Ticket entry = waiting_.front();
            waiting_.pop_front();
            auto it = peers_.find(entry.peer);
            // The ticket tells a current entry from an older one of the same peer: after queue,
            // leave, queue the peer has two entries, and only the second number matches.
            if (it != peers_.end() && it->second.state == State::Queued && it->second.ticket == entry.ticket)
                return entry.peer;
        }
        return nullptr;
    };
    while (waiting_.size() >= 2) {
        ENetPeer* a = next();
        ENetPeer* b = next();
        if (!a || !b) {
            // The lone waiting peer goes back to the front with its old ticket, so it is first in
            // line next time.
            if (a) waiting_.push_front({a, peers_.at(a).ticket});
            return;
        }
        Peer& pa = peers_.at(a);
        Peer& pb = peers_.at(b);
        const uint32_t room = nextRoom_++;
        pa.state = pb.state = State::InRoom;
        pa.room = pb.room = room;
        pa.opponent = b;
        pb.opponent = a;
        sendControl(a, RelayProtocol::encodeMatched(room, pb.player));
        sendControl(b, RelayProtocol::encodeMatched(room, pa.player));
        ++stats_.roomsOpened;
        ++stats_.rooms;
    }
}

// Closes the room for both sides at once, so the room count drops only once; the opponent goes
// back to Ready, not into the queue. Does nothing for a peer that is neither queued nor in a room.
void RelayServer::leaveRoom(Peer& state) {
    if (state.state == State::Queued) state.state = State::Ready;  // its queue entry is skipped later
    if (state.state != State::InRoom) return;
    auto other = peers_.find(state.opponent);
    if (other != peers_.end() && other->second.room == state.room) {
        sendControl(state.opponent, RelayProtocol::encodeRoomClosed(state.room));
        other->second.state = State::Ready;
        other->second.room = 0;
        other->second.opponent = nullptr;
    }
    state.state = State::Ready;
    state.room = 0;
    state.opponent = nullptr;
    --stats_.rooms;
}

// Safe to call twice: after refuse() the later disconnect event finds no entry and returns.
void RelayServer::forget(ENetPeer* peer) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    // Must come before the erase, as it needs the peer's room and opponent.
    leaveRoom(it->second);
    auto id = byId_.find(it->second.player.id);
    // A peer refused for a duplicate id never stored that id, so the first holder's entry stays.
    if (id != byId_.end() && id->second == peer) byId_.erase(id);
    peers_.erase(it);
    stats_.peers = peers_.size();
}

void RelayServer::refuse(ENetPeer* peer, RelayProtocol::Refusal reason) {
    std::fprintf(stderr, "driftrelay: dropping peer %s (reason %d)\n",
                 peers_.count(peer) && !peers_.at(peer).player.id.empty() ? peers_.at(peer).player.id.c_str() : "?",
                 static_cast<int>(reason));
    // The refusal is queued before the disconnect, which waits for outgoing packets.
    sendControl(peer, {RelayProtocol::kRefused, reason});
    ++stats_.peersDropped;
    forget(peer);
    // Sends the refusal first; anything more the peer says is no longer read.
    enet_peer_disconnect_later(peer, 0);
}

void RelayServer::sendControl(ENetPeer* peer, const std::vector<uint8_t>& message) {
    if (!peer || message.empty()) return;
    ENetPacket* packet = packetOf(message, true);
    if (enet_peer_send(peer, RelayProtocol::kControlChannel, packet) != 0) enet_packet_destroy(packet);
}
