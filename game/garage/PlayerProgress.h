// Everything the game remembers between launches, in one table: each key's name (a pattern
// with "%i" fields for car, skin, character or effect numbers), its store (the plain engine
// store or the encoded store), its type and its first-run value. Game code reads and writes
// progress through the typed accessors below instead of raw key strings.
//
// Numbers: cars, skins, characters and effects are 1-based everywhere except the two stored
// selections, which keep the store's 0-based values: selectedCar() = car number - 1 and
// selectedSkin(c) = skin number - 1.
//
// Reads never fail: an absent key gives 0 / false / 0.0 / "", and a stored value that cannot
// be read (see UserDefaultEnc) gives the same and logs once.
#pragma once

#include <string>
#include <vector>

class PlayerProgress {
public:
    enum class Store { Plain, Encoded };
    enum class Type { Bool, Integer, Float, Double, Text };
    enum class Key {
        // Coins and ownership
        Coins, CarOwned, SkinOwned, SelectedSkin, CarLevel, SelectedCar, CharacterUnlocked,
        SelectedCharacter, EffectUnlocked, SelectedEffect, MagnetLevel, ShieldLevel,
        // Records, missions and challenges
        HighScore, HighCombo, HighCoins, CrashCount, RunCounter, CoinGoalProgress, CoinGoal,
        FreeDrawsOpened, MissionLevel, Mission1Done, Mission2Done, ProMode, ComboChains30,
        ComboChains50, ComboChains75, ComboChains100, ReachedPolice10, PoliceOn,
        // Free unlocks, multiplayer and gifts
        SkinVideos, SkinShares, RacesWonWithCar, RacesWonTotal, MultiplayerMap, GiftWait,
        GiftWaitNow, GiftStart, InterstitialStart, GiftStartBoot, GiftStartBootId,
        InterstitialStartBoot, InterstitialStartBootId, FirstGiftOpened,
        // Ads, rating and hints
        LaunchCount, GarageEntries, RatedTheGame, ForceRating, ShopOpenedFromGameOver,
        ShopOpenedFromGarage,
        // Settings, language and services
        MusicVolume, EffectsVolume, PraiseWords, GameLanguage, LanguageSelected, TipShown,
        AutoSignInTried, RemoteVersion, FirstRunDone, FirstCoinsDone,
        Count
    };

    struct KeyInfo {
        Key key;
        const char* pattern;  // printf pattern; `fields` "%i" numbers fill it
        Store store;
        Type type;
        int fields;
        // First-run value, written once by writeFirstRunDefaults under flag 1
        // ("firstTimeRunningLoad") or 2 ("firstTimeRunningLoad2"); 0: none. For a pattern
        // key, only the one filled with firstRunNumber gets it.
        int firstRunFlag;
        int firstRunNumber;
        const char* firstRunValue;  // text form: "1", "10000", "0.3"
    };

    // Every key, in the order of Key.
    static const std::vector<KeyInfo>& table();
    static const KeyInfo& info(Key key);
    // The stored key name, patterns filled with a and b ("Carlevel-%i-%i" (3, 2) -> "Carlevel-3-2").
    static std::string keyName(Key key, int a = 0, int b = 0);

    // Writes the first-run values whose flag is still false, then sets the flag; a flag that is
    // already true writes nothing. The flag goes last, so a launch killed half-way writes the
    // defaults again next time. Returns true when flag 1's block (volumes included) was written.
    static bool writeFirstRunDefaults();

    // Generic access by key; the key's type decides the store call. Using a key with the
    // accessor of another type is a programming error: asserted, then treated as absent.
    static bool getBool(Key key, int a = 0, int b = 0);
    static void setBool(Key key, bool value, int a = 0, int b = 0);
    static int getInt(Key key, int a = 0, int b = 0);
    static void setInt(Key key, int value, int a = 0, int b = 0);
    static float getFloat(Key key, int a = 0, int b = 0);
    static void setFloat(Key key, float value, int a = 0, int b = 0);
    static double getDouble(Key key, int a = 0, int b = 0);
    static void setDouble(Key key, double value, int a = 0, int b = 0);
    static std::string getText(Key key, int a = 0, int b = 0);
    static void setText(Key key, const std::string& value, int a = 0, int b = 0);

