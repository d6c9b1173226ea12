// Bodies from level data: where each shape kind lands, the body keys, bad shapes skipped
// with a message, node and body in step both ways, rescaling, and the dump's "body".
#include <cmath>

#include "game/levels/LHLevelDump.h"
#include "game/levels/LHSprite.h"
#include "game/levels/physics/LHBodyShape.h"
#include "game/levels/physics/LHPhysicsDebugDraw.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

// Checks the Box2D bodies built for the nodes of one fixture level, on the scale of 32 points to a
// metre. Most tests load that level afresh, find a node and its body by name, and compare
// position, fixtures and shape records; probing points in the body's own frame shows a shape's
// size and which way up it is. Later tests change one side, by moving, turning, scaling or
// removing a node or by moving a body, and look at the other. A body moved by hand reaches its
// node through a sync, and fixtures must be fetched again after a rescale.
constexpr float kEps = 1e-3f;

// The record made from the level data for a fixture; it holds the shape's name and id, which
// Box2D's own shape does not.
LHBodyShape* record(b2Fixture* f) { return LHBodyShape::shapeForb2Fixture(f); }

// Takes a point in metres from the body's origin. TestPoint wants world coordinates, so the point
// is converted first, which keeps the probes valid wherever the body stands or is turned. One
// fixture holding the point is enough.
bool inside(b2Body* b, float x, float y) {
    b2Vec2 p = b->GetWorldPoint(b2Vec2(x, y));
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        if (f->TestPoint(p)) return true;
    }
    return false;
}

}  // namespace

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, EachShapeKindLandsAtTheNodeCentreInMetres) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    // Positions are the node's centre in points divided by 32. Corner has its lower left at (192,
    // 320) and measures 64 x 32, so its centre is (224, 336), or (7, 10.5) m. A null name leaves
    // out the record checks for that row.
    struct Case {
        const char* node;
        b2BodyType type;
        float x, y;  // metres
        int fixtures;
        b2Shape::Type shape;
        const char* name;
        int id;
    } cases[] = {
        {"Box", b2_dynamicBody, 6, 10, 1, b2Shape::e_polygon, "boxShape", 7},
        {"Corner", b2_staticBody, 7, 10.5f, 1, b2Shape::e_polygon, "corner", 0},  // anchor (0, 0): centre is up-right
        {"Ball", b2_staticBody, 10, 10, 1, b2Shape::e_circle, "ballShape", 8},
        {"Oval", b2_kinematicBody, 14, 10, 1, b2Shape::e_polygon, "ovalShape", 9},
        {"Traced", b2_staticBody, 18, 10, 2, b2Shape::e_polygon, "tracedShape", 10},
        {"Coin", b2_staticBody, 6, 20, 2, b2Shape::e_polygon, nullptr, 0},
        {"Crate", b2_dynamicBody, 10, 20, 2, b2Shape::e_polygon, nullptr, 0},
        {"Tiny", b2_staticBody, 18, 21.875f, 1, b2Shape::e_circle, "tiny", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        b2Body* b = body(scene.get(), c.node);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetType(), c.type);
        EXPECT_NEAR(b->GetPosition().x, c.x, kEps);
        EXPECT_NEAR(b->GetPosition().y, c.y, kEps);
        EXPECT_EQ(fixtureCount(b), c.fixtures);
        EXPECT_EQ(reinterpret_cast<eng::Node*>(b->GetUserData().pointer), named(scene.get(), c.node));
        // Box2D puts a new fixture at the head of the list, so the walk goes to the tail to find
        // the one built first.
        b2Fixture* last = b->GetFixtureList();
        while (last && last->GetNext()) last = last->GetNext();  // the first one made
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->GetType(), c.shape);
        if (c.name) {
            ASSERT_NE(record(last), nullptr);
            EXPECT_EQ(record(last)->getShapeName(), c.name);
            EXPECT_EQ(record(last)->getShapeID(), c.id);
        }
    }
    // A node without physics keys must get no body at all.
    EXPECT_EQ(body(scene.get(), "Plain"), nullptr);
}

