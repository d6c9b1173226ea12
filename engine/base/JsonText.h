// JSON string literals for the small JSON documents the game writes by hand (the level dump,
// the analytics log): quotes, escapes, and keeps the document valid for any input bytes.
#pragma once

#include <string>

namespace eng {

class JsonText {
public:
    // text as a quoted JSON string; bytes that are not UTF-8 become U+FFFD.
    static std::string quote(const std::string& text);
};

}  // namespace eng
