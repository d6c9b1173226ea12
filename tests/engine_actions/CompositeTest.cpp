// Sequences, spawns, repeats and speed: end values exact at the boundaries, every child
// ended and started in order, instants fired once.
#include "ActionTestSupport.h"

using namespace eng;

using Log = std::vector<std::string>;

// Runs containers of actions at several frame lengths and checks the values left on the node and
// the order in which children start, end and stop. Values are compared exactly where each delta
// must be added once whatever the frame length. Order is read from a log written by recording
// actions, and firing from counters bumped by callbacks; both are captured by reference or
// pointer, so they must live as long as an action that can still fire. Later tests cover
// reversing, cloning, stacked moves and creation that yields null.
TEST_F(ActionTest, SequenceOfMovesLandsExactlyAtAnyFrameRate) {
    // 0.1 and 0.7 are not exact in binary: the end must still be the two deltas added once.
    const float expected = (10.0f + 0.1f) + 0.7f;
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.07f, 10.0f}) {
        SCOPED_TRACE(dt);
        Node* n = make();
        n->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(0.1f, 0)), MoveBy::create(0.3f, Vec2(0.7f, 0))));
        // Stops once the action is done. 0.4 s at 1/60 needs about 24 steps; the cap of 100 turns
        // an action that never finishes into a failed check instead of a hang.
        for (int i = 0; i < 100 && n->getNumberOfRunningActions() > 0; ++i) step(dt);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(n->getPositionX(), expected);
    }
}

TEST_F(ActionTest, LargeStepEndsAndStartsEachChildInOrder) {
    Log& log = log_;
    Node* n = make();
    n->runAction(Sequence::create(RecordingAction::create(0.2f, "a", &log), CallFunc::create([&] { log.push_back("call"); }),
                                  RecordingAction::create(0.3f, "b", &log), RecordingAction::create(0.1f, "c", &log)));
    // One step spans the whole 0.6 s, yet each child must get its start, final update and stop
    // before the next one starts.
    step(5.0f);
    EXPECT_EQ(log, (Log{"start a", "end a", "stop a", "call", "start b", "end b", "stop b", "start c", "end c", "stop c"}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SequenceBoundaryStartsTheNextChildAtZero) {
    Log& log = log_;
    Node* n = make();
    auto* b = RecordingAction::create(1.0f, "b", &log);
    n->runAction(Sequence::create(RecordingAction::create(1.0f, "a", &log), b));
    step(0.5f, 2);  // exactly the boundary
    EXPECT_EQ(log, (Log{"start a", "end a", "stop a", "start b"}));
    // lastT starts at -1, so 0 shows that b got an update at its own time 0, not merely a start.
    EXPECT_FLOAT_EQ(b->lastT(), 0.0f);
}

TEST_F(ActionTest, InstantsInsideContainersFireExactlyOnce) {
    struct Case {
        const char* name;
        float dt;
        int frames;
    };
    for (const Case& c : {Case{"fine steps", 1.0f / 60.0f, 200}, Case{"one big step", 100.0f, 1}}) {
        SCOPED_TRACE(c.name);
        int first = 0, middle = 0, last = 0, spawned = 0, wobbled = 0;
        Node* n = make();
        n->runAction(Sequence::create(CallFunc::create([&] { ++first; }), DelayTime::create(0.5f),
                                      CallFunc::create([&] { ++middle; }), MoveBy::create(0.5f, Vec2(1, 0)),
                                      CallFunc::create([&] { ++last; })));
        // Back-out overshoots past 1 near the end: the trailing instant still fires once.
        n->runAction(EaseBackOut::create(Sequence::create(MoveBy::create(1.0f, Vec2(0, 5)),
                                                          CallFunc::create([&] { ++spawned; }))));
        // Elastic-out swings back below 0.9 after passing it: the instant there still fires once.
        Node* w = make();
        // The curve passes 1 early and falls to 1 - 0.125 = 0.875 at 0.3 s, back inside the first
        // child's span; crossing 0.9 again must not fire the callback again.
        w->runAction(EaseElasticOut::create(Sequence::create(MoveBy::create(0.9f, Vec2(9, 0)),
                                                             CallFunc::create([&] { ++wobbled; }),
                                                             MoveBy::create(0.1f, Vec2(1, 0)))));
        step(c.dt, c.frames);
        EXPECT_EQ(wobbled, 1);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(middle, 1);
        EXPECT_EQ(last, 1);
        EXPECT_EQ(spawned, 1);
        EXPECT_EQ(n->getPositionX(), 11.0f);
        EXPECT_EQ(n->getPositionY(), 25.0f);
    }
}

TEST_F(ActionTest, RepeatMovesExactlyNTimes) {
    // 0.3 does not divide the 0.5 s cycle, and 50 covers all three runs at once; neither may lose
    // or add a run.
    for (float dt : {1.0f / 60.0f, 0.3f, 50.0f}) {
        SCOPED_TRACE(dt);
        Node* n = make();
        n->runAction(Repeat::create(MoveBy::create(0.5f, Vec2(10, 0)), 3));
        for (int i = 0; i < 200 && n->getNumberOfRunningActions() > 0; ++i) step(dt);
        EXPECT_EQ(n->getPositionX(), 40.0f);
    }
}

TEST_F(ActionTest, RepeatRunsEachCycleAndInstantRepeatsFireNTimes) {
    Log& log = log_;
    int calls = 0;
    Node* n = make();
    n->runAction(Repeat::create(RecordingAction::create(0.1f, "r", &log), 3));
    // The child lasts no time, so its runs must be counted rather than derived from elapsed time.
    n->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    step(1.0f);
    EXPECT_EQ(log, (Log{"start r", "end r", "stop r", "start r", "end r", "stop r", "start r", "end r", "stop r"}));
    EXPECT_EQ(calls, 4);

    int delayed = 0;
    n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++delayed; })), 5));
    step(0.25f);
    EXPECT_EQ(delayed, 2);
    step(10.0f);
    EXPECT_EQ(delayed, 5);
}