TEST_F(BodyTest, SizesComeFromTheNodeAndPolygonsFlipY) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    // 64 x 32 points: a box of half-extents 1 x 0.5 m.
    b2Body* box = body(scene.get(), "Box");
    // The probes stand 0.05 m to either side of an edge, so a box built from full sizes instead of
    // halves, or left in points, would fail.
    EXPECT_TRUE(inside(box, 0.95f, 0.45f));
    EXPECT_FALSE(inside(box, 1.05f, 0.0f));
    EXPECT_FALSE(inside(box, 0.0f, 0.55f));
    // 48 points wide: radius 0.75 m.
    auto* circle = static_cast<b2CircleShape*>(body(scene.get(), "Ball")->GetFixtureList()->GetShape());
    // 48 points are 1.5 m across, and half of that is the radius.
    EXPECT_NEAR(circle->m_radius, 0.75f, kEps);
    // The oval's triangle has its flat side up in the file (y down): the flat side is at +y.
    b2Body* oval = body(scene.get(), "Oval");
    // A triangle with its flat side up narrows downwards, so at x 0.3 the point above the centre
    // is inside and its mirror image below is not. Without the flip of y the two results would
    // change places.
    EXPECT_TRUE(inside(oval, 0.3f, 0.4f));
    EXPECT_FALSE(inside(oval, 0.3f, -0.4f));
    // Traced: a diamond of two triangles, 1 m each way.
    b2Body* traced = body(scene.get(), "Traced");
    EXPECT_TRUE(inside(traced, 0.0f, 0.9f));
    EXPECT_TRUE(inside(traced, 0.0f, -0.9f));
    // The diamond holds points where |x| + |y| is at most 1; here the sum is 1.8, so a plain
    // square would be caught.
    EXPECT_FALSE(inside(traced, 0.9f, 0.9f));
}

// Coin and Crate must end up with the same two fixtures, a polygon and a sensor circle, both
// described by the sheet and not by the node.
TEST_F(BodyTest, CoinsAndSheetSpritesTakeTheSheetBodyInfo) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    for (const char* name : {"Coin", "Crate"}) {
        SCOPED_TRACE(name);
        b2Body* b = body(scene.get(), name);
        ASSERT_NE(b, nullptr);
        b2Fixture* circle = nullptr;
        b2Fixture* poly = nullptr;
        // The order of the two fixtures is not relied on: they are sorted by type, and the check
        // after the loop ends the test if either kind is absent.
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            (f->GetType() == b2Shape::e_circle ? circle : poly) = f;
        }
        ASSERT_TRUE(circle && poly);
        EXPECT_EQ(record(poly)->getShapeName(), "coinPoly");
        EXPECT_EQ(record(poly)->getShapeID(), 3);
        EXPECT_EQ(record(circle)->getShapeName(), "coinCircle");
        EXPECT_TRUE(circle->IsSensor());
        auto* c = static_cast<b2CircleShape*>(circle->GetShape());
        EXPECT_NEAR(c->m_radius, 1.0f, kEps);  // 32 px
        // The circle's centre is 16 px right and 16 px down in the sheet, which is 0.5 and −0.5 m
        // once y points up.
        EXPECT_NEAR(c->m_p.x, 0.5f, kEps);
        EXPECT_NEAR(c->m_p.y, -0.5f, kEps);  // y down in the sheet
        // The triangle (0,0) (64,0) (0,64) px lies below the body's origin.
        EXPECT_TRUE(poly->TestPoint(b->GetWorldPoint(b2Vec2(0.4f, -0.4f))));
        // After the flip the triangle has corners (0, 0), (2, 0) and (0, −2) m, so the same point
        // above the origin must miss it.
        EXPECT_FALSE(poly->TestPoint(b->GetWorldPoint(b2Vec2(0.4f, 0.4f))));
    }
}

