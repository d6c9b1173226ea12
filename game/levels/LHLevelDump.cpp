#include "game/levels/LHLevelDump.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/JsonText.h"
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
    out += pad + "{\"type\": " + eng::JsonText::quote(p ? p->getNodeTypeName() : "") +
           ", \"name\": " + eng::JsonText::quote(node->getName()) +
           ", \"uuid\": " + eng::JsonText::quote(p ? p->getUuid() : "") + ", \"tags\": [";
    if (p) {
        std::vector<std::string> tags = p->getTags();
        for (size_t i = 0; i < tags.size(); ++i) out += (i ? ", " : "") + eng::JsonText::quote(tags[i]);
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

