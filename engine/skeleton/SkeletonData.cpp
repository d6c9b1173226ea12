/*
 * Turns skeleton JSON into index-linked tables: create() checks its arguments, retains the atlas
 * and runs parse(), which reads bones, slots, attachments and animations in that order. The order
 * matters because each section names things from earlier ones, and those names are looked up and
 * stored as integer indices or region pointers. The first problem stops the chain: a message goes
 * out through Fail, false travels back up, and create() deletes the half-filled object. Lengths
 * and positions are multiplied by scale as they are read, while angles and scale factors are kept
 * as written.
 */
#include "engine/skeleton/SkeletonData.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

using Json = rapidjson::Value;

// Returns false after storing the message, so a parser can report and leave in one statement,
// "return fail(...)". A null error pointer drops the text but still fails.
struct Fail {
    std::string* error;
    bool operator()(const std::string& text) const {
        if (error) *error = text;
        return false;
    }
};

// A finite number member, or the default when absent; false for a wrong type or range.
bool number(const Json& object, const char* key, float fallback, float limit, float& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) {
        // The fallback skips the limit test, so a caller that passes a computed default has to
        // check the result itself, as parseAttachment does for width and height.
        out = fallback;
        return true;
    }
    if (!it->value.IsNumber()) return false;
    const double v = it->value.GetDouble();
    // The limit holds for both signs and is tested on the double before narrowing, so the cast to
    // float cannot overflow. On failure out keeps its old value. Callers that need a lower bound,
    // such as time or length, add it themselves.
    if (!std::isfinite(v) || std::fabs(v) > limit) return false;
    out = static_cast<float>(v);
    return true;
}

// Unlike number(), a missing member is a failure here, so callers test HasMember first when the
// text is optional. The length is passed along so that a zero character inside the text does not
// cut it short.
bool string(const Json& object, const char* key, std::string& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// Gives 0 to 15, or -1 for anything else; 'b' gives 1 + 10 = 11.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" (or "RRGGBB", opaque).
bool colour(const std::string& text, Color4B& out) {
    // Both accepted lengths are even, which is what makes reading text[i + 1] in the loop valid.
    if (text.size() != 8 && text.size() != 6) return false;
    // Alpha starts at 255, so six digits leave it opaque: "FF8000" gives 255, 128, 0, 255.
    uint8_t bytes[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = Color4B(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

// An absent colour means opaque white and succeeds; a member that is present but not a string
// fails, null included.
bool colourMember(const Json& object, const char* key, Color4B& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) {
        out = Color4B(255, 255, 255, 255);
        return true;
    }
    if (!it->value.IsString()) return false;
    return colour(std::string(it->value.GetString(), it->value.GetStringLength()), out);
}

// The value must already be known to be a string. Here it is used on member names, which JSON
// guarantees to be strings. The copy lets names outlive the parsed document.
std::string text(const Json& value) { return std::string(value.GetString(), value.GetStringLength()); }

// The timeline kind a name stands for under a bone or a slot; false for one we do not know.
bool timelineKind(const std::string& name, bool forBones, SkeletonData::Timeline::Kind& out) {
    using Kind = SkeletonData::Timeline::Kind;
    struct KindName {
        const char* name;
        bool forBones;
        Kind kind;
    };
    static const KindName kinds[] = {{"rotate", true, Kind::Rotate},    {"translate", true, Kind::Translate},
                                     {"scale", true, Kind::Scale},      {"color", false, Kind::Color},
                                     {"attachment", false, Kind::Attachment}};
    for (const KindName& k : kinds) {
        // The group has to match as well as the name, so "rotate" under a slot counts as unknown,
        // just like a misspelt name.
        if (k.forBones == forBones && name == k.name) {
            out = k.kind;
            return true;
        }
    }
    return false;
}

}  // namespace

// A linear search for an exact name. If the file repeats a name within a slot, the first entry
// wins. The index refers to this slot's own list and means nothing for another slot.
int SkeletonData::Slot::findAttachment(const std::string& attachmentName) const {
    for (size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].name == attachmentName) return static_cast<int>(i);
    return -1;
}

SkeletonData* SkeletonData::create(const std::string& json, SkeletonAtlas* atlas, float scale, std::string* error) {
    if (!atlas) {
        if (error) *error = "no atlas";
        return nullptr;
    }
    // The finite test also rejects NaN, which would pass both comparisons. With the upper bound,
    // the largest scaled coordinate is 100000 × 1000 = 1e8, far inside the range of float.
    if (!std::isfinite(scale) || scale <= 0.0f || scale > 1000.0f) {
        if (error) *error = "scale must be above 0 and at most 1000";
        return nullptr;
    }
    auto* data = new SkeletonData();
    data->atlas_ = atlas;
    // Retained before parsing so that the destructor's release is balanced on the failure path
    // too, where the object is deleted directly.
    atlas->retain();
    if (!data->parse(json, scale, error)) {
        delete data;
        return nullptr;
    }
    // Reached only after a complete parse, so a partly filled object is never handed out.
    data->autorelease();
    return data;
}

// The attachments hold bare pointers to regions owned by the atlas, so the reference has to last
// as long as this object.
SkeletonData::~SkeletonData() {
    if (atlas_) atlas_->release();
}

// The pointer leads into animations_, which does not change after create(), so it stays valid for
// as long as this object lives. An unknown name gives null.
const SkeletonData::Animation* SkeletonData::findAnimation(const std::string& name) const {
    auto it = animationIndex_.find(name);
    return it == animationIndex_.end() ? nullptr : &animations_[static_cast<size_t>(it->second)];
}

int SkeletonData::findBone(const std::string& name) const {
    auto it = boneIndex_.find(name);
    return it == boneIndex_.end() ? -1 : it->second;
}

int SkeletonData::findSlot(const std::string& name) const {
    auto it = slotIndex_.find(name);
    return it == slotIndex_.end() ? -1 : it->second;
}

bool SkeletonData::parse(const std::string& json, float scale, std::string* error) {
    const Fail fail{error};
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError())
        return fail(std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) + " at byte " +
                    std::to_string(doc.GetErrorOffset()));
    if (!doc.IsObject()) return fail("the root is not an object");
    // Runs parallel to slots_: entry i is the attachment name slot i asked for. The names wait
    // here because slots are read before the attachments they refer to.
    std::vector<std::string> setupAttachments;
    // The && chain stops at the first failing section, so a later one can rely on the tables
    // before it being complete.
    return parseBones(doc, scale, error) && parseSlots(doc, setupAttachments, error) &&
           parseAttachments(doc, setupAttachments, scale, error) && parseAnimations(doc, scale, error);
}

