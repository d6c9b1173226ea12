// The level camera: following, the important area, locks, the world's edges and zoom.
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/nodes/LHCamera.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

// A 1000 × 600 scene whose game world holds "Target" (uuid "T", at the centre) and the
// camera; cameraKeys and rootKeys go into the camera's and the file's dictionaries.
std::string cameraLevel(const std::string& cameraKeys, const std::string& rootKeys = "") {
    return plistText(
        "<key>designResolution</key><string>{1000, 600}</string><key>devices</key><array><dict>"
        "<key>size</key><string>{1000, 600}</string><key>suffix</key><string>x</string>"
        "<key>ratio</key><real>1</real></dict></array>" +
        rootKeys +
        "<key>children</key><array><dict><key>nodeType</key><string>LHGameWorldNode</string>"
        "<key>name</key><string>World</string><key>children</key><array>"
        "<dict><key>nodeType</key><string>LHNode</string><key>name</key><string>Target</string>"
        "<key>uuid</key><string>T</string><key>generalPosition</key><string>{0.5, 0.5}</string></dict>"
        "<dict><key>nodeType</key><string>LHCamera</string><key>name</key><string>Camera</string>"
        "<key>generalPosition</key><string>{0.5, 0.5}</string>"
        "<key>activeCamera</key><true/>" +
        cameraKeys + "</dict></array></dict></array>");
}

class LHCameraTest : public LevelTest {
protected:
    void open(const std::string& cameraKeys, const std::string& rootKeys = "", std::string* printed = nullptr) {
        scene_ = load(write("camera.lhplist", cameraLevel(cameraKeys, rootKeys)), printed);
        ASSERT_TRUE(scene_);
        world_ = scene_->getGameWorldNode();
        camera_ = dynamic_cast<LHCamera*>(scene_->getChildNodeWithName("Camera"));
        target_ = scene_->getChildNodeWithName("Target");
        ASSERT_NE(camera_, nullptr);
        ASSERT_NE(target_, nullptr);
    }
    // Moves the target by d and runs one camera frame; answers where it shows on screen.
    eng::Vec2 step(const eng::Vec2& d) {
        target_->setPosition(target_->getPosition() + d);
        camera_->performVisit(1.0f / 60.0f);
        return world_->convertToWorldSpace(target_->getPosition());
    }

    eng::RefPtr<LHScene> scene_;
    eng::Node* world_ = nullptr;
    LHCamera* camera_ = nullptr;
    eng::Node* target_ = nullptr;
};

TEST_F(LHCameraTest, ImportantAreaSlidesWhenTheNodeTurnsBack) {
    open("<key>followedNodeUUID</key><string>T</string><key>offset</key><string>{0, 0}</string>"
         "<key>importantArea</key><string>{0.2, 0.2}</string>");
    EXPECT_TRUE(camera_->isCamera());
    EXPECT_EQ(camera_->followedNode(), target_);
    // First seen: 100 right of and 60 below the centre.
    EXPECT_EQ(step(eng::Vec2()), eng::Vec2(600, 240));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(step(eng::Vec2(10, 0)), eng::Vec2(600, 240)) << i;  // on to the right
    for (int i = 0; i < 5; ++i) EXPECT_EQ(step(eng::Vec2(-10, 0)).x, 600) << i;  // back left: stays on that side
    // Turning right again: the view runs ahead until the node sits 100 left of centre.
    EXPECT_EQ(step(eng::Vec2(10, 0)).x, 600);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(step(eng::Vec2(10, 0)).x, 600 - 10 * i) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(step(eng::Vec2(10, 0)).x, 400) << i;
}

TEST_F(LHCameraTest, FollowsAtItsZoomAndOffset) {
    open("<key>followedNodeUUID</key><string>T</string><key>offset</key><string>{0.1, 0}</string>"
         "<key>importantArea</key><string>{0, 0}</string>");
    camera_->setZoomValue(0.5f);
    EXPECT_FLOAT_EQ(camera_->getZoomValue(), 0.5f);
    EXPECT_FLOAT_EQ(world_->getScaleX(), 0.5f);
    for (int i = 0; i < 10; ++i) {
        const eng::Vec2 seen = step(eng::Vec2(37, -11));
        EXPECT_FLOAT_EQ(seen.x, 600);  // the centre plus a tenth of the width
        EXPECT_FLOAT_EQ(seen.y, 300);
    }
}

TEST_F(LHCameraTest, LockedAxisNeverMoves) {
    open("<key>followedNodeUUID</key><string>T</string><key>offset</key><string>{0, 0}</string>"
         "<key>lockX</key><true/>");
    camera_->performVisit(1.0f / 60.0f);
    const float x = world_->getPositionX();
    for (int i = 0; i < 10; ++i) {
        step(eng::Vec2(i % 3 == 0 ? -40.0f : 25.0f, 7.0f));
        EXPECT_EQ(world_->getPositionX(), x) << i;
        EXPECT_FLOAT_EQ(world_->convertToWorldSpace(target_->getPosition()).y, 300) << i;
    }
}

TEST_F(LHCameraTest, WorldEdgesStayOffScreenExceptTheRight) {
    open("<key>followedNodeUUID</key><string>T</string><key>restrictToGameWorld</key><true/>",
         "<key>gameWorld</key><dict><key>general</key><string>{{0, 0}, {2, 1}}</string></dict>");
    step(eng::Vec2(-450, 0));  // near the left edge: the view stops at it
    EXPECT_EQ(world_->getPositionX(), 0);
    step(eng::Vec2(5000, 0));  // far to the right: not limited
    EXPECT_FLOAT_EQ(world_->getPositionX(), 500 - 5050);
    EXPECT_EQ(world_->getPositionY(), 0);  // a world as tall as the screen never moves up or down
    step(eng::Vec2(0, 400));
    EXPECT_EQ(world_->getPositionY(), 0);
}

TEST_F(LHCameraTest, BrokenSettingsFallBackToAPlainView) {
    struct Case {
        const char* what;
        std::string cameraKeys, rootKeys;
        bool message;
    };
    const Case cases[] = {
        {"dangling uuid", "<key>followedNodeUUID</key><string>nobody</string>", "", false},
        {"empty world", "<key>restrictToGameWorld</key><true/>",
         "<key>gameWorld</key><dict><key>general</key><string>{{0.5, 0.5}, {0, 0}}</string></dict>", true},
        {"infinite world", "<key>restrictToGameWorld</key><true/>",
         "<key>gameWorld</key><dict><key>general</key><string>{{0, 0}, {1e38, 1}}</string></dict>", true},
    };
    for (const Case& c : cases) {
        std::string printed;
        open(c.cameraKeys, c.rootKeys, &printed);
        EXPECT_EQ(printed.find("ERROR: Camera \"Camera\"") != std::string::npos, c.message) << c.what << printed;
        EXPECT_EQ(camera_->followedNode(), nullptr) << c.what;
        for (int i = 0; i < 3; ++i) step(eng::Vec2(10, 10));
        EXPECT_EQ(world_->getPosition(), eng::Vec2()) << c.what;  // the camera sits where it was authored
    }
}

TEST_F(LHCameraTest, FollowingItsOwnContainerIsRefused) {
    open("");
    ::testing::internal::CaptureStdout();
    camera_->followNode(world_);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("cannot follow"), std::string::npos);
    EXPECT_EQ(camera_->followedNode(), nullptr);
    camera_->followNode(target_);
    EXPECT_EQ(camera_->followedNode(), target_);
}

}  // namespace
