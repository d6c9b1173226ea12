// The action manager: order, tags, pause, and changes made from inside a running action.
#include "ActionTestSupport.h"

using namespace eng;

using Log = std::vector<std::string>;

namespace {

// A node that reports its destruction.
class WatchedNode : public Node {
public:
    // The new node's first reference belongs to the autorelease pool, so it outlives its removal
    // from a parent until that pool is cleared.
    static WatchedNode* create() { return createAutoreleased<WatchedNode>(); }
    ~WatchedNode() override {
        // The flag lives outside the node, so a test can still read it once the node is gone; with
        // no flag set, nothing is reported.
        if (destroyed) *destroyed = true;
    }
    bool* destroyed = nullptr;
};

}  // namespace

TEST_F(ActionTest, CallbacksRunInOrderOfTargetsThenActions) {
    Log& log = log_;
    Node* a = make();
    Node* b = make();
    a->runAction(CallFunc::create([&] { log.push_back("a1"); }));
    b->runAction(CallFunc::create([&] { log.push_back("b1"); }));
    a->runAction(CallFunc::create([&] { log.push_back("a2"); }));
    step(0.1f);
    // a2 was added after b1 but runs before it: the manager finishes all actions of one target
    // before going on to the next, and targets come in the order they first received an action.
    EXPECT_EQ(log, (Log{"a1", "a2", "b1"}));
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    Node* n = make();
    auto* move = MoveBy::create(1, Vec2(10, 0));
    move->setTag(7);
    auto* fade = FadeOut::create(1);
    fade->setTag(7);
    auto* turn = RotateBy::create(1, 90);
    turn->setTag(8);
    n->runAction(move);
    n->runAction(fade);
    n->runAction(turn);
    EXPECT_EQ(n->getActionByTag(7), move);
    EXPECT_EQ(n->getActionByTag(9), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 3u);
    // Leaves fade as the only action with tag 7, and it is what the next lookup finds.
    n->stopActionByTag(7);  // the first with the tag only
    EXPECT_EQ(n->getActionByTag(7), fade);
    // runAction hands back the action, so it can be tagged after it has started. Tag 7 now belongs
    // to both the fade and the scaling, and the call below has to remove the two of them, leaving
    // only turn.
    n->runAction(ScaleTo::create(1, 2))->setTag(7);
    n->stopAllActionsByTag(7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(n->getActionByTag(8), turn);
    n->stopAction(turn);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    step(1.0f);
    EXPECT_EQ(n->getPositionX(), 10.0f);  // nothing stepped after removal
}

TEST_F(ActionTest, PausedTargetKeepsItsActionsAndTime) {
    Node* n = make();
    Node* other = make();
    n->runAction(MoveBy::create(1, Vec2(100, 0)));
    other->runAction(MoveBy::create(1, Vec2(100, 0)));
    step(0.25f);
    manager_.pauseTarget(n);
    EXPECT_TRUE(manager_.isTargetPaused(n));
    step(0.25f, 2);
    // Nodes from make start at x 10. This one moved for 0.25 s before the pause, 10 + 25 = 35,
    // while the other had all three steps, 10 + 75 = 85.
    EXPECT_FLOAT_EQ(n->getPositionX(), 35.0f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 85.0f);
    manager_.resumeTarget(n);
    step(0.25f);
    // 35 + 25 = 60: the half second spent paused is not made up after resuming.
    EXPECT_FLOAT_EQ(n->getPositionX(), 60.0f);

    // A node that is not running (not yet on stage) gets its actions paused until onEnter.
    Node* offstage = Node::create();
    // Made with Node::create instead of make, so it needs the test's manager set by hand, and it
    // starts at x 0.
    offstage->setActionManager(&manager_);
    offstage->runAction(MoveBy::create(1, Vec2(5, 0)));
    step(1.0f);
    EXPECT_EQ(offstage->getPositionX(), 0.0f);
    offstage->onEnter();
    step(1.0f);
    EXPECT_EQ(offstage->getPositionX(), 5.0f);
    offstage->onExit();
}

TEST_F(ActionTest, ActionStoppingItselfFromItsCallback) {
    int after = 0;
    Node* n = make();
    // Declared before it is assigned because the callback captures it by reference; by the time
    // the callback runs, it points to the finished sequence.
    Action* seq = nullptr;
    seq = Sequence::create(CallFunc::create([&] { n->stopAction(seq); }), CallFunc::create([&] { ++after; }));
    n->runAction(seq);
    n->runAction(MoveBy::create(1, Vec2(10, 0)));
    step(1.0f);
    // Both callbacks are instant and would run in the same step, so a count of 0 shows that the
    // stop takes effect at once, in the middle of the sequence.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(n->getPositionX(), 20.0f);  // the other action still ran
}

TEST_F(ActionTest, StopAllActionsOfTheSteppedTargetFromACallback) {
    int later = 0;
    Node* n = make();
    // The delay is as long as the step below, so the callback fires within that step, while the
    // two actions added after this one are still waiting for their turn.
    n->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { n->stopAllActions(); }),
                                  CallFunc::create([&] { ++later; })));
    n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++later; }))));
    n->runAction(MoveBy::create(1, Vec2(10, 0)));
    step(0.5f);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // Still at the starting x of 10: the move came third and was dropped before it was stepped.
    EXPECT_EQ(n->getPositionX(), 10.0f);
    // The node takes new actions afterwards.
    n->runAction(MoveBy::create(1, Vec2(10, 0)));
    step(1.0f);
    EXPECT_EQ(n->getPositionX(), 20.0f);
}

