// PlatformConfiguration: what the play-services plugin hands the game services at start:
// where the room relay listens (--relay HOST:PORT on the desktop).
#pragma once

#include <cstdint>
#include <string>

#include "relay/RelayProtocol.h"

struct PlatformConfiguration {
    std::string relayHost = "127.0.0.1";
    uint16_t relayPort = RelayProtocol::kDefaultPort;
};
