/*
 * Exercises Node trees: draw order, transforms, opacity and colour, lookup, life cycle, and what
 * pausing, removal and destruction do to a node's callbacks, actions and listeners. Drawing is
 * tested with the visit() helper, which walks a tree once with its own renderer, while timers and
 * actions are driven by frame(). Many cases hinge on who holds the last reference: nodes from
 * create() have one in the autorelease pool until it is cleared, so tests retain what must outlive
 * that and empty the pool where a removal has to destroy at once.
 */
#include <cmath>

#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scheduler.h"
#include "tests/engine_scene/SceneTestSupport.h"

using eng::AffineTransform;
using eng::Node;
using eng::Vec2;

namespace {

// Draws a tree once without the director, so a test controls when each visit happens. The identity
// transform makes root's parent space the world.
void visit(Node* root) {
    eng::Renderer renderer;
    root->visit(&renderer, AffineTransform::identity(), 0);
}

// Compares with a fixed margin, since rotation and inversion leave small float errors that an
// exact match would reject.
void expectNear(const Vec2& actual, const Vec2& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

}  // namespace

using NodeTest = SceneTest;

TEST_F(NodeTest, DrawOrderFollowsZThenArrival) {
    std::vector<std::string> log;
    auto* parent = RecordingNode::create("P", &log);
    parent->retain();
    parent->addChild(RecordingNode::create("a0", &log), 0);
    parent->addChild(RecordingNode::create("b-1", &log), -1);
    parent->addChild(RecordingNode::create("c0", &log), 0);
    parent->addChild(RecordingNode::create("d2", &log), 2);
    parent->addChild(RecordingNode::create("e-1", &log), -1);
    auto* nested = RecordingNode::create("f1", &log);
    parent->addChild(nested, 1);
    // Negative z is judged within nested, not across the tree: f1.under is drawn before f1 itself
    // but still after P and c0.
    nested->addChild(RecordingNode::create("f1.under", &log), -3);
    nested->addChild(RecordingNode::create("f1.over", &log), 0);

    visit(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"b-1", "e-1", "P", "a0", "c0", "f1.under", "f1", "f1.over", "d2"}));

    // Re-setting a z-order moves the child behind the others of the same z.
    parent->getChildByName("a0")->setLocalZOrder(5);
    parent->getChildByName("a0")->setLocalZOrder(0);
    log.clear();
    visit(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"b-1", "e-1", "P", "c0", "a0", "f1.under", "f1", "f1.over", "d2"}));

    // Visiting again keeps the order (the sort is stable over equal z).
    log.clear();
    visit(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"b-1", "e-1", "P", "c0", "a0", "f1.under", "f1", "f1.over", "d2"}));

    // Invisible nodes skip their subtree.
    nested->setVisible(false);
    log.clear();
    visit(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"b-1", "e-1", "P", "c0", "a0", "d2"}));
    parent->release();
}

// Each row sets up a node and maps the point local into its parent. With size 20 × 10, a centre
// anchor and position (100, 50), the corner (0, 0) lands at 100 - 10 = 90 and 50 - 5 = 45; scaled
// by 2 and 3 it lands at 100 - 20 = 80 and 50 - 15 = 35.
struct TransformCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    eng::Size size;
    float scaleX, scaleY, rotation;
    bool ignoreAnchor;
    Vec2 local;
    Vec2 expectedInParent;
};

