/*
 * Loads a track of sprite-frame key frames and shows the current one on the target sprite, looked
 * up by name in the shared frame cache.
 */
#include "game/levels/LHSpriteFrameProperty.h"

#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHSpriteFrame.h"

bool LHSpriteFrameProperty::initWithDictionary(LHDictionary* dict, LHAnimation* animation) {
    if (!LHAnimationProperty::initWithDictionary(dict, animation)) return false;
    readFrames<LHSpriteFrame>(dict);
    return true;
}

void LHSpriteFrameProperty::applyFrames(eng::Node* target, LHFrame* previous, LHFrame*, float) {
    LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(target);
    auto* sprite = dynamic_cast<eng::Sprite*>(target);
    // Only the previous key frame counts, since names cannot be blended; without one the sprite
    // stays as it is.
    if (!p || !p->isSprite() || !sprite || !previous) return;
    if (animation()->animating()) {
        if (previous->oneShotDone()) return;
        // Marked before the lookup, so a name missing from the cache is not looked up again during
        // this play.
        previous->setOneShotDone(true);
    }
    // A frame name the cache lacks leaves the frame shown.
    const std::string& name = static_cast<LHSpriteFrame*>(previous)->spriteFrameName();
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->findSpriteFrame(name)) sprite->setSpriteFrame(frame);
}
