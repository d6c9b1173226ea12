// The desktop host's GL window, offscreen: letterboxing the design, and what window events
// become (touches in design points, the back key, background/foreground, quitting).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "tests/CountingApp.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/platform/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

using namespace eng;

namespace {

// Checks the letterbox arithmetic on its own, then drives an offscreen 300 × 300 window with
// queued SDL events. Pushing an event only queues it; pollEvents turns the queue into touches,
// keys and application calls, so each expectation comes after a poll. Listeners write what they
// receive into a list of strings, which also checks the order. The 150 × 300 design leaves a
// 75-pixel bar on each side, and the expected touch positions follow from that. The Director is
// shared by the tests, so it is reset before and after each one.
TEST(DesktopLetterboxTest, FitsTheDesignCentred) {
    // The design is scaled by the smaller of the two ratios and the leftover split evenly, with
    // fractions dropped. For 1000 × 500 the scale is 500 / 1334 = 0.375, so the width is 281 and
    // the left bar (1000 - 281) / 2 = 359. An empty design takes the whole window.
    struct Case {
        int w, h;
        Size design;
        Rect expected;
    } cases[] = {
        {450, 800, Size(751, 1334), Rect(0, 0, 450, 799)},
        {1000, 500, Size(750, 1334), Rect(359, 0, 281, 500)},
        {100, 100, Size(200, 100), Rect(0, 25, 100, 50)},
        {800, 450, Size(), Rect(0, 0, 800, 450)},
        {300, 300, Size(150, 300), Rect(75, 0, 150, 300)},
    };
    for (const Case& c : cases) {
        const Rect r = DesktopWindow::letterbox(c.w, c.h, c.design);
        EXPECT_EQ(r, c.expected) << c.w << "x" << c.h << " -> " << r.origin.x << "," << r.origin.y << " "
                                 << r.size.width << "x" << r.size.height;
    }
}

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before the window opens, since SDL picks its video driver when video
        // starts. The 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Director::getInstance()->reset();
        ASSERT_TRUE(window_.open(true, 300, 300)) << "no offscreen GL: " << window_.error();
        // What a level does: a narrow design stretched to the frame.
        Director::getInstance()->getView()->setDesignResolutionSize(150, 300, ResolutionPolicy::EXACT_FIT);
        // Comes after the design size is set, because the area is worked out from it.
        window_.updateLayout();
        // Opening a window raises events of its own. Pumping brings them into the queue and
        // flushing drops them, so a test's first poll sees just what the test pushed.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The window is a member and is destroyed after this has run, so it still exists while the
    // scenes and pooled objects go.
    void TearDown() override {
        Director::getInstance()->reset();
        AutoreleasePool::getInstance().clear();
    }
    // SDL copies the event into its queue, so the address of a parameter is enough.
    static void push(SDL_Event event) { SDL_PushEvent(&event); }
    // Motion and button events keep their position in different members of the union. The motion's
    // button state stays zero, so a drag has to be recognised by the press that came before it.
    static SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        return e;
    }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    DesktopWindow window_;
    CountingApp app_;
};

TEST_F(DesktopWindowTest, DesignIsLetterboxedWithBlackBars) {
    EXPECT_EQ(window_.getArea(), Rect(75, 0, 150, 300));
    Scene* scene = Scene::create();
    // The layer is exactly as large as the design, so its edges in the capture are the edges of
    // the letterbox.
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 150, 300));
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(1.0f / 60.0f);
    window_.present(true);
    int w = 0, h = 0;
    const std::vector<uint8_t>& rgba = window_.getCapture(w, h);
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 300);
    // Four bytes a pixel, top row first. Red alone is enough to tell the white layer from the
    // black bars.
    auto red = [&](int x, int yFromTop) { return rgba[(static_cast<size_t>(yFromTop) * w + x) * 4]; };
    // The first, middle and last rows show that the bars run the full height. The design covers
    // columns 75 to 224.
    for (int y : {0, 150, 299}) {
        EXPECT_EQ(red(74, y), 0) << "left bar, row " << y;
        EXPECT_EQ(red(75, y), 255) << "design, row " << y;
        EXPECT_EQ(red(224, y), 255);
        EXPECT_EQ(red(225, y), 0) << "right bar, row " << y;
    }
    // The layer is the one draw; the bars add none.
    EXPECT_EQ(window_.getLastDrawCalls(), 1u);
}

