/*
 * Plays queued animations on tracks and draws the resulting pose. Each track is a deque whose
 * front entry is playing and whose other entries wait. Each update moves the front entries
 * forward, fires listeners and starts queued entries, then pose rebuilds the skeleton from the
 * front entries alone. draw reads that finished pose and changes nothing in it. Listeners run in
 * the middle of this and may change the tracks, so the code around them reads track state again
 * instead of keeping references.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/sprites/Texture2D.h"

namespace eng {

namespace {
// Loop events fired for one entry in one update, however far a huge step jumps.
constexpr int kMaxLoopEventsPerUpdate = 64;
}  // namespace

SkeletonAnimation* SkeletonAnimation::create(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    std::string error;
    // The atlas comes first because the skeleton data is built against it.
    SkeletonAtlas* atlas = SkeletonAtlas::createFromFile(atlasFile, &error);
    if (!atlas) {
        log("SkeletonAnimation: %s: %s", atlasFile.c_str(), error.c_str());
        return nullptr;
    }
    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(jsonFile);
    if (path.empty() || !files.isFileExist(path)) {
        log("SkeletonAnimation: %s: skeleton not found", jsonFile.c_str());
        return nullptr;
    }
    // The size is checked before the text is read, so an oversized file is never loaded into
    // memory.
    if (files.getFileSize(path) > kMaxJsonBytes) {
        log("SkeletonAnimation: %s: skeleton larger than 8 MB", jsonFile.c_str());
        return nullptr;
    }
    SkeletonData* data = SkeletonData::create(files.getStringFromFile(path), atlas, scale, &error);
    if (!data) {
        log("SkeletonAnimation: %s: %s", jsonFile.c_str(), error.c_str());
        return nullptr;
    }
    return createWithData(data);
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data) {
    if (!data) return nullptr;
    auto* node = new SkeletonAnimation(data);
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    // Scheduled here for update calls; onEnter repeats it.
    node->scheduleUpdate();
    node->autorelease();
    return node;
}

// Both members point at the same data: data_ holds the reference that keeps it alive for
// skeleton_, which takes none of its own.
SkeletonAnimation::SkeletonAnimation(SkeletonData* data) : data_(data), skeleton_(data) { data_->retain(); }

// Released before skeleton_ is destroyed, which works because destroying a Skeleton does not read
// its data.
SkeletonAnimation::~SkeletonAnimation() { data_->release(); }

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();  // again, in case a cleanup unscheduled it
}

// --- Tracks ---

const SkeletonData::Animation* SkeletonAnimation::lookUp(int trackIndex, const std::string& name) const {
    if (trackIndex < 0 || trackIndex >= kMaxTracks) {
        log("SkeletonAnimation: track %d out of range 0..%d", trackIndex, kMaxTracks - 1);
        return nullptr;
    }
    const SkeletonData::Animation* animation = data_->findAnimation(name);
    if (!animation) log("SkeletonAnimation: no animation \"%s\"", name.c_str());
    return animation;
}

// The name and index are checked before anything is cleared, so a failed call leaves the track
// playing as it was. On success the queued entries go too, and the new pose is set at once without
// waiting for an update.
bool SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    const SkeletonData::Animation* animation = lookUp(trackIndex, name);
    if (!animation) return false;
    // Asking for track 3 first also creates tracks 0 to 2; they stay empty and are skipped when
    // advancing and posing.
    if (tracks_.size() <= static_cast<size_t>(trackIndex)) tracks_.resize(static_cast<size_t>(trackIndex) + 1);
    auto& track = tracks_[static_cast<size_t>(trackIndex)];
    track.clear();
    TrackEntry entry;
    entry.animation = animation;
    entry.loop = loop;
    track.push_back(entry);
    startEntry(trackIndex);
    pose();
    return true;
}

bool SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    const SkeletonData::Animation* animation = lookUp(trackIndex, name);
    if (!animation) return false;
    if (tracks_.size() <= static_cast<size_t>(trackIndex)) tracks_.resize(static_cast<size_t>(trackIndex) + 1);
    auto& track = tracks_[static_cast<size_t>(trackIndex)];
    TrackEntry entry;
    entry.animation = animation;
    entry.loop = loop;
    // Negative, infinite and NaN delays become 0; a NaN would make every comparison with the start
    // time false.
    entry.delay = std::isfinite(delay) && delay > 0.0f ? delay : 0.0f;
    track.push_back(entry);
    // On an empty track the entry begins at once and its delay has no effect, because advance
    // reads the delay only of an entry waiting in second place.
    if (track.size() == 1) {
        startEntry(trackIndex);
        pose();
    }
    return true;
}

void SkeletonAnimation::clearTracks() {
    tracks_.clear();
    pose();
}

// The track is emptied, not erased, so higher tracks keep their indices. Bones and slots it alone
// keyed return to the setup pose.
void SkeletonAnimation::clearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return;
    tracks_[static_cast<size_t>(trackIndex)].clear();
    pose();
}

std::string SkeletonAnimation::getCurrentAnimationName(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return {};
    const auto& track = tracks_[static_cast<size_t>(trackIndex)];
    return track.empty() ? std::string() : track.front().animation->name;
}

// The time is not wrapped or clamped: a 2 second animation can report 5, whether it loops or holds
// its last pose.
float SkeletonAnimation::getTrackTime(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return 0.0f;
    const auto& track = tracks_[static_cast<size_t>(trackIndex)];
    return track.empty() ? 0.0f : track.front().time;
}

void SkeletonAnimation::startEntry(int trackIndex) {
    if (!startListener_) return;
    const std::string name = tracks_[static_cast<size_t>(trackIndex)].front().animation->name;
    // The extra reference keeps the node alive while the listener runs, even if the listener lets
    // go of it.
    retain();
    startListener_(trackIndex, name);
    release();
}

void SkeletonAnimation::update(float dt) {
    // Written as a negated comparison so that NaN is refused along with zero and negative steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    retain();  // listeners may remove the node
    const float step = dt * timeScale_;
    // The size is read again on each pass, since a listener may add tracks or clear them all.
    for (size_t i = 0; i < tracks_.size(); ++i) advance(static_cast<int>(i), step);
    pose();
    release();
}

void SkeletonAnimation::advance(int trackIndex, float dt) {
    // Listeners may change the tracks: re-read the track after every call.
    auto track = [this, trackIndex]() -> std::deque<TrackEntry>* {
        return static_cast<size_t>(trackIndex) < tracks_.size() ? &tracks_[static_cast<size_t>(trackIndex)] : nullptr;
    };
    if (!track() || track()->empty()) return;
    track()->front().time += dt;
    // One event per round; after a listener ran, everything is read afresh.
    for (int guard = 0; guard < 1000; ++guard) {
        auto* q = track();
        if (!q || q->empty()) return;
        TrackEntry& e = q->front();
        const SkeletonData::Animation* animation = e.animation;
        const float duration = animation->duration;
        if (e.loop && duration > 0.0f) {
            const double passes = std::floor(static_cast<double>(e.time) / duration);
            // Capped before the cast, because a tiny duration could give more passes than an int
            // can hold.
            const int target = passes > 1e9 ? 1000000000 : static_cast<int>(passes);
            // With duration 1, time 5.5 and loops at 2, the target is 5, so three rounds report 3,
            // 4 and 5.
            if (e.loops < target) {
                if (target - e.loops > kMaxLoopEventsPerUpdate) e.loops = target - 1;  // a huge step: report the last
                const int loops = ++e.loops;
                if (loopListener_) loopListener_(trackIndex, animation->name, loops);
                continue;
            }
        } else if (!e.loop && !e.completed && e.time >= duration) {
            // Set before the call so the next round does not report completion again. The entry
            // stays at the front, which is what holds its last pose.
            e.completed = true;
            if (completeListener_) completeListener_(trackIndex, animation->name);
            // The listener may have replaced this entry, so e and q must not be used after the
            // call.
            continue;
        }
        if (q->size() < 2) return;
        // The next entry starts once this one's first pass and the next one's delay are over.
        const float startAt = duration + (*q)[1].delay;
        if (e.time < startAt) return;
        const float leftover = e.time - startAt;
        q->pop_front();
        q->front().time = leftover;
        startEntry(trackIndex);
    }
}

// Always starts from the setup pose, so nothing remains of an animation that has stopped. World
// matrices are rebuilt once, after the last track.
void SkeletonAnimation::pose() {
    skeleton_.setToSetupPose();
    for (const auto& track : tracks_) {
        if (track.empty()) continue;
        const TrackEntry& e = track.front();
        const float duration = e.animation->duration;
        float time = e.time;
        // A looping 2 second animation at time 5 shows second 1, and at exactly 4 it shows second
        // 0. A zero duration takes the other branch, as fmod by zero gives NaN.
        if (e.loop && duration > 0.0f)
            time = std::fmod(time, duration);
        else
            time = std::min(time, duration);
        skeleton_.apply(*e.animation, time);
    }
    skeleton_.updateWorldTransform();
}

// The tracks are kept, so the next update poses the skeleton from them again.
void SkeletonAnimation::setToSetupPose() {
    skeleton_.setToSetupPose();
    skeleton_.updateWorldTransform();
}

// --- Pose access ---

bool SkeletonAnimation::getBoneWorldTransform(const std::string& bone, AffineTransform& out) const {
    const int index = data_->findBone(bone);
    if (index < 0) return false;
    out = skeleton_.getBones()[static_cast<size_t>(index)].world;
    return true;
}

bool SkeletonAnimation::getSlotColor(const std::string& slot, Color4B& out) const {
    const int index = data_->findSlot(slot);
    if (index < 0) return false;
    out = skeleton_.getSlots()[static_cast<size_t>(index)].color;
    return true;
}

std::string SkeletonAnimation::getSlotAttachment(const std::string& slot) const {
    const int index = data_->findSlot(slot);
    if (index < 0) return {};
    // This index counts within the slot's own attachment list, and a negative value means the slot
    // shows nothing.
    const int attachment = skeleton_.getSlots()[static_cast<size_t>(index)].attachment;
    if (attachment < 0) return {};
    return data_->getSlots()[static_cast<size_t>(index)].attachments[static_cast<size_t>(attachment)].name;
}

// --- Drawing ---

void SkeletonAnimation::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    Texture2D* texture = data_->getAtlas()->getTexture();
    if (!renderer || !texture) return;
    const bool premultiplied = texture->hasPremultipliedAlpha();
    const BlendFunc blend = premultiplied ? BlendFunc::alphaPremultiplied() : BlendFunc::alphaNonPremultiplied();
    const Color3B tint = getDisplayedColor();
    const unsigned opacity = getDisplayedOpacity();
    const auto& slotData = data_->getSlots();
    const auto& slots = skeleton_.getSlots();
    const auto& bones = skeleton_.getBones();
    for (size_t i = 0; i < slots.size(); ++i) {
        const int attachmentIndex = slots[i].attachment;
        if (attachmentIndex < 0) continue;
        const SkeletonData::Attachment& a = slotData[i].attachments[static_cast<size_t>(attachmentIndex)];
        const Color4B& c = slots[i].color;
        // Slot alpha 128 at node opacity 128 gives 16384 / 255 = 64 in whole numbers; a result of
        // 0 skips the quad.
        const unsigned alpha = c.a * opacity / 255;
        if (alpha == 0) continue;
        auto channel = [&](unsigned slotValue, unsigned tintValue) {
            unsigned v = slotValue * tintValue / 255;
            // Premultiplied blending expects colours already scaled by alpha: a full 255 channel
            // at alpha 64 becomes 64.
            if (premultiplied) v = v * alpha / 255;
            return static_cast<uint8_t>(v);
        };
        const Color4B colour(channel(c.r, tint.r), channel(c.g, tint.g), channel(c.b, tint.b), static_cast<uint8_t>(alpha));
        // Applied left to right: attachment to bone, bone to skeleton, skeleton to the transform
        // passed in.
        const AffineTransform m = Skeleton::localTransform(a.x, a.y, a.rotation, a.scaleX, a.scaleY)
                                      .then(bones[static_cast<size_t>(slotData[i].bone)].world)
                                      .then(transform);
        const float hw = a.width * 0.5f, hh = a.height * 0.5f;
        // The attachment's origin is its centre. The corner order must match the u and v order of
        // the atlas region, or the image comes out flipped or twisted.
        const Vec2 corners[4] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
        Vertex quad[4];
        for (int k = 0; k < 4; ++k) {
            quad[k].position = m.apply(corners[k]);
            quad[k].color = colour;
            quad[k].u = a.region->u[k];
            quad[k].v = a.region->v[k];
        }
        renderer->addQuad(texture, blend, ShaderKind::PositionTextureColor, quad);
    }
}

}  // namespace eng