TEST_F(NodeTest, NodeToParentTransformTable) {
    // Scaling comes before rotation: (1, 0) scaled by 2 is (2, 0), and turned 90 degrees clockwise
    // it is (0, -2). The other order would give (0, -1). In the last row the node still turns
    // about its anchor at (5, 5), so 180 degrees take (0, 0) to (10, 10).
    const TransformCase cases[] = {
        {"anchor centre", {100, 50}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, false, {0, 0}, {90, 45}},
        {"anchor lands on position", {100, 50}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, false, {10, 5}, {100, 50}},
        {"scale about the anchor", {100, 50}, {0.5f, 0.5f}, {20, 10}, 2, 3, 0, false, {0, 0}, {80, 35}},
        {"rotation is clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, false, {1, 0}, {0, -1}},
        {"rotation about the anchor", {5, 5}, {0.5f, 0.5f}, {10, 10}, 1, 1, 90, false, {10, 5}, {5, 0}},
        {"scale then rotate", {0, 0}, {0, 0}, {0, 0}, 2, 1, 90, false, {1, 0}, {0, -2}},
        {"negative rotation", {0, 0}, {0, 0}, {0, 0}, 1, 1, -90, false, {1, 0}, {0, 1}},
        {"flip by negative scale", {10, 0}, {0, 0}, {0, 0}, -1, 1, 0, false, {3, 2}, {7, 2}},
        {"ignore anchor: origin at position", {100, 50}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, true, {0, 0}, {100, 50}},
        {"ignore anchor still rotates about it", {0, 0}, {0.5f, 0.5f}, {10, 10}, 1, 1, 180, true, {0, 0}, {10, 10}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectNear(node->getNodeToParentTransform().apply(c.local), c.expectedInParent);
        // No parent: the world is the parent's space.
        expectNear(node->convertToWorldSpace(c.local), c.expectedInParent);
        // The inverse is checked with the same numbers, so no row may use a scale of 0, which
        // cannot be undone.
        expectNear(node->convertToNodeSpace(c.expectedInParent), c.local);
    }
}

TEST_F(NodeTest, NestedTransformsAndRoundTrip) {
    Node* root = Node::create();
    root->setPosition(100, 100);
    root->setScale(2.0f);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setRotation(90);
    root->addChild(child);
    Node* grandChild = Node::create();
    grandChild->setContentSize({4, 4});
    grandChild->setAnchorPoint({0.5f, 0.5f});
    grandChild->setPosition(3, 0);
    // Uneven scale combined with rotation: an inverse that undid the two in the wrong order would
    // still pass with an even scale, but not here.
    grandChild->setScale(0.5f, 3.0f);
    grandChild->setRotation(30);
    child->addChild(grandChild);

    // (1, 0) in child → (0, -1) rotated → (10, -1) in root → (120, 98) in world.
    expectNear(child->convertToWorldSpace({1, 0}), {120, 98});
    expectNear(child->convertToNodeSpace({120, 98}), {1, 0});

    const Vec2 points[] = {{0, 0}, {1, 2}, {-7.5f, 3.25f}, {100, -40}};
    for (const Vec2& p : points) {
        // The margin is wider than the default because the points pass through three nodes and
        // back, and errors grow with scale and distance.
        expectNear(grandChild->convertToNodeSpace(grandChild->convertToWorldSpace(p)), p, 1e-3f);
        expectNear(grandChild->convertToWorldSpaceAR(grandChild->convertToNodeSpaceAR(p)), p, 1e-3f);
    }
    // AR: relative to the anchor, which sits at the node's position.
    expectNear(grandChild->convertToWorldSpaceAR({0, 0}), child->convertToWorldSpace({3, 0}));

    // What visit hands to draw equals the node-to-world transform.
    visit(root);
    // w is asked of the node directly, v was stored by the last visit. The two have to agree, or a
    // node would be drawn in one place and converted to another.
    const AffineTransform w = grandChild->getNodeToWorldTransform();
    const AffineTransform v = grandChild->getLastWorldTransform();
    EXPECT_NEAR(w.a, v.a, 1e-5f);
    EXPECT_NEAR(w.d, v.d, 1e-5f);
    EXPECT_NEAR(w.tx, v.tx, 1e-4f);
    EXPECT_NEAR(w.ty, v.ty, 1e-4f);

    // A move of the parent reaches the child's next visit.
    root->setPosition(0, 0);
    // Only root was changed, so the visit has to carry the new transform down to nodes whose own
    // settings are untouched. A stale stored one would still place grandChild as before.
    visit(root);
    expectNear(grandChild->getLastWorldTransform().apply({0, 0}), grandChild->convertToWorldSpace({0, 0}));
}

TEST_F(NodeTest, BoundingBoxInParentSpace) {
    Node* node = Node::create();
    node->setContentSize({20, 10});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 50);
    EXPECT_EQ(node->getBoundingBox(), eng::Rect(90, 45, 20, 10));
    // A quarter turn about the centre (100, 50) swaps the sides to 10 × 20, so the corner moves to
    // 100 - 5 = 95 and 50 - 10 = 40.
    node->setRotation(90);
    const eng::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 95, 1e-4f);
    EXPECT_NEAR(box.origin.y, 40, 1e-4f);
    EXPECT_NEAR(box.size.width, 10, 1e-4f);
    EXPECT_NEAR(box.size.height, 20, 1e-4f);
}

