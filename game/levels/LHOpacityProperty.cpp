/*
 * Loads opacity key frames and writes the blended value for the target's uuid to the node. A node
 * without a value in the previous frame is left untouched, even when the next frame has one.
 */
#include "game/levels/LHOpacityProperty.h"

#include <cmath>
#include <cstdint>

#include "engine/scene/Node.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHOpacityFrame.h"

namespace {

// The value's whole part, cut to its low 8 bits; below 0 or not a number gives 0.
uint8_t opacityByte(float v) {
    // Written as a negated test so that NaN, which fails every comparison, also lands here.
    if (!(v >= 0) || !std::isfinite(v)) return 0;
    // Wraps instead of clamping: 300.7 gives 44 and 256 gives 0. fmod comes before the cast
    // because converting a float beyond unsigned's range is undefined.
    return static_cast<uint8_t>(static_cast<unsigned>(std::fmod(std::floor(v), 256.0f)));
}

}  // namespace

bool LHOpacityProperty::initWithDictionary(LHDictionary* dict, LHAnimation* animation) {
    if (!LHAnimationProperty::initWithDictionary(dict, animation)) return false;
    readFrames<LHOpacityFrame>(dict);
    return true;
}

bool LHOpacityProperty::frameHasValueFor(LHFrame* frame, const std::string& uuid) const {
    // The cast relies on this track's frames being the type given to readFrames.
    return static_cast<LHOpacityFrame*>(frame)->opacityForUUID(uuid) != nullptr;
}

void LHOpacityProperty::applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) {
    LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(target);
    if (!p || !previous) return;
    const std::string& uuid = p->getUuid();
    const auto* a = static_cast<LHOpacityFrame*>(previous)->opacityForUUID(uuid);
    if (!a) return;
    float v = *a;
    const float* b = next ? static_cast<LHOpacityFrame*>(next)->opacityForUUID(uuid) : nullptr;
    // With no next value the previous one holds; 0 to 255 at u 0.5 gives 127.5, stored as 127.
    if (b) v = *a + (*b - *a) * u;
    target->setOpacity(opacityByte(v));
}