TEST_F(BodyTest, BodyKeysFollowTheFile) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    b2Body* box = body(scene.get(), "Box");
    EXPECT_EQ(box->GetGravityScale(), 0.0f);  // no "gravityScale": gravity is ignored
    EXPECT_NEAR(box->GetLinearVelocity().x, 3.0f, kEps);
    EXPECT_NEAR(box->GetLinearVelocity().y, -4.0f, kEps);
    b2Body* ball = body(scene.get(), "Ball");
    EXPECT_EQ(ball->GetGravityScale(), 1.0f);
    EXPECT_EQ(ball->GetLinearVelocity().x, 0.0f);  // static: no velocity
    b2Fixture* f = box->GetFixtureList();
    EXPECT_EQ(f->GetFilterData().categoryBits, 1);
    EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(f->GetFilterData().groupIndex, 0);
    // Box2D's own default friction is 0.2, so 0.5 shows that the value was really read; category 1
    // and mask 0xFFFF would look the same if left at their defaults.
    EXPECT_NEAR(f->GetFriction(), 0.5f, kEps);
}

// A bad shape must not cost the node its body or its good shapes; what was dropped is told in the
// output printed during the load.
TEST_F(BodyTest, BadShapesAreSkippedWithAMessage) {
    std::string printed;
    auto scene = load("bodies.lhplist", &printed);
    ASSERT_TRUE(scene);
    // The oval keeps its one good polygon; the others are each reported.
    EXPECT_EQ(fixtureCount(body(scene.get(), "Oval")), 1);
    EXPECT_NE(printed.find("Skipping a polygon of \"ovalShape\" with 2 points"), std::string::npos) << printed;
    size_t polygons = 0;
    // The colon after the name keeps the "with 2 points" message out of this count, as its text
    // differs there. Searching on from at + 1 stops the same match from being found again.
    for (size_t at = printed.find("Skipping a polygon of \"ovalShape\": "); at != std::string::npos;
         at = printed.find("Skipping a polygon of \"ovalShape\": ", at + 1)) {
        ++polygons;
    }
    EXPECT_EQ(polygons, 4u) << printed;  // clockwise, 9 vertices, collinear, too small
    // The leading newline asks for the message at the start of a line.
    EXPECT_NE(printed.find("\nERROR: Unknown physics shape 9 for node \"Ghost\""), std::string::npos) << printed;
    EXPECT_EQ(fixtureCount(body(scene.get(), "Ghost")), 0);
    EXPECT_NE(printed.find("Skipping the rectangle of \"flat\""), std::string::npos) << printed;
    EXPECT_EQ(fixtureCount(body(scene.get(), "Flat")), 0);
    // Type 7 is reported but the body is still made; the first test finds it static.
    EXPECT_NE(printed.find("Body type 7 of node \"Tiny\""), std::string::npos) << printed;
}

TEST(LHValidateCentroid, AcceptsOnlyPolygonsBox2dTakes) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<b2Vec2> v;
        bool ok;
    } cases[] = {
        {"counter-clockwise triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"clockwise triangle", {{0, 0}, {0, 1}, {1, 0}}, false},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"too small", {{0, 0}, {0.01f, 0}, {0, 0.01f}}, false},
        {"two far points and a close one", {{0, 0}, {1, 0}, {1.01f, 0.01f}}, false},
        {"eight vertices", {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}}, true},
        {"nine vertices",
         {{1, 0}, {0.77f, 0.64f}, {0.17f, 0.98f}, {-0.5f, 0.87f}, {-0.94f, 0.34f}, {-0.94f, -0.34f}, {-0.5f, -0.87f},
          {0.17f, -0.98f}, {0.77f, -0.64f}},
         false},
        {"not a number", {{0, 0}, {1, 0}, {nan, 1}}, false},
        {"huge", {{0, 0}, {1e30f, 0}, {0, 1e30f}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LHBodyShape::LHValidateCentroid(c.v.data(), static_cast<int>(c.v.size())), c.ok) << c.what;
    }
    // A null pointer must be refused even when the count claims three points.
    EXPECT_FALSE(LHBodyShape::LHValidateCentroid(nullptr, 3));
}