TEST_F(DesktopWindowTest, MouseIsOneTouchInDesignPoints) {
    std::vector<std::string> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    auto record = [&seen](const char* what, Touch* t) {
        seen.push_back(std::string(what) + " " + std::to_string(t->getID()) + " " +
                       std::to_string(static_cast<int>(t->getLocation().x)) + "," +
                       std::to_string(static_cast<int>(t->getLocation().y)));
    };
    listener->onTouchBegan = [&](Touch* t, Event*) {
        record("began", t);
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { record("moved", t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { record("ended", t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    push(mouse(SDL_MOUSEMOTION, 100, 100));  // no button down: nothing
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 150));  // on the bar: nothing
    // The press at x = 10 started no touch, so its release must not end one.
    push(mouse(SDL_MOUSEBUTTONUP, 10, 150));
    push(mouse(SDL_MOUSEBUTTONDOWN, 150, 150));
    push(mouse(SDL_MOUSEMOTION, 160, 100));
    push(mouse(SDL_MOUSEBUTTONUP, 160, 100));
    window_.pollEvents(&app_);
    // The bar's 75 pixels come off x, and y is counted from the bottom: (160, 100) becomes 160 -
    // 75 = 85 and 300 - 100 = 200.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0 75,150", "moved 0 85,200", "ended 0 85,200"}));
}

TEST_F(DesktopWindowTest, TheFirstPadPluggedInDrivesLikeTheKeys) {
    std::vector<std::string> seen;
    auto* touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [&](const std::vector<Touch*>& list, Event*) {
        for (Touch* t : list) seen.push_back("began " + std::to_string(t->getID()));
    };
    touches->onTouchesEnded = [&](const std::vector<Touch*>& list, Event*) {
        for (Touch* t : list) seen.push_back("ended " + std::to_string(t->getID()));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
    // The offscreen window never has the focus, and SDL keeps a pad's presses from windows
    // without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_TRUE(window_.usePads()) << SDL_GetError();
    // A virtual pad, plugged in while the window runs.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // The test needs its own handle on the pad to set its buttons and axes.
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_TRUE(stick);
    // The pad is taken up when its arrival is polled, so this goes before any button is pressed.
    window_.pollEvents(&app_);
    ASSERT_TRUE(window_.hasPad());
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    // Values set on a virtual pad become events only at this update, so it has to run before the
    // poll.
    SDL_JoystickUpdate();
    window_.pollEvents(&app_);
    EXPECT_EQ(seen, (std::vector<std::string>{"began 1007", "began 1008"})) << "A: nitro, two fingers";
    seen.clear();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32000);
    SDL_JoystickUpdate();
    window_.pollEvents(&app_);
    // A is still held here and must not begin its touches again.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 1001"})) << "stick left: steer left";
    seen.clear();
    // Unplugged: what it held is let go.
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    window_.pollEvents(&app_);
    EXPECT_FALSE(window_.hasPad());
    // Two touches from A and one from the stick; the order of release is left open.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(DesktopWindowTest, EscapeAndBackspaceAreTheBackKey) {
    std::vector<std::string> seen;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
        seen.push_back("down " + std::to_string(static_cast<int>(code)));
    };
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        seen.push_back("up " + std::to_string(static_cast<int>(code)));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYUP, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_a));  // any other key would act as back in the game: kept out
    push(key(SDL_KEYUP, SDLK_a));
    // A release with no press before it is still passed on, which gives the second "up" below.
    push(key(SDL_KEYUP, SDLK_BACKSPACE));
    window_.pollEvents(&app_);
    const int back = static_cast<int>(EventKeyboard::KeyCode::Back);
    EXPECT_EQ(seen, (std::vector<std::string>{"down " + std::to_string(back), "up " + std::to_string(back),
                                              "up " + std::to_string(back)}));
}

TEST_F(DesktopWindowTest, MinimiseIsBackgroundRestoreIsForegroundCloseEnds) {
    push(windowEvent(SDL_WINDOWEVENT_RESTORED));  // not minimised: nothing
    push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    // A repeated minimise must not send the game to the background twice.
    push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    window_.pollEvents(&app_);
    EXPECT_EQ(app_.background, 1);
    EXPECT_EQ(app_.foreground, 0);
    push(windowEvent(SDL_WINDOWEVENT_RESTORED));
    window_.pollEvents(&app_);
    // Exactly one, so the restore pushed before the first minimise did not count.
    EXPECT_EQ(app_.foreground, 1);
    EXPECT_FALSE(Director::getInstance()->isEnding());
    push(windowEvent(SDL_WINDOWEVENT_CLOSE));
    window_.pollEvents(&app_);
    EXPECT_TRUE(Director::getInstance()->isEnding());
}

}  // namespace
