/*
 * Turns script text into a list of input events and single events back into text. Loading a file
 * reads it whole and hands it to the parser, which strips comments, splits each line into words
 * and has one helper check them and fill an event. That helper reports failure as a non-empty
 * reason, to which the parser adds the line number. A script is taken whole or not at all: the
 * first bad line empties the list.
 */
#include "desktop/InputScript.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool parseFrame(const std::string& text, long long& out) {
    // strtoull accepts a minus sign and wraps the value, so "-1" would come back as a huge number;
    // signs are refused first.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    // The cap of 2^62 keeps the cast to signed long long in range.
    if (errno != 0 || !end || *end != '\0' || n > (1ull << 62)) return false;
    out = static_cast<long long>(n);
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod accepts "nan" and "inf", hence the finite check. Empty text needs its own test, since
    // parsing stops at once on the terminator and looks like a full match.
    if (text.empty() || errno != 0 || !end || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
    out = static_cast<float>(v);
    return true;
}

bool parseUpDown(const std::string& text, InputEvent::Phase& out) {
    if (text == "down") out = InputEvent::Phase::Down;
    else if (text == "up") out = InputEvent::Phase::Up;
    else return false;
    return true;
}

// Only A to Z are refused, so names with digits or symbols pass; empty text fails.
bool isLowerCase(const std::string& text) {
    for (char c : text)
        if (c >= 'A' && c <= 'Z') return false;
    return !text.empty();
}

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The reason a line is not an event, or "" when it is one (then event is filled).
std::string parseLine(const std::vector<std::string>& t, InputEvent& event) {
    // t[0] exists because parse() skips lines without words. A failed line may leave the event
    // half filled, which is harmless as parse() then drops it.
    if (!parseFrame(t[0], event.frame)) return "'" + t[0] + "' is not a frame number";
    if (t.size() < 2) return "an event is missing after the frame";
    const std::string& what = t[1];
    // n counts all words, including the frame and the event name, so count(5) reports "takes 3
    // values". An empty result means the count is right.
    auto count = [&](size_t n) { return t.size() == n ? std::string() : "'" + what + "' takes " + std::to_string(n - 2) + " values"; };
    if (what == "down" || what == "move" || what == "up") {
        if (!count(5).empty()) return count(5);
        event.kind = InputEvent::Kind::Touch;
        event.phase = what == "down" ? InputEvent::Phase::Down : what == "move" ? InputEvent::Phase::Move : InputEvent::Phase::Up;
        long long id = 0;
        // Ids follow the frame rules, digits without a sign, and the limit lets the value fit an
        // int.
        if (!parseFrame(t[2], id) || id > 1000000) return "'" + t[2] + "' is not a touch id";
        event.id = static_cast<int>(id);
        if (!parseFloat(t[3], event.x) || !parseFloat(t[4], event.y)) return "'" + t[3] + " " + t[4] + "' is not a point";
        return "";
    }
    if (what == "key" || what == "pad") {
        if (!count(4).empty()) return count(4);
        event.kind = what == "key" ? InputEvent::Kind::Key : InputEvent::Kind::Pad;
        event.name = t[2];
        // SDL matches key names regardless of case, so the lower-case test is what holds scripts
        // to one spelling.
        const bool known = isLowerCase(t[2]) && (what == "key" ? SDL_GetKeyFromName(t[2].c_str()) != SDLK_UNKNOWN
                                                               : SDL_GameControllerGetButtonFromString(t[2].c_str()) !=
                                                                     SDL_CONTROLLER_BUTTON_INVALID);
        if (!known) return "unknown " + what + " name '" + t[2] + "'";
        if (!parseUpDown(t[3], event.phase)) return "'" + t[3] + "' is neither down nor up";
        return "";
    }
    if (what == "axis") {
        if (!count(4).empty()) return count(4);
        event.kind = InputEvent::Kind::Axis;
        event.name = t[2];
        if (!isLowerCase(t[2]) || SDL_GameControllerGetAxisFromString(t[2].c_str()) == SDL_CONTROLLER_AXIS_INVALID)
            return "unknown axis name '" + t[2] + "'";
        if (!parseFloat(t[3], event.value) || event.value < -1.0f || event.value > 1.0f)
            return "'" + t[3] + "' is not an axis value in -1..1";
        return "";
    }
    if (what == "background" || what == "foreground" || what == "quit") {
        if (!count(2).empty()) return count(2);
        event.kind = what == "background" ? InputEvent::Kind::Background
                     : what == "foreground" ? InputEvent::Kind::Foreground
                                            : InputEvent::Kind::Quit;
        return "";
    }
    return "unknown event '" + what + "'";
}

}  // namespace

bool InputEvent::operator==(const InputEvent& o) const {
    // Floats are compared exactly, and fields that the kind doesn't use count too.
    return frame == o.frame && kind == o.kind && phase == o.phase && id == o.id && x == o.x && y == o.y &&
           name == o.name && value == o.value;
}

bool InputScript::parse(const std::string& text) {
    events_.clear();
    error_.clear();
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines still advance the number, so it matches what a text editor shows.
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
        const size_t hash = line.find('#');
        // Cutting before the split lets a comment follow an event: "5 quit # done" leaves two
        // words.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> tokens;
        // Splitting on whitespace also swallows the carriage return of a Windows line ending,
        // which the binary read in load() keeps.
        for (std::string word; words >> word;) tokens.push_back(word);
        if (tokens.empty()) continue;
        InputEvent event;
        const std::string why = parseLine(tokens, event);
        if (!why.empty()) {
            error_ = "line " + std::to_string(lineNumber) + ": " + why;
            events_.clear();
            return false;
        }
        // Events stay in file order; frame numbers are not checked for being ascending.
        events_.push_back(event);
    }
    return true;
}

bool InputScript::load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // parse() isn't reached on this path, so events from an earlier load have to be dropped
        // here.
        events_.clear();
        error_ = "cannot read '" + path + "'";
        return false;
    }
    std::ostringstream text;
    // An empty file adds nothing to the stream and so parses as a valid script without events.
    text << file.rdbuf();
    return parse(text.str());
}

std::string InputScript::format(const InputEvent& e) {
    const std::string frame = std::to_string(e.frame) + " ";
    // Used by keys and pad buttons only; any phase other than Up is written as "down".
    const char* upDown = e.phase == InputEvent::Phase::Up ? "up" : "down";
    switch (e.kind) {
        case InputEvent::Kind::Touch: {
            const char* phase = e.phase == InputEvent::Phase::Down ? "down" : e.phase == InputEvent::Phase::Move ? "move" : "up";
            return frame + phase + " " + std::to_string(e.id) + " " + number(e.x) + " " + number(e.y);
        }
        case InputEvent::Kind::Key: return frame + "key " + e.name + " " + upDown;
        case InputEvent::Kind::Pad: return frame + "pad " + e.name + " " + upDown;
        case InputEvent::Kind::Axis: return frame + "axis " + e.name + " " + number(e.value);
        case InputEvent::Kind::Background: return frame + "background";
        case InputEvent::Kind::Foreground: return frame + "foreground";
        case InputEvent::Kind::Quit: return frame + "quit";
    }
    return frame;
}
