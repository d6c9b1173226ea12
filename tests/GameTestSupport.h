// The game as a launch leaves it before its first screen, for the tests that drive scenes:
// the generated data, a scratch folder and store of the test's own, first-run progress, and
// the sheets and texts a launch has ready; and the clean-up after such a test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefault.h"
#include "engine/nodes/BMFontConfiguration.h"
#include "engine/scene/Director.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/app/Loading.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"

// Returns the scratch folder (emptied), DRIFT_BINARY_DIR/<area>/<test name>/.
inline std::string prepareGameForTest(const std::string& area, unsigned seed) {
    const std::string scratch = std::string(DRIFT_BINARY_DIR) + "/" + area + "/" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    eng::FileUtils& files = eng::FileUtils::getInstance();
    eng::UserDefault::getInstance().flush();  // the save's writer may still be writing in there
    std::filesystem::remove_all(scratch);
    files.createDirectory(scratch);
    files.setSearchPaths({std::string(DRIFT_DATA_DIR) + "/"});
    files.setWritablePath(scratch);
    eng::UserDefault::getInstance().setStorePath(scratch + "UserDefault.plist");
    eng::UserDefault::getInstance().reload();
    eng::seedRandom(seed);
    eng::Director::getInstance()->reset();
    PlayerProgress::writeFirstRunDefaults();
    for (int sheet : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16})
        Loading::cashSheet(nullptr, "SpriteSheet" + std::to_string(sheet) + ".plist");
    DataShared::getInstance()->updateLangFile();
    return scratch;
}

// After the test's own scenes are let go.
inline void releaseGameAfterTest() {
    eng::Director::getInstance()->reset();
    eng::AutoreleasePool::getInstance().clear();
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    eng::BMFontConfiguration::purgeCache();  // the run's score font, when a test reached a run
}
