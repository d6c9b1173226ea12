// GamePause: the pause popup of a run or a race: music and effects sliders, a way back to the
// garage and a close button. Closing it (button, back key, a tap outside the banner) resumes
// the host; the garage button leaves behind the transition overlay with the host still paused.
#pragma once

#include <functional>

#include "game/popups/PopupBase.h"

namespace eng::ui {
class Slider;
}

class GamePause : public PopupBase {
public:
    static constexpr int kRaceTag = 673;

    // resume runs once the popup has gone (not when it leaves for the garage).
    static GamePause* create(LHScene* host, std::function<void()> resume);

    void slideCallback(float value);
    void slideCallbackMusic(float value);
    void exitUI();
    // The standard slide-out, timed on the UI node: the host itself is paused under us.
    void closeLayer() override;
    void mainMenu();

    eng::ui::Slider* getEffectsSlider() const { return effects; }
    eng::ui::Slider* getMusicSlider() const { return music; }

protected:
    GamePause() = default;
    bool init(LHScene* host, std::function<void()> resume);
    void onClosed() override;

private:
    eng::ui::Slider* addSlider(const char* holder, float value, void (GamePause::*changed)(float));
    void replaceScene();

    std::function<void()> resume;
    bool leaving = false;
    eng::ui::Slider* effects = nullptr;
    eng::ui::Slider* music = nullptr;
};