TEST_F(NodeTest, CascadingOpacityAndColour) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandChild = Node::create();
    parent->addChild(child);
    child->addChild(grandChild);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    child->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 × 128 / 255 = 64.25, kept as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    // The child does not cascade, so the grandchild keeps its own.
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 255);
    child->setCascadeOpacityEnabled(true);
    // Each level passes on its displayed value, not its own: 255 × 64 / 255 = 64. Switching the
    // cascade on takes effect without a visit.
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 64);

    // A child added later takes the displayed value at once.
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);

    // Turning cascading off gives children their own values back.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(late->getDisplayedOpacity(), 255);

    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 128, 0});
    child->setColor({128, 255, 255});
    // Each channel is multiplied on its own: 255 × 128 / 255 = 128, 128 × 255 / 255 = 128 and 0 ×
    // 255 / 255 = 0. The child's own colour stays as set.
    EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(128, 128, 0));
    EXPECT_EQ(child->getColor(), eng::Color3B(128, 255, 255));
}

TEST_F(NodeTest, LookupAndScene) {
    eng::Scene* scene = eng::Scene::create();
    Node* a = Node::create();
    scene->addChild(a, 0, 7);
    Node* b = Node::create();
    a->addChild(b, 0, std::string("bee"));
    EXPECT_EQ(scene->getChildByTag(7), a);
    EXPECT_EQ(a->getChildByName("bee"), b);
    // A lookup that finds nothing gives null, as does getScene() outside a scene, so callers have
    // to check the result.
    EXPECT_EQ(a->getChildByTag(99), nullptr);
    EXPECT_EQ(b->getScene(), scene);
    EXPECT_EQ(Node::create()->getScene(), nullptr);
    a->removeChildByName("bee");
    EXPECT_EQ(a->getChildrenCount(), 0u);
    scene->removeChildByTag(7);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTest, EnterExitAndCleanup) {
    std::vector<std::string> log;
    auto* parent = RecordingNode::create("P", &log);
    parent->logLifecycle = true;
    // The frames below empty the pool, which would otherwise destroy the parent, since no scene
    // holds it.
    parent->retain();
    auto* child = RecordingNode::create("C", &log);
    child->logLifecycle = true;
    parent->addChild(child);
    // Stands in for a running scene. The children are entered before the parent makes its own log
    // entry.
    parent->onEnter();
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"C.enter", "P.enter"}));

    // Adding to a running parent enters the child.
    auto* late = RecordingNode::create("L", &log);
    late->logLifecycle = true;
    parent->addChild(late);
    EXPECT_TRUE(late->isRunning());

    // Removal without cleanup keeps callbacks and actions (paused), so the node can move.
    int ticks = 0;
    late->schedule([&ticks](float) { ++ticks; }, "tick");
    late->runAction(eng::MoveBy::create(1.0f, {10, 0}));
    // Once late is out of the tree the parent's reference is gone, and the frame below empties the
    // pool; this reference keeps late and its paused timer alive.
    late->retain();
    late->removeFromParentAndCleanup(false);
    EXPECT_FALSE(late->isRunning());
    EXPECT_TRUE(late->isScheduled("tick"));
    EXPECT_EQ(late->getNumberOfRunningActions(), 1u);
    frame();
    EXPECT_EQ(ticks, 0);  // paused while out of the tree
    // Joining a running parent resumes what the removal had paused, with no new schedule or
    // runAction.
    parent->addChild(late);
    frame();
    EXPECT_EQ(ticks, 1);
    EXPECT_GT(late->getPositionX(), 0.0f);

    // With cleanup, both are gone.
    late->removeFromParentAndCleanup(true);
    EXPECT_FALSE(late->isScheduled("tick"));
    EXPECT_EQ(late->getNumberOfRunningActions(), 0u);
    late->release();

    log.clear();
    parent->onExit();
    EXPECT_FALSE(child->isRunning());
    // Each records after its base call, which exits the children first.
    EXPECT_EQ(log, (std::vector<std::string>{"C.exit", "P.exit"}));
    parent->release();
}