TEST_F(BodyTest, NodeMovedByCodeMovesItsBody) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    eng::Node* box = named(scene.get(), "Box");
    b2Body* b = body(scene.get(), "Box");
    // A move of (32, −64) points is (1, −2) m, which takes the body from (6, 10) to (7, 8).
    box->setPosition(box->getPosition() + eng::Vec2(32, -64));
    EXPECT_NEAR(b->GetPosition().x, 7.0f, kEps);
    EXPECT_NEAR(b->GetPosition().y, 8.0f, kEps);
    box->setRotation(90);  // clockwise on screen: minus a quarter turn for Box2D
    EXPECT_NEAR(b->GetAngle(), -1.5707963f, kEps);
    // A sleeping body is left out of the simulation, so one moved by code has to be awake to react
    // to its new place.
    EXPECT_TRUE(b->IsAwake());
}

TEST_F(BodyTest, MovingBodyMovesItsNode) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    eng::Node* box = named(scene.get(), "Box");
    eng::Vec2 start = box->getPosition();
    run(scene.get(), 60);  // one second at (3, -4) m/s, no gravity for it
    // 3 m/s and −4 m/s for one second are 3 × 32 = 96 and −4 × 32 = −128 points. The half point of
    // tolerance leaves room for the stepping.
    EXPECT_NEAR(box->getPositionX() - start.x, 96.0f, 0.5f);
    EXPECT_NEAR(box->getPositionY() - start.y, -128.0f, 0.5f);
    // The anchor (0, 0) node keeps its corner where its centre's body says.
    b2Body* corner = body(scene.get(), "Corner");
    corner->SetTransform(b2Vec2(10, 10), 0);
    sync(scene->getGameWorldNode());
    // The body's (10, 10) m is the node's centre at (320, 320) points; half of the 64 x 32 size
    // comes off to reach the anchor at the corner, (288, 304).
    EXPECT_NEAR(named(scene.get(), "Corner")->getPositionX(), 320 - 32, kEps);
    EXPECT_NEAR(named(scene.get(), "Corner")->getPositionY(), 320 - 16, kEps);
    // Turning the body turns the node the other way round.
    corner->SetTransform(b2Vec2(10, 10), 0.5f);
    sync(scene->getGameWorldNode());
    // Box2D counts radians counter-clockwise and the node counts degrees clockwise, so 0.5 becomes
    // about −28.65.
    EXPECT_NEAR(named(scene.get(), "Corner")->getRotation(), -0.5f * 57.29578f, 1e-2f);
}

TEST_F(BodyTest, RescalingRebuildsFixturesAndMirroringKeepsThemValid) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    eng::Node* box = named(scene.get(), "Box");
    // Doubling the scale makes the half-extents 2 x 1 m. The fixture count must stay at 1, which
    // shows that the old fixture was replaced and not added to.
    box->setScale(2.0f, 2.0f);
    b2Body* b = body(scene.get(), "Box");
    EXPECT_EQ(fixtureCount(b), 1);
    EXPECT_TRUE(inside(b, 1.9f, 0.9f));
    EXPECT_FALSE(inside(b, 2.1f, 0.0f));
    EXPECT_EQ(record(b->GetFixtureList())->getShapeName(), "boxShape");  // the record stays

    eng::Node* oval = named(scene.get(), "Oval");
    // Mirroring in x reverses the order of the vertices, and a counter-clockwise polygon becomes a
    // clockwise one, which LHValidateCentroid refuses. The rebuild has to put the order right.
    oval->setScaleX(-1.0f);
    b2Body* o = body(scene.get(), "Oval");
    ASSERT_EQ(fixtureCount(o), 1);
    auto* poly = static_cast<b2PolygonShape*>(o->GetFixtureList()->GetShape());
    EXPECT_TRUE(LHBodyShape::LHValidateCentroid(poly->m_vertices, poly->m_count));
    EXPECT_TRUE(inside(o, -0.3f, 0.4f));
    EXPECT_TRUE(inside(o, 0.3f, 0.4f));  // the triangle is symmetric
    auto* circle = static_cast<b2CircleShape*>(body(scene.get(), "Ball")->GetFixtureList()->GetShape());
    named(scene.get(), "Ball")->setScale(0.5f, 0.5f);
    // The shape is fetched again because the rescale replaced the fixture that held the earlier
    // one. The radius is 48 × 0.5 / 2 / 32 = 0.375 m.
    circle = static_cast<b2CircleShape*>(body(scene.get(), "Ball")->GetFixtureList()->GetShape());
    EXPECT_NEAR(circle->m_radius, 0.375f, kEps);
    // A scale too small to build on leaves the fixtures alone.
    named(scene.get(), "Ball")->setScale(0.001f, 0.001f);
    // At this scale the radius would be 0.00075 m, so the fixture built earlier stays and the body
    // does not lose its shape.
    EXPECT_EQ(fixtureCount(body(scene.get(), "Ball")), 1);
}

