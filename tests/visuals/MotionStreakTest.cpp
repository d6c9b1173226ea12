// Motion streaks: points laid by distance, fading, the strip's width and colour.
#include <cmath>
#include <vector>

#include "VisualsTestSupport.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/sprites/Texture2D.h"

using namespace eng;

namespace {

// Each test gets its streak from make() and then drives it by hand with setPosition and update.
// The fixture keeps its own reference to the texture, so a test can compare the drawn batch's
// texture pointer with it.
class MotionStreakTest : public visuals::VisualsTest {
protected:
    MotionStreak* make(float fade = 2.0f, float minSeg = 4.0f, float stroke = 10.0f) {
        // Four bytes a pixel, 256 in all, each 255: an opaque white square.
        const std::vector<uint8_t> pixels(8 * 8 * 4, 255);
        texture_ = RefPtr<Texture2D>(new Texture2D());
        // The object made by new already carries one reference. Giving it back leaves texture_ as
        // the owner.
        texture_->release();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns a pointer.
        EXPECT_TRUE(texture_->initWithData(pixels.data(), 8, 8, true, 1.0f));
        MotionStreak* streak = MotionStreak::create(fade, minSeg, stroke, Color3B(25, 29, 36), texture_.get());
        root_->addChild(streak);
        return streak;
    }
    RefPtr<Texture2D> texture_;
};

TEST_F(MotionStreakTest, PointsNeedTheMinimumSegment) {
    MotionStreak* streak = make();
    // Distance counts from the last point laid, not from the last position: 6 to 9 is only 3, but
    // 5 to 9 is 4, so 9 is kept. That also shows that exactly the minimum is enough.
    for (float x : {0.0f, 2.0f, 5.0f, 6.0f, 9.0f, 20.0f}) {
        streak->setPosition(Vec2(x, 0));
        streak->update(1.0f / 60);
    }
    // 0, 5, 9, 20 (2 and 6 were closer than 4 to the last point).
    EXPECT_EQ(streak->getPointCount(), 4u);
    EXPECT_EQ(streak->getPosition(), Vec2());  // the node itself stays put
    EXPECT_EQ(streak->getHeadPosition(), Vec2(20, 0));
}

TEST_F(MotionStreakTest, StripIsStrokeWideAlongThePath) {
    // Steps of 10 are well over the minimum of 1, so all six positions become points, and 0.1 s of
    // updates is far short of the 2 s fade.
    MotionStreak* streak = make(2.0f, 1.0f, 10.0f);
    for (int i = 0; i <= 5; ++i) {
        streak->setPosition(Vec2(10.0f * i, 50));
        streak->update(1.0f / 60);
    }
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].texture, texture_.get());
    // Six points give two vertices each; the five gaps between them give two triangles, so 6
    // indices each.
    ASSERT_EQ(frame.vertices.size(), 12u);
    EXPECT_EQ(frame.indices.size(), 5u * 6);
    // Vertices come in pairs, one on either side of the path. The path is level at y = 50, so each
    // pair is centred there and lies one stroke width apart, with u going from 0 to 1 across it.
    for (size_t i = 0; i < frame.vertices.size(); i += 2) {
        const Vertex& a = frame.vertices[i];
        const Vertex& b = frame.vertices[i + 1];
        EXPECT_NEAR(a.position.distance(b.position), 10.0f, 1e-3);
        EXPECT_NEAR((a.position.y + b.position.y) / 2, 50.0f, 1e-3);
        EXPECT_FLOAT_EQ(a.u, 0.0f);
        EXPECT_FLOAT_EQ(b.u, 1.0f);
    }
    // v runs along the strip, from 0 at the oldest pair to 1 at the newest.
    EXPECT_FLOAT_EQ(frame.vertices[0].v, 0.0f);
    EXPECT_FLOAT_EQ(frame.vertices[11].v, 1.0f);
}

TEST_F(MotionStreakTest, OldPointsFadeAndGo) {
    MotionStreak* streak = make(1.0f, 1.0f, 4.0f);
    // Replaces the dark colour from make(), so the head's vertex can be compared with plain opaque
    // white.
    streak->setColor(Color3B(255, 255, 255));
    for (int i = 0; i < 30; ++i) {
        streak->setPosition(Vec2(5.0f * i, 0));
        streak->update(1.0f / 30);
    }
    const RenderFrame& frame = render();
    ASSERT_GE(frame.vertices.size(), 4u);
    // Oldest first: fainter than the head.
    EXPECT_LT(frame.vertices.front().color.a, frame.vertices.back().color.a);
    EXPECT_EQ(frame.vertices.back().color, Color4B(255, 255, 255, 255));
    // Standing still, everything fades out within the fade time.
    const size_t before = streak->getPointCount();
    // 31 steps of 1/30 s come to just over the 1 s fade time, so even the newest point has run
    // out.
    for (int i = 0; i < 31; ++i) streak->update(1.0f / 30);
    EXPECT_LT(streak->getPointCount(), before);
    // A single point may remain, but it has no neighbour to form a strip with, so nothing is
    // drawn.
    EXPECT_LE(streak->getPointCount(), 1u);
    EXPECT_TRUE(render().batches.empty());
}

TEST_F(MotionStreakTest, ResetDropsThePointsAndTheBufferIsBounded) {
    // With a minimum segment of 0 every move may lay a point, so the 500 moves run into the limit.
    MotionStreak* streak = make(0.5f, 0.0f, 2.0f);
    for (int i = 0; i < 500; ++i) {
        streak->setPosition(Vec2(static_cast<float>(i), 0));
        streak->update(0.0f);  // nothing fades: the point limit must hold
    }
    EXPECT_EQ(streak->getPointCount(), streak->getMaxPoints());
    streak->reset();
    EXPECT_EQ(streak->getPointCount(), 0u);
}

TEST_F(MotionStreakTest, MissingImageGivesNull) {
    // Has to exist before create() runs, or the one expected line would not be captured.
    visuals::LogCapture log;
    EXPECT_EQ(MotionStreak::create(2, 4, 10, Color3B(), "data/no_streak.png"), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
