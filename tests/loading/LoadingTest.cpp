// The launch's loading scenes and the transition overlay: the first run's defaults, the way
// through both logos and the cover into the tutorial run, the launch-count interstitial, and
// the overlay's tip, title and timing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefault.h"
#include "engine/nodes/BMFontConfiguration.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/app/Loading.h"
#include "game/app/Loading2.h"
#include "game/app/SonoAudioEngine.h"
#include "game/app/TransitionOverlay.h"
#include "game/app/UserDefaultEnc.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"
#include "game/run/SceneGame.h"

namespace {

// Drives the launch scenes and the transition overlay by hand, against the real data folder and a
// save of the test's own. No wall clock is involved: frames steps the director by a fixed sixtieth
// of a second, so the waits in the tests are frame counts set just before or just after an
// expected change. Director, save, caches and language are process-wide, so SetUp and TearDown put
// them back around each test.
class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::string(DRIFT_BINARY_DIR) + "/test_loading_scratch/" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        eng::UserDefault::getInstance().flush();  // the save's writer may still be writing in there
        // An emptied folder is what makes this a first launch: no save from an earlier run is left
        // for reload to find.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        eng::FileUtils::getInstance().setSearchPaths({std::string(DRIFT_DATA_DIR) + "/"});
        eng::FileUtils::getInstance().setWritablePath(dir_);
        eng::UserDefault::getInstance().setStorePath(dir_ + "UserDefault.plist");
        // Must follow the new store path; otherwise the values of the previous test's save would
        // stay in use.
        eng::UserDefault::getInstance().reload();
        eng::Director::getInstance()->reset();
        // A fixed seed makes random choices repeat from run to run.
        eng::seedRandom(1);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::BMFontConfiguration::purgeCache();
        // TearDown also runs after a failed ASSERT, so a language set by a test cannot leak into
        // the next one.
        DataShared::getInstance()->languageId = 1;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
    }
    eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }
    std::string dir_;
};