bool SkeletonData::parseBones(const rapidjson::Value& doc, float scale, std::string* error) {
    const Fail fail{error};
    auto bonesIt = doc.FindMember("bones");
    if (bonesIt == doc.MemberEnd() || !bonesIt->value.IsArray() || bonesIt->value.Empty())
        return fail("\"bones\" must be a non-empty array");
    if (bonesIt->value.Size() > kMaxBones) return fail("more than 256 bones");
    for (const Json& b : bonesIt->value.GetArray()) {
        if (!b.IsObject()) return fail("a bone is not an object");
        Bone bone;
        if (!string(b, "name", bone.name) || bone.name.empty()) return fail("a bone without a name");
        const std::string where = "bone \"" + bone.name + "\": ";
        // Names are the keys by which parents, slots and timelines find a bone, so a second bone
        // of the same name would make those references ambiguous.
        if (boneIndex_.count(bone.name)) return fail(where + "named twice");
        std::string parent;
        if (b.HasMember("parent")) {
            if (!string(b, "parent", parent)) return fail(where + "\"parent\" is not a text");
            // The bone itself is not registered until the end of the loop, so naming itself as
            // parent fails as well. For the first bone the index is empty and any parent is
            // refused, which makes bone 0 the root.
            auto p = boneIndex_.find(parent);
            // Parents come first, so a cycle can never be written down.
            if (p == boneIndex_.end()) return fail(where + "parent \"" + parent + "\" is not an earlier bone");
            bone.parent = p->second;
        } else if (!bones_.empty()) {
            // Together with the lookup above this gives exactly one root, at index 0, and parent <
            // own index for the rest. One forward pass can therefore handle parents before
            // children.
            return fail(where + "only the first bone may have no parent");
        }
        if (!number(b, "x", 0, kMaxCoordinate, bone.x) || !number(b, "y", 0, kMaxCoordinate, bone.y) ||
            !number(b, "rotation", 0, kMaxCoordinate, bone.rotation) ||
            !number(b, "scaleX", 1, kMaxCoordinate, bone.scaleX) || !number(b, "scaleY", 1, kMaxCoordinate, bone.scaleY) ||
            !number(b, "length", 0, kMaxCoordinate, bone.length) || bone.length < 0)
            return fail(where + "a number is out of range or is not a number");
        // Limits were checked on the file's own numbers, before scaling. Rotation, scaleX and
        // scaleY do not depend on the unit of length and stay as they are.
        bone.x *= scale;
        bone.y *= scale;
        bone.length *= scale;
        // Must come before push_back: the current size is the index the bone is about to get.
        boneIndex_[bone.name] = static_cast<int>(bones_.size());
        bones_.push_back(bone);
    }
    return true;
}

