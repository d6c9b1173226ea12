// The level scene: file errors, devices and design resolution, root nodes, caches.
#include <cmath>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/scene/View.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHDevice.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNode.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

// Adds nothing to LevelTest. The tests read scene-wide results straight from the loaded scene, or
// from the director and view that loading changes.
class LHSceneTest : public LevelTest {};

// A failed load gives a null scene and one message that names the path twice. The same string is
// reused for several loads and compared in full, so load() has to replace its contents and not
// append.
TEST_F(LHSceneTest, FileErrorsArePrintedExactly) {
    std::string missing = fixture("no_such_level.lhplist");
    std::string printed;
    EXPECT_FALSE(load(missing, &printed));
    EXPECT_EQ(printed, "\nERROR: Could not load level file " + missing + ". The file located at " + missing +
                           " doesn't exist.\n");

    // A file that breaks off and one whose root is an array get the same message, since neither
    // yields a dictionary to read.
    for (const char* name : {"truncated.lhplist", "root_array.lhplist"}) {
        std::string path = fixture(name);
        EXPECT_FALSE(load(path, &printed)) << name;
        EXPECT_EQ(printed, "\nERROR: Could not load level file " + path + ". The file located at " + path +
                               " does not appear to be valid.\n")
            << name;
    }
    EXPECT_FALSE(load(write("empty.lhplist", ""), &printed));
    EXPECT_NE(printed.find("does not appear to be valid"), std::string::npos);

    EXPECT_FALSE(load(fixture("no_devices.lhplist"), &printed));
    // Unlike the other errors, this message has no newline at its end and names no file.
    EXPECT_EQ(printed, "\nERROR: Level doesn't contain valid devices.");
}

// A relative path is found by the loader, but messages show it as it was given, not as the
// resolved location.
TEST_F(LHSceneTest, RelativePathIsResolvedAndNamedInMessages) {
    std::string printed;
    EXPECT_TRUE(load("generic_keys.lhplist", &printed));
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(load("res/none.lhplist", &printed));
    EXPECT_EQ(printed, "\nERROR: Could not load level file res/none.lhplist. The file located at res/none.lhplist "
                       "doesn't exist.\n");
}

// For ratio 2 the size gives 1500 / 2 = 750 by 2668 / 2 = 1334. The view gets 751 in width, one
// more than the scene's content width of 750. The ratio 1.2 stands out: 937.5 / 1.2 would be
// 781.25, while the expected 750 is 937.5 / 1.25. The content scale is 3 for ratio 3 and 1 in the
// other rows.
TEST_F(LHSceneTest, DeviceRatioSetsDesignResolutionAndContentScale) {
    eng::View* view = eng::View::create("test");
    // Design resolution is stored on the view, so one has to be set before the load for the checks
    // to have something to read.
    eng::Director::getInstance()->setView(view);
    struct Case { const char* size; const char* ratio; float w, h, scale; };
    const Case cases[] = {
        {"{1500, 2668}", "2", 751, 1334, 1},
        {"{2250, 4002}", "3", 751, 1334, 3},
        {"{937.5, 1667.5}", "1.2", 751, 1334, 1},  // "1.2" matches in single precision
        {"{1350, 2401.2}", "1.8", 751, 1334, 1},
        {"{750, 1334}", "0", 751, 1334, 1},  // a zero ratio reads as 1
    };
    for (const Case& c : cases) {
        // The same file name is written again for each case, so a load has to read the file
        // afresh.
        std::string path = write("device.lhplist",
                                 plistText(std::string("<key>designResolution</key><string>{750, 1334}</string>"
                                                       "<key>devices</key><array><dict><key>size</key><string>") +
                                           c.size + "</string><key>suffix</key><string>ipadhd</string>"
                                           "<key>ratio</key><string>" + c.ratio + "</string></dict></array>"));
        eng::RefPtr<LHScene> scene = load(path);
        ASSERT_TRUE(scene) << c.ratio;
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, c.w) << c.ratio;
        // Compared with a tolerance because quotients such as 2401.2 / 1.8 are not exact in
        // floating point.
        EXPECT_NEAR(view->getDesignResolutionSize().height, c.h, 0.01) << c.ratio;
        EXPECT_FLOAT_EQ(eng::Director::getInstance()->getContentScaleFactor(), c.scale) << c.ratio;
        // The authored suffix "ipadhd" becomes "hd".
        EXPECT_EQ(scene->getCurrentDeviceSuffix(), "hd");
        EXPECT_NEAR(scene->getContentSize().width, 750, 0.01);
        EXPECT_NEAR(scene->getDesignOffset().x, 0, 0.01);
    }
}

