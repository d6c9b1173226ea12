// A key pressed or released. Key codes are the engine's own; the host maps its keys to
// them. The Android Home key arrives as 21 and hardware Back as Back.
#pragma once

#include "engine/events/Event.h"

namespace eng {

class EventKeyboard : public Event {
public:
    enum class KeyCode : int {
        None = 0,
        Escape = 1,
        Back = 2,
        Menu = 3,
        Enter = 4,
        Space = 5,
        Backspace = 6,
        Tab = 7,
        LeftArrow = 8,
        RightArrow = 9,
        UpArrow = 10,
        DownArrow = 11,
        Shift = 12,
        Ctrl = 13,
        Alt = 14,
        Insert = 15,
        Delete = 16,
        PageUp = 17,
        PageDown = 18,
        End = 19,
        Pause = 20,
        Home = 21,
        A = 22, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
        Num0 = 48, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
        F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
        Search = 70,
        VolumeUp = 71,
        VolumeDown = 72,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed)
        : Event(Type::Keyboard), keyCode_(keyCode), isPressed_(isPressed) {}

    KeyCode getKeyCode() const { return keyCode_; }
    bool isPressed() const { return isPressed_; }

private:
    KeyCode keyCode_;
    bool isPressed_;
};

static_assert(static_cast<int>(EventKeyboard::KeyCode::Home) == 21, "game code tests key code 21 for Home");

}  // namespace eng
