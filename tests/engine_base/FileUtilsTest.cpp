/*
 * Exercises path lookup, caching, reading, writing and folder operations of the FileUtils
 * singleton on real files in a temporary tree. The singleton outlives each test, so the fixture
 * saves its search paths, points it at two folders that both hold an x.txt, and puts the old paths
 * back afterwards. Lookup tests use relative names resolved through those paths, while write and
 * folder tests pass full paths under root_. Where failures are expected, a LogCapture counts the
 * lines they report.
 */
#include "engine/base/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "LogCapture.h"
#include "TempFolder.h"

using eng::FileUtils;
using eng::Value;
using eng::ValueMap;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = files().getSearchPaths();
        root_.write("a/x.txt", "x in a");
        root_.write("a/sub/deep.txt", "deep");
        root_.write("b/x.txt", "x in b");
        root_.write("b/y.txt", "y in b");
        root_.write("secret.txt", "outside");
        a_ = root_.file("a/");
        b_ = root_.file("b/");
        // The first path lacks its trailing slash and the second has one; SearchesPathsInOrder
        // expects both back with a slash.
        files().setSearchPaths({root_.file("a"), b_});
    }
    void TearDown() override { files().setSearchPaths(saved_); }

    static FileUtils& files() { return FileUtils::getInstance(); }
    std::vector<std::string> filesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
        // directory_iterator gives entries in no particular order, so they are sorted before being
        // compared with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder root_;
    std::string a_, b_;
    std::vector<std::string> saved_;
};

}  // namespace

TEST_F(FileUtilsTest, SearchesPathsInOrder) {
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{a_, b_}));
    const std::pair<const char*, std::string> table[] = {
        {"x.txt", a_ + "x.txt"},
        {"y.txt", b_ + "y.txt"},
        {"sub/deep.txt", a_ + "sub/deep.txt"},
        {"sub/../x.txt", a_ + "sub/../x.txt"},
        {"./y.txt", b_ + "./y.txt"},
        {"missing.txt", ""},
        {"../secret.txt", ""},        // may not climb out of a search path
        {"sub/../../secret.txt", ""},
        {"sub", ""},                  // folders are not files
        {"", ""},
    };
    for (const auto& [name, full] : table) EXPECT_EQ(files().fullPathForFilename(name), full) << name;

    // An absolute name skips the search paths, so the file that "../secret.txt" could not reach is
    // found here.
    EXPECT_EQ(files().fullPathForFilename(root_.file("secret.txt")), root_.file("secret.txt"));
    EXPECT_EQ(files().fullPathForFilename(root_.file("nothing.txt")), "");
    // The length of 10 keeps the NUL and the ".png" behind it. Cut at the NUL, the name would be
    // x.txt, which exists, so the empty result shows that such a name is refused.
    EXPECT_EQ(files().fullPathForFilename(std::string("x.txt\0.png", 10)), "");

    files().addSearchPath(b_, true);  // moves b to the front
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{b_, a_}));
    // x.txt was found in a/ earlier in this test, so this answer also needs that cached hit to be
    // gone.
    EXPECT_EQ(files().fullPathForFilename("x.txt"), b_ + "x.txt");
    EXPECT_EQ(files().getStringFromFile("x.txt"), "x in b");

    EXPECT_TRUE(files().isFileExist("y.txt"));
    EXPECT_FALSE(files().isFileExist("sub"));
    EXPECT_TRUE(files().isDirectoryExist("sub"));
    EXPECT_TRUE(files().isDirectoryExist(root_.path()));
    EXPECT_FALSE(files().isDirectoryExist("x.txt"));
    EXPECT_FALSE(files().isDirectoryExist(".."));
    EXPECT_EQ(files().getFileSize("y.txt"), 6);
    EXPECT_EQ(files().getFileSize("nope"), -1);
}

TEST_F(FileUtilsTest, CachesHitsUntilPurged) {
    EXPECT_EQ(files().fullPathForFilename("x.txt"), a_ + "x.txt");
    std::filesystem::remove(a_ + "x.txt");
    EXPECT_EQ(files().fullPathForFilename("x.txt"), a_ + "x.txt");  // answered from the cache
    files().purgeCachedEntries();
    // With the cache purged the lookup goes to the disk again and falls through to the copy in b/.
    EXPECT_EQ(files().fullPathForFilename("x.txt"), b_ + "x.txt");

    // A miss is not remembered: a file that appears later is found.
    EXPECT_EQ(files().fullPathForFilename("late.txt"), "");
    root_.write("b/late.txt", "late");
    EXPECT_EQ(files().fullPathForFilename("late.txt"), b_ + "late.txt");

    // Changing the search paths drops the cache.
    files().setSearchPaths({a_});
    // late.txt was just cached as a hit in b/, so an empty answer shows that the entry did not
    // outlive the path change.
    EXPECT_EQ(files().fullPathForFilename("late.txt"), "");
}

TEST_F(FileUtilsTest, ReadFailuresAreEmptyWithOneLine) {
    // The capture is never cleared, so the expected count grows by one with each failing call.
    LogCapture log;
    EXPECT_TRUE(files().getDataFromFile("missing.bin").empty());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(files().getValueMapFromFile("missing.plist").empty());
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(files().getValueVectorFromFile("x.txt").empty());  // not a plist
    EXPECT_EQ(log.lines().size(), 3u);
    const char broken[] = "<plist><dict>";
    // The size leaves out the literal's terminating NUL, so the data fails because its tags are
    // never closed and not because of a stray byte.
    EXPECT_TRUE(files().getValueMapFromData(broken, sizeof broken - 1).empty());
    EXPECT_EQ(log.lines().size(), 4u);
}

