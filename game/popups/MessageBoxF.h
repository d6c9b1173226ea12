// MessageBoxF: the small yes/no popup. Kind 2 asks the player to rate the game: "Yes" opens the
// store's review page and remembers it ("RatedTheGame"); "No", the back key or a tap outside
// the banner close it.
#pragma once

#include "game/popups/PopupBase.h"

class MessageBoxF : public PopupBase {
public:
    static constexpr int kRateKind = 2;

    static MessageBoxF* open(LHScene* host, int kind);

    void buttonUI();
    int getKind() const { return kind_; }
    eng::ui::Button* getYesButton() const { return yes_; }
    eng::ui::Button* getNoButton() const { return no_; }

private:
    MessageBoxF() = default;
    bool init(LHScene* host, int kind);

    int kind_ = kRateKind;
    eng::ui::Button* yes_ = nullptr;
    eng::ui::Button* no_ = nullptr;
};
