// Values of every action and ease at chosen times, from the standard formulas.
#include <cmath>
#include <functional>

#include "ActionTestSupport.h"

using namespace eng;

namespace {

// Checks a table of actions and eases against values worked out beforehand. Each row holds a
// factory, a time, the property to read and the value expected there. The test gives each row its
// own node, applies the row's setup, starts the action, steps the shared manager in four equal
// frames and reads one property through the probe. A second list adds rows for eases that must end
// at exactly 110. Nodes of earlier rows stay on the manager and keep being stepped, so a row may
// read only its own node.
enum class Probe { X, Y, ScaleX, ScaleY, Rotation, Opacity, Red, Green, Blue, Visible };

// Brings properties of different types to one float, so a single expected field serves all rows.
// Opacity and colour channels come back on their 0 to 255 scale, not as fractions, and visibility
// as 1 or 0. A float holds these whole numbers exactly, which lets their rows ask for equality.
float read(const Node* n, Probe p) {
    switch (p) {
        case Probe::X: return n->getPositionX();
        case Probe::Y: return n->getPositionY();
        case Probe::ScaleX: return n->getScaleX();
        case Probe::ScaleY: return n->getScaleY();
        case Probe::Rotation: return n->getRotation();
        case Probe::Opacity: return n->getOpacity();
        case Probe::Red: return n->getDisplayedColor().r;
        case Probe::Green: return n->getDisplayedColor().g;
        case Probe::Blue: return n->getDisplayedColor().b;
        case Probe::Visible: return n->isVisible() ? 1.0f : 0.0f;
    }
    // Each enumerator returns above, so only a value outside the enum gets here; a new enumerator
    // without a case would read as 0.
    return 0.0f;
}

// One case of the table, filled by position: the order of the fields is part of the rows below,
// and a new field belongs at the end with a default, or the existing rows stop matching.
struct Row {
    const char* name;
    // A factory rather than an action, so the table can be built with no action alive and the
    // object is created only when its row runs.
    std::function<Action*()> make;
    // The total, not the frame length: 1.0 gives four frames of 0.25 s. It may exceed the
    // duration, as in the row that steps a 1 s move for 4 s and still expects 110.
    float time;  // seconds, stepped in four equal frames
    Probe probe;
    // The absolute value, with the node's start included: half of 100 points from x = 10 is 60,
    // not 50.
    float expected;
    // Exactly 0 selects an equality check instead of a range, for results that must be hit
    // exactly, such as end values and rounded bytes. The default leaves room for float rounding in
    // the curves.
    float tolerance = 1e-4f;
    // Runs before the action starts, so the action takes its start values from the changed node.
    // Empty means the default state is used.
    std::function<void(Node*)> setup = nullptr;
};

// Moves 100 points right over 1 s under an ease; the node starts at x = 10.
ActionInterval* move100() { return MoveBy::create(1.0f, Vec2(100.0f, 0.0f)); }

// The same 100 points as two moves of 50.
ActionInterval* twoHalves() {
    // The join lies at half time, so an eased time outside 0 to 1 must still reach a child.
    // Back-in at 0.5 s gives about -0.0877, which is -0.1754 of the first child's span; 50 ×
    // -0.1754 puts x at 10 - 8.77 = 1.23, the same as for a single move.
    return Sequence::create(MoveBy::create(0.5f, Vec2(50.0f, 0.0f)), MoveBy::create(0.5f, Vec2(50.0f, 0.0f)));
}

// A fade in needs a transparent start, since a new node is opaque. A quarter of the way to 255 is
// 63.75, which the table expects as 64.
void opacityZero(Node* n) { n->setOpacity(0); }

}  // namespace

