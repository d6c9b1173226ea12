/*
 * Drives the application's life cycle through AppDelegate inside the test process, then runs the
 * built executable through the shell to check its exit codes, folders and messages. The first
 * group works on process-wide objects such as the director, the file search paths, the store and
 * the log sink, so state left behind by one test can reach the next. A scene change is followed by
 * frame() before its effects are checked.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/View.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "game/app/AppDelegate.h"
#include "game/app/Loading.h"
#include "game/app/ScenePauseHook.h"
#include "platform/PushService.h"
#include "tests/ShellCommand.h"
#include "tests/engine_scene/SceneTestSupport.h"

using eng::Director;

namespace {

// Counts calls to its pause hook. Inheriting ScenePauseHook beside eng::Scene is what sets it
// apart from a plain scene with the same tag.
class PausableScene : public eng::Scene, public ScenePauseHook {
public:
    // The scene is returned autoreleased, so a caller that reads it after frames have run must
    // retain it.
    static PausableScene* create(int tag) {
        auto* scene = new PausableScene();
        scene->init();
        scene->setTag(tag);
        scene->autorelease();
        return scene;
    }
    void pauseFunction() override { ++pauses; }
    int pauses = 0;
};

}  // namespace

using AppDelegateTest = SceneTest;

TEST_F(AppDelegateTest, ContextAttributes) {
    AppDelegate app;
    app.initGLContextAttrs();
    // The attributes are static state of View, so they can be read here without creating a view.
    const eng::GLContextAttrs attrs = eng::View::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 0);
    EXPECT_EQ(attrs.greenBits, 0);
    EXPECT_EQ(attrs.blueBits, 0);
    EXPECT_EQ(attrs.alphaBits, 0);
    EXPECT_EQ(attrs.depthBits, 0);
    EXPECT_EQ(attrs.stencilBits, 8);
}

TEST_F(AppDelegateTest, LaunchSetsUpTheDirectorAndRunsTheFirstScene) {
    // The first scene is the loading scene, made from the game's data; its first-run
    // defaults go to a store of this test's own.
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // The search paths belong to the whole process; they are kept here and put back at the end for
    // the tests that follow.
    const std::vector<std::string> searchPaths = files.getSearchPaths();
    files.setSearchPaths({std::string(DRIFT_DATA_DIR) + "/"});
    // The process id keeps test processes running at the same time from sharing a store file.
    const std::string store = ::testing::TempDir() + "app-delegate-" + std::to_string(::getpid()) + ".plist";
    // A file left by an earlier process with the same id could already hold the first-run flag
    // checked below.
    std::remove(store.c_str());
    eng::UserDefault::getInstance().setStorePath(store);
    eng::UserDefault::getInstance().reload();
    Director* director = Director::getInstance();
    // Both settings start at values the launch has to overwrite, so the checks below cannot pass
    // on what was there before.
    director->setDisplayStats(true);
    director->setAnimationInterval(0.5f);
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(PushService::getInstance()->isInitialised());
    ASSERT_NE(director->getView(), nullptr);
    EXPECT_EQ(director->getView()->getTitle(), "My Game");
    EXPECT_FALSE(director->isDisplayStats());
    // One sixtieth of a second rounded to float, which is why it can be compared exactly.
    EXPECT_EQ(director->getAnimationInterval(), 0.016666668f);
    frame();
    EXPECT_NE(dynamic_cast<Loading*>(director->getRunningScene()), nullptr);
    EXPECT_TRUE(eng::UserDefault::getInstance().getBoolForKey("firstTimeRunningLoad"));

    // Launching again (the host re-created its surface) keeps the view there is.
    eng::View* view = director->getView();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(director->getView(), view);
    director->reset();
    files.setSearchPaths(searchPaths);
    std::remove(store.c_str());
}

TEST_F(AppDelegateTest, BackgroundStopsTheLoopAndForegroundPausesARun) {
    Director* director = Director::getInstance();
    AppDelegate app;
    struct Case {
        const char* name;
        int tag;
        int expectedPauses;
    };
    // All of these scenes have the hook, so the tag alone decides: 21 brings one pause, 0 and 22
    // bring none.
    const Case cases[] = {
        {"the run scene comes back paused", 21, 1},
        {"a run whose tag was cleared for a video", 0, 0},
        {"the garage", 22, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scene = PausableScene::create(c.tag);
        // The test's own reference keeps the scene alive until its pause count has been read; it
        // is given up at the end of the case.
        scene->retain();
        director->replaceScene(scene);
        frame();
        app.applicationDidEnterBackground();
        EXPECT_FALSE(director->isAnimating());
        // Read after the loop has stopped, so the frame() that follows must leave it unchanged.
        const unsigned int frames = director->getTotalFrames();
        frame();
        EXPECT_EQ(director->getTotalFrames(), frames);  // nothing runs in the background
        app.applicationWillEnterForeground();
        EXPECT_TRUE(director->isAnimating());
        EXPECT_EQ(scene->pauses, c.expectedPauses);
        scene->release();
    }
    // Tag 21 on a scene without the hook only restarts the loop.
    auto* plain = eng::Scene::create();
    plain->setTag(21);
    director->replaceScene(plain);
    frame();
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
}

// A game in the background may be killed at any time: what it stored is on disk when it
// goes there, even with the save's writer slow.
TEST_F(AppDelegateTest, GoingToTheBackgroundPutsTheSaveOnDisk) {
    eng::UserDefault& save = eng::UserDefault::getInstance();
    const std::string store = ::testing::TempDir() + "app-background-" + std::to_string(::getpid()) + ".plist";
    std::remove(store.c_str());
    save.setStorePath(store);
    // Set before the value is stored, so that its write meets the delay. With 200 ms to wait, the
    // file could not hold the value yet if entering the background returned without waiting for
    // the writer.
    save.setWriteHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    save.setIntegerForKey("coins", 77);
    AppDelegate app;
    app.applicationDidEnterBackground();
    // The store outlives this test, and a hook left in place would slow the writes of later ones.
    save.setWriteHook(nullptr);
    // Read from the file and not through the store, which would answer 77 from memory even if
    // nothing had been written.
    EXPECT_EQ(eng::FileUtils::getInstance().getValueMapFromFile(store)["coins"].asInt(), 77);
    // Restarts the loop that going to the background stopped, as the director is shared with other
    // tests.
    app.applicationWillEnterForeground();
    std::remove(store.c_str());
}

TEST_F(AppDelegateTest, NativeEntryLogsUnderMain) {
    std::vector<std::string> lines;
    eng::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    AppDelegate* app = appNativeInit();
    // The sink refers to the local vector, so it is removed before the assertions, which may leave
    // the function early and destroy lines.
    eng::setLogSink(nullptr);
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "main: appNativeInit");
}

// The executable itself, built beside the tests.
class DriftgameTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so a missing executable is reported as such
    // and not as a series of wrong exit codes.
    void SetUp() override { ASSERT_TRUE(std::ifstream(exe).good()) << "driftgame is not built"; }
    const std::string exe = std::string(DRIFT_BINARY_DIR) + "/driftgame";
};

// Exit codes of the flags.
TEST_F(DriftgameTest, HeadlessRunsAndFlags) {
    const std::string saveDir = ::testing::TempDir() + "driftgame-scene-save";
    // Gives the exit code of the command with its output thrown away, or -1 if the shell did not
    // exit normally, a value that no check expects.
    auto run = [this, &saveDir](const std::string& args) {
        const std::string command = exe + " --save-dir " + saveDir + " " + args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--headless --frames 120"), 0);
    EXPECT_EQ(run("--headless --frames 3 --seed 7"), 0);
    EXPECT_EQ(run("--help"), 0);
    // A command line that cannot be carried out ends with 2: here a flag without its value, then a
    // negative count, an unknown flag and a data folder that does not exist.
    EXPECT_EQ(run("--frames"), 2);
    EXPECT_EQ(run("--frames -5"), 2);
    EXPECT_EQ(run("--no-such-flag"), 2);
    EXPECT_EQ(run("--headless --frames 1 --data /nonexistent/drift"), 2);
    // A value may be joined to its flag with an equals sign, but only where the flag takes one:
    // --headless=1 is refused.
    EXPECT_EQ(run("--headless --frames=2"), 0);
    EXPECT_EQ(run("--headless=1"), 2);
    // The viewer's switches need a level to work on.
    EXPECT_EQ(run("--headless --frames 1 --dump"), 2);
    EXPECT_EQ(run("--headless --frames 1 --physics-debug"), 2);
}

// Folders on the command line are taken from the working folder.
TEST_F(DriftgameTest, RelativeDataAndSaveFolders) {
    const std::string data = DRIFT_DATA_DIR;
    // Splits the data folder into parent and name: /a/data becomes a cd to '/a' with --data data.
    // This needs a path that contains a slash and does not end in one. The executable's path is
    // used after the cd, so it has to be absolute.
    const size_t slash = data.find_last_of('/');
    const std::string command = "cd '" + data.substr(0, slash) + "' && " + exe + " --data " + data.substr(slash + 1) +
                                " --save-dir driftgame-relative-save --headless --frames 2 >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    // The relative save folder must appear in the child's working folder, beside the data,
    // whatever folder the tests run from.
    const std::string save = data.substr(0, slash) + "/driftgame-relative-save";
    struct stat st;
    EXPECT_TRUE(::stat(save.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << save;
    // This folder lies beside the game's data and not in the temporary folder, so it is removed
    // here.
    std::system(("rm -rf '" + save + "'").c_str());
}

// Headless with no frame count runs until stopped, and says so before the first frame.
TEST_F(DriftgameTest, EndlessHeadlessRunSaysHowItEnds) {
    // The run has no end of its own, so timeout interrupts it after 3 seconds. The order of the
    // redirections matters: stderr first takes over the captured output, then stdout alone is
    // dropped. The other way round both would be lost.
    const std::string err = runShell("timeout -s INT 3 " + exe + " --save-dir " + ::testing::TempDir() +
                                     "driftgame-endless-save --headless 2>&1 >/dev/null")
                                .out;
    // Searched for within the output, so other messages on stderr do not fail the test.
    EXPECT_NE(err.find("driftgame: headless without --frames: running until interrupted"), std::string::npos) << err;
}
