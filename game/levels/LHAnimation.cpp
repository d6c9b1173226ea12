/*
 * Plays a keyframe timeline on one level node, turning seconds into poses. Loading reads the
 * timing, then builds one track per entry; an animation that is loaded as active starts at time 0
 * with its clock running. Each time step goes through setCurrentTime, which first poses the node,
 * then counts a finished repetition and tells the scene. Posing finds, for each track, the key
 * frames around the time and hands them to the track, which applies them with a blend factor.
 */
#include "game/levels/LHAnimation.h"

#include <cmath>

#include "engine/scene/Node.h"
#include "game/levels/LHAnimationProperty.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeAnimationProtocol.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"

LHAnimation* LHAnimation::createWithDictionary(LHDictionary* dict, LHNodeAnimationProtocol* node) {
    LHAnimation* animation = new LHAnimation();
    // Both failures come before any track is built, so no track was given this pointer;
    // autorelease has not run yet either, so a plain delete is right.
    if (!animation->initWithDictionary(dict, node)) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

bool LHAnimation::initWithDictionary(LHDictionary* dict, LHNodeAnimationProtocol* node) {
    if (!dict) return false;
    node_ = node;
    repetitions_ = dict->intForKey("repetitions");
    totalFrames_ = dict->floatForKey("totalFrames");
    name_ = dict->stringForKey("name");
    active_ = dict->boolForKey("active");
    fps_ = dict->floatForKey("fps");
    // Every time on the timeline is a frame number over fps.
    if (!(fps_ > 0) || !std::isfinite(totalTime())) {
        eng::Node* n = engineNode();
        LHUtils::printMessage("\nERROR: Animation \"%s\" of \"%s\" has %g frames per second over %g frames; it is left "
                              "out.\n",
                              name_.c_str(), n ? n->getName().c_str() : "", fps_, totalFrames_);
        return false;
    }
    if (LHDictionary* tracks = dict->dictForKey("properties")) {
        for (const auto& item : tracks->entries()) {
            LHAnimationProperty* track = LHAnimationProperty::createWithDictionary(item.second.asDictionary(), this);
            if (track) properties_.emplace_back(track);
        }
    }
    if (active_) {
        restart();
        setAnimating(true);
    }
    repetitionsDone_ = 0;
    return true;
}

eng::Node* LHAnimation::engineNode() const {
    return LHNodeProtocol::LHGetNode(dynamic_cast<LHNodeProtocol*>(node_));
}

void LHAnimation::setActive(bool active) {
    active_ = active;
    if (node_) node_->setActiveAnimation(active ? this : nullptr);
}

// Built from 1 / fps just like the key times, so a time clamped to the length still reaches a key
// on the last frame; another formula could round just below it.
float LHAnimation::totalTime() const { return (1.0f / fps_) * totalFrames_; }

float LHAnimation::currentFrame() const { return currentTime_ / (1.0f / fps_); }

void LHAnimation::restart() {
    resetOneShotFrames();
    currentTime_ = 0;
    repetitionsDone_ = 0;
}

void LHAnimation::resetOneShotFramesStartingFromFrameNumber(int n) {
    for (const auto& track : properties_) {
        for (const auto& frame : track->keyFrames()) {
            if (frame->frameIndex() >= n) frame->setOneShotDone(false);
        }
    }
}

// Stopping the clock makes this false even when the count is reached, so the node can be posed
// again.
bool LHAnimation::didFinishAllRepetitions() const {
    return repetitions_ != 0 && animating_ && repetitionsDone_ >= repetitions_;
}

void LHAnimation::updateTimeWithDelta(float dt) {
    if (animating_) setCurrentTime(currentTime_ + dt);
}

void LHAnimation::setCurrentFrame(float frame) { updateTimeWithValue(frame * (1.0f / fps_)); }

void LHAnimation::setCurrentTime(float t) {
    eng::RefPtr<LHAnimation> keep(this);  // the scene's hooks may drop the node's hold
    currentTime_ = t;
    // Posed before counting: once the last repetition is counted, animateNodeToTime returns early
    // and the final pose would be missed.
    animateNodeToTime(t);
    if (currentTime_ > totalTime() && animating_) {
        // With 2 repetitions the count goes 1 (rewind), then 2 (finished). With 0 it goes to 1 and
        // stays there, as 0 >= 1 fails, so an endless animation never overflows it.
        if (repetitions_ >= repetitionsDone_) ++repetitionsDone_;
        LHScene* s = scene();
        if (didFinishAllRepetitions()) {
            // Released before the scene is told, so an animation that the hook starts on this node
            // is not cleared afterwards.
            if (node_) node_->setActiveAnimation(nullptr);
            if (s) s->didFinishedPlayingAnimation(this);
        } else {
            currentTime_ = 0;
            resetOneShotFrames();
            if (s) s->didFinishedRepetitionOnAnimation(this);
        }
    }
}

void LHAnimation::animateNodeToTime(float t) {
    if (didFinishAllRepetitions() || !node_) return;
    if (t > totalTime()) t = totalTime();
    // Tracks run last to first, each after its subproperties; where two set the same value, the
    // one stored earlier wins.
    for (auto it = properties_.rbegin(); it != properties_.rend(); ++it) {
        LHAnimationProperty* track = it->get();
        for (LHAnimationProperty* sub : track->allSubproperties()) updateNodeWithAnimationProperty(sub, t);
        updateNodeWithAnimationProperty(track, t);
    }
}

// Key frames must be in ascending order, as the search stops at the first one after t. At 4 fps,
// keys 2 and 6 lie at 0.5 s and 1.5 s, so t = 0.75 gives u = 0.25. Before the first key the node
// is left alone; after the last, next is null and u stays 0.
void LHAnimation::updateNodeWithAnimationProperty(LHAnimationProperty* track, float t) {
    const float f = 1.0f / fps_;
    LHFrame* previous = nullptr;
    LHFrame* next = nullptr;
    for (const auto& frame : track->keyFrames()) {
        if (frame->frameIndex() * f <= t) {
            previous = frame.get();
        } else {
            next = frame.get();
            break;
        }
    }
    if (!previous) return;
    eng::Node* target = track->isSubproperty() && track->subpropertyNode() ? track->subpropertyNode() : engineNode();
    if (!target) return;
    float u = 0;
    // next lies strictly after t, which is not before previous: the span is never 0.
    if (next) u = (t - previous->frameIndex() * f) / (next->frameIndex() * f - previous->frameIndex() * f);
    track->applyFrames(target, previous, next, u);
}

LHScene* LHAnimation::scene() const { return LHNodeProtocol::sceneOfNode(engineNode()); }

eng::Vec2 LHAnimation::convertFramePosition(const eng::Vec2& p, eng::Node* node) const {
    LHScene* s = scene();
    const eng::Size size = s ? s->getContentSize() : eng::Size();
    LHNodeProtocol* np = LHNodeProtocol::LHGetNodeProtocol(node);
    // The camera moves against the point: in a 480 x 320 scene, (100, -50) gives (140, -110).
    if (np && np->isCamera()) return eng::Vec2(size.width * 0.5f - p.x, -size.height * 0.5f - p.y);
    eng::Node* parent = node ? node->getParent() : nullptr;
    LHNodeProtocol* pp = LHNodeProtocol::LHGetNodeProtocol(parent);
    const bool rootParent = pp && (pp->isScene() || pp->isGameWorldNode() || pp->isUINode() || pp->isBackUINode());
    if (parent && !rootParent) {
        // Key positions count from the parent's centre, node positions from its corner, hence the
        // half size.
        const eng::Size& ps = parent->getContentSize();
        return eng::Vec2(p.x + ps.width * 0.5f, p.y + ps.height * 0.5f);
    }
    const eng::Vec2 o = s ? s->getDesignOffset() : eng::Vec2();
    // The design height turns a y measured from the top into one from the bottom: -50 with height
    // 320 and no offset gives 270. Without a parent only the offset is added.
    const float h = s && parent ? s->getDesignResolutionSize().height : 0.0f;
    return eng::Vec2(p.x + o.x, p.y + o.y + h);
}
