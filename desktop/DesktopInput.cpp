/*
 * Turns live and scripted input events into touches and back-key events for the engine's
 * dispatcher. apply() sorts them by kind; driving keys, pad buttons and the stick go on to hold(),
 * which keeps the set of sources behind each control and presses or lifts its virtual fingers only
 * when that set stops or starts being empty. Real and virtual fingers meet in dispatchTouch(),
 * where the table of live touches decides which phases get through. The navigation callback sees
 * keys and buttons before the controls do.
 */
#include "desktop/DesktopInput.h"

#include <cmath>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/platform/Application.h"
#include "engine/scene/Director.h"

namespace {

// fingersFor() takes fractions of this size with y counted up from the bottom: 0.25 of 1334 is
// 333.5, in the lower half.
constexpr float kDesignWidth = 750.0f;
constexpr float kDesignHeight = 1334.0f;
// A stick pushed further than this steers.
constexpr float kStickThreshold = 0.5f;

// Two ids are set aside per control because nitro needs two fingers: SteerLeft starts at 1001,
// Nitro (value 3) at 1007 with 1008 as its second. A control with three fingers would run into the
// next one's ids.
int firstTouchOf(DesktopInput::Control control) {
    return DesktopInput::kFirstVirtualTouch + 2 * static_cast<int>(control);
}

}  // namespace

DesktopInput::DesktopInput() = default;

DesktopInput::~DesktopInput() = default;

float DesktopInput::quantize(float v) { return std::round(v * 100.0f) / 100.0f; }

bool DesktopInput::controlForKey(const std::string& key, Control& out) {
    static const std::map<std::string, Control> keys = {
        {"left", Control::SteerLeft},  {"a", Control::SteerLeft},     {"right", Control::SteerRight},
        {"d", Control::SteerRight},    {"down", Control::Reverse},    {"s", Control::Reverse},
        {"space", Control::Nitro},     {"up", Control::Nitro},        {"w", Control::Nitro},
        {"escape", Control::Back},     {"backspace", Control::Back},
    };
    auto it = keys.find(key);
    if (it == keys.end()) return false;
    out = it->second;
    return true;
}

// Kept apart from the keys because names overlap: "a" steers left on the keyboard but is nitro on
// the pad.
bool DesktopInput::controlForButton(const std::string& button, Control& out) {
    static const std::map<std::string, Control> buttons = {
        {"dpleft", Control::SteerLeft}, {"dpright", Control::SteerRight}, {"a", Control::Nitro},
        {"b", Control::Reverse},        {"start", Control::Back},
    };
    auto it = buttons.find(button);
    if (it == buttons.end()) return false;
    out = it->second;
    return true;
}

std::vector<eng::Vec2> DesktopInput::fingersFor(Control control) {
    const float w = kDesignWidth, h = kDesignHeight;
    switch (control) {
        case Control::SteerLeft: return {eng::Vec2(w * 0.25f, h * 0.25f)};
        case Control::SteerRight: return {eng::Vec2(w * 0.75f, h * 0.25f)};
        case Control::Reverse: return {eng::Vec2(w * 0.5f, h * 0.75f)};
        case Control::Nitro: return {eng::Vec2(w * 0.3f, h * 0.15f), eng::Vec2(w * 0.7f, h * 0.15f)};
        case Control::Back: return {};
    }
    return {};
}

// A released control keeps its entry with an empty set, so finding the entry is not enough. Back
// never gets an entry.
bool DesktopInput::isHeld(Control control) const {
    auto it = holders_.find(control);
    return it != holders_.end() && !it->second.empty();
}

bool DesktopInput::touchLocation(int id, eng::Vec2& out) const {
    auto it = touches_.find(id);
    if (it == touches_.end()) return false;
    out = it->second->getLocation();
    return true;
}

