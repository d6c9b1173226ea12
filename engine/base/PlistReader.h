// Reads XML property lists (dict, array, string, integer, real, true, false, date, data)
// into Values. Input is untrusted: any malformed document gives an empty result, never a
// crash, and nesting deeper than kMaxDepth is rejected instead of recursing without bound.
//
// Kinds: <integer> becomes INTEGER when it fits an int, else DOUBLE; <real> becomes DOUBLE;
// <date> a DATE; <data> a DATA blob. Duplicate dict keys: the last one wins.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Value.h"

namespace eng {

class PlistReader {
public:
    static constexpr int kMaxDepth = 512;

    // Silent form: on failure returns false, leaves `out` NONE and says why in `error`.
    // `data` need not be NUL-terminated.
    static bool parse(const char* data, size_t size, Value& out, std::string* error = nullptr);
    // Same, but parses in place: `data` is clobbered (saves a copy of large files).
    static bool parseInPlace(char* data, size_t size, Value& out, std::string* error = nullptr);

    // Reporting forms: on failure they log exactly one line naming `source` (or the path)
    // and return an empty value. The map/vector forms also fail on a root of the other kind.
    static Value readData(const char* data, size_t size, const std::string& source = "data");
    static Value readFile(const std::string& fullPath);
    static ValueMap readMapFromData(const char* data, size_t size, const std::string& source = "data");
    static ValueMap readMapFromFile(const std::string& fullPath);
    static ValueVector readVectorFromData(const char* data, size_t size, const std::string& source = "data");
    static ValueVector readVectorFromFile(const std::string& fullPath);
};

}  // namespace eng
