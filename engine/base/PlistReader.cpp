#include "engine/base/PlistReader.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <fcntl.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Base64.h"
#include "engine/base/DateFormat.h"
#include "engine/base/Log.h"

namespace eng {

namespace {

// No declaration, doctype, comment or PI nodes: the walk below counts on it. Whitespace-only
// text is kept only as an element's single child (<string>  </string> is two spaces).
constexpr unsigned kParseFlags =
    pugi::parse_escapes | pugi::parse_eol | pugi::parse_cdata | pugi::parse_ws_pcdata_single |
    pugi::parse_embed_pcdata;  // leading text lives in the element itself: a third fewer nodes

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isBlankText(const char* s) {
    for (; *s; ++s)
        if (!isBlank(*s)) return false;
    return true;
}

// pugixml lives in a shared library, so every accessor is a real call; the walk below asks
// each node as little as it can. With declarations, doctypes, comments and PIs left out of
// the DOM, a node is either an element (a non-empty name) or text (PCDATA/CDATA, no name).
bool isElement(const char* name) { return name[0] != '\0'; }

// A handle whose "is there a node" test is inline: pugixml keeps the node pointer in a
// protected member, and its own test is another call per step of every loop.
class Node : public pugi::xml_node {
public:
    explicit Node(const pugi::xml_node& node) : pugi::xml_node(node) {}
    explicit operator bool() const { return _root != nullptr; }
    bool operator!() const { return _root == nullptr; }  // else the base's, a call, is picked
    Node firstChild() const { return Node(first_child()); }
    Node nextSibling() const { return Node(next_sibling()); }
};

// Text of a leaf element: its embedded text plus any PCDATA/CDATA children; no element
// children. Points into the DOM when the text is one piece (the usual case), else is
// joined into `scratch`.
bool leafText(const pugi::xml_node& node, const char*& text, size_t& length, std::string& scratch,
              std::string& error) {
    text = node.value();
    Node child = Node(node).firstChild();
    if (!child) {
        length = std::strlen(text);
        return true;
    }
    scratch.assign(text);
    for (; child; child = child.nextSibling()) {
        const char* name = child.name();
        if (isElement(name)) {
            error = std::string("unexpected element <") + name + "> inside <" + node.name() + ">";
            return false;
        }
        scratch += child.value();
    }
    text = scratch.data();
    length = scratch.size();
    return true;
}

// Leaf text without the blanks around it.
bool trimmedText(const pugi::xml_node& node, const char*& begin, const char*& end, std::string& scratch,
                 std::string& error) {
    size_t length;
    if (!leafText(node, begin, length, scratch, error)) return false;
    end = begin + length;
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
    return true;
}

// Empty elements may hold whitespace only.
bool blankInside(const pugi::xml_node& node) {
    if (!isBlankText(node.value())) return false;
    for (Node c = Node(node).firstChild(); c; c = c.nextSibling())
        if (isElement(c.name()) || !isBlankText(c.value())) return false;
    return true;
}

// Children of a container, elements or not: an upper bound for reserve() that costs one
// call per child less than checking each one's kind.
size_t childCount(const pugi::xml_node& node) {
    size_t n = 0;
    for (Node c = Node(node).firstChild(); c; c = c.nextSibling()) ++n;
    return n;
}

// `name` after its first letter is `rest`: an unrolled compare instead of a strcmp call. It
// stops at the first difference, so it never reads past the end of a shorter name.
template <size_t N>
bool nameIs(const char* name, const char (&rest)[N]) {
    for (size_t i = 0; i < N; ++i)  // N counts the NUL, so longer names differ too
        if (name[1 + i] != rest[i]) return false;
    return true;
}

class Converter {
public:
    explicit Converter(std::string& error) : error_(error) {}

