/*
 * Breaks each shape into triangles when it is added and stores them in local coordinates with
 * straight colours. Only draw applies the node's transform, opacity and tint, so moving or fading
 * the node leaves the stored list unchanged. The list grows with each shape call and is queued
 * again on each draw until clear or init empties it.
 */
#include "engine/nodes/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/sprites/Texture2D.h"

namespace eng {

namespace {

constexpr int kDotSegments = 16;
constexpr int kCapSegments = 8;

// Alpha is the colour's alpha times the node's opacity, and premultiplying scales only red, green
// and blue by it. With r = 1, a = 0.5, full opacity and a white tint, red becomes 0.5 when
// premultiplied and stays 1 otherwise.
Vertex makeVertex(const Vec2& p, const Vec2& uv, const Color4F& c, float opacity, const Color3B& tint,
                  bool premultiply) {
    Vertex v;
    v.position = p;
    const float a = c.a * opacity;
    const float k = premultiply ? a : 1.0f;
    v.color = Color4F(c.r * tint.r / 255.0f * k, c.g * tint.g / 255.0f * k, c.b * tint.b / 255.0f * k, a)
                  .toColor4B();
    v.u = uv.x;
    v.v = uv.y;
    return v;
}

}  // namespace

DrawNode* DrawNode::create() { return createAutoreleased<DrawNode>(); }

DrawNode::DrawNode() = default;

DrawNode::~DrawNode() {
    if (texture_) texture_->release();
}

bool DrawNode::init() {
    if (!Node::init()) return false;
    blendFunc_ = BlendFunc::alphaPremultiplied();
    triangles_.clear();
    return true;
}

void DrawNode::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // Retaining first keeps the new texture alive even if releasing the old one has side effects
    // on it.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void DrawNode::pushTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    Triangle t;
    t.p[0] = a;
    t.p[1] = b;
    t.p[2] = c;
    for (auto& col : t.color) col = color;
    triangles_.push_back(t);
}

// Corners must follow the outline in order, since the quad is split along the diagonal from a to
// c.
void DrawNode::pushQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4F& color) {
    pushTriangle(a, b, c, color);
    pushTriangle(a, c, d, color);
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    if (radius <= 0.0f) return;
    // The fan starts at angle 0 and moves in steps of 22.5 degrees; step 16 comes back to this
    // point and closes the disc.
    Vec2 prev = pos + Vec2(radius, 0.0f);
    for (int i = 1; i <= kDotSegments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / kDotSegments;
        const Vec2 next = pos + Vec2(std::cos(a) * radius, std::sin(a) * radius);
        pushTriangle(pos, prev, next, color);
        prev = next;
    }
}

// Builds a quad for the body and a fan of 8 triangles for each end, 18 triangles in all.
void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (radius <= 0.0f) return;
    const Vec2 dir = (to - from).normalized();
    // A zero-length segment is just its round cap: a dot.
    if (dir == Vec2()) {
        drawDot(from, radius, color);
        return;
    }
    // The direction turned a quarter and scaled to the radius: from (0,0) to (10,0) with radius 2
    // gives n = (0,2), so the body spans y from -2 to 2.
    const Vec2 n(-dir.y * radius, dir.x * radius);
    pushQuad(from + n, from - n, to - n, to + n, color);
    // Half-disc caps, so joined segments meet without gaps.
    const float base = std::atan2(n.y, n.x);
    for (int end = 0; end < 2; ++end) {
        const Vec2 c = end == 0 ? from : to;
        // Each cap sweeps half a turn away from the body. In the example above base is 90 degrees:
        // the cap at from runs from 90 to 270, through the left side, and the one at to from 270
        // to 450, through the right.
        const float start = end == 0 ? base : base + kPi;
        Vec2 prev = c + Vec2(std::cos(start), std::sin(start)) * radius;
        for (int i = 1; i <= kCapSegments; ++i) {
            const float a = start + kPi * static_cast<float>(i) / kCapSegments;
            const Vec2 next = c + Vec2(std::cos(a), std::sin(a)) * radius;
            pushTriangle(c, prev, next, color);
            prev = next;
        }
    }
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    const Vec2 dir = (to - from).normalized();
    // Unlike drawSegment, coinciding points draw nothing, as a line has no caps.
    if (dir == Vec2()) return;
    const Vec2 n(-dir.y * 0.5f, dir.x * 0.5f);
    pushQuad(from + n, from - n, to - n, to + n, color);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!verts || count < 2) return;
    // The fan gives count - 2 triangles; five vertices make (0,1,2), (0,2,3) and (0,3,4).
    if (count >= 3 && fillColor.a > 0.0f)
        for (int i = 1; i + 1 < count; ++i) pushTriangle(verts[0], verts[i], verts[i + 1], fillColor);
    if (borderWidth > 0.0f && borderColor.a > 0.0f) {
        // With two points the closing edge would only retrace the first, so one segment is drawn.
        // Otherwise the modulo below joins the last vertex to the first.
        const int edges = count == 2 ? 1 : count;
        for (int i = 0; i < edges; ++i) drawSegment(verts[i], verts[(i + 1) % count], borderWidth, borderColor);
    }
}

