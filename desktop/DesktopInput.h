// DesktopInput: where every desktop input event goes, live (window, mouse, fingers, keyboard,
// game controller) or scripted (--input), so both take one path. Touches are dispatched as
// they are. The driving keys and pad controls become touches, so the game only ever sees
// fingers: Left/A and Right/D (d-pad, left stick) hold a finger on the left or right of the
// lower half, Down/S (pad B) one in the upper half, Space/Up/W (pad A) two in the lower half.
// Escape, Backspace and the pad's Start are the back key. Every event is handed to the
// recorder (--record) first. Points are kept to 1/100 point, the precision of the text form,
// so a recorded session replays exactly.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "desktop/InputScript.h"
#include "engine/base/Geometry.h"

namespace eng {
class Application;
class Touch;
}  // namespace eng

class DesktopInput {
public:
    enum class Control { SteerLeft, SteerRight, Reverse, Nitro, Back };
    // Virtual finger ids, far above the mouse's 0 and the window's finger ids.
    static constexpr int kFirstVirtualTouch = 1001;

    DesktopInput();
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // Handles one event (its frame is only for the recorder); app gets background/foreground.
    void apply(const InputEvent& event, eng::Application* app);
    void setRecorder(std::function<void(const InputEvent&)> recorder) { recorder_ = std::move(recorder); }
    // Gets key and pad events first; true when it used one (menu focus), so it drives nothing.
    void setNavigation(std::function<bool(const InputEvent&)> navigation) { navigation_ = std::move(navigation); }

    // The control a key or pad button drives; false for one without a meaning here.
    static bool controlForKey(const std::string& key, Control& out);
    static bool controlForButton(const std::string& button, Control& out);
    // Where the control's virtual fingers are, in the 750 × 1334 design (two for nitro).
    static std::vector<eng::Vec2> fingersFor(Control control);

    bool isHeld(Control control) const;
    // The pad went away: every control it held is let go.
    void releasePad(eng::Application* app);
    // Design point of a live touch (tests), false when it is not down.
    bool touchLocation(int id, eng::Vec2& out) const;

    static float quantize(float v);

private:
    // source: "key:left", "pad:a", "axis:leftx-" ...
    void hold(Control control, const std::string& source, bool down);
    void dispatchTouch(InputEvent::Phase phase, int id, const eng::Vec2& at);
    void dispatchBack(bool down);

    std::function<void(const InputEvent&)> recorder_;
    std::function<bool(const InputEvent&)> navigation_;
    std::map<Control, std::set<std::string>> holders_;
    std::map<int, std::unique_ptr<eng::Touch>> touches_;
};
