/*
 * Records set-up and opt-in as flags and logs each call; start() does not require init() first.
 */
#include "platform/PushService.h"

#include "platform/Analytics.h"

PushService* PushService::getInstance() {
    static PushService instance;
    return &instance;
}

void PushService::init() {
    initialised_ = true;
    Analytics::getInstance()->logPush("init");
}

void PushService::start() {
    started_ = true;
    Analytics::getInstance()->logPush("start");
}