TEST_F(ActionTest, RepeatForeverCarriesLeftoverTime) {
    int calls = 0;
    Node* n = make();
    n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; }))));
    // One step covers four cycles of 0.25 s. The times used here are exact in binary, so rounding
    // cannot push a cycle over a boundary.
    step(1.0f);
    EXPECT_EQ(calls, 4);
    step(0.125f, 4);  // 0.5 s more
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, SpeedScalesTimeAndCanChangeWhileRunning) {
    Node* n = make();
    auto* speed = Speed::create(MoveBy::create(1.0f, Vec2(100, 0)), 0.5f);
    n->runAction(speed);
    step(0.5f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 35.0f);
    // The move has used 0.25 s of its own time; the next 0.25 s at triple speed adds the remaining
    // 0.75 s. The new speed affects only time still to come.
    speed->setSpeed(3.0f);
    step(0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 110.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnEndsTogetherAndLandsExactly) {
    Node* n = make();
    // A duration of 0 must still apply its opacity, and the 0.3 s move must hold its end while the
    // scale runs on to 0.7 s.
    n->runAction(Spawn::create(MoveBy::create(0.3f, Vec2(0.1f, 0)), ScaleTo::create(0.7f, 0.3f), FadeTo::create(0.0f, 7)));
    step(1.0f / 60.0f, 60);
    EXPECT_EQ(n->getPositionX(), 10.0f + 0.1f);
    EXPECT_EQ(n->getScaleX(), 0.3f);
    EXPECT_EQ(n->getOpacity(), 7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ReverseAndCloneRetraceTheSamePath) {
    Node* a = make();
    Node* b = make();
    auto* path = Sequence::create(MoveBy::create(0.5f, Vec2(30, 0)), JumpBy::create(0.5f, Vec2(0, 8), 5, 2),
                                  BezierBy::create(0.5f, {Vec2(4, 4), Vec2(1, 3), Vec2(2, 9)}), RotateBy::create(0.5f, 45),
                                  ScaleBy::create(0.5f, 2.0f), TintBy::create(0.5f, -40, -20, 0));
    // The path lasts 6 × 0.5 = 3 s, so there and back is 6 s, which 48 steps of 0.125 s fill
    // exactly. The other node gets a clone, because the path itself is in use here.
    a->runAction(Sequence::create(path, path->reverse()));
    b->runAction(path->clone());
    step(0.125f, 48);
    EXPECT_NEAR(a->getPositionX(), 10.0f, 1e-4f);
    EXPECT_NEAR(a->getPositionY(), 20.0f, 1e-4f);
    EXPECT_NEAR(a->getRotation(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(a->getScaleX(), 1.0f);
    EXPECT_EQ(a->getColor(), Color3B::white());
    // The move gives 30, the jump 0 and the curve 4, its first point being its end: 10 + 34 = 44.
    // For y it is 20 + 8 + 4 = 32.
    EXPECT_FLOAT_EQ(b->getPositionX(), 44.0f);
    EXPECT_FLOAT_EQ(b->getPositionY(), 32.0f);
    EXPECT_FLOAT_EQ(b->getScaleX(), 2.0f);
    EXPECT_EQ(b->getColor(), Color3B(215, 235, 255));
}

TEST_F(ActionTest, MovesStackWithOtherChanges) {
    Node* n = make();
    n->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    n->runAction(MoveBy::create(1.0f, Vec2(0, 40)));
    step(0.5f);
    // A move must add its change to the current position; writing start plus progress would lose
    // these 1000 points. The sum is 10 + 50 + 1000 + 50 = 1110.
    n->setPositionX(n->getPositionX() + 1000.0f);  // something else moved it meanwhile
    step(0.5f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 1110.0f);
    EXPECT_FLOAT_EQ(n->getPositionY(), 60.0f);
}

TEST_F(ActionTest, CreationEdgeCases) {
    // A trailing nullptr, as in older call sites, is skipped.
    auto* seq = Sequence::create(MoveBy::create(1, Vec2()), DelayTime::create(2), nullptr);
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->getActions().size(), 2u);
    EXPECT_FLOAT_EQ(seq->getDuration(), 3.0f);
    auto* spawn = Spawn::create(MoveBy::create(1, Vec2()), DelayTime::create(2), nullptr);
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 2.0f);
    EXPECT_FLOAT_EQ(Repeat::create(DelayTime::create(0.5f), 3)->getDuration(), 1.5f);
    // Failures give null.
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    // Nulls are skipped, so a list holding only null counts as empty.
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{nullptr}), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(Speed::create(nullptr, 1), nullptr);
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(Blink::create(1, 0), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // Undoing a scale by 0 would need a division by 0.
    EXPECT_EQ(ScaleBy::create(1, 0)->reverse(), nullptr);
    // MoveTo has no reverse here, and one such child makes the whole reverse null.
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2()), MoveTo::create(1, Vec2()))->reverse(), nullptr);
}
