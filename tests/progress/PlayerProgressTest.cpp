// The progress record: first-run defaults, every key's name/store/type, broken values.
#include <cctype>
#include <functional>

#include "ProgressTestSupport.h"
#include "game/garage/PlayerProgress.h"

using progress_test::ProgressTest;
using PP = PlayerProgress;

// Drives PlayerProgress through its static accessors and checks the results twice: through the
// typed getters, and as raw text or values in the plain store under the literal key names. The
// fixture gives each test an empty store file, so a test starts with no keys and writes what it
// needs. First-run tests follow the two flags that guard the default blocks, the big table ties
// each key pattern to a stored name and a store, and the last tests cover key building, coin
// arithmetic and damaged values. A reload of the plain store stands for a new launch of the game.
class PlayerProgressTest : public ProgressTest {};

namespace {

// Reads here bypass the decoding, so an encoded key shows up as its Base64 text and a plain one as
// its bare value. That difference is how the tests tell the two stores apart.
eng::UserDefault& plain() { return eng::UserDefault::getInstance(); }
// Gives the text an encoded key must hold in the plain store. The value 7 is first written as "7"
// and becomes "Nw=="; true becomes "1" and then "MQ==".
std::string b64(const std::string& text) { return UserDefaultEnc::base64_encode(text); }

// Whether name is pattern with each "%i" replaced by one or more digits.
bool matchesPattern(const char* pattern, const char* name) {
    // Both strings must end together, so "Carskind-%i" does not match "Carskind-3Skin-2" even
    // though the beginning fits.
    if (*pattern == '\0') return *name == '\0';
    if (pattern[0] == '%' && pattern[1] == 'i') {
        // At least one digit is required, which also rejects a name that has already ended. The
        // cast is needed because isdigit is undefined for a negative char.
        if (!std::isdigit(static_cast<unsigned char>(*name))) return false;
        for (const char* n = name; std::isdigit(static_cast<unsigned char>(*n)); ++n) {
            // Tries every length for the number, shortest first, since two placeholders may touch.
            // With "VideoAdsCar%i%i" and "VideoAdsCar314", the first takes "3" and the second
            // tries "1", fails on the leftover "4", then takes "14" and succeeds. Taking all the
            // digits at once would leave none for the second placeholder.
            if (matchesPattern(pattern + 2, n + 1)) return true;
        }
        return false;
    }
    // The pattern has not ended here, so a name that has ended compares unequal to it and the
    // recursion stops before stepping past the terminator.
    return *pattern == *name && matchesPattern(pattern + 1, name + 1);
}

}  // namespace

