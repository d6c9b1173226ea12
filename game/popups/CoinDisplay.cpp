#include "game/popups/CoinDisplay.h"

#include "game/levels/LHScene.h"
#include "game/popups/PopupBase.h"

bool CoinDisplay::refresh(LHScene* host, int coins) {
    if (!host) return false;
    const auto& popups = PopupBase::openPopups();
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        if ((*it)->getHost() != host) continue;
        if (auto* display = dynamic_cast<CoinDisplay*>(*it)) {
            display->showCoins(coins);
            return true;
        }
    }
    if (auto* display = dynamic_cast<CoinDisplay*>(host)) {
        display->showCoins(coins);
        return true;
    }
    return false;
}
