#include "game/levels/LHLevelDump.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"

namespace {

LHLevelDump::Extra& extraWriter() {
    static LHLevelDump::Extra extra;
    return extra;
}

std::string number(float v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void write(eng::Node* node, std::string& out, int indent) {
    LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(node);
    std::string pad(static_cast<size_t>(indent) * 2, ' ');
    out += pad + "{\"type\": " + LHLevelDump::quote(p ? p->getNodeTypeName() : "") +
           ", \"name\": " + LHLevelDump::quote(node->getName()) +
           ", \"uuid\": " + LHLevelDump::quote(p ? p->getUuid() : "") + ", \"tags\": [";
    if (p) {
        std::vector<std::string> tags = p->getTags();
        for (size_t i = 0; i < tags.size(); ++i) out += (i ? ", " : "") + LHLevelDump::quote(tags[i]);
    }
    out += "], \"position\": [" + number(node->getPositionX()) + ", " + number(node->getPositionY()) +
           "], \"zOrder\": " + std::to_string(node->getLocalZOrder()) +
           ", \"visible\": " + (node->isVisible() ? "true" : "false");
    if (extraWriter()) {
        std::string extra = extraWriter()(node);
        if (!extra.empty()) out += ", " + extra;
    }
    out += ", \"children\": [";
    bool first = true;
    for (eng::Node* child : node->getChildren()) {
        if (!LHNodeProtocol::LHGetNodeProtocol(child)) continue;
        out += first ? "\n" : ",\n";
        first = false;
        write(child, out, indent + 1);
    }
    if (!first) out += "\n" + pad;
    out += "]}";
}

}  // namespace

std::string LHLevelDump::toJson(eng::Node* root) {
    std::string out;
    if (!root) return "null\n";
    write(root, out, 0);
    out += "\n";
    return out;
}

void LHLevelDump::setExtra(Extra extra) { extraWriter() = std::move(extra); }

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0.
size_t utf8Length(const std::string& text, size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return 0;
    }
    return n;
}

}  // namespace

std::string LHLevelDump::quote(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t n = utf8Length(text, i);
            if (n == 0) {
                out += "\\ufffd";  // not UTF-8: keep the document valid
            } else {
                out.append(text, i, n);
                i += n - 1;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}
