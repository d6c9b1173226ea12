/*
 * Takes the price off the balance and runs the item's writes inside one batch, then plays the
 * sound and logs the event.
 */
#include "game/garage/Purchase.h"

#include "engine/base/UserDefault.h"
#include "game/app/SonoAudioEngine.h"
#include "game/garage/PlayerProgress.h"
#include "platform/Analytics.h"

namespace {
// Empty until a hook is set, which is why buy() tests it before calling.
std::function<void()>& betweenWrites() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void Purchase::setBetweenWritesHook(std::function<void()> hook) { betweenWrites() = std::move(hook); }

bool Purchase::buy(int price, const std::string& itemName, const std::function<void()>& grant) {
    // Refused before the batch opens; a price of zero goes on to spendCoins().
    if (price < 0) return false;
    {
        eng::UserDefault::Batch together;
        if (!PlayerProgress::spendCoins(price)) return false;
        if (betweenWrites()) betweenWrites()();
        if (grant) grant();
    }
    SonoAudioEngine::getInstance()->playEffect("sounds/lockWithCoins.caf", false, 1.0f);
    Analytics::getInstance()->logEvent("spend_virtual_currency", {{"item_name", itemName},
                                                                  {"virtual_currency_name", "gold"},
                                                                  {"value", std::to_string(price)}});
    return true;
}
