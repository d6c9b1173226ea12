/*
 * Gives the test process a temporary save folder and a live relay, and steps the director's main
 * loop by hand while raw clients poll between frames. The relay, its port and the folder are
 * static, so tests reach them without an instance, but only once SetUp() has filled them.
 */
#include "support/MultiplayerEnvironment.h"

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "platform/PlayServicesPlugin.h"

std::unique_ptr<TestRelay> MultiplayerEnvironment::relay_;
uint16_t MultiplayerEnvironment::port_ = 0;
std::string MultiplayerEnvironment::saveDir_;

namespace {

// Static initialisation runs this before main() can start the tests; googletest then owns the
// object and deletes it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new MultiplayerEnvironment());

void frame(std::initializer_list<RawRelayClient*> clients) {
    eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
    for (RawRelayClient* c : clients) c->poll(1);
    // With no client to spend time polling, the short sleep keeps the loop from spinning.
    if (clients.size() == 0) ::usleep(1000);
}

}  // namespace

void MultiplayerEnvironment::SetUp() {
    char dir[] = "/tmp/multiplayer-test-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    saveDir_ = std::string(dir) + "/";
    eng::FileUtils::getInstance().setWritablePath(saveDir_);
    relay_ = std::make_unique<TestRelay>();
    ASSERT_TRUE(relay_->ok()) << "driftrelay did not start";
    port_ = relay_->port();
    PlayServicesPlugin::getInstance()->setRelayAddress("127.0.0.1", port_);
}

void MultiplayerEnvironment::TearDown() {
    relay_.reset();
    std::error_code ec;
    std::filesystem::remove_all(saveDir_, ec);
}

void MultiplayerEnvironment::killRelay() { relay_->process().kill(SIGKILL); }

bool MultiplayerEnvironment::restartRelay() {
    // The new relay starts before the assignment destroys the old one, so killRelay() must already
    // have freed the port.
    relay_ = std::make_unique<TestRelay>(port_);
    return relay_->ok();
}

bool MultiplayerEnvironment::pump(const std::function<bool()>& done, int timeoutMs,
                                  std::initializer_list<RawRelayClient*> clients) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A condition that already holds returns true without running a frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        frame(clients);
    }
    return true;
}

void MultiplayerEnvironment::frames(int n, std::initializer_list<RawRelayClient*> clients) {
    for (int i = 0; i < n; ++i) frame(clients);
}