bool SkeletonData::parseSlots(const rapidjson::Value& doc, std::vector<std::string>& setupAttachments,
                              std::string* error) {
    const Fail fail{error};
    auto it = doc.FindMember("slots");
    // Slots are optional. Both slots_ and setupAttachments then stay empty, so they still match in
    // length.
    if (it == doc.MemberEnd()) return true;
    if (!it->value.IsArray()) return fail("\"slots\" must be an array");
    if (it->value.Size() > kMaxSlots) return fail("more than 256 slots");
    for (const Json& s : it->value.GetArray()) {
        if (!s.IsObject()) return fail("a slot is not an object");
        Slot slot;
        if (!string(s, "name", slot.name) || slot.name.empty()) return fail("a slot without a name");
        const std::string where = "slot \"" + slot.name + "\": ";
        if (slotIndex_.count(slot.name)) return fail(where + "named twice");
        std::string boneName;
        if (!string(s, "bone", boneName) || findBone(boneName) < 0) return fail(where + "no such bone");
        slot.bone = findBone(boneName);
        std::string attachment;
        // A missing or null attachment leaves the name empty, which means the slot starts with
        // none. HasMember has to come first, since RapidJSON's operator[] requires the member to
        // exist.
        if (s.HasMember("attachment") && !s["attachment"].IsNull() && !string(s, "attachment", attachment))
            return fail(where + "\"attachment\" is not a text");
        if (!colourMember(s, "color", slot.color)) return fail(where + "\"color\" is not RRGGBBAA");
        slotIndex_[slot.name] = static_cast<int>(slots_.size());
        slots_.push_back(slot);
        // Pushed for slots without an attachment too, otherwise the later entries would shift onto
        // the wrong slots.
        setupAttachments.push_back(attachment);
    }
    return true;
}

bool SkeletonData::parseAttachments(const rapidjson::Value& doc, const std::vector<std::string>& setupAttachments,
                                    float scale, std::string* error) {
    const Fail fail{error};
    if (auto it = doc.FindMember("attachments"); it != doc.MemberEnd()) {
        if (!it->value.IsObject()) return fail("\"attachments\" must be an object");
        for (auto& perSlot : it->value.GetObject()) {
            const std::string slotName = text(perSlot.name);
            const int slotIndex = findSlot(slotName);
            if (slotIndex < 0) return fail("attachments for unknown slot \"" + slotName + "\"");
            if (!perSlot.value.IsObject()) return fail("attachments of slot \"" + slotName + "\" must be an object");
            for (auto& entry : perSlot.value.GetObject()) {
                // Passing a reference into slots_ is fine because the vector no longer grows at
                // this stage.
                if (!parseAttachment(slots_[static_cast<size_t>(slotIndex)], text(entry.name), entry.value, scale, error))
                    return false;
            }
        }
    }
    // The setup pose names attachments that must exist by now.
    for (size_t i = 0; i < slots_.size(); ++i) {
        // This loop runs even when the file has no "attachments" section, so a slot that names one
        // is still refused instead of silently starting empty.
        if (setupAttachments[i].empty()) continue;
        slots_[i].attachment = slots_[i].findAttachment(setupAttachments[i]);
        if (slots_[i].attachment < 0)
            return fail("slot \"" + slots_[i].name + "\": no attachment \"" + setupAttachments[i] + "\"");
    }
    return true;
}