// A wrong value is reported and the loop goes on, but a null action ends the test, and the rows
// after it do not run.
TEST_F(ActionTest, ValuesAtChosenTimes) {
    // Bytes round to nearest: FadeOut at half is 127.5 and reads 128. RotateTo takes the shorter
    // way and the result is not normalised: 270 from 0 ends at -90. In a Bezier list the end point
    // comes first, then the two controls, so half y is 3/8 × 100 + 3/8 × 100 + 1/8 × 0 = 75, plus
    // 20 is 95. Two blinks in 1 s make a cycle of 0.5 s, hidden in its first half. Repeats add up:
    // at 1.25 s two runs gave 20 and half of the third 5, so x is 35.
    std::vector<Row> rows = {
        // Basic interval actions; the node starts at (10, 20), scale 1, rotation 0, white, opaque.
        {"MoveBy half", [] { return MoveBy::create(2.0f, Vec2(100, -50)); }, 1.0f, Probe::X, 60.0f},
        {"MoveBy end y", [] { return MoveBy::create(2.0f, Vec2(100, -50)); }, 2.0f, Probe::Y, -30.0f, 0.0f},
        {"MoveBy past end", [] { return MoveBy::create(1.0f, Vec2(100, 0)); }, 4.0f, Probe::X, 110.0f, 0.0f},
        {"MoveTo quarter", [] { return MoveTo::create(1.0f, Vec2(0, 0)); }, 0.25f, Probe::X, 7.5f},
        {"MoveTo end", [] { return MoveTo::create(1.0f, Vec2(0.3f, 0.7f)); }, 1.0f, Probe::Y, 0.7f, 0.0f},
        {"ScaleTo half", [] { return ScaleTo::create(1.0f, 3.0f); }, 0.5f, Probe::ScaleX, 2.0f},
        {"ScaleTo xy", [] { return ScaleTo::create(1.0f, 2.0f, 4.0f); }, 0.25f, Probe::ScaleY, 1.75f},
        {"ScaleTo end", [] { return ScaleTo::create(0.3f, 0.1f); }, 0.3f, Probe::ScaleX, 0.1f, 0.0f},
        {"ScaleBy end", [] { return ScaleBy::create(1.0f, 1.5f); }, 1.0f, Probe::ScaleX, 3.0f, 0.0f,
         [](Node* n) { n->setScale(2.0f); }},
        {"RotateBy half", [] { return RotateBy::create(1.0f, 90.0f); }, 0.5f, Probe::Rotation, 45.0f},
        {"RotateTo short way", [] { return RotateTo::create(1.0f, 270.0f); }, 1.0f, Probe::Rotation, -90.0f},
        {"RotateTo wraps", [] { return RotateTo::create(1.0f, -350.0f); }, 1.0f, Probe::Rotation, 10.0f},
        // From -350 (10) to 350 (-10) is 20 degrees back, not 340 forward.
        {"RotateTo short way from a wound start", [] { return RotateTo::create(1.0f, 350.0f); }, 0.5f,
         Probe::Rotation, -360.0f, 1e-3f, [](Node* n) { n->setRotation(-350.0f); }},
        {"RotateTo short way from a wound start, forward", [] { return RotateTo::create(1.0f, -350.0f); }, 0.5f,
         Probe::Rotation, 360.0f, 1e-3f, [](Node* n) { n->setRotation(350.0f); }},
        {"FadeOut half", [] { return FadeOut::create(1.0f); }, 0.5f, Probe::Opacity, 128.0f, 0.0f},
        {"FadeTo half", [] { return FadeTo::create(1.0f, 55); }, 0.5f, Probe::Opacity, 155.0f, 0.0f},
        {"FadeIn quarter", [] { return FadeIn::create(1.0f); }, 0.25f, Probe::Opacity, 64.0f, 0.0f, opacityZero},
        {"FadeIn end", [] { return FadeIn::create(0.3f); }, 0.3f, Probe::Opacity, 255.0f, 0.0f, opacityZero},
        {"TintTo red half", [] { return TintTo::create(1.0f, 0, 100, 255); }, 0.5f, Probe::Red, 128.0f, 0.0f},
        {"TintTo green half", [] { return TintTo::create(1.0f, 0, 100, 255); }, 0.5f, Probe::Green, 178.0f, 0.0f},
        {"TintTo end", [] { return TintTo::create(0.1f, 227, 149, 130); }, 0.1f, Probe::Blue, 130.0f, 0.0f},
        {"TintBy end", [] { return TintBy::create(1.0f, -100, 0, 0); }, 1.0f, Probe::Red, 155.0f, 0.0f},
        {"TintBy clamps", [] { return TintBy::create(1.0f, 0, 0, 300); }, 1.0f, Probe::Blue, 255.0f, 0.0f},
        {"JumpBy top of hop", [] { return JumpBy::create(1.0f, Vec2(100, 0), 50.0f, 2); }, 0.25f, Probe::Y, 70.0f},
        {"JumpBy between hops", [] { return JumpBy::create(1.0f, Vec2(100, 0), 50.0f, 2); }, 0.5f, Probe::Y, 20.0f},
        {"JumpBy x", [] { return JumpBy::create(1.0f, Vec2(100, 0), 50.0f, 2); }, 0.25f, Probe::X, 35.0f},
        {"JumpTo top", [] { return JumpTo::create(1.0f, Vec2(110, 20), 30.0f, 1); }, 0.5f, Probe::Y, 50.0f},
        {"JumpTo end", [] { return JumpTo::create(1.0f, Vec2(110, 20), 30.0f, 1); }, 1.0f, Probe::X, 110.0f, 0.0f},
        {"BezierBy half x", [] { return BezierBy::create(1.0f, {Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)}); },
         0.5f, Probe::X, 60.0f},
        {"BezierBy half y", [] { return BezierBy::create(1.0f, {Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)}); },
         0.5f, Probe::Y, 95.0f},
        {"BezierTo half y", [] { return BezierTo::create(1.0f, {Vec2(110, 20), Vec2(10, 120), Vec2(110, 120)}); },
         0.5f, Probe::Y, 95.0f},
        {"BezierTo end", [] { return BezierTo::create(1.0f, {Vec2(110, 20), Vec2(10, 120), Vec2(110, 120)}); },
         1.0f, Probe::X, 110.0f, 0.0f},
        {"Blink hidden half", [] { return Blink::create(1.0f, 2); }, 0.125f, Probe::Visible, 0.0f, 0.0f},
        {"Blink shown half", [] { return Blink::create(1.0f, 2); }, 0.375f, Probe::Visible, 1.0f, 0.0f},
        {"Blink restores", [] { return Blink::create(1.0f, 3); }, 1.0f, Probe::Visible, 1.0f, 0.0f},
        {"DelayTime", [] { return DelayTime::create(1.0f); }, 0.5f, Probe::X, 10.0f, 0.0f},
        // Instant actions.
        {"Hide", [] { return Hide::create(); }, 0.25f, Probe::Visible, 0.0f, 0.0f},
        {"Show", [] { return Show::create(); }, 0.25f, Probe::Visible, 1.0f, 0.0f,
         [](Node* n) { n->setVisible(false); }},
        {"ToggleVisibility", [] { return ToggleVisibility::create(); }, 0.25f, Probe::Visible, 0.0f, 0.0f},
        {"Place", [] { return Place::create(Vec2(-3, 4)); }, 0.25f, Probe::Y, 4.0f, 0.0f},
        // Containers.
        {"Sequence second half", [] { return Sequence::create(MoveBy::create(1, Vec2(10, 0)), MoveBy::create(1, Vec2(0, 10))); },
         1.5f, Probe::Y, 25.0f},
        {"Spawn long child", [] { return Spawn::create(MoveBy::create(1, Vec2(100, 0)), RotateBy::create(2, 90)); },
         1.5f, Probe::Rotation, 67.5f},
        {"Spawn short child held", [] { return Spawn::create(MoveBy::create(1, Vec2(100, 0)), RotateBy::create(2, 90)); },
         1.5f, Probe::X, 110.0f, 0.0f},
        {"Repeat mid third run", [] { return Repeat::create(MoveBy::create(0.5f, Vec2(10, 0)), 3); }, 1.25f, Probe::X, 35.0f},
        {"RepeatForever", [] { return RepeatForever::create(MoveBy::create(1.0f, Vec2(10, 0))); }, 2.5f, Probe::X, 35.0f},
        {"Speed double", [] { return Speed::create(move100(), 2.0f); }, 0.25f, Probe::X, 60.0f},
        {"Speed half", [] { return Speed::create(move100(), 0.5f); }, 1.0f, Probe::X, 60.0f},
        // Eases: 10 + 100 × curve(t).
        {"EaseIn rate 2", [] { return EaseIn::create(move100(), 2.0f); }, 0.5f, Probe::X, 35.0f},
        {"EaseIn rate 3", [] { return EaseIn::create(move100(), 3.0f); }, 0.5f, Probe::X, 22.5f},
        {"EaseOut rate 2", [] { return EaseOut::create(move100(), 2.0f); }, 0.25f, Probe::X, 60.0f},
        {"EaseInOut first half", [] { return EaseInOut::create(move100(), 2.0f); }, 0.25f, Probe::X, 22.5f},
        {"EaseInOut second half", [] { return EaseInOut::create(move100(), 2.0f); }, 0.75f, Probe::X, 97.5f},
        {"EaseQuadIn", [] { return EaseQuadIn::create(move100()); }, 0.5f, Probe::X, 35.0f},
        {"EaseQuadOut", [] { return EaseQuadOut::create(move100()); }, 0.5f, Probe::X, 85.0f},
        {"EaseQuadInOut", [] { return EaseQuadInOut::create(move100()); }, 0.75f, Probe::X, 97.5f},
        {"EaseCubicIn", [] { return EaseCubicIn::create(move100()); }, 0.5f, Probe::X, 22.5f},
        {"EaseCubicOut", [] { return EaseCubicOut::create(move100()); }, 0.5f, Probe::X, 97.5f},
        {"EaseCubicInOut", [] { return EaseCubicInOut::create(move100()); }, 0.25f, Probe::X, 16.25f},
        {"EaseSineIn", [] { return EaseSineIn::create(move100()); }, 0.5f, Probe::X, 39.28932f},
        {"EaseSineOut", [] { return EaseSineOut::create(move100()); }, 0.5f, Probe::X, 80.71068f},
        {"EaseSineInOut", [] { return EaseSineInOut::create(move100()); }, 0.25f, Probe::X, 24.64466f},
        {"EaseExponentialIn", [] { return EaseExponentialIn::create(move100()); }, 0.5f, Probe::X, 13.125f},
        {"EaseExponentialOut", [] { return EaseExponentialOut::create(move100()); }, 0.5f, Probe::X, 106.875f},
        {"EaseExponentialInOut", [] { return EaseExponentialInOut::create(move100()); }, 0.25f, Probe::X, 11.5625f},
        {"EaseBackIn dips", [] { return EaseBackIn::create(move100()); }, 0.5f, Probe::X, 1.230250f},
        {"EaseBackOut overshoots", [] { return EaseBackOut::create(move100()); }, 0.5f, Probe::X, 118.76975f},
        {"EaseBackInOut first half", [] { return EaseBackInOut::create(move100()); }, 0.25f, Probe::X, 0.0318156f},
        {"EaseBackInOut second half", [] { return EaseBackInOut::create(move100()); }, 0.75f, Probe::X, 119.968184f},
        {"EaseElasticIn", [] { return EaseElasticIn::create(move100(), 0.3f); }, 0.5f, Probe::X, 8.4375f},
        {"EaseElasticOut", [] { return EaseElasticOut::create(move100(), 0.3f); }, 0.25f, Probe::X, 101.16117f},
        {"EaseElasticOut default period", [] { return EaseElasticOut::create(move100()); }, 0.25f, Probe::X, 101.16117f},
        {"EaseElasticInOut", [] { return EaseElasticInOut::create(move100(), 0.3f); }, 0.75f, Probe::X, 110.78125f},
        {"EaseBounceOut", [] { return EaseBounceOut::create(move100()); }, 0.5f, Probe::X, 86.5625f},
        {"EaseBounceIn", [] { return EaseBounceIn::create(move100()); }, 0.5f, Probe::X, 33.4375f},
        {"EaseBounceInOut", [] { return EaseBounceInOut::create(move100()); }, 0.25f, Probe::X, 21.71875f},
        {"Ease over a sequence", [] {
             // The sine of 45 degrees is 0.70711, past the join at 0.5. The first move is complete
             // with 50 points and the second is at (0.70711 - 0.5) / 0.5 = 0.41421, or 20.71
             // points, so x is 10 + 50 + 20.71 = 80.71, as for one undivided move.
             return EaseSineOut::create(Sequence::create(MoveBy::create(0.5f, Vec2(50, 0)), MoveBy::create(0.5f, Vec2(50, 0))));
         }, 0.5f, Probe::X, 80.71068f},
        // Overshoot past either end runs the first or last child beyond its span.
        {"EaseBackIn over a sequence", [] { return EaseBackIn::create(twoHalves()); }, 0.5f, Probe::X, 1.230250f},
        {"EaseElasticOut over a sequence", [] { return EaseElasticOut::create(twoHalves()); }, 0.25f, Probe::X, 101.16117f},
        {"EaseBackOut over a sequence", [] { return EaseBackOut::create(twoHalves()); }, 0.5f, Probe::X, 118.76975f},
        {"EaseElasticOut over a sequence ends", [] { return EaseElasticOut::create(twoHalves()); }, 1.0f, Probe::X, 110.0f, 0.0f},
        {"Ease fade clamps", [] { return EaseBackOut::create(FadeOut::create(1.0f)); }, 0.5f, Probe::Opacity, 0.0f, 0.0f},
    };

    // Every ease lands exactly on the end value.
    std::vector<std::pair<const char*, std::function<Action*()>>> eases = {
        {"EaseIn", [] { return EaseIn::create(move100(), 2.5f); }},
        {"EaseOut", [] { return EaseOut::create(move100(), 2.5f); }},
        {"EaseInOut", [] { return EaseInOut::create(move100(), 2.5f); }},
        {"EaseQuadInOut", [] { return EaseQuadInOut::create(move100()); }},
        {"EaseCubicInOut", [] { return EaseCubicInOut::create(move100()); }},
        {"EaseSineIn", [] { return EaseSineIn::create(move100()); }},
        {"EaseSineOut", [] { return EaseSineOut::create(move100()); }},
        {"EaseSineInOut", [] { return EaseSineInOut::create(move100()); }},
        {"EaseExponentialIn", [] { return EaseExponentialIn::create(move100()); }},
        {"EaseExponentialOut", [] { return EaseExponentialOut::create(move100()); }},
        {"EaseExponentialInOut", [] { return EaseExponentialInOut::create(move100()); }},
        {"EaseBackIn", [] { return EaseBackIn::create(move100()); }},
        {"EaseBackOut", [] { return EaseBackOut::create(move100()); }},
        {"EaseBackInOut", [] { return EaseBackInOut::create(move100()); }},
        {"EaseElasticIn", [] { return EaseElasticIn::create(move100(), 0.4f); }},
        {"EaseElasticOut", [] { return EaseElasticOut::create(move100(), 0.4f); }},
        {"EaseElasticInOut", [] { return EaseElasticInOut::create(move100(), 0.45f); }},
        {"EaseBounceIn", [] { return EaseBounceIn::create(move100()); }},
        {"EaseBounceOut", [] { return EaseBounceOut::create(move100()); }},
        {"EaseBounceInOut", [] { return EaseBounceInOut::create(move100()); }},
    };
    // Four steps of 0.25 s add up to exactly 1.0 in binary, so the last frame evaluates the curve
    // at its end. With tolerance 0, a curve that returned 0.999999 there would fail.
    for (auto& e : eases) rows.push_back({e.first, e.second, 1.0f, Probe::X, 110.0f, 0.0f});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* n = make();
        // The order matters: after make(), which would overwrite a position, and before runAction,
        // so the action starts from the changed state.
        if (row.setup) row.setup(n);
        Action* a = row.make();
        ASSERT_NE(a, nullptr);
        n->runAction(a);
        // Several frames rather than one jump, so relative actions must add up across frames. A
        // time of 0.25 s gives frames of 0.0625 s.
        step(row.time / 4.0f, 4);
        float got = read(n, row.probe);
        if (row.tolerance == 0.0f) {
            EXPECT_EQ(got, row.expected);
        } else {
            EXPECT_NEAR(got, row.expected, row.tolerance);
        }
    }
}
