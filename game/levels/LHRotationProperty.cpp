/*
 * Turns a node by blending the angles that two key frames hold for its uuid. With no value in the
 * earlier frame the node is left alone.
 */
#include "game/levels/LHRotationProperty.h"

#include <cmath>

#include "engine/scene/Node.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHRotationFrame.h"

bool LHRotationProperty::initWithDictionary(LHDictionary* dict, LHAnimation* animation) {
    if (!LHAnimationProperty::initWithDictionary(dict, animation)) return false;
    readFrames<LHRotationFrame>(dict);
    return true;
}

bool LHRotationProperty::frameHasValueFor(LHFrame* frame, const std::string& uuid) const {
    return static_cast<LHRotationFrame*>(frame)->rotationForUUID(uuid) != nullptr;
}

void LHRotationProperty::applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) {
    LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(target);
    if (!p || !previous) return;
    const std::string& uuid = p->getUuid();
    const auto* a = static_cast<LHRotationFrame*>(previous)->rotationForUUID(uuid);
    if (!a) return;
    float v = *a;
    if (const float* b = next ? static_cast<LHRotationFrame*>(next)->rotationForUUID(uuid) : nullptr) {
        // Wraps the difference into -180 up to but not including 180, so the node turns the short
        // way. From 350 to 10 the raw -340 becomes 200, then 20; at u 0.5 the angle is 360.
        const float d = std::fmod(std::fmod(*b - *a, 360.0f) + 540.0f, 360.0f) - 180.0f;
        v = *a + d * u;
    }
    target->setRotation(v);
}
