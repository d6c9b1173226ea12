// Skeleton: one pose of a SkeletonData: every bone's local values and world transform
// (in the skeleton's space, y up, before the node's own transform) and every slot's colour
// and attachment. Animations are applied over the setup pose at a time in seconds.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/skeleton/SkeletonData.h"

namespace eng {

class Skeleton {
public:
    struct Bone {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
        AffineTransform world;
    };
    struct Slot {
        Color4B color{255, 255, 255, 255};
        int attachment = -1;
    };

    // data must outlive the skeleton.
    explicit Skeleton(const SkeletonData* data);

    void setToSetupPose();
    // Sets what the animation keys at time (seconds, clamped to the keyed range).
    void apply(const SkeletonData::Animation& animation, float time);
    // World transforms from the local values, parents first.
    void updateWorldTransform();

    const std::vector<Bone>& getBones() const { return bones_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    const SkeletonData* getData() const { return data_; }

    // Local transform of a bone or an attachment: translate, rotate (degrees CCW), scale.
    static AffineTransform localTransform(float x, float y, float rotation, float scaleX, float scaleY);

private:
    const SkeletonData* data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
};

}  // namespace eng
