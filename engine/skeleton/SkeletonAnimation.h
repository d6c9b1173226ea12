// SkeletonAnimation: a node that plays skeletal animations of our own format (JSON skeleton
// plus text atlas, see content/FORMATS.md "Skeleton") and draws every slot's region as a
// textured quad, back to front, in one batch for the atlas's page.
//
// Tracks: each track plays one entry at a time; setAnimation replaces a track's entries,
// addAnimation queues one that starts `delay` seconds after the one before it ends (after
// its first pass when that one loops; time left over carries into the new entry). Tracks
// are applied over the setup pose in index order, so a higher track wins.
// A non-looping entry holds its last pose at its end. Time runs at the node's time scale
// (on top of the scheduler's), only while the node is running.
//
// Listeners: complete is called once when a non-looping entry reaches its end; loop each
// time a looping entry passes its end (with the count of passes so far); start when an
// entry begins (set or dequeued).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/skeleton/Skeleton.h"

namespace eng {

class SkeletonAtlas;
class SkeletonData;

class SkeletonAnimation : public Node {
public:
    static constexpr int kMaxTracks = 16;
    static constexpr long long kMaxJsonBytes = 8 << 20;

    using TrackListener = std::function<void(int trackIndex, const std::string& animationName)>;
    using LoopListener = std::function<void(int trackIndex, const std::string& animationName, int loopCount)>;

    // Reads both files (scale multiplies every position and size). Null, after one log line
    // naming the file and the fault, when either is missing or broken.
    static SkeletonAnimation* create(const std::string& jsonFile, const std::string& atlasFile, float scale = 1.0f);
    // From data already read (shared between nodes).
    static SkeletonAnimation* createWithData(SkeletonData* data);
    ~SkeletonAnimation() override;

    // False (after one log line) for an unknown animation or track.
    bool setAnimation(int trackIndex, const std::string& name, bool loop);
    bool addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0.0f);
    void clearTracks();
    void clearTrack(int trackIndex);
    // Name of the entry playing on a track, "" when none.
    std::string getCurrentAnimationName(int trackIndex) const;
    // Seconds into the track's current entry (loops counted in), 0 when none.
    float getTrackTime(int trackIndex) const;

    void setTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    float getTimeScale() const { return timeScale_; }

    void setCompleteListener(const TrackListener& listener) { completeListener_ = listener; }
    void setStartListener(const TrackListener& listener) { startListener_ = listener; }
    void setLoopListener(const LoopListener& listener) { loopListener_ = listener; }

    // Pose access (skeleton space, before the node's transform).
    const Skeleton& getSkeleton() const { return skeleton_; }
    SkeletonData* getSkeletonData() const { return data_; }
    // False when there is no such bone / slot.
    bool getBoneWorldTransform(const std::string& bone, AffineTransform& out) const;
    bool getSlotColor(const std::string& slot, Color4B& out) const;
    // The slot's current attachment name, "" when it shows none or does not exist.
    std::string getSlotAttachment(const std::string& slot) const;
    void setToSetupPose();

    // Advances the tracks by dt seconds (times the time scale) and poses the skeleton.
    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    struct TrackEntry {
        const SkeletonData::Animation* animation = nullptr;
        bool loop = false;
        float delay = 0.0f;
        float time = 0.0f;
        int loops = 0;
        bool completed = false;
    };

    explicit SkeletonAnimation(SkeletonData* data);
    const SkeletonData::Animation* lookUp(int trackIndex, const std::string& name) const;
    void startEntry(int trackIndex);
    void advance(int trackIndex, float dt);
    void pose();

    SkeletonData* data_;  // retained
    Skeleton skeleton_;
    std::vector<std::deque<TrackEntry>> tracks_;
    float timeScale_ = 1.0f;
    TrackListener completeListener_;
    TrackListener startListener_;
    LoopListener loopListener_;
};

}  // namespace eng
