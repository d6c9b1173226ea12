// Shapes, curves and the draw node: the triangles and colours handed to the draw node, the
// texture coordinates, the points on a curve, the bodies made of both, and bad geometry.
#include <cmath>

#include "engine/sprites/Texture2D.h"
#include "game/levels/nodes/LHBezier.h"
#include "game/levels/nodes/LHDrawNode.h"
#include "game/levels/nodes/LHShape.h"
#include "tests/nodes/NodesTestSupport.h"

namespace {

// Walks Box2D's linked list of fixtures and counts those of one shape type. A null body counts as
// 0, so a body that was not made fails an expectation instead of crashing the test.
int fixtureCount(b2Body* b, b2Shape::Type type) {
    int n = 0;
    for (b2Fixture* f = b ? b->GetFixtureList() : nullptr; f; f = f->GetNext()) n += f->GetType() == type;
    return n;
}

// Builds one entry of a "triangles" array. The colour is written {{red, green}, {blue, alpha}}, so
// the default is opaque red and {{0, 1}, {0, 1}} is green. The separate alpha key runs from 0 to
// 255.
std::string vertex(const char* point, const char* colour = "{{1, 0}, {0, 1}}", int alpha = 255) {
    return std::string("<dict><key>point</key><string>") + point + "</string><key>color</key><string>" + colour +
           "</string><key>alpha</key><real>" + std::to_string(alpha) + "</real></dict>";
}

// Builds one entry of a curve's "points" array. A null control point leaves out both its flag and
// its position. In the three-point case below, the first point has only c2 and the last only c1:
// c1 shapes the segment arriving at a point and c2 the one leaving it.
std::string curvePoint(const char* main, const char* c1 = nullptr, const char* c2 = nullptr) {
    std::string s = std::string("<dict><key>mainPt</key><string>") + main + "</string>";
    if (c1) s += std::string("<key>hasCtrl1</key><true/><key>ctrl1</key><string>") + c1 + "</string>";
    if (c2) s += std::string("<key>hasCtrl2</key><true/><key>ctrl2</key><string>") + c2 + "</string>";
    return s + "</dict>";
}

}  // namespace

class ShapeTest : public NodesTest {};

TEST_F(ShapeTest, DrawNodeDrawsOnlyWholeFiniteTrianglesOnceSet) {
    LHDrawNode* node = LHDrawNode::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getVertexCount(), 0u);
    EXPECT_EQ(node->getBlendFunc(), eng::BlendFunc::alphaPremultiplied());
    const float nan = std::nanf("");
    std::vector<eng::Vec2> points = {{0, 0}, {10, 0}, {0, 10}, {nan, 0}, {1, 1}, {2, 2}, {5, 5}, {6, 6}};
    // There are as many texture coordinates as points, so only the points themselves can limit
    // what is kept.
    node->setShapeTriangles(points, std::vector<eng::Vec2>(points.size()), eng::Color4F(0.5f, 0.25f, 1, 0.5f));
    // The second triangle is not finite and the last two points make no triangle.
    ASSERT_EQ(node->getTriangles().size(), 1u);
    EXPECT_EQ(node->getTriangles()[0].p[1], eng::Vec2(10, 0));
    EXPECT_EQ(node->getTriangles()[0].color[2], eng::Color4F(0.5f, 0.25f, 1, 0.5f));
    // Setting triangles also switches the blend function, because the colours passed in are not
    // multiplied by their alpha.
    EXPECT_EQ(node->getBlendFunc(), eng::BlendFunc::alphaNonPremultiplied());
    // A shorter colour list ends the triangles there.
    node->setShapeTriangles(points, std::vector<eng::Vec2>(points.size()), std::vector<eng::Color4F>(2));
    // Two colours do not cover the three vertices of even one triangle, so nothing is kept. The
    // count of 0 also shows that the triangle from the earlier call was replaced, not added to.
    EXPECT_EQ(node->getVertexCount(), 0u);
}

