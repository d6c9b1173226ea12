/*
 * Poses a whole skeleton from one track: the target must be a root bone, and the values for it and
 * the bones of its tree are looked up by name instead of uuid. With one usable frame the pose is
 * copied; with two, each bone is blended between them.
 */
#include "game/levels/LHRootBoneProperty.h"

#include <cmath>
#include <vector>

#include "game/levels/LHAnimation.h"
#include "game/levels/LHBoneFrame.h"
#include "game/levels/nodes/LHBone.h"

namespace {

constexpr const char* kRootBone = "__rootBone__";

// Turns the shorter way: 350 to 10 gives d = 20, so u 0.5 yields 360, which is not wrapped. The
// added 540 keeps the outer fmod's input positive; d lies in [-180, 180), so a half turn goes
// backwards.
float blendAngle(float a, float b, float u) {
    const float d = std::fmod(std::fmod(b - a, 360.0f) + 540.0f, 360.0f) - 180.0f;
    return a + d * u;
}

}  // namespace

bool LHRootBoneProperty::initWithDictionary(LHDictionary* dict, LHAnimation* animation) {
    if (!LHAnimationProperty::initWithDictionary(dict, animation)) return false;
    readFrames<LHBoneFrame>(dict);
    return true;
}

void LHRootBoneProperty::applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) {
    auto* root = dynamic_cast<LHBone*>(target);
    if (!root || !root->isRoot() || !previous) return;
    auto* a = static_cast<LHBoneFrame*>(previous);
    auto* b = static_cast<LHBoneFrame*>(next);
    // The same frame on both sides means nothing to blend, so it is handled as a held pose.
    if (b == a) b = nullptr;
    LHAnimation* anim = animation();
    // Key frames store y growing downwards.
    auto place = [anim](LHBone* bone, const eng::Vec2& p) {
        bone->setPosition(anim->convertFramePosition(eng::Vec2(p.x, -p.y), bone));
    };
    std::vector<LHBone*> bones = root->getBoneTree();

    if (!b) {
        if (const LHBoneFrameInfo* r = a->boneFrameInfoForBoneNamed(kRootBone)) {
            place(root, r->position());
            root->setRotation(r->rotation());
        }
        for (LHBone* bone : bones) {
            const LHBoneFrameInfo* info = a->boneFrameInfoForBoneNamed(bone->getName());
            if (!info) continue;
            bone->setRotation(info->rotation());
            // Rigid bones take only the rotation; their position is left alone.
            if (!bone->isRigid()) place(bone, info->position());
        }
        return;
    }
    auto blend = [&](LHBone* bone, const LHBoneFrameInfo* x, const LHBoneFrameInfo* y, bool move) {
        bone->setRotation(blendAngle(x->rotation(), y->rotation(), u));
        if (move) place(bone, x->position() + (y->position() - x->position()) * u);
    };
    const LHBoneFrameInfo* r0 = a->boneFrameInfoForBoneNamed(kRootBone);
    const LHBoneFrameInfo* r1 = b->boneFrameInfoForBoneNamed(kRootBone);
    // The root is always moved, rigid or not.
    if (r0 && r1) blend(root, r0, r1, true);
    for (LHBone* bone : bones) {
        const LHBoneFrameInfo* x = a->boneFrameInfoForBoneNamed(bone->getName());
        const LHBoneFrameInfo* y = b->boneFrameInfoForBoneNamed(bone->getName());
        // A bone needs a value in both frames; with only one it keeps its current pose and does
        // not hold the previous value.
        if (x && y) blend(bone, x, y, !bone->isRigid());
    }
}
