/*
 * Loads the local player from the save folder, or makes one. A stored identity counts only if it
 * passes the same id and name checks the relay protocol applies to a hello; otherwise a random one
 * is made, stored and returned.
 */
#include "platform/PlayerIdentity.h"

#include <cstdio>
#include <random>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"

RelayProtocol::Player PlayerIdentity::load() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string path = files.getWritablePath() + kFileName;
    RelayProtocol::Player player;
    if (files.isFileExist(path)) {
        const eng::ValueMap stored = files.getValueMapFromFile(path);
        auto id = stored.find("id");
        auto name = stored.find("name");
        if (id != stored.end() && name != stored.end()) {
            player.id = id->second.asString();
            player.name = name->second.asString();
        }
        // When either key is absent both fields are still empty, which fails these checks and
        // leads to a new identity.
        if (RelayProtocol::isValidId(player.id) && RelayProtocol::isValidName(player.name)) return player;
        eng::logTagged("PlayServices", "%s is not a player identity; making a new one", path.c_str());
    }
    // Not the game's seeded random sources: two installs started with one --seed still differ.
    std::random_device device;
    // Two 32-bit numbers at eight hex digits each make 16 characters, plus the terminating zero.
    char id[17];
    std::snprintf(id, sizeof id, "%08x%08x", device(), device());
    player.id = id;
    // An id starting 3fa9 gives "Driver 3fa9", 11 bytes.
    player.name = "Driver " + player.id.substr(0, 4);
    eng::ValueMap stored;
    stored["id"] = eng::Value(player.id);
    stored["name"] = eng::Value(player.name);
    if (!files.writeValueMapToFile(stored, path))
        eng::logTagged("PlayServices", "cannot store the player identity; it lasts for this launch only");
    return player;
}