// The device list is searched for the size 750 × 1334. Without a match the first entry is used,
// and an empty list gives null.
TEST_F(LHSceneTest, DeviceChoiceIsFixedTo750x1334ElseFirst) {
    eng::RefPtr<LHDictionary> a = LHDictionary::create(), b = LHDictionary::create();
    a->setString("size", "{640, 960}");
    a->setString("suffix", "first");
    b->setString("size", "{750, 1334}");
    b->setString("suffix", "match");
    std::vector<std::unique_ptr<LHDevice>> devices;
    EXPECT_EQ(LHDevice::currentDeviceFromArray(devices), nullptr);
    devices.push_back(std::make_unique<LHDevice>(a.get()));
    EXPECT_EQ(LHDevice::currentDeviceFromArray(devices)->getSuffix(), "first");
    devices.push_back(std::make_unique<LHDevice>(b.get()));
    // The match wins although it stands second, so order matters only for the fallback.
    EXPECT_EQ(LHDevice::currentDeviceFromArray(devices)->getSuffix(), "match");

    eng::RefPtr<LHDictionary> positions = LHDictionary::create();
    positions->setString("750x1334", "{1, 2}");
    // The size is turned into the key "750x1334". A missing key or a null dictionary gives an
    // empty string.
    EXPECT_EQ(LHDevice::devicePosition(positions.get(), eng::Size(750, 1334)), "{1, 2}");
    EXPECT_EQ(LHDevice::devicePosition(positions.get(), eng::Size(640, 960)), "");
    EXPECT_EQ(LHDevice::devicePosition(nullptr, eng::Size(750, 1334)), "");
}

TEST_F(LHSceneTest, SceneKeysRootsAndGameWorldRect) {
    std::string path = fixture("generic_keys.lhplist");
    eng::RefPtr<LHScene> scene = load(path);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getName(), path);  // the path wins over "name"
    EXPECT_EQ(scene->getUuid(), "scene-uuid");
    EXPECT_FALSE(scene->isLoading());
    EXPECT_EQ(scene->getDesignResolutionSize(), eng::Size(750, 1334));
    eng::Rect world = scene->getGameWorldRect();
    // The rectangle starts at the top edge and runs downwards: 1334 + (-1334) = 0 is its bottom.
    // Code that uses it has to expect a negative height. Its width covers two design widths, 2 ×
    // 750 = 1500.
    EXPECT_FLOAT_EQ(world.origin.x, 0);
    EXPECT_FLOAT_EQ(world.origin.y, 1334);
    EXPECT_FLOAT_EQ(world.size.width, 1500);
    EXPECT_FLOAT_EQ(world.size.height, -1334);

    ASSERT_NE(scene->getGameWorldNode(), nullptr);
    EXPECT_EQ(scene->getGameWorldNode()->getName(), "World");
    ASSERT_NE(scene->getBackUINode(), nullptr);
    EXPECT_EQ(scene->getBackUINode()->getName(), "Back");
    ASSERT_NE(scene->getUINode(), nullptr);
    // getUINode() sets the z order itself, so a value given from outside lasts only until the next
    // call of the getter.
    scene->getUINode()->setLocalZOrder(3);
    EXPECT_EQ(scene->getUINode()->getLocalZOrder(), 100000);  // on every call
    EXPECT_TRUE(LHScene::isLHScene(scene.get()));
    EXPECT_FALSE(LHScene::isLHScene(scene->getGameWorldNode()));
    EXPECT_FALSE(LHScene::isLHScene(nullptr));
}

