// driftgame end to end with no display: --headless draws offscreen with real pixels,
// --screenshot writes the last frame, --size shapes it, --stats reports on exit.
// Skipped when the executable was not built beside the tests.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/sprites/Image.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

class DriftgameScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        exe_ = std::string(DRIFT_BINARY_DIR) + "/driftgame";
        if (!std::ifstream(exe_).good()) GTEST_SKIP() << "driftgame not built";
        dir_ = ::testing::TempDir() + "driftgame-render-" + std::to_string(::getpid()) + "/";
        eng::FileUtils::getInstance().createDirectory(dir_);
    }
    Outcome run(const std::string& args) {
        Outcome r;
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen " + exe_ +
                                    " --save-dir " + dir_ + "save " + args + " 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        char buf[4096];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int status = p ? pclose(p) : -1;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    std::string exe_, dir_;
};

TEST_F(DriftgameScreenshotTest, HeadlessWritesTheLastFrameAtTheAskedSize) {
    const std::string shot = dir_ + "first.png";
    const Outcome r = run("--headless --frames 3 --size 120x90 --stats --screenshot " + shot);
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
    EXPECT_EQ(run("--headless --frames 1 --screenshot").status, 2);
}

TEST_F(DriftgameScreenshotTest, ScreenshotIntoAMissingFolderFails) {
    EXPECT_NE(run("--headless --frames 1 --screenshot " + dir_ + "no/such/folder/x.png").status, 0);
}

// A real level in a landscape window: the portrait design in the middle, black bars aside.
TEST_F(DriftgameScreenshotTest, LevelIsLetterboxedInAWideWindow) {
    const std::string level = std::string(DRIFT_DATA_DIR) + "/res/Garage.lhplist";
    if (!std::ifstream(level).good()) GTEST_SKIP() << "game data not generated";
    const std::string shot = dir_ + "garage.png";
    const Outcome r = run("--headless --frames 5 --size 400x200 --scene res/Garage.lhplist --screenshot " + shot);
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
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 140; ++x) barPixels += lit(x, y);
        for (int x = 260; x < 400; ++x) barPixels += lit(x, y);
        for (int x = 146; x < 254; ++x) designPixels += lit(x, y);
    }
    EXPECT_EQ(barPixels, 0);
    EXPECT_GT(designPixels, 108 * 200 / 2) << "the level drew into the design area";
}

}  // namespace
