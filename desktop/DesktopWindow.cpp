/*
 * Opens the GL surface, windowed or offscreen, gives its backend to the director's renderer and
 * turns SDL events into InputEvents for DesktopInput. updateLayout() works out which rectangle of
 * the drawable the game's frame fills, and toDesign() uses that same rectangle to map pointer
 * positions back to design points, so the two must agree on its origin and units. Each frame goes
 * through pollEvents(), updateLayout(), the director's drawing, present() and waitForNextFrame().
 * Pixels captured by present() are kept for writeScreenshot().
 */
#include "desktop/DesktopWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/backends/gles/GLESRenderBackend.h"
#include "engine/backends/gles/GLESSurface.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/platform/Application.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "engine/sprites/Image.h"

DesktopWindow::DesktopWindow() = default;

// The renderer lets go of the backend before it is destroyed, but only if it still points at this
// one, as another may have been set since. The backend then goes before the surface it was started
// on.
DesktopWindow::~DesktopWindow() {
    if (pad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    if (backend_ && renderer->getBackend() == backend_.get()) renderer->setBackend(nullptr);
    backend_.reset();
    surface_.reset();
}

// On failure both the surface and the backend are null again, so the caller can try once more with
// offscreen set. The view's GL attributes are read here and must be set before the call.
bool DesktopWindow::open(bool offscreen, int width, int height) {
    const eng::GLContextAttrs attrs = eng::View::getGLContextAttrs();
    eng::GLESSurface::Options options;
    options.title = "Drift";
    options.width = width;
    options.height = height;
    options.offscreen = offscreen;
    options.resizable = !offscreen;
    options.redBits = attrs.redBits;
    options.greenBits = attrs.greenBits;
    options.blueBits = attrs.blueBits;
    options.alphaBits = attrs.alphaBits;
    options.depthBits = attrs.depthBits;
    options.stencilBits = attrs.stencilBits;
    surface_ = eng::GLESSurface::create(options, error_);
    if (!surface_) return false;
    backend_ = std::make_unique<eng::GLESRenderBackend>();
    if (!backend_->init()) {
        // The message asks the surface for its renderer name, so it is built before the surface is
        // dropped.
        error_ = "the GLES backend did not start on " + surface_->getRenderer();
        backend_.reset();
        surface_.reset();
        return false;
    }
    // The size actually obtained, in pixels, which can differ from the requested one on
    // high-density screens.
    surface_->getDrawableSize(drawableWidth_, drawableHeight_);
    eng::Director* director = eng::Director::getInstance();
    // A view that already exists is kept; updateLayout() below fits its frame to this surface.
    if (!director->getView())
        director->setView(eng::View::createWithFrameSize(
            "Drift", eng::Size(static_cast<float>(drawableWidth_), static_cast<float>(drawableHeight_))));
    director->getRenderer()->setBackend(backend_.get());
    updateLayout();
    // Offscreen runs leave the pads alone, so a connected controller does not disturb them.
    if (!offscreen) usePads();
    return true;
}

// True means the controller subsystem runs, not that a pad was found; one plugged in later arrives
// as a device-added event.
bool DesktopWindow::usePads() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    openFirstPad();
    return true;
}

// One pad is used at a time; while it is open, others are ignored.
void DesktopWindow::openFirstPad() {
    if (pad_) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* pad = SDL_GameControllerOpen(i);
        if (!pad) continue;
        pad_ = pad;
        // The loop index is only a position in the device list and shifts as devices come and go.
        // Button, axis and removal events carry the instance id, so that is what is kept.
        padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        return;
    }
}

bool DesktopWindow::isOffscreen() const { return surface_ && surface_->isOffscreen(); }

// Largest centred rectangle with the design's shape. For 750 × 1334 in a 1000 × 1000 drawable the
// scale is min(1.333, 0.7496), giving 562 × 1000 at x = 219. An empty design or drawable gives the
// whole area, which avoids dividing by zero.
eng::Rect DesktopWindow::letterbox(int width, int height, const eng::Size& design) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (design.width <= 0.0f || design.height <= 0.0f || width <= 0 || height <= 0) return eng::Rect(0, 0, w, h);
    const float scale = std::min(w / design.width, h / design.height);
    // Whole pixels, capped so that rounding up cannot reach past the drawable.
    const float rw = std::min(w, std::round(design.width * scale));
    const float rh = std::min(h, std::round(design.height * scale));
    return eng::Rect(std::floor((w - rw) * 0.5f), std::floor((h - rh) * 0.5f), rw, rh);
}

