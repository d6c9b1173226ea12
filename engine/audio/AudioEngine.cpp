/*
 * Plays effects and music through the mixer and keeps one Sound record per id in sounds_, which
 * every later call looks up. A play call resolves the name, fetches the decoded data from a cache
 * keyed by full path, starts it and makes sure update() is scheduled. Sounds that end by
 * themselves pass through pendingFinish_ to their callbacks, while stopped ones are just erased.
 * Background jobs move from decodeQueue_ to decoding_ to decoded_ under decodeMutex_, and the main
 * thread then takes the results into chunks_; the caches and sound records themselves have no
 * lock.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/CafDecoder.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {

AudioEngine* s_instance = nullptr;

float clampVolume(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}

int mixerVolume(float v) {
    // Maps 0..1 to the mixer's 0..128: 0.5 gives 64, and 0.3 gives 38.4, rounded to 38.
    return int(std::lround(clampVolume(v) * MIX_MAX_VOLUME));
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    Sint64 size = SDL_RWsize(rw);
    // A negative size means it cannot be determined, which counts as failure. An empty file
    // succeeds with an empty buffer, so callers test for that themselves.
    bool ok = size >= 0;
    if (ok) {
        out.resize(size_t(size));
        ok = size == 0 || SDL_RWread(rw, out.data(), 1, size_t(size)) == size_t(size);
    }
    SDL_RWclose(rw);
    return ok;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!s_instance) s_instance = new AudioEngine();
    return s_instance;
}

void AudioEngine::end() {
    delete s_instance;
    s_instance = nullptr;
}

AudioEngine::AudioEngine() {
    // Sized before any early return, so the table has its entries with or without a device.
    channelOwner_.assign(kEffectChannels, kInvalidAudioId);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logTagged("AudioEngine", "no audio (%s); sounds are silent", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logTagged("AudioEngine", "cannot open the audio device (%s); sounds are silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // The mixer's channel count matches channelOwner_, so a channel number can index that table
    // directly.
    Mix_AllocateChannels(kEffectChannels);
    deviceOpen_ = true;
}

AudioEngine::~AudioEngine() {
    // The scheduled lambda captures this, so it has to go before the object does.
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    if (decoder_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(decodeMutex_);
            // Set under the mutex, so the helper cannot miss the wake-up between testing its
            // condition and going to sleep. A file being decoded is finished first; queued ones
            // are dropped.
            decodeQuit_ = true;
        }
        decodeWake_.notify_all();
        // Joined before the device closes, because decoding converts samples to the device's
        // format. After the join decoded_ needs no lock.
        decoder_.join();
        for (auto& entry : decoded_) Mix_FreeChunk(entry.second.chunk);  // null for failures
        decoded_.clear();
    }
    if (deviceOpen_) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    sounds_.clear();
    // Playback has been halted by now, and the chunks and music are freed while the mixer is still
    // open.
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
    for (auto& entry : musics_) Mix_FreeMusic(entry.second);
    chunks_.clear();
    musics_.clear();
    if (deviceOpen_) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioEngine::reportFailure(const std::string& file, const std::string& reason) {
    // The insert succeeds once per name, which limits the log to one line. The entry also makes
    // loadChunk and loadMusic refuse an uncached file without another attempt, until uncache or
    // uncacheAll removes it.
    if (failed_.insert(file).second) {
        logTagged("AudioEngine", "cannot play \"%s\": %s", file.c_str(), reason.c_str());
    }
}

std::string AudioEngine::resolve(const std::string& file) {
    if (file.empty()) {
        reportFailure(file, "empty file name");
        return std::string();
    }
    std::string full = FileUtils::getInstance().fullPathForFilename(file);
    if (full.empty() || !FileUtils::getInstance().isFileExist(full)) {
        reportFailure(file, "file not found");
        return std::string();
    }
    return full;
}

// Stands in for loading when there is no device: the file is read but not decoded, so missing or
// empty files fail while undecodable contents go unnoticed.
bool AudioEngine::fileReadable(const std::string& file, const std::string& fullPath) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(fullPath, bytes) || bytes.empty()) {
        reportFailure(file, "file unreadable or empty");
        return false;
    }
    return true;
}

Mix_Chunk* AudioEngine::decodeChunk(const std::string& fullPath, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(fullPath, bytes) || bytes.empty()) {
        error = "file unreadable or empty";
        return nullptr;
    }
    // Recognised by content. CAF data is rewritten as a WAV in memory and then takes the same path
    // as other formats.
    if (CafDecoder::looksLikeCaf(bytes.data(), bytes.size())) {
        std::vector<uint8_t> wav;
        if (!CafDecoder::decodeToWav(bytes.data(), bytes.size(), wav, error)) return nullptr;
        bytes.swap(wav);
    }
    // Mix_LoadWAV_RW copies and converts the samples, so the buffer can go afterwards.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 makes the mixer close rw, on failure too.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) error = Mix_GetError();
    return chunk;
}

Mix_Chunk* AudioEngine::loadChunk(const std::string& file, const std::string& fullPath) {
    // Has to come before the lookups: it may put the helper's result into chunks_ or failed_,
    // which are read next.
    settle(fullPath);
    auto cached = chunks_.find(fullPath);
    if (cached != chunks_.end()) return cached->second;
    // failed_ is keyed by the name as asked for, chunks_ by the resolved path.
    if (failed_.count(file)) return nullptr;
    std::string error;
    Mix_Chunk* chunk = decodeChunk(fullPath, error);
    if (!chunk) {
        reportFailure(file, error);
        return nullptr;
    }
    chunks_[fullPath] = chunk;
    return chunk;
}

bool AudioEngine::preloadEffectInBackground(const std::string& file) {
    std::string full = resolve(file);
    if (full.empty()) return false;
    if (!deviceOpen_) return fileReadable(file, full);
    // A known failure also returns true, since the result tells whether the file was found, not
    // whether it decodes.
    if (chunks_.count(full) || failed_.count(file)) return true;
    {
        std::lock_guard<std::mutex> lock(decodeMutex_);
        // A job is in one of three places, and moves between them under the lock, so checking all
        // three here finds every pending request and avoids decoding a file twice.
        const bool known = decoding_ == full || decoded_.count(full) ||
                           std::any_of(decodeQueue_.begin(), decodeQueue_.end(),
                                       [&full](const std::pair<std::string, std::string>& job) { return job.second == full; });
        if (known) return true;
        decodeQueue_.emplace_back(file, full);
    }
    // The helper starts with the first job and then stays until the destructor. Just this thread
    // touches decoder_, so the test needs no lock.
    if (!decoder_.joinable()) {
        // SDL picks its sample converters on first use, without a lock: let it pick them here,
        // before two threads convert at once (else one may find none: "No conversion ...").
        SDL_AudioCVT cvt;
        SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, 22050, AUDIO_F32SYS, 2, 44100);
        decoder_ = std::thread([this] { decodeLoop(); });
    }
    decodeWake_.notify_all();
    return true;
}

void AudioEngine::decodeLoop() {
    std::unique_lock<std::mutex> lock(decodeMutex_);
    for (;;) {
        decodeWake_.wait(lock, [this] { return decodeQuit_ || !decodeQueue_.empty(); });
        if (decodeQuit_) return;
        std::pair<std::string, std::string> job = std::move(decodeQueue_.front());
        decodeQueue_.pop_front();
        // Copied, not moved, because job.second is still needed for decoding and as the result's
        // key. Set in the same locked stretch as the pop, so the job is never out of sight.
        decoding_ = job.second;
        // Decoding runs unlocked, so the main thread can queue more files meanwhile.
        lock.unlock();
        Decoded result;
        result.file = std::move(job.first);
        result.chunk = decodeChunk(job.second, result.error);
        lock.lock();
        // The result is stored before decoding_ is cleared and under the same lock, so a waiter
        // that sees decoding_ change also finds the result.
        decoded_[job.second] = std::move(result);
        decoding_.clear();
        decodeDone_.notify_all();
    }
}

// Runs on the main thread without decodeMutex_, as it changes chunks_ and failed_. It takes
// ownership of the chunk.
void AudioEngine::adopt(const std::string& file, const std::string& fullPath, Mix_Chunk* chunk,
                        const std::string& error) {
    if (!chunk) {
        reportFailure(file, error);
        return;
    }
    auto cached = chunks_.find(fullPath);
    if (cached == chunks_.end()) {
        chunks_[fullPath] = chunk;
    } else {
        // The cached chunk stays, as sounds may be playing from it; the duplicate is freed.
        Mix_FreeChunk(chunk);
    }
}

void AudioEngine::settle(const std::string& fullPath) {
    // No helper was ever started, so there is nothing queued or decoded.
    if (!decoder_.joinable()) return;
    std::unique_lock<std::mutex> lock(decodeMutex_);
    // Not reached yet: it leaves the queue, and the caller decodes it now.
    decodeQueue_.erase(std::remove_if(decodeQueue_.begin(), decodeQueue_.end(),
                                      [&fullPath](const std::pair<std::string, std::string>& job) {
                                          return job.second == fullPath;
                                      }),
                       decodeQueue_.end());
    // Waits for this file alone; the helper may already be busy with the next one when the wait
    // ends.
    decodeDone_.wait(lock, [&] { return decoding_ != fullPath; });
    auto it = decoded_.find(fullPath);
    if (it == decoded_.end()) return;
    Decoded result = std::move(it->second);
    decoded_.erase(it);
    lock.unlock();
    adopt(result.file, fullPath, result.chunk, result.error);
}

void AudioEngine::settleAll() {
    if (!decoder_.joinable()) return;
    std::unique_lock<std::mutex> lock(decodeMutex_);
    // Jobs not yet begun are discarded, which leaves at most the one in progress to wait for.
    decodeQueue_.clear();
    decodeDone_.wait(lock, [this] { return decoding_.empty(); });
    std::map<std::string, Decoded> results = std::move(decoded_);
    decoded_.clear();
    lock.unlock();
    for (auto& entry : results) adopt(entry.second.file, entry.first, entry.second.chunk, entry.second.error);
}

Mix_Music* AudioEngine::loadMusic(const std::string& file, const std::string& fullPath) {
    auto cached = musics_.find(fullPath);
    if (cached != musics_.end()) return cached->second;
    if (failed_.count(file)) return nullptr;
    // Typed by content, not by extension: the game's ".mp3" names may hold other formats.
    SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
    // Music is streamed, so the mixer keeps the source open and closes it when the music is freed.
    Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
        reportFailure(file, Mix_GetError());
        return nullptr;
    }
    musics_[fullPath] = music;
    return music;
}

bool AudioEngine::preloadEffect(const std::string& file) {
    std::string full = resolve(file);
    if (full.empty()) return false;
    if (!deviceOpen_) return fileReadable(file, full);
    return loadChunk(file, full) != nullptr;
}

bool AudioEngine::preloadMusic(const std::string& file) {
    std::string full = resolve(file);
    if (full.empty()) return false;
    if (!deviceOpen_) return fileReadable(file, full);
    return loadMusic(file, full) != nullptr;
}

void AudioEngine::uncache(const std::string& file) {
    // Looks the path up directly instead of through resolve(), so uncaching a missing file logs
    // nothing and adds no failure.
    std::string full = FileUtils::getInstance().fullPathForFilename(file);
    if (full.empty()) return;
    settle(full);
    // Ids are gathered first because stop() erases from sounds_, which would invalidate the loop's
    // iterator.
    std::vector<int> ids;
    for (auto& entry : sounds_) {
        if (entry.second.fullPath == full) ids.push_back(entry.first);
    }
    for (int id : ids) stop(id);
    auto chunk = chunks_.find(full);
    if (chunk != chunks_.end()) {
        Mix_FreeChunk(chunk->second);
        chunks_.erase(chunk);
    }
    auto music = musics_.find(full);
    if (music != musics_.end()) {
        Mix_FreeMusic(music->second);
        musics_.erase(music);
    }
    // Comes after settle(), which may have just recorded a failure for this name. Erasing it
    // allows a new attempt.
    failed_.erase(file);
}

void AudioEngine::uncacheAll() {
    stopAll();
    // Brings finished background chunks into chunks_ so that the loop below frees them too, and
    // records their failures before failed_ is cleared.
    settleAll();
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
    for (auto& entry : musics_) Mix_FreeMusic(entry.second);
    chunks_.clear();
    musics_.clear();
    failed_.clear();
}

// Scheduled under this as the key, which is what the destructor unschedules.
void AudioEngine::ensureTicking() {
    // Checked every time: a director reset clears the scheduler.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (scheduler->isUpdateScheduled(this)) return;
    scheduler->scheduleUpdate(this, Scheduler::kPrioritySystem, false, [this](float) { update(); });
}

int AudioEngine::playEffect(const std::string& file, bool loop, float volume) {
    std::string full = resolve(file);
    if (full.empty()) return kInvalidAudioId;

    Sound sound;
    sound.file = file;
    sound.fullPath = full;
    sound.loop = loop;
    sound.volume = clampVolume(volume);

    if (deviceOpen_) {
        Mix_Chunk* chunk = loadChunk(file, full);
        if (!chunk) return kInvalidAudioId;
        // The count means extra repeats here, so 0 plays once; -1 repeats forever.
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 || channel >= kEffectChannels) {
            if (channel >= 0) Mix_HaltChannel(channel);
            return kInvalidAudioId;  // every channel busy: the effect is dropped
        }
        // The channel was free, so whatever started there before has ended.
        int previous = channelOwner_[size_t(channel)];
        // The previous owner may have ended since the last update(). Left in sounds_, it would
        // seem to be playing again, as its channel is now busy with the new sound. If sound 4
        // ended on channel 2 and sound 9 starts there, record 4 moves to pendingFinish_ and its
        // callback runs at the next update().
        if (previous != kInvalidAudioId && previous != musicId_) {
            auto it = sounds_.find(previous);
            if (it != sounds_.end()) {
                pendingFinish_.emplace_back(it->first, std::move(it->second));
                sounds_.erase(it);
            }
        }
        sound.channel = channel;
        // This is the id taken further down, so nothing in between may use up nextId_.
        channelOwner_[size_t(channel)] = nextId_;
        // A channel keeps its volume from the sound before, so it is set on every start.
        Mix_Volume(channel, mixerVolume(sound.volume));
    } else if (!fileReadable(file, full)) {
        return kInvalidAudioId;
    }

    int id = nextId_++;
    sounds_[id] = std::move(sound);
    ensureTicking();
    return id;
}

int AudioEngine::playMusic(const std::string& file, bool loop, float volume) {
    std::string full = resolve(file);
    if (full.empty()) return kInvalidAudioId;

    Mix_Music* music = nullptr;
    if (deviceOpen_) {
        music = loadMusic(file, full);
        if (!music) return kInvalidAudioId;
    } else if (!fileReadable(file, full)) {
        return kInvalidAudioId;
    }
    // Stopped after the new track has loaded, so a missing or undecodable file leaves the current
    // one playing.
    if (musicId_ != kInvalidAudioId) stop(musicId_);

    Sound sound;
    sound.file = file;
    sound.fullPath = full;
    sound.music = true;
    sound.loop = loop;
    sound.volume = clampVolume(volume);
    if (deviceOpen_) {
        Mix_VolumeMusic(mixerVolume(sound.volume));
        // For music the count is the number of plays, so once is 1, not 0 as for effects.
        if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
            reportFailure(file, Mix_GetError());
            return kInvalidAudioId;
        }
    }
    int id = nextId_++;
    sounds_[id] = std::move(sound);
    musicId_ = id;
    ensureTicking();
    return id;
}

void AudioEngine::halt(Sound& sound) {
    if (!deviceOpen_) return;
    if (sound.music) {
        Mix_HaltMusic();
    } else if (sound.channel >= 0) {
        Mix_HaltChannel(sound.channel);
    }
}

void AudioEngine::stop(int audioId) {
    auto it = sounds_.find(audioId);
    if (it == sounds_.end()) return;
    halt(it->second);
    if (it->second.channel >= 0) channelOwner_[size_t(it->second.channel)] = kInvalidAudioId;
    if (audioId == musicId_) musicId_ = kInvalidAudioId;
    // Erased without going through pendingFinish_, so the finish callback does not run.
    sounds_.erase(it);
}

void AudioEngine::stopAll() {
    if (deviceOpen_) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    // Drops these sounds' callbacks as well; ends already in pendingFinish_ are still reported by
    // the next update().
    sounds_.clear();
    channelOwner_.assign(kEffectChannels, kInvalidAudioId);
    musicId_ = kInvalidAudioId;
}

void AudioEngine::pause(int audioId) {
    auto it = sounds_.find(audioId);
    if (it == sounds_.end() || it->second.paused) return;
    it->second.paused = true;
    if (!deviceOpen_) return;
    if (it->second.music) {
        Mix_PauseMusic();
    } else {
        Mix_Pause(it->second.channel);
    }
}

void AudioEngine::resume(int audioId) {
    auto it = sounds_.find(audioId);
    if (it == sounds_.end() || !it->second.paused) return;
    it->second.paused = false;
    if (!deviceOpen_) return;
    if (it->second.music) {
        Mix_ResumeMusic();
    } else {
        Mix_Resume(it->second.channel);
    }
}

void AudioEngine::pauseAll() {
    // Marks the sounds that exist now; one started later begins unpaused.
    for (auto& entry : sounds_) entry.second.paused = true;
    if (deviceOpen_) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    }
}

void AudioEngine::resumeAll() {
    // Also resumes sounds that were paused one by one.
    for (auto& entry : sounds_) entry.second.paused = false;
    if (deviceOpen_) {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void AudioEngine::applyVolume(const Sound& sound) const {
    if (!deviceOpen_) return;
    if (sound.music) {
        Mix_VolumeMusic(mixerVolume(sound.volume));
    } else if (sound.channel >= 0) {
        Mix_Volume(sound.channel, mixerVolume(sound.volume));
    }
}

void AudioEngine::setVolume(int audioId, float volume) {
    auto it = sounds_.find(audioId);
    if (it == sounds_.end()) return;
    it->second.volume = clampVolume(volume);
    applyVolume(it->second);
}

float AudioEngine::getVolume(int audioId) const {
    auto it = sounds_.find(audioId);
    // Returns the stored value, not the mixer's step: 0.3 reads back as 0.3, although the mixer
    // got 38 of 128.
    return it == sounds_.end() ? 0.0f : it->second.volume;
}

bool AudioEngine::isLoop(int audioId) const {
    auto it = sounds_.find(audioId);
    return it != sounds_.end() && it->second.loop;
}

bool AudioEngine::endedOnDevice(const Sound& sound) const {
    if (!deviceOpen_) return false;
    // The mixer counts paused music and channels as playing, so a paused sound is not taken for an
    // ended one.
    if (sound.music) return !Mix_PlayingMusic();
    return sound.channel < 0 || !Mix_Playing(sound.channel);
}

AudioEngine::State AudioEngine::getState(int audioId) const {
    auto it = sounds_.find(audioId);
    // Asks the device first, so a sound that has ended reads as stopped even before update()
    // removes it.
    if (it == sounds_.end() || endedOnDevice(it->second)) return State::Stopped;
    return it->second.paused ? State::Paused : State::Playing;
}

void AudioEngine::setFinishCallback(int audioId, FinishCallback callback) {
    auto it = sounds_.find(audioId);
    if (it != sounds_.end()) it->second.onFinish = std::move(callback);
}

void AudioEngine::update() {
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        if (endedOnDevice(it->second)) {
            // The channel is released just if it still belongs to this sound, which protects a
            // newer owner.
            if (it->second.channel >= 0 && channelOwner_[size_t(it->second.channel)] == it->first) {
                channelOwner_[size_t(it->second.channel)] = kInvalidAudioId;
            }
            if (it->first == musicId_) musicId_ = kInvalidAudioId;
            pendingFinish_.emplace_back(it->first, std::move(it->second));
            it = sounds_.erase(it);
        } else {
            ++it;
        }
    }
    // Callbacks may start new sounds; they see the state above.
    std::vector<std::pair<int, Sound>> finished;
    // Swapped into a local list because a callback may call playEffect, which can append to
    // pendingFinish_ during the loop. Such entries wait for the next update().
    finished.swap(pendingFinish_);
    for (auto& entry : finished) {
        if (entry.second.onFinish) entry.second.onFinish(entry.first, entry.second.file);
    }
}

}  // namespace eng
