// Rope: the hanging curve between two anchors, the band drawn along it, the per-frame
// update as its bodies move, and cutting it.
#include <algorithm>
#include <cmath>

#include "game/levels/nodes/LHDrawNode.h"
#include "game/levels/physics/LHRopeJointNode.h"
#include "tests/nodes/NodesTestSupport.h"

namespace {

eng::Vec2 lowest(const std::vector<eng::Vec2>& points) {
    return *std::min_element(points.begin(), points.end(),
                             [](const eng::Vec2& a, const eng::Vec2& b) { return a.y < b.y; });
}

}  // namespace

class RopeTest : public NodesTest {};

TEST_F(RopeTest, HangingCurveThroughBothAnchors) {
    bool flipped = true;
    std::vector<eng::Vec2> curve = LHRopeJointNode::ropePointsFromPointA({0, 0}, {100, 0}, 120, 10, &flipped);
    EXPECT_FALSE(flipped);
    ASSERT_EQ(curve.size(), 11u);
    EXPECT_EQ(curve.front(), eng::Vec2(0, 0));
    EXPECT_EQ(curve.back(), eng::Vec2(100, 0));
    const eng::Vec2 low = lowest(curve);
    EXPECT_NEAR(low.x, 50.0f, 1e-3f);
    EXPECT_NEAR(low.y, -29.2f, 0.1f);
    // Its length is the rope's.
    float length = 0;
    for (size_t i = 1; i < curve.size(); ++i) length += (curve[i] - curve[i - 1]).length();
    EXPECT_NEAR(length, 120.0f, 1.0f);
}

TEST_F(RopeTest, StraightMirroredAndDegenerateCurves) {
    struct Case {
        const char* what;
        eng::Vec2 a, b;
        float length;
        int segments;
        bool flipped;
        float sag;  // how far below the lower anchor the curve gets
    } cases[] = {
        {"shorter than the distance", {0, 0}, {100, 0}, 50, 10, false, 0.61f},  // 0.01 longer
        {"anchors on one vertical", {10, 0}, {10, -80}, 200, 10, false, 0.0f},
        {"no segments", {0, 0}, {100, 50}, 200, 0, false, 0.0f},
        {"b left of a", {100, 0}, {0, 0}, 120, 10, true, 29.2f},
    };
    for (const Case& c : cases) {
        bool flipped = !c.flipped;
        std::vector<eng::Vec2> curve = LHRopeJointNode::ropePointsFromPointA(c.a, c.b, c.length, c.segments, &flipped);
        EXPECT_EQ(flipped, c.flipped) << c.what;
        ASSERT_GE(curve.size(), 2u) << c.what;
        const float bottom = std::min(c.a.y, c.b.y);
        EXPECT_NEAR(lowest(curve).y, bottom - c.sag, 0.1f) << c.what;
        if (c.segments == 0 || c.a.x == c.b.x) {
            ASSERT_EQ(curve.size(), 2u) << c.what;
            EXPECT_EQ(curve[0], c.a) << c.what;
            EXPECT_EQ(curve[1], c.b) << c.what;
        }
    }
    // Same curve either way round; the flipped one runs from the left anchor too.
    std::vector<eng::Vec2> there = LHRopeJointNode::ropePointsFromPointA({0, 0}, {100, 0}, 120, 10, nullptr);
    std::vector<eng::Vec2> back = LHRopeJointNode::ropePointsFromPointA({100, 0}, {0, 0}, 120, 10, nullptr);
    ASSERT_EQ(there.size(), back.size());
    for (size_t i = 0; i < there.size(); ++i) EXPECT_EQ(there[i], back[i]) << i;
}

