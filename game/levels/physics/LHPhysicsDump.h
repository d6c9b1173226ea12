// LHPhysicsDump: the "body" member of the level dump (LHLevelDump) for a node that has a
// body: {"type": "static" | "kinematic" | "dynamic", "fixtures": count}. Registered with
// the dump when the game library loads.
#pragma once

#include <string>

namespace eng {
class Node;
}

class LHPhysicsDump {
public:
    // "" when the node has no body.
    static std::string bodyMember(eng::Node* node);
};
