// RewardedVideo: what a popup that offers a rewarded video does around it. It makes the popup
// the platform bridge's listener, pauses the audio while the video plays, and hands the report
// of the video it started to the popup once: a second or stray report finds nothing pending.
#pragma once

class iosCallback;

class RewardedVideo {
public:
    static constexpr int kNone = 0;

    // Shows a video that pays `reward` (not kNone) to `listener`; false, with nothing changed,
    // when no video can be shown.
    bool show(iosCallback* listener, int reward);
    // The bridge's report: kNone when no video of ours was playing. Otherwise the audio
    // resumes, a video watched to the end (watched == 1) restarts the interstitial count, and
    // the pending reward comes back (whether or not it was earned: the caller pays only then).
    int finish(int watched);
    bool isPlaying() const { return pending_ != kNone; }

private:
    int pending_ = kNone;
};
