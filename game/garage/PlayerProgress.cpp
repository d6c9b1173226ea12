/*
 * Turns a Key and up to two numbers into a stored name and sends the read or write to the plain or
 * the encoded store. kTable drives this: an accessor fetches the key's row with info, checks its
 * type, builds the name with keyName and picks the store from the row. The first-run code walks
 * the same table and writes through the same setters, so defaults land where later reads look for
 * them. Nothing is cached here; each read asks the store again. The coin and combo helpers at the
 * end are built on these accessors.
 */
#include "game/garage/PlayerProgress.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "game/app/UserDefaultEnc.h"

namespace {

using Key = PlayerProgress::Key;
using Store = PlayerProgress::Store;
using Type = PlayerProgress::Type;
// Short names for the table's store column; the accessors also compare row.store with them.
constexpr Store P = Store::Plain;
constexpr Store E = Store::Encoded;

// The one table. Columns: key, pattern, store, type, pattern fields, first-run flag,
// first-run number (pattern keys), first-run value.
const std::vector<PlayerProgress::KeyInfo> kTable = {
    // Coins and ownership
    {Key::Coins, "ccuha", E, Type::Integer, 0, 2, 0, "10000"},
    {Key::CarOwned, "Car-%iao", E, Type::Bool, 1, 1, 1, "1"},
    {Key::SkinOwned, "Carskind-%iSkin-%i", E, Type::Bool, 2, 0, 0, nullptr},
    {Key::SelectedSkin, "Carskind-%i", E, Type::Integer, 1, 0, 0, nullptr},
    {Key::CarLevel, "Carlevel-%i-%i", E, Type::Integer, 2, 0, 0, nullptr},
    {Key::SelectedCar, "CarSele", P, Type::Integer, 0, 0, 0, nullptr},
    {Key::CharacterUnlocked, "charunlock_%i", E, Type::Bool, 1, 1, 1, "1"},
    {Key::SelectedCharacter, "selectedCharU", E, Type::Integer, 0, 1, 0, "1"},
    {Key::EffectUnlocked, "carEffectMode_%i", E, Type::Bool, 1, 1, 1, "1"},
    {Key::SelectedEffect, "carEffectModeSelect", E, Type::Integer, 0, 1, 0, "1"},
    {Key::MagnetLevel, "maglevelupgrade", E, Type::Integer, 0, 0, 0, nullptr},
    {Key::ShieldLevel, "shieldlevelupgrade", E, Type::Integer, 0, 0, 0, nullptr},
    // Records, missions and challenges
    {Key::HighScore, "_highScoreValue", E, Type::Integer, 0, 0, 0, nullptr},
    {Key::HighCombo, "_highComboValue", E, Type::Integer, 0, 0, 0, nullptr},
    {Key::HighCoins, "_highCoinsValue", E, Type::Integer, 0, 0, 0, nullptr},
    {Key::CrashCount, "crashOverAll", E, Type::Integer, 0, 0, 0, nullptr},
    {Key::RunCounter, "gameoverTimer", E, Type::Integer, 0, 0, 0, nullptr},
    {Key::CoinGoalProgress, "CoinsMissionOverG", E, Type::Integer, 0, 0, 0, nullptr},
    {Key::CoinGoal, "CoinsMissionOverGMax", E, Type::Integer, 0, 1, 0, "1000"},
    {Key::FreeDrawsOpened, "openCoun", P, Type::Integer, 0, 0, 0, nullptr},
    {Key::MissionLevel, "missionL", E, Type::Integer, 0, 0, 0, nullptr},
    {Key::Mission1Done, "mission1", E, Type::Bool, 0, 0, 0, nullptr},
    {Key::Mission2Done, "mission2", E, Type::Bool, 0, 0, 0, nullptr},
    {Key::ProMode, "isGameHard", E, Type::Bool, 0, 0, 0, nullptr},
    {Key::ComboChains30, "carX30Time%i", E, Type::Integer, 1, 0, 0, nullptr},
    {Key::ComboChains50, "carX50Time%i", E, Type::Integer, 1, 0, 0, nullptr},
    {Key::ComboChains75, "carX75Time%i", E, Type::Integer, 1, 0, 0, nullptr},
    {Key::ComboChains100, "carX100Time%i", E, Type::Integer, 1, 0, 0, nullptr},
    {Key::ReachedPolice10, "reachOnePol10", P, Type::Bool, 0, 0, 0, nullptr},
    {Key::PoliceOn, "isPoliceOn", P, Type::Bool, 0, 0, 0, nullptr},
    // Free unlocks, multiplayer and gifts
    {Key::SkinVideos, "VideoAdsCar%i%i", E, Type::Integer, 2, 0, 0, nullptr},
    {Key::SkinShares, "inviteCar%i%i", E, Type::Integer, 2, 0, 0, nullptr},
    {Key::RacesWonWithCar, "WonInCarMp%i", E, Type::Integer, 1, 0, 0, nullptr},
    {Key::RacesWonTotal, "mpLeaderboard", E, Type::Integer, 0, 0, 0, nullptr},
    {Key::MultiplayerMap, "mpGameMode", P, Type::Integer, 0, 0, 0, nullptr},
    {Key::GiftWait, "timerForGift", E, Type::Integer, 0, 1, 0, "3"},
    {Key::GiftWaitNow, "timerForGiftNow", E, Type::Integer, 0, 0, 0, nullptr},
    {Key::GiftStart, "savedTimeGift", P, Type::Double, 0, 0, 0, nullptr},
    {Key::InterstitialStart, "savedTimeGiftADS", P, Type::Double, 0, 0, 0, nullptr},
    {Key::GiftStartBoot, "savedTimeGiftMono", P, Type::Double, 0, 0, 0, nullptr},
    {Key::GiftStartBootId, "savedTimeGiftBoot", P, Type::Text, 0, 0, 0, nullptr},
    {Key::InterstitialStartBoot, "savedTimeGiftADSMono", P, Type::Double, 0, 0, 0, nullptr},
    {Key::InterstitialStartBootId, "savedTimeGiftADSBoot", P, Type::Text, 0, 0, 0, nullptr},
    {Key::FirstGiftOpened, "firsGift", E, Type::Bool, 0, 0, 0, nullptr},
    // Ads, rating and hints
    {Key::LaunchCount, "tapDuqLunch", P, Type::Integer, 0, 0, 0, nullptr},
    {Key::GarageEntries, "interstitialCountMainMenuD", P, Type::Integer, 0, 0, 0, nullptr},
    {Key::RatedTheGame, "RatedTheGame", P, Type::Bool, 0, 0, 0, nullptr},
    {Key::ForceRating, "forceRating", P, Type::Bool, 0, 0, 0, nullptr},
    {Key::ShopOpenedFromGameOver, "OpenShop1T", P, Type::Bool, 0, 0, 0, nullptr},
    {Key::ShopOpenedFromGarage, "OpenShop1T3", P, Type::Bool, 0, 0, 0, nullptr},
    // Settings, language and services
    {Key::MusicVolume, "musicVolume", P, Type::Float, 0, 1, 0, "0.3"},
    {Key::EffectsVolume, "effectsVolume", P, Type::Float, 0, 1, 0, "1.0"},
    {Key::PraiseWords, "wordsEffects", E, Type::Bool, 0, 1, 0, "1"},
    {Key::GameLanguage, "GameLang", P, Type::Integer, 0, 0, 0, nullptr},
    {Key::LanguageSelected, "langSelected", P, Type::Integer, 0, 0, 0, nullptr},
    {Key::TipShown, "tipValue", P, Type::Integer, 0, 0, 0, nullptr},
    {Key::AutoSignInTried, "sininGooglePsS", P, Type::Bool, 0, 0, 0, nullptr},
    {Key::RemoteVersion, "VNumber", P, Type::Text, 0, 0, 0, nullptr},
    {Key::FirstRunDone, "firstTimeRunningLoad", P, Type::Bool, 0, 0, 0, nullptr},
    {Key::FirstCoinsDone, "firstTimeRunningLoad2", P, Type::Bool, 0, 0, 0, nullptr},
};

// Indexed by KeyInfo::firstRunFlag, which starts at 1, so slot 0 is only a filler. The two names
// repeat the patterns of FirstRunDone and FirstCoinsDone in kTable and must stay equal to them, or
// those keys would no longer show whether the defaults were written.
const char* const kFlagKeys[] = {nullptr, "firstTimeRunningLoad", "firstTimeRunningLoad2"};

// Guards a typed access: the key's type must match the accessor's.
bool typeMatches(const PlayerProgress::KeyInfo& info, Type wanted) {
    // Types must be equal; there is no conversion, so reading an Integer key as Bool is refused
    // even though 0 and 1 would fit.
    if (info.type == wanted) return true;
    assert(!"progress key used with the accessor of another type");
    // Reached only where assert is compiled out. The mistake is then logged and the accessor
    // returns its empty value or skips the write, so the stored value is not overwritten in
    // another format.
    eng::logTagged("PlayerProgress", "key \"%s\" used with the wrong type", info.pattern);
    return false;
}

eng::UserDefault* plain() { return &eng::UserDefault::getInstance(); }
UserDefaultEnc* encoded() { return UserDefaultEnc::getInstance(); }

}  // namespace

