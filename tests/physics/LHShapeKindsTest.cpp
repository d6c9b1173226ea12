// The polygon and chain kinds, built on nodes that describe their own geometry (as shape and
// curve nodes do): triangles wound for Box2D, chains on both sides, close points dropped,
// rescaling; and joints whose node appears after late loading.
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNode.h"
#include "game/levels/LHUtils.h"
#include "game/levels/physics/LHBodyShape.h"
#include "game/levels/physics/LHJointsProtocol.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

// A level node with its own outline: a shape (closed, triangulated) or a curve (open).
class OutlineNode : public LHNode {
public:
    static OutlineNode* make(bool shape, std::vector<eng::Vec2> points) {
        auto* n = new OutlineNode();
        n->initWithName(shape ? "Shape" : "Curve");
        n->autorelease();
        n->shape_ = shape;
        n->points_ = std::move(points);
        return n;
    }
    bool isShape() const override { return shape_; }
    bool isBezier() const override { return !shape_; }
    std::vector<eng::Vec2> bodyTriangles() const override { return points_; }
    std::vector<eng::Vec2> bodyChainPoints() const override { return points_; }

private:
    bool shape_ = false;
    std::vector<eng::Vec2> points_;
};

eng::ValueMap physics(int shape, int type) {
    eng::ValueMap fixture{{"name", eng::Value("outline")}, {"shapeID", eng::Value(5)}, {"category", eng::Value(1)},
                          {"mask", eng::Value(65535)}, {"density", eng::Value(1.0f)}};
    return eng::ValueMap{{"shape", eng::Value(shape)}, {"type", eng::Value(type)},
                         {"genericFixture", eng::Value(std::move(fixture))}};
}

}  // namespace

class ShapeKindsTest : public PhysicsTest {
protected:
    OutlineNode* add(LHScene* scene, bool shape, std::vector<eng::Vec2> points, int kind, eng::Vec2 at) {
        OutlineNode* n = OutlineNode::make(shape, std::move(points));
        scene->getGameWorldNode()->addChild(n);
        n->setPosition(at);
        n->loadPhysicsFromValueMap(physics(kind, 0), scene);
        return n;
    }
};

TEST_F(ShapeKindsTest, TrianglesBecomeOnePolygonEach) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    // Two triangles of a 64-point square, listed clockwise (y up) as the editor triangulates.
    OutlineNode* n = add(scene.get(), true, {{-32, -32}, {-32, 32}, {32, 32}, {-32, -32}, {32, 32}, {32, -32}}, 2,
                         eng::Vec2(320, 640));
    b2Body* b = n->getBox2dBody();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(fixtureCount(b), 2);
    EXPECT_NEAR(b->GetPosition().x, 10.0f, 1e-4f);
    EXPECT_TRUE(b->GetFixtureList()->GetNext()->TestPoint(b->GetWorldPoint(b2Vec2(-0.5f, 0.5f))));
    // A curve has no triangles to give: a polygon body on it gets no fixtures.
    std::string printed;
    ::testing::internal::CaptureStdout();
    OutlineNode* curve = add(scene.get(), false, {{0, 0}, {10, 0}, {0, 10}}, 2, eng::Vec2(100, 100));
    printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(fixtureCount(curve->getBox2dBody()), 0);
    EXPECT_NE(printed.find("is not a shape"), std::string::npos);
}

TEST_F(ShapeKindsTest, ChainsCollideFromBothSidesAndDropClosePoints) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    // An open curve with a repeated point and one a hair away (0.1 point = 0.003 m).
    OutlineNode* curve = add(scene.get(), false, {{-96, 0}, {0, 0}, {0, 0}, {0.1f, 0}, {96, 0}}, 3, eng::Vec2(375, 600));
    b2Body* b = curve->getBox2dBody();
    ASSERT_EQ(fixtureCount(b), 2);  // one chain each way
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        ASSERT_EQ(f->GetType(), b2Shape::e_chain);
        EXPECT_EQ(static_cast<b2ChainShape*>(f->GetShape())->m_count, 3);
        EXPECT_EQ(LHBodyShape::shapeForb2Fixture(f)->getShapeName(), "outline");
    }
    // A closed shape outline becomes loops.
    OutlineNode* shape = add(scene.get(), true, {{-32, -32}, {32, -32}, {32, 32}, {-32, 32}}, 3, eng::Vec2(375, 900));
    b2Fixture* loop = shape->getBox2dBody()->GetFixtureList();
    ASSERT_NE(loop, nullptr);
    auto* chain = static_cast<b2ChainShape*>(loop->GetShape());
    EXPECT_EQ(chain->m_count, 5);  // four corners and the first again
    EXPECT_EQ(chain->m_vertices[0], chain->m_vertices[4]);

    // Boxes dropped on the curve from above and thrown at it from below both stop there.
    auto dropBox = [&](float y, float vy) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(375.0f / 32, y);
        def.linearVelocity.Set(0, vy);
        def.gravityScale = 0;
        b2Body* box = scene->getBox2dWorld()->CreateBody(&def);
        b2PolygonShape s;
        s.SetAsBox(0.25f, 0.25f);
        box->CreateFixture(&s, 1.0f);
        return box;
    };
    b2Body* above = dropBox(600.0f / 32 + 1.0f, -5);
    b2Body* below = dropBox(600.0f / 32 - 1.0f, 5);
    run(scene.get(), 60);
    EXPECT_GT(above->GetPosition().y, 600.0f / 32);
    EXPECT_LT(below->GetPosition().y, 600.0f / 32);

    // Rescaling keeps both directions.
    curve->setScale(0.5f, 0.5f);
    b = curve->getBox2dBody();
    ASSERT_EQ(fixtureCount(b), 2);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        auto* c = static_cast<b2ChainShape*>(f->GetShape());
        EXPECT_NEAR(std::fabs(c->m_vertices[0].x), 1.5f, 1e-4f);
    }
}