void DesktopInput::apply(const InputEvent& event, eng::Application* app) {
    // Recorded before navigation or the controls decide anything, so a replay goes through the
    // same decisions again.
    if (recorder_) recorder_(event);
    Control control;
    switch (event.kind) {
        case InputEvent::Kind::Touch:
            dispatchTouch(event.phase, event.id, eng::Vec2(quantize(event.x), quantize(event.y)));
            break;
        case InputEvent::Kind::Key:
            // On menu screens the arrows and Enter move and press the focus instead.
            if (navigation_ && navigation_(event)) break;
            // The prefixed name makes each key its own holder: with "left" and "a" both down,
            // releasing one leaves the finger pressed.
            if (controlForKey(event.name, control)) hold(control, "key:" + event.name, event.phase == InputEvent::Phase::Down);
            break;
        case InputEvent::Kind::Pad:
            if (navigation_ && navigation_(event)) break;
            if (controlForButton(event.name, control)) hold(control, "pad:" + event.name, event.phase == InputEvent::Phase::Down);
            break;
        case InputEvent::Kind::Axis:
            if (event.name == "leftx") {
                const float v = quantize(event.value);
                // Both sides are updated on each stick event, so a swing from -1 to 1 lifts the
                // left finger before pressing the right one. Exactly 0.5 steers neither way.
                hold(Control::SteerLeft, "axis:leftx", v < -kStickThreshold);
                hold(Control::SteerRight, "axis:leftx", v > kStickThreshold);
            }
            break;
        case InputEvent::Kind::Background:
            if (app) app->applicationDidEnterBackground();
            break;
        case InputEvent::Kind::Foreground:
            if (app) app->applicationWillEnterForeground();
            break;
        case InputEvent::Kind::Quit: eng::Director::getInstance()->end(); break;
    }
}

void DesktopInput::releasePad(eng::Application* app) {
    (void)app;
    for (auto& entry : holders_) {
        // Walks a copy, since hold() erases from the set itself. Key sources stay, so a control
        // also held on the keyboard keeps its finger.
        std::set<std::string> sources = entry.second;
        for (const std::string& source : sources)
            if (source.rfind("pad:", 0) == 0 || source.rfind("axis:", 0) == 0) hold(entry.first, source, false);
    }
}

void DesktopInput::hold(Control control, const std::string& source, bool down) {
    // The back key passes as it comes (a release whose press came before the window had
    // the focus is a back key too); only fingers are counted.
    if (control == Control::Back) {
        dispatchBack(down);
        return;
    }
    std::set<std::string>& sources = holders_[control];
    const bool wasHeld = !sources.empty();
    if (down) sources.insert(source);
    else sources.erase(source);
    const bool held = !sources.empty();
    // Only the first press and the last release reach the game; a repeated press or a second
    // source stops here.
    if (held == wasHeld) return;
    const std::vector<eng::Vec2> fingers = fingersFor(control);
    for (size_t i = 0; i < fingers.size(); ++i)
        dispatchTouch(held ? InputEvent::Phase::Down : InputEvent::Phase::Up, firstTouchOf(control) + static_cast<int>(i),
                      fingers[i]);
}

void DesktopInput::dispatchTouch(InputEvent::Phase phase, int id, const eng::Vec2& at) {
    using Code = eng::EventTouch::EventCode;
    auto known = touches_.find(id);
    // A touch moves or ends only once it began; a second begin of a live id is dropped.
    if ((phase == InputEvent::Phase::Down) == (known != touches_.end())) return;
    std::unique_ptr<eng::Touch>& touch = touches_[id];
    if (!touch) touch = std::make_unique<eng::Touch>();
    touch->setTouchInfo(id, at);
    const Code code = phase == InputEvent::Phase::Down ? Code::Began : phase == InputEvent::Phase::Move ? Code::Moved : Code::Ended;
    eng::EventTouch event(code, {touch.get()});
    eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    // Erased only after the dispatch, because the event carries a raw pointer to the touch this
    // map owns.
    if (phase == InputEvent::Phase::Up) touches_.erase(id);
}

void DesktopInput::dispatchBack(bool down) {
    eng::EventKeyboard event(eng::EventKeyboard::KeyCode::Back, down);
    eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}
