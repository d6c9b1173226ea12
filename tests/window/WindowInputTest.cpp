// The desktop window on a real X display (window_test.py starts Xvfb and runs this with
// DISPLAY set): input that xdotool makes the X server send, not events pushed into SDL,
// becomes touches in design points and the back key; a resize moves the letterbox;
// minimise and restore become background and foreground.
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
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/platform/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

// Last: it brings in Xlib, whose macros (None, KeyPress...) clash with engine names.
#include <SDL2/SDL_syswm.h>

using namespace eng;

namespace {

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run through window_test.py, which starts Xvfb";
        Director::getInstance()->reset();
        ASSERT_TRUE(window_.open(false, 300, 300)) << window_.error();
        ASSERT_FALSE(window_.isOffscreen());
        ASSERT_EQ(window_.describe().rfind("gles x11", 0), 0u) << window_.describe();
        // A narrow design stretched to the frame, as a level sets it.
        Director::getInstance()->getView()->setDesignResolutionSize(150, 300, ResolutionPolicy::EXACT_FIT);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 150, 300));
        Director::getInstance()->runWithScene(scene);
        frames(10);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info)) << SDL_GetError();
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        windowId_ = std::to_string(static_cast<unsigned long>(info.info.x11.window));
    }
    void TearDown() override {
        Director::getInstance()->reset();
        AutoreleasePool::getInstance().clear();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            window_.pollEvents(&app_);
            window_.updateLayout();
            Director::getInstance()->mainLoop(1.0f / 60.0f);
            window_.present(true);
            SDL_Delay(10);
        }
    }
    // A command line where "%W" stands for our window.
    void x11(std::string command) {
        for (size_t at = command.find("%W"); at != std::string::npos; at = command.find("%W"))
            command.replace(at, 2, windowId_);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void xdotool(const std::string& commands) { x11("xdotool " + commands); }
    // Frames until done() holds, 10 s at most (the X server may be busy).
    template <typename Done>
    void runUntil(Done done) {
        const Uint32 start = SDL_GetTicks();
        while (!done() && SDL_GetTicks() - start < 10000) frames(1);
    }

    DesktopWindow window_;
    CountingApp app_;
    std::string windowId_;
};

std::string describe(const char* what, Touch* t) {
    return std::string(what) + " " + std::to_string(t->getID()) + " " +
           std::to_string(static_cast<int>(t->getLocation().x)) + "," +
           std::to_string(static_cast<int>(t->getLocation().y));
}

TEST_F(WindowInputTest, MouseIsOneTouchInDesignPoints) {
    std::vector<std::string> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(describe("began", t));
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { seen.push_back(describe("moved", t)); };
    listener->onTouchEnded = [&](Touch* t, Event*) { seen.push_back(describe("ended", t)); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // A click on the left bar is no touch; then a drag inside the design (75..225 across).
    xdotool("mousemove --window %W 10 150 click 1 mousemove --window %W 150 150 mousedown 1 "
            "mousemove --window %W 160 100 mouseup 1");
    runUntil([&] { return !seen.empty() && seen.back().rfind("ended", 0) == 0; });
    ASSERT_GE(seen.size(), 3u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.front(), "began 0 75,150");
    EXPECT_EQ(seen[1].rfind("moved 0 ", 0), 0u) << seen[1];
    EXPECT_EQ(seen.back(), "ended 0 85,200");
}

TEST_F(WindowInputTest, EscapeAndBackspaceAreTheBackKey) {
    std::vector<std::string> seen;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
        seen.push_back("down " + std::to_string(static_cast<int>(code)));
    };
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        seen.push_back("up " + std::to_string(static_cast<int>(code)));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // Without a window manager the keyboard follows the pointer.
    xdotool("mousemove --window %W 150 150 key Escape key a key BackSpace");
    runUntil([&] { return seen.size() >= 4; });
    frames(5);
    const std::string down = "down " + std::to_string(static_cast<int>(EventKeyboard::KeyCode::Back));
    const std::string up = "up " + std::to_string(static_cast<int>(EventKeyboard::KeyCode::Back));
    EXPECT_EQ(seen, (std::vector<std::string>{down, up, down, up}));
}

TEST_F(WindowInputTest, ResizingMovesTheLetterbox) {
    // The letterboxed frame is exactly the design here: it must stay letterboxed.
    for (int i = 0; i < 3; ++i) {
        frames(1);
        EXPECT_EQ(window_.getArea(), Rect(75, 0, 150, 300)) << "frame " << i;
    }
    xdotool("windowsize %W 400 200");
    runUntil([&] { return window_.getArea().size.height == 200.0f; });
    // 150 × 300 in 200 rows: 100 wide, centred.
    EXPECT_EQ(window_.getArea(), Rect(150, 0, 100, 200));
    frames(2);
    int w = 0, h = 0;
    const std::vector<uint8_t>& rgba = window_.getCapture(w, h);
    ASSERT_EQ(w, 400);
    ASSERT_EQ(h, 200);
    auto red = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    for (int y : {0, 100, 199}) {
        EXPECT_EQ(red(149, y), 0) << "left bar, row " << y;
        EXPECT_EQ(red(150, y), 255) << "design, row " << y;
        EXPECT_EQ(red(249, y), 255);
        EXPECT_EQ(red(250, y), 0) << "right bar, row " << y;
    }
}

// Without a window manager, xprop plays its part: the state it sets on a minimised window.
TEST_F(WindowInputTest, MinimiseIsBackgroundRestoreIsForeground) {
    x11("xprop -id %W -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN");
    runUntil([&] { return app_.background > 0; });
    EXPECT_EQ(app_.background, 1);
    EXPECT_EQ(app_.foreground, 0);
    x11("xprop -id %W -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_FOCUSED");
    runUntil([&] { return app_.foreground > 0; });
    EXPECT_EQ(app_.background, 1);
    EXPECT_EQ(app_.foreground, 1);
}

}  // namespace