// The root layers are not created by default. A level that does not list them loads without error,
// so users of these getters have to check for null.
TEST_F(LHSceneTest, SceneWithoutRootsAnswersNull) {
    eng::RefPtr<LHScene> scene = load(write("bare.lhplist", plistText(devicesText())));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getUINode(), nullptr);
    EXPECT_EQ(scene->getGameWorldNode(), nullptr);
    EXPECT_EQ(scene->getBackUINode(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    scene->setBox2dMaxSteps(5);  // no game world: nothing happens
}

TEST_F(LHSceneTest, MissingDesignResolutionGivesZeroSize) {
    eng::RefPtr<LHScene> scene = load(write(
        "nodesign.lhplist", plistText("<key>devices</key><array><dict><key>size</key><string>{750, 1334}</string>"
                                      "<key>ratio</key><real>1</real></dict></array>")));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getDesignResolutionSize(), eng::Size());
    // The offset is half of what the design leaves over: (750 - 0) / 2 = 375. With the usual width
    // of 750 it would be 0.
    EXPECT_FLOAT_EQ(scene->getDesignOffset().x, 375);
}

// A second request returns the same pointer, so the file is not turned into a new dictionary each
// time.
TEST_F(LHSceneTest, AssetInfoIsCachedOnlyWhenFound) {
    eng::RefPtr<LHScene> scene = load(fixture("with_assets.lhplist"));
    ASSERT_TRUE(scene);
    LHDictionary* info = scene->assetInfoForFile("Piece.lhasset");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(scene->assetInfoForFile("Piece.lhasset"), info);
    EXPECT_EQ(scene->assetInfoForFile("NoSuch.lhasset"), nullptr);
    // The file now exists but cannot be parsed. The answer is null as before, so a caller cannot
    // tell a missing file from a broken one.
    write("NoSuch.lhasset.plist", "broken");
    EXPECT_EQ(scene->assetInfoForFile("NoSuch.lhasset"), nullptr);
    EXPECT_EQ(scene->assetInfoForFile(""), nullptr);
}

// Covers two lookups kept by the scene: fixture shapes by id, and body data by image and sprite
// name.
TEST_F(LHSceneTest, TracedFixturesAndEditorBodyInfo) {
    std::string path = write(
        "traced.lhplist",
        plistText(devicesText() + "<key>tracedFixtures</key><dict><key>u1</key><array><array>"
                                  "<string>{0, 0}</string></array></array></dict>"));
    eng::RefPtr<LHScene> scene = load(path);
    ASSERT_TRUE(scene);
    ASSERT_NE(scene->tracedFixturesWithUUID("u1"), nullptr);
    // The count is the number of shapes under the id, not of points. Here it is one shape that
    // holds one point.
    EXPECT_EQ(scene->tracedFixturesWithUUID("u1")->count(), 1u);
    EXPECT_EQ(scene->tracedFixturesWithUUID("u2"), nullptr);

    EXPECT_FALSE(scene->hasEditorBodyInfoForImageFilePath("img.png"));
    // Asking for an unknown image gives a null value instead of failing.
    EXPECT_TRUE(scene->getEditorBodyInfoForSpriteName("s", "img.png").isNull());
    // Sprites that share a frame store the same data again, so repeats are ignored and the value 1
    // stays.
    scene->setEditorBodyInfoForSpriteName("s", "img.png", eng::Value(1));
    scene->setEditorBodyInfoForSpriteName("s", "img.png", eng::Value(2));  // first one stays
    EXPECT_TRUE(scene->hasEditorBodyInfoForImageFilePath("img.png"));
    EXPECT_EQ(scene->getEditorBodyInfoForSpriteName("s", "img.png").asInt(), 1);
    scene->setEditorBodyInfoForSpriteName("t", "img.png", eng::Value());
    // A stored null value reads the same as an absent entry, so isNull() cannot tell the two
    // apart.
    EXPECT_TRUE(scene->getEditorBodyInfoForSpriteName("t", "img.png").isNull());
}