    // --- Coins and ownership ---
    static int coins() { return getInt(Key::Coins); }
    static void setCoins(int coins) { setInt(Key::Coins, coins); }
    // Re-reads the balance, adds delta and stores the total at once; returns the new total.
    static int addCoins(int delta);
    // Compares first: when the balance is short nothing changes and false comes back.
    static bool spendCoins(int price);
    static bool isCarOwned(int car) { return getBool(Key::CarOwned, car); }
    static void setCarOwned(int car, bool owned) { setBool(Key::CarOwned, owned, car); }
    static bool isSkinOwned(int car, int skin) { return getBool(Key::SkinOwned, car, skin); }
    static void setSkinOwned(int car, int skin, bool owned) { setBool(Key::SkinOwned, owned, car, skin); }
    // 0-based, as stored.
    static int selectedSkin(int car) { return getInt(Key::SelectedSkin, car); }
    static void setSelectedSkin(int car, int skinIndex) { setInt(Key::SelectedSkin, skinIndex, car); }
    static int selectedSkinNumber(int car) { return selectedSkin(car) + 1; }
    // Upgrade level 0…3 of skin `skin` (1-based) of car `car`.
    static int carLevel(int car, int skin) { return getInt(Key::CarLevel, car, skin); }
    static void setCarLevel(int car, int skin, int level) { setInt(Key::CarLevel, level, car, skin); }
    // 0-based, as stored.
    static int selectedCar() { return getInt(Key::SelectedCar); }
    static void setSelectedCar(int carIndex) { setInt(Key::SelectedCar, carIndex); }
    static int selectedCarNumber() { return selectedCar() + 1; }
    static bool isCharacterUnlocked(int n) { return getBool(Key::CharacterUnlocked, n); }
    static void setCharacterUnlocked(int n, bool unlocked) { setBool(Key::CharacterUnlocked, unlocked, n); }
    static int selectedCharacter() { return getInt(Key::SelectedCharacter); }
    static void setSelectedCharacter(int n) { setInt(Key::SelectedCharacter, n); }
    static bool isEffectUnlocked(int n) { return getBool(Key::EffectUnlocked, n); }
    static void setEffectUnlocked(int n, bool unlocked) { setBool(Key::EffectUnlocked, unlocked, n); }
    static int selectedEffect() { return getInt(Key::SelectedEffect); }
    static void setSelectedEffect(int n) { setInt(Key::SelectedEffect, n); }
    static int magnetLevel() { return getInt(Key::MagnetLevel); }
    static void setMagnetLevel(int level) { setInt(Key::MagnetLevel, level); }
    static int shieldLevel() { return getInt(Key::ShieldLevel); }
    static void setShieldLevel(int level) { setInt(Key::ShieldLevel, level); }

    // --- Records, missions and challenges ---
    static int highScore() { return getInt(Key::HighScore); }
    static void setHighScore(int v) { setInt(Key::HighScore, v); }
    static int highCombo() { return getInt(Key::HighCombo); }
    static void setHighCombo(int v) { setInt(Key::HighCombo, v); }
    static int highCoins() { return getInt(Key::HighCoins); }
    static void setHighCoins(int v) { setInt(Key::HighCoins, v); }
    static int crashCount() { return getInt(Key::CrashCount); }
    static void setCrashCount(int v) { setInt(Key::CrashCount, v); }
    // "gameoverTimer": counted at run start and again at game over.
    static int runCounter() { return getInt(Key::RunCounter); }
    static void setRunCounter(int v) { setInt(Key::RunCounter, v); }
    static int coinGoalProgress() { return getInt(Key::CoinGoalProgress); }
    static void setCoinGoalProgress(int v) { setInt(Key::CoinGoalProgress, v); }
    static int coinGoal() { return getInt(Key::CoinGoal); }
    static void setCoinGoal(int v) { setInt(Key::CoinGoal, v); }
    static int freeDrawsOpened() { return getInt(Key::FreeDrawsOpened); }
    static void setFreeDrawsOpened(int v) { setInt(Key::FreeDrawsOpened, v); }
    static int missionLevel() { return getInt(Key::MissionLevel); }
    static void setMissionLevel(int v) { setInt(Key::MissionLevel, v); }
    // which: 1 or 2.
    static bool isMissionDone(int which) { return getBool(which == 2 ? Key::Mission2Done : Key::Mission1Done); }
    static void setMissionDone(int which, bool done) { setBool(which == 2 ? Key::Mission2Done : Key::Mission1Done, done); }
    static bool isProMode() { return getBool(Key::ProMode); }
    static void setProMode(bool pro) { setBool(Key::ProMode, pro); }
    // Coin-combo chains of `length` (30, 50, 75 or 100) made in car `car`; other lengths read 0.
    static int comboChains(int car, int length);
    static void setComboChains(int car, int length, int count);
    static bool reachedPolice10() { return getBool(Key::ReachedPolice10); }
    static void setReachedPolice10(bool v) { setBool(Key::ReachedPolice10, v); }
    static bool isPoliceOn() { return getBool(Key::PoliceOn); }
    static void setPoliceOn(bool v) { setBool(Key::PoliceOn, v); }

