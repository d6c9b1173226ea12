// LHLevelDump: a built level tree as one JSON document, for the level viewer's --dump and
// for tests. Per level node: "type" (its "nodeType"), "name", "uuid", "tags", "position"
// ([x, y] points in the parent's space), "zOrder", "visible", "rotation" (degrees), "scale"
// [x, y], "opacity" (0-255), for animated nodes "animation" {"name", "time" (seconds),
// "active"} (the playing one, else the first), for cameras "camera" {"zoom", "following"
// (the followed node's name or null)}, and "children" (in child order).
// Children that are not level nodes are left out, as the searches leave them out.
#pragma once

#include <functional>
#include <string>

namespace eng {
class Node;
}

class LHLevelDump {
public:
    // Extra members of one node's object, written after the standard ones as
    // `"key": value` pairs joined by ", " (the physics code adds "body"); "" adds nothing.
    using Extra = std::function<std::string(eng::Node* node)>;

    static std::string toJson(eng::Node* root);
    // Replaces the extra writer (empty function: none).
    static void setExtra(Extra extra);
};