// One metre is 32 points: 64 / 32 = 2 and -32 / 32 = -1, with the sign of y kept. The factor is a
// power of two, so these values convert exactly both ways.
TEST_F(LHSceneTest, PointsAndMetres) {
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    EXPECT_FLOAT_EQ(scene->getPtm(), 32);
    EXPECT_EQ(scene->metersFromPoint(eng::Vec2(64, -32)), eng::Vec2(2, -1));
    EXPECT_EQ(scene->pointFromMeters(eng::Vec2(2, -1)), eng::Vec2(64, -32));
    EXPECT_FLOAT_EQ(scene->metersFromValue(16), 0.5f);
    EXPECT_FLOAT_EQ(scene->valueFromMeters(0.5f), 16);
}

TEST_F(LHSceneTest, SelectedCarAndCoveredFlag) {
    eng::UserDefault::getInstance().setIntegerForKey("CarSele", 13);
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    // The stored index counts from zero and the car number from one: 13 + 1 = 14.
    EXPECT_EQ(scene->getSelectedCar(), 14);
    EXPECT_FALSE(scene->getisCovered());
    scene->setisCovered(true);
    EXPECT_TRUE(scene->getisCovered());
}

// Runs a few frames and then leaves the scene. Once the other scene is requested there is nothing
// to compare; the test passes if the exit completes without a crash.
TEST_F(LHSceneTest, RunsInTheDirectorAndLeavesCleanly) {
    eng::RefPtr<LHScene> scene = load(fixture("with_assets.lhplist"));
    ASSERT_TRUE(scene);
    eng::Director* director = eng::Director::getInstance();
    director->runWithScene(scene.get());
    for (int i = 0; i < 3; ++i) director->mainLoop(1.0f / 60.0f);
    EXPECT_EQ(director->getRunningScene(), scene.get());
    director->replaceScene(eng::Scene::create());
    // The replacement happens in this frame, so without it the exit code would not run here.
    director->mainLoop(1.0f / 60.0f);
}

}  // namespace

namespace {

// A game scene that records the touches the level scene forwards.
class TouchScene : public LHScene {
public:
    // Adds a letter and the number of touches per call, so the log tells one call with two
    // touches, "b2", from two calls with one, "b1b1".
    void onTouchesBegan(const std::vector<eng::Touch*>& t, eng::Event*) override { log += "b" + std::to_string(t.size()); }
    void onTouchesEnded(const std::vector<eng::Touch*>& t, eng::Event*) override { log += "e" + std::to_string(t.size()); }
    std::string log;
};

TEST_F(LHSceneTest, TouchesReachTheHooksOnlyWhileEntered) {
    eng::RefPtr<TouchScene> scene = new TouchScene();
    scene->release();
    ::testing::internal::CaptureStdout();
    // Initialised directly because the touch hooks are overridden in this class. Printed output is
    // captured and thrown away to keep the test log readable.
    ASSERT_TRUE(scene->initWithContentOfFile(fixture("generic_keys.lhplist")));
    ::testing::internal::GetCapturedStdout();
    eng::Touch a(1, eng::Vec2(10, 10)), b(2, eng::Vec2(20, 20));
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // Makes a new event for each dispatch. The touches are locals captured by reference, so the
    // lambda must not outlive this test.
    auto send = [&](eng::EventTouch::EventCode code) {
        eng::EventTouch event(code, {&a, &b});
        dispatcher->dispatchEvent(&event);
    };
    send(eng::EventTouch::EventCode::Began);
    // Loading alone does not make the scene listen; that starts with onEnter().
    EXPECT_EQ(scene->log, "");  // not entered yet
    scene->onEnter();
    send(eng::EventTouch::EventCode::Began);
    send(eng::EventTouch::EventCode::Ended);
    EXPECT_EQ(scene->log, "b2e2");
    scene->onExit();
    // The scene still exists but has left, so the log must not grow. This shows that onExit() ends
    // what onEnter() started.
    send(eng::EventTouch::EventCode::Began);
    EXPECT_EQ(scene->log, "b2e2");
}

}  // namespace
