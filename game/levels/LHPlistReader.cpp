/*
 * Turns property list bytes into a tree of dictionaries and arrays. A file is read into memory,
 * parsed by pugixml, and its root dictionary converted recursively, convert calling dictionary or
 * array for containers and storing leaves as text. One unknown element or too deep a nesting fails
 * every level above it, so the caller gets a whole tree or null. Containers come back holding one
 * reference, which passes to the enclosing entry or, for the root, to the autorelease pool.
 */
#include "game/levels/LHPlistReader.h"

#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <vector>

#include "game/levels/LHArray.h"
#include "game/levels/LHDictionary.h"

namespace {

// A leaf element's kind, or false for a tag that is not a plist leaf.
bool leafKind(const char* tag, LHEntry::Kind& kind) {
    struct Tag { const char* name; LHEntry::Kind kind; };
    static const Tag kTags[] = {
        {"string", LHEntry::Kind::String}, {"integer", LHEntry::Kind::Integer}, {"real", LHEntry::Kind::Real},
        {"true", LHEntry::Kind::Boolean},  {"false", LHEntry::Kind::Boolean},   {"date", LHEntry::Kind::Date},
        {"data", LHEntry::Kind::Data},
    };
    for (const Tag& t : kTags) {
        if (std::strcmp(tag, t.name) == 0) {
            kind = t.kind;
            return true;
        }
    }
    return false;
}

}  // namespace

// Converts one pugixml value element; false when the element is not a plist value or the
// nesting is too deep (the whole file is then refused).
class LHPlistConverter {
public:
    // On false, out must not be used: its kind and content may not have been set.
    static bool convert(const pugi::xml_node& node, int depth, LHEntry& out);
    static LHDictionary* dictionary(const pugi::xml_node& node, int depth);
    static LHArray* array(const pugi::xml_node& node, int depth);
};

bool LHPlistConverter::convert(const pugi::xml_node& node, int depth, LHEntry& out) {
    const char* tag = node.name();
    if (std::strcmp(tag, "dict") == 0) {
        // Only containers add to the depth; leaves stay at the level of their parent. The root is
        // level 1, so level 256 still loads and 257 is refused.
        LHDictionary* d = dictionary(node, depth + 1);
        if (!d) return false;
        out.kind = LHEntry::Kind::Dictionary;
        out.container = d;
        d->release();  // the entry holds it
        return true;
    }
    if (std::strcmp(tag, "array") == 0) {
        LHArray* a = array(node, depth + 1);
        if (!a) return false;
        out.kind = LHEntry::Kind::Array;
        out.container = a;
        a->release();
        return true;
    }
    LHEntry::Kind kind;
    if (!leafKind(tag, kind)) return false;
    out.kind = kind;
    if (kind == LHEntry::Kind::Boolean) {
        // A boolean has no text inside; the element's name is its value.
        out.text = tag;  // "true" / "false"
    } else {
        // Numbers, dates and data stay as written; their format is not checked here.
        out.text = node.text().get();
    }
    return true;
}

// Returns a new dictionary with one reference for the caller, or null.
LHDictionary* LHPlistConverter::dictionary(const pugi::xml_node& node, int depth) {
    if (depth > LHPlistReader::kMaxDepth) return nullptr;
    LHDictionary* d = new LHDictionary();
    const char* key = nullptr;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Skips whatever is not an element, such as stray text between entries.
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "key") == 0) {
            // Points into the pugixml document, which must outlive the conversion. Of two keys in
            // a row the later one wins.
            key = child.text().get();  // a key without a value is dropped
            continue;
        }
        // Skipped before conversion, so even an unknown element here does not refuse the file.
        if (!key) continue;  // a value without a key is dropped
        LHEntry e;
        if (!convert(child, depth, e)) {
            // Drops the only reference, and with it the entries gathered so far.
            d->release();
            return nullptr;
        }
        d->setObject(key, std::move(e));
        // Each key serves one value; a second value after it counts as having no key.
        key = nullptr;
    }
    return d;
}

LHArray* LHPlistConverter::array(const pugi::xml_node& node, int depth) {
    if (depth > LHPlistReader::kMaxDepth) return nullptr;
    LHArray* a = new LHArray();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        LHEntry e;
        // Unlike a dictionary, an array has no entries to skip: each child element must convert.
        if (!convert(child, depth, e)) {
            a->release();
            return nullptr;
        }
        a->items_.push_back(std::move(e));
    }
    return a;
}

LHDictionary* LHPlistReader::dictionaryFromData(const char* data, size_t size) {
    // Checked before parsing, so an oversized buffer costs no parse. An empty file also ends here.
    if (!data || size == 0 || size > kMaxFileSize) return nullptr;
    pugi::xml_document doc;
    // load_buffer works on its own copy, leaving the caller's bytes unchanged.
    pugi::xml_parse_result result = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
    if (!result) return nullptr;
    pugi::xml_node root;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element) {
            root = n;
            break;
        }
    }
    // The plist wrapper is optional: a bare dict root is accepted too. An empty wrapper leaves
    // root null and is refused below.
    if (root && std::strcmp(root.name(), "plist") == 0) {
        pugi::xml_node inner;
        for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
            if (n.type() == pugi::node_element) {
                inner = n;
                break;
            }
        }
        root = inner;
    }
    if (!root || std::strcmp(root.name(), "dict") != 0) return nullptr;
    LHDictionary* d = LHPlistConverter::dictionary(root, 1);
    // Hands the converter's reference to the pool; a caller keeping the dictionary longer must
    // retain it.
    if (d) d->autorelease();
    return d;
}

LHDictionary* LHPlistReader::dictionaryFromFile(const std::string& fullPath) {
    FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) return nullptr;
    std::vector<char> bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Tested before appending, so the vector never holds more than the limit; a file of
        // exactly that size passes.
        if (bytes.size() + n > kMaxFileSize) {
            std::fclose(f);
            return nullptr;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(f);
    return dictionaryFromData(bytes.data(), bytes.size());
}