bool SkeletonData::parseAttachment(Slot& slot, const std::string& name, const rapidjson::Value& o, float scale,
                                   std::string* error) {
    const Fail fail{error};
    Attachment a;
    a.name = name;
    const std::string where = "attachment \"" + a.name + "\" of slot \"" + slot.name + "\": ";
    if (!o.IsObject()) return fail(where + "not an object");
    // The attachment's own name doubles as the region name unless "region" overrides it, which
    // lets several attachments share one picture.
    std::string regionName = a.name;
    if (o.HasMember("region") && !string(o, "region", regionName)) return fail(where + "\"region\" is not a text");
    a.region = atlas_->findRegion(regionName);
    if (!a.region) return fail(where + "no region \"" + regionName + "\" in the atlas");
    // Width and height default to the region's size. With a region 64 wide, no "width" and a scale
    // of 0.5, the result is 64 × 0.5 = 32.
    if (!number(o, "x", 0, kMaxCoordinate, a.x) || !number(o, "y", 0, kMaxCoordinate, a.y) ||
        !number(o, "rotation", 0, kMaxCoordinate, a.rotation) || !number(o, "scaleX", 1, kMaxCoordinate, a.scaleX) ||
        !number(o, "scaleY", 1, kMaxCoordinate, a.scaleY) ||
        !number(o, "width", static_cast<float>(a.region->width), kMaxSize, a.width) ||
        !number(o, "height", static_cast<float>(a.region->height), kMaxSize, a.height))
        return fail(where + "a number is out of range or is not a number");
    // Needed after number(), which accepts zero and negative values and does not test the region's
    // size when that is the default.
    if (a.width <= 0 || a.height <= 0) return fail(where + "width and height must be above 0");
    a.x *= scale;
    a.y *= scale;
    a.width *= scale;
    a.height *= scale;
    slot.attachments.push_back(a);
    return true;
}

bool SkeletonData::parseAnimations(const rapidjson::Value& doc, float scale, std::string* error) {
    const Fail fail{error};
    auto animationsIt = doc.FindMember("animations");
    if (animationsIt == doc.MemberEnd()) return true;
    if (!animationsIt->value.IsObject()) return fail("\"animations\" must be an object");
    if (animationsIt->value.MemberCount() > kMaxAnimations) return fail("more than 1024 animations");
    for (auto& entry : animationsIt->value.GetObject()) {
        Animation animation;
        animation.name = text(entry.name);
        const std::string where = "animation \"" + animation.name + "\": ";
        if (!entry.value.IsObject()) return fail(where + "not an object");
        // Bone timelines come before slot timelines whatever their order in the file. Either group
        // may be absent, and other members of the animation are ignored.
        for (const char* group : {"bones", "slots"}) {
            auto g = entry.value.FindMember(group);
            if (g == entry.value.MemberEnd()) continue;
            if (!g->value.IsObject()) return fail(where + "\"" + group + "\" must be an object");
            const bool forBones = group[0] == 'b';
            for (auto& target : g->value.GetObject()) {
                if (!parseTimelines(animation, where, text(target.name), forBones, target.value, scale, error))
                    return false;
            }
        }
        // The name has to be indexed before the move below, which may leave animation.name empty.
        // If the file repeats a name, both animations stay in the list and lookup finds the later
        // one.
        animationIndex_[animation.name] = static_cast<int>(animations_.size());
        animations_.push_back(std::move(animation));
    }
    return true;
}

