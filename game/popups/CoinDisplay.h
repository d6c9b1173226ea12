// CoinDisplay: a screen that shows the coin balance (the garage, the upgrade scene, the
// game-over popup). The shops refresh it after every purchase through refresh(host), which
// finds the display of the host: the topmost open popup on it that shows coins, else the
// host scene itself.
#pragma once

class LHScene;

class CoinDisplay {
public:
    virtual ~CoinDisplay() = default;
    virtual void showCoins(int coins) = 0;

    // Shows coins on host's display; false when it has none.
    static bool refresh(LHScene* host, int coins);
};
