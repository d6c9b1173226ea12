// Effects preloaded in the background are decoded on the audio engine's helper thread while
// the main thread plays, uncaches and ends; under ThreadSanitizer any unsynchronised access
// between the two is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "tests/services/TestSounds.h"

TEST(AudioPreloadTsan, PlayingWhileTheHelperDecodes) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::Director::getInstance()->reset();
    const std::string dir = testsounds::makeScratchFolder("audio-tsan");
    constexpr int kFiles = 6;
    auto file = [&dir](int i) { return dir + "sounds/tone" + std::to_string(i) + ".wav"; };
    for (int i = 0; i < kFiles; ++i) testsounds::writeFile(file(i), testsounds::wavTone(1.0f));
    for (int round = 0; round < 3; ++round) {
        eng::AudioEngine* audio = eng::AudioEngine::getInstance();
        ASSERT_TRUE(audio->isDeviceOpen());
        for (int i = 0; i < kFiles; ++i) audio->preloadEffectInBackground(file(i));
        EXPECT_NE(audio->playEffect(file(kFiles - 1 - round)), eng::AudioEngine::kInvalidAudioId);
        if (round == 1) audio->uncacheAll();
        eng::AudioEngine::end();  // round 2 ends with the queue still full
    }
}