TEST_F(BodyTest, DumpNamesEachBody) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    std::string json = LHLevelDump::toJson(scene.get());
    size_t box = json.find("\"name\": \"Box\"");
    ASSERT_NE(box, std::string::npos);
    // Both searches start at Box's name, so equal positions mean that the first "body" entry after
    // it is Box's own, with this type and count and directly before "children".
    EXPECT_EQ(json.find("\"body\": {\"type\": \"dynamic\", \"fixtures\": 1}, \"children\"", box),
              json.find("\"body\"", box))
        << json;
    EXPECT_NE(json.find("\"body\": {\"type\": \"kinematic\", \"fixtures\": 1}"), std::string::npos);
    EXPECT_NE(json.find("\"body\": {\"type\": \"static\", \"fixtures\": 2}"), std::string::npos);
    size_t plain = json.find("\"name\": \"Plain\"");
    ASSERT_NE(plain, std::string::npos);
    // This works by place: a later node with a body would make the search from Plain's name find
    // that one.
    EXPECT_EQ(json.find("\"body\"", plain), std::string::npos);  // Plain is last and has none
}

TEST_F(BodyTest, RemovingANodeRemovesItsBody) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    eng::AutoreleasePool::getInstance().clear();  // nodes now live only in the tree
    b2World* w = world(scene.get())->getBox2dWorld();
    int bodies = w->GetBodyCount();
    named(scene.get(), "Box")->removeFromParent();
    // The body must go as soon as its node does, not at the next step.
    EXPECT_EQ(w->GetBodyCount(), bodies - 1);
    // Stepping on afterwards would bring out a pointer to the removed node or body that is still
    // in use.
    run(scene.get(), 5);
}

// A sprite made by code has no node keys of its own, so its body type and its two fixtures, as on
// Coin, can come only from the sheet's body info.
TEST_F(BodyTest, RunTimeSpritesTakeTheirSheetBody) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    LHSprite* sprite = LHSprite::createWithSpriteName("coin", "Bodies.png", "res/", scene->getGameWorldNode());
    ASSERT_NE(sprite, nullptr);
    b2Body* b = sprite->getBox2dBody();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetType(), b2_staticBody);  // the body info's "type" 0
    EXPECT_EQ(fixtureCount(b), 2);
}

TEST_F(BodyTest, DebugDrawOutlinesEveryFixture) {
    auto scene = load("bodies.lhplist");
    ASSERT_TRUE(scene);
    LHPhysicsDebugDraw* draw = LHPhysicsDebugDraw::attachTo(scene.get());
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->getParent(), scene->getGameWorldNode());
    // The outlines are built by this call, so it has to come before the triangles are read.
    draw->refresh();
    EXPECT_GT(draw->getTriangles().size(), 20u);
    // Every outline lies where the bodies are: inside the level's 750 x 1334 points.
    for (const auto& t : draw->getTriangles()) {
        for (const eng::Vec2& p : t.p) {
            EXPECT_GT(p.x, 0);
            EXPECT_LT(p.x, 750);
            EXPECT_GT(p.y, 0);
            EXPECT_LT(p.y, 1334);
        }
    }
    // The dump and the searches leave it out: it is not a level node.
    EXPECT_EQ(LHLevelDump::toJson(scene.get()).find("LHPhysicsDebugDraw"), std::string::npos);
}