TEST_F(ShapeKindsTest, ChainOfOnePointIsSkippedWithAMessage) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    ::testing::internal::CaptureStdout();
    OutlineNode* curve = add(scene.get(), false, {{0, 0}, {0.05f, 0}}, 3, eng::Vec2(375, 600));
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(fixtureCount(curve->getBox2dBody()), 0);
    EXPECT_NE(printed.find("Skipping the chain of \"outline\""), std::string::npos) << printed;
}

TEST_F(ShapeKindsTest, JointMadeInTheVisitOnceItsNodeExists) {
    auto scene = load("joints.lhplist");
    ASSERT_TRUE(scene);
    eng::Node* dangling = scene->getChildNodeWithName("Dangling");
    auto* joint = dynamic_cast<LHJointsProtocol*>(dangling);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->getJoint(), nullptr);
    // The missing node arrives later (as from an asset made during play).
    eng::RefPtr<LHDictionary> d = LHDictionary::create();
    d->setString("nodeType", "LHNode");
    d->setString("name", "Late");
    d->setString("uuid", "u-NoSuchNode");
    d->setString("size", "{32, 32}");
    d->setString("generalPosition", "{0.3, 0.1}");
    eng::RefPtr<LHDictionary> p = LHDictionary::create();
    p->setString("type", "2");
    p->setString("shape", "0");
    d->setDictionary("nodePhysics", p.get());
    ASSERT_NE(LHNodeProtocol::createLHNodeWithDictionary(d.get(), scene->getGameWorldNode()), nullptr);
    dangling->visit(nullptr, eng::AffineTransform(), 0);
    ASSERT_NE(joint->getJoint(), nullptr);
    EXPECT_EQ(joint->getJoint()->GetType(), e_distanceJoint);
}

TEST_F(ShapeKindsTest, ChildrenFollowAMovedParent) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    LHNode* parent = LHNode::createWithName("Parent");
    scene->getGameWorldNode()->addChild(parent);
    OutlineNode* child = OutlineNode::make(true, {});
    parent->addChild(child);
    child->setContentSize(eng::Size(32, 32));
    child->setPosition(eng::Vec2(64, 0));
    eng::ValueMap box = physics(0, 0);
    child->loadPhysicsFromValueMap(box, scene.get());
    ASSERT_NE(child->getBox2dBody(), nullptr);
    EXPECT_NEAR(child->getBox2dBody()->GetPosition().x, 2.5f, 1e-4f);  // centre: 64 + 16 points
    parent->setPosition(eng::Vec2(320, 32));
    EXPECT_NEAR(child->getBox2dBody()->GetPosition().x, 12.5f, 1e-4f);
    EXPECT_NEAR(child->getBox2dBody()->GetPosition().y, 1.5f, 1e-4f);
    parent->setRotation(90);
    EXPECT_NEAR(child->getBox2dBody()->GetAngle(), -1.5707963f, 1e-4f);
    // And the body to node copy puts the child back where its body says, in the parent.
    child->getBox2dBody()->SetTransform(child->getBox2dBody()->GetPosition() + b2Vec2(0, -1), -1.5707963f);
    child->visitPhysicsProtocol();
    EXPECT_NEAR(child->getPositionX(), 64 + 32, 0.01f);  // 1 m down in the world is +x once turned
    EXPECT_NEAR(child->getRotation(), 0.0f, 0.01f);
}

TEST_F(ShapeKindsTest, TinyFixtureFarFromADynamicBodyIsSkipped) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    // 2 points across, 20000 points out: Box2D's inertia about the centre of mass rounds to
    // nothing and its mass update would abort.
    eng::ValueVector polygon{eng::Value("{20000, -2}"), eng::Value("{20002, 0}"), eng::Value("{20000, 0}")};
    eng::ValueMap map = physics(4, 2);
    map["ovalShape"] = eng::Value(eng::ValueVector{eng::Value(std::move(polygon))});
    LHNode* n = LHNode::createWithName("Far");
    scene->getGameWorldNode()->addChild(n);
    ::testing::internal::CaptureStdout();
    n->loadPhysicsFromValueMap(map, scene.get());
    std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(n->getBox2dBody(), nullptr);
    EXPECT_EQ(fixtureCount(n->getBox2dBody()), 0);
    EXPECT_NE(printed.find("too small for its distance"), std::string::npos) << printed;
    run(scene.get(), 2);
}
