/*
 * Passes the game's sound calls to the audio engine, scaling them by two stored volumes. One id,
 * currentMusic_, stands for whichever track was started last, and menuMusicOn_ tells whether that
 * is the menu track, which decides if playMusic restarts or leaves it alone. Fades are scheduler
 * callbacks that move the track's actual volume in small steps and leave musicVolume_ as it is, so
 * a fade-in knows where to stop.
 */
#include "game/app/SonoAudioEngine.h"

#include <iterator>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/scene/Scheduler.h"

namespace {

const char* const kPreloadList[] = {
    "sounds/bird.caf.ogg",          "sounds/button-on.caf.ogg",  "sounds/carDoor.caf.ogg",
    "sounds/Click.caf.ogg",         "sounds/Click2.caf.ogg",     "sounds/coinsShop.caf.ogg",
    "sounds/Counter.caf.ogg",       "sounds/drift-1.caf.ogg",    "sounds/Explosion3.caf.ogg",
    "sounds/GiftCoin.caf.ogg",      "sounds/HideB.caf.ogg",      "sounds/Loading1.caf.ogg",
    "sounds/locked.caf.ogg",        "sounds/lockWithCoins.caf.ogg", "sounds/Lose-R.caf.ogg",
    "sounds/Magnit.caf.ogg",        "sounds/MissionsDone.caf.ogg", "sounds/newCar.caf.ogg",
    "sounds/nitro.caf.ogg",         "sounds/notification.caf.ogg", "sounds/pen.caf.ogg",
    "sounds/Point-R.caf.ogg",       "sounds/police.caf.ogg",     "sounds/poof.caf.ogg",
    "sounds/select.caf.ogg",        "sounds/select2.caf.ogg",    "sounds/Shield.caf.ogg",
    "sounds/ShowB.caf.ogg",         "sounds/Speed.caf.ogg",      "sounds/Text1-R.caf.ogg",
    "sounds/Text2-R.caf.ogg",       "sounds/tick-tock.caf.ogg",  "sounds/upgradeCar.caf.ogg",
    "sounds/Win.caf.ogg",           "sounds/Music-1.mp3",        "sounds/Music-2.mp3",
    "sounds/Music-3.mp3",           "sounds/Main Menu.mp3",
};

bool endsWith(const std::string& text, const std::string& tail) {
    // The length test comes first, because the unsigned subtraction would wrap around for a text
    // shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

eng::AudioEngine* audio() {
    return eng::AudioEngine::getInstance();
}

}  // namespace

SonoAudioEngine* SonoAudioEngine::getInstance() {
    static SonoAudioEngine* instance = [] {
        auto* engine = new SonoAudioEngine();
        engine->init();
        return engine;
    }();
    return instance;
}

std::vector<std::string> SonoAudioEngine::preloadFiles() {
    return std::vector<std::string>(std::begin(kPreloadList), std::end(kPreloadList));
}

void SonoAudioEngine::preload() {
    for (const char* file : kPreloadList) {
        // Music streams from its file; effects are decoded into memory, off this thread so the
        // first scene need not wait for them.
        if (endsWith(file, ".mp3")) {
            audio()->preloadMusic(file);
        } else {
            audio()->preloadEffectInBackground(file);
        }
    }
}

int SonoAudioEngine::playEffect(const std::string& name, bool loop, float volume) {
    // The name "sounds/Click.caf" plays "sounds/Click.caf.ogg"; a volume of 0.5 with an effects
    // volume of 0.8 plays at 0.4.
    return audio()->playEffect(name + ".ogg", loop, volume * effectsVolume_);
}

void SonoAudioEngine::setVolume(int audioId, float volume) {
    audio()->setVolume(audioId, volume * effectsVolume_);
}

void SonoAudioEngine::setMusicVolume(float volume) {
    // Also the level a fade-in climbs to, including one already running.
    musicVolume_ = volume;
    audio()->setVolume(currentMusic_, volume);
}

int SonoAudioEngine::playMusic(const std::string& name, bool loop, float volume) {
    if (name == "Main") {
        menuMusicOn_ = false;
        audio()->stop(currentMusic_);
        // Lowered before playing, so the new track already starts at the reduced level. From 1.0,
        // successive starts give 0.7, 0.49 and 0.343, until setMusicVolume stores a new value.
        musicVolume_ *= kTrackStartFactor;
        const int pick = eng::random(1, 3);
        currentMusic_ = audio()->playMusic("sounds/Music-" + std::to_string(pick) + ".mp3", loop, volume * musicVolume_);
        return currentMusic_;
    }

    // Coming from a run, the current track is a run track. It has to stop here, or the playing
    // test below would take it for the menu track and return.
    if (!menuMusicOn_) audio()->stop(currentMusic_);
    menuMusicOn_ = true;
    // Returning here also leaves the stored volume unlowered, so changing scenes under the menu
    // track does not make it quieter.
    if (audio()->isPlaying(currentMusic_)) return -1;  // the menu track goes on across scenes
    audio()->stop(currentMusic_);
    musicVolume_ *= kTrackStartFactor;
    // The menu track does not loop: its end starts it again through playMusic.
    currentMusic_ = audio()->playMusic("sounds/Main Menu.mp3", false, volume * musicVolume_);
    audio()->setFinishCallback(currentMusic_, [](int, const std::string&) {
        // The empty name selects the menu branch. The flag is still set but the track has ended,
        // so it starts afresh, with the volume lowered once more.
        SonoAudioEngine::getInstance()->playMusic("", false, 1.0f);
    });
    return currentMusic_;
}

// Each fade calls this first, so two never run at once; a step up and a step down per frame would
// cancel out.
void SonoAudioEngine::cancelFades() {
    eng::Scheduler* scheduler = getScheduler();
    scheduler->unschedule(kFadeOutKey, this);
    scheduler->unschedule(kFadeInKey, this);
}

void SonoAudioEngine::fadeOutMusic() {
    cancelFades();
    // Scheduled directly: this node never enters a scene, so its own schedule would start paused.
    getScheduler()->schedule([this](float) { stepFadeOut(); }, this, 0.0f, false, kFadeOutKey);
}

void SonoAudioEngine::fadeInMusic() {
    // With the music volume at zero there is nothing to climb to. This returns before cancelFades,
    // so a fade-out in progress goes on.
    if (musicVolume_ == 0.0f) return;
    cancelFades();
    getScheduler()->schedule([this](float) { stepFadeIn(); }, this, 0.0f, false, kFadeInKey);
}

// Drops the volume by 0.005 a call: from 0.5 that takes about 100 calls. The track is not stopped,
// so a later fade-in can raise it again. The id is read on each call, so a track started meanwhile
// is faded on from its own level.
void SonoAudioEngine::stepFadeOut() {
    const float volume = audio()->getVolume(currentMusic_) - kFadeStep;
    if (volume <= 0.0f) {
        getScheduler()->unschedule(kFadeOutKey, this);  // the last positive volume stays
        return;
    }
    audio()->setVolume(currentMusic_, volume);
}

void SonoAudioEngine::stepFadeIn() {
    const float volume = audio()->getVolume(currentMusic_) + kFadeStep;
    // The step that would reach the target is not applied, so the volume ends up to 0.005 below
    // it. If it is already above the target, the fade ends at once without lowering it.
    if (volume >= musicVolume_) {
        getScheduler()->unschedule(kFadeInKey, this);
        return;
    }
    audio()->setVolume(currentMusic_, volume);
}
