/*
 * Holds one reward between show and finish: it is set only after the bridge has started a video
 * and cleared by the first finish, so each pause of the audio gets one resume.
 */
#include "game/popups/RewardedVideo.h"

#include "engine/audio/AudioEngine.h"
#include "game/app/iosFunctions.h"
#include "game/garage/DataShared.h"

bool RewardedVideo::show(iosCallback* listener, int reward) {
    if (reward == kNone || isPlaying()) return false;
    iosFunctions* bridge = iosFunctions::getInstance();
    bridge->setListener(listener);
    if (!bridge->showVideo()) return false;
    eng::AudioEngine::getInstance()->pauseAll();
    pending_ = reward;
    return true;
}

int RewardedVideo::finish(int watched) {
    const int reward = pending_;
    if (reward == kNone) return kNone;
    pending_ = kNone;
    if (watched == 1) DataShared::getInstance()->adCounter = 1;
    eng::AudioEngine::getInstance()->resumeAll();
    return reward;
}
