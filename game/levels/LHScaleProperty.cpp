/*
 * Scales a node by blending the sizes that two key frames hold for its uuid, width for x and
 * height for y. With no value in the earlier frame the node keeps its scale.
 */
#include "game/levels/LHScaleProperty.h"

#include "engine/scene/Node.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHScaleFrame.h"

bool LHScaleProperty::initWithDictionary(LHDictionary* dict, LHAnimation* animation) {
    if (!LHAnimationProperty::initWithDictionary(dict, animation)) return false;
    readFrames<LHScaleFrame>(dict);
    return true;
}

bool LHScaleProperty::frameHasValueFor(LHFrame* frame, const std::string& uuid) const {
    return static_cast<LHScaleFrame*>(frame)->scaleForUUID(uuid) != nullptr;
}

void LHScaleProperty::applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) {
    LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(target);
    if (!p || !previous) return;
    const std::string& uuid = p->getUuid();
    const auto* a = static_cast<LHScaleFrame*>(previous)->scaleForUUID(uuid);
    if (!a) return;
    eng::Size v = *a;
    if (const eng::Size* b = next ? static_cast<LHScaleFrame*>(next)->scaleForUUID(uuid) : nullptr) {
        // Each axis is blended on its own: from (1, 2) to (2, 4) at u 0.25 gives (1.25, 2.5).
        // Without a later value the earlier one holds.
        v = eng::Size(a->width + (b->width - a->width) * u, a->height + (b->height - a->height) * u);
    }
    target->setScaleX(v.width);
    target->setScaleY(v.height);
}