    // --- Free unlocks, multiplayer and gifts ---
    static int skinVideos(int car, int skin) { return getInt(Key::SkinVideos, car, skin); }
    static void setSkinVideos(int car, int skin, int v) { setInt(Key::SkinVideos, v, car, skin); }
    static int skinShares(int car, int skin) { return getInt(Key::SkinShares, car, skin); }
    static void setSkinShares(int car, int skin, int v) { setInt(Key::SkinShares, v, car, skin); }
    static int racesWonWithCar(int car) { return getInt(Key::RacesWonWithCar, car); }
    static void setRacesWonWithCar(int car, int v) { setInt(Key::RacesWonWithCar, v, car); }
    static int racesWonTotal() { return getInt(Key::RacesWonTotal); }
    static void setRacesWonTotal(int v) { setInt(Key::RacesWonTotal, v); }
    static int multiplayerMap() { return getInt(Key::MultiplayerMap); }
    static void setMultiplayerMap(int v) { setInt(Key::MultiplayerMap, v); }
    // Minutes.
    static int giftWait() { return getInt(Key::GiftWait); }
    static void setGiftWait(int minutes) { setInt(Key::GiftWait, minutes); }
    static int giftWaitNow() { return getInt(Key::GiftWaitNow); }
    static void setGiftWaitNow(int minutes) { setInt(Key::GiftWaitNow, minutes); }
    // Seconds since the epoch. The …Boot keys hold the same moments on the boot clock
    // (seconds since boot) and the boot's id; see TimerHelper.
    static double giftStart() { return getDouble(Key::GiftStart); }
    static double interstitialStart() { return getDouble(Key::InterstitialStart); }
    static bool isFirstGiftOpened() { return getBool(Key::FirstGiftOpened); }
    static void setFirstGiftOpened(bool v) { setBool(Key::FirstGiftOpened, v); }

    // --- Ads, rating and hints ---
    static int launchCount() { return getInt(Key::LaunchCount); }
    static void setLaunchCount(int v) { setInt(Key::LaunchCount, v); }
    static int garageEntries() { return getInt(Key::GarageEntries); }
    static void setGarageEntries(int v) { setInt(Key::GarageEntries, v); }
    static bool ratedTheGame() { return getBool(Key::RatedTheGame); }
    static void setRatedTheGame(bool v) { setBool(Key::RatedTheGame, v); }
    static bool forceRating() { return getBool(Key::ForceRating); }
    static void setForceRating(bool v) { setBool(Key::ForceRating, v); }
    static bool shopOpenedFromGameOver() { return getBool(Key::ShopOpenedFromGameOver); }
    static void setShopOpenedFromGameOver(bool v) { setBool(Key::ShopOpenedFromGameOver, v); }
    static bool shopOpenedFromGarage() { return getBool(Key::ShopOpenedFromGarage); }
    static void setShopOpenedFromGarage(bool v) { setBool(Key::ShopOpenedFromGarage, v); }

    // --- Settings, language and services ---
    static float musicVolume() { return getFloat(Key::MusicVolume); }
    static void setMusicVolume(float v) { setFloat(Key::MusicVolume, v); }
    static float effectsVolume() { return getFloat(Key::EffectsVolume); }
    static void setEffectsVolume(float v) { setFloat(Key::EffectsVolume, v); }
    static bool praiseWords() { return getBool(Key::PraiseWords); }
    static void setPraiseWords(bool v) { setBool(Key::PraiseWords, v); }
    // 1…14, or 0: follow the device.
    static int gameLanguage() { return getInt(Key::GameLanguage); }
    static void setGameLanguage(int v) { setInt(Key::GameLanguage, v); }
    static int languageSelected() { return getInt(Key::LanguageSelected); }
    static void setLanguageSelected(int v) { setInt(Key::LanguageSelected, v); }
    static int tipShown() { return getInt(Key::TipShown); }
    static void setTipShown(int v) { setInt(Key::TipShown, v); }
    static bool autoSignInTried() { return getBool(Key::AutoSignInTried); }
    static void setAutoSignInTried(bool v) { setBool(Key::AutoSignInTried, v); }
    static std::string remoteVersion() { return getText(Key::RemoteVersion); }
    static void setRemoteVersion(const std::string& v) { setText(Key::RemoteVersion, v); }
};
