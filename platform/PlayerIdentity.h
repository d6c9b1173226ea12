// PlayerIdentity: the desktop sign-in's local player, a stable id and display name per
// install, kept in "PlayerIdentity.plist" in the save folder. A missing or broken file gets
// a fresh identity (written back); one that cannot be written lasts for this launch only.
// Main thread only.
#pragma once

#include "relay/RelayProtocol.h"

class PlayerIdentity {
public:
    static constexpr const char* kFileName = "PlayerIdentity.plist";

    // Reads (or makes and stores) the identity of the current save folder.
    static RelayProtocol::Player load();
};