bool SkeletonData::parseTimelines(Animation& animation, const std::string& where, const std::string& targetName,
                                  bool forBones, const rapidjson::Value& timelines, float scale, std::string* error) {
    const Fail fail{error};
    const int index = forBones ? findBone(targetName) : findSlot(targetName);
    if (index < 0) return fail(where + "no " + (forBones ? "bone" : "slot") + " \"" + targetName + "\"");
    if (!timelines.IsObject()) return fail(where + "timelines of \"" + targetName + "\" must be an object");
    for (auto& tl : timelines.GetObject()) {
        const std::string kindName = text(tl.name);
        Timeline timeline;
        timeline.target = index;
        // Skipped before the keys are looked at, so an unknown timeline may hold any JSON without
        // causing a failure. It adds nothing to the duration either.
        if (!timelineKind(kindName, forBones, timeline.kind)) continue;  // unknown timelines are ignored
        const std::string at = where + kindName + " of \"" + targetName + "\": ";
        if (!tl.value.IsArray() || tl.value.Empty()) return fail(at + "keys must be a non-empty array");
        if (tl.value.Size() > kMaxKeys) return fail(at + "more than 10000 keys");
        float last = 0.0f;
        for (const Json& k : tl.value.GetArray()) {
            if (!k.IsObject()) return fail(at + "a key is not an object");
            Key key;
            // Equal times are allowed: 0, 0.5, 0.5 passes, while 0.5 followed by 0.4 fails. Code
            // that interpolates between two keys must expect a gap of zero. A key without "time"
            // counts as 0, so it fits only at the start.
            if (!number(k, "time", 0, kMaxCoordinate, key.time) || key.time < 0.0f || key.time < last)
                return fail(at + "times must be numbers >= 0 in order");
            last = key.time;
            // Only the text "stepped" has an effect; another text or a non-string curve leaves the
            // flag false and raises no error. This comes before parseKeyValue so that attachment
            // keys can force the flag on.
            if (auto c = k.FindMember("curve"); c != k.MemberEnd() && c->value.IsString())
                key.stepped = std::string(c->value.GetString()) == "stepped";
            if (!parseKeyValue(timeline, k, at, scale, key, error)) return false;
            timeline.keys.push_back(key);
        }
        // back() is valid because an empty key array was refused above, and it is the latest time
        // because the keys are in order. The animation lasts as long as its longest timeline.
        animation.duration = std::max(animation.duration, timeline.keys.back().time);
        animation.timelines.push_back(std::move(timeline));
    }
    return true;
}

// Fills the parts of key that suit the timeline's kind. Values may be written before ok is tested,
// which does no harm because the caller drops the key on failure.
bool SkeletonData::parseKeyValue(const Timeline& timeline, const rapidjson::Value& k, const std::string& at,
                                 float scale, Key& key, std::string* error) const {
    const Fail fail{error};
    bool ok = true;
    switch (timeline.kind) {
        case Timeline::Kind::Rotate: ok = number(k, "angle", 0, kMaxCoordinate, key.value[0]); break;
        // Offsets are lengths, so they are scaled like bone positions: x = 10 at a scale of 0.5 is
        // stored as 5. A missing axis means no offset.
        case Timeline::Kind::Translate:
            ok = number(k, "x", 0, kMaxCoordinate, key.value[0]) && number(k, "y", 0, kMaxCoordinate, key.value[1]);
            key.value[0] *= scale;
            key.value[1] *= scale;
            break;
        case Timeline::Kind::Scale:
            // Missing axes default to 1, the neutral factor, and the file scale is not applied,
            // since these are ratios.
            ok = number(k, "x", 1, kMaxCoordinate, key.value[0]) && number(k, "y", 1, kMaxCoordinate, key.value[1]);
            break;
        case Timeline::Kind::Color: {
            Color4B c;
            ok = colourMember(k, "color", c);
            // Channels are kept as 0 to 255 in float, not normalised to 0 to 1.
            key.value[0] = c.r;
            key.value[1] = c.g;
            key.value[2] = c.b;
            key.value[3] = c.a;
            break;
        }
        case Timeline::Kind::Attachment: {
            // Attachment indices cannot be blended, so these keys are stepped whatever "curve"
            // says.
            key.stepped = true;
            auto n = k.FindMember("name");
            // No name, or null, is valid and leaves key.attachment at -1, so the key shows
            // nothing.
            if (n == k.MemberEnd() || n->value.IsNull()) break;
            if (!n->value.IsString()) {
                ok = false;
                break;
            }
            // target is a slot index here, because timelineKind accepts "attachment" only under
            // slots. The name is resolved within that one slot, so attachments must have been
            // parsed before animations.
            key.attachment = slots_[static_cast<size_t>(timeline.target)].findAttachment(n->value.GetString());
            if (key.attachment < 0) return fail(at + "no attachment \"" + std::string(n->value.GetString()) + "\"");
            break;
        }
    }
    if (!ok) return fail(at + "a value is out of range or is not a number");
    return true;
}

}  // namespace eng
