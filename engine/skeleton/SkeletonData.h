// SkeletonData: a skeleton file read and checked (format in content/FORMATS.md,
// "Skeleton"): bones parent-first, slots in draw order, region attachments resolved against
// the atlas, and animations as keyed timelines. Everything is scaled on reading.
// Immutable once made; poses live in Skeleton.
#pragma once

#include <rapidjson/fwd.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/skeleton/SkeletonAtlas.h"

namespace eng {

class SkeletonData : public Ref {
public:
    static constexpr size_t kMaxBones = 256;
    static constexpr size_t kMaxSlots = 256;
    static constexpr size_t kMaxKeys = 10000;
    static constexpr size_t kMaxAnimations = 1024;
    static constexpr float kMaxCoordinate = 100000.0f;
    static constexpr float kMaxSize = 16384.0f;

    struct Bone {
        std::string name;
        int parent = -1;  // index of an earlier bone; -1 for the root
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;  // degrees CCW
    };
    struct Attachment {
        std::string name;
        const SkeletonAtlas::Region* region = nullptr;  // owned by the atlas
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    };
    struct Slot {
        std::string name;
        int bone = 0;
        int attachment = -1;  // setup attachment: index into attachments, -1 none
        Color4B color{255, 255, 255, 255};
        std::vector<Attachment> attachments;
        int findAttachment(const std::string& name) const;
    };
    struct Key {
        float time = 0;
        float value[4] = {0, 0, 0, 0};  // angle; x, y; r, g, b, a (0…255)
        int attachment = -1;            // attachment timelines
        bool stepped = false;
    };
    struct Timeline {
        enum class Kind { Rotate, Translate, Scale, Color, Attachment };
        Kind kind = Kind::Rotate;
        int target = 0;  // bone or slot index
        std::vector<Key> keys;
    };
    struct Animation {
        std::string name;
        float duration = 0;  // seconds: the last key's time
        std::vector<Timeline> timelines;
    };

    // Parses json against the atlas (retained). Null, with error set to a one-line reason,
    // for anything malformed or out of range.
    static SkeletonData* create(const std::string& json, SkeletonAtlas* atlas, float scale, std::string* error);
    ~SkeletonData() override;

    const std::vector<Bone>& getBones() const { return bones_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    const Animation* findAnimation(const std::string& name) const;
    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    size_t getAnimationCount() const { return animations_.size(); }
    const std::vector<Animation>& getAnimations() const { return animations_; }
    SkeletonAtlas* getAtlas() const { return atlas_; }

private:
    SkeletonData() = default;
    // The file section by section, in this order; each part fails with error set.
    bool parse(const std::string& json, float scale, std::string* error);
    bool parseBones(const rapidjson::Value& doc, float scale, std::string* error);
    // setupAttachments: each slot's setup attachment name ("" none), resolved by parseAttachments.
    bool parseSlots(const rapidjson::Value& doc, std::vector<std::string>& setupAttachments, std::string* error);
    bool parseAttachments(const rapidjson::Value& doc, const std::vector<std::string>& setupAttachments, float scale,
                          std::string* error);
    bool parseAttachment(Slot& slot, const std::string& name, const rapidjson::Value& value, float scale,
                         std::string* error);
    bool parseAnimations(const rapidjson::Value& doc, float scale, std::string* error);
    // The timelines of one bone or slot of an animation; where names the animation in messages.
    bool parseTimelines(Animation& animation, const std::string& where, const std::string& targetName, bool forBones,
                        const rapidjson::Value& timelines, float scale, std::string* error);
    bool parseKeyValue(const Timeline& timeline, const rapidjson::Value& key, const std::string& at, float scale,
                       Key& out, std::string* error) const;

    SkeletonAtlas* atlas_ = nullptr;  // retained
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Animation> animations_;
    std::unordered_map<std::string, int> boneIndex_, slotIndex_, animationIndex_;
};

}  // namespace eng
