// Progress timers: bar and radial shapes at 0, 25, 50 and 100 %, midpoints, change rates,
// reverse direction, texture mapping, and the progress actions.
#include <cmath>
#include <vector>

#include "VisualsTestSupport.h"
#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/ProgressTo.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/Texture2D.h"

using namespace eng;

namespace {

// Checks progress timers without drawing a pixel. The geometry tests set type, midpoint, rate,
// direction and percentage, fetch the shown triangles and reduce them to a bounding box and an
// area, both in a unit square whose y grows upwards, so the whole sprite has area 1. One test also
// renders a frame to compare world positions and texture coordinates. The last two tests read the
// percentage back, after out-of-range input and after actions stepped by hand.
struct Box {
    // The bounds start inverted so that the first vertex replaces them; an empty triangle list
    // leaves them that way, with area 0. The expected boxes below rely on this member order: minX,
    // minY, maxX, maxY, area.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    float area = 0.0f;
};

// Half the cross product of two edges is a triangle's area, and fabs makes the winding irrelevant.
// Overlapping triangles count twice, so an expected area also catches overlap that the bounds
// would hide.
Box measure(const std::vector<Vec2>& tris) {
    Box b;
    // Written as i + 2 < size() because size() - 2 would wrap round for an empty vector.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        b.area += std::fabs((tris[i + 1] - tris[i]).cross(tris[i + 2] - tris[i])) / 2;
        for (size_t k = i; k < i + 3; ++k) {
            b.minX = std::fmin(b.minX, tris[k].x);
            b.maxX = std::fmax(b.maxX, tris[k].x);
            b.minY = std::fmin(b.minY, tris[k].y);
            b.maxY = std::fmax(b.maxY, tris[k].y);
        }
    }
    return b;
}

class ProgressTimerTest : public visuals::VisualsTest {
protected:
    ProgressTimer* make() {
        const std::vector<uint8_t> pixels(40 * 20 * 4, 255);
        texture_ = RefPtr<Texture2D>(new Texture2D());
        // The new object already carries one reference and RefPtr took its own, so this drops the
        // first and leaves texture_ as the owner.
        texture_->release();
        EXPECT_TRUE(texture_->initWithData(pixels.data(), 40, 20, true, 1.0f));
        ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(texture_.get()));
        root_->addChild(timer);
        return timer;
    }
    // Kept as a member so that a test can compare it with a batch's texture; it outlives TearDown,
    // which runs before members are destroyed.
    RefPtr<Texture2D> texture_;
};

TEST_F(ProgressTimerTest, HorizontalBarFromTheLeft) {
    ProgressTimer* timer = make();
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    EXPECT_EQ(timer->getContentSize(), Size(40, 20));
    for (float pct : {25.0f, 50.0f, 100.0f}) {
        timer->setPercentage(pct);
        const Box b = measure(timer->shownTriangles());
        EXPECT_FLOAT_EQ(b.minX, 0.0f) << pct;
        EXPECT_FLOAT_EQ(b.maxX, pct / 100) << pct;
        EXPECT_FLOAT_EQ(b.minY, 0.0f) << pct;
        EXPECT_FLOAT_EQ(b.maxY, 1.0f) << pct;
    }
    timer->setPercentage(0);
    // Zero per cent must give no triangles at all, not flat ones, and so no batch in the frame
    // either.
    EXPECT_TRUE(timer->shownTriangles().empty());
    EXPECT_TRUE(render().batches.empty());

    // In world space: anchor at the centre, 25 % covers the left quarter.
    timer->setPercentage(25);
    // The bar is 40 wide and centred on x = 100, so it starts at 80; a quarter of its width is 10,
    // which puts the right edge at 90. The u coordinate stops at 0.25 as well: the texture is cut
    // off, not squeezed.
    timer->setPosition(100, 100);
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].texture, texture_.get());
    float minX = 1e9f, maxX = -1e9f, maxU = -1;
    for (const Vertex& v : frame.vertices) {
        minX = std::fmin(minX, v.position.x);
        maxX = std::fmax(maxX, v.position.x);
        maxU = std::fmax(maxU, v.u);
    }
    EXPECT_FLOAT_EQ(minX, 80.0f);
    EXPECT_FLOAT_EQ(maxX, 90.0f);
    EXPECT_FLOAT_EQ(maxU, 0.25f);
}