TEST_F(NodeTest, RemovalDuringVisitIsSafe) {
    std::vector<std::string> log;
    bool selfGone = false, siblingGone = false;
    auto* root = RecordingNode::create("root", &log);
    root->retain();
    auto* remover = RecordingNode::create("remover", &log, &selfGone);
    auto* sibling = RecordingNode::create("sibling", &log, &siblingGone);
    root->addChild(remover, 0);
    root->addChild(sibling, 1);
    remover->onDraw = [&] {
        // Removes the next sibling, itself and adds a newcomer while the parent is visited.
        root->removeChild(sibling, true);
        // Drops the last reference of the node whose callback is running. The visit has to hold
        // its own until the draw returns, or the closure would be destroyed while it executes.
        remover->removeFromParent();
        root->addChild(RecordingNode::create("newcomer", &log), 2);
        EXPECT_FALSE(selfGone);  // still alive until the visit lets go of it
    };
    eng::AutoreleasePool::getInstance().clear();  // the parent holds the only references
    visit(root);
    EXPECT_TRUE(selfGone);
    EXPECT_TRUE(siblingGone);
    // sibling and newcomer are both missing: the visit must skip a child removed before its turn,
    // and one added during the visit waits for the next.
    EXPECT_EQ(log, (std::vector<std::string>{"root", "remover"}));
    log.clear();
    visit(root);
    EXPECT_EQ(log, (std::vector<std::string>{"root", "newcomer"}));

    // Removing all children from inside a child's draw.
    root->getChildByName("newcomer")->retain();
    // The extra reference taken above lets clearer be released here after it has removed itself
    // from root.
    auto* clearer = static_cast<RecordingNode*>(root->getChildByName("newcomer"));
    clearer->onDraw = [root] { root->removeAllChildren(); };
    root->addChild(RecordingNode::create("after", &log), 3);
    log.clear();
    visit(root);
    EXPECT_EQ(log, (std::vector<std::string>{"root", "newcomer"}));
    EXPECT_EQ(root->getChildrenCount(), 0u);
    clearer->release();
    root->release();
}

TEST_F(NodeTest, RemovalDuringCallbacksIsSafe) {
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    frame();

    bool goneByTimer = false, goneByAction = false;
    std::vector<std::string> log;
    auto* byTimer = RecordingNode::create("t", &log, &goneByTimer);
    auto* byAction = RecordingNode::create("a", &log, &goneByAction);
    scene->addChild(byTimer);
    scene->addChild(byAction);
    int laterTicks = 0;
    Node* later = Node::create();
    scene->addChild(later);

    byTimer->schedule([byTimer](float) { byTimer->removeFromParent(); }, "bye");
    later->schedule([&laterTicks](float) { ++laterTicks; }, "count");
    // The move lasts 0 s, so the sequence reaches the call in the same frame and removes its
    // target while it is being stepped.
    byAction->runAction(eng::Sequence::create(eng::MoveBy::create(0.0f, {1, 0}),
                                              eng::CallFunc::create([byAction] { byAction->removeFromParent(); })));
    frame();
    EXPECT_TRUE(goneByTimer);
    EXPECT_TRUE(goneByAction);
    // The count shows that a callback removed during the pass does not make the scheduler skip or
    // repeat another one.
    EXPECT_EQ(laterTicks, 1);

    // A node's update removing a node scheduled after it: that one is not called again.
    struct Updater : Node {
        std::function<void()> onUpdate;
        void update(float) override { onUpdate(); }
    };
    auto* first = new Updater();
    auto* second = new Updater();
    bool secondRan = false;
    first->onUpdate = [&] { second->removeFromParent(); };
    second->onUpdate = [&] { secondRan = true; };
    scene->addChild(first);
    scene->addChild(second);
    first->release();
    second->release();
    // The order matters: first has to be updated before second for its removal to take effect in
    // the same frame.
    first->scheduleUpdate();
    second->scheduleUpdate();
    frame();
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(scene->getChildrenCount(), 2u);  // later and first
}

