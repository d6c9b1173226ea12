/*
 * Finds the coin display that belongs to a scene and fits balance labels onto their pill.
 */
#include "game/popups/CoinDisplay.h"

#include "engine/nodes/Label.h"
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

void CoinDisplay::placeOnPill(eng::Label* label, const eng::Node* pill) {
    const eng::Size pillSize = pill->getContentSize();
    const float room = pillSize.width * 0.68f;
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Full size comes first, or a label shrunk for a long balance would stay small for a shorter
    // one. On a pill 200 wide the room is 136, so a label 170 wide gets scale 0.8.
    label->setScale(1.0f);
    const float wide = label->getContentSize().width;
    if (wide > room) label->setScale(room / wide);
    label->setPosition(pillSize.width * 0.43f, pillSize.height / 2.0f + 1.0f);
}
