// Level documents parsed once per process: what sharing them must not change.
#include <string>

#include "game/levels/LHAsset.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHDocumentCache.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHLevelDump.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

// Loads the same files repeatedly to pin down when a kept document may be reused and when it must
// be parsed again. The first three tests go through the ordinary scene and asset loaders: trees
// from one file stay independent, and changed, broken or removed files take effect at the next
// load. The last test calls LHDocumentCache::read() itself and compares pointers, since a hit
// returns the same object. The cache is shared by the whole process, so that test empties it
// before it starts counting.
class LHDocumentCacheTest : public LevelTest {
protected:
    // A fresh asset from its file on the scene's game world.
    LHAsset* piece(LHScene* scene, const std::string& name) {
        return LHAsset::createWithName(name, "Piece.lhasset", scene->getGameWorldNode());
    }
};

TEST_F(LHDocumentCacheTest, LoadsOfOneFileGiveEqualIndependentTrees) {
    eng::RefPtr<LHScene> first = load(fixture("with_assets.lhplist"));
    ASSERT_TRUE(first);
    // The dump serves as a snapshot of the tree, so two trees can be compared as strings. It is
    // taken before piece() is handed this scene's game world.
    const std::string freshScene = LHLevelDump::toJson(first.get());
    eng::RefPtr<LHAsset> a = piece(first.get(), "p");
    ASSERT_TRUE(a && a->getChildByName("Coin"));
    const std::string fresh = LHLevelDump::toJson(a.get());

    // The run takes the coin and moves things; later loads must not see any of it.
    a->getChildByName("Coin")->removeFromParent();
    a->getChildByName("Road")->setPosition(eng::Vec2(7, 7));
    a->setPosition(eng::Vec2(300, 400));
    // PieceA came in with the scene file itself, so this covers an asset nested in a scene as well
    // as one created on its own.
    first->getGameWorldNode()->getChildByName("PieceA")->removeAllChildren();

    eng::RefPtr<LHAsset> again = piece(first.get(), "p");  // reloaded in the same scene
    EXPECT_EQ(LHLevelDump::toJson(again.get()), fresh);
    eng::RefPtr<LHScene> second = load(fixture("with_assets.lhplist"));  // a restart's new scene
    ASSERT_TRUE(second);
    EXPECT_EQ(LHLevelDump::toJson(second.get()), freshScene);
    eng::RefPtr<LHAsset> inSecond = piece(second.get(), "p");
    EXPECT_EQ(LHLevelDump::toJson(inSecond.get()), fresh);
}

TEST_F(LHDocumentCacheTest, FileChangedOnDiskIsReadAfresh) {
    // Same size and written within the same clock tick: only the bytes tell them apart.
    const std::string path = write("changing.lhplist", plistText(devicesText() + "<key>designResolution</key>"
                                                                                 "<string>{100, 200}</string>"));
    eng::RefPtr<LHScene> scene = load(path);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getDesignResolutionSize(), eng::Size(100, 200));
    write("changing.lhplist", plistText(devicesText() + "<key>designResolution</key><string>{300, 400}</string>"));
    // The right side runs first, so the old scene is still alive while the changed file is loaded.
    scene = load(path);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getDesignResolutionSize(), eng::Size(300, 400));
}

TEST_F(LHDocumentCacheTest, BrokenFileReportsEveryTimeAndLoadsOnceMended) {
    const std::string path = scratch_ + "mended.lhplist";
    const std::string invalid = "\nERROR: Could not load level file " + path + ". The file located at " + path +
                                " does not appear to be valid.\n";
    const std::string missing = "\nERROR: Could not load level file " + path + ". The file located at " + path +
                                " doesn't exist.\n";
    struct Step {
        const char* text;  // null: the file is removed
        bool loads;
        const std::string* message;
    };
    const std::string good = plistText(devicesText());
    // The order of the rows matters. Broken twice shows that the second failure is reported too;
    // good after broken shows that a failure is not remembered; broken or removed after good shows
    // that the earlier document is not served in its place.
    const Step steps[] = {
        {"<plist><dict>", false, &invalid}, {"<plist><dict>", false, &invalid}, {good.c_str(), true, nullptr},
        {"<plist><dict>", false, &invalid}, {nullptr, false, &missing},         {good.c_str(), true, nullptr},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        if (s.text) write("mended.lhplist", s.text);
        else eng::FileUtils::getInstance().removeFile(path);
        std::string printed;
        EXPECT_EQ(static_cast<bool>(load(path, &printed)), s.loads);
        EXPECT_EQ(printed, s.message ? *s.message : std::string());
    }
}

TEST_F(LHDocumentCacheTest, LeastRecentlyUsedGoBeyondTheBudget) {
    LHDocumentCache& cache = LHDocumentCache::getInstance();
    // Documents left by earlier tests would take up part of the budget and shift which ones are
    // dropped.
    cache.clear();
    // Documents of 40 % of the budget each: two fit.
    const std::string filler(LHDocumentCache::kBudgetBytes * 2 / 5, 'x');
    std::string paths[4];
    for (int i = 0; i < 4; ++i) {
        paths[i] = write("big" + std::to_string(i) + ".plist",
                         plistText("<key>n</key><integer>" + std::to_string(i) + "</integer><key>pad</key><string>" +
                                   filler + "</string>"));
    }
    // The pointers d0 to d3 keep dropped documents alive. Without them a newly parsed document
    // could land at a freed address, and the EXPECT_NE below would fail by chance.
    eng::RefPtr<LHDictionary> d0 = cache.read(paths[0]), d1 = cache.read(paths[1]);
    ASSERT_TRUE(d0 && d1);
    EXPECT_EQ(cache.read(paths[0]).get(), d0.get());  // a hit; 0 is now the most recent
    eng::RefPtr<LHDictionary> d2 = cache.read(paths[2]);  // 1 goes, not 0
    // This hit also makes 0 more recent than 2, which is why 2 is the next to go.
    EXPECT_EQ(cache.read(paths[0]).get(), d0.get());
    eng::RefPtr<LHDictionary> d3 = cache.read(paths[3]);  // 2 goes
    EXPECT_LE(cache.heldBytes(), LHDocumentCache::kBudgetBytes);
    EXPECT_EQ(cache.read(paths[3]).get(), d3.get());
    EXPECT_EQ(cache.read(paths[0]).get(), d0.get());
    // Reading 1 and 2 again pushes other documents out, so this comes after the checks that 3 and
    // 0 are still held.
    for (int i : {1, 2}) {
        eng::RefPtr<LHDictionary> again = cache.read(paths[i]);  // parsed anew, same content
        ASSERT_TRUE(again);
        EXPECT_NE(again.get(), (i == 1 ? d1 : d2).get());
        EXPECT_EQ(again->intForKey("n"), i);
    }
    cache.clear();
    // Only what the cache itself holds is counted: the local pointers still keep their documents,
    // yet the sum is 0.
    EXPECT_EQ(cache.heldBytes(), 0u);
}

}  // namespace