    bool convert(const pugi::xml_node& node, Value& out, int depth) {
        return convertNamed(node, node.name(), out, depth);
    }

private:
    bool convertNamed(const pugi::xml_node& node, const char* name, Value& out, int depth) {
        if (depth > PlistReader::kMaxDepth) {
            error_ = "nesting deeper than " + std::to_string(PlistReader::kMaxDepth) + " levels";
            return false;
        }
        switch (name[0]) {
            case 'd':
                if (nameIs(name, "ict")) return convertDict(node, out, depth);
                if (nameIs(name, "ate")) return convertDate(node, out);
                if (nameIs(name, "ata")) return convertData(node, out);
                break;
            case 'a':
                if (nameIs(name, "rray")) return convertArray(node, out, depth);
                break;
            case 's':
                if (nameIs(name, "tring")) {
                    const char* text;
                    size_t length;
                    if (!leafText(node, text, length, scratch_, error_)) return false;
                    out = Value(std::string(text, length));
                    return true;
                }
                break;
            case 'i':
                if (nameIs(name, "nteger")) return convertInteger(node, out);
                break;
            case 'r':
                if (nameIs(name, "eal")) return convertReal(node, out);
                break;
            case 't':
                if (nameIs(name, "rue")) return convertBool(node, name, out, true);
                break;
            case 'f':
                if (nameIs(name, "alse")) return convertBool(node, name, out, false);
                break;
            default: break;
        }
        error_ = std::string("unknown element <") + name + ">";
        return false;
    }

    // Whitespace between elements is fine; any other text inside a container is not, a
    // CDATA section even when blank. Rare, so the kind is asked only here.
    bool strayText(const pugi::xml_node& child, const char* container) {
        if (child.type() == pugi::node_pcdata && isBlankText(child.value())) return false;
        error_ = std::string("unexpected text in <") + container + ">";
        return true;
    }

    bool convertDict(const pugi::xml_node& node, Value& out, int depth) {
        if (!isBlankText(node.value())) {
            error_ = "unexpected text in <dict>";
            return false;
        }
        Node c = Node(node).firstChild();
        out.clear();
        if (!c) {
            out.asValueMap();
            return true;
        }
        // Entries gather in this depth's reused buffer, then move into one exact-size block.
        if (dictScratch_.size() <= static_cast<size_t>(depth)) dictScratch_.resize(depth + 1);
        std::vector<ValueMap::value_type>& entries = dictScratch_[depth];
        entries.clear();
        Value* slot = nullptr;  // the entry of the last <key>, waiting for its value
        for (; c; c = c.nextSibling()) {
            const char* name = c.name();
            if (!isElement(name)) {
                if (strayText(c, "dict")) return false;
                continue;
            }
            if (!slot) {
                if (name[0] != 'k' || !nameIs(name, "ey")) {
                    error_ = std::string("expected <key> in <dict>, found <") + name + ">";
                    return false;
                }
                const char* text;
                size_t length;
                if (!leafText(c, text, length, scratch_, error_)) return false;
                entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(text, length),
                                     std::forward_as_tuple());
                slot = &entries.back().second;
                continue;
            }
            if (!convertNamed(c, name, *slot, depth + 1)) return false;
            slot = nullptr;
        }
        if (slot) {
            error_ = "<key> \"" + entries.back().first + "\" without a value in <dict>";
            return false;
        }
        out = Value(ValueMap::fromEntries(std::vector<ValueMap::value_type>(
            std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()))));
        entries.clear();
        return true;
    }

    bool convertArray(const pugi::xml_node& node, Value& out, int depth) {
        if (!isBlankText(node.value())) {
            error_ = "unexpected text in <array>";
            return false;
        }
        Node c = Node(node).firstChild();
        out.clear();
        ValueVector& vec = out.asValueVector();
        if (!c) return true;
        vec.reserve(childCount(node));
        for (; c; c = c.nextSibling()) {
            const char* name = c.name();
            if (!isElement(name)) {
                if (strayText(c, "array")) return false;
                continue;
            }
            vec.emplace_back();
            if (!convertNamed(c, name, vec.back(), depth + 1)) return false;
        }
        return true;
    }

