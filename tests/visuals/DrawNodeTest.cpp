// Draw node output: triangles of polygons, segments and dots as the renderer receives them,
// shaders, blending, textures, custom commands and clearing.
#include <cmath>
#include <vector>

#include "VisualsTestSupport.h"
#include "engine/nodes/DrawNode.h"
#include "engine/sprites/Texture2D.h"

using namespace eng;

namespace {

// Checks the geometry a DrawNode produces by drawing shapes, rendering root_ and reading the
// batches and vertices of the resulting frame. Shapes are given in the node's own space, while the
// vertices come out in world space with the node's colour and opacity applied. Exact positions are
// compared where the triangulation is fixed; for round caps and dots the tests measure distances
// instead, through distanceToSegment. Shapes pile up in a node until clear(), so a test that draws
// a second scene on the same node clears it first.
class DrawNodeTest : public visuals::VisualsTest {
protected:
    // Attaching the node to root_ is what lets render() reach it.
    DrawNode* make() {
        DrawNode* node = DrawNode::create();
        root_->addChild(node);
        return node;
    }
};

// Projects p onto the line through a and b and clamps the result to the segment, so points beyond
// an end are measured to that end. For a = (0, 0), b = (40, 0) and p = (50, 0), t is 1.25, becomes
// 1, and the distance is 10. When a and b coincide, t stays 0, which avoids a division by zero and
// gives the distance to a.
float distanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b) {
    const Vec2 ab = b - a;
    float t = ab.lengthSquared() > 0 ? (p - a).dot(ab) / ab.lengthSquared() : 0.0f;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return p.distance(a + ab * t);
}

TEST_F(DrawNodeTest, DrawsNothingUntilGivenTriangles) {
    make();
    EXPECT_TRUE(render().batches.empty());
}

TEST_F(DrawNodeTest, PolygonFillIsAFanInWorldSpace) {
    DrawNode* node = make();
    node->setPosition(100, 50);
    const Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A border width of 0 adds no triangles, which leaves the six vertices of the fill.
    node->drawPolygon(square, 4, Color4F(1, 0, 0, 0.5f), 0, Color4F());
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].shader, ShaderKind::PositionColor);
    EXPECT_EQ(frame.batches[0].texture, nullptr);
    EXPECT_EQ(frame.batches[0].blend, BlendFunc::alphaPremultiplied());
    ASSERT_EQ(frame.vertices.size(), 6u);
    // Both triangles start at corner 0, as (0, 1, 2) and (0, 2, 3), shifted by the node's
    // position.
    const Vec2 expected[6] = {{100, 50}, {110, 50}, {110, 60}, {100, 50}, {110, 60}, {100, 60}};
    float area = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frame.vertices[i].position, expected[i]) << i;
        // Premultiplied for the premultiplied blend.
        EXPECT_EQ(frame.vertices[i].color, Color4B(128, 0, 0, 128)) << i;
    }
    for (int t = 0; t < 2; ++t) {
        const Vec2 a = frame.vertices[t * 3].position, b = frame.vertices[t * 3 + 1].position,
                   c = frame.vertices[t * 3 + 2].position;
        // Half the cross product is a triangle's area; fabs makes the sum independent of winding.
        // Each half of the square gives 50.
        area += std::fabs((b - a).cross(c - a)) / 2;
    }
    EXPECT_FLOAT_EQ(area, 100.0f);
}

TEST_F(DrawNodeTest, PolygonBorderRunsAlongEveryEdge) {
    DrawNode* node = make();
    const Vec2 tri[3] = {{0, 0}, {40, 0}, {0, 30}};
    node->drawPolygon(tri, 3, Color4F(0, 0, 0, 0), 2, Color4F(0, 1, 0, 1));
    // Transparent fill skipped; each edge a quad with two round caps.
    const RenderFrame& frame = render();
    EXPECT_EQ(frame.vertices.size() % 3, 0u);
    // Three edges with a quad of six vertices each make 18; anything above that comes from the
    // caps.
    EXPECT_GT(frame.vertices.size(), 3u * 3 * 2);
    for (const Vertex& v : frame.vertices) {
        float d = 1e9f;
        // The modulo closes the outline: after corner 2 comes corner 0.
        for (int e = 0; e < 3; ++e) d = std::fmin(d, distanceToSegment(v.position, tri[e], tri[(e + 1) % 3]));
        EXPECT_LE(d, 2.0f + 1e-4f);
        EXPECT_EQ(v.color, Color4B(0, 255, 0, 255));
    }
    // Every edge has its quad: corners at half-width 2 on both sides of its ends.
    for (int e = 0; e < 3; ++e) {
        const Vec2 a = tri[e], b = tri[(e + 1) % 3];
        const Vec2 d = (b - a).normalized();
        // The edge direction turned by 90 degrees and scaled to the half-width. The edge from (0,
        // 0) to (40, 0) gives n = (0, 2), so its corners are (0, ±2) and (40, ±2).
        const Vec2 n(-d.y * 2, d.x * 2);
        for (const Vec2& corner : {a + n, a - n, b + n, b - n}) {
            bool found = false;
            // Searches the whole list, so the order in which quads and caps are emitted does not
            // matter.
            for (const Vertex& v : frame.vertices) found |= v.position.distance(corner) < 1e-3f;
            EXPECT_TRUE(found) << "edge " << e;
        }
    }
}

