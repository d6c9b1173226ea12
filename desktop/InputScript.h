// InputScript: the text form of desktop input, read by --input and written by --record. One
// event a line, applied at the start of its frame (frame 0 is the first frame after launch);
// "#" starts a comment:
//   F down|move|up ID X Y     touch ID at design point (X, Y), origin bottom-left
//   F key NAME down|up        a key by its SDL name in lower case ("left", "space", "escape")
//   F pad BUTTON down|up      a game controller button ("a", "b", "start", "dpleft")
//   F axis AXIS VALUE         a game controller axis ("leftx"), VALUE in -1..1
//   F background | F foreground | F quit
#pragma once

#include <string>
#include <vector>

struct InputEvent {
    enum class Kind { Touch, Key, Pad, Axis, Background, Foreground, Quit };
    enum class Phase { Down, Move, Up };

    long long frame = 0;
    Kind kind = Kind::Touch;
    Phase phase = Phase::Down;  // touches; keys and pad buttons use Down and Up
    int id = 0;                 // touch id
    float x = 0.0f, y = 0.0f;   // touch point, design points
    std::string name;           // key, button or axis name, lower case
    float value = 0.0f;         // axis value

    bool operator==(const InputEvent& other) const;
};

class InputScript {
public:
    // The events of text in file order; false with error() = "line N: why" on the first bad line.
    bool parse(const std::string& text);
    // Reads and parses a file; a missing file is an error too.
    bool load(const std::string& path);
    const std::vector<InputEvent>& events() const { return events_; }
    const std::string& error() const { return error_; }

    // One line (without the newline) that parse() reads back as the same event.
    static std::string format(const InputEvent& event);

private:
    std::vector<InputEvent> events_;
    std::string error_;
};
