/*
 * Walks a level tree depth first and appends each node's JSON object to one string. A call of
 * write() emits the shared fields, then the animation and camera parts when the node has those
 * types, then whatever the installed extra writer returns, and finally recurses into the children.
 * The extra writer is static state, so it stays in force for later dumps until it is replaced.
 */
#include "game/levels/LHLevelDump.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/JsonText.h"
#include "engine/scene/Node.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHNodeAnimationProtocol.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/nodes/LHCamera.h"

namespace {

// Constructed on first use, so setExtra() works even from another file's static initializer.
LHLevelDump::Extra& extraWriter() {
    static LHLevelDump::Extra extra;
    return extra;
}

std::string number(float v) {
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(v)) return "null";
    char buf[32];
    // Gives the shortest text that reads back as the same float, whatever the locale: 0.1f becomes
    // 0.1. No terminator is written, so the string is cut at the returned end pointer.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void write(eng::Node* node, std::string& out, int indent) {
    // Null when the root is no level node; its type and uuid are then written as empty text and
    // its tags as an empty list.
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
           ", \"visible\": " + (node->isVisible() ? "true" : "false") +
           ", \"rotation\": " + number(node->getRotation()) + ", \"scale\": [" + number(node->getScaleX()) + ", " +
           number(node->getScaleY()) + "], \"opacity\": " + std::to_string(node->getOpacity());
    if (auto* animated = dynamic_cast<LHNodeAnimationProtocol*>(node)) {
        // The playing animation, else the first one.
        LHAnimation* a = animated->getActiveAnimation();
        if (!a && !animated->getAnimations().empty()) a = animated->getAnimations().front().get();
        if (a)
            out += ", \"animation\": {\"name\": " + eng::JsonText::quote(a->name()) +
                   ", \"time\": " + number(a->currentTime()) +
                   ", \"active\": " + (a == animated->getActiveAnimation() ? "true" : "false") + "}";
    }
    if (auto* camera = dynamic_cast<LHCamera*>(node)) {
        eng::Node* followed = camera->followedNode();
        out += ", \"camera\": {\"zoom\": " + number(camera->getZoomValue()) +
               ", \"following\": " + (followed ? eng::JsonText::quote(followed->getName()) : std::string("null")) + "}";
    }
    if (extraWriter()) {
        std::string extra = extraWriter()(node);
        if (!extra.empty()) out += ", " + extra;
    }
    out += ", \"children\": [";
    bool first = true;
    for (eng::Node* child : node->getChildren()) {
        // Skipping a child also skips everything below it, level nodes included.
        if (!LHNodeProtocol::LHGetNodeProtocol(child)) continue;
        out += first ? "\n" : ",\n";
        first = false;
        write(child, out, indent + 1);
    }
    // Only a list with children gets its closing bracket on a new line; an empty one stays "[]".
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

