// DeathTimer: the continue offer after the first crash of a run with a good score. A rewarded
// video or 1000 coins continue the same run; "no" or a five-second countdown end it in the
// game-over popup. The run scene holds it while the run lasts.
#pragma once

#include "game/app/iosFunctions.h"
#include "game/popups/PopupBase.h"
#include "game/popups/RewardedVideo.h"

class SceneGame;
namespace eng {
class Sprite;
}

class DeathTimer : public PopupBase, public iosCallback {
public:
    static constexpr int kVideoTag = 1;
    static constexpr int kCoinsTag = 2;
    static constexpr int kPrice = 1000;
    static constexpr int kSeconds = 5;
    static constexpr float kCloseTime = 0.3f;
    static constexpr float kGameOverDelay = 1.3f;

    static DeathTimer* create(SceneGame* scene);

    void yesFunction(eng::ui::Button* sender);
    void noFunction();
    void countdownScheduler();
    void didFinshWatchingVideo(int watched) override;
    void playAgain();
    // Fades everything out and removes it kCloseTime later.
    void closeLayer() override;
    // Back key: the same as "no", unless a choice is under way.
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) override;

    int getCountdown() const { return countdown; }
    bool isVideoPlaying() const { return video.isPlaying(); }

protected:
    DeathTimer() = default;
    bool init(SceneGame* scene);
    // create() makes it through the engine's two-phase helper.
    template <class T, class Init, class... Args>
    friend T* eng::createAutoreleasedWith(Init&& init, Args&&... args);

private:
    SceneGame* scene = nullptr;  // the run scene holds us
    int countdown = kSeconds;
    RewardedVideo video;
    bool decided = false;  // continued or refused: later reports change nothing
    eng::Sprite* counterSprite = nullptr;
};