// Runs every frame and on each size change, so it has to settle: with an unchanged window, a
// second call gives the same area.
void DesktopWindow::updateLayout() {
    if (!surface_) return;
    surface_->getDrawableSize(drawableWidth_, drawableHeight_);
    backend_->setSurfaceSize(drawableWidth_, drawableHeight_);
    eng::View* view = eng::Director::getInstance()->getView();
    if (!view) {
        area_ = eng::Rect(0, 0, static_cast<float>(drawableWidth_), static_cast<float>(drawableHeight_));
        backend_->setViewport(area_);
        return;
    }
    // The game stretches its design over the frame (exact fit); on a desktop the frame is
    // the design-shaped rectangle inside the window, the rest black bars. Until a design
    // resolution is set the view's design follows its frame, so the whole window is used.
    eng::Size design = view->getDesignResolutionSize();
    const eng::Size drawable(static_cast<float>(drawableWidth_), static_cast<float>(drawableHeight_));
    if (design == view->getFrameSize() && design != drawable) {
        // Either no design yet, or a design the letterboxed frame matches exactly: offered
        // the whole drawable, only the former follows, so the layout cannot flip every frame.
        view->setFrameSize(drawable);
        design = view->getDesignResolutionSize();
    }
    // Only an exact-fit view would distort the design, so only that one is letterboxed. Under
    // other policies the frame is the whole drawable and the view places the design itself.
    const bool stretches = view->getResolutionPolicy() == eng::ResolutionPolicy::EXACT_FIT;
    if (stretches && design != view->getFrameSize())
        area_ = letterbox(drawableWidth_, drawableHeight_, design);
    else
        area_ = eng::Rect(0, 0, static_cast<float>(drawableWidth_), static_cast<float>(drawableHeight_));
    if (view->getFrameSize() != area_.size) view->setFrameSize(area_.size);
    // The view's own policy may place the design inside its frame in turn.
    const eng::Rect& inner = view->getViewportRect();
    // The view's rectangle is relative to its frame, so the frame's origin is added to get
    // drawable pixels.
    backend_->setViewport(eng::Rect(area_.origin + inner.origin, inner.size));
}

// The result tells whether the point lies in the frame, but out is also written for points on the
// bars, so a drag can go on there. Without a surface, a view or a window size, out is left as it
// was. In a 500-unit-wide window with a 1000-pixel drawable and a frame 562 wide at x = 219,
// windowX 250 becomes 500 - 219 = 281, the middle.
bool DesktopWindow::toDesign(float windowX, float windowY, eng::Vec2& out) const {
    eng::View* view = eng::Director::getInstance()->getView();
    if (!surface_ || !view) return false;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(surface_->getWindow(), &ww, &wh);
    if (ww <= 0 || wh <= 0) return false;
    // Window units to drawable pixels (they differ on high-density screens), then into
    // the frame's own pixels, y down from its top edge.
    const float px = windowX * drawableWidth_ / ww - area_.origin.x;
    // The area's origin is counted from the bottom, while window coordinates start at the top.
    const float top = drawableHeight_ - area_.origin.y - area_.size.height;
    const float py = windowY * drawableHeight_ / wh - top;
    out = view->convertFramePointToDesign(eng::Vec2(px, py));
    // Left and top edges belong to the frame, right and bottom edges do not, so neighbouring
    // pixels are never counted twice.
    return px >= 0.0f && py >= 0.0f && px < area_.size.width && py < area_.size.height;
}

// Goes through DesktopInput like scripted touches do, so mouse and fingers are recorded too. The
// location is already in design points.
void DesktopWindow::touch(InputEvent::Phase phase, int id, const eng::Vec2& location, eng::Application* app) {
    InputEvent event;
    event.kind = InputEvent::Kind::Touch;
    event.phase = phase;
    event.id = id;
    event.x = location.x;
    event.y = location.y;
    input_.apply(event, app);
}

