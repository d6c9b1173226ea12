// LHFrame: one key frame of an animation track: its frame number on the timeline and, for
// sprite-frame changes, whether it was already applied in the current play. The kinds of
// track hold their values in subclasses, keyed by the uuid of the node each value is for.
#pragma once

#include "engine/base/Ref.h"

class LHAnimationProperty;
class LHDictionary;

class LHFrame : public eng::Ref {
public:
    // Two-phase creation of any frame class: autoreleased, or null when its init fails.
    template <class T>
    static T* createWithDictionary(LHDictionary* dict, LHAnimationProperty* property) {
        T* frame = new T();
        if (!frame->initWithDictionary(dict, property)) {
            delete frame;
            return nullptr;
        }
        frame->autorelease();
        return frame;
    }

    // Reads "frameIndex"; a null dictionary fails.
    virtual bool initWithDictionary(LHDictionary* dict, LHAnimationProperty* property);

    int frameIndex() const { return frameIndex_; }
    bool oneShotDone() const { return oneShotDone_; }
    void setOneShotDone(bool done) { oneShotDone_ = done; }
    LHAnimationProperty* property() const { return property_; }

protected:
    LHFrame() = default;

private:
    int frameIndex_ = 0;
    bool oneShotDone_ = false;
    LHAnimationProperty* property_ = nullptr;  // the owner
};
