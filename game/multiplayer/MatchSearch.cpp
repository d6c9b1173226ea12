/*
 * Passes the saved loadout to the bridge in a fixed order: onConnect() before getInstance(), then
 * car and listener before findPlayer(), so the search starts with both in place.
 */
#include "game/multiplayer/MatchSearch.h"

#include "game/garage/PlayerProgress.h"
#include "game/multiplayer/GCBridge.h"

void MatchSearch::startWithSavedLoadout(GCCallBack* listener) {
    GCBridge::onConnect();
    GCBridge* bridge = GCBridge::getInstance();
    const int car = PlayerProgress::selectedCarNumber();
    const int skin = PlayerProgress::selectedSkinNumber(car);
    bridge->setCar(car, skin, PlayerProgress::selectedCharacter(), PlayerProgress::selectedEffect(),
                   PlayerProgress::carLevel(car, skin) + 1);
    bridge->setListener(listener);
    bridge->findPlayer();
}