// The vector is built during start-up, so static initialisers in other source files must not count
// on it being filled yet.
const std::vector<PlayerProgress::KeyInfo>& PlayerProgress::table() { return kTable; }

// Uses the enum value as an index instead of searching, which works only while kTable lists its
// rows in the order of Key. A key inserted in the enum needs its row at the same position.
const PlayerProgress::KeyInfo& PlayerProgress::info(Key key) {
    static_assert(static_cast<int>(Key::Count) > 0, "");
    const KeyInfo& row = kTable[static_cast<size_t>(key)];
    // Catches a missing or misplaced row in debug builds. Without it, a shifted table would
    // silently read and write under a neighbouring key's name.
    assert(row.key == key && kTable.size() == static_cast<size_t>(Key::Count));
    return row;
}

// The row's field count decides how many numbers are used; the others are ignored. SelectedSkin
// with a = 3 gives "Carskind-3", and SkinOwned with (3, 2) gives "Carskind-3Skin-2". These names
// identify saved data, so changing a pattern cuts players off from what they stored under the old
// one.
std::string PlayerProgress::keyName(Key key, int a, int b) {
    const KeyInfo& row = info(key);
    // Returned without formatting, so a and b have no effect on a plain name.
    if (row.fields == 0) return row.pattern;
    char name[96];
    if (row.fields == 1) {
        std::snprintf(name, sizeof name, row.pattern, a);
    } else {
        // The count in the row must match the "%i" fields of the pattern: with too few arguments
        // snprintf has undefined behaviour. The 96 bytes leave ample room for two int numbers in
        // the present patterns; a longer name would be cut, not overrun.
        std::snprintf(name, sizeof name, row.pattern, a, b);
    }
    return name;
}

