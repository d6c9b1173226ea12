/*
 * Plays generated sound files through the audio engine and decodes hand-built CAF bytes to WAV.
 * The engine tests share one folder of files, written once, and the engine is ended after each
 * test. Sounds run in real time on the device, while finish callbacks arrive only when a frame is
 * run, so tests either pump the director's scheduler or call update themselves. The decoder tests
 * need no device: they pass bytes in and check the header, the samples or the refusal.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/CafDecoder.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "tests/services/TestSounds.h"

using eng::AudioEngine;
using eng::CafDecoder;

namespace {

// Collects log lines from its construction to the end of its scope, so a test can count what the
// engine logged. The sink holds a pointer to this object, so the destructor must remove it before
// lines_ goes away.
class LogCapture {
public:
    LogCapture() {
        eng::setLogSink([this](const std::string& line) { lines_.push_back(line); });
    }
    ~LogCapture() { eng::setLogSink(nullptr); }
    // Counts lines, not occurrences: a line that holds the text twice still adds one.
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines_) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    std::vector<std::string> lines_;  // the sink runs under the log lock, on our thread
};

// Files live as long as the suite, the engine as long as one test. A test may therefore rely on
// the files written below, but not on sounds or ids from the test before it.
class AudioEngineTest : public ::testing::Test {
protected:
    // Runs once, before the first test. The 4 s files outlast the checks made on them while
    // playing; the 0.05 s file is for tests that wait for an end.
    static void SetUpTestSuite() {
        dir_ = testsounds::makeScratchFolder("audio");
        testsounds::writeFile(dir_ + "sounds/short.wav", testsounds::wavTone(0.05f));
        testsounds::writeFile(dir_ + "sounds/long.wav", testsounds::wavTone(4.0f));
        testsounds::writeFile(dir_ + "sounds/track.mp3", testsounds::wavTone(4.0f));  // WAV inside, found by content
        testsounds::writeFile(dir_ + "sounds/other.mp3", testsounds::wavTone(4.0f));
        // Starts with the Ogg page mark but is 12 bytes long, less than a page header's 27, so it
        // is recognised and then cannot be decoded.
        testsounds::writeFile(dir_ + "sounds/broken.ogg", {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7, 8});
        testsounds::writeFile(dir_ + "sounds/empty.ogg", {});
        for (int i = 0; i < kQueued; ++i) testsounds::writeFile(queuedFile(i), testsounds::wavTone(2.0f));
    }
    // Every test needs the device: the dummy driver always gives one (tests/TestEnvironment.cpp).
    void SetUp() override {
        // Finish callbacks reach the tests through the director's scheduler, so it is reset before
        // the test asks for the engine.
        eng::Director::getInstance()->reset();
        ASSERT_TRUE(AudioEngine::getInstance()->isDeviceOpen()) << "no audio device";
    }
    // Also runs with sounds still playing or background decodes still queued, as some tests leave
    // them.
    void TearDown() override { AudioEngine::end(); }

    // Frames until pred holds (real time passes, so the device plays on).
    template <class Pred>
    bool pumpUntil(Pred pred, double seconds = 5.0) {
        // The limit is real time on a steady clock, whereas the scheduler is told 1/60 s per pass
        // whatever the sleep took. The condition is checked after an update, so at least one frame
        // runs before it can hold. A condition that is always false turns this into a plain wait
        // of the given length.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            eng::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    static constexpr int kQueued = 8;
    // Includes the folder, so the same string serves to write the file and to name it to the
    // engine.
    static std::string queuedFile(int i) { return dir_ + "sounds/queued" + std::to_string(i) + ".wav"; }
    static std::string dir_;
};

std::string AudioEngineTest::dir_;

// Two sounds of the same file must keep separate ids, volumes and states. The second does not
// loop, but its 4 s outlast the checks.
TEST_F(AudioEngineTest, DummyDriverOpensAndKeepsState) {
    AudioEngine* audio = AudioEngine::getInstance();
    int a = audio->playEffect("sounds/long.wav", true, 0.25f);
    int b = audio->playEffect("sounds/long.wav", false, 2.0f);  // clamped
    ASSERT_NE(a, AudioEngine::kInvalidAudioId);
    ASSERT_NE(b, AudioEngine::kInvalidAudioId);
    EXPECT_NE(a, b);
    EXPECT_FLOAT_EQ(audio->getVolume(a), 0.25f);
    EXPECT_FLOAT_EQ(audio->getVolume(b), 1.0f);
    EXPECT_TRUE(audio->isLoop(a));
    EXPECT_EQ(audio->getState(a), AudioEngine::State::Playing);

    audio->setVolume(a, 0.123f);
    EXPECT_FLOAT_EQ(audio->getVolume(a), 0.123f);  // exactly as set, not rounded to the mixer's steps

    audio->pauseAll();
    EXPECT_EQ(audio->getState(a), AudioEngine::State::Paused);
    EXPECT_EQ(audio->getState(b), AudioEngine::State::Paused);
    audio->resumeAll();
    EXPECT_EQ(audio->getState(a), AudioEngine::State::Playing);

    audio->pause(b);
    EXPECT_EQ(audio->getState(b), AudioEngine::State::Paused);
    EXPECT_EQ(audio->getState(a), AudioEngine::State::Playing);
    audio->resume(b);
    EXPECT_EQ(audio->getState(b), AudioEngine::State::Playing);

    // A stopped id stays valid to ask about: it answers Stopped and volume 0, not the 0.123 last
    // set, and the other sound plays on.
    audio->stop(a);
    EXPECT_EQ(audio->getState(a), AudioEngine::State::Stopped);
    EXPECT_FLOAT_EQ(audio->getVolume(a), 0.0f);
    EXPECT_EQ(audio->getState(b), AudioEngine::State::Playing);
    audio->stopAll();
    EXPECT_EQ(audio->getPlayingCount(), 0u);
}

TEST_F(AudioEngineTest, MissingOrBrokenFilesLogOnceAndPlayNothing) {
    AudioEngine* audio = AudioEngine::getInstance();
    LogCapture log;
    for (const char* file : {"sounds/nothere.ogg", "sounds/broken.ogg", "sounds/empty.ogg", ""}) {
        SCOPED_TRACE(file);
        // The second try must fail the same way without logging again.
        EXPECT_EQ(audio->playEffect(file), AudioEngine::kInvalidAudioId);
        EXPECT_EQ(audio->playEffect(file), AudioEngine::kInvalidAudioId);
        EXPECT_EQ(audio->playMusic(file), AudioEngine::kInvalidAudioId);
        EXPECT_FALSE(audio->preloadEffect(file));
        // One line for four calls: effects, music and preloading share the memory of which files
        // have failed. The quotes keep the match to the whole name.
        EXPECT_EQ(log.count("\"" + std::string(file) + "\""), 1);
    }
    EXPECT_EQ(audio->getPlayingCount(), 0u);

    // Calls with the invalid id are ignored.
    audio->setVolume(AudioEngine::kInvalidAudioId, 0.5f);
    audio->stop(AudioEngine::kInvalidAudioId);
    audio->pause(AudioEngine::kInvalidAudioId);
    audio->resume(AudioEngine::kInvalidAudioId);
    // The callback fails the test if it runs, so the engine must drop it instead of reporting an
    // immediate finish.
    audio->setFinishCallback(AudioEngine::kInvalidAudioId, [](int, const std::string&) { FAIL(); });
    EXPECT_FALSE(audio->isPlaying(AudioEngine::kInvalidAudioId));
    EXPECT_FLOAT_EQ(audio->getVolume(AudioEngine::kInvalidAudioId), 0.0f);
}

// The callback is set after the sound has started. Even if the 0.05 s were over by then, the
// finish would not be lost, because it is reported from a later frame.
TEST_F(AudioEngineTest, ShortEffectFinishesOnceThroughTheScheduler) {
    AudioEngine* audio = AudioEngine::getInstance();
    int id = audio->playEffect("sounds/short.wav");
    ASSERT_NE(id, AudioEngine::kInvalidAudioId);
    int calls = 0;
    std::string file;
    audio->setFinishCallback(id, [&](int finished, const std::string& f) {
        EXPECT_EQ(finished, id);
        file = f;
        ++calls;
    });
    EXPECT_TRUE(pumpUntil([&] { return calls > 0; }));
    EXPECT_EQ(file, "sounds/short.wav");
    EXPECT_FALSE(audio->isPlaying(id));
    // Pumps another 0.1 s to show that later frames do not report the same finish again.
    pumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(calls, 1);
}

// Finishes are reported by sound id, not by channel. If they went by channel, the new sound could
// receive the old one's finish, or the old one's could be lost.
TEST_F(AudioEngineTest, ChannelReusedBeforeTheNextFrameKeepsIdsApart) {
    AudioEngine* audio = AudioEngine::getInstance();
    std::vector<int> finished;
    auto record = [&](int id, const std::string&) { finished.push_back(id); };
    int a = audio->playEffect("sounds/short.wav");
    audio->setFinishCallback(a, record);
    // A ends on the device while no frame runs; B may take its channel.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // No frame runs in this loop, so the finish stays unreported, yet isPlaying must already turn
    // false: it follows the device and does not wait for update.
    while (audio->isPlaying(a) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(audio->isPlaying(a));
    int b = audio->playEffect("sounds/long.wav");
    audio->setFinishCallback(b, record);
    EXPECT_TRUE(audio->isPlaying(b));
    EXPECT_FALSE(audio->isPlaying(a));
    // Called directly in place of a frame. It must report the first sound once and leave the
    // second playing.
    audio->update();
    EXPECT_EQ(finished, std::vector<int>{a});
    EXPECT_TRUE(audio->isPlaying(b));
    // The callback refers to the local vector, which is gone before TearDown runs. Stopping the
    // sound here discards its finish, so nothing calls into it later.
    audio->stop(b);
}

TEST_F(AudioEngineTest, StoppedSoundsReportNoFinish) {
    AudioEngine* audio = AudioEngine::getInstance();
    int id = audio->playEffect("sounds/short.wav");
    ASSERT_NE(id, AudioEngine::kInvalidAudioId);
    audio->setFinishCallback(id, [](int, const std::string&) { FAIL() << "stopped, not finished"; });
    audio->stop(id);
    // 0.2 s is well past the sound's 0.05 s, so a finish that stop had failed to cancel would show
    // up here.
    pumpUntil([] { return false; }, 0.2);
}

// Starting a track stops the one before it and moves getMusicId to the new id. Stopping the
// current track sets it back to the invalid id.
TEST_F(AudioEngineTest, OneMusicStreamNewTrackReplacesOld) {
    AudioEngine* audio = AudioEngine::getInstance();
    int first = audio->playMusic("sounds/track.mp3", true, 0.5f);
    ASSERT_NE(first, AudioEngine::kInvalidAudioId);
    EXPECT_EQ(audio->getMusicId(), first);
    int effect = audio->playEffect("sounds/long.wav");
    int second = audio->playMusic("sounds/other.mp3", false, 0.3f);
    ASSERT_NE(second, AudioEngine::kInvalidAudioId);
    EXPECT_FALSE(audio->isPlaying(first));
    EXPECT_TRUE(audio->isPlaying(second));
    EXPECT_TRUE(audio->isPlaying(effect));  // effects are not the music stream
    EXPECT_EQ(audio->getMusicId(), second);
    EXPECT_FLOAT_EQ(audio->getVolume(second), 0.3f);
    audio->stop(second);
    EXPECT_EQ(audio->getMusicId(), AudioEngine::kInvalidAudioId);
}

TEST_F(AudioEngineTest, PreloadAndUncache) {
    AudioEngine* audio = AudioEngine::getInstance();
    EXPECT_TRUE(audio->preloadEffect("sounds/long.wav"));
    EXPECT_TRUE(audio->preloadMusic("sounds/track.mp3"));
    // Looped, so it cannot end by itself: when it is no longer playing below, uncache has stopped
    // it.
    int id = audio->playEffect("sounds/long.wav", true);
    ASSERT_NE(id, AudioEngine::kInvalidAudioId);
    audio->uncache("sounds/long.wav");
    EXPECT_FALSE(audio->isPlaying(id));
    // Loads again on the next play.
    EXPECT_NE(audio->playEffect("sounds/long.wav"), AudioEngine::kInvalidAudioId);
    audio->uncacheAll();
    EXPECT_EQ(audio->getPlayingCount(), 0u);
}

// Preloading in the background must never make a play wait for its turn or fail: a play asked for
// early gets its sound at once, whatever state the decode is in.
TEST_F(AudioEngineTest, EffectsPreloadedInTheBackgroundPlayAtOnce) {
    AudioEngine* audio = AudioEngine::getInstance();
    LogCapture logs;
    for (int i = 0; i < kQueued; ++i) EXPECT_TRUE(audio->preloadEffectInBackground(queuedFile(i)));
    EXPECT_TRUE(audio->preloadEffectInBackground(queuedFile(0)));  // asked twice, decoded once
    // True means the file was found and accepted, not that it decodes. A file that does not exist
    // is refused, and logged, in the call itself.
    EXPECT_TRUE(audio->preloadEffectInBackground("sounds/broken.ogg"));
    EXPECT_FALSE(audio->preloadEffectInBackground("sounds/missing.ogg"));
    // The last is still queued or on the helper: either way it plays now, as does the first.
    const int last = audio->playEffect(queuedFile(kQueued - 1));
    const int first = audio->playEffect(queuedFile(0));
    ASSERT_NE(last, AudioEngine::kInvalidAudioId);
    ASSERT_NE(first, AudioEngine::kInvalidAudioId);
    EXPECT_TRUE(audio->isPlaying(last));
    EXPECT_TRUE(audio->isPlaying(first));
    // A file that does not decode fails when played, logged once.
    EXPECT_EQ(audio->playEffect("sounds/broken.ogg"), AudioEngine::kInvalidAudioId);
    EXPECT_EQ(audio->playEffect("sounds/broken.ogg"), AudioEngine::kInvalidAudioId);
    EXPECT_EQ(logs.count("broken.ogg"), 1);
    EXPECT_EQ(logs.count("missing.ogg"), 1);
    // Uncaching or ending with work still queued drops it cleanly.
    for (int i = 1; i < kQueued - 1; ++i) audio->preloadEffectInBackground(queuedFile(i));
    // May hit a decode that is queued, running or done. In each case the next play has to load the
    // file again.
    audio->uncache(queuedFile(1));
    EXPECT_NE(audio->playEffect(queuedFile(1)), AudioEngine::kInvalidAudioId);
    audio->uncacheAll();
    EXPECT_EQ(audio->getPlayingCount(), 0u);
    // Left queued on purpose: the test ends here, so TearDown ends the engine with this work
    // outstanding.
    for (int i = 0; i < kQueued; ++i) audio->preloadEffectInBackground(queuedFile(i));
}

// Asks for 8 sounds more than there are effect channels. The extra calls get the invalid id and
// take no channel from a playing sound, so the playing count equals the number of valid ids.
TEST_F(AudioEngineTest, ManyEffectsAtOnceNeverBreakBookkeeping) {
    AudioEngine* audio = AudioEngine::getInstance();
    std::vector<int> ids;
    for (int i = 0; i < AudioEngine::kEffectChannels + 8; ++i) ids.push_back(audio->playEffect("sounds/long.wav"));
    int valid = 0;
    for (int id : ids) valid += id != AudioEngine::kInvalidAudioId ? 1 : 0;
    EXPECT_EQ(valid, AudioEngine::kEffectChannels);  // the rest are dropped
    EXPECT_EQ(int(audio->getPlayingCount()), valid);
}

// --- CAF ---

struct CafCase {
    // Becomes the end of the test's name, so it must be unique and use only letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    // In order: format, flags, bits per sample, channels. In the flags, 1 means floating point and
    // 2 means little-endian, so 3 is both and 0 is a big-endian integer.
    testsounds::CafLayout layout;
};

class CafDecodeTest : public ::testing::TestWithParam<CafCase> {};

TEST_P(CafDecodeTest, LinearPcmBecomes16BitWave) {
    const std::vector<double> samples = {0.0, 0.5, -0.5, 0.999, -1.0, 0.25};
    const CafCase& c = GetParam();
    std::vector<uint8_t> file = testsounds::caf(c.layout, samples, 44100);
    std::vector<uint8_t> wav;
    std::string error;
    ASSERT_TRUE(CafDecoder::decodeToWav(file.data(), file.size(), wav, error)) << error;
    // A 44-byte header, then two bytes per sample whatever the source width: 44 + 12 = 56 for the
    // six samples, be they six mono frames or three stereo ones.
    ASSERT_EQ(wav.size(), 44 + samples.size() * 2 / c.layout.channels * c.layout.channels);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(wav[22], c.layout.channels);
    // The rate is a little-endian field of four bytes from offset 24. 44100 fits in the lower two,
    // so those are compared.
    EXPECT_EQ(wav[24] | (wav[25] << 8), 44100 & 0xffff);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t v = int16_t(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
        // One 8-bit step is 256 in 16-bit units, so 300 allows a rounding of one step. Wider
        // sources need only 2, which also lets -1.0 come out as -32768 where -32767 is computed.
        const double tolerance = c.layout.bits == 8 ? 300 : 2;
        EXPECT_NEAR(v, samples[i] * 32767, tolerance) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CafDecodeTest,
                         ::testing::Values(CafCase{"int16_be", {"lpcm", 0, 16, 1}},
                                           CafCase{"int16_le_stereo", {"lpcm", 2, 16, 2}},
                                           CafCase{"int8", {"lpcm", 0, 8, 1}},
                                           CafCase{"int24_be", {"lpcm", 0, 24, 1}},
                                           CafCase{"int32_le", {"lpcm", 2, 32, 1}},
                                           CafCase{"float32_le", {"lpcm", 3, 32, 1}},
                                           CafCase{"float64_be", {"lpcm", 1, 64, 1}}),
                         [](const ::testing::TestParamInfo<CafCase>& info) { return std::string(info.param.name); });

// CAF lets the last data chunk leave its size open. The samples then run to the end of the file:
// three of them, 6 bytes, without the chunk's 4-byte edit count.
TEST(CafDecode, DataChunkRunningToTheEnd) {
    std::vector<uint8_t> file = testsounds::caf({"lpcm", 0, 16, 1}, {0.5, 0.5, 0.5}, 22050, true);
    std::vector<uint8_t> wav;
    std::string error;
    ASSERT_TRUE(CafDecoder::decodeToWav(file.data(), file.size(), wav, error)) << error;
    EXPECT_EQ(wav.size(), 44u + 6u);
}

TEST(CafDecode, RefusesWhatItCannotRead) {
    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> good = testsounds::caf({"lpcm", 0, 16, 1}, {0.1, 0.2, 0.3, 0.4});
    // The file header takes 8 bytes and the description chunk 12 + 32, so 40 bytes end inside the
    // description.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 40);
    std::vector<uint8_t> badVersion = good;
    // Bytes 4 and 5 hold the big-endian version after the four-letter mark, so this makes it 2.
    badVersion[5] = 2;
    // Keeps the whole description, 52 bytes, and stops before any later chunk.
    std::vector<uint8_t> noData(good.begin(), good.begin() + 8 + 12 + 32);
    std::vector<Bad> cases = {
        {"ima4", testsounds::caf({"ima4", 0, 16, 1}, {0.1, 0.2})},
        {"aac", testsounds::caf({"aac ", 0, 16, 1}, {0.1, 0.2})},
        {"12-bit", testsounds::caf({"lpcm", 0, 12, 1}, {})},
        {"float16", testsounds::caf({"lpcm", 1, 16, 1}, {0.1})},
        {"no channels", testsounds::caf({"lpcm", 0, 16, 0}, {})},
        {"truncated", truncated},
        {"version", badVersion},
        {"no data", noData},
        {"tiny", {'c', 'a', 'f', 'f'}},
        {"wave", testsounds::wavTone(0.01f)},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-empty to show that a refused decode clears the output and leaves no old bytes
        // for the caller to play.
        std::vector<uint8_t> wav = {1};
        std::string error;
        EXPECT_FALSE(CafDecoder::decodeToWav(c.bytes.data(), c.bytes.size(), wav, error));
        EXPECT_TRUE(wav.empty());
        EXPECT_FALSE(error.empty());
    }
}

// Takes CAF through the engine: linear PCM plays, while a compressed format is refused by the
// decoder and treated like any other broken file, with one log line for two plays.
TEST_F(AudioEngineTest, CafFilesPlayAndUnreadableOnesLogOnce) {
    testsounds::writeFile(dir_ + "sounds/tone.caf", testsounds::caf({"lpcm", 0, 16, 1}, std::vector<double>(2000, 0.3)));
    testsounds::writeFile(dir_ + "sounds/packed.caf", testsounds::caf({"ima4", 0, 16, 1}, {0.1, 0.2}));
    AudioEngine* audio = AudioEngine::getInstance();
    LogCapture log;
    EXPECT_NE(audio->playEffect("sounds/tone.caf"), AudioEngine::kInvalidAudioId);
    EXPECT_EQ(audio->playEffect("sounds/packed.caf"), AudioEngine::kInvalidAudioId);
    EXPECT_EQ(audio->playEffect("sounds/packed.caf"), AudioEngine::kInvalidAudioId);
    EXPECT_EQ(log.count("packed.caf"), 1);
}

}  // namespace
