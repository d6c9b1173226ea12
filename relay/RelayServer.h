// RelayServer: one ENet host that pairs waiting players two by two and forwards game
// messages between the two sides of each room, stamping the sender's id on every one.
// Single-threaded: everything happens inside serviceOnce().
//
// A peer is dropped (and its room closed) when it says anything malformed on the control
// channel or keeps flooding; a game message that is empty, longer than the longest game
// message, sent outside a room or over the peer's rate is dropped and counted.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "relay/RateLimiter.h"
#include "relay/RelayProtocol.h"

struct RelayConfig {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = RelayProtocol::kDefaultPort;  // 0: any free port (see RelayServer::port)
    size_t maxPeers = 4000;
    // Game messages per peer: 60 motion samples a second plus the rare reliable ones fit.
    double messagesPerSecond = 90.0;
    double burst = 90.0;
    // A peer that goes over its rate this many times within one second is disconnected.
    int floodLimit = 300;
    // How soon a peer that went silent counts as gone.
    uint32_t timeoutMinimumMs = 2000;
    uint32_t timeoutMaximumMs = 4000;
};

class RelayServer {
public:
    struct Stats {
        uint64_t forwarded = 0;
        uint64_t dropped = 0;  // game messages not forwarded
        uint64_t roomsOpened = 0;
        uint64_t peersDropped = 0;  // disconnected for malformed control messages or flooding
        size_t rooms = 0;
        size_t peers = 0;
    };

    explicit RelayServer(RelayConfig config);
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Binds the socket; false with `error` set when it cannot.
    bool start(std::string& error);
    // The bound port (the chosen one when the config asked for 0).
    uint16_t port() const { return port_; }
    // Waits up to timeoutMs for traffic, then handles everything that has arrived.
    void serviceOnce(uint32_t timeoutMs);
    const Stats& stats() const { return stats_; }

private:
    enum class State { Connected, Ready, Queued, InRoom };
    struct Peer {
        State state = State::Connected;
        RelayProtocol::Player player;
        uint32_t room = 0;
        uint64_t ticket = 0;  // of its place in the queue
        ENetPeer* opponent = nullptr;
        RateLimiter limiter;
        uint32_t floodWindowMs = 0;
        int floodCount = 0;
        explicit Peer(const RelayConfig& c) : limiter(c.messagesPerSecond, c.burst) {}
    };

    struct Ticket {
        ENetPeer* peer;
        uint64_t ticket;
    };

    void handle(const ENetEvent& event);
    void onControl(ENetPeer* peer, Peer& state, const uint8_t* data, size_t size);
    void onGameMessage(ENetPeer* peer, Peer& state, uint8_t channel, const uint8_t* data, size_t size);
    void matchWaiting();
    void leaveRoom(Peer& state);
    void forget(ENetPeer* peer);
    void refuse(ENetPeer* peer, RelayProtocol::Refusal reason);
    void sendControl(ENetPeer* peer, const std::vector<uint8_t>& message);

    RelayConfig config_;
    ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::unordered_map<ENetPeer*, Peer> peers_;
    std::unordered_map<std::string, ENetPeer*> byId_;
    std::deque<Ticket> waiting_;
    uint64_t nextTicket_ = 1;
    uint32_t nextRoom_ = 1;
    Stats stats_;
};
