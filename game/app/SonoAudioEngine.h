// SonoAudioEngine: the game's one entry point for sound. It scales every effect by the
// effects volume and the music by the music volume, picks music tracks by a short name,
// fades the current music frame by frame, and preloads the game's sound files. Effects
// are named without their final ".ogg", which is appended here. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

class SonoAudioEngine : public eng::Node {
public:
    static constexpr const char* kFadeOutKey = "MusicVolumeFadeOut";
    static constexpr const char* kFadeInKey = "MusicVolumeFadeIn";
    static constexpr float kFadeStep = 0.005f;
    // Every track start lowers the stored music volume by this factor.
    static constexpr float kTrackStartFactor = 0.7f;

    // Made on first use, never destroyed, never added to a scene.
    static SonoAudioEngine* getInstance();

    // Loads every sound of the game ahead, in a fixed order.
    void preload();
    // The files preload() loads, in its order (the content validator checks them).
    static std::vector<std::string> preloadFiles();
    // Plays name + ".ogg" at volume × effects volume; the engine's audio id.
    int playEffect(const std::string& name, bool loop, float volume);
    // Volume of a playing effect, scaled by the effects volume.
    void setVolume(int audioId, float volume);
    // Affects later calls only.
    void setEffectsVolume(float volume) { effectsVolume_ = volume; }
    // Also applied to the current music at once.
    void setMusicVolume(float volume);
    // "Main": one of the three run tracks; any other name: the menu track, which keeps
    // playing across scenes (-1 when it already plays).
    int playMusic(const std::string& name, bool loop, float volume);
    void fadeOutMusic();
    void fadeInMusic();

    float getEffectsVolume() const { return effectsVolume_; }
    float getMusicVolume() const { return musicVolume_; }
    int getCurrentMusic() const { return currentMusic_; }
    bool isMenuMusicOn() const { return menuMusicOn_; }

private:
    SonoAudioEngine() = default;
    void cancelFades();
    void stepFadeOut();
    void stepFadeIn();

    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    int currentMusic_ = -1;
    bool menuMusicOn_ = false;
};