    bool convertBool(const pugi::xml_node& node, const char* name, Value& out, bool v) {
        if (!blankInside(node)) {
            error_ = std::string("<") + name + "> must be empty";
            return false;
        }
        out = Value(v);
        return true;
    }

    bool convertInteger(const pugi::xml_node& node, Value& out) {
        const char *b, *e;
        if (!trimmedText(node, b, e, scratch_, error_)) return false;
        const char* p = b;
        if (p < e && *p == '+') ++p;
        long long n = 0;
        auto r = std::from_chars(p, e, n);
        if (r.ec == std::errc() && r.ptr == e && p < e) {
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                out = Value(static_cast<int>(n));
            else
                out = Value(static_cast<double>(n));
            return true;
        }
        if (r.ec == std::errc::result_out_of_range && r.ptr == e) {
            double d = 0;
            std::from_chars(p, e, d);  // digits only, so this parses
            out = Value(d);
            return true;
        }
        error_ = "bad <integer> \"" + std::string(b, e) + "\"";
        return false;
    }

    bool convertReal(const pugi::xml_node& node, Value& out) {
        const char *b, *e;
        if (!trimmedText(node, b, e, scratch_, error_)) return false;
        const char* p = b;
        if (p < e && *p == '+') ++p;
        double d = 0;
        auto r = std::from_chars(p, e, d);
        if (r.ptr == e && p < e && (r.ec == std::errc() || r.ec == std::errc::result_out_of_range)) {
            if (r.ec == std::errc::result_out_of_range) d = std::strtod(std::string(p, e).c_str(), nullptr);
            out = Value(d);
            return true;
        }
        error_ = "bad <real> \"" + std::string(b, e) + "\"";
        return false;
    }

    bool convertDate(const pugi::xml_node& node, Value& out) {
        const char *b, *e;
        if (!trimmedText(node, b, e, scratch_, error_)) return false;
        double seconds = 0;
        if (!parseIsoDate(b, static_cast<size_t>(e - b), seconds)) {
            error_ = "bad <date> \"" + std::string(b, e) + "\" (want YYYY-MM-DDTHH:MM:SSZ)";
            return false;
        }
        out = Value::date(seconds);
        return true;
    }

    bool convertData(const pugi::xml_node& node, Value& out) {
        const char *b, *e;
        if (!trimmedText(node, b, e, scratch_, error_)) return false;
        ValueData bytes;
        if (!Base64::decode(b, static_cast<size_t>(e - b), bytes)) {
            error_ = "bad base64 in <data>";
            return false;
        }
        out = Value(std::move(bytes));
        return true;
    }

    std::string& error_;
    std::string scratch_;
    // Per nesting depth; a deque, so a deeper level's growth never moves a shallower one.
    std::deque<std::vector<ValueMap::value_type>> dictScratch_;
};

bool convertDocument(const pugi::xml_document& doc, const pugi::xml_parse_result& result, size_t size,
                     Value& out, std::string& error) {
    if (!result) {
        error = std::string("malformed XML (") + result.description() + " at byte " +
                std::to_string(result.offset) + ")";
        return false;
    }
    pugi::xml_node root;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            if (root) {
                error = "more than one root element";
                return false;
            }
            root = c;
        } else if (c.type() == pugi::node_pcdata && !isBlankText(c.value())) {
            error = "text outside the root element";
            return false;
        }
    }
    if (!root) {
        error = size == 0 ? "empty input" : "no root element";
        return false;
    }
    Converter converter(error);
    if (std::strcmp(root.name(), "plist") != 0) return converter.convert(root, out, 1);

    if (!isBlankText(root.value())) {
        error = "unexpected text in <plist>";
        return false;
    }
    pugi::xml_node value;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            if (value) {
                error = "<plist> holds more than one value";
                return false;
            }
            value = c;
        } else if (c.type() == pugi::node_pcdata && !isBlankText(c.value())) {
            error = "unexpected text in <plist>";
            return false;
        }
    }
    if (!value) {
        error = "<plist> holds no value";
        return false;
    }
    return converter.convert(value, out, 1);
}