TEST_F(RopeTest, BandAroundTheCurve) {
    std::vector<eng::Vec2> corners = LHRopeJointNode::thickLinePointsFrom({0, 0}, {10, 0}, 4);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0], eng::Vec2(10, -2));  // b + right
    EXPECT_EQ(corners[1], eng::Vec2(10, 2));   // b + left
    EXPECT_EQ(corners[2], eng::Vec2(0, -2));
    EXPECT_EQ(corners[3], eng::Vec2(0, 2));
    std::vector<eng::Vec2> pairs = LHRopeJointNode::shapePointsFromRopePoints({{0, 0}, {10, 0}, {10, 10}}, 4, false);
    ASSERT_EQ(pairs.size(), 6u);
    EXPECT_EQ(pairs[0], eng::Vec2(0, 2));
    EXPECT_EQ(pairs[1], eng::Vec2(0, -2));
    EXPECT_EQ(pairs[2], eng::Vec2(8, 0));  // the segment going up from (10, 0)
    EXPECT_EQ(pairs[5], eng::Vec2(12, 10));
    std::vector<eng::Vec2> mirrored = LHRopeJointNode::shapePointsFromRopePoints({{0, 0}, {10, 0}, {10, 10}}, 4, true);
    EXPECT_EQ(mirrored[0], pairs[1]);
    EXPECT_EQ(mirrored[1], pairs[0]);
}

TEST_F(RopeTest, DrawnEveryFrameFromTheMovingAnchorsAndCut) {
    std::string printed;
    auto scene = load("rope.lhplist", &printed);
    ASSERT_TRUE(scene);
    EXPECT_EQ(printed.find("ERROR"), std::string::npos) << printed;
    auto* slack = dynamic_cast<LHRopeJointNode*>(named(scene.get(), "Slack"));
    auto* hang = dynamic_cast<LHRopeJointNode*>(named(scene.get(), "Hang"));
    ASSERT_TRUE(slack && hang);
    ASSERT_NE(slack->getJoint(), nullptr);
    ASSERT_NE(slack->getDrawNode(), nullptr);
    EXPECT_NE(slack->getDrawNode()->getTexture(), nullptr);
    frames(scene.get(), 1);
    // 24 segments: about 25 band segments of two triangles; v runs along the inner side to
    // nearly 4 repetitions over the rope's 700 points.
    const auto& band = slack->getDrawNode()->getTriangles();
    ASSERT_GE(band.size(), 48u);
    EXPECT_NEAR(band[band.size() - 2].uv[1].y, 4.0f, 0.15f);
    EXPECT_EQ(band.front().color[0], eng::Color4F(0.9f, 0.7f, 0.4f, 1.0f));
    // The bob falls until the rope is taut: its lower end hangs 250 below the hook.
    frames(scene.get(), 120);
    EXPECT_NEAR(named(scene.get(), "Bob")->getPositionY(), 600 - 250, 3.0f);
    float bandBottom = 1e9f;
    for (const auto& t : hang->getDrawNode()->getTriangles()) {
        for (const eng::Vec2& p : t.p) bandBottom = std::min(bandBottom, p.y);
    }
    EXPECT_NEAR(bandBottom, hang->getAnchorB().y, 1.0f);
    EXPECT_LT(hang->getAnchorB().y, hang->getAnchorA().y - 240);
    // Cut: no joint, no band, no second cut; the bob falls free.
    EXPECT_TRUE(hang->canBeCut());
    hang->cutRope();
    EXPECT_EQ(hang->getJoint(), nullptr);
    EXPECT_EQ(hang->getDrawNode(), nullptr);
    EXPECT_FALSE(hang->canBeCut());
    frames(scene.get(), 60);
    EXPECT_LT(named(scene.get(), "Bob")->getPositionY(), 600 - 250 - 50);
}

namespace {

class CutCountingScene : public LHScene {
public:
    void didCutRopeJoint(eng::Node* rope) override { cut.push_back(rope); }
    std::vector<eng::Node*> cut;
};

}  // namespace

