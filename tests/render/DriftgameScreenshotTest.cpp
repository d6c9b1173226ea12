// driftgame end to end with no display: --headless draws offscreen with real pixels,
// --screenshot writes the last frame, --size shapes it, --stats reports on exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/sprites/Image.h"
#include "tests/ShellCommand.h"

namespace {

// Runs the built driftgame as a child process and judges it by its exit status, its printed text
// and the PNG it writes. SetUp finds the program and makes a temporary folder, which run() uses
// for the saves and the tests for their screenshots. The screenshots are loaded back to check
// their size and, for the level, which pixels are lit.
class DriftgameScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        exe_ = std::string(DRIFT_BINARY_DIR) + "/driftgame";
        ASSERT_TRUE(std::ifstream(exe_).good()) << "driftgame is not built";
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = ::testing::TempDir() + "driftgame-render-" + std::to_string(::getpid()) + "/";
        eng::FileUtils::getInstance().createDirectory(dir_);
    }
    // Removes the display variables so that no desktop session is used. Error output is dropped,
    // so the outcome's text is standard output alone.
    ShellOutcome run(const std::string& args) {
        return runShell("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen " + exe_ + " --save-dir " + dir_ +
                        "save " + args + " 2>/dev/null");
    }
    std::string exe_, dir_;
};

TEST_F(DriftgameScreenshotTest, HeadlessWritesTheLastFrameAtTheAskedSize) {
    const std::string shot = dir_ + "first.png";
    const ShellOutcome r = run("--headless --frames 3 --size 120x90 --stats --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("stats: frames 3, draw calls "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("renderer gles offscreen"), std::string::npos) << r.out;
    eng::Image image;
    ASSERT_TRUE(image.initWithImageFile(shot));
    EXPECT_EQ(image.getWidth(), 120);
    EXPECT_EQ(image.getHeight(), 90);
}

TEST_F(DriftgameScreenshotTest, BadSizesAreRefused) {
    for (const char* size : {"0x10", "10x", "x10", "10", "-5x10", "20000x10", "10x10x10"})
        EXPECT_EQ(run(std::string("--headless --frames 1 --size ") + size).status, 2) << size;
    // The option comes last with no path after it, which is refused with the same status as a bad
    // size.
    EXPECT_EQ(run("--headless --frames 1 --screenshot").status, 2);
}

TEST_F(DriftgameScreenshotTest, ScreenshotIntoAMissingFolderFails) {
    EXPECT_NE(run("--headless --frames 1 --screenshot " + dir_ + "no/such/folder/x.png").status, 0);
}

// A real level in a landscape window: the portrait design in the middle, black bars aside.
TEST_F(DriftgameScreenshotTest, LevelIsLetterboxedInAWideWindow) {
    const std::string level = std::string(DRIFT_DATA_DIR) + "/res/Garage.lhplist";
    ASSERT_TRUE(std::ifstream(level).good()) << "the game data is not generated";
    const std::string shot = dir_ + "garage.png";
    const ShellOutcome r = run("--headless --frames 5 --size 400x200 --scene res/Garage.lhplist --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << r.out;
    eng::Image image;
    ASSERT_TRUE(image.initWithImageFile(shot));
    ASSERT_EQ(image.getWidth(), 400);
    const std::vector<uint8_t>& px = image.getData();
    // 751 × 1334 in 200 rows: 113 columns wide, from x = 143.
    auto lit = [&](int x, int y) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * 400 + x) * 4];
        return p[0] + p[1] + p[2] > 0;
    };
    int barPixels = 0, designPixels = 0;
    // The design spans columns 143 to 255. The bar ranges stop a few columns short of it and the
    // design range starts a few inside, so rounding at the edges cannot matter. More than half of
    // the 108 × 200 = 21600 sampled design pixels must be lit.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 140; ++x) barPixels += lit(x, y);
        for (int x = 260; x < 400; ++x) barPixels += lit(x, y);
        for (int x = 146; x < 254; ++x) designPixels += lit(x, y);
    }
    EXPECT_EQ(barPixels, 0);
    EXPECT_GT(designPixels, 108 * 200 / 2) << "the level drew into the design area";
}

}  // namespace
