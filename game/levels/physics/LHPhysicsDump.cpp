/*
 * Adds a node's body type and fixture count to the level dump by handing bodyMember to LHLevelDump
 * from a static initialiser.
 */
#include "game/levels/physics/LHPhysicsDump.h"

#include "game/levels/LHLevelDump.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

namespace {

[[maybe_unused]] const bool kRegistered = (LHLevelDump::setExtra(&LHPhysicsDump::bodyMember), true);

}  // namespace

std::string LHPhysicsDump::bodyMember(eng::Node* node) {
    b2Body* body = LHPhysicsProtocol::LHGetBox2dBody(node);
    if (!body) return std::string();
    const char* type = body->GetType() == b2_staticBody ? "static" : body->GetType() == b2_kinematicBody ? "kinematic"
                                                                                                        : "dynamic";
    int fixtures = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    // Only the member, without outer braces or comma: a static body with two fixtures gives
    // "body": {"type": "static", "fixtures": 2}.
    return std::string("\"body\": {\"type\": \"") + type + "\", \"fixtures\": " + std::to_string(fixtures) + "}";
}