TEST_F(PlayerProgressTest, FirstRunWritesTheDefaultsOnceAndNeverAgain) {
    // With an empty store the getters give 0 and false, so the values expected after the call can
    // only come from the defaults.
    EXPECT_EQ(PP::coins(), 0);
    EXPECT_FALSE(PP::isCarOwned(1));

    EXPECT_TRUE(PP::writeFirstRunDefaults());

    EXPECT_EQ(PP::coins(), 10000);
    EXPECT_TRUE(PP::isCarOwned(1));
    EXPECT_FALSE(PP::isCarOwned(2));
    // The selected car is an index counted from 0, while characters and effects are selected by
    // number from 1. Index 0 therefore means car 1, the one the defaults mark as owned.
    EXPECT_EQ(PP::selectedCar(), 0);
    EXPECT_TRUE(PP::isCharacterUnlocked(1));
    EXPECT_FALSE(PP::isCharacterUnlocked(2));
    EXPECT_EQ(PP::selectedCharacter(), 1);
    EXPECT_TRUE(PP::isEffectUnlocked(1));
    EXPECT_FALSE(PP::isEffectUnlocked(2));
    EXPECT_EQ(PP::selectedEffect(), 1);
    EXPECT_FLOAT_EQ(PP::musicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(PP::effectsVolume(), 1.0f);
    EXPECT_TRUE(PP::praiseWords());
    EXPECT_EQ(PP::giftWait(), 3);
    EXPECT_EQ(PP::coinGoal(), 1000);
    EXPECT_EQ(PP::missionLevel(), 0);
    // Each flag guards its own block of defaults, and both are plain booleans rather than encoded
    // ones.
    EXPECT_TRUE(plain().getBoolForKey("firstTimeRunningLoad"));
    EXPECT_TRUE(plain().getBoolForKey("firstTimeRunningLoad2"));
    // The encoded ones really are encoded.
    EXPECT_EQ(plain().getStringForKey("ccuha"), b64("10000"));
    EXPECT_EQ(plain().getStringForKey("Car-1ao"), b64("1"));

    // Play a little, then launch again: nothing is reset.
    PP::setCoins(5);
    // The values set here differ from the defaults (5 against 10000, 0.8 against 0.3, 20 against
    // 3, false against true), so a second writing of the defaults would show in each of them.
    PP::setMusicVolume(0.8f);
    PP::setGiftWait(20);
    PP::setCarOwned(1, false);
    plain().reload();
    // False means that the first block was already done; the checks below confirm that nothing was
    // overwritten.
    EXPECT_FALSE(PP::writeFirstRunDefaults());
    EXPECT_EQ(PP::coins(), 5);
    EXPECT_FLOAT_EQ(PP::musicVolume(), 0.8f);
    EXPECT_EQ(PP::giftWait(), 20);
    EXPECT_FALSE(PP::isCarOwned(1));
}

TEST_F(PlayerProgressTest, TheTwoFirstRunBlocksAreIndependent) {
    // A build that had only the first block: the coins come once, the rest stays.
    plain().setBoolForKey("firstTimeRunningLoad", true);
    PP::setMusicVolume(0.5f);
    // The result speaks for the first block alone: it is false here although this very call still
    // writes the coins.
    EXPECT_FALSE(PP::writeFirstRunDefaults());
    EXPECT_EQ(PP::coins(), 10000);
    EXPECT_FLOAT_EQ(PP::musicVolume(), 0.5f);
    // Car ownership belongs to the skipped block, so the key stays absent and reads false.
    EXPECT_FALSE(PP::isCarOwned(1));
    PP::setCoins(3);
    PP::writeFirstRunDefaults();
    // The previous call set the second flag, so the 3 coins are not replaced by 10000 again.
    EXPECT_EQ(PP::coins(), 3);
}

TEST_F(PlayerProgressTest, AFirstRunCutShortIsDoneAgainInFull) {
    // Killed after some defaults but before the flag: the flag is still false.
    PP::setCarOwned(1, true);
    PP::setGiftWait(3);
    // Guards the premise of the test: the accessors above must not set the flag themselves.
    ASSERT_FALSE(plain().getBoolForKey("firstTimeRunningLoad"));
    EXPECT_TRUE(PP::writeFirstRunDefaults());
    // Neither this value nor the selected effect was written by hand, so they prove that the block
    // ran to its end. This works only while the flag is written after the defaults; set earlier,
    // an interrupted run would leave the remaining ones missing for good.
    EXPECT_EQ(PP::coinGoal(), 1000);
    EXPECT_EQ(PP::selectedEffect(), 1);
}

// Every key: its literal name, its store, and a round trip through the typed accessor.
TEST_F(PlayerProgressTest, EveryKeyRoundTripsThroughItsStore) {
    // The kind selects the raw getter used for the check, and its Enc or Plain half is compared
    // with the store that the record's own table names.
    enum Kind { EncInt, EncBool, PlainInt, PlainBool, PlainFloat, PlainDouble, PlainText };
    struct Row {
        const char* name;  // the stored name, patterns filled
        Kind kind;
        // The value 0.25 is exact in binary, which is why the readBack functions may compare
        // floats and doubles with ==.
        std::function<void()> write;  // writes the value 7 / true / 0.25 / "7"
        std::function<bool()> readBack;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"ccuha", EncInt, [] { PP::setCoins(7); }, [] { return PP::coins() == 7; }},
        {"Car-12ao", EncBool, [] { PP::setCarOwned(12, true); }, [] { return PP::isCarOwned(12); }},
        {"Carskind-3Skin-2", EncBool, [] { PP::setSkinOwned(3, 2, true); }, [] { return PP::isSkinOwned(3, 2); }},
        {"Carskind-3", EncInt, [] { PP::setSelectedSkin(3, 7); }, [] { return PP::selectedSkin(3) == 7 && PP::selectedSkinNumber(3) == 8; }},
        {"Carlevel-3-2", EncInt, [] { PP::setCarLevel(3, 2, 7); }, [] { return PP::carLevel(3, 2) == 7; }},
        {"CarSele", PlainInt, [] { PP::setSelectedCar(7); }, [] { return PP::selectedCar() == 7 && PP::selectedCarNumber() == 8; }},
        {"charunlock_4", EncBool, [] { PP::setCharacterUnlocked(4, true); }, [] { return PP::isCharacterUnlocked(4); }},
        {"selectedCharU", EncInt, [] { PP::setSelectedCharacter(7); }, [] { return PP::selectedCharacter() == 7; }},
        {"carEffectMode_5", EncBool, [] { PP::setEffectUnlocked(5, true); }, [] { return PP::isEffectUnlocked(5); }},
        {"carEffectModeSelect", EncInt, [] { PP::setSelectedEffect(7); }, [] { return PP::selectedEffect() == 7; }},
        {"maglevelupgrade", EncInt, [] { PP::setMagnetLevel(7); }, [] { return PP::magnetLevel() == 7; }},
        {"shieldlevelupgrade", EncInt, [] { PP::setShieldLevel(7); }, [] { return PP::shieldLevel() == 7; }},
        {"_highScoreValue", EncInt, [] { PP::setHighScore(7); }, [] { return PP::highScore() == 7; }},
        {"_highComboValue", EncInt, [] { PP::setHighCombo(7); }, [] { return PP::highCombo() == 7; }},
        {"_highCoinsValue", EncInt, [] { PP::setHighCoins(7); }, [] { return PP::highCoins() == 7; }},
        {"crashOverAll", EncInt, [] { PP::setCrashCount(7); }, [] { return PP::crashCount() == 7; }},
        {"gameoverTimer", EncInt, [] { PP::setRunCounter(7); }, [] { return PP::runCounter() == 7; }},
        {"CoinsMissionOverG", EncInt, [] { PP::setCoinGoalProgress(7); }, [] { return PP::coinGoalProgress() == 7; }},
        {"CoinsMissionOverGMax", EncInt, [] { PP::setCoinGoal(7); }, [] { return PP::coinGoal() == 7; }},
        {"openCoun", PlainInt, [] { PP::setFreeDrawsOpened(7); }, [] { return PP::freeDrawsOpened() == 7; }},
        {"missionL", EncInt, [] { PP::setMissionLevel(7); }, [] { return PP::missionLevel() == 7; }},
        {"mission1", EncBool, [] { PP::setMissionDone(1, true); }, [] { return PP::isMissionDone(1) && !PP::isMissionDone(2); }},
        {"mission2", EncBool, [] { PP::setMissionDone(2, true); }, [] { return PP::isMissionDone(2); }},
        {"isGameHard", EncBool, [] { PP::setProMode(true); }, [] { return PP::isProMode(); }},
        {"carX30Time9", EncInt, [] { PP::setComboChains(9, 30, 7); }, [] { return PP::comboChains(9, 30) == 7; }},
        {"carX50Time9", EncInt, [] { PP::setComboChains(9, 50, 7); }, [] { return PP::comboChains(9, 50) == 7; }},
        {"carX75Time9", EncInt, [] { PP::setComboChains(9, 75, 7); }, [] { return PP::comboChains(9, 75) == 7; }},
        {"carX100Time9", EncInt, [] { PP::setComboChains(9, 100, 7); }, [] { return PP::comboChains(9, 100) == 7; }},
        {"reachOnePol10", PlainBool, [] { PP::setReachedPolice10(true); }, [] { return PP::reachedPolice10(); }},
        {"isPoliceOn", PlainBool, [] { PP::setPoliceOn(true); }, [] { return PP::isPoliceOn(); }},
        {"VideoAdsCar314", EncInt, [] { PP::setSkinVideos(3, 14, 7); }, [] { return PP::skinVideos(3, 14) == 7; }},
        {"inviteCar174", EncInt, [] { PP::setSkinShares(17, 4, 7); }, [] { return PP::skinShares(17, 4) == 7; }},
        {"WonInCarMp6", EncInt, [] { PP::setRacesWonWithCar(6, 7); }, [] { return PP::racesWonWithCar(6) == 7; }},
        {"mpLeaderboard", EncInt, [] { PP::setRacesWonTotal(7); }, [] { return PP::racesWonTotal() == 7; }},
        {"mpGameMode", PlainInt, [] { PP::setMultiplayerMap(7); }, [] { return PP::multiplayerMap() == 7; }},
        {"timerForGift", EncInt, [] { PP::setGiftWait(7); }, [] { return PP::giftWait() == 7; }},
        {"timerForGiftNow", EncInt, [] { PP::setGiftWaitNow(7); }, [] { return PP::giftWaitNow() == 7; }},
        {"savedTimeGift", PlainDouble, [] { PP::setDouble(PP::Key::GiftStart, 0.25); }, [] { return PP::giftStart() == 0.25; }},
        {"savedTimeGiftADS", PlainDouble, [] { PP::setDouble(PP::Key::InterstitialStart, 0.25); }, [] { return PP::interstitialStart() == 0.25; }},
        {"savedTimeGiftMono", PlainDouble, [] { PP::setDouble(PP::Key::GiftStartBoot, 0.25); }, [] { return PP::getDouble(PP::Key::GiftStartBoot) == 0.25; }},
        {"savedTimeGiftBoot", PlainText, [] { PP::setText(PP::Key::GiftStartBootId, "7"); }, [] { return PP::getText(PP::Key::GiftStartBootId) == "7"; }},
        {"savedTimeGiftADSMono", PlainDouble, [] { PP::setDouble(PP::Key::InterstitialStartBoot, 0.25); }, [] { return PP::getDouble(PP::Key::InterstitialStartBoot) == 0.25; }},
        {"savedTimeGiftADSBoot", PlainText, [] { PP::setText(PP::Key::InterstitialStartBootId, "7"); }, [] { return PP::getText(PP::Key::InterstitialStartBootId) == "7"; }},
        {"firsGift", EncBool, [] { PP::setFirstGiftOpened(true); }, [] { return PP::isFirstGiftOpened(); }},
        {"tapDuqLunch", PlainInt, [] { PP::setLaunchCount(7); }, [] { return PP::launchCount() == 7; }},
        {"interstitialCountMainMenuD", PlainInt, [] { PP::setGarageEntries(7); }, [] { return PP::garageEntries() == 7; }},
        {"RatedTheGame", PlainBool, [] { PP::setRatedTheGame(true); }, [] { return PP::ratedTheGame(); }},
        {"forceRating", PlainBool, [] { PP::setForceRating(true); }, [] { return PP::forceRating(); }},
        {"OpenShop1T", PlainBool, [] { PP::setShopOpenedFromGameOver(true); }, [] { return PP::shopOpenedFromGameOver(); }},
        {"OpenShop1T3", PlainBool, [] { PP::setShopOpenedFromGarage(true); }, [] { return PP::shopOpenedFromGarage(); }},
        {"musicVolume", PlainFloat, [] { PP::setMusicVolume(0.25f); }, [] { return PP::musicVolume() == 0.25f; }},
        {"effectsVolume", PlainFloat, [] { PP::setEffectsVolume(0.25f); }, [] { return PP::effectsVolume() == 0.25f; }},
        {"wordsEffects", EncBool, [] { PP::setPraiseWords(true); }, [] { return PP::praiseWords(); }},
        {"GameLang", PlainInt, [] { PP::setGameLanguage(7); }, [] { return PP::gameLanguage() == 7; }},
        {"langSelected", PlainInt, [] { PP::setLanguageSelected(7); }, [] { return PP::languageSelected() == 7; }},
        {"tipValue", PlainInt, [] { PP::setTipShown(7); }, [] { return PP::tipShown() == 7; }},
        {"sininGooglePsS", PlainBool, [] { PP::setAutoSignInTried(true); }, [] { return PP::autoSignInTried(); }},
        {"VNumber", PlainText, [] { PP::setRemoteVersion("7"); }, [] { return PP::remoteVersion() == "7"; }},
        {"firstTimeRunningLoad", PlainBool, [] { PP::setBool(PP::Key::FirstRunDone, true); }, [] { return PP::getBool(PP::Key::FirstRunDone); }},
        {"firstTimeRunningLoad2", PlainBool, [] { PP::setBool(PP::Key::FirstCoinsDone, true); }, [] { return PP::getBool(PP::Key::FirstCoinsDone); }},
    };
    // clang-format on

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plain().reload();
        // Proves that the key comes from this row's write and is not left over from an earlier
        // one.
        ASSERT_FALSE(plain().hasKey(row.name));
        row.write();
        // A misspelled key would pass readBack, because setter and getter would share the same
        // wrong name. Only the literal name in the row reveals it.
        ASSERT_TRUE(plain().hasKey(row.name)) << "written under another name";
        // Comparing the raw content also proves the store: a 7 written to the wrong one would not
        // appear as "Nw==", or would not read as a plain 7.
        switch (row.kind) {
            case EncInt: EXPECT_EQ(plain().getStringForKey(row.name), b64("7")); break;
            case EncBool: EXPECT_EQ(plain().getStringForKey(row.name), b64("1")); break;
            case PlainInt: EXPECT_EQ(plain().getIntegerForKey(row.name), 7); break;
            case PlainBool: EXPECT_TRUE(plain().getBoolForKey(row.name)); break;
            case PlainFloat: EXPECT_FLOAT_EQ(plain().getFloatForKey(row.name), 0.25f); break;
            case PlainDouble: EXPECT_DOUBLE_EQ(plain().getDoubleForKey(row.name), 0.25); break;
            case PlainText: EXPECT_EQ(plain().getStringForKey(row.name), "7"); break;
        }
        EXPECT_TRUE(row.readBack());
        // Survives a reload from disk.
        plain().reload();
        EXPECT_TRUE(row.readBack());
        // Keeps rows independent. The mission1 row, for instance, expects mission 2 to be not
        // done.
        eng::UserDefault::getInstance().deleteValueForKey(row.name);
    }

    // The record knows no key that this table does not check, and agrees on its store.
    for (const PP::KeyInfo& info : PP::table()) {
        const Row* match = nullptr;
        for (const Row& row : rows) {
            // There is no break, so the last fitting row decides. Rows that share a pattern must
            // therefore agree on the store, as mission1 and mission2 do.
            if (matchesPattern(info.pattern, row.name)) match = &row;
        }
        // Must be an ASSERT, since match is dereferenced just below. A key added to the record
        // without a row in the table above fails here.
        ASSERT_NE(match, nullptr) << info.pattern << " has no row";
        bool encoded = match->kind == EncInt || match->kind == EncBool;
        // Only encoded against plain is compared; whether a plain key is an int, a float or text
        // is settled by the round trips above.
        EXPECT_EQ(info.store == PP::Store::Encoded, encoded) << info.pattern;
    }
}