TEST_F(LoadingTest, AFirstLaunchWritesTheDefaultsAndEndsInTheTutorialRun) {
    eng::Director::getInstance()->runWithScene(Loading::createScene());
    frames(1);
    ASSERT_TRUE(dynamic_cast<Loading*>(running()));
    EXPECT_TRUE(PlayerProgress::isCarOwned(1));
    EXPECT_EQ(PlayerProgress::coins(), 10000);
    EXPECT_EQ(PlayerProgress::giftWait(), 3);
    EXPECT_EQ(PlayerProgress::selectedCharacter(), 1);
    EXPECT_TRUE(PlayerProgress::praiseWords());
    EXPECT_EQ(PlayerProgress::coinGoal(), 1000);
    EXPECT_FLOAT_EQ(SonoAudioEngine::getInstance()->getMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(SonoAudioEngine::getInstance()->getEffectsVolume(), 1.0f);
    // The logo: 2 s, then 0.5 s out.
    frames(140);
    // 141 frames are 2.35 s, still short of the logo's 2.5 s; the 30 that follow make 2.85 s and
    // pass it.
    EXPECT_TRUE(dynamic_cast<Loading*>(running()));
    frames(30);
    ASSERT_TRUE(dynamic_cast<Loading2*>(running()));
    // The animated logo for 2.4 s, the cover for 1.8 s, then a second's fade into the run.
    frames(140);
    // About 2.7 s into the second scene: the animated logo is over and the cover is up, but the
    // launch is not counted yet. The next 120 frames reach about 4.7 s, past the 4.2 s at which
    // the scene is replaced and the count rises.
    EXPECT_TRUE(dynamic_cast<Loading2*>(running()));
    EXPECT_EQ(PlayerProgress::launchCount(), 0);
    frames(120);
    EXPECT_EQ(PlayerProgress::launchCount(), 1);
    EXPECT_GE(PlayerProgress::tipShown(), 1);
    // Brings the second scene's time to about 5.9 s, beyond the end of the fade at 5.2 s, so the
    // run is now the running scene.
    frames(70);
    auto* run = dynamic_cast<SceneGame*>(running());
    ASSERT_TRUE(run) << "missionL 0: the tutorial run";
    EXPECT_EQ(run->getMissionNumber(), 1);
    EXPECT_TRUE(run->getNoFuelDrain());
}

TEST_F(LoadingTest, EveryThirdLaunchAfterTheSecondAsksForAnInterstitial) {
    // The list holds both sides of the rule: 3, 6 and 9 reset the garage entries, while 0 divides
    // by three too but is ruled out by the launches > 1 condition.
    for (int launches : {0, 1, 2, 3, 4, 5, 6, 9}) {
        SCOPED_TRACE(launches);
        PlayerProgress::setLaunchCount(launches);
        // Any nonzero number would do; it makes a reset to 0 visible.
        PlayerProgress::setGarageEntries(7);
        eng::RefPtr<Loading2> scene = Loading2::createScene();
        ASSERT_TRUE(scene);
        // Called directly, so no frames have to run through the logo and cover first.
        scene->replaceScene();
        EXPECT_EQ(PlayerProgress::launchCount(), launches + 1);
        // The rule looks at the count before it is raised: with 3 stored, the count becomes 4 and
        // the entries drop to 0.
        EXPECT_EQ(PlayerProgress::garageEntries(), launches > 1 && launches % 3 == 0 ? 0 : 7);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(LoadingTest, TheOverlayShowsATipAndCallsDoneAfterOnePointEightSeconds) {
    eng::RefPtr<Loading2> host = Loading2::createScene();
    ASSERT_TRUE(host);
    eng::Director::getInstance()->runWithScene(host.get());
    frames(1);
    host->stopAllActions();  // the scene's own way on is not part of this test
    Loading::cashSheet(host.get(), "SpriteSheet1.plist");
    // Both overlays raise this one counter, so 2 at the end means that both callbacks ran.
    int done = 0;
    eng::Sprite* first = TransitionOverlay::show(host.get(), 5, host->getContentSize(), [&done] { ++done; });
    // Read before the second overlay is made, because each show records its own tip in the same
    // saved value.
    const int firstTip = PlayerProgress::tipShown();
    eng::Sprite* second = TransitionOverlay::show(host.get(), 5, host->getContentSize(), [&done] { ++done; });
    EXPECT_EQ(first->getLocalZOrder(), 5);
    EXPECT_EQ(first->getOpacity(), 0);
    const int secondTip = PlayerProgress::tipShown();
    EXPECT_GE(firstTip, 1);
    EXPECT_LE(secondTip, TransitionOverlay::kTipCount);
    // The panel holds the tip label, and for tips 1 and 2 its picture too.
    eng::Node* panel = second->getChildren()[3];
    EXPECT_EQ(panel->getChildrenCount(), secondTip <= 2 ? 2u : 1u);
    // 100 frames are 1.67 s, just before the callbacks are due at 1.8 s; 12 more make 1.87 s.
    frames(100);
    EXPECT_EQ(done, 0);
    frames(12);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(first->getOpacity(), 255);
}

TEST_F(LoadingTest, TheTitleSlidesInForLanguagesWithTheirOwnLogo) {
    eng::RefPtr<Loading2> host = Loading2::createScene();
    ASSERT_TRUE(host);
    for (int sheet : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16})
        Loading::cashSheet(host.get(), "SpriteSheet" + std::to_string(sheet) + ".plist");
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    DataShared::getInstance()->languageId = 5;
    // The language is read while the overlay is built, so it has to be set before this call.
    eng::Sprite* slide = TransitionOverlay::show(host.get(), 0, host->getContentSize(), nullptr);
    auto* title = dynamic_cast<eng::Sprite*>(slide->getChildren()[1]);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getSpriteFrame(), cache->getSpriteFrameByName("LogoN-2-5"));
    DataShared::getInstance()->languageId = 1;
    eng::Sprite* plain = TransitionOverlay::show(host.get(), 0, host->getContentSize(), nullptr);
    auto* nitro = dynamic_cast<eng::Sprite*>(plain->getChildren()[1]);
    ASSERT_TRUE(nitro);
    EXPECT_EQ(nitro->getSpriteFrame(), cache->getSpriteFrameByName("Nitro1"));
    // The host starts running only here, so the checks above saw the titles before any action had
    // advanced them.
    eng::Director::getInstance()->runWithScene(host.get());
    // The animation needs 0.5 + 17 * 0.04 = 1.18 s and 75 frames give 1.25 s, so it has come to
    // rest on its last picture.
    frames(75);  // 0.5 s, then 17 frames of 0.04 s
    EXPECT_EQ(nitro->getSpriteFrame(), cache->getSpriteFrameByName("Nitro17"));
}

}  // namespace