TEST_F(ShapeTest, TexturedShapeHasFileTrianglesTextureCoordinatesAndAPolygonBody) {
    auto scene = emptyScene();
    ASSERT_TRUE(scene);
    // Half of a 256 x 128 quad in the file's y-down space, on a 256 x 256 texture.
    std::string printed;
    auto* shape = dynamic_cast<LHShape*>(make(world(scene.get()),
        "<key>nodeType</key><string>LHTexturedShape</string><key>name</key><string>Quad</string>"
        "<key>size</key><string>{256, 128}</string><key>generalPosition</key><string>{0.5, 0.5}</string>"
        "<key>relativeImagePath</key><string>some/editor/folder/Grid256.png</string>"
        "<key>tileTexture</key><true/><key>tileScale</key><string>{2, 2}</string><key>alpha</key><real>255</real>"
        "<key>points</key><array><dict><key>point</key><string>{-128, 64}</string></dict>"
        "<dict><key>point</key><string>{128, -64}</string></dict><dict><key>point</key><string>{128, 64}</string></dict></array>"
        "<key>triangles</key><array>" + vertex("{-128, 64}") + vertex("{128, -64}", "{{0, 1}, {0, 1}}", 128) +
        vertex("{128, 64}") + "</array>"
        "<key>nodePhysics</key><dict><key>shape</key><integer>2</integer><key>type</key><integer>0</integer></dict>",
        &printed));
    ASSERT_NE(shape, nullptr) << printed;
    EXPECT_TRUE(shape->isShape());
    LHDrawNode* draw = shape->getDrawNode();
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(draw->getTexture(), nullptr);
    // Repeat wrapping is what makes the tiling work: the coordinates checked below run from -1 to
    // 1, outside the 0 to 1 range of a single image.
    EXPECT_EQ(draw->getTexture()->getTexParameters().wrapS, eng::Texture2D::Wrap::Repeat);
    // This is half of the 256 x 128 content size. The file's points are measured from the centre,
    // so with the draw node placed there they need no further offset.
    EXPECT_EQ(draw->getPosition(), eng::Vec2(128, 64));  // at the content's centre
    ASSERT_EQ(draw->getTriangles().size(), 1u);
    const LHDrawNode::Triangle& t = draw->getTriangles()[0];
    EXPECT_EQ(t.p[1], eng::Vec2(128, 64));    // y negated
    // The texture coordinate uses the file's own y of -64, before it is negated, and divides by
    // the texture's 256, not by the shape's height of 128.
    EXPECT_EQ(t.uv[1], eng::Vec2(1, -0.5f));  // 128 / 256 × 2, −64 / 256 × 2
    EXPECT_EQ(t.uv[0], eng::Vec2(-1, 0.5f));
    // The vertex's alpha of 128 becomes 128 / 255, about 0.5, while the vertex before it stays
    // fully opaque.
    EXPECT_EQ(t.color[1], eng::Color4F(0, 1, 0, 128 / 255.0f));  // each vertex its own colour
    EXPECT_EQ(t.color[0], eng::Color4F(1, 0, 0, 1));
    ASSERT_EQ(shape->outlinePoints().size(), 3u);
    // The outline is negated in y as well: {-128, 64} in the file becomes (-128, -64).
    EXPECT_EQ(shape->outlinePoints()[0], eng::Vec2(-128, -64));
    // The polygon body is the triangle.
    b2Body* b = LHPhysicsProtocol::LHGetBox2dBody(shape);
    ASSERT_NE(b, nullptr) << printed;
    EXPECT_EQ(fixtureCount(b, b2Shape::e_polygon), 1) << printed;
    auto* poly = static_cast<b2PolygonShape*>(b->GetFixtureList()->GetShape());
    // The centroid's x is the mean of the corners, (-128 + 128 + 128) / 3 = 42.67 points. Box2D
    // holds it at 32 points to the unit, about 1.33, hence the factor.
    EXPECT_NEAR(std::fabs(poly->m_centroid.x * 32), 128.0f / 3, 1e-2f);
}

TEST_F(ShapeTest, ShapeWithoutImageDrawsFlatInItsOverlayColourAndAlpha) {
    auto scene = emptyScene();
    auto* shape = dynamic_cast<LHShape*>(make(world(scene.get()),
        "<key>nodeType</key><string>LHTexturedShape</string><key>name</key><string>Flat</string>"
        "<key>colorOverlay</key><string>{{1, 0.5}, {0, 1}}</string><key>alpha</key><real>102</real>"
        "<key>triangles</key><array>" + vertex("{0, 0}") + vertex("{0, 10}") + vertex("{10, 0}") + "</array>"));
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->getDrawNode()->getTriangles().size(), 1u);
    EXPECT_EQ(shape->getDrawNode()->getTexture(), nullptr);
    const LHDrawNode::Triangle& t = shape->getDrawNode()->getTriangles()[0];
    for (int k = 0; k < 3; ++k) {
        // The overlay colour replaces the vertices' own red. Its green of 0.5 is cut down to a
        // whole byte, 127.5 to 127, so a comparison with exactly 0.5 would fail. The alpha is the
        // node's 102 / 255 = 0.4, not the vertices' 255.
        EXPECT_EQ(t.color[k], eng::Color4F(1, 127 / 255.0f, 0, 102 / 255.0f)) << k;
        // Without a texture the coordinates stay at zero.
        EXPECT_EQ(t.uv[k], eng::Vec2()) << k;
    }
    // The node itself does not tint its triangles again.
    EXPECT_EQ(shape->getOpacity(), 255);
}

