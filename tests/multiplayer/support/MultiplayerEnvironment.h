// MultiplayerEnvironment: what every multiplayer test process shares. Before the room
// bridge is first made it points the save folder at a fresh temporary one and the relay
// address at a real driftrelay on a free port; pump() runs frames while raw clients poll.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "support/RawRelayClient.h"
#include "support/TestRelay.h"

class MultiplayerEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static TestRelay& relay() { return *relay_; }
    static uint16_t port() { return port_; }
    // Kills the relay at once; restartRelay() brings one back on the same port.
    static void killRelay();
    static bool restartRelay();
    static const std::string& saveDir() { return saveDir_; }

    // Runs one 1/60 s frame at a time (each also letting the raw clients poll) until `done`
    // or timeoutMs of wall time; true when `done` held.
    static bool pump(const std::function<bool()>& done, int timeoutMs,
                     std::initializer_list<RawRelayClient*> clients = {});
    // Frames for ms of wall time.
    static void run(int ms, std::initializer_list<RawRelayClient*> clients = {}) {
        pump([] { return false; }, ms, clients);
    }
    // Exactly n frames.
    static void frames(int n, std::initializer_list<RawRelayClient*> clients = {});

private:
    static std::unique_ptr<TestRelay> relay_;
    static uint16_t port_;
    static std::string saveDir_;
};
