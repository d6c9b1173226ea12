// Gravity areas: the velocity a directional or radial area adds per physics step, the same
// at any frame rate; bodies outside are left alone; an area made over a GravityInfo node.
#include <cmath>

#include "game/levels/nodes/GravityInfo.h"
#include "game/levels/nodes/LHGravityArea.h"
#include "tests/nodes/NodesTestSupport.h"

class GravityAreaTest : public NodesTest {};

TEST_F(GravityAreaTest, LoadsItsKeys) {
    auto scene = load("gravity.lhplist");
    ASSERT_TRUE(scene);
    // The cast gives null both for a node that was not found and for one of another class, so the
    // checks below cover the two cases.
    auto* strip = dynamic_cast<LHGravityArea*>(named(scene.get(), "Strip"));
    auto* well = dynamic_cast<LHGravityArea*>(named(scene.get(), "Well"));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(well, nullptr);
    EXPECT_TRUE(strip->isGravityArea());
    EXPECT_FALSE(strip->isRadial());
    EXPECT_TRUE(well->isRadial());
    EXPECT_EQ(strip->getDirection(), eng::Vec2(1, 0));
    EXPECT_EQ(strip->getForce(), 2.0f);
    const eng::Rect r = strip->globalRect();
    EXPECT_NEAR(r.origin.x, 25, 1e-3f);
    EXPECT_NEAR(r.origin.y, 1000 - 60, 1e-3f);
    EXPECT_NEAR(r.size.width, 700, 1e-3f);
}

TEST_F(GravityAreaTest, VelocityAddedPerStepIsTheSameAtAnyFrameRate) {
    for (float dt : {1.0f / 60.0f, 1.0f / 120.0f}) {
        // The scene is loaded afresh for each frame length, so velocity from the first pass does
        // not leak into the second.
        auto scene = load("gravity.lhplist");
        ASSERT_TRUE(scene);
        b2Body* runner = body(scene.get(), "Runner");
        b2Body* orbiter = body(scene.get(), "Orbiter");
        b2Body* outside = body(scene.get(), "Outside");
        ASSERT_TRUE(runner && orbiter && outside);
        // The expected velocities below leave the mass out, which holds only while the runner's is
        // 1.
        ASSERT_NEAR(runner->GetMass(), 1.0f, 1e-5f);
        // One frame's worth of 1/60 s: force / 32 per unit of direction and mass.
        frames(scene.get(), static_cast<int>(std::lround(1.0f / 60.0f / dt)), dt);
        // The rounding gives 1 frame at 1/60 s and 2 at 1/120 s, so both cover the same time and
        // must add 2 / 32 = 0.0625.
        EXPECT_NEAR(runner->GetLinearVelocity().x, 2.0f / 32, 1e-5f) << dt;
        EXPECT_NEAR(runner->GetLinearVelocity().y, 0.0f, 1e-6f) << dt;
        // Half way to the rim of the well: half the strength, towards the centre.
        EXPECT_NEAR(orbiter->GetLinearVelocity().x, -0.5f * 3.0f / 32, 1e-4f) << dt;
        // Compared without a tolerance: a body outside the areas must pick up no velocity from
        // anything in the scene.
        EXPECT_EQ(outside->GetLinearVelocity(), b2Vec2(0, 0)) << dt;
        // A second of it.
        frames(scene.get(), static_cast<int>(std::lround(59.0f / 60.0f / dt)), dt);
        // With the first 1/60 s this makes 60 steps, 60 × 0.0625 = 3.75. The runner covers about
        // 61 points meanwhile, so it has to start at least that far from the strip's end.
        EXPECT_NEAR(runner->GetLinearVelocity().x, 60 * 2.0f / 32, 1e-3f) << dt;
    }
}

TEST_F(GravityAreaTest, TheFirstBodyInADirectionalAreaStartsTheSoundOnce) {
    auto scene = load("gravity.lhplist");
    ASSERT_TRUE(scene);
    auto* strip = dynamic_cast<LHGravityArea*>(named(scene.get(), "Strip"));
    auto* well = dynamic_cast<LHGravityArea*>(named(scene.get(), "Well"));
    EXPECT_FALSE(strip->isSoundPlaying());
    frames(scene.get(), 1);
    EXPECT_TRUE(strip->isSoundPlaying());
    EXPECT_EQ(strip->getNumberOfRunningActions(), 1u);  // the 2 s re-arm
    frames(scene.get(), 5);
    // The body is still inside after five more frames, yet the count stays at 1: staying in the
    // area must not queue another re-arm.
    EXPECT_EQ(strip->getNumberOfRunningActions(), 1u);
    // The radial area stays silent, although the orbiter is within its reach.
    EXPECT_FALSE(well->isSoundPlaying());
    // Called directly, so the test need not run through the 2 s delay.
    strip->restartSound();
    EXPECT_FALSE(strip->isSoundPlaying());
}

TEST_F(GravityAreaTest, AreaOverAGravityInfoNode) {
    auto scene = emptyScene();
    eng::Node* host = make(world(scene.get()),
        "<key>nodeType</key><string>LHNode</string><key>name</key><string>Host</string>"
        "<key>size</key><string>{200, 100}</string><key>generalPosition</key><string>{0.5, 0.5}</string>"
        "<key>userPropertyName</key><string>GravityInfo</string><key>userPropertyInfo</key><dict>"
        "<key>Force</key><real>4</real><key>YValue</key><real>1</real></dict>");
    ASSERT_NE(GravityInfo::of(host), nullptr);
    LHGravityArea* area = LHGravityArea::nodeWithDictionary(nullptr, host);
    ASSERT_NE(area, nullptr);
    // The area is the host's sibling, not its child, which is why the two positions can be
    // compared directly further down.
    EXPECT_EQ(area->getParent(), world(scene.get()));
    EXPECT_EQ(area->getForce(), 4.0f);
    // Only YValue is given above, so the x part of the direction must come out as 0.
    EXPECT_EQ(area->getDirection(), eng::Vec2(0, 1));
    EXPECT_FALSE(area->isRadial());
    EXPECT_EQ(area->getContentSize(), eng::Size(200, 100));
    EXPECT_EQ(area->getPosition(), host->getPosition());
    // A host without one gets no area.
    eng::Node* plain = make(world(scene.get()), "<key>nodeType</key><string>LHNode</string>");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(LHGravityArea::nodeWithDictionary(nullptr, plain), nullptr);
    // The refusal must also be reported, with the name of the property the host lacks.
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("GravityInfo"), std::string::npos);
}
