/*
 * Turns a complete XML property list in memory into a Value in one forward pass, with no
 * intermediate tree. PlistScanner::scan starts a Scan, whose document method handles the prologue
 * and the root; element then picks the kind by tag name, recursing through dict and array and
 * sending scalar text to the static converters. startTag leaves the cursor just past the opening
 * tag, and the code that reads the content must also consume the matching end tag. A false from a
 * step ends the whole scan, and no partial result reaches the caller. Two per-thread buffers carry
 * decoded text and pending array children.
 */
#include "engine/base/PlistScanner.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Base64.h"
#include "engine/base/DateFormat.h"
#include "engine/base/PlistReader.h"

namespace eng {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Names are ASCII only, so a tag with any other byte in its name is refused.
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Expects a code point already checked by entity: not zero, not a surrogate, at most 0x10FFFF. For
// example 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A recursive descent over the text; every "false" means "not for the quick path".
class Scan {
public:
    // The scratch text and the stack of array children are the thread's, kept between
    // scans: grown once, they never ask the heap for a large block mid-parse again.
    Scan(const char* data, size_t size, std::string& scratch, std::vector<Value>& items)
        : p_(data), end_(data + size), scratch_(scratch), items_(items) {}

    // Accepts a bare root element as well as one wrapped in <plist>. In both cases the value
    // starts at depth 1, so the wrapper does not count towards kMaxDepth.
    bool document(Value& out) {
        if (at("<?xml") && !declaration()) return false;
        if (!skipMisc(true)) return false;
        const char* name;
        size_t length;
        bool empty;
        if (!startTag(name, length, empty)) return false;
        if (length == 5 && std::memcmp(name, "plist", 5) == 0) {
            if (empty || !skipBetween() || at("</")) return false;  // <plist> holds no value
            const char* inner;
            size_t innerLength;
            bool innerEmpty;
            if (!startTag(inner, innerLength, innerEmpty) || !element(inner, innerLength, innerEmpty, 1, out))
                return false;
            // A second value inside <plist> fails here, because endTag finds another start tag
            // instead of the closing one.
            if (!skipBetween() || !endTag(name, length)) return false;
        } else if (!element(name, length, empty, 1, out)) {
            return false;
        }
        // Only blanks and comments may follow the root. A terminating NUL counted in the size
        // would therefore make the scan fail.
        return skipMisc(false) && p_ == end_;
    }

private:
    // Compares only after checking the remaining length, since the input need not be
    // NUL-terminated.
    bool at(const char* s) const {
        size_t n = std::strlen(s);
        return static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
    }

    // Moves past `close`; false at the end of the text or at a NUL before it.
    bool skipPast(const char* close) {
        const size_t n = std::strlen(close);
        for (; static_cast<size_t>(end_ - p_) >= n; ++p_) {
            if (*p_ == '\0') return false;
            if (std::memcmp(p_, close, n) == 0) {
                p_ += n;
                return true;
            }
        }
        return false;
    }

    // The declaration, only at the very start, and only when it names UTF-8 or no encoding.
    bool declaration() {
        p_ += 5;
        // The blank is required so that a longer name, such as <?xml-stylesheet, is not taken for
        // the declaration.
        if (p_ == end_ || !isBlank(*p_)) return false;
        const char* begin = p_;
        if (!skipPast("?>")) return false;
        // The text excludes the closing "?>", which skipPast has already stepped over.
        const std::string text(begin, p_ - 2);
        const size_t at = text.find("encoding");
        if (at == std::string::npos) return true;
        size_t i = at + 8;
        // Needs '=', a quote and five characters, seven in all, with no blanks around '='. If the
        // text ends right there, text[i + 7] below reads the string's own terminating NUL, which
        // never equals the quote.
        if (text.size() < i + 7 || text[i] != '=' || (text[i + 1] != '"' && text[i + 1] != '\'')) return false;
        const char quote = text[i + 1];
        // OR-ing 0x20 folds letters to lower case, so UTF-8 and utf-8 both match. The hyphen at
        // index 3 is compared as it is, since folding would also let a carriage return (0x0D) pass
        // for it.
        for (size_t k = 0; k < 5; ++k)
            if ((text[i + 2 + k] | (k == 3 ? 0 : 0x20)) != "utf-8"[k]) return false;
        return text[i + 7] == quote;
    }

