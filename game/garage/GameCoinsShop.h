// GameCoinsShop: the free-coins popup. One item grants 500 coins for a rewarded video watched
// to the end; the popup stays open, so the player can watch again. Opened by the coin buttons
// and whenever a car, skin or upgrade purchase finds the balance short.
#pragma once

#include "game/app/iosFunctions.h"
#include "game/popups/PopupBase.h"

class GameCoinsShop : public PopupBase, public iosCallback {
public:
    static constexpr int kVideoCoins = 500;

    // The popup on host (it holds itself), or null when its layout is missing.
    static GameCoinsShop* open(LHScene* host);
    ~GameCoinsShop() override;

    void buttonClicked(eng::ui::Button* sender);
    void didFinshWatchingVideo(int watched) override;
    eng::ui::Button* getItemButton() const { return item_; }

private:
    GameCoinsShop() = default;
    bool init(LHScene* host);
    void coinRain();
    void coinBurst(eng::ui::Button* button);

    eng::ui::Button* item_ = nullptr;
    eng::Node* priceAnchor_ = nullptr;
    eng::Node* amountAnchor_ = nullptr;
};