// --- Generic access ---

bool PlayerProgress::getBool(Key key, int a, int b) {
    const KeyInfo& row = info(key);
    // Checked before the name is built, so a wrong accessor never reaches a store.
    if (!typeMatches(row, Type::Bool)) return false;
    std::string name = keyName(key, a, b);
    return row.store == E ? encoded()->getBoolForKey(name, false) : plain()->getBoolForKey(name, false);
}

// The value comes before the pattern numbers, unlike in the named setters: setSkinOwned(3, 2,
// true) becomes setBool(Key::SkinOwned, true, 3, 2). For an Integer key, swapped arguments would
// still compile and write to another key.
void PlayerProgress::setBool(Key key, bool value, int a, int b) {
    const KeyInfo& row = info(key);
    if (!typeMatches(row, Type::Bool)) return;
    std::string name = keyName(key, a, b);
    if (row.store == E) {
        encoded()->setBoolForKey(name, value);
    } else {
        plain()->setBoolForKey(name, value);
    }
}

int PlayerProgress::getInt(Key key, int a, int b) {
    const KeyInfo& row = info(key);
    if (!typeMatches(row, Type::Integer)) return 0;
    std::string name = keyName(key, a, b);
    // An absent key reads as 0, the same as a stored 0. This is why selections and counters need
    // no first-run row when they start at 0.
    return row.store == E ? encoded()->getIntegerForKey(name, 0) : plain()->getIntegerForKey(name, 0);
}

void PlayerProgress::setInt(Key key, int value, int a, int b) {
    const KeyInfo& row = info(key);
    if (!typeMatches(row, Type::Integer)) return;
    std::string name = keyName(key, a, b);
    if (row.store == E) {
        encoded()->setIntegerForKey(name, value);
    } else {
        plain()->setIntegerForKey(name, value);
    }
}

float PlayerProgress::getFloat(Key key, int a, int b) {
    const KeyInfo& row = info(key);
    if (!typeMatches(row, Type::Float)) return 0.0f;
    std::string name = keyName(key, a, b);
    return row.store == E ? encoded()->getFloatForKey(name, 0.0f) : plain()->getFloatForKey(name, 0.0f);
}

void PlayerProgress::setFloat(Key key, float value, int a, int b) {
    const KeyInfo& row = info(key);
    if (!typeMatches(row, Type::Float)) return;
    std::string name = keyName(key, a, b);
    if (row.store == E) {
        encoded()->setFloatForKey(name, value);
    } else {
        plain()->setFloatForKey(name, value);
    }
}

double PlayerProgress::getDouble(Key key, int a, int b) {
    const KeyInfo& row = info(key);
    // Doubles live only in the plain store.
    if (!typeMatches(row, Type::Double) || row.store != P) return 0.0;
    // The store is fixed here, which is why the test above also demands a plain row.
    return plain()->getDoubleForKey(keyName(key, a, b), 0.0);
}

void PlayerProgress::setDouble(Key key, double value, int a, int b) {
    const KeyInfo& row = info(key);
    // A Double row marked Encoded would be dropped here without a log line, and getDouble would
    // read it as 0.0. New Double keys therefore have to use the plain store.
    if (!typeMatches(row, Type::Double) || row.store != P) return;
    plain()->setDoubleForKey(keyName(key, a, b), value);
}

