/*
 * Sends touches, keys and named events through the director's EventDispatcher and checks who is
 * called, and in what order. The fixture first gets a scene running, because listeners tied to a
 * node hear nothing unless that node is running. Its helpers build listeners that write to a
 * shared log and send a touch that lives only for the dispatch. Some tests change the set of
 * listeners from inside a callback, which the dispatcher has to survive without calling removed
 * listeners or losing the rest.
 */
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "tests/engine_scene/SceneTestSupport.h"

using eng::Event;
using eng::EventListenerTouchOneByOne;
using eng::EventTouch;
using eng::Node;
using eng::Touch;
using Code = eng::EventTouch::EventCode;

namespace {

class EventDispatcherTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        // Makes the scene the running one. Until a frame has passed, nodes added to it would not
        // be entered and their listeners would stay silent.
        frame();
        dispatcher = eng::Director::getInstance()->getEventDispatcher();
    }

    // A one-by-one listener on node that logs "<name>.<phase>" and claims when told to.
    EventListenerTouchOneByOne* touchListener(const std::string& name, bool claims, bool swallows) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // name is copied into the callback, since the string passed in may be a temporary that is
        // gone by the first touch. The return value decides whether the later phases of the touch
        // reach this listener.
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log.push_back(name + ".began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
        return l;
    }

    Node* child(int z = 0) {
        Node* n = Node::create();
        scene->addChild(n, z);
        return n;
    }

    // The touch and the event are locals, which works because the dispatch is finished when
    // dispatchEvent() returns. Moves and ends must use the id of their Began, as claims are kept
    // by touch id.
    void touch(Code code, int id = 1) {
        Touch t(id, {10, 10});
        EventTouch event(code, {&t});
        dispatcher->dispatchEvent(&event);
    }

    // Not owned: the director keeps the scene alive while it runs.
    eng::Scene* scene = nullptr;
    eng::EventDispatcher* dispatcher = nullptr;
    std::vector<std::string> log;
};

}  // namespace

// Every listener declines, so each Began passes through the whole list. Negative priorities come
// first, then the nodes from front to back, then the positive priorities; within each fixed group
// the lower number goes first.
TEST_F(EventDispatcherTest, FrontMostNodeFirstAndFixedPriorities) {
    Node* back = child(0);
    Node* front = child(0);   // same z, arrived later: drawn later, so in front
    Node* top = child(5);
    Node* underTop = Node::create();
    top->addChild(underTop, -1);  // drawn before its parent
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("back", false, false), back);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("top", false, false), top);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("front", false, false), front);
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("underTop", false, false), underTop);
    dispatcher->addEventListenerWithFixedPriority(touchListener("fixed+1", false, false), 1);
    dispatcher->addEventListenerWithFixedPriority(touchListener("fixed-1", false, false), -1);
    dispatcher->addEventListenerWithFixedPriority(touchListener("fixed-2", false, false), -2);
    dispatcher->addEventListenerWithFixedPriority(touchListener("fixed+7", false, false), 7);
    touch(Code::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-2.began", "fixed-1.began", "top.began", "underTop.began",
                                             "front.began", "back.began", "fixed+1.began", "fixed+7.began"}));
    // Reordering the scene changes who is in front.
    back->setLocalZOrder(10);
    log.clear();
    touch(Code::Began, 2);
    // Indices 0 and 1 are the two negative priorities, so index 2 is the front-most node. With z
    // 10, back now lies above top at 5.
    EXPECT_EQ(log[2], "back.began");
}