void DesktopWindow::handleEvent(const SDL_Event& e, eng::Application* app) {
    using Phase = InputEvent::Phase;
    eng::Vec2 at;
    InputEvent event;
    switch (e.type) {
        case SDL_QUIT:
            event.kind = InputEvent::Kind::Quit;
            input_.apply(event, app);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    event.kind = InputEvent::Kind::Quit;
                    input_.apply(event, app);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    event.kind = InputEvent::Kind::Background;
                    // The flag pairs the two notices: maximizing a window that was never minimized
                    // sends no Foreground, and a second minimize sends no second Background.
                    if (!minimized_) input_.apply(event, app);
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    event.kind = InputEvent::Kind::Foreground;
                    if (minimized_) input_.apply(event, app);
                    minimized_ = false;
                    break;
                // Done at once, so that later pointer events in the same batch are mapped with the
                // new area.
                case SDL_WINDOWEVENT_SIZE_CHANGED: updateLayout(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // A press the window will not see released must not stay down.
                    if (mouseDown_) {
                        // This event has no position, so the last known one ends the touch. With
                        // the flag cleared, a button release that still arrives is ignored.
                        mouseDown_ = false;
                        touch(Phase::Up, 0, mouseAt_, app);
                    }
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports fingers as a simulated mouse; those are skipped because the finger
            // events below handle them, and each finger would otherwise press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            // A press on the bars starts nothing, so the motion and release that follow it are
            // dropped as well.
            if (toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y), at)) {
                mouseDown_ = true;
                mouseAt_ = at;
                touch(Phase::Down, 0, at, app);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            // The result is ignored on purpose: once begun, a drag keeps following the pointer
            // outside the frame.
            toDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), at);
            mouseAt_ = at;
            touch(Phase::Move, 0, at, app);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y), at);
            touch(Phase::Up, 0, at, app);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(surface_->getWindow(), &ww, &wh);
            // SDL gives finger positions as fractions of the window, so 0.5 in a window 800 wide
            // is 400.
            const bool inside = toDesign(e.tfinger.x * ww, e.tfinger.y * wh, at);
            const long long finger = static_cast<long long>(e.tfinger.fingerId);
            auto known = fingerIds_.find(finger);
            if (e.type == SDL_FINGERDOWN) {
                if (known != fingerIds_.end() || !inside) break;
                // The lowest free id; 0 is the mouse's.
                int id = 1;
                // Starts one above the highest id in use, then looks for a gap below it: with 1
                // and 3 taken it starts at 4 and settles on 2; with 1 and 2 taken it stays 3.
                for (const auto& f : fingerIds_) id = std::max(id, f.second + 1);
                for (int candidate = 1; candidate < id; ++candidate) {
                    bool used = false;
                    for (const auto& f : fingerIds_) used = used || f.second == candidate;
                    if (!used) {
                        id = candidate;
                        break;
                    }
                }
                fingerIds_[finger] = id;
                touch(Phase::Down, id, at, app);
            } else if (known != fingerIds_.end()) {
                // Copied first, because erasing the entry invalidates the iterator.
                const int id = known->second;
                if (e.type == SDL_FINGERUP) {
                    fingerIds_.erase(known);
                    touch(Phase::Up, id, at, app);
                } else {
                    touch(Phase::Move, id, at, app);
                }
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Repeats from the system are dropped, so a key held down counts as one press.
            if (e.key.repeat) break;
            // The phone's back key is Escape here; names with spaces have no text form.
            const SDL_Keycode key = e.key.keysym.sym == SDLK_AC_BACK ? SDLK_ESCAPE : e.key.keysym.sym;
            std::string name = SDL_GetKeyName(key);
            // Lower case is what the control tables use: SDL's "Left" becomes "left". "Left Shift"
            // has a space and is dropped below.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name.empty() || name.find(' ') != std::string::npos) break;
            event.kind = InputEvent::Kind::Key;
            event.name = name;
            event.phase = e.type == SDL_KEYDOWN ? Phase::Down : Phase::Up;
            input_.apply(event, app);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: openFirstPad(); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_ && e.cdevice.which == padId_) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
                // Cleared before openFirstPad(), which returns at once while a pad is set.
                pad_ = nullptr;
                padId_ = -1;
                // Forgotten so that the next pad's first stick value is not taken for a repeat of
                // this one's.
                axes_.clear();
                // No release events can come from a pad that is gone, so its controls are let go
                // here, or the car would keep steering.
                input_.releasePad(app);
                openFirstPad();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // SDL's names, such as "a" or "dpleft", are the ones controlForButton() looks up; a
            // button SDL cannot name gives null and is skipped.
            const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (!pad_ || e.cbutton.which != padId_ || !name) break;
            event.kind = InputEvent::Kind::Pad;
            event.name = name;
            event.phase = e.type == SDL_CONTROLLERBUTTONDOWN ? Phase::Down : Phase::Up;
            input_.apply(event, app);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
            if (!pad_ || e.caxis.which != padId_ || !name) break;
            // The range is -32768 to 32767, so the lowest value would come out just under -1 and
            // is clamped. Rounding to hundredths also makes small jitter compare equal below,
            // which keeps it out of recordings.
            const float value = DesktopInput::quantize(std::max(-1.0f, std::min(1.0f, e.caxis.value / 32767.0f)));
            // Only the stick steers; a value seen before changes nothing.
            auto last = axes_.find(name);
            if (std::string(name) != "leftx" || (last != axes_.end() && last->second == value)) break;
            axes_[name] = value;
            event.kind = InputEvent::Kind::Axis;
            event.name = name;
            event.value = value;
            input_.apply(event, app);
            break;
        }
        default: break;
    }
}

