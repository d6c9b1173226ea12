// multiplayer_peer: the second player of the multiplayer tests, a whole room bridge in a
// process of its own (so a test can kill it mid-match).
//   multiplayer_peer RELAY_PORT SAVE_DIR CAR
// Searches at once with loadout (CAR, 2, 3, 4, 5), paces 60 frames a second, prints
//   "ready <id> <name>", then "began host=<0|1> map=<n> opponent=<name> car=<n> skin=<n>"
// once matchStarted comes; from then on sends a motion sample every frame (x = frame number)
// and its count (the frame number / 60) every second, for at most 60 s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "game/multiplayer/GCBridge.h"
#include "game/multiplayer/StateManager.h"
#include "platform/PlayServicesPlugin.h"

namespace {

struct Listener : GCCallBack {
    bool began = false;
    void matchStarted() override { began = true; }
    void matchEnded() override {}
    void matchCancelled() override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: multiplayer_peer RELAY_PORT SAVE_DIR CAR\n");
        return 2;
    }
    eng::FileUtils::getInstance().setWritablePath(std::string(argv[2]) + "/");
    PlayServicesPlugin::getInstance()->setRelayAddress("127.0.0.1", static_cast<uint16_t>(std::atoi(argv[1])));
    eng::Director* director = eng::Director::getInstance();
    GCBridge* bridge = GCBridge::getInstance();
    Listener listener;
    bridge->setListener(&listener);
    bridge->setCar(std::atoi(argv[3]), 2, 3, 4, 5);
    bridge->findPlayer();

    bool toldReady = false;
    bool toldBegan = false;
    auto next = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 60 * 60; ++frame) {
        director->mainLoop(1.0f / 60.0f);
        if (!toldReady && !StateManager::PlayerID.empty()) {
            std::printf("ready %s %s\n", StateManager::PlayerID.c_str(), StateManager::PlayerName.c_str());
            std::fflush(stdout);
            toldReady = true;
        }
        if (listener.began && !toldBegan) {
            std::printf("began host=%d map=%d opponent=%s car=%d skin=%d\n", bridge->getIsHost() ? 1 : 0,
                        bridge->getAgreedMap(), bridge->getPlayer2Name().c_str(), bridge->getPlayer2Car(),
                        bridge->getPlayer2Skin());
            std::fflush(stdout);
            toldBegan = true;
        }
        if (toldBegan) {
            bridge->sendMovePosition(static_cast<float>(frame), 2.5f, 90.0f, 0.0f, 1.0f, -1.0f, 0.5f, frame / 60.0f);
            if (frame % 60 == 0) bridge->setPlayerCoins(frame / 60);
        }
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    return 0;
}