TEST_F(EventDispatcherTest, ClaimingAndSwallowing) {
    // Claiming and swallowing are separate: swallowing keeps a touch from the listeners behind,
    // but only if the listener also claims it. In the third case the front has swallowing on and
    // declines, so back still gets the whole touch.
    struct Case {
        const char* name;
        bool frontClaims, frontSwallows, backClaims;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"swallowed by the front", true, true, true, {"front.began", "front.moved", "front.ended"}},
        {"claimed by both", true, false, true,
         {"front.began", "back.began", "front.moved", "back.moved", "front.ended", "back.ended"}},
        {"front declines", false, true, true, {"front.began", "back.began", "back.moved", "back.ended"}},
        {"nobody claims", false, false, false, {"front.began", "back.began"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The nodes of earlier cases stay in the scene; without their listeners they no longer
        // affect the log.
        dispatcher->removeAllEventListeners();
        log.clear();
        Node* back = child();
        Node* front = child();
        dispatcher->addEventListenerWithSceneGraphPriority(touchListener("front", c.frontClaims, c.frontSwallows), front);
        dispatcher->addEventListenerWithSceneGraphPriority(touchListener("back", c.backClaims, false), back);
        touch(Code::Began);
        touch(Code::Moved);
        touch(Code::Ended);
        touch(Code::Moved);  // after the end nobody holds the touch
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(EventDispatcherTest, AllAtOnceGetsWhatWasNotSwallowed) {
    std::vector<int> seen;
    auto* all = eng::EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) seen.push_back(t->getID());
    };
    dispatcher->addEventListenerWithSceneGraphPriority(all, child());
    // Swallows touch 3 only; claims touch 2 without swallowing it.
    auto* swallower = EventListenerTouchOneByOne::create();
    swallower->setSwallowTouches(true);
    swallower->onTouchBegan = [](Touch* t, Event*) { return t->getID() == 3; };
    dispatcher->addEventListenerWithFixedPriority(swallower, -1);
    auto* sharer = EventListenerTouchOneByOne::create();
    // sharer runs before swallower, at -2 against -1, and does not swallow unless told to, so
    // touch 2 is both claimed here and passed on.
    sharer->onTouchBegan = [](Touch* t, Event*) { return t->getID() == 2; };
    dispatcher->addEventListenerWithFixedPriority(sharer, -2);

    Touch t1(1, {0, 0}), t2(2, {5, 5}), t3(3, {1, 1});
    EventTouch event(Code::Began, {&t3, &t2, &t1});
    dispatcher->dispatchEvent(&event);
    // Touch 3 is taken out and the others keep the order of the event: {3, 2, 1} becomes {2, 1}.
    EXPECT_EQ(seen, (std::vector<int>{2, 1}));
    EXPECT_TRUE(swallower->hasClaimed(3));
    EXPECT_TRUE(sharer->hasClaimed(2));
    EXPECT_FALSE(sharer->hasClaimed(1));
}

TEST_F(EventDispatcherTest, NodeStateGatesListeners) {
    Node* node = child();
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("n", true, true), node);
    node->pause();
    touch(Code::Began);
    EXPECT_TRUE(log.empty());
    node->resume();
    touch(Code::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"n.began"}));

    // Out of the tree: not running, so no events; back in, events again.
    node->retain();
    // Removal without cleanup leaves the listener registered but silent, so adding the node back
    // is enough to hear touches again.
    node->removeFromParentAndCleanup(false);
    log.clear();
    touch(Code::Began);
    EXPECT_TRUE(log.empty());
    scene->addChild(node);
    touch(Code::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"n.began"}));

    // A node that dies takes its listener with it.
    node->removeFromParent();
    node->release();
    eng::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(dispatcher->getListenerCount(), 0u);

    // A node created but never added does not receive.
    Node* loose = Node::create();
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("loose", true, true), loose);
    log.clear();
    touch(Code::Began);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, AddingAndRemovingDuringDispatch) {
    Node* a = child();
    Node* b = child();  // in front of a
    auto* la = touchListener("a", false, false);
    auto* added = touchListener("added", false, false);
    auto* lb = EventListenerTouchOneByOne::create();
    lb->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("b.began");
        dispatcher->removeEventListener(la);                  // a is next: not called
        dispatcher->addEventListenerWithFixedPriority(added, -5);  // only from the next event
        dispatcher->removeEventListener(lb);                  // itself, while running
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(la, a);
    dispatcher->addEventListenerWithSceneGraphPriority(lb, b);
    touch(Code::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"b.began"}));
    log.clear();
    touch(Code::Began, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"added.began"}));
    // The removed listeners are really gone, not just skipped; only added is left.
    EXPECT_EQ(dispatcher->getListenerCount(), 1u);

    // A listener whose node dies inside its own callback.
    dispatcher->removeAllEventListeners();
    log.clear();
    Node* doomed = child();
    auto* killer = EventListenerTouchOneByOne::create();
    killer->onTouchBegan = [&, doomed](Touch*, Event*) {
        log.push_back("doomed.began");
        // Destroys the node, and its listener with it, while that listener's callback is running.
        // The dispatcher has to keep the listener alive until the call returns, or the closure
        // would be freed while it executes.
        doomed->removeFromParent();
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(killer, doomed);
    dispatcher->addEventListenerWithFixedPriority(touchListener("after", false, false), 1);
    eng::AutoreleasePool::getInstance().clear();  // the scene holds doomed's only reference
    touch(Code::Began, 3);
    // The true returned by the dying listener is a claim without swallowing, so the touch still
    // reaches the positive priority behind it.
    EXPECT_EQ(log, (std::vector<std::string>{"doomed.began", "after.began"}));
    EXPECT_EQ(dispatcher->getListenerCount(), 1u);
}