    // Blanks and comments, and before the root a doctype without an internal subset.
    bool skipMisc(bool beforeRoot) {
        for (;;) {
            while (p_ < end_ && isBlank(*p_)) ++p_;
            if (at("<!--")) {
                // Stepping over the opener first keeps its dashes from counting towards the
                // closing mark, so "<!-->" does not close itself.
                p_ += 4;
                if (!skipPast("-->")) return false;
            } else if (beforeRoot && at("<!DOCTYPE")) {
                p_ += 9;
                char quote = 0;
                for (;; ++p_) {
                    if (p_ == end_ || *p_ == '\0') return false;
                    // Inside a quoted identifier '>' and '[' are ordinary characters; only the
                    // same quote character ends it.
                    if (quote) {
                        if (*p_ == quote) quote = 0;
                    } else if (*p_ == '"' || *p_ == '\'') {
                        quote = *p_;
                    } else if (*p_ == '[' || *p_ == '<') {
                        return false;
                    } else if (*p_ == '>') {
                        ++p_;
                        break;
                    }
                }
            } else {
                return true;
            }
        }
    }

    // Between the children of a container: blanks and comments only.
    bool skipBetween() { return skipMisc(false) && p_ < end_ && *p_ == '<'; }

    // `<name attr="v" ...>` or `.../>`; the attributes are not values of the list.
    bool startTag(const char*& name, size_t& length, bool& empty) {
        // The name-start test also turns away end tags, comments, CDATA sections and processing
        // instructions, whose second character is '/', '!' or '?'.
        if (end_ - p_ < 2 || *p_ != '<' || !isNameStart(p_[1])) return false;
        // The name is returned as a pointer into the input, so it stays valid while children are
        // parsed and can be matched against the end tag later.
        name = ++p_;
        while (p_ < end_ && isNameChar(*p_)) ++p_;
        length = static_cast<size_t>(p_ - name);
        for (;;) {
            if (p_ == end_) return false;
            if (*p_ == '>') {
                ++p_;
                empty = false;
                return true;
            }
            if (*p_ == '/') {
                if (end_ - p_ < 2 || p_[1] != '>') return false;
                p_ += 2;
                empty = true;
                return true;
            }
            if (!isBlank(*p_)) return false;
            while (p_ < end_ && isBlank(*p_)) ++p_;
            // After trailing blanks the top of the loop decides: '>' or '/>' ends the tag, and
            // anything else that cannot start a name is refused there.
            if (p_ == end_ || !isNameStart(*p_)) continue;
            while (p_ < end_ && isNameChar(*p_)) ++p_;
            if (end_ - p_ < 2 || *p_ != '=' || (p_[1] != '"' && p_[1] != '\'')) return false;
            const char quote = p_[1];
            for (p_ += 2;; ++p_) {
                if (p_ == end_ || *p_ == '\0' || *p_ == '<') return false;
                if (*p_ == quote) break;
            }
            ++p_;
            // Attributes must be separated by blanks, so a="1"b="2" is refused.
            if (p_ == end_ || !(isBlank(*p_) || *p_ == '>' || *p_ == '/')) return false;
        }
    }

    // The 3 covers "</" and ">". After the name only blanks may come before '>', so </strings>
    // does not close <string>.
    bool endTag(const char* name, size_t length) {
        if (static_cast<size_t>(end_ - p_) < length + 3 || p_[0] != '<' || p_[1] != '/' ||
            std::memcmp(p_ + 2, name, length) != 0)
            return false;
        p_ += 2 + length;
        while (p_ < end_ && isBlank(*p_)) ++p_;
        if (p_ == end_ || *p_ != '>') return false;
        ++p_;
        return true;
    }