// A rate of 0 keeps an axis at full size, a rate of 1 scales it with the percentage, and the
// midpoint decides how the missing part is split. At 50 % with midpoint 0.5 the width is 0.5 and
// starts at 0.5 × (1 - 0.5) = 0.25; at 25 % with midpoint 1 it starts at 1 × (1 - 0.25) = 0.75.
TEST_F(ProgressTimerTest, BarMidpointsAndRates) {
    ProgressTimer* timer = make();
    timer->setType(ProgressTimer::Type::BAR);
    struct Case {
        Vec2 midpoint, rate;
        float pct;
        Box expect;
    } cases[] = {
        {{0.5f, 0.5f}, {1, 0}, 50, {0.25f, 0.0f, 0.75f, 1.0f, 0.5f}},  // grows both ways
        {{1.0f, 0.5f}, {1, 0}, 25, {0.75f, 0.0f, 1.0f, 1.0f, 0.25f}},  // from the right
        {{0.5f, 0.0f}, {0, 1}, 50, {0.0f, 0.0f, 1.0f, 0.5f, 0.5f}},    // upwards
        {{0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f, 0.75f, 0.75f, 0.25f}},
    };
    // One timer serves all the rows, so each pass sets all three properties and nothing carries
    // over from the row before.
    for (const Case& c : cases) {
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.pct);
        const Box b = measure(timer->shownTriangles());
        EXPECT_NEAR(b.minX, c.expect.minX, 1e-5);
        EXPECT_NEAR(b.minY, c.expect.minY, 1e-5);
        EXPECT_NEAR(b.maxX, c.expect.maxX, 1e-5);
        EXPECT_NEAR(b.maxY, c.expect.maxY, 1e-5);
        EXPECT_NEAR(b.area, c.expect.area, 1e-5);
    }
    // Reversed: what lies outside the grown part along x.
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(25);
    timer->setReverseDirection(true);
    const Box r = measure(timer->shownTriangles());
    // The grown part would be x 0..0.25, so the reversed bar begins at 0.25 and has area 1 - 0.25
    // = 0.75.
    EXPECT_NEAR(r.minX, 0.25f, 1e-5);
    EXPECT_NEAR(r.area, 0.75f, 1e-5);
}

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelve) {
    ProgressTimer* timer = make();
    // Read before any setter runs: radial is the default type, and the table below also relies on
    // the default midpoint being the centre.
    EXPECT_EQ(timer->getType(), ProgressTimer::Type::RADIAL);
    struct Case {
        float pct;
        float area;
        // Set where the sweep must stay in one half. At 100 % it covers both halves, and at 0 %
        // there are no bounds to check.
        bool rightOnly, topOnly;
    } cases[] = {
        {0, 0, false, false},
        {25, 0.25f, true, true},  // the top-right quarter
        {50, 0.5f, true, false},  // the right half
        {100, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        timer->setPercentage(c.pct);
        const Box b = measure(timer->shownTriangles());
        EXPECT_NEAR(b.area, c.area, 1e-5) << c.pct;
        if (c.rightOnly) {
            EXPECT_GE(b.minX, 0.5f - 1e-5f) << c.pct;
        }
        if (c.topOnly) {
            EXPECT_GE(b.minY, 0.5f - 1e-5f) << c.pct;
        }
    }
    // Counter-clockwise: 25 % is the top-left quarter.
    timer->setReverseDirection(true);
    timer->setPercentage(25);
    Box b = measure(timer->shownTriangles());
    EXPECT_NEAR(b.area, 0.25f, 1e-5);
    EXPECT_LE(b.maxX, 0.5f + 1e-5f);
    EXPECT_GE(b.minY, 0.5f - 1e-5f);
    // Off-centre midpoint: the whole square still fills at 100 %.
    timer->setReverseDirection(false);
    timer->setMidpoint(Vec2(0.2f, 0.9f));
    timer->setPercentage(100);
    EXPECT_NEAR(measure(timer->shownTriangles()).area, 1.0f, 1e-5);
    // A sweep of less than a quarter turn from twelve o'clock cannot drop below the midpoint's
    // height, hence the bound of 0.9.
    timer->setPercentage(12.5f);  // 45°: from (0.2, 1) to the top edge's end
    b = measure(timer->shownTriangles());
    EXPECT_GT(b.area, 0.0f);
    EXPECT_GE(b.minY, 0.9f - 1e-5f);
}

TEST_F(ProgressTimerTest, PercentageIsClamped) {
    ProgressTimer* timer = make();
    timer->setPercentage(150);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100.0f);
    timer->setPercentage(-3);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0.0f);
    // NaN compares false with every limit, so a plain range check does not catch it.
    timer->setPercentage(NAN);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0.0f);
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, ProgressActionsMoveThePercentage) {
    ProgressTimer* timer = make();
    timer->setPercentage(20);
    // No action manager is involved: the RefPtr keeps the action alive while the test steps it.
    RefPtr<ProgressTo> to(ProgressTo::create(1.0f, 100.0f));
    to->startWithTarget(timer);
    // The zero step opens the run, so the elapsed time is the sum of the steps after it: at 0.5 s
    // the value is 20 + 80 × 0.5 = 60.
    to->step(0.0f);
    to->step(0.5f);
    EXPECT_NEAR(timer->getPercentage(), 60.0f, 1e-3);
    to->step(0.5f);
    EXPECT_TRUE(to->isDone());
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100.0f);

    // The start value comes from the action, not from the timer, which stands at 100 here: halfway
    // through, 10 + 20 × 0.5 = 20.
    RefPtr<ProgressFromTo> fromTo(ProgressFromTo::create(2.0f, 10.0f, 30.0f));
    fromTo->startWithTarget(timer);
    fromTo->step(0.0f);
    fromTo->step(1.0f);
    EXPECT_NEAR(timer->getPercentage(), 20.0f, 1e-3);
    RefPtr<ProgressFromTo> back(fromTo->reverse());
    back->startWithTarget(timer);
    back->step(0.0f);
    // The reversed action starts from 30, and its zero step already writes that over the 20 left
    // before.
    EXPECT_NEAR(timer->getPercentage(), 30.0f, 1e-3);

    // Another kind of node is left alone: the action runs out and changes nothing on it.
    Node* other = Node::create();
    // A position other than the default, so that a reset would show as well as a move.
    other->setPosition(3, 4);
    RefPtr<ProgressTo> stray(ProgressTo::create(1.0f, 50.0f));
    stray->startWithTarget(other);
    stray->step(0.0f);
    stray->step(1.0f);
    EXPECT_TRUE(stray->isDone());
    EXPECT_EQ(other->getPosition(), Vec2(3, 4));
    EXPECT_FLOAT_EQ(other->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(other->getRotation(), 0.0f);
    EXPECT_EQ(other->getOpacity(), 255);
    EXPECT_TRUE(other->isVisible());
    EXPECT_NEAR(timer->getPercentage(), 30.0f, 1e-3);  // nor on any timer
}

}  // namespace