TEST_F(FileUtilsTest, WritesAreAtomicReplacements) {
    const std::string target = root_.file("out/save.plist");
    ASSERT_TRUE(files().createDirectory(root_.file("out/")));
    ValueMap map{{"coins", Value(120)}, {"name", Value("drift")}};
    ASSERT_TRUE(files().writeValueMapToFile(map, target));
    EXPECT_EQ(files().getValueMapFromFile(target), map);

    ASSERT_TRUE(files().writeStringToFile("second", target));
    EXPECT_EQ(root_.read("out/save.plist"), "second");
    ASSERT_TRUE(files().writeDataToFile({'3', 'r', 'd'}, target));
    EXPECT_EQ(root_.read("out/save.plist"), "3rd");
    // Empty content is a valid write: it must leave an empty file, not keep the previous "3rd".
    ASSERT_TRUE(files().writeStringToFile("", target));
    EXPECT_EQ(root_.read("out/save.plist"), "");
    EXPECT_EQ(filesIn(root_.file("out")), std::vector<std::string>{"save.plist"});  // no temp left behind

    LogCapture log;
    // Writing does not create missing parent folders, and a path ending in a slash names no file.
    // Each refusal logs one line.
    EXPECT_FALSE(files().writeStringToFile("x", root_.file("no/such/folder/f.txt")));
    EXPECT_FALSE(files().writeStringToFile("x", root_.file("out/")));
    EXPECT_EQ(log.lines().size(), 2u);
    // A target that is a folder: the rename fails and the temp file is cleaned up.
    ASSERT_TRUE(files().createDirectory(root_.file("out/dir")));
    EXPECT_FALSE(files().writeStringToFile("x", root_.file("out/dir")));
    EXPECT_EQ(filesIn(root_.file("out")), (std::vector<std::string>{"dir", "save.plist"}));
}

TEST_F(FileUtilsTest, FolderAndFileOperations) {
    const std::string deep = root_.file("p/q/r");
    EXPECT_TRUE(files().createDirectory(deep));
    EXPECT_TRUE(files().isDirectoryExist(deep));
    EXPECT_TRUE(files().createDirectory(deep));  // already there
    {
        LogCapture log;
        // x.txt is a regular file, so no folder can be made beneath it.
        EXPECT_FALSE(files().createDirectory(a_ + "x.txt/inner"));  // a file is in the way
        EXPECT_FALSE(log.lines().empty());
    }
    ASSERT_TRUE(files().writeStringToFile("v", deep + "/f.txt"));
    // This form takes a folder and two bare names, and the folder may come without its trailing
    // slash; the form used further down takes two full paths.
    EXPECT_TRUE(files().renameFile(deep, "f.txt", "g.txt"));
    EXPECT_EQ(root_.read("p/q/r/g.txt"), "v");
    EXPECT_TRUE(files().removeFile(deep + "/g.txt"));
    // Removing a file that is already gone returns false.
    EXPECT_FALSE(files().removeFile(deep + "/g.txt"));
    {
        LogCapture log;
        EXPECT_FALSE(files().renameFile(deep + "/none", deep + "/other"));
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(FileUtilsTest, AbsolutePathTakesRelativeOnesFromTheWorkingFolder) {
    const std::string before = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back at the end of the test.
    std::filesystem::current_path(root_.file("a"));
    // Read back instead of reusing root_, because the system may report the folder with symbolic
    // links resolved.
    const std::string here = std::filesystem::current_path();
    EXPECT_EQ(FileUtils::absolutePath("sub/deep.txt"), here + "/sub/deep.txt");
    EXPECT_EQ(files().getStringFromFile(FileUtils::absolutePath("sub/deep.txt")), "deep");
    EXPECT_TRUE(files().isDirectoryExist(FileUtils::absolutePath("sub")));
    EXPECT_EQ(FileUtils::absolutePath("/etc/x"), "/etc/x");
    EXPECT_EQ(FileUtils::absolutePath(""), "");
    std::filesystem::current_path(before);
}

TEST_F(FileUtilsTest, WritablePathDefaultsToTheXdgDataFolder) {
    // A null old value means the variable was not set, which differs from being set to an empty
    // string, so it is removed again.
    auto restoreEnv = [](const char* name, const char* old) {
        if (old) ::setenv(name, old, 1); else ::unsetenv(name);
    };
    std::string oldXdgText, oldHomeText;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The text is copied because a later setenv may invalidate what getenv returned. From then on
    // the two pointers serve only to tell set from unset.
    if (oldXdg) oldXdgText = oldXdg;
    if (oldHome) oldHomeText = oldHome;

    ::setenv("XDG_DATA_HOME", root_.file("xdg").c_str(), 1);
    // An empty path selects the default again. It is set anew after each change of the environment
    // so that the next answer reflects that change.
    files().setWritablePath("");
    EXPECT_EQ(files().getWritablePath(), root_.file("xdg/driftgame/"));
    EXPECT_TRUE(files().isDirectoryExist(root_.file("xdg/driftgame")));  // created on demand

    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", root_.file("home").c_str(), 1);
    files().setWritablePath("");
    // A relative XDG_DATA_HOME is passed over and the folder under HOME is used instead.
    EXPECT_EQ(files().getWritablePath(), root_.file("home/.local/share/driftgame/"));

    files().setWritablePath(root_.file("saves"));
    EXPECT_EQ(files().getWritablePath(), root_.file("saves/"));
    EXPECT_TRUE(files().isDirectoryExist(root_.file("saves")));

    restoreEnv("XDG_DATA_HOME", oldXdg ? oldXdgText.c_str() : nullptr);
    restoreEnv("HOME", oldHome ? oldHomeText.c_str() : nullptr);
    // Comes after the environment is restored, so that the singleton does not go on using the
    // temporary folder.
    files().setWritablePath("");
}
