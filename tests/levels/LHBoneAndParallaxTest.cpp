// Bones posing their connected sprites, and parallax layers moving at their ratios.
#include <cmath>

#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/nodes/LHBone.h"
#include "game/levels/nodes/LHCamera.h"
#include "game/levels/nodes/LHParallaxLayer.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

// Loads a fixture level per test and, where layers need real frames, runs it in the shared
// director with a backend that draws nothing. The renderer outlives the fixture.
class LHBoneAndParallaxTest : public LevelTest {
protected:
    void TearDown() override {
        // The renderer still points at nothing_, a member of this fixture, and must let go of it
        // before the fixture is destroyed.
        eng::Director::getInstance()->getRenderer()->setBackend(nullptr);
        LevelTest::TearDown();
    }
    // The caller owns the scene through the returned pointer; what the loader printed stays in
    // printed_ to explain a failure.
    eng::RefPtr<LHScene> open(const std::string& name) {
        eng::RefPtr<LHScene> scene = load(fixture(name), &printed_);
        EXPECT_TRUE(scene) << printed_;
        return scene;
    }
    // Runs the scene in the director for frames frames, drawing into nothing.
    void run(LHScene* scene, int frames) {
        eng::Director* director = eng::Director::getInstance();
        // Set before the first mainLoop, so that the frames have a backend to draw into.
        director->getRenderer()->setBackend(&nothing_);
        // The scene is started once. A second call to run() with the same scene goes on from its
        // present state, which the parallax tests need to compare before and after a move.
        if (director->getRunningScene() != scene) director->runWithScene(scene);
        for (int i = 0; i < frames; ++i) director->mainLoop(1.0f / 60.0f);
    }

    std::string printed_;
    eng::NullRenderBackend nothing_;
};