void DesktopWindow::pollEvents(eng::Application* app) {
    if (!surface_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event, app);
}

// Sleeps until an event comes or ms have passed, then handles whatever else has queued up. The
// frame loop uses it in the background instead of spinning.
void DesktopWindow::waitEvents(eng::Application* app, int ms) {
    if (!surface_) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) handleEvent(event, app);
    pollEvents(app);
}

void DesktopWindow::present(bool capture) {
    if (!surface_) return;
    // Read before the swap, after which the back buffer's contents are undefined. A failed capture
    // empties the buffer, so an older frame is not saved in its place.
    if (capture && !backend_->captureFrame(captureWidth_, captureHeight_, capture_)) capture_.clear();
    surface_->swapBuffers();
}

// Holds the loop to one frame per interval. Offscreen or without a surface it returns at once
// unless paceHeadless is set; the timing itself needs only SDL's counter, not a window.
void DesktopWindow::waitForNextFrame(float interval, bool paceHeadless) {
    if (interval <= 0.0f || (!paceHeadless && (!surface_ || surface_->isOffscreen()))) return;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    // The interval in counter ticks: 1/60 s at 1,000,000,000 ticks per second is about 16.7
    // million.
    const uint64_t step = static_cast<uint64_t>(interval * static_cast<double>(frequency));
    uint64_t now = SDL_GetPerformanceCounter();
    // Fell behind by more than a frame (a drag, a breakpoint): start counting afresh.
    if (nextFrame_ == 0 || now > nextFrame_ + step) nextFrame_ = now;
    while (now < nextFrame_) {
        const uint64_t ms = (nextFrame_ - now) * 1000 / frequency;
        // Sleeps a millisecond less than what is left, since a sleep may overrun, then yields with
        // zero delays for the rest: 10.4 ms left sleeps 9.
        SDL_Delay(ms > 1 ? static_cast<Uint32>(ms - 1) : 0);
        now = SDL_GetPerformanceCounter();
    }
    // Counted from the deadline rather than from now, so small delays do not add up over many
    // frames.
    nextFrame_ += step;
}

// Writes the frame last captured by present(true); with no capture it reports that and returns
// false.
bool DesktopWindow::writeScreenshot(const std::string& path) const {
    if (capture_.empty()) {
        std::fprintf(stderr, "driftgame: no frame was drawn with GL, so there is no screenshot\n");
        return false;
    }
    // Opaque pixels: premultiplied and straight alpha are the same.
    return eng::Image::writePng(path, capture_.data(), captureWidth_, captureHeight_);
}

// Zero before open() succeeds, as there is no backend to ask.
unsigned int DesktopWindow::getLastDrawCalls() const { return backend_ ? backend_->getLastDrawCalls() : 0; }

unsigned long long DesktopWindow::getFramesDrawn() const { return backend_ ? backend_->getFrames() : 0; }

std::string DesktopWindow::describe() const {
    if (!surface_) return "none";
    return "gles " + surface_->getVideoDriver() + " (" + surface_->getRenderer() + ")";
}