TEST_F(ActionTest, TargetRemovedAndDestroyedInsideItsCallback) {
    for (bool viaRemoveSelf : {false, true}) {
        SCOPED_TRACE(viaRemoveSelf);
        bool destroyed = false;
        int after = 0;
        Node* parent = make();
        auto* child = WatchedNode::create();
        child->destroyed = &destroyed;
        child->setActionManager(&manager_);
        parent->addChild(child);  // the parent holds the only lasting reference
        // Drops the reference that create left in the pool, so the count of 1 checked below is the
        // parent's. Without this the removal would not destroy the node during the step, and the
        // test would miss the case it is about.
        AutoreleasePool::getInstance().clear();
        ASSERT_EQ(child->getReferenceCount(), 1u);
        // The cast gives both branches a common type; pointers to RemoveSelf and CallFunc do not
        // convert to each other.
        FiniteTimeAction* removal = viaRemoveSelf ? static_cast<FiniteTimeAction*>(RemoveSelf::create())
                                                  : CallFunc::create([&] { child->removeFromParent(); });
        child->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), removal, CallFunc::create([&] { ++after; })));
        child->runAction(RotateBy::create(1, 10));
        // One step of 1 s runs past the 0.1 s move, so the removal happens inside it, with a
        // callback left in the sequence and a rotation still queued on the same node.
        step(1.0f);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(after, 0);
        EXPECT_EQ(parent->getChildrenCount(), 0u);
        // A further step would touch the destroyed node if the manager still kept an entry for it.
        step(1.0f);
    }
}

TEST_F(ActionTest, CallbackChangingOtherTargets) {
    Node* a = make();
    Node* b = make();
    Node* c = make();
    a->runAction(CallFunc::create([&] {
        b->stopAllActions();
        c->runAction(MoveBy::create(1, Vec2(10, 0)));  // starts stepping next frame
        a->runAction(MoveBy::create(1, Vec2(10, 0)));
    }));
    b->runAction(MoveBy::create(1, Vec2(10, 0)));  // stepped after a's callback
    step(0.5f);
    // b comes after a in the step, so its move is stopped before it had a turn.
    EXPECT_EQ(b->getPositionX(), 10.0f);
    EXPECT_EQ(c->getPositionX(), 10.0f);
    EXPECT_EQ(a->getPositionX(), 10.0f);
    // The moves added to c and a during the first step get their first 0.5 s here: 10 + 5 = 15.
    step(0.5f);
    EXPECT_FLOAT_EQ(c->getPositionX(), 15.0f);
    EXPECT_FLOAT_EQ(a->getPositionX(), 15.0f);
}

TEST_F(ActionTest, CallbackRemovingALaterActionOfTheSameTarget) {
    Node* n = make();
    auto* later = MoveBy::create(1, Vec2(10, 0));
    n->runAction(CallFunc::create([&] { n->stopAction(later); }));
    n->runAction(later);
    n->runAction(RotateBy::create(1, 90));
    step(1.0f);
    // The move was removed ahead of its turn, so x stays at 10. The rotation behind it must still
    // get its full second, which would fail if the removal made the loop skip an entry.
    EXPECT_EQ(n->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(n->getRotation(), 90.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ClearingTheManagerStopsEverything) {
    Log& log = log_;
    Node* a = make();
    Node* b = make();
    a->runAction(RecordingAction::create(1, "a", &log));
    b->runAction(RecordingAction::create(1, "b", &log));
    manager_.removeAllActions();
    // No step is taken in this test: the starts come from runAction itself, and the stops show
    // that clearing the manager ends each action properly instead of just dropping it.
    EXPECT_EQ(log, (Log{"start a", "start b", "stop a", "stop b"}));
    EXPECT_EQ(a->getNumberOfRunningActions() + b->getNumberOfRunningActions(), 0u);
}
