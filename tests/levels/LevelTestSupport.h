// Shared set-up of the level tests: fixture paths, a scratch folder, a clean engine.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/sprites/TextureCache.h"
#include "game/levels/LHScene.h"

// Gives level tests their fixture paths, plist text and a reset engine around each test. SetUp
// lists the checked-in levels folder and then the test's scratch folder as search paths, and
// points the saved settings into the scratch folder. A test composes text with plistText, saves it
// with write and passes the returned path to load. The engine objects are shared singletons, so
// TearDown clears what a scene left in them.
inline std::string fixture(const std::string& name) { return std::string(TEST_FIXTURES_DIR) + "/levels/" + name; }

inline std::string plistText(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

// Bare key and value pairs without a root element, so they belong inside the body given to
// plistText.
inline std::string devicesText() {
    return "<key>designResolution</key><string>{750, 1334}</string><key>devices</key><array><dict>"
           "<key>size</key><string>{750, 1334}</string><key>suffix</key><string>x</string>"
           "<key>ratio</key><real>1</real></dict></array>";
}

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The trailing slash matters: write and the store path append file names directly.
        scratch_ = std::string(DRIFT_BINARY_DIR) + "/test_levels_scratch/" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.createDirectory(scratch_);
        files.setSearchPaths({fixture(""), scratch_});
        // The path must be set before reload, which then reads this test's own store.
        eng::UserDefault::getInstance().setStorePath(scratch_ + "UserDefault.plist");
        eng::UserDefault::getInstance().reload();
        eng::UserDefault::getInstance().setBoolForKey("isPoliceOn", false);
        eng::UserDefault::getInstance().setIntegerForKey("CarSele", 0);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    // Writes text to the scratch folder; returns the full path.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = scratch_ + name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Loads a level, capturing what the loader printed.
    eng::RefPtr<LHScene> load(const std::string& path, std::string* printed = nullptr) {
        ::testing::internal::CaptureStdout();
        // GoogleTest allows one stdout capture at a time, so a test must not hold its own while
        // calling load.
        eng::RefPtr<LHScene> scene = LHScene::createWithContentOfFile(path);
        std::string out = ::testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return scene;
    }

    std::string scratch_;
};