TEST_F(DrawNodeTest, SegmentAndDotStayWithinTheirRadius) {
    DrawNode* node = make();
    node->drawSegment(Vec2(10, 10), Vec2(50, 20), 3, Color4F(1, 1, 1, 1));
    node->drawDot(Vec2(80, 80), 5, Color4F(1, 1, 1, 1));
    const RenderFrame& frame = render();
    ASSERT_FALSE(frame.vertices.empty());
    float minX = 1e9f, maxX = -1e9f;
    for (const Vertex& v : frame.vertices) {
        const float toSegment = distanceToSegment(v.position, Vec2(10, 10), Vec2(50, 20));
        const float toDot = v.position.distance(Vec2(80, 80));
        EXPECT_TRUE(toSegment <= 3.0f + 1e-4f || toDot <= 5.0f + 1e-4f);
        // The dot's vertices lie within 5 of its centre, so this leaves only the segment's for the
        // extent.
        if (toDot > 6.0f) {
            minX = std::fmin(minX, v.position.x);
            maxX = std::fmax(maxX, v.position.x);
        }
    }
    // Round caps reach past the ends.
    EXPECT_NEAR(minX, 7.0f, 0.2f);
    EXPECT_NEAR(maxX, 53.0f, 0.2f);
    // A zero-length segment still shows as a dot.
    node->clear();
    // Drawn after clear(), so the vertices found can only come from this segment.
    node->drawSegment(Vec2(5, 5), Vec2(5, 5), 2, Color4F(1, 1, 1, 1));
    EXPECT_FALSE(render().vertices.empty());
}

TEST_F(DrawNodeTest, TexturedTrianglesSwitchShaderAndKeepTheirCoordinates) {
    DrawNode* node = make();
    const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    RefPtr<Texture2D> texture(new Texture2D());
    // Gives back the reference from new once the RefPtr holds its own; releasing before that would
    // destroy the texture.
    texture->release();
    ASSERT_TRUE(texture->initWithData(pixels.data(), 4, 4, true, 1.0f));
    node->setTexture(texture.get());
    node->setBlendFunc(BlendFunc::alphaNonPremultiplied());
    const Vec2 p[3] = {{0, 0}, {8, 0}, {0, 8}};
    // Coordinates outside 0 to 1 are deliberate: they have to reach the vertices without being
    // clamped.
    const Vec2 uv[3] = {{0, 1}, {2, 1}, {0, -1}};
    const Color4F c[3] = {Color4F(1, 0, 0, 0.5f), Color4F(0, 1, 0, 1), Color4F(0, 0, 1, 1)};
    node->drawTexturedTriangle(p, uv, c);
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].shader, ShaderKind::PositionTextureColor);
    EXPECT_EQ(frame.batches[0].texture, texture.get());
    EXPECT_EQ(frame.batches[0].blend, BlendFunc::alphaNonPremultiplied());
    ASSERT_EQ(frame.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(frame.vertices[1].u, 2.0f);
    EXPECT_FLOAT_EQ(frame.vertices[2].v, -1.0f);
    // Straight colours for a straight-alpha blend.
    EXPECT_EQ(frame.vertices[0].color, Color4B(255, 0, 0, 128));
    node->setTexture(nullptr);
    EXPECT_EQ(node->getShaderKind(), ShaderKind::PositionColor);
}

TEST_F(DrawNodeTest, NodeColourAndOpacityTintTheVertices) {
    DrawNode* node = make();
    node->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Color4F(1, 1, 1, 1));
    // Set after the triangle was drawn, yet it still tints it. Opacity 51 is 51 / 255 = 0.2, so
    // premultiplied green becomes 255 × 0.2 = 51.
    node->setColor(Color3B(0, 255, 0));
    node->setOpacity(51);
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.vertices.size(), 3u);
    EXPECT_EQ(frame.vertices[0].color, Color4B(0, 51, 0, 51));
}

TEST_F(DrawNodeTest, CustomCommandRunsAfterTheTriangles) {
    DrawNode* node = make();
    int runs = 0;
    // Registered before the triangle is drawn, but its batch still comes second.
    node->setCustomCommand([&runs](RenderBackend&) { ++runs; });
    node->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Color4F(1, 1, 1, 1));
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.batches.size(), 2u);
    EXPECT_EQ(frame.batches[0].kind, DrawBatch::Kind::Triangles);
    EXPECT_EQ(frame.batches[1].kind, DrawBatch::Kind::Custom);
    ASSERT_EQ(frame.customCommands.size(), 1u);
    // Rendering into a frame only records the command; nothing has called it yet.
    EXPECT_EQ(runs, 0);
}

TEST_F(DrawNodeTest, ClearEmptiesAndLargeListsStillDrawEverything) {
    DrawNode* node = make();
    // 90000 vertices are more than 16-bit indices can address, which makes this a test of
    // splitting a long list.
    for (int i = 0; i < 30000; ++i)
        node->drawTriangle(Vec2(i, 0), Vec2(i + 1, 0), Vec2(i, 1), Color4F(1, 1, 1, 1));
    const RenderFrame& frame = render();
    EXPECT_EQ(frame.vertices.size(), 90000u);
    EXPECT_EQ(frame.indices.size(), 90000u);
    EXPECT_EQ(frame.countDrawCalls(), 1u);  // chunks of one list merge back into one batch
    node->clear();
    // The list is empty as soon as clear() returns, before another frame is rendered.
    EXPECT_EQ(node->getVertexCount(), 0u);
    EXPECT_TRUE(render().batches.empty());
}

}  // namespace
