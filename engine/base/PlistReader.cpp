#include "engine/base/PlistReader.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <fcntl.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/base/Base64.h"
#include "engine/base/DateFormat.h"
#include "engine/base/Log.h"

namespace eng {

namespace {

constexpr unsigned kParseFlags =
    pugi::parse_escapes | pugi::parse_eol | pugi::parse_cdata | pugi::parse_ws_pcdata_single |
    pugi::parse_embed_pcdata;  // leading text lives in the element itself: a third fewer nodes

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isBlankText(const char* s) {
    for (; *s; ++s)
        if (!isBlank(*s)) return false;
    return true;
}

// Text content of a leaf element: its embedded text plus any PCDATA/CDATA children; no
// element children.
bool leafText(const pugi::xml_node& node, std::string& out, std::string& error) {
    out.assign(node.value());
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            error = std::string("unexpected element <") + child.name() + "> inside <" + node.name() + ">";
            return false;
        }
        out += child.value();
    }
    return true;
}

// Trimmed text of a numeric/date leaf (no copy in the usual case: points into the DOM).
bool trimmedText(const pugi::xml_node& node, const char*& begin, const char*& end, std::string& scratch,
                 std::string& error) {
    const char* s;
    if (!node.first_child()) {
        s = node.value();
    } else {
        if (!leafText(node, scratch, error)) return false;
        s = scratch.c_str();
    }
    begin = s;
    end = s + std::strlen(s);
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
    return true;
}

// Empty elements may hold whitespace only.
bool blankInside(const pugi::xml_node& node) {
    if (!isBlankText(node.value())) return false;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element || !isBlankText(c.value())) return false;
    return true;
}

class Converter {
public:
    explicit Converter(std::string& error) : error_(error) {}

    bool convert(const pugi::xml_node& node, Value& out, int depth) {
        if (depth > PlistReader::kMaxDepth) {
            error_ = "nesting deeper than " + std::to_string(PlistReader::kMaxDepth) + " levels";
            return false;
        }
        const char* name = node.name();
        switch (name[0]) {
            case 'd':
                if (std::strcmp(name, "dict") == 0) return convertDict(node, out, depth);
                if (std::strcmp(name, "date") == 0) return convertDate(node, out);
                if (std::strcmp(name, "data") == 0) return convertData(node, out);
                break;
            case 'a':
                if (std::strcmp(name, "array") == 0) return convertArray(node, out, depth);
                break;
            case 's':
                if (std::strcmp(name, "string") == 0) {
                    std::string text;
                    if (!leafText(node, text, error_)) return false;
                    out = Value(std::move(text));
                    return true;
                }
                break;
            case 'i':
                if (std::strcmp(name, "integer") == 0) return convertInteger(node, out);
                break;
            case 'r':
                if (std::strcmp(name, "real") == 0) return convertReal(node, out);
                break;
            case 't':
                if (std::strcmp(name, "true") == 0) return convertBool(node, out, true);
                break;
            case 'f':
                if (std::strcmp(name, "false") == 0) return convertBool(node, out, false);
                break;
            default: break;
        }
        error_ = std::string("unknown element <") + name + ">";
        return false;
    }

private:
    // Whitespace between elements is fine; any other text inside a container is not.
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
        size_t elements = 0;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) ++elements;
        out.clear();
        ValueMap& map = out.asValueMap();  // built in place
        map.reserve(elements / 2);
        Value* slot = nullptr;  // the entry of the last <key>, waiting for its value
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) {
                if (strayText(c, "dict")) return false;
                continue;
            }
            if (!slot) {
                if (std::strcmp(c.name(), "key") != 0) {
                    error_ = std::string("expected <key> in <dict>, found <") + c.name() + ">";
                    return false;
                }
                if (!leafText(c, key_, error_)) return false;
                slot = &map[key_];  // a duplicate key is overwritten: the last one wins
                continue;
            }
            if (!convert(c, *slot, depth + 1)) return false;
            slot = nullptr;
        }
        if (slot) {
            error_ = "<key> \"" + key_ + "\" without a value in <dict>";
            return false;
        }
        return true;
    }

    bool convertArray(const pugi::xml_node& node, Value& out, int depth) {
        if (!isBlankText(node.value())) {
            error_ = "unexpected text in <array>";
            return false;
        }
        size_t elements = 0;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) ++elements;
        out.clear();
        ValueVector& vec = out.asValueVector();
        vec.reserve(elements);
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) {
                if (strayText(c, "array")) return false;
                continue;
            }
            vec.emplace_back();
            if (!convert(c, vec.back(), depth + 1)) return false;
        }
        return true;
    }

    bool convertBool(const pugi::xml_node& node, Value& out, bool v) {
        if (!blankInside(node)) {
            error_ = std::string("<") + node.name() + "> must be empty";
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
    std::string key_;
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

std::vector<char> readWholeFile(const std::string& path, std::string& error) {
    std::vector<char> bytes;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? std::string("not found") : std::string("cannot open: ") + std::strerror(errno);
        return bytes;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return bytes;
    }
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("read error: ") + std::strerror(errno);
            break;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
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
    std::vector<char> bytes = readWholeFile(fullPath, error);
    if (!error.empty() || !parseInPlace(bytes.data(), bytes.size(), v, &error)) report(fullPath, error);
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
