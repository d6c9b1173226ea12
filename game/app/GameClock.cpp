/*
 * Makes the one shared stopwatch on first use and never deletes it.
 */
#include "game/app/GameClock.h"

GameClock* GameClock::getInstance() {
    static GameClock* instance = new GameClock();
    return instance;
}