TEST_F(RopeTest, CutByALineLeavesAPieceHangingFromNodeA) {
    auto scene = load("rope.lhplist");
    ASSERT_TRUE(scene);
    auto* slack = dynamic_cast<LHRopeJointNode*>(named(scene.get(), "Slack"));
    ASSERT_NE(slack, nullptr);
    frames(scene.get(), 1);
    b2Joint* joint = slack->getJoint();
    ASSERT_NE(joint, nullptr);
    EXPECT_FALSE(slack->cutWithLine({0, 2000}, {750, 2000}));  // misses
    EXPECT_EQ(slack->getJoint(), joint);
    // Across the middle of the 700-point rope: half of it hangs on from hook A.
    ASSERT_TRUE(slack->cutWithLine({375, 1100}, {375, 200}));
    EXPECT_NEAR(slack->getPieceLength(), 350.0f, 3.0f);
    EXPECT_FALSE(slack->canBeCut());
    EXPECT_FALSE(slack->cutWithLine({300, 1100}, {300, 200}));
    b2Body* piece = slack->getPieceBody();
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(slack->getJoint(), nullptr);
    EXPECT_EQ(slack->getJoint()->GetBodyA(), body(scene.get(), "HookA"));
    EXPECT_EQ(slack->getJoint()->GetBodyB(), piece);
    EXPECT_TRUE(piece->GetFixtureList()->IsSensor());
    // It swings below the hook on the piece's length, and is drawn to its end.
    frames(scene.get(), 600);
    const b2Vec2 end = piece->GetPosition();
    EXPECT_NEAR(b2Distance(32 * end, b2Vec2(150, 1000)), 350.0f, 5.0f);
    EXPECT_LT(end.y * 32, 1000.0f - 100.0f);
    float bandBottom = 1e9f;
    for (const auto& t : slack->getDrawNode()->getTriangles()) {
        for (const eng::Vec2& p : t.p) bandBottom = std::min(bandBottom, p.y);
    }
    EXPECT_NEAR(bandBottom, piece->GetPosition().y * 32, 8.0f);
    // Cutting for good takes the piece too.
    const int bodies = body(scene.get(), "HookA")->GetWorld()->GetBodyCount();
    slack->cutRope();
    EXPECT_EQ(slack->getPieceBody(), nullptr);
    EXPECT_EQ(body(scene.get(), "HookA")->GetWorld()->GetBodyCount(), bodies - 1);
}

TEST_F(RopeTest, ACutRopeThatIsRemovedAfterCutFadesOutAndGoes) {
    // Run by the director as the game runs: world steps, draw visits, frame time.
    auto* scene = new CutCountingScene();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(scene->initWithContentOfFile(nodesFixture("rope.lhplist")));
    ::testing::internal::GetCapturedStdout();
    scene->autorelease();
    eng::Director* director = eng::Director::getInstance();
    director->runWithScene(scene);
    for (int i = 0; i < 60; ++i) director->mainLoop(1.0f / 60.0f);
    eng::RefPtr<LHRopeJointNode> hang = dynamic_cast<LHRopeJointNode*>(scene->getChildNodeWithName("Hang"));
    ASSERT_TRUE(hang);
    const eng::Vec2 hook = hang->getAnchorA();
    ASSERT_TRUE(hang->cutWithLine(hook + eng::Vec2(-50, -100), hook + eng::Vec2(50, -100)));
    ASSERT_EQ(scene->cut.size(), 1u);
    EXPECT_EQ(scene->cut[0], hang.get());
    EXPECT_NEAR(hang->getPieceLength(), 100.0f, 1.0f);
    director->mainLoop(1.0f / 60.0f);
    EXPECT_EQ(hang->getCurrentAlpha(), 1.0f);  // the first frame after the cut
    for (int i = 0; i < 15; ++i) director->mainLoop(1.0f / 60.0f);
    EXPECT_NEAR(hang->getCurrentAlpha(), 0.5f, 0.05f);
    EXPECT_NE(hang->getParent(), nullptr);
    for (int i = 0; i < 20; ++i) director->mainLoop(1.0f / 60.0f);
    EXPECT_EQ(hang->getParent(), nullptr);
    // The bob fell free.
    EXPECT_LT(scene->getChildNodeWithName("Bob")->getPositionY(), 600 - 250 - 50);
}

TEST_F(RopeTest, SegmentCountsOutsideTheRangeAreHeldWithOneMessage) {
    auto scene = emptyScene();
    for (const char* segments : {"-3", "1000000"}) {
        std::string printed;
        eng::Node* n = make(world(scene.get()),
            std::string("<key>nodeType</key><string>LHRopeJoint</string><key>name</key><string>R</string>"
                        "<key>shouldDraw</key><true/><key>segments</key><integer>") + segments + "</integer>",
            &printed);
        EXPECT_EQ(n, nullptr);  // joints are made on the late-loading list
        EXPECT_NE(printed.find("\"segments\""), std::string::npos) << segments << printed;
    }
}