bool looksBinary(const char* data, size_t size) { return size >= 8 && std::memcmp(data, "bplist", 6) == 0; }

bool parseImpl(char* mutableData, const char* data, size_t size, Value& out, std::string* error) {
    std::string localError;
    std::string& err = error ? *error : localError;
    err.clear();
    out.clear();
    if (size == 0) {
        err = "empty input";
        return false;
    }
    if (looksBinary(data, size)) {
        err = "binary property lists are not supported";
        return false;
    }
    try {
        pugi::xml_document doc;
        pugi::xml_parse_result result =
            mutableData ? doc.load_buffer_inplace(mutableData, size, kParseFlags, pugi::encoding_auto)
                        : doc.load_buffer(data, size, kParseFlags, pugi::encoding_auto);
        Value v;
        if (!convertDocument(doc, result, size, v, err)) return false;
        out = std::move(v);
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        err = "out of memory";
        return false;
    }
}

// Straight into one buffer sized from fstat (no staging copy, no zero fill); grows if the
// file turns out longer than it said.
struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
};

bool readWholeFile(const std::string& path, FileBytes& out, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? std::string("not found") : std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return false;
    }
    size_t capacity = static_cast<size_t>(st.st_size) + 1;  // +1: EOF is seen without a regrow
    out.data.reset(new char[capacity]);
    out.size = 0;
    for (;;) {
        if (out.size == capacity) {
            size_t bigger = capacity * 2;
            std::unique_ptr<char[]> grown(new char[bigger]);
            std::memcpy(grown.get(), out.data.get(), out.size);
            out.data = std::move(grown);
            capacity = bigger;
        }
        ssize_t n = ::read(fd, out.data.get() + out.size, capacity - out.size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("read error: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.size += static_cast<size_t>(n);
    }
    ::close(fd);
    return true;
}

void report(const std::string& source, const std::string& why) {
    logTagged("plist", "cannot read %s: %s", source.c_str(), why.c_str());
}

}  // namespace

bool PlistReader::parse(const char* data, size_t size, Value& out, std::string* error) {
    return parseImpl(nullptr, data ? data : "", data ? size : 0, out, error);
}

bool PlistReader::parseInPlace(char* data, size_t size, Value& out, std::string* error) {
    if (!data || size == 0) return parse(nullptr, 0, out, error);
    return parseImpl(data, data, size, out, error);
}

Value PlistReader::readData(const char* data, size_t size, const std::string& source) {
    Value v;
    std::string error;
    if (!parse(data, size, v, &error)) report(source, error);
    return v;
}

Value PlistReader::readFile(const std::string& fullPath) {
    Value v;
    std::string error;
    FileBytes bytes;
    if (!readWholeFile(fullPath, bytes, error) || !parseInPlace(bytes.data.get(), bytes.size, v, &error))
        report(fullPath, error);
    return v;
}

namespace {

ValueMap takeMap(Value&& v, const std::string& source) {
    if (v.getType() == Value::Type::MAP) return std::move(v.asValueMap());
    if (!v.isNull()) report(source, std::string("root is ") + valueTypeName(v.getType()) + ", not a dictionary");
    return ValueMap();
}

ValueVector takeVector(Value&& v, const std::string& source) {
    if (v.getType() == Value::Type::VECTOR) return std::move(v.asValueVector());
    if (!v.isNull()) report(source, std::string("root is ") + valueTypeName(v.getType()) + ", not an array");
    return ValueVector();
}

}  // namespace

ValueMap PlistReader::readMapFromData(const char* data, size_t size, const std::string& source) {
    return takeMap(readData(data, size, source), source);
}

ValueMap PlistReader::readMapFromFile(const std::string& fullPath) { return takeMap(readFile(fullPath), fullPath); }

ValueVector PlistReader::readVectorFromData(const char* data, size_t size, const std::string& source) {
    return takeVector(readData(data, size, source), source);
}

ValueVector PlistReader::readVectorFromFile(const std::string& fullPath) {
    return takeVector(readFile(fullPath), fullPath);
}

}  // namespace eng
