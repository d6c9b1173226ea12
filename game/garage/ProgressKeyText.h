// ProgressKeyText: a progress key and value given as text (the desktop host's --set
// KEY=VALUE), typed by the progress table: the name must be one of its keys (a pattern key
// with its numbers filled in, "Carlevel-3-1"), the value must read as that key's type, and it
// is stored in that key's store.
#pragma once

#include <string>

#include "game/garage/PlayerProgress.h"

class ProgressKeyText {
public:
    // The table row whose key name matches name; null when none does.
    static const PlayerProgress::KeyInfo* find(const std::string& name);
    // False with error set when the key is unknown or the value does not fit its type.
    static bool check(const std::string& name, const std::string& value, std::string& error);
    // check(), then stores the value; false (nothing stored) when check() fails.
    static bool store(const std::string& name, const std::string& value, std::string& error);
};
