// LHPlistReader: XML property list text -> LHDictionary. Bounded: files over kMaxFileSize
// bytes or nested deeper than kMaxDepth dictionaries/arrays are refused as invalid, as are
// truncated or malformed XML and a root that is not a dictionary.
#pragma once

#include <cstddef>
#include <string>

class LHDictionary;

class LHPlistReader {
public:
    static constexpr size_t kMaxFileSize = 16u * 1024u * 1024u;  // the largest pieces are under 1 MiB
    static constexpr int kMaxDepth = 256;  // room for the loader's 96 node levels

    // The root dictionary (autoreleased), or null when the bytes are not a valid level file.
    static LHDictionary* dictionaryFromData(const char* data, size_t size);
    // Reads a file by full path (no search); null when missing or invalid.
    static LHDictionary* dictionaryFromFile(const std::string& fullPath);
};
