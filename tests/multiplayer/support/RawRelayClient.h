// RawRelayClient: a relay client that says exactly what a test tells it to, malformed or
// not, on its own ENet host; the opponent (or attacker) the bridge meets in a test.
// poll() does all its network work, on the calling thread.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "relay/RelayProtocol.h"

class RawRelayClient {
public:
    struct Received {
        std::string sender;
        std::vector<uint8_t> message;
        bool reliable = false;
    };

    // Connects to 127.0.0.1:port (waits up to 3 s); with a non-empty id also says hello and
    // waits for the welcome.
    RawRelayClient(uint16_t port, const std::string& id, const std::string& name = "Raw");
    ~RawRelayClient();
    RawRelayClient(const RawRelayClient&) = delete;
    RawRelayClient& operator=(const RawRelayClient&) = delete;

    bool welcomed() const { return welcomed_; }
    bool connected() const { return peer_ != nullptr; }

    void quickMatch() { sendControl({RelayProtocol::kQuickMatch}); }
    void leave() { sendControl({RelayProtocol::kLeave}); }
    // Polls until matched; false after timeoutMs.
    bool waitMatched(int timeoutMs);
    void sendControl(const std::vector<uint8_t>& bytes);
    void sendGame(const std::vector<uint8_t>& bytes, bool reliable);
    void sendOn(uint8_t channel, const std::vector<uint8_t>& bytes, bool reliable);

    // Services the connection for about `ms` milliseconds (at least once).
    void poll(int ms);
    // Polls until a game message of `kind` came (returned and taken off the list).
    bool waitFor(uint8_t kind, Received& out, int timeoutMs);

    // Ends without a word to the relay: the host is torn down as a killed process would.
    void vanish();

    std::deque<Received> received;
    uint32_t room = 0;
    RelayProtocol::Player opponent;
    bool roomClosed = false;
    bool refused = false;
    bool disconnected = false;

private:
    void handle(const ENetEvent& event);

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool welcomed_ = false;
};