std::string PlayerProgress::getText(Key key, int a, int b) {
    const KeyInfo& row = info(key);
    if (!typeMatches(row, Type::Text)) return std::string();
    std::string name = keyName(key, a, b);
    return row.store == E ? encoded()->getStringForKey(name, std::string())
                          : plain()->getStringForKey(name, std::string());
}

void PlayerProgress::setText(Key key, const std::string& value, int a, int b) {
    const KeyInfo& row = info(key);
    if (!typeMatches(row, Type::Text)) return;
    std::string name = keyName(key, a, b);
    if (row.store == E) {
        encoded()->setStringForKey(name, value);
    } else {
        plain()->setStringForKey(name, value);
    }
}

// --- First run ---

namespace {
// Converts the text in the table to the key's type and saves it with the matching setter. The row
// must have a first-run value, since atoi and atof cannot take a null pointer; the caller ensures
// this by passing only rows with a flag. firstRunNumber fills the first pattern field: CarOwned
// with number 1 and "1" stores true under "Car-1ao". The second field would stay 0, so a two-field
// key cannot be given a useful default this way.
void writeFirstRunValue(const PlayerProgress::KeyInfo& row) {
    int number = row.firstRunNumber;
    switch (row.type) {
        case Type::Bool: PlayerProgress::setBool(row.key, std::atoi(row.firstRunValue) != 0, number); break;
        case Type::Integer: PlayerProgress::setInt(row.key, std::atoi(row.firstRunValue), number); break;
        case Type::Float:
            PlayerProgress::setFloat(row.key, static_cast<float>(std::atof(row.firstRunValue)), number);
            break;
        case Type::Double: PlayerProgress::setDouble(row.key, std::atof(row.firstRunValue), number); break;
        case Type::Text: PlayerProgress::setText(row.key, row.firstRunValue, number); break;
    }
}
}  // namespace

bool PlayerProgress::writeFirstRunDefaults() {
    // One durable write for the lot (each key alone costs two fsyncs at the first launch).
    eng::UserDefault::Batch batch;
    bool wroteFirst = false;
    // The two blocks are independent. Flag 2 covers only the 10000 starting coins, so a player
    // with flag 1 set and flag 2 still false gets the coins and keeps everything else.
    for (int flag = 1; flag <= 2; ++flag) {
        if (plain()->getBoolForKey(kFlagKeys[flag], false)) continue;
        for (const KeyInfo& row : kTable) {
            // Written without looking at what is stored, so an existing value is replaced. Giving
            // flag 1 to a new row therefore has no effect for players whose flag is already set.
            if (row.firstRunFlag == flag) writeFirstRunValue(row);
        }
        plain()->setBoolForKey(kFlagKeys[flag], true);
        if (flag == 1) wroteFirst = true;
    }
    // Writing only the coins block returns false.
    return wroteFirst;
}

// --- Helpers ---

int PlayerProgress::addCoins(int delta) {
    // Added in 64 bits because the int sum could overflow, which is undefined behaviour. With
    // 2147483000 coins and a delta of 1000 the sum is 2147484000, and the balance stops at
    // 2147483647.
    long long total = static_cast<long long>(coins()) + delta;
    if (total > 2147483647LL) total = 2147483647LL;
    // A negative delta is not compared with the balance, so the total can drop below 0. Use
    // spendCoins for purchases, which refuses instead.
    if (total < -2147483647LL) total = -2147483647LL;
    setCoins(static_cast<int>(total));
    return static_cast<int>(total);
}

// A negative price is refused because subtracting it would add coins. A balance equal to the price
// is enough: 500 coins pay for 500 and leave 0. Unlock the item only after true comes back, since
// the coins are already stored as spent by then.
bool PlayerProgress::spendCoins(int price) {
    int balance = coins();
    if (price < 0 || balance < price) return false;
    setCoins(balance - price);
    return true;
}

namespace {
// Maps a chain length to its key. For another length key is left untouched, so it may be read only
// after true.
bool chainKey(int length, Key& key) {
    switch (length) {
        case 30: key = Key::ComboChains30; return true;
        case 50: key = Key::ComboChains50; return true;
        case 75: key = Key::ComboChains75; return true;
        case 100: key = Key::ComboChains100; return true;
        default: return false;
    }
}
}  // namespace

// key starts without a value; the conditional runs chainKey first and calls getInt only if it
// succeeded.
int PlayerProgress::comboChains(int car, int length) {
    Key key;
    return chainKey(length, key) ? getInt(key, car) : 0;
}

// count replaces the stored number and is not added to it, so a caller that counts up passes
// comboChains(car, length) + 1. Lengths other than 30, 50, 75 and 100 are ignored without a log
// line.
void PlayerProgress::setComboChains(int car, int length, int count) {
    Key key;
    if (chainKey(length, key)) setInt(key, count, car);
}