// A child whose destruction removes a later sibling from the dying parent (as a level body
// takes its joint nodes along): every child is released once, none is touched after it is freed.
TEST_F(NodeTest, AChildRemovingASiblingWhileTheParentIsDestroyedIsSafe) {
    struct TakesSiblingAlong : Node {
        Node* sibling = nullptr;
        // Runs while the parent is letting go of its children, so the list changes in the middle
        // of that work. sibling is a plain pointer that holds no reference, so the parent's own
        // reference has to keep it alive up to this call.
        ~TakesSiblingAlong() override { sibling->removeFromParent(); }
    };
    Node* parent = new Node();
    auto* taker = new TakesSiblingAlong();
    bool siblingGone = false, otherGone = false;
    auto* sibling = RecordingNode::create("s", nullptr, &siblingGone);
    auto* other = RecordingNode::create("o", nullptr, &otherGone);
    taker->sibling = sibling;
    parent->addChild(taker);
    taker->release();
    parent->addChild(sibling);
    parent->addChild(other);
    // Leaves the parent with the only references to sibling and other, so the release() below has
    // to free both.
    eng::AutoreleasePool::getInstance().clear();
    parent->release();
    EXPECT_TRUE(siblingGone);
    EXPECT_TRUE(otherGone);
}

TEST_F(NodeTest, DestructorDropsActionsCallbacksAndListeners) {
    eng::Director* director = eng::Director::getInstance();
    // Made with new rather than create(), so no pool reference delays the destructor: the single
    // release() below runs it at once.
    Node* node = new Node();
    node->schedule([](float) {}, 1.0f, "k");
    node->scheduleUpdate();
    node->runAction(eng::RepeatForever::create(eng::MoveBy::create(1.0f, {1, 0})));
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    // Used after the node is freed, but only as a key to look up in the scheduler; it must not be
    // turned back into a node.
    const void* address = node;
    EXPECT_EQ(director->getEventDispatcher()->getListenerCount(), 1u);
    node->release();
    EXPECT_FALSE(director->getScheduler()->isScheduled("k", address));
    EXPECT_FALSE(director->getScheduler()->isUpdateScheduled(address));
    EXPECT_EQ(director->getEventDispatcher()->getListenerCount(), 0u);
    frame();  // the action manager must not step the dead node's action
}

TEST_F(NodeTest, PauseStopsCallbacksActionsAndListenersTogether) {
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    frame();
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0, touches = 0;
    node->schedule([&ticks](float) { ++ticks; }, "tick");
    node->runAction(eng::MoveBy::create(1.0f, {60, 0}));
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](eng::Touch*, eng::Event*) {
        ++touches;
        return false;
    };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    // Sends a fresh Began on each call. The listener returns false, so no touch stays claimed from
    // one call to the next.
    auto touch = [node] {
        eng::Touch t(1, {0, 0});
        eng::EventTouch event(eng::EventTouch::EventCode::Began, {&t});
        node->getEventDispatcher()->dispatchEvent(&event);
    };

    node->pause();
    EXPECT_TRUE(node->isPaused());
    frame();
    touch();
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(touches, 0);

    node->resume();
    frame();
    touch();
    EXPECT_EQ(ticks, 1);
    // 60 points in 1 s is 1 point in a frame of 1/60 s. The frame spent paused is not made up for,
    // or the node would be at 2.
    EXPECT_NEAR(node->getPositionX(), 1.0f, 1e-3f);
    EXPECT_EQ(touches, 1);
}