TEST_F(PlayerProgressTest, PatternKeysFillTheirNumbers) {
    EXPECT_EQ(PP::keyName(PP::Key::CarOwned, 33), "Car-33ao");
    EXPECT_EQ(PP::keyName(PP::Key::SkinOwned, 2, 15), "Carskind-2Skin-15");
    EXPECT_EQ(PP::keyName(PP::Key::CarLevel, 35, 1), "Carlevel-35-1");
    // The two numbers are joined with nothing between them, so 5 and 1 end in "51".
    EXPECT_EQ(PP::keyName(PP::Key::SkinVideos, 5, 1), "VideoAdsCar51");
    EXPECT_EQ(PP::keyName(PP::Key::ComboChains100, 1), "carX100Time1");
    // Skin index 0 selects skin 1, whose level lives under "-1".
    PP::setSelectedSkin(4, 0);
    PP::setCarLevel(4, 1, 2);
    // The index 0 becomes number 1, so the level is read from "Carlevel-4-1", the key just
    // written. Passing the bare index would look under "Carlevel-4-0".
    EXPECT_EQ(PP::carLevel(4, PP::selectedSkinNumber(4)), 2);
    // Chains of other lengths have no key.
    PP::setComboChains(4, 40, 9);
    // Only lengths 30, 50, 75 and 100 have keys. The write of 9 is dropped and the read gives 0.
    EXPECT_EQ(PP::comboChains(4, 40), 0);
}

