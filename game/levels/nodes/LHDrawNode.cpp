/*
 * Draws textured, coloured triangles from three parallel lists. Each call replaces the earlier
 * shape and switches from the premultiplied blending set at init to the non-premultiplied kind.
 */
#include "game/levels/nodes/LHDrawNode.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(const eng::Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

LHDrawNode* LHDrawNode::create() { return eng::createAutoreleased<LHDrawNode>(); }

bool LHDrawNode::init() {
    if (!eng::DrawNode::init()) return false;
    setBlendFunc(eng::BlendFunc::alphaPremultiplied());
    return true;
}

void LHDrawNode::setShapeTriangles(const std::vector<eng::Vec2>& points, const std::vector<eng::Vec2>& uvs,
                                   const std::vector<eng::Color4F>& colours) {
    clear();
    setBlendFunc(eng::BlendFunc::alphaNonPremultiplied());
    // The shortest list decides, cut down to whole triangles: 8 points with 7 uvs and 7 colours
    // give 7 / 3 * 3 = 6.
    const size_t count = std::min({points.size(), uvs.size(), colours.size()}) / 3 * 3;
    std::vector<Triangle> triangles;
    triangles.reserve(count / 3);
    for (size_t i = 0; i < count; i += 3) {
        Triangle t;
        bool ok = true;
        for (size_t k = 0; k < 3; ++k) {
            t.p[k] = points[i + k];
            // A bad texture coordinate only becomes zero, while a bad corner point drops its whole
            // triangle.
            t.uv[k] = finite(uvs[i + k]) ? uvs[i + k] : eng::Vec2();
            t.color[k] = colours[i + k];
            ok = ok && finite(t.p[k]);
        }
        if (ok) triangles.push_back(t);
    }
    addTriangles(triangles);
    setColor(eng::Color3B(255, 255, 255));
}

// Repeats the colour once per point, so the colour list never shortens the shape.
void LHDrawNode::setShapeTriangles(const std::vector<eng::Vec2>& points, const std::vector<eng::Vec2>& uvs,
                                   const eng::Color4F& colour) {
    setShapeTriangles(points, uvs, std::vector<eng::Color4F>(points.size(), colour));
}
