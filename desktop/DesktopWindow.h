// DesktopWindow: the GL side of the desktop host. Opens an SDL window (or, headless, an
// offscreen surface with real pixels), installs the GLES backend and a view, keeps the
// design resolution letterboxed at any window size, and turns the window's events into
// DesktopInput events: the mouse into one touch, SDL touches into multi-touch, keys and the
// first game controller (hot-plugged) into their controls, minimise/restore into
// background/foreground, and closing the window into a quit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/DesktopInput.h"
#include "engine/base/Geometry.h"

namespace eng {
class Application;
class GLESRenderBackend;
class GLESSurface;
class Touch;
}  // namespace eng
union SDL_Event;

class DesktopWindow {
public:
    // Portrait like the game's 750 × 1334 design, and fits a 1080-pixel-high screen.
    static constexpr int kDefaultWidth = 450;
    static constexpr int kDefaultHeight = 800;

    DesktopWindow();
    // Uninstalls the backend from the director, then closes the surface.
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // width/height: window size (offscreen: pixels). False, with error() set, when no
    // GL surface could be made; nothing is installed then.
    bool open(bool offscreen, int width, int height);
    const std::string& error() const { return error_; }
    bool isOffscreen() const;

    // Handles every pending window event. The application gets background/foreground.
    void pollEvents(eng::Application* app);
    // Blocks up to ms for the next event (while the frame loop is stopped).
    void waitEvents(eng::Application* app, int ms);
    // Before a frame: viewport and view frame size for the window's size now.
    void updateLayout();
    // After a frame: optionally keep its pixels for a screenshot, then show it.
    void present(bool capture);
    // Windowed (or with paceHeadless): sleeps until interval seconds have passed since the
    // last call, so the game runs at its frame rate whatever the display's refresh.
    // Otherwise, offscreen or without a window: returns at once.
    void waitForNextFrame(float interval, bool paceHeadless = false);
    // Writes the last captured frame as PNG; false (one line on stderr) when there is none.
    bool writeScreenshot(const std::string& path) const;

    // The last captured frame, RGBA8 top row first (empty before any capture).
    const std::vector<uint8_t>& getCapture(int& width, int& height) const {
        width = captureWidth_;
        height = captureHeight_;
        return capture_;
    }
    const eng::Rect& getArea() const { return area_; }
    // Starts listening for game controllers (a real window does so when it opens; headless
    // runs leave pads out so that they stay the same whatever is plugged in). False when SDL
    // has no controller support.
    bool usePads();
    bool hasPad() const { return pad_ != nullptr; }
    // Where live events go; scripted input goes there too.
    DesktopInput& input() { return input_; }

    unsigned int getLastDrawCalls() const;
    unsigned long long getFramesDrawn() const;
    std::string describe() const;  // "gles offscreen (llvmpipe …)"

    // The largest rectangle of the design's aspect ratio centred in a w × h surface,
    // pixels from the bottom-left; the whole surface when design is empty.
    static eng::Rect letterbox(int width, int height, const eng::Size& design);

private:
    void handleEvent(const SDL_Event& event, eng::Application* app);
    // A window position (window units, y down) in design points; false outside the design.
    bool toDesign(float windowX, float windowY, eng::Vec2& out) const;
    void touch(InputEvent::Phase phase, int id, const eng::Vec2& location, eng::Application* app);
    void openFirstPad();

    std::unique_ptr<eng::GLESSurface> surface_;
    std::unique_ptr<eng::GLESRenderBackend> backend_;
    std::string error_;
    eng::Rect area_;  // where the view's frame sits in the drawable, pixels from the bottom-left
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    bool minimized_ = false;
    bool mouseDown_ = false;
    std::map<long long, int> fingerIds_;                      // SDL finger → touch id
    eng::Vec2 mouseAt_;
    void* pad_ = nullptr;  // SDL_GameController of the first pad
    int padId_ = -1;       // its joystick instance id
    std::map<std::string, float> axes_;  // last axis values handed on
    DesktopInput input_;
    uint64_t nextFrame_ = 0;  // performance-counter ticks
    int captureWidth_ = 0;
    int captureHeight_ = 0;
    std::vector<uint8_t> capture_;
};
