/*
 * Checks music, fades and effects by reading the volumes and playing states that sono leaves in
 * the audio engine. Starting a track lowers sono's music volume to 0.7 of its value and plays the
 * track at that level. Fades are scheduler tasks that move the volume of whichever track is
 * current, so the tests step them by updating the scheduler instead of waiting. Both engines are
 * shared between tests, and SetUp puts them back into a known state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "game/app/SonoAudioEngine.h"
#include "tests/services/TestSounds.h"

using eng::AudioEngine;

namespace {

class SonoAudioEngineTest : public ::testing::Test {
protected:
    // Written once for all tests here. The three 6 s tracks outlast a test that only steps the
    // scheduler, while Main Menu lasts 0.4 s so that its end can be waited for. The files hold WAV
    // data whatever their names end in.
    static void SetUpTestSuite() {
        std::string dir = testsounds::makeScratchFolder("sono");
        for (int i = 1; i <= 3; ++i) {
            testsounds::writeFile(dir + "sounds/Music-" + std::to_string(i) + ".mp3", testsounds::wavTone(6.0f));
        }
        testsounds::writeFile(dir + "sounds/Main Menu.mp3", testsounds::wavTone(0.4f));
        // The tests ask for "sounds/Click.caf"; the sound is found under that name with .ogg
        // added.
        testsounds::writeFile(dir + "sounds/Click.caf.ogg", testsounds::wavTone(0.05f));
    }

    void SetUp() override {
        eng::Director::getInstance()->reset();
        sono = SonoAudioEngine::getInstance();
        sono->playMusic("Main", false, 1.0f);  // menu music off
        audio()->stopAll();
        // The volumes are set last, because starting music changes the music volume and every test
        // counts on beginning at 1.0.
        sono->setMusicVolume(1.0f);
        sono->setEffectsVolume(1.0f);
    }
    void TearDown() override { audio()->stopAll(); }

    static AudioEngine* audio() { return AudioEngine::getInstance(); }
    eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }
    // Updates only the scheduler, by 1/60 s a step. Fades advance, but no real time passes for the
    // audio device.
    void frames(int n) {
        for (int i = 0; i < n; ++i) scheduler()->update(1.0f / 60.0f);
    }
    float musicLevel() { return audio()->getVolume(sono->getCurrentMusic()); }
    bool fading(const char* key) { return scheduler()->isScheduled(key, sono); }

    SonoAudioEngine* sono = nullptr;
};

TEST_F(SonoAudioEngineTest, EveryTrackStartLowersTheMusicVolume) {
    int first = sono->playMusic("Main", true, 1.0f);
    ASSERT_NE(first, -1);
    EXPECT_FLOAT_EQ(musicLevel(), 0.7f);
    int second = sono->playMusic("Main", true, 1.0f);
    ASSERT_NE(second, -1);
    EXPECT_FALSE(audio()->isPlaying(first));
    EXPECT_TRUE(audio()->isPlaying(second));
    EXPECT_TRUE(audio()->isLoop(second));
    // The factor builds up over starts: 1.0 × 0.7 = 0.7, then 0.7 × 0.7 = 0.49.
    EXPECT_NEAR(sono->getMusicVolume(), 0.49f, 1e-6);
    EXPECT_NEAR(musicLevel(), 0.49f, 1e-6);
    EXPECT_FALSE(sono->isMenuMusicOn());

    // setMusicVolume restores the level and applies it to the track at once.
    sono->setMusicVolume(0.8f);
    EXPECT_FLOAT_EQ(musicLevel(), 0.8f);
}

TEST_F(SonoAudioEngineTest, MenuTrackContinuesAcrossScenes) {
    int menu = sono->playMusic("GamePlay", true, 1.0f);
    ASSERT_NE(menu, -1);
    EXPECT_TRUE(sono->isMenuMusicOn());
    EXPECT_FALSE(audio()->isLoop(menu));  // its finish callback starts it again
    // The menu track is already running, so -1 here means nothing new was started, and the id and
    // volume stay as they were. "GamePlay MP" shares the same track.
    EXPECT_EQ(sono->playMusic("GamePlay", true, 1.0f), -1);
    EXPECT_EQ(sono->playMusic("GamePlay MP", true, 1.0f), -1);
    EXPECT_EQ(sono->getCurrentMusic(), menu);
    EXPECT_TRUE(audio()->isPlaying(menu));
    EXPECT_FLOAT_EQ(sono->getMusicVolume(), 0.7f);  // lowered once, by the one start

    // The run's music replaces it, and the next menu request starts it anew.
    int run = sono->playMusic("Main", true, 1.0f);
    EXPECT_FALSE(audio()->isPlaying(menu));
    EXPECT_FALSE(sono->isMenuMusicOn());
    int again = sono->playMusic("GamePlay", true, 1.0f);
    EXPECT_NE(again, -1);
    EXPECT_FALSE(audio()->isPlaying(run));
}

TEST_F(SonoAudioEngineTest, MenuTrackStartsAgainWhenItEnds) {
    ASSERT_TRUE(audio()->isDeviceOpen()) << "no audio device (SDL_AUDIODRIVER=dummy gives one): tracks never end";
    int menu = sono->playMusic("GamePlay", true, 1.0f);
    ASSERT_NE(menu, -1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The sleep lets the device play through the 0.4 s in real time, and the scheduler update runs
    // whatever is due on this thread. The 5 s limit stops a track that never ends from hanging the
    // test.
    while (sono->getCurrentMusic() == menu && std::chrono::steady_clock::now() < until) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(sono->getCurrentMusic(), menu);
    EXPECT_TRUE(audio()->isPlaying(sono->getCurrentMusic()));
    // The restart counts as a start too, so the volume is lowered a second time.
    EXPECT_NEAR(sono->getMusicVolume(), 0.49f, 1e-6);
    EXPECT_NEAR(musicLevel(), 0.49f, 1e-6);  // restarted with volume 1.0
}

TEST_F(SonoAudioEngineTest, FadeOutStopsAtTheLastPositiveVolume) {
    sono->playMusic("Main", true, 1.0f);  // 0.7
    sono->fadeOutMusic();
    EXPECT_TRUE(fading(SonoAudioEngine::kFadeOutKey));
    frames(60);
    // 0.3 per second is 0.005 a frame, and 0.7 - 60 × 0.005 = 0.4. The tolerance is one step plus
    // rounding.
    EXPECT_NEAR(musicLevel(), 0.4f, 0.0051f);  // 0.3 per second at 60 frames per second
    // About 80 more frames use up the remaining 0.4. The fade ends before a step would reach zero,
    // which leaves a level of at most one step.
    frames(200);
    EXPECT_FALSE(fading(SonoAudioEngine::kFadeOutKey));
    EXPECT_GT(musicLevel(), 0.0f);
    EXPECT_LE(musicLevel(), 0.0051f);
    EXPECT_TRUE(audio()->isPlaying(sono->getCurrentMusic()));  // fading never stops the track
}

TEST_F(SonoAudioEngineTest, FadeInStopsShortOfTheMusicVolume) {
    sono->playMusic("Main", true, 1.0f);  // music volume 0.7
    // Starts low: five frames of fading out leave about 0.075, and climbing to 0.7 takes about 125
    // of the 200 frames below.
    audio()->setVolume(sono->getCurrentMusic(), 0.1f);
    sono->fadeOutMusic();
    frames(5);
    sono->fadeInMusic();  // cancels the fade-out
    EXPECT_FALSE(fading(SonoAudioEngine::kFadeOutKey));
    EXPECT_TRUE(fading(SonoAudioEngine::kFadeInKey));
    frames(200);
    EXPECT_FALSE(fading(SonoAudioEngine::kFadeInKey));
    EXPECT_LT(musicLevel(), 0.7f);
    EXPECT_GE(musicLevel(), 0.7f - 0.0051f);
}

TEST_F(SonoAudioEngineTest, FadeInWithMusicVolumeZeroDoesNothing) {
    sono->playMusic("Main", true, 1.0f);
    sono->setMusicVolume(0.0f);
    sono->fadeInMusic();
    EXPECT_FALSE(fading(SonoAudioEngine::kFadeInKey));
    frames(30);
    EXPECT_FLOAT_EQ(musicLevel(), 0.0f);
}

TEST_F(SonoAudioEngineTest, FadeFollowsTheTrackStartedDuringIt) {
    int first = sono->playMusic("Main", true, 1.0f);
    sono->fadeOutMusic();
    frames(30);
    int second = sono->playMusic("Main", true, 1.0f);
    ASSERT_NE(second, first);
    // The new track starts from the music volume, 0.7 × 0.7, and not from the roughly 0.55 that
    // the fade had reached on the first one.
    EXPECT_NEAR(musicLevel(), 0.49f, 1e-6);
    // A new track does not cancel the fade: it goes on with the current music.
    EXPECT_TRUE(fading(SonoAudioEngine::kFadeOutKey));
    frames(20);
    // Twenty further steps from there: 0.49 - 0.1 = 0.39.
    EXPECT_NEAR(musicLevel(), 0.49f - 20 * 0.005f, 0.0051f);
    EXPECT_FALSE(audio()->isPlaying(first));
    frames(200);
    EXPECT_FALSE(fading(SonoAudioEngine::kFadeOutKey));
}

TEST_F(SonoAudioEngineTest, FadeWithoutMusicEndsAtOnce) {
    audio()->stopAll();
    sono->fadeOutMusic();
    frames(2);
    EXPECT_FALSE(fading(SonoAudioEngine::kFadeOutKey));
}

TEST_F(SonoAudioEngineTest, EffectsScaleByTheEffectsVolume) {
    sono->setEffectsVolume(0.0f);
    int silent = sono->playEffect("sounds/Click.caf", false, 1.0f);
    // At effects volume 0 the sound is still started and gets a valid id.
    EXPECT_NE(silent, -1);
    EXPECT_FLOAT_EQ(audio()->getVolume(silent), 0.0f);

    sono->setEffectsVolume(0.5f);
    int id = sono->playEffect("sounds/Click.caf", true, 0.8f);
    ASSERT_NE(id, -1);
    EXPECT_FLOAT_EQ(audio()->getVolume(id), 0.4f);
    // Scaled by the effects volume like playEffect: 0.5 × 0.5 = 0.25, as 0.8 × 0.5 gave 0.4 above.
    sono->setVolume(id, 0.5f);
    EXPECT_FLOAT_EQ(audio()->getVolume(id), 0.25f);
    sono->setEffectsVolume(1.0f);  // later calls only
    EXPECT_FLOAT_EQ(audio()->getVolume(id), 0.25f);

    EXPECT_EQ(sono->playEffect("sounds/NoSuchSound.caf", false, 1.0f), -1);
}

TEST_F(SonoAudioEngineTest, PreloadReportsEachMissingFileOnce) {
    AudioEngine::end();  // a fresh engine has reported nothing yet
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& line) { lines.push_back(line); });
    sono->preload();
    sono->preload();
    // Must happen before lines goes out of scope, since the sink refers to it.
    eng::setLogSink(nullptr);
    // Five of the 38 files exist in the scratch folder.
    int missing = 0;
    for (const auto& l : lines) missing += l.find("file not found") != std::string::npos ? 1 : 0;
    // 38 - 5 = 33, although preload ran twice: the second pass adds no line for a file already
    // reported.
    EXPECT_EQ(missing, 33);
}

}  // namespace
