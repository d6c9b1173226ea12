// BatchBreakdown: what the batches of the frame just drawn are, one line each: texture,
// blend, shader, quads and the node that started it. The renderer does not know nodes, so
// a batch is put down to the first visible node after the previous batch's (in visit
// order) that draws with its texture: close enough to see which nodes break the batching.
#pragma once

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureHolder.h"

// Flattens the running scene into a list in draw order, then goes through the frame's batches once
// with a cursor into that list, so both sequences only move forward. collect builds the list,
// describe matches and formats, and the name helpers turn a batch's state into short columns. No
// state is kept between calls: the list lasts for one call and its texture pointers are borrowed.
// The nodes are read as they are now while the batches come from the frame already drawn, so the
// scene must not change between the drawing and the call.
class BatchBreakdown {
public:
    static std::string describe(const eng::Renderer& renderer) {
        std::vector<Drawn> drawn;
        if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) collect(scene, drawn);
        std::string out;
        const eng::LabelAtlas& atlas = *eng::LabelAtlas::getInstance();
        out += "  label atlas: " + std::to_string(atlas.getPageCount()) + " pages, " +
               std::to_string(atlas.getPlaceCount()) + " labels on them\n";
        size_t next = 0;
        int index = 0;
        for (const eng::DrawBatch& batch : renderer.getFrame().batches) {
            char line[512];
            // Marker batches get no number and leave the cursor alone, so index counts triangle
            // batches only.
            if (batch.kind != eng::DrawBatch::Kind::Triangles) {
                std::snprintf(line, sizeof line, "  -- %s\n", markerName(batch.kind));
                out += line;
                continue;
            }
            // The cursor passes a node only on a match. With nodes drawing textures A, B, A, the
            // batches A, B, A take entries 0, 1 and 2. A batch that finds no match prints "?" and
            // leaves next where it was, so later batches still see the same entries.
            const Drawn* by = nullptr;
            for (size_t i = next; i < drawn.size() && !by; ++i)
                if (drawn[i].texture == batch.texture) by = &drawn[i], next = i + 1;
            // Two triangles of three indices make a quad, so 24 indices print as 4 quads. snprintf
            // cuts a long line to the buffer.
            std::snprintf(line, sizeof line, "  %2d %-34s %-22s %-10s %4u quads  %s\n", ++index,
                          textureName(batch.texture, drawn).c_str(), blendName(batch.blend).c_str(),
                          shaderName(batch.shader), batch.indexCount / 6, by ? by->what.c_str() : "?");
            out += line;
        }
        return out;
    }

private:
    // A null texture stands for a node drawn without one, and matches the batches whose texture is
    // null.
    struct Drawn {
        eng::Texture2D* texture = nullptr;
        std::string what;
    };

    static std::string className(const eng::Node* node) {
        int status = 0;
        // The demangler returns a malloc'd buffer, hence the free below, which also accepts null.
        // On failure the raw type name is used.
        char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : typeid(*node).name();
        std::free(name);
        return out;
    }

    // Children are sorted by the frame's visit; negative z draws before the parent.
    static void collect(eng::Node* node, std::vector<Drawn>& out) {
        // An invisible node hides its whole subtree, so its children are left out too.
        if (!node->isVisible()) return;
        size_t i = 0;
        const auto& children = node->getChildren();
        // Both child loops share i: with z orders -1, 0 and 2, this one takes the first child and
        // stops, the node follows, and the last loop takes the other two.
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i], out);
        Drawn d;
        bool draws = true;
        if (auto* label = dynamic_cast<eng::Label*>(node)) {
            // A label placed on an atlas page is drawn from that page, so the page goes before the
            // label's own texture.
            d.texture = label->getAtlasPage() ? label->getAtlasPage() : label->getTexture();
            d.what = "Label \"" + label->getString().substr(0, 24) + "\"";
        } else if (auto* holder = dynamic_cast<eng::TextureHolder*>(node)) {
            d.texture = holder->getTexture();
        } else {
            // Other nodes count as drawing only if their class name holds one of these words.
            // Their texture stays null.
            const std::string cls = className(node);
            draws = cls.find("LayerColor") != std::string::npos || cls.find("Layout") != std::string::npos;
        }
        if (draws) {
            if (d.what.empty()) d.what = className(node);
            if (!node->getName().empty()) d.what += " '" + node->getName() + "'";
            out.push_back(d);
        }
        for (; i < children.size(); ++i) collect(children[i], out);
    }

    static std::string textureName(const eng::Texture2D* texture, const std::vector<Drawn>& drawn) {
        if (!texture) return "(untextured)";
        if (eng::LabelAtlas::getInstance()->isPage(texture)) return "(label atlas page)";
        const std::string& path = texture->getPath();
        // Without a slash, npos + 1 wraps to 0 and the whole path is kept: "ui/coin.png" and
        // "coin.png" both give "coin.png".
        if (!path.empty()) return path.substr(path.find_last_of('/') + 1);
        // rfind from position 0 is a prefix test, relying on the "Label" that collect writes
        // first.
        for (const Drawn& d : drawn)
            if (d.texture == texture && d.what.rfind("Label", 0) == 0) return "(label texture)";
        return "(unnamed)";
    }

    // The enum's value is the index, so the names must stand in BlendFactor's order and a new
    // factor needs an entry here.
    static const char* factorName(eng::BlendFactor f) {
        static const char* const names[] = {"0", "1", "sc", "1-sc", "sa", "1-sa", "dc", "1-dc", "da", "1-da"};
        return names[static_cast<int>(f)];
    }
    static std::string blendName(const eng::BlendFunc& b) {
        return std::string(factorName(b.src)) + "," + factorName(b.dst);
    }
    static const char* shaderName(eng::ShaderKind s) {
        switch (s) {
            case eng::ShaderKind::PositionColor: return "color";
            case eng::ShaderKind::PositionTextureColor: return "texture";
            case eng::ShaderKind::PositionTextureColorAlphaTest: return "alphatest";
            case eng::ShaderKind::Count: break;
        }
        return "?";
    }
    // Triangles falls through to "?" because describe handles that kind before asking for a marker
    // name.
    static const char* markerName(eng::DrawBatch::Kind kind) {
        switch (kind) {
            case eng::DrawBatch::Kind::StencilBegin: return "stencil begin";
            case eng::DrawBatch::Kind::StencilContent: return "stencil content";
            case eng::DrawBatch::Kind::StencilEnd: return "stencil end";
            case eng::DrawBatch::Kind::Custom: return "custom";
            case eng::DrawBatch::Kind::Triangles: break;
        }
        return "?";
    }
};
