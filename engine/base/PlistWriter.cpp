/*
 * Turns a tree of Values into property-list text in one depth-first walk. Each public overload
 * gives writeWith a small callback that starts the walk at depth 1; emit picks the form by type
 * and passes containers to emitVector and emitMap, which call emit again for their children. All
 * of them append to the same string, and depth drives both the tab indentation and the nesting
 * limit. The text is built aside and reaches the caller only once the whole walk has succeeded.
 */
#include "engine/base/PlistWriter.h"

#include <charconv>
#include <cmath>

#include "engine/base/Base64.h"
#include "engine/base/DateFormat.h"
#include "engine/base/PlistReader.h"

namespace eng {

namespace {

const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
const char kFooter[] = "</plist>\n";

// Copies in runs: run is the first byte not yet copied, and a special character flushes the run
// before its replacement goes out. For "a<b" the < at index 1 appends "a", then "&lt;", and sets
// run to 2; the append after the loop adds "b".
void escapeInto(std::string& out, const std::string& text) {
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* rep = nullptr;
        switch (text[i]) {
            case '&': rep = "&amp;"; break;
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            case '\r': rep = "&#13;"; break;  // a raw CR would be read back as LF
            case '\0': rep = ""; break;       // XML cannot hold it; written raw it broke the file
            default: continue;
        }
        out.append(text, run, i - run);
        out += rep;
        run = i + 1;
    }
    // After a special last character run equals the text's size, which append accepts and which
    // adds nothing.
    out.append(text, run, std::string::npos);
}

template <class T>
void realInto(std::string& out, T v) {
    if (std::isnan(v)) {
        out += "nan";
    } else if (std::isinf(v)) {
        out += v > 0 ? "+infinity" : "-infinity";
    } else {
        // The shortest form of a float or a double fits well within 64 characters, so the result's
        // error code needs no check.
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }
}

class Emitter {
public:
    explicit Emitter(std::string& out) : out_(out) {}

    bool emit(const Value& v, int depth) {
        // The root is at depth 1, so a value at exactly kMaxDepth is still written, while one
        // level more fails the whole write.
        if (depth > PlistReader::kMaxDepth) return false;
        switch (v.getType()) {
            // Success without output: an array holding 1, NONE, 2 is written with two elements,
            // and the 2 moves up one index.
            case Value::Type::NONE: return true;
            case Value::Type::BOOLEAN: indent(depth); out_ += v.asBool() ? "<true/>\n" : "<false/>\n"; return true;
            case Value::Type::INTEGER:
                indent(depth);
                out_ += "<integer>";
                out_ += std::to_string(v.asInt());
                out_ += "</integer>\n";
                return true;
            case Value::Type::FLOAT:
                indent(depth);
                out_ += "<real>";
                // Printed as a float, 0.1f gives "0.1"; widened to double first it would give
                // "0.10000000149011612".
                realInto(out_, v.asFloat());
                out_ += "</real>\n";
                return true;
            case Value::Type::DOUBLE:
                indent(depth);
                out_ += "<real>";
                realInto(out_, v.asDouble());
                out_ += "</real>\n";
                return true;
            case Value::Type::STRING:
                indent(depth);
                out_ += "<string>";
                escapeInto(out_, v.asStringRef());
                out_ += "</string>\n";
                return true;
            case Value::Type::DATE:
                indent(depth);
                out_ += "<date>";
                out_ += formatIsoDate(v.asDate());
                out_ += "</date>\n";
                return true;
            case Value::Type::DATA:
                indent(depth);
                out_ += "<data>";
                out_ += Base64::encode(v.asData());
                out_ += "</data>\n";
                return true;
            case Value::Type::VECTOR: return emitVector(v.asValueVector(), depth);
            case Value::Type::MAP: return emitMap(v.asValueMap(), depth);
        }
        return false;
    }

    bool emitMap(const ValueMap& map, int depth) {
        // Checked here as well as in emit, because the ValueMap overload of write enters at this
        // method.
        if (depth > PlistReader::kMaxDepth) return false;
        indent(depth);
        if (map.empty()) {
            out_ += "<dict/>\n";
            return true;
        }
        out_ += "<dict>\n";
        for (const auto& e : map) {  // in key order, so the text is the same for the same map
            // emit would skip the NONE by itself, but by then the key would be out with no value
            // behind it.
            if (e.second.isNull()) continue;
            indent(depth + 1);
            out_ += "<key>";
            escapeInto(out_, e.first);
            out_ += "</key>\n";
            if (!emit(e.second, depth + 1)) return false;
        }
        indent(depth);
        out_ += "</dict>\n";
        return true;
    }

    bool emitVector(const ValueVector& vec, int depth) {
        if (depth > PlistReader::kMaxDepth) return false;
        indent(depth);
        if (vec.empty()) {
            out_ += "<array/>\n";
            return true;
        }
        out_ += "<array>\n";
        for (const Value& v : vec)
            if (!emit(v, depth + 1)) return false;
        indent(depth);
        out_ += "</array>\n";
        return true;
    }

private:
    // The root sits at depth 1 with no indentation, like other plist writers.
    void indent(int depth) { out_.append(static_cast<size_t>(depth - 1), '\t'); }

    // Refers to the local text of writeWith, which is declared before the emitter and so outlives
    // it.
    std::string& out_;
};

// Returning early leaves out as it was and drops the half-written text, so body may fail with tags
// still open. The swap hands over the finished text without a copy.
template <class Fn>
bool writeWith(std::string& out, Fn&& body) {
    std::string text(kHeader);
    Emitter emitter(text);
    if (!body(emitter)) return false;
    text += kFooter;
    out.swap(text);
    return true;
}

}  // namespace

bool PlistWriter::write(const Value& root, std::string& out) {
    // emit reports success for NONE, so without this test the result would be a plist with no
    // value in it.
    if (root.isNull()) return false;
    return writeWith(out, [&](Emitter& e) { return e.emit(root, 1); });
}

bool PlistWriter::write(const ValueMap& root, std::string& out) {
    return writeWith(out, [&](Emitter& e) { return e.emitMap(root, 1); });
}

bool PlistWriter::write(const ValueVector& root, std::string& out) {
    return writeWith(out, [&](Emitter& e) { return e.emitVector(root, 1); });
}

}  // namespace eng
