// LHNodeTypeRegistry: "nodeType" name -> the function that makes that node. Each node class
// registers itself from its own .cpp (LH_REGISTER_NODE_TYPE), so a new type needs no edit
// elsewhere. The game library is linked whole (game/CMakeLists.txt) so that no registering
// object file is dropped by the linker.
#pragma once

#include <functional>
#include <string>
#include <vector>

class LHDictionary;
namespace eng {
class Node;
}

// Makes a node from its dictionary under parent; null on failure.
using LHNodeCreator = std::function<eng::Node*(LHDictionary* dict, eng::Node* parent)>;

class LHNodeTypeRegistry {
public:
    enum class Kind {
        Node,   // the factory returns the node it made
        Joint,  // made only inside a level scene, put on its late-loading list; the factory returns null
    };
    struct Entry {
        LHNodeCreator create;
        Kind kind = Kind::Node;
    };

    // Registers (or replaces) a type; returns true so that it can initialise a static.
    static bool registerNodeType(const std::string& nodeType, LHNodeCreator create, Kind kind = Kind::Node);
    // Null for an unknown type.
    static const Entry* find(const std::string& nodeType);
    static std::vector<std::string> registeredTypes();
};

#define LH_REGISTER_NODE_TYPE_KIND(nodeType, Class, kind)                                              \
    namespace {                                                                                        \
    [[maybe_unused]] const bool kRegistered_##Class = LHNodeTypeRegistry::registerNodeType(                             \
        nodeType, [](LHDictionary* d, eng::Node* p) -> eng::Node* { return Class::nodeWithDictionary(d, p); }, \
        kind);                                                                                         \
    }

// In the node class's .cpp: LH_REGISTER_NODE_TYPE("LHSprite", LHSprite)
#define LH_REGISTER_NODE_TYPE(nodeType, Class) LH_REGISTER_NODE_TYPE_KIND(nodeType, Class, LHNodeTypeRegistry::Kind::Node)
// Joint nodes: LH_REGISTER_JOINT_NODE_TYPE("LHWeldJoint", LHWeldJointNode)
#define LH_REGISTER_JOINT_NODE_TYPE(nodeType, Class) \
    LH_REGISTER_NODE_TYPE_KIND(nodeType, Class, LHNodeTypeRegistry::Kind::Joint)
