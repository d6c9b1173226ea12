// GameSettings: the settings popup of the garage. Effects and music volume sliders, a
// language button that steps through the 14 languages, the praise-words switch and the
// credits link. Closing with another language chosen stores it, loads its texts and font, and
// rebuilds the garage behind the transition overlay so every text shows in it at once.
#pragma once

#include "game/popups/PopupBase.h"

namespace eng {
namespace ui {
class Slider;
}
}  // namespace eng

class GameSettings : public PopupBase {
public:
    static constexpr const char* kCreditsUrl = "https://www.skarlo.com/Skarlo.pdf";
    static const char* languageFrame(int languageId);

    static GameSettings* open(LHScene* host);

    void slideCallback(eng::ui::Slider* slider);
    void slideCallbackMusic(eng::ui::Slider* slider);
    void changeLang();
    void cheersFun();
    void cridtPurchase();
    void closeLayer() override;
    void goToMainMenu();

    int getLangNumber() const { return langNumber_; }
    eng::ui::Button* getLangButton() const { return langButton_; }
    eng::ui::Button* getCheersButton() const { return cheersButton_; }
    eng::ui::Slider* getEffectsSlider() const { return effectsSlider_; }
    eng::ui::Slider* getMusicSlider() const { return musicSlider_; }

private:
    GameSettings() = default;
    bool init(LHScene* host);
    eng::ui::Slider* makeSlider(const std::string& holder, float value);

    int langNumber_ = 1;
    bool leaving_ = false;
    eng::ui::Button* langButton_ = nullptr;
    eng::ui::Button* creditsButton_ = nullptr;
    eng::ui::Button* cheersButton_ = nullptr;
    eng::ui::Slider* effectsSlider_ = nullptr;
    eng::ui::Slider* musicSlider_ = nullptr;
};
