// Writes Values as XML property lists that PlistReader reads back to equal Values
// (FLOAT comes back as DOUBLE of the same printed value). Output is deterministic:
// dict keys in byte order, tab indentation, shortest round-trip numbers.
// NONE values have no plist form and are left out (a dict drops the key).
#pragma once

#include <string>

#include "engine/base/Value.h"

namespace eng {

class PlistWriter {
public:
    // False (out untouched) when the root is NONE or nesting exceeds PlistReader::kMaxDepth,
    // since the reader would refuse such a file.
    static bool write(const Value& root, std::string& out);
    static bool write(const ValueMap& root, std::string& out);
    static bool write(const ValueVector& root, std::string& out);
};

}  // namespace eng
