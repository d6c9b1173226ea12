// AudioEngine: sound output on SDL2_mixer. One music stream (streamed from its file) and a
// pool of effect channels (decoded into memory). Every sound started gets an id; volumes
// are 0..1 and kept exactly as set, so readers see what was written.
//
// Without an audio device (no driver, or one that fails to open) the engine still runs and
// keeps its state: ids, volumes, paused flags; a started sound then counts as playing
// until stopped. A missing or unreadable file logs one line (once per file) and yields
// kInvalidAudioId, which every call accepts and ignores.
//
// Main thread only (effects preloaded in the background are decoded on a helper thread of
// the engine's own). Finish callbacks run from update(), which the engine schedules on
// the director's scheduler when it is first used.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class AudioEngine {
public:
    static constexpr int kInvalidAudioId = -1;
    static constexpr int kEffectChannels = 32;

    enum class State { Stopped, Playing, Paused };
    // Called once when a sound ends by itself (not when stopped).
    using FinishCallback = std::function<void(int audioId, const std::string& file)>;

    static AudioEngine* getInstance();
    // Stops everything, frees every loaded sound and closes the device.
    static void end();

    // Whether a real (or the dummy) device is open; false means silent bookkeeping.
    bool isDeviceOpen() const { return deviceOpen_; }

    // Loads ahead of use. False when the file is missing or cannot be decoded.
    bool preloadEffect(const std::string& file);
    bool preloadMusic(const std::string& file);
    // Queues an effect to be decoded on a helper thread, in the order asked. Playing it before
    // it is ready decodes it at once (or waits for the helper, if it is already on it).
    // False when the file is missing; a file that cannot be decoded is logged when played.
    bool preloadEffectInBackground(const std::string& file);
    // Stops what plays from the file and frees it.
    void uncache(const std::string& file);
    void uncacheAll();

    // Starts an effect on a free channel; loop repeats until stopped.
    int playEffect(const std::string& file, bool loop = false, float volume = 1.0f);
    // Starts a music track, replacing the one playing (which is stopped).
    int playMusic(const std::string& file, bool loop = false, float volume = 1.0f);
    int getMusicId() const { return musicId_; }

    void stop(int audioId);
    void stopAll();
    void pause(int audioId);
    void resume(int audioId);
    void pauseAll();
    void resumeAll();

    void setVolume(int audioId, float volume);
    // The volume last set for the sound; 0 for ids that are not playing.
    float getVolume(int audioId) const;
    bool isLoop(int audioId) const;
    State getState(int audioId) const;
    bool isPlaying(int audioId) const { return getState(audioId) != State::Stopped; }
    void setFinishCallback(int audioId, FinishCallback callback);
    size_t getPlayingCount() const { return sounds_.size(); }

    // Reaps sounds that ended and runs their finish callbacks.
    void update();

private:
    struct Sound {
        std::string file;      // as asked for
        std::string fullPath;  // resolved
        bool music = false;
        bool loop = false;
        bool paused = false;
        float volume = 1.0f;
        int channel = -1;
        FinishCallback onFinish;
    };

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Full path of an existing file, or empty (logged once).
    std::string resolve(const std::string& file);
    Mix_Chunk* loadChunk(const std::string& file, const std::string& fullPath);
    // Safe on any thread: touches nothing of the engine's.
    static Mix_Chunk* decodeChunk(const std::string& fullPath, std::string& error);
    void decodeLoop();
    // Takes the helper's result for the file (or its place in the queue) back to this thread.
    void settle(const std::string& fullPath);
    // The same for everything queued; decoded effects join the cache.
    void settleAll();
    void adopt(const std::string& file, const std::string& fullPath, Mix_Chunk* chunk, const std::string& error);
    Mix_Music* loadMusic(const std::string& file, const std::string& fullPath);
    bool fileReadable(const std::string& file, const std::string& fullPath);
    void reportFailure(const std::string& file, const std::string& reason);
    void applyVolume(const Sound& sound) const;
    bool endedOnDevice(const Sound& sound) const;
    void halt(Sound& sound);
    void ensureTicking();

    bool deviceOpen_ = false;
    int nextId_ = 0;
    int musicId_ = kInvalidAudioId;
    std::map<int, Sound> sounds_;
    // Channel → id of the effect started there last.
    std::vector<int> channelOwner_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> musics_;
    std::set<std::string> failed_;
    std::vector<int> finishedIds_;
    std::vector<std::pair<int, Sound>> pendingFinish_;

    struct Decoded {
        std::string file;
        Mix_Chunk* chunk = nullptr;
        std::string error;
    };
    std::thread decoder_;
    std::mutex decodeMutex_;
    std::condition_variable decodeWake_, decodeDone_;
    std::deque<std::pair<std::string, std::string>> decodeQueue_;  // (file, full path)
    std::string decoding_;                                         // full path on the helper now
    std::map<std::string, Decoded> decoded_;                       // by full path
    bool decodeQuit_ = false;
};

}  // namespace eng