TEST_F(ShapeTest, BadTrianglesAreDroppedWithOneMessage) {
    auto scene = emptyScene();
    struct Case {
        const char* what;
        std::string triangles;
        size_t kept;
    } cases[] = {
        {"a good one and two spare vertices",
         vertex("{0, 0}") + vertex("{0, 10}") + vertex("{10, 0}") + vertex("{5, 5}") + vertex("{6, 6}"), 1},
        {"all three on a line", vertex("{0, 0}") + vertex("{5, 5}") + vertex("{10, 10}"), 0},
        {"a point twice", vertex("{0, 0}") + vertex("{0, 0}") + vertex("{10, 0}"), 0},
        {"fewer than three", vertex("{0, 0}") + vertex("{1, 0}"), 0},
    };
    // Each case also asks for a physics body, so the same bad geometry is met by both the drawing
    // and the body code.
    for (const Case& c : cases) {
        std::string printed;
        auto* shape = dynamic_cast<LHShape*>(make(world(scene.get()),
            "<key>nodeType</key><string>LHTexturedShape</string><key>name</key><string>Bad</string>"
            "<key>triangles</key><array>" + c.triangles + "</array>"
            "<key>nodePhysics</key><dict><key>shape</key><integer>2</integer><key>type</key><integer>0</integer></dict>",
            &printed));
        ASSERT_NE(shape, nullptr) << c.what;
        EXPECT_EQ(shape->getDrawNode()->getTriangles().size(), c.kept) << c.what;
        // The list is flat, three points to a kept triangle, and must agree with what the draw
        // node holds.
        EXPECT_EQ(shape->trianglePoints().size(), c.kept * 3) << c.what;
        size_t messages = 0;
        // Each search starts one character past the last hit, so an occurrence is counted once and
        // the loop ends when no more are found.
        for (size_t at = printed.find("ERROR: Shape \"Bad\""); at != std::string::npos;
             at = printed.find("ERROR: Shape \"Bad\"", at + 1)) {
            ++messages;
        }
        // Exactly one: several bad triangles, or their use for both drawing and physics, must not
        // repeat the message.
        EXPECT_EQ(messages, 1u) << c.what << "\n" << printed;
    }
}

