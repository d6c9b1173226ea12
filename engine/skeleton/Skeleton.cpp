/*
 * Turns setup values and keyed animations into one pose: local bone values, slot colours and
 * attachments, and bone world matrices. The order matters: setToSetupPose clears what an earlier
 * pose left, apply runs once per animation, and updateWorldTransform then rebuilds the matrices,
 * which show the old pose until it runs. The constructor sizes both arrays from the SkeletonData,
 * so an index means the same bone or slot in either place.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

using Key = SkeletonData::Key;

// The keys around time and how far between them (0 when holding a key).
void sample(const std::vector<Key>& keys, float time, const Key*& from, const Key*& to, float& t) {
    // Needs at least one key, in ascending time order. Handling both ends here means the search
    // below has a key on each side of time.
    if (time <= keys.front().time || keys.size() == 1) {
        from = to = &keys.front();
        t = 0.0f;
        return;
    }
    if (time >= keys.back().time) {
        from = to = &keys.back();
        t = 0.0f;
        return;
    }
    // First key after time.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float v, const Key& k) { return v < k.time; });
    to = &*next;
    // Keys at 0, 1 and 3 with time 2.5 give from = 1, to = 3 and t = 1.5 / 2 = 0.75.
    from = &*(next - 1);
    const float span = to->time - from->time;
    t = (from->stepped || span <= 0.0f) ? 0.0f : (time - from->time) / span;
    if (from->stepped) to = from;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

Skeleton::Skeleton(const SkeletonData* data) : data_(data) {
    bones_.resize(data->getBones().size());
    slots_.resize(data->getSlots().size());
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    const auto& bones = data_->getBones();
    for (size_t i = 0; i < bones.size(); ++i) {
        bones_[i].x = bones[i].x;
        bones_[i].y = bones[i].y;
        bones_[i].rotation = bones[i].rotation;
        bones_[i].scaleX = bones[i].scaleX;
        bones_[i].scaleY = bones[i].scaleY;
    }
    const auto& slots = data_->getSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        slots_[i].color = slots[i].color;
        slots_[i].attachment = slots[i].attachment;
    }
}

// Rotation and translation add to the setup value and scale multiplies it, while colour and
// attachment replace it. Setup rotation 30 with keys 0 and 40 at t = 0.25 gives 40. Since the base
// is the setup value, not the current one, a later call overwrites an earlier one where both key
// the same property. Properties without a timeline are left untouched.
void Skeleton::apply(const SkeletonData::Animation& animation, float time) {
    using Kind = SkeletonData::Timeline::Kind;
    const auto& setupBones = data_->getBones();
    for (const SkeletonData::Timeline& timeline : animation.timelines) {
        const Key* a = nullptr;
        const Key* b = nullptr;
        float t = 0.0f;
        sample(timeline.keys, time, a, b, t);
        const size_t i = static_cast<size_t>(timeline.target);
        switch (timeline.kind) {
            case Kind::Rotate: bones_[i].rotation = setupBones[i].rotation + lerp(a->value[0], b->value[0], t); break;
            case Kind::Translate:
                bones_[i].x = setupBones[i].x + lerp(a->value[0], b->value[0], t);
                bones_[i].y = setupBones[i].y + lerp(a->value[1], b->value[1], t);
                break;
            case Kind::Scale:
                bones_[i].scaleX = setupBones[i].scaleX * lerp(a->value[0], b->value[0], t);
                bones_[i].scaleY = setupBones[i].scaleY * lerp(a->value[1], b->value[1], t);
                break;
            case Kind::Color: {
                auto channel = [&](int c) {
                    // Clamped before the cast, since key values outside 0..255 would wrap in a
                    // byte.
                    return static_cast<uint8_t>(std::lround(std::clamp(lerp(a->value[c], b->value[c], t), 0.0f, 255.0f)));
                };
                slots_[i].color = Color4B(channel(0), channel(1), channel(2), channel(3));
                break;
            }
            // Attachments cannot be blended, so the earlier key's index holds until the next key
            // is reached.
            case Kind::Attachment: slots_[i].attachment = a->attachment; break;
        }
    }
}

// Scale acts before rotation: with rotation 90 and scaleX 2, a is about 0 and b is 2, so the x
// axis points up at double length.
AffineTransform Skeleton::localTransform(float x, float y, float rotation, float scaleX, float scaleY) {
    const float r = degreesToRadians(rotation);
    const float c = std::cos(r), s = std::sin(r);
    AffineTransform m;
    m.a = c * scaleX;
    m.b = s * scaleX;
    m.c = -s * scaleY;
    m.d = c * scaleY;
    m.tx = x;
    m.ty = y;
    return m;
}

void Skeleton::updateWorldTransform() {
    const auto& bones = data_->getBones();
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& bone = bones_[i];
        const AffineTransform local = localTransform(bone.x, bone.y, bone.rotation, bone.scaleX, bone.scaleY);
        // The parent's matrix must already be this pose's, so a parent needs a lower index than
        // its children; a negative parent marks a root.
        bone.world = bones[i].parent < 0 ? local : local.then(bones_[static_cast<size_t>(bones[i].parent)].world);
    }
}

}  // namespace eng
