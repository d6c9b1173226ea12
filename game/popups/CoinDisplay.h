// CoinDisplay: a screen that shows the coin balance (the garage, the upgrade scene, the
// game-over popup). The shops refresh it after every purchase through refresh(host), which
// finds the display of the host: the topmost open popup on it that shows coins, else the
// host scene itself.
#pragma once

class LHScene;
namespace eng {
class Label;
class Node;
}  // namespace eng

class CoinDisplay {
public:
    virtual ~CoinDisplay() = default;
    virtual void showCoins(int coins) = 0;

    // Shows coins on host's display; false when it has none.
    static bool refresh(LHScene* host, int coins);
    // Centres the balance on the coin pill ("CoinAdd") in the part left of its plus sign,
    // shrunk to fit there.
    static void placeOnPill(eng::Label* label, const eng::Node* pill);
};