// A listener taken off and put back inside one dispatch (a handler switching itself off
// and on) stays registered once: one call per later event, gone after one removal.
TEST_F(EventDispatcherTest, RemovedAndReaddedDuringDispatchIsHeldOnce) {
    int calls = 0;
    // Declared before create() because the callback refers to self. It captures the variable, not
    // its value, and so sees the pointer assigned afterwards.
    eng::EventListenerCustom* self = nullptr;
    self = eng::EventListenerCustom::create("tick", [&](eng::EventCustom*) {
        if (++calls == 1) {
            dispatcher->removeEventListener(self);
            dispatcher->addEventListenerWithFixedPriority(self, 1);
        }
    });
    dispatcher->addEventListenerWithFixedPriority(self, 1);
    dispatcher->dispatchCustomEvent("tick");
    ASSERT_EQ(calls, 1);
    // The removal and the new registration have to cancel out. If the listener were listed twice,
    // the next event would raise calls to 3 instead of 2.
    EXPECT_EQ(dispatcher->getListenerCount(), 1u);
    dispatcher->dispatchCustomEvent("tick");
    EXPECT_EQ(calls, 2);

    dispatcher->removeEventListener(self);
    dispatcher->dispatchCustomEvent("tick");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(dispatcher->getListenerCount(), 0u);
}

TEST_F(EventDispatcherTest, KeyCodesAndKeyboardListeners) {
    using Key = eng::EventKeyboard::KeyCode;
    // Pins Home to 21 and checks that Back shares its code with neither Home nor Escape; a handler
    // could not tell the keys apart otherwise.
    EXPECT_EQ(static_cast<int>(Key::Home), 21);
    EXPECT_NE(Key::Back, Key::Escape);
    EXPECT_NE(static_cast<int>(Key::Back), 21);

    std::vector<std::pair<int, bool>> seen;
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [&](Key k, Event*) { seen.push_back({static_cast<int>(k), true}); };
    keys->onKeyReleased = [&](Key k, Event*) { seen.push_back({static_cast<int>(k), false}); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, child());
    eng::EventKeyboard press(Key::Back, true), release(Key::Back, false), home(Key::Home, false);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);
    dispatcher->dispatchEvent(&home);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{
                        {static_cast<int>(Key::Back), true}, {static_cast<int>(Key::Back), false}, {21, false}}));
}

TEST_F(EventDispatcherTest, CustomEventsAndDisabling) {
    void* got = nullptr;
    int calls = 0, stoppedCalls = 0;
    int payload = 42;
    dispatcher->addCustomEventListener("coins", [&](eng::EventCustom* e) {
        got = e->getUserData();
        ++calls;
        // Keeps the second coins listener from being called: both listen for the same name, and
        // the one added first runs first.
        e->stopPropagation();
    });
    dispatcher->addCustomEventListener("coins", [&](eng::EventCustom*) { ++stoppedCalls; });
    dispatcher->addCustomEventListener("other", [&](eng::EventCustom*) { ++calls; });
    dispatcher->dispatchCustomEvent("coins", &payload);
    EXPECT_EQ(got, &payload);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stoppedCalls, 0);

    // Events sent while disabled are dropped, not saved up: calls is still 1 after this one and
    // rises only to 2 at the later check, through other.
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent("coins");
    EXPECT_EQ(calls, 1);
    dispatcher->setEnabled(true);

    // Removes both coins listeners by name and leaves other in place.
    dispatcher->removeCustomEventListeners("coins");
    dispatcher->dispatchCustomEvent("coins");
    dispatcher->dispatchCustomEvent("other");
    EXPECT_EQ(calls, 2);

    // A listener can be registered only once.
    auto* l = eng::EventListenerCustom::create("x", [&](eng::EventCustom*) { ++calls; });
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    // The second call adds no second entry, so one event adds one call, from 2 to 3.
    dispatcher->addEventListenerWithFixedPriority(l, 2);
    dispatcher->dispatchCustomEvent("x");
    EXPECT_EQ(calls, 3);
}
