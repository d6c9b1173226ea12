// The quick path of PlistReader: reads the plain XML that property-list writers produce (the
// declaration, doctype, comments, blanks, the five named entities and character references)
// straight into Values, with no DOM in between. On anything else, errors included, it gives up
// without a word and PlistReader's DOM reader decides and explains; whatever the scan accepts,
// the DOM reader reads to the same Value (the plist fuzz target holds both to it).
#pragma once

#include <cstddef>

#include "engine/base/Value.h"

namespace eng {

class PlistScanner {
public:
    // True with `out` set; false (out NONE) when the text is not of the plain form or not valid.
    static bool scan(const char* data, size_t size, Value& out);

    // Leaf texts, blanks already trimmed; false when the text is not of the kind. Shared with
    // the DOM reader so that both read numbers, dates and data alike.
    static bool integerValue(const char* begin, const char* end, Value& out);
    static bool realValue(const char* begin, const char* end, Value& out);
    static bool dateValue(const char* begin, const char* end, Value& out);
    static bool dataValue(const char* begin, const char* end, Value& out);
};

}  // namespace eng
