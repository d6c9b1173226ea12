// Desktop input reaches the game as touches: the driving keys and pad controls hold virtual
// fingers where the game's touch rules expect them, and only the back key arrives as a key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/DesktopInput.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"

namespace {

// Puts a DesktopInput in front of the director's dispatcher and writes down what comes out the
// other side. A test calls send or input.apply, the input turns the event into touches or key
// events, and the two listeners registered in SetUp append one line each time to seen. Tests
// compare that list, so the order of arrivals counts as well as their content.
class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        auto* touches = eng::EventListenerTouchAllAtOnce::create();
        auto log = [this](const char* what) {
            // Captures what by value: it points to a string literal, so it is still good when the
            // listener runs long after log has returned.
            return [this, what](const std::vector<eng::Touch*>& list, eng::Event*) {
                for (eng::Touch* t : list) {
                    const eng::Vec2 at = t->getLocation();
                    // A touch is reduced to its id and a quarter of the screen, split at y 667 and
                    // x 375, so that tests do not depend on the exact spot a virtual finger takes.
                    // A touch at (700, 100) reads as low-right.
                    seen.push_back(std::string(what) + " " + std::to_string(t->getID()) + " " +
                                   (at.y < 667 ? "low" : "high") + (at.x < 375 ? "-left" : "-right"));
                }
            };
        };
        touches->onTouchesBegan = log("began");
        touches->onTouchesMoved = log("moved");
        touches->onTouchesEnded = log("ended");
        dispatcher()->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](eng::EventKeyboard::KeyCode code, eng::Event*) {
            seen.push_back("key down " + std::to_string(static_cast<int>(code)));
        };
        keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event*) {
            seen.push_back("key up " + std::to_string(static_cast<int>(code)));
        };
        dispatcher()->addEventListenerWithFixedPriority(keys, 1);
    }
    void TearDown() override {
        // The listeners hold lambdas that point to this fixture, so they have to come off before
        // it is destroyed.
        dispatcher()->removeAllEventListeners();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }
    static eng::EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }
    // The axis tests pass false for down and leave the event marked Up; there the value alone
    // decides whether a finger goes down or lifts.
    void send(InputEvent::Kind kind, const std::string& name, bool down, float value = 0.0f) {
        InputEvent e;
        e.kind = kind;
        e.name = name;
        e.phase = down ? InputEvent::Phase::Down : InputEvent::Phase::Up;
        e.value = value;
        input.apply(e, nullptr);
    }
    DesktopInput input;
    std::vector<std::string> seen;
};

// Built with the same cast the key listeners use, so the expected lines stay right if the enum's
// numbering changes.
const std::string kBack = std::to_string(static_cast<int>(eng::EventKeyboard::KeyCode::Back));

TEST_F(DesktopInputTest, DrivingKeysHoldFingersWhereTheTouchRulesWantThem) {
    struct Case {
        std::vector<std::pair<std::string, bool>> keys;
        std::vector<std::string> expected;
    };
    // Each control has finger ids of its own: 1001 steers left, 1003 steers right, 1005 is the one
    // in the upper half, and nitro takes the pair 1007 and 1008. Fingers of different controls can
    // therefore be down together without being mistaken for each other.
    const Case cases[] = {
        {{{"left", true}, {"left", false}}, {"began 1001 low-left", "ended 1001 low-left"}},
        {{{"d", true}, {"d", false}}, {"began 1003 low-right", "ended 1003 low-right"}},
        {{{"s", true}, {"s", false}}, {"began 1005 high-right", "ended 1005 high-right"}},
        // Two fingers in the lower half: nitro.
        {{{"space", true}, {"space", false}},
         {"began 1007 low-left", "began 1008 low-right", "ended 1007 low-left", "ended 1008 low-right"}},
        // Two keys for one control: one finger, lifted with the last key.
        {{{"a", true}, {"left", true}, {"a", false}, {"left", false}}, {"began 1001 low-left", "ended 1001 low-left"}},
        {{{"escape", true}, {"escape", false}, {"backspace", true}, {"backspace", false}},
         {"key down " + kBack, "key up " + kBack, "key down " + kBack, "key up " + kBack}},
        // Keys without a meaning here never reach the game.
        {{{"q", true}, {"q", false}, {"return", true}}, {}},
    };
    // One DesktopInput serves all the cases, so a case must release the controls it presses or the
    // next one starts with them held. The last case leaves return down, which holds no finger.
    for (const Case& c : cases) {
        seen.clear();
        for (const auto& key : c.keys) send(InputEvent::Kind::Key, key.first, key.second);
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(DesktopInputTest, PadButtonsAndStickMapLikeTheKeys) {
    send(InputEvent::Kind::Pad, "a", true);
    send(InputEvent::Kind::Pad, "b", true);
    send(InputEvent::Kind::Pad, "start", true);
    send(InputEvent::Kind::Pad, "start", false);
    send(InputEvent::Kind::Axis, "leftx", false, -0.8f);
    send(InputEvent::Kind::Axis, "leftx", false, -0.9f);  // still left: nothing new
    send(InputEvent::Kind::Axis, "leftx", false, 0.9f);   // across: left lifts, right goes down
    EXPECT_EQ(seen, (std::vector<std::string>{"began 1007 low-left", "began 1008 low-right", "began 1005 high-right",
                                              "key down " + kBack, "key up " + kBack, "began 1001 low-left",
                                              "ended 1001 low-left", "began 1003 low-right"}));
    seen.clear();
    // The pad goes away: whatever it held is let go.
    input.releasePad(nullptr);
    // Four fingers are still down at this point: 1007 and 1008 from button a, 1005 from button b
    // and 1003 from the stick. 1001 was lifted when the stick crossed over, so it is not ended
    // twice.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_FALSE(input.isHeld(DesktopInput::Control::Nitro));
    EXPECT_FALSE(input.isHeld(DesktopInput::Control::SteerRight));
}

TEST_F(DesktopInputTest, TouchesPassThroughOnlyInOrder) {
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.id = 4;
    e.x = 700.004f;
    e.y = 100;
    e.phase = InputEvent::Phase::Move;  // never began: dropped
    input.apply(e, nullptr);
    e.phase = InputEvent::Phase::Down;
    input.apply(e, nullptr);
    input.apply(e, nullptr);  // already down: dropped
    eng::Vec2 at;
    ASSERT_TRUE(input.touchLocation(4, at));
    // The float comparison allows only a few units in the last place, about 0.0002 at this size,
    // so an unrounded 700.004 would fail it.
    EXPECT_FLOAT_EQ(at.x, 700.0f);  // kept to the text form's precision
    e.phase = InputEvent::Phase::Up;
    input.apply(e, nullptr);
    EXPECT_FALSE(input.touchLocation(4, at));
    // Just two lines: neither the early move nor the repeated down left a trace, and the touch
    // keeps its own id 4 instead of getting one from the virtual fingers.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 4 low-right", "ended 4 low-right"}));
}

TEST_F(DesktopInputTest, EveryEventReachesTheRecorderFirst) {
    std::vector<std::string> recorded;
    input.setRecorder([&](const InputEvent& e) { recorded.push_back(InputScript::format(e)); });
    send(InputEvent::Kind::Key, "w", true);
    send(InputEvent::Kind::Key, "q", true);
    // The recorder gets the raw key names, not the touches made from them, and q is recorded
    // although it does nothing in the game. The leading 0 is the frame, which send leaves at its
    // default.
    EXPECT_EQ(recorded, (std::vector<std::string>{"0 key w down", "0 key q down"}));
}

}  // namespace
