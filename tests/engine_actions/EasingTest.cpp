// The easing curves on their own: exact ends and the shape between.
#include <gtest/gtest.h>

#include <functional>

#include "engine/actions/Easing.h"

using namespace eng;

TEST(Easing, EveryCurveIsExactAtBothEndsAndContinuousAtItsJoin) {
    struct Curve {
        const char* name;
        std::function<float(float)> f;
    };
    std::vector<Curve> curves = {
        {"easeIn", [](float t) { return Easing::easeIn(t, 2.7f); }},
        {"easeOut", [](float t) { return Easing::easeOut(t, 2.7f); }},
        {"easeInOut", [](float t) { return Easing::easeInOut(t, 2.7f); }},
        {"quadIn", Easing::quadIn}, {"quadOut", Easing::quadOut}, {"quadInOut", Easing::quadInOut},
        {"cubicIn", Easing::cubicIn}, {"cubicOut", Easing::cubicOut}, {"cubicInOut", Easing::cubicInOut},
        {"sineIn", Easing::sineIn}, {"sineOut", Easing::sineOut}, {"sineInOut", Easing::sineInOut},
        {"exponentialIn", Easing::exponentialIn}, {"exponentialOut", Easing::exponentialOut},
        {"exponentialInOut", Easing::exponentialInOut},
        {"backIn", Easing::backIn}, {"backOut", Easing::backOut}, {"backInOut", Easing::backInOut},
        {"elasticIn", [](float t) { return Easing::elasticIn(t, 0.3f); }},
        {"elasticOut", [](float t) { return Easing::elasticOut(t, 0.3f); }},
        {"elasticInOut", [](float t) { return Easing::elasticInOut(t, 0.45f); }},
        {"bounceIn", Easing::bounceIn}, {"bounceOut", Easing::bounceOut}, {"bounceInOut", Easing::bounceInOut},
    };
    for (const Curve& c : curves) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(0.0f), 0.0f);
        EXPECT_EQ(c.f(1.0f), 1.0f);
        // No jumps anywhere (the in-out joins and the bounce pieces meet).
        // (Away from the ends, where easeOut's slope is unbounded.)
        for (int i = 10; i < 990; ++i) {
            float t = i / 1000.0f;
            EXPECT_NEAR(c.f(t), c.f(t + 0.001f), 0.06f) << "at " << t;
        }
        EXPECT_NEAR(c.f(0.999999f), 1.0f, 1e-2f);
        EXPECT_NEAR(c.f(1e-6f), 0.0f, 1e-2f);
    }
}

TEST(Easing, OvershootingCurvesLeaveTheUnitRange) {
    EXPECT_LT(Easing::backIn(0.3f), 0.0f);
    EXPECT_GT(Easing::backOut(0.7f), 1.0f);
    EXPECT_GT(Easing::elasticOut(0.1f, 0.3f), 1.0f);
    EXPECT_LT(Easing::elasticIn(0.9f, 0.3f), 0.0f);
    // A period of 0 would divide by zero: the curve degrades to linear.
    EXPECT_EQ(Easing::elasticOut(0.4f, 0.0f), 0.4f);
}