    // Text up to the element's end tag, entities decoded; points into the input when there
    // are none, else into scratch_.
    bool leafText(const char* name, size_t length, bool empty, const char*& text, size_t& size) {
        text = p_;
        size = 0;
        if (empty) return true;
        const char* begin = p_;
        bool decoded = false;
        for (;; ++p_) {
            if (p_ == end_) return false;
            const char c = *p_;
            if (c == '<') break;
            // XML wants carriage returns normalised to newlines, which text pointing straight into
            // the input cannot provide, so such text is refused.
            if (c == '\0' || c == '\r') return false;
            if (c == '&') {
                if (!decoded) {
                    // The first entity copies the plain text before it; from then on each
                    // character is appended. For "a&amp;b" scratch_ grows from "a" to "a&" to
                    // "a&b".
                    scratch_.assign(begin, p_);
                    decoded = true;
                }
                if (!entity()) return false;
                // entity stops past the ';', and the loop's own ++p_ would otherwise skip the
                // character after it.
                --p_;  // at the ';'
            } else if (decoded) {
                scratch_ += c;
            }
        }
        if (decoded) {
            text = scratch_.data();
            size = scratch_.size();
        } else {
            size = static_cast<size_t>(p_ - begin);
        }
        // A comment, CDATA section or child element inside the text also stops the loop at '<',
        // and fails here.
        return endTag(name, length);
    }

