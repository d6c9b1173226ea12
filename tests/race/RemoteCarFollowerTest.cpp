// The opponent's display: the delay clamp over the last seven message ages, the three
// correction rules and their thresholds, messages not worth following, and a body in a real
// Box2D world following a recorded stream of motion messages that arrive late and with gaps.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "game/multiplayer/RemoteCarFollower.h"

namespace {

constexpr float kPtm = 32.0f;

TEST(RemoteCarFollower, DelayClampFollowsTheMeanOfTheLastSevenAges) {
    RemoteCarFollower follower;
    // Never-stored ages count as 0, so -3 s passes until the mean is past 1.5 in size.
    EXPECT_FLOAT_EQ(follower.recalculateTemporalDelayBasedOnHistory(-3.0f), -3.0f);
    EXPECT_FLOAT_EQ(follower.recalculateTemporalDelayBasedOnHistory(-3.0f), -3.0f);
    EXPECT_FLOAT_EQ(follower.recalculateTemporalDelayBasedOnHistory(-3.0f), -3.0f);
    EXPECT_FLOAT_EQ(follower.recalculateTemporalDelayBasedOnHistory(-3.0f), 1.5f);  // mean -12/7
    // Small ages push the old ones out of the seven slots again.
    for (int i = 0; i < 3; ++i) follower.recalculateTemporalDelayBasedOnHistory(0.1f);
    EXPECT_FLOAT_EQ(follower.recalculateTemporalDelayBasedOnHistory(0.1f), 0.1f);  // mean (-9 + 0.4) / 7
    EXPECT_FLOAT_EQ(follower.history()[0], 0.1f);  // the eighth age took the first slot
    EXPECT_FLOAT_EQ(follower.history()[1], -3.0f);
}

TEST(RemoteCarFollower, CorrectionRules) {
    const b2Vec2 P(10.0f, 5.0f), V(2.0f, 0.0f);  // metres, metres per second
    const float delay = 0.5f;
    const b2Vec2 expected = kPtm * (P + delay * V);  // (352, 160) points
    struct Case {
        const char* what;
        b2Vec2 shown;  // points
        bool onScreen;
        bool snap;
        b2Vec2 velocity;
    };
    const b2Vec2 near = expected + b2Vec2(1.0f, 0.0f);
    const b2Vec2 two = expected + b2Vec2(2.0f, 0.0f);
    const b2Vec2 fifty = expected + b2Vec2(0.0f, 50.0f);
    const Case cases[] = {
        {"off screen: placed", expected, false, true, V},
        {"past 50 points: placed", expected + b2Vec2(0.0f, 50.5f), true, true, V},
        {"exactly 50 points: the middle rule", fifty, true, false, (P - (1.0f / kPtm) * fifty) + V + delay * V},
        {"exactly 2 points: the middle rule", two, true, false, (P - (1.0f / kPtm) * two) + V + delay * V},
        {"under 2 points: the body's own position", near, true, false, (P - (1.0f / kPtm) * near) + (1.0f + delay) * V},
    };
    for (const Case& c : cases) {
        const b2Vec2 body = (1.0f / kPtm) * c.shown;
        const RemoteCarFollower::Correction r = RemoteCarFollower::correct(delay, P, V, c.shown, body, c.onScreen, kPtm);
        EXPECT_EQ(r.snap, c.snap) << c.what;
        if (r.snap) {
            EXPECT_FLOAT_EQ(r.position.x, P.x * kPtm) << c.what;
            EXPECT_FLOAT_EQ(r.position.y, P.y * kPtm) << c.what;
        }
        EXPECT_NEAR(r.velocity.x, c.velocity.x, 1e-4f) << c.what;
        EXPECT_NEAR(r.velocity.y, c.velocity.y, 1e-4f) << c.what;
    }
}

TEST(RemoteCarFollower, MessagesNotWorthFollowing) {
    const float inf = INFINITY, nan = NAN;
    struct Case {
        float x, y, vx, vy, vr;
        bool ok;
    };
    const Case cases[] = {
        {100, 200, 3, -4, 1, true},        {-99999, 99999, -999, 999, -999, true}, {nan, 0, 0, 0, 0, false},
        {0, inf, 0, 0, 0, false},          {0, 0, nan, 0, 0, false},               {0, 0, 0, 0, -inf, false},
        {2.1e7f, 0, 0, 0, 0, false},       {0, -1.0e6f, 0, 0, 0, false},           {0, 0, 0, 2.0e5f, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoteCarFollower::plausible(c.x, c.y, c.vx, c.vy, c.vr), c.ok) << c.x << " " << c.y << " " << c.vx;
}

struct Sample {
    float clock, x, y, vx, vy;  // seconds, points, metres per second
};

std::vector<Sample> recordedStream() {
    std::ifstream in(std::string(TEST_FIXTURES_DIR) + "/race/motion-stream.txt");
    std::vector<Sample> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Sample s{};
        if (fields >> s.clock >> s.x >> s.y >> s.vx >> s.vy) out.push_back(s);
    }
    return out;
}

// Follows the stream with messages `late` frames old and every `gap`-th one lost; returns
// the mean and worst distance (points) between the drawn car and where it really is.
void follow(const std::vector<Sample>& stream, int late, int gap, float& mean, float& worst) {
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(stream[0].x / kPtm, stream[0].y / kPtm);
    b2Body* body = world.CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = 0.5f;
    body->CreateFixture(&shape, 1.0f);
    RemoteCarFollower follower;
    const Sample* latest = nullptr;
    double sum = 0.0;
    worst = 0.0f;
    int n = 0;
    // The opponent's clock started two frames before ours (each side starts its own at its
    // first race frame).
    const float clockOffset = 2.0f / 60.0f;
    for (size_t i = 0; i < stream.size(); ++i) {
        const int arriving = static_cast<int>(i) - late;
        if (arriving >= 0 && (gap == 0 || arriving % gap != 0)) latest = &stream[static_cast<size_t>(arriving)];
        if (latest) {
            const float localClock = stream[i].clock - clockOffset;
            const float delay = follower.recalculateTemporalDelayBasedOnHistory(localClock - latest->clock);
            const b2Vec2 shown = kPtm * body->GetPosition();
            const RemoteCarFollower::Correction c = RemoteCarFollower::correct(
                delay, b2Vec2(std::trunc(latest->x) / kPtm, std::trunc(latest->y) / kPtm), b2Vec2(latest->vx, latest->vy),
                shown, body->GetPosition(), true, kPtm);
            if (c.snap) body->SetTransform((1.0f / kPtm) * c.position, body->GetAngle());
            body->SetLinearVelocity(c.velocity);
        }
        world.Step(1.0f / 60.0f, 8, 3);
        if (i < 60) continue;  // the first second settles
        const float dx = body->GetPosition().x * kPtm - (i + 1 < stream.size() ? stream[i + 1].x : stream[i].x);
        const float dy = body->GetPosition().y * kPtm - (i + 1 < stream.size() ? stream[i + 1].y : stream[i].y);
        const float e = std::sqrt(dx * dx + dy * dy);
        sum += e;
        worst = std::max(worst, e);
        ++n;
    }
    mean = n ? static_cast<float>(sum / n) : 0.0f;
}

TEST(RemoteCarFollower, FollowsARecordedStreamOfMotionMessages) {
    const std::vector<Sample> stream = recordedStream();
    ASSERT_GT(stream.size(), 600u) << "tests/fixtures/race/motion-stream.txt is missing or short";
    struct Case {
        int late, gap;
        float mean, worst;
    };
    // A car is about 60 points long.
    const Case cases[] = {{0, 0, 15.0f, 50.0f}, {5, 0, 20.0f, 60.0f}, {9, 20, 25.0f, 80.0f}};
    for (const Case& c : cases) {
        float mean = 0.0f, worst = 0.0f;
        follow(stream, c.late, c.gap, mean, worst);
        EXPECT_LT(mean, c.mean) << "late " << c.late << " gap " << c.gap;
        EXPECT_LT(worst, c.worst) << "late " << c.late << " gap " << c.gap;
        RecordProperty("mean_late_" + std::to_string(c.late), std::to_string(mean));
    }
}

}  // namespace
