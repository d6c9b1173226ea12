// driftgame itself, headless, on a fresh save: the first launch into the tutorial run, a
// scripted run to its crash, refused input before the first frame, and the determinism that
// makes a recorded session replay to the same report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened gives an empty string instead of an error, which lets a caller join
// two possible files and search the result.
std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each test starts the real program as a separate process and judges it by its exit status, its
// output and the files it leaves. SetUp makes an empty folder named after the test, write puts
// input scripts there, launch runs the program and fills output_, and slurp reads the reports
// back. Nothing is shared between launches except the files whose paths a test passes in.
class HostLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::string(DRIFT_BINARY_DIR) + "/test_desktop_scratch/" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Emptied before use because a save from an earlier run would make the launch no longer a
        // first one, and an old r.json would break the check that none was written.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    // Runs driftgame with args; its exit status, stdout and stderr in output_.
    int launch(const std::string& args) {
        const std::string log = dir_ + "output.txt";
        // The order of the redirections matters: standard output goes to the log first, then
        // standard error follows it there, so error messages end up in output_ too.
        const std::string command = std::string(DRIFTGAME_EXE) + " --headless --data " + DRIFT_DATA_DIR + " " + args +
                                    " >" + log + " 2>&1";
        const int status = std::system(command.c_str());
        output_ = slurp(log);
        // When the command did not exit normally the result is -1, which matches neither 0 nor 2,
        // the statuses the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // the next launch reads it.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ + name) << text; }
    std::string dir_;
    std::string output_;
};

TEST_F(HostLaunchTest, AFirstLaunchLandsInTheTutorialRun) {
    ASSERT_EQ(launch("--frames 800 --save-dir " + dir_ + "save --report " + dir_ + "r.json"), 0) << output_;
    const std::string report = slurp(dir_ + "r.json");
    EXPECT_NE(report.find("\"scene\":\"SceneGame\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"missionNumber\":1,"), std::string::npos) << report;
    EXPECT_NE(report.find("\"fuel\":100.0000"), std::string::npos) << "no fuel drain: " << report;
    // Both store names are read, and whichever is absent adds nothing, so the search below works
    // with either format.
    const std::string store = slurp(dir_ + "save/UserDefault.xml") + slurp(dir_ + "save/UserDefault.plist");
    for (const char* key : {"firstTimeRunningLoad", "firstTimeRunningLoad2", "Car-1ao", "ccuha", "musicVolume", "tapDuqLunch"})
        EXPECT_NE(store.find(key), std::string::npos) << key;
}

TEST_F(HostLaunchTest, AScriptedRunReachesItsCrash) {
    // The key goes down at frame 30 and is not released in the script, which is why the report
    // counts a single nitro use.
    write("in.txt", "# hold nitro from half a second in\n30 key space down\n");
    ASSERT_EQ(launch("--frames 700 --seed 7 --save-dir " + dir_ + "save --start run --set missionL=5 --input " + dir_ +
                     "in.txt --report " + dir_ + "r.json"),
              0)
        << output_;
    const std::string report = slurp(dir_ + "r.json");
    EXPECT_NE(report.find("\"isDead\":true"), std::string::npos) << report;
    EXPECT_NE(report.find("\"deathCause\":2,"), std::string::npos) << report;
    EXPECT_NE(report.find("\"outcome\":\"game-over\""), std::string::npos) << report;
    // The report's number is one above the setting: missionL=5 shows as mission 6, just as the
    // fresh save above shows mission 1.
    EXPECT_NE(report.find("\"missionNumber\":6,"), std::string::npos) << report;
    EXPECT_NE(report.find("\"nitroUses\":1,"), std::string::npos) << report;
}

TEST_F(HostLaunchTest, BadInputAndSettingsStopBeforeTheFirstFrame) {
    write("bad.txt", "0 key left down\n# fine so far\n12 touch 1 2 3\n");
    EXPECT_EQ(launch("--frames 10 --save-dir " + dir_ + "save --input " + dir_ + "bad.txt --report " + dir_ + "r.json"), 2);
    EXPECT_NE(output_.find("line 3: unknown event 'touch'"), std::string::npos) << output_;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "r.json"));
    EXPECT_EQ(launch("--frames 10 --set missionL=lots"), 2);
    EXPECT_NE(output_.find("progress key 'missionL' takes an integer"), std::string::npos) << output_;
    EXPECT_EQ(launch("--frames 10 --set nosuch=1"), 2);
    EXPECT_NE(output_.find("unknown progress key 'nosuch'"), std::string::npos) << output_;
}

TEST_F(HostLaunchTest, ARecordedSessionReplaysToTheSameReport) {
    write("in.txt", "20 down 1 100 200\n80 move 1 600 200\n140 up 1 600 200\n150 key space down\n260 key space up\n"
                    "270 pad b down\n300 pad b up\n310 axis leftx -0.9\n400 axis leftx 0\n");
    // Seed, frame count and settings are the same for both launches, leaving the source of the
    // input as the only intended difference.
    const std::string common = " --frames 500 --seed 3 --start run --set missionL=5 --set CarSele=3";
    ASSERT_EQ(launch(common + " --save-dir " + dir_ + "a --input " + dir_ + "in.txt --record " + dir_ + "rec.txt --report " +
                     dir_ + "a.json --screenshot " + dir_ + "a.png"),
              0)
        << output_;
    // Reads rec.txt instead of in.txt, so the recording itself is put to the test. The save folder
    // is a new one, since progress saved by the first launch could change the second.
    ASSERT_EQ(launch(common + " --save-dir " + dir_ + "b --input " + dir_ + "rec.txt --report " + dir_ + "b.json --screenshot " +
                     dir_ + "b.png"),
              0)
        << output_;
    const std::string a = slurp(dir_ + "a.json");
    // Makes sure the session got as far as a run, so that the comparison below covers more than an
    // empty report.
    EXPECT_NE(a.find("\"run\":"), std::string::npos) << a;
    EXPECT_EQ(a, slurp(dir_ + "b.json"));
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not the bytes of
    // two images.
    EXPECT_TRUE(slurp(dir_ + "a.png") == slurp(dir_ + "b.png")) << "the screenshots differ";
    const std::string recorded = slurp(dir_ + "rec.txt");
    EXPECT_NE(recorded.find("150 key space down"), std::string::npos) << recorded;
    // Axis values are written with two decimals, so the script's -0.9 comes back as -0.90.
    EXPECT_NE(recorded.find("310 axis leftx -0.90"), std::string::npos) << recorded;
}

}  // namespace