    // At '&': appends the character to scratch_ and moves past the ';'.
    bool entity() {
        static const struct { const char* text; char c; } kNamed[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& e : kNamed)
            if (at(e.text)) {
                scratch_ += e.c;
                p_ += std::strlen(e.text);
                return true;
            }
        // The shortest numeric reference, such as "&#9;", has four characters.
        if (end_ - p_ < 4 || p_[1] != '#') return false;
        const bool hex = p_[2] == 'x';
        const char* q = p_ + (hex ? 3 : 2);
        unsigned code = 0;
        int digits = 0;
        for (; q < end_ && *q != ';'; ++q, ++digits) {
            int d;
            if (*q >= '0' && *q <= '9') d = *q - '0';
            else if (hex && (*q | 0x20) >= 'a' && (*q | 0x20) <= 'f') d = (*q | 0x20) - 'a' + 10;
            else return false;
            // Seven digits at most, leading zeros included, keeps code within 28 bits even in hex,
            // so the multiplication cannot overflow before the range check.
            if (digits == 7) return false;
            code = code * (hex ? 16 : 10) + static_cast<unsigned>(d);
        }
        if (q == end_ || digits == 0 || code == 0 || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
            return false;
        appendUtf8(scratch_, code);
        p_ = q + 1;
        return true;
    }

    // Narrows the leaf text to [b, e) without copying. Empty or all-blank content gives b == e,
    // and the converter decides whether that is valid.
    bool trimmed(const char* name, size_t length, bool empty, const char*& b, const char*& e) {
        size_t size;
        if (!leafText(name, length, empty, b, size)) return false;
        e = b + size;
        while (b < e && isBlank(*b)) ++b;
        while (e > b && isBlank(e[-1])) --e;
        return true;
    }

    static bool named(const char* name, size_t length, const char* want) {
        return std::strlen(want) == length && std::memcmp(name, want, length) == 0;
    }

    // Called with the cursor just past the start tag; on success it is just past the whole
    // element. Depth 512 is still accepted and 513 is not. Unknown names, including a <key>
    // outside its place in a dict, fail.
    bool element(const char* name, size_t length, bool empty, int depth, Value& out) {
        if (depth > PlistReader::kMaxDepth) return false;
        if (named(name, length, "dict")) return dict(empty, depth, out);
        if (named(name, length, "array")) return array(empty, depth, out);
        if (named(name, length, "string")) {
            const char* text;
            size_t size;
            if (!leafText(name, length, empty, text, size)) return false;
            out = Value(std::string(text, size));
            return true;
        }
        const bool isTrue = named(name, length, "true");
        if (isTrue || named(name, length, "false")) {
            if (!empty) {
                while (p_ < end_ && isBlank(*p_)) ++p_;
                if (!endTag(name, length)) return false;
            }
            out = Value(isTrue);
            return true;
        }
        const char *b, *e;
        if (named(name, length, "integer"))
            return trimmed(name, length, empty, b, e) && PlistScanner::integerValue(b, e, out);
        if (named(name, length, "real"))
            return trimmed(name, length, empty, b, e) && PlistScanner::realValue(b, e, out);
        if (named(name, length, "date"))
            return trimmed(name, length, empty, b, e) && PlistScanner::dateValue(b, e, out);
        if (named(name, length, "data"))
            return trimmed(name, length, empty, b, e) && PlistScanner::dataValue(b, e, out);
        return false;
    }

    bool dict(bool empty, int depth, Value& out) {
        // With a duplicate key, out is the slot already holding the earlier value; clearing it
        // makes a second dict replace the first rather than merge with it.
        out.clear();
        ValueMap& map = out.asValueMap();
        if (empty) return true;
        bool first = true;
        for (;;) {
            if (!skipBetween()) return false;
            if (at("</")) return endTag("dict", 4);
            const char* name;
            size_t length;
            bool keyEmpty;
            if (!startTag(name, length, keyEmpty) || !named(name, length, "key")) return false;
            const char* text;
            size_t size;
            if (!leafText(name, length, keyEmpty, text, size)) return false;
            if (first) map.reserve(16);  // as the DOM reader does: the same buckets, the same order
            first = false;
            // The key is copied here, before parsing the value can overwrite scratch_. The slot
            // reference stays good because nested elements write inside it and not into this map.
            Value& slot = map.try_emplace(std::string(text, size)).first->second;  // the last duplicate wins
            // A key followed directly by </dict> has no value and fails the scan.
            if (!skipBetween() || at("</")) return false;
            bool valueEmpty;
            if (!startTag(name, length, valueEmpty) || !element(name, length, valueEmpty, depth + 1, slot))
                return false;
        }
    }

    // Children are gathered on one stack shared by every depth, so each array is allocated
    // once at its final size.
    bool array(bool empty, int depth, Value& out) {
        out.clear();
        ValueVector& vec = out.asValueVector();
        if (empty) return true;
        // Marks where this array's children begin. If the outer array has gathered two, a nested
        // one starts at base 2, moves its own out, shrinks the stack back to 2, and is then pushed
        // as the third.
        const size_t base = items_.size();
        for (;;) {
            if (!skipBetween()) return false;
            if (at("</")) {
                if (!endTag("array", 5)) return false;
                break;
            }
            const char* name;
            size_t length;
            bool childEmpty;
            if (!startTag(name, length, childEmpty)) return false;
            // Parsed into a local, not into a stack entry, because nested arrays push onto items_
            // and may reallocate it.
            Value child;
            if (!element(name, length, childEmpty, depth + 1, child)) return false;
            items_.push_back(std::move(child));
        }
        vec.reserve(items_.size() - base);
        for (size_t i = base; i < items_.size(); ++i) vec.push_back(std::move(items_[i]));
        items_.resize(base);
        return true;
    }

    // Never backs up to retry an alternative, so after a failed step the Scan cannot be resumed.
    const char* p_;
    const char* end_;
    std::string& scratch_;
    std::vector<Value>& items_;
};

}  // namespace

bool PlistScanner::scan(const char* data, size_t size, Value& out) {
    out.clear();
    static thread_local std::string scratch;
    static thread_local std::vector<Value> items;
    // The result is built apart from out, so a scan that fails halfway leaves out cleared.
    Value v;
    Scan scan(data, size, scratch, items);
    const bool done = scan.document(v);
    items.clear();  // what a scan that gave up left there
    if (!done) return false;
    out = std::move(v);
    return true;
}

// The whole trimmed text must be a number: "12a" stops short of e and fails, as does empty text.
// 2147483647 becomes an int, 2147483648 a double.
bool PlistScanner::integerValue(const char* b, const char* e, Value& out) {
    const char* p = b;
    // from_chars accepts a leading '-' but not a '+'.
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
    return false;
}

bool PlistScanner::realValue(const char* b, const char* e, Value& out) {
    const char* p = b;
    if (p < e && *p == '+') ++p;
    double d = 0;
    auto r = std::from_chars(p, e, d);
    if (r.ptr == e && p < e && (r.ec == std::errc() || r.ec == std::errc::result_out_of_range)) {
        // from_chars leaves d untouched when out of range, so strtod supplies the limit value:
        // infinity for 1e999. The copy gives it the NUL terminator that the input lacks.
        if (r.ec == std::errc::result_out_of_range) d = std::strtod(std::string(p, e).c_str(), nullptr);
        out = Value(d);
        return true;
    }
    return false;
}

bool PlistScanner::dateValue(const char* b, const char* e, Value& out) {
    double seconds = 0;
    if (!parseIsoDate(b, static_cast<size_t>(e - b), seconds)) return false;
    out = Value::date(seconds);
    return true;
}

bool PlistScanner::dataValue(const char* b, const char* e, Value& out) {
    ValueData bytes;
    if (!Base64::decode(b, static_cast<size_t>(e - b), bytes)) return false;
    out = Value(std::move(bytes));
    return true;
}

}  // namespace eng