void DrawNode::drawSolidPoly(const Vec2* verts, int count, const Color4F& color) {
    // A border width of 0 skips the border, so the empty border colour is not used.
    drawPolygon(verts, count, color, 0.0f, Color4F());
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // Lists the corners in order around the rectangle, which holds whichever of the two given
    // corners is the lower one.
    const Vec2 c[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    for (int i = 0; i < 4; ++i) drawLine(c[i], c[(i + 1) % 4], color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 c[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(c, 4, color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    pushTriangle(p1, p2, p3, color);
}

void DrawNode::drawTexturedTriangle(const Vec2 p[3], const Vec2 uv[3], const Color4F color[3]) {
    Triangle t;
    for (int i = 0; i < 3; ++i) {
        t.p[i] = p[i];
        t.uv[i] = uv[i];
        t.color[i] = color[i];
    }
    triangles_.push_back(t);
}

void DrawNode::addTriangles(const std::vector<Triangle>& triangles) {
    triangles_.insert(triangles_.end(), triangles.begin(), triangles.end());
}

void DrawNode::clear() { triangles_.clear(); }

// Rebuilds the vertices from the list on each call, transformed here on the CPU, and queues them
// in batches.
void DrawNode::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    if (!renderer) return;
    if (!triangles_.empty()) {
        // A source factor of One means the blend will not multiply by alpha itself, so the vertex
        // colours must already contain it.
        const bool premultiply = blendFunc_.src == BlendFactor::One;
        const float opacity = displayedOpacity_ / 255.0f;
        const ShaderKind shader = getShaderKind();
        // Renderer indices are 16-bit: hand over at most this many triangles at a time.
        constexpr size_t kMaxTriangles = 65535 / 3;
        // 65535 / 3 is 21845 triangles, whose highest index is 65534. A list of 30000 goes out as
        // 21845 and then 8155, and indices start again from 0 in each batch.
        for (size_t start = 0; start < triangles_.size(); start += kMaxTriangles) {
            const size_t n = std::min(kMaxTriangles, triangles_.size() - start);
            scratchVertices_.clear();
            scratchIndices_.clear();
            for (size_t t = 0; t < n; ++t) {
                const Triangle& tri = triangles_[start + t];
                for (int k = 0; k < 3; ++k) {
                    // Must come before the vertex is added, because the size at this moment is
                    // that vertex's index.
                    scratchIndices_.push_back(static_cast<uint16_t>(scratchVertices_.size()));
                    scratchVertices_.push_back(makeVertex(transform.apply(tri.p[k]), tri.uv[k], tri.color[k],
                                                          opacity, displayedColor_, premultiply));
                }
            }
            renderer->addTriangles(texture_, blendFunc_, shader, scratchVertices_.data(),
                                   static_cast<uint32_t>(scratchVertices_.size()), scratchIndices_.data(),
                                   static_cast<uint32_t>(scratchIndices_.size()));
        }
    }
    // Outside the triangle check, so a node with an empty list still runs its command.
    if (customCommand_) renderer->addCustom(customCommand_);
}

}  // namespace eng
