/*
 * Loads position key frames and moves the target to the point blended between the two around the
 * current time. Without a previous frame holding the node's uuid, the node stays where it is.
 */
#include "game/levels/LHPositionProperty.h"

#include "engine/scene/Node.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHPositionFrame.h"

bool LHPositionProperty::initWithDictionary(LHDictionary* dict, LHAnimation* animation) {
    if (!LHAnimationProperty::initWithDictionary(dict, animation)) return false;
    readFrames<LHPositionFrame>(dict);
    return true;
}

bool LHPositionProperty::frameHasValueFor(LHFrame* frame, const std::string& uuid) const {
    return static_cast<LHPositionFrame*>(frame)->positionForUUID(uuid) != nullptr;
}

void LHPositionProperty::applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) {
    LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(target);
    if (!p || !previous) return;
    const std::string& uuid = p->getUuid();
    const auto* a = static_cast<LHPositionFrame*>(previous)->positionForUUID(uuid);
    if (!a) return;
    eng::Vec2 v = *a;
    const eng::Vec2* b = next ? static_cast<LHPositionFrame*>(next)->positionForUUID(uuid) : nullptr;
    // Without a next value the previous point holds.
    if (b) v = v + (*b - v) * u;
    // Flipped once, after blending in the frames' own y-down space: y 10 and 30 at u 0.5 blend to
    // 20, and -20 goes to convertFramePosition.
    v.y = -v.y;
    target->setPosition(animation()->convertFramePosition(v, target));
}
