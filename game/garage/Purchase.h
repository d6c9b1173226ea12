// Purchase: the one way coins are spent on an item. It compares the balance ("ccuha") with the
// price first and changes nothing when it is short; otherwise the new balance and the item's
// own writes reach the store in a single write, so a crash or kill can never leave the coins
// spent and nothing bought, or the item bought and the coins kept. Then the purchase sound
// ("sounds/lockWithCoins.caf") and the "spend_virtual_currency" event.
#pragma once

#include <functional>
#include <string>

class Purchase {
public:
    // grant: the item's writes (ownership, selection, level), made inside the same store write.
    // itemName: the event's "item_name". True when bought.
    static bool buy(int price, const std::string& itemName, const std::function<void()>& grant);

    // Test seam: runs after the balance is written in memory and before the item's writes.
    static void setBetweenWritesHook(std::function<void()> hook);
};