// Posed values pass through sines and cosines, so they are compared within a thousandth; what
// names the step in a failure.
void expectNear(const eng::Vec2& got, const eng::Vec2& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

TEST_F(LHBoneAndParallaxTest, BoneTurnsItsSpriteAboutTheBone) {
    eng::RefPtr<LHScene> scene = open("bones.lhplist");
    auto* root = dynamic_cast<LHBone*>(scene->getChildNodeWithName("Root"));
    auto* arm = dynamic_cast<LHBone*>(scene->getChildNodeWithName("Arm"));
    eng::Node* hand = scene->getChildNodeWithName("Hand");
    ASSERT_TRUE(root && arm && hand);
    EXPECT_TRUE(root->isRoot());
    EXPECT_FALSE(arm->isRoot());
    EXPECT_EQ(arm->getRootBone(), root);
    ASSERT_NE(root->getRootBoneNodes(), nullptr);
    ASSERT_EQ(arm->getConnections().size(), 2u);  // "Hand" and a name no sprite has

    // The connection takes its offsets from where the sprite stands when the bone first moves.
    hand->setPosition(eng::Vec2(40, 0));
    arm->setPosition(eng::Vec2(10, 0));
    const eng::Vec2 anchor = hand->getAnchorPoint();
    // The hand stands 30 to the right of the bone at (10, 0). A clockwise quarter turn swings that
    // offset to (0, -30), so the hand ends at (10, -30).
    arm->setRotation(90);  // clockwise: the bone's +x points down
    expectNear(hand->getPosition(), eng::Vec2(10, -30), "about the bone's position");
    EXPECT_NEAR(hand->getRotation(), 90, 1e-3f);
    // The sprite is turned about the bone by moving it, not by shifting its anchor point.
    EXPECT_EQ(hand->getAnchorPoint(), anchor);
    // The turned offset (0, -30) is kept as the bone moves: (0, 5) plus it gives (0, -25).
    arm->setPosition(eng::Vec2(0, 5));
    expectNear(hand->getPosition(), eng::Vec2(0, -25), "carried along");
}

TEST_F(LHBoneAndParallaxTest, RootBoneAnimationPosesTheSkeleton) {
    eng::RefPtr<LHScene> scene = open("bones.lhplist");
    auto* root = dynamic_cast<LHBone*>(scene->getChildNodeWithName("Root"));
    auto* arm = dynamic_cast<LHBone*>(scene->getChildNodeWithName("Arm"));
    auto* stiff = dynamic_cast<LHBone*>(scene->getChildNodeWithName("Stiff"));
    auto* idle = dynamic_cast<LHBone*>(scene->getChildNodeWithName("Idle"));
    eng::Node* hand = scene->getChildNodeWithName("Hand");
    ASSERT_TRUE(root && arm && stiff && idle && hand);
    LHAnimation* wave = root->getActiveAnimation();
    ASSERT_NE(wave, nullptr);
    const eng::Vec2 stiffAt = stiff->getPosition();
    // A value set by hand before the animation runs, so that an untouched bone can be told from
    // one reset to 0.
    idle->setRotation(12);

    wave->updateTimeWithValue(0.5f);
    EXPECT_NEAR(arm->getRotation(), 45, 1e-3f);
    expectNear(arm->getPosition(), eng::Vec2(15, 0), "between its poses");
    EXPECT_NEAR(hand->getRotation(), 45, 1e-3f);  // the sprite turns with its bone
    EXPECT_NEAR(stiff->getRotation(), -30, 1e-3f);
    EXPECT_EQ(stiff->getPosition(), stiffAt);  // rigid: turned, never moved
    // Compared exactly, because a bone that is never written keeps the very value it was given.
    EXPECT_EQ(idle->getRotation(), 12);        // not in the frames: keeps its pose
    expectNear(root->getPosition(), eng::Vec2(385, 647), "the root's own pose");

    wave->updateTimeWithValue(1.0f);  // on the last key
    EXPECT_NEAR(arm->getRotation(), 90, 1e-3f);
    EXPECT_NEAR(hand->getRotation(), 90, 1e-3f);
}

TEST_F(LHBoneAndParallaxTest, LayersMoveAtTheirRatios) {
    eng::RefPtr<LHScene> scene = open("parallax.lhplist");
    eng::Node* target = scene->getChildNodeWithName("Target");
    ASSERT_NE(target, nullptr);
    struct Layer {
        const char* name;
        eng::Vec2 share;
        eng::Vec2 at;
    };
    // share is the part of the target's movement each layer should take on, per axis; at is filled
    // in below.
    std::vector<Layer> layers = {{"Still", {0, 0}, {}}, {"Along", {1, 1}, {}}, {"Half", {0.5f, 0}, {}},
                                 {"Other", {0, 0}, {}}};
    for (Layer& l : layers) {
        ASSERT_NE(scene->getChildNodeWithName(l.name), nullptr) << l.name;
        l.at = scene->getChildNodeWithName(l.name)->getPosition();
    }
    // One frame before the move lets the layers start from the target's original place, so that
    // what follows is measured from there.
    run(scene.get(), 1);
    scene->getGameWorldNode()->setScale(0.5f);  // the zoom leaves the offsets alone
    const eng::Vec2 moved(100, 40);
    // For the move of (100, 40) "Along" must shift by the whole of it, "Half" by (50, 0), and the
    // other two not at all.
    target->setPosition(target->getPosition() + moved);
    run(scene.get(), 1);
    for (const Layer& l : layers) {
        const eng::Vec2 want(l.at.x + moved.x * l.share.x, l.at.y + moved.y * l.share.y);
        expectNear(scene->getChildNodeWithName(l.name)->getPosition(), want, l.name);
    }
    EXPECT_FLOAT_EQ(scene->getGameWorldNode()->getScaleX(), 0.5f);
}

TEST_F(LHBoneAndParallaxTest, LayersFollowTheCamerasView) {
    eng::RefPtr<LHScene> scene = open("parallax.lhplist");
    auto* camera = dynamic_cast<LHCamera*>(scene->getChildNodeWithName("Camera"));
    eng::Node* along = scene->getChildNodeWithName("CamAlong");
    eng::Node* huge = scene->getChildNodeWithName("Huge");
    eng::Node* target = scene->getChildNodeWithName("Target");
    ASSERT_TRUE(camera && along && huge && target);
    // Taken before any frame has run, so the final comparison covers the whole test.
    const eng::Vec2 hugeAt = huge->getPosition();
    camera->followNode(target);
    run(scene.get(), 2);
    // Read once the camera has brought the target into view, so that this first adjustment does
    // not count as layer movement.
    const eng::Vec2 start = along->getPosition();
    target->setPosition(target->getPosition() + eng::Vec2(-60, 25));
    ::testing::internal::CaptureStdout();
    // Two frames after the move give the report a chance to appear twice, which the check for a
    // single one relies on.
    run(scene.get(), 2);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // A layer of ratio 1 keeps its place on screen as the view moves with the target.
    expectNear(along->getPosition() - start, eng::Vec2(-60, 25), "moves with the view");
    // A ratio that throws the layer beyond any position: reported once, the layer stays.
    const size_t report = printed.find("ERROR: Parallax layer \"Huge\"");
    EXPECT_NE(report, std::string::npos) << printed;
    // Starting 40 characters on skips the layer's name inside the report just found, which ends by
    // character 28; another "Huge" after that would be a repeated report.
    EXPECT_EQ(printed.find("Huge", report + 40), std::string::npos) << printed;
    EXPECT_EQ(huge->getPosition(), hugeAt);
    EXPECT_TRUE(std::isfinite(huge->getPositionX()));
}

}  // namespace