TEST_F(ShapeTest, PointOnCurve) {
    const eng::Vec2 p0(0, 0), c1(0, 100), c2(100, 100), p1(100, 0);
    // The expected points follow from the cubic's weights. At t = 0.5 they are 1/8, 3/8, 3/8, 1/8,
    // so x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 = 75. At t = 0.25 they are 27/64, 27/64, 9/64,
    // 1/64, so x = 14.0625 + 1.5625 = 15.625 and y = 42.1875 + 14.0625 = 56.25.
    struct Case {
        float t;
        eng::Vec2 expected;
    } cases[] = {{0.0f, {0, 0}}, {1.0f, {100, 0}}, {0.5f, {50, 75}}, {0.25f, {15.625f, 56.25f}}};
    for (const Case& c : cases) {
        eng::Vec2 p = LHPointOnCurve(p0, c1, c2, p1, c.t);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.t;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.t;
    }
    // Control points on the ends: a straight line at the cubic's pace.
    eng::Vec2 p = LHPointOnCurve(p0, p0, p1, p1, 0.5f);
    // Here c2 and p1 are both at x = 100, so x = (3/8 + 1/8) × 100 = 50.
    EXPECT_NEAR(p.x, 50.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
}

TEST_F(ShapeTest, CurveSamplesEachSegment25TimesAndClosesBackToItsStart) {
    auto scene = emptyScene();
    // An open curve of n points has n - 1 segments and a closed one has n, at 25 samples each: two
    // open points give 25, two closed give 50 and three open give 50.
    struct Case {
        const char* what;
        std::string points;
        bool closed;
        size_t samples;
    } cases[] = {
        {"open, no control points", curvePoint("{0, 0}") + curvePoint("{240, -120}"), false, 25},
        {"closed, two points", curvePoint("{0, 0}") + curvePoint("{240, -120}"), true, 50},
        {"open, three points with controls",
         curvePoint("{0, 0}", nullptr, "{0, 50}") + curvePoint("{100, 0}", "{100, 50}", "{100, -50}") +
             curvePoint("{200, 0}", "{200, -50}"),
         false, 50},
    };
    for (const Case& c : cases) {
        auto* curve = dynamic_cast<LHBezier*>(make(world(scene.get()),
            std::string("<key>nodeType</key><string>LHBezier</string><key>name</key><string>C</string>") +
                "<key>closed</key>" + (c.closed ? "<true/>" : "<false/>") + "<key>alpha</key><real>255</real>"
                "<key>colorOverlay</key><string>{{1, 1}, {0, 1}}</string><key>points</key><array>" + c.points +
                "</array><key>nodePhysics</key><dict><key>shape</key><integer>3</integer><key>type</key>"
                "<integer>0</integer></dict>"));
        ASSERT_NE(curve, nullptr) << c.what;
        std::vector<eng::Vec2> line = curve->linePoints();
        ASSERT_EQ(line.size(), c.samples) << c.what;
        EXPECT_EQ(line.front(), eng::Vec2(0, 0)) << c.what;
        EXPECT_GT(curve->getVertexCount(), 0u) << c.what;
        EXPECT_NE(LHPhysicsProtocol::LHGetBox2dBody(curve), nullptr) << c.what;
        // The lower bound leaves open how many chain fixtures a curve is split into. The closed
        // two-point case runs out and back along the same line and must still get its body.
        EXPECT_GE(fixtureCount(LHPhysicsProtocol::LHGetBox2dBody(curve), b2Shape::e_chain), 1) << c.what;
    }
    // Without control points the samples lie on the straight line (y negated), evenly in t.
    auto* straight = dynamic_cast<LHBezier*>(make(world(scene.get()),
        "<key>nodeType</key><string>LHBezier</string><key>points</key><array>" + curvePoint("{0, 0}") +
            curvePoint("{240, -120}") + "</array>"));
    std::vector<eng::Vec2> line = straight->linePoints();
    ASSERT_EQ(line.size(), 25u);
    // The end {240, -120} in the file becomes (240, 120), so the points on the line satisfy y = x
    // / 2.
    for (const eng::Vec2& s : line) EXPECT_NEAR(s.y, s.x * 0.5f, 1e-3f);
    // The 25 samples include both ends, so the last one is the end point itself and the steps
    // between them are 1/24 in t.
    EXPECT_EQ(line.back(), eng::Vec2(240, 120));
    // Sample 12 of 0 to 24 lies at t = 12 / 24 = 0.5, half way along the 240 points.
    EXPECT_NEAR(line[12].x, 120.0f, 1e-3f);
}

TEST_F(ShapeTest, CurveWithFewerThanTwoPointsDrawsNothingWithOneMessage) {
    auto scene = emptyScene();
    // The curve is marked closed on purpose: a single point must not be joined back to itself as a
    // segment, and an empty list has no start to return to.
    for (const std::string& points : {std::string(), curvePoint("{5, 5}")}) {
        std::string printed;
        auto* curve = dynamic_cast<LHBezier*>(make(world(scene.get()),
            "<key>nodeType</key><string>LHBezier</string><key>name</key><string>Short</string><key>closed</key><true/>"
            "<key>points</key><array>" + points + "</array>", &printed));
        // The node is still made, so a level with a bad curve loses the drawing but keeps the
        // node.
        ASSERT_NE(curve, nullptr);
        EXPECT_TRUE(curve->linePoints().empty());
        EXPECT_EQ(curve->getVertexCount(), 0u);
        EXPECT_NE(printed.find("ERROR: Curve \"Short\""), std::string::npos) << printed;
    }
}

TEST_F(ShapeTest, FixtureLevelLoadsEveryShapeAndCurve) {
    std::string printed;
    auto scene = load("shapes.lhplist", &printed);
    ASSERT_TRUE(scene);
    // The whole level has to load without one error message; the text is printed on failure to
    // show which node complained.
    EXPECT_EQ(printed.find("ERROR"), std::string::npos) << printed;
    auto* ground = dynamic_cast<LHShape*>(named(scene.get(), "Ground"));
    ASSERT_NE(ground, nullptr);
    EXPECT_NE(ground->getDrawNode()->getTexture(), nullptr);
    EXPECT_EQ(fixtureCount(body(scene.get(), "Ground"), b2Shape::e_polygon), 2);
    EXPECT_GE(fixtureCount(body(scene.get(), "Hill"), b2Shape::e_chain), 1);
    EXPECT_EQ(dynamic_cast<LHBezier*>(named(scene.get(), "Loop"))->linePoints().size(), 50u);
    // The crate lands on the ground's polygon body.
    frames(scene.get(), 180);
    // The 180 frames give the crate time to fall and settle, so 388 is its height at rest. A body
    // that let it through would leave it well below that.
    EXPECT_NEAR(named(scene.get(), "Crate")->getPositionY(), 300 + 64 + 24, 3.0f);
}
