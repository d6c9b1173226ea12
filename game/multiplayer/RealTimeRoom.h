// RealTimeRoom: a room of the room service as the game sees it, a plain value. A quick-match
// room is AutoMatching (no id, only the local player) until the relay pairs it, then Active
// with both participants, and Deleted once either side has left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RealTimeRoom {
    enum class Status { Invalid, AutoMatching, Active, Deleted };
    struct Participant {
        std::string id;    // player id, stamped by the relay on everything this player sends
        std::string name;  // display name
    };

    Status status = Status::Invalid;
    uint32_t id = 0;  // the relay's room number (0 until matched)
    std::vector<Participant> participants;

    bool valid() const { return status != Status::Invalid; }
};
