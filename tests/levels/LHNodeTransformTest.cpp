// Conversions between a level node and the world.
#include "game/levels/LHNode.h"
#include "game/levels/LHNodeTransform.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

// Adds nothing to LevelTest. The trees are built in code, with factors chosen so that a level
// counted wrongly changes the result.
class LHNodeTransformTest : public LevelTest {};

TEST_F(LHNodeTransformTest, ScalesAndAnglesStopAtTheScene) {
    eng::RefPtr<LHScene> scene = load(write("t.lhplist", plistText(devicesText())));
    ASSERT_TRUE(scene);
    scene->setScale(10.0f);  // the scene itself does not count
    LHNode* outer = LHNode::createWithName("outer");
    LHNode* inner = LHNode::createWithName("inner");
    LHNode* leaf = LHNode::createWithName("leaf");
    scene->addChild(outer);
    outer->addChild(inner);
    inner->addChild(leaf);
    outer->setScale(2, 3);
    outer->setRotation(30);
    inner->setScale(0.5f, 2);
    inner->setRotation(15);
    leaf->setScale(7, 7);  // the node's own scale does not count either

    // Only the parents between leaf and scene count: width 2 × 0.5 = 1 and height 3 × 2 = 6.
    // Including the leaf would multiply both by 7, including the scene by 10.
    eng::Size world = LHNodeTransform::convertToWorldScale(leaf, eng::Size(1, 1));
    EXPECT_FLOAT_EQ(world.width, 1);
    EXPECT_FLOAT_EQ(world.height, 6);
    // Divides by the same factors, 1 / 1 and 6 / 6, so the round trip returns the start value.
    eng::Size back = LHNodeTransform::convertToNodeScale(leaf, world);
    EXPECT_FLOAT_EQ(back.width, 1);
    EXPECT_FLOAT_EQ(back.height, 1);
    // The parents' rotations are added to the local angle: 10 + 15 + 30 = 55.
    EXPECT_FLOAT_EQ(LHNodeTransform::globalAngleFromLocalAngle(leaf, 10), 55);
    EXPECT_FLOAT_EQ(LHNodeTransform::localAngleFromGlobalAngle(leaf, 55), 10);
}

TEST_F(LHNodeTransformTest, WorldAnglesAndUnitPositions) {
    eng::RefPtr<LHNode> parent = LHNode::createWithName("p");
    LHNode* child = LHNode::createWithName("c");
    parent->addChild(child);
    parent->setRotation(90);  // clockwise
    EXPECT_NEAR(LHNodeTransform::convertToWorldAngle(child, 0), 90, 1e-3);
    // 300 + 90 = 390 wraps to 30, so the result stays within one turn.
    EXPECT_NEAR(LHNodeTransform::convertToWorldAngle(child, 300), 30, 1e-3);
    EXPECT_NEAR(LHNodeTransform::convertToNodeAngle(child, 90), 0, 1e-3);

    eng::RefPtr<LHNode> box = LHNode::createWithName("box");
    box->setContentSize(eng::Size(200, 100));
    box->setPosition(eng::Vec2(1000, 1000));
    // The box spans 900 to 1100 across and 950 to 1050 in height, so its position is its centre:
    // (1000 - 900) / 200 = 0.5. At the centre, y reads the same whichever way it runs.
    eng::Vec2 u = LHNodeTransform::unitForGlobalPosition(box.get(), eng::Vec2(1000, 1000));
    EXPECT_FLOAT_EQ(u.x, 0.5f);
    EXPECT_FLOAT_EQ(u.y, 0.5f);
}

}  // namespace