TEST_F(PlayerProgressTest, CoinChangesReReadAndPurchasesCompareFirst) {
    PP::setCoins(100);
    EXPECT_EQ(PP::addCoins(50), 150);
    // Another writer changed the balance meanwhile: the add starts from it.
    UserDefaultEnc::getInstance()->setIntegerForKey("ccuha", 10);
    // The result is 10 + 5; a balance remembered from the previous add would have given 155.
    EXPECT_EQ(PP::addCoins(5), 15);
    // One coin more than the balance is refused and takes nothing, while spending exactly the
    // balance is allowed and leaves 0.
    EXPECT_FALSE(PP::spendCoins(16));
    EXPECT_EQ(PP::coins(), 15);
    EXPECT_TRUE(PP::spendCoins(15));
    EXPECT_EQ(PP::coins(), 0);
    // A negative price is refused, because subtracting -5 would add coins.
    EXPECT_FALSE(PP::spendCoins(-5));
    PP::setCoins(2147483600);
    // The true sum is 2147484600, 953 above the largest int, so the balance stops at the limit
    // instead of wrapping to a negative number.
    EXPECT_EQ(PP::addCoins(1000), 2147483647);
}

TEST_F(PlayerProgressTest, BrokenStoredValuesReadAsAbsentAndTouchNothingElse) {
    // The defaults have to be present first. Otherwise 0 and false below would merely be what
    // absent keys give.
    PP::writeFirstRunDefaults();
    PP::setCarLevel(2, 1, 3);
    plain().setStringForKey("ccuha", "10000");          // plain digits, not Base64 of them
    plain().setStringForKey("Car-1ao", "#!");           // not Base64
    plain().setStringForKey("carEffectModeSelect", b64("one"));  // not a number
    // The characters of "10000" all belong to the Base64 alphabet, so it does decode, but to the
    // bytes D7 4D 34, which are no number.
    EXPECT_EQ(PP::coins(), 0);
    EXPECT_FALSE(PP::isCarOwned(1));
    // Broken reads as 0, like an absent key, and not as the first-run default of 1.
    EXPECT_EQ(PP::selectedEffect(), 0);
    EXPECT_EQ(PP::carLevel(2, 1), 3);
    EXPECT_EQ(PP::giftWait(), 3);
    EXPECT_TRUE(PP::isCharacterUnlocked(1));
    EXPECT_EQ(countLogLines("\"ccuha\""), 1u);
    // Reading did not repair or spread anything.
    EXPECT_EQ(plain().getStringForKey("ccuha"), "10000");
    EXPECT_EQ(plain().getStringForKey("Car-1ao"), "#!");
}
