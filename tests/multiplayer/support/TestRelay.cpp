/*
 * Starts the relay on the loopback address and takes the port it actually got from the end of the
 * line it prints when listening.
 */
#include "support/TestRelay.h"

#include <cstdlib>
#include <string>

TestRelay::TestRelay(uint16_t port) {
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{DRIFT_RELAY_PATH, "--port", std::to_string(port), "--bind", "127.0.0.1"});
    std::string line;
    if (!process_->started() || !process_->waitForLine("driftrelay: listening on ", line, 10000)) return;
    port_ = static_cast<uint16_t>(std::strtoul(line.substr(line.rfind(':') + 1).c_str(), nullptr, 10));
}
