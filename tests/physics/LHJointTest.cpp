// Joint nodes: each type is made from the file with the settings it names and holds its
// bodies as authored; bad joints are skipped with one message each; removing a connected
// node removes its joint nodes.
#include <cmath>

#include "game/levels/LHNode.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/physics/LHGearJointNode.h"
#include "game/levels/physics/LHJointsProtocol.h"
#include "game/levels/physics/LHRopeJointNode.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

b2Joint* jointOf(LHScene* scene, const std::string& name) {
    auto* p = dynamic_cast<LHJointsProtocol*>(scene->getChildNodeWithName(name));
    return p ? p->getJoint() : nullptr;
}

float distance(const b2Vec2& a, const b2Vec2& b) { return (a - b).Length(); }

}  // namespace

class JointTest : public PhysicsTest {};

TEST_F(JointTest, EveryTypeIsRegisteredAsAJoint) {
    for (const char* type : {"LHDistanceJoint", "LHRevoluteJoint", "LHWeldJoint", "LHPrismaticJoint", "LHWheelJoint",
                             "LHPulleyJoint", "LHGearJoint", "LHFrictionJoint", "LHRopeJoint"}) {
        const LHNodeTypeRegistry::Entry* e = LHNodeTypeRegistry::find(type);
        ASSERT_NE(e, nullptr) << type;
        EXPECT_EQ(e->kind, LHNodeTypeRegistry::Kind::Joint) << type;
    }
}

TEST_F(JointTest, EachJointIsMadeWithItsSettings) {
    std::string printed;
    auto scene = load("joints.lhplist", &printed);
    ASSERT_TRUE(scene);
    struct Case {
        const char* node;
        b2JointType type;
    } cases[] = {
        {"Distance", e_distanceJoint}, {"Revolute", e_revoluteJoint}, {"Weld", e_weldJoint},
        {"Prismatic", e_prismaticJoint}, {"Wheel", e_wheelJoint},     {"Pulley", e_pulleyJoint},
        {"GearRev1", e_revoluteJoint},  {"GearRev2", e_revoluteJoint}, {"Gear", e_gearJoint},
        {"Friction", e_frictionJoint},  {"Rope", e_distanceJoint},
    };
    for (const Case& c : cases) {
        b2Joint* j = jointOf(scene.get(), c.node);
        ASSERT_NE(j, nullptr) << c.node << "\n" << printed;
        EXPECT_EQ(j->GetType(), c.type) << c.node;
        EXPECT_EQ(reinterpret_cast<eng::Node*>(j->GetUserData().pointer), scene->getChildNodeWithName(c.node));
    }
    auto* rev = static_cast<b2RevoluteJoint*>(jointOf(scene.get(), "Revolute"));
    EXPECT_NEAR(rev->GetLowerLimit(), -0.785398f, 1e-4f);  // from "upperAngle" 45
    EXPECT_NEAR(rev->GetUpperLimit(), 0.523599f, 1e-4f);   // from "lowerAngle" -30
    EXPECT_TRUE(rev->IsLimitEnabled());
    EXPECT_NEAR(rev->GetMotorSpeed(), -6.283185f, 1e-4f);
    auto* wheel = static_cast<b2WheelJoint*>(jointOf(scene.get(), "Wheel"));
    EXPECT_NEAR(wheel->GetMotorSpeed(), 6.283185f, 1e-4f);
    EXPECT_GT(wheel->GetStiffness(), 0.0f);  // 4 Hz through b2LinearStiffness
    auto* prism = static_cast<b2PrismaticJoint*>(jointOf(scene.get(), "Prismatic"));
    EXPECT_NEAR(prism->GetLowerLimit(), 0.0f, 1e-5f);
    EXPECT_NEAR(prism->GetUpperLimit(), 2.0f, 1e-5f);
    auto* rope = static_cast<b2DistanceJoint*>(jointOf(scene.get(), "Rope"));
    EXPECT_NEAR(rope->GetMaxLength(), 4.0f, 1e-5f);
    EXPECT_LE(rope->GetMinLength(), b2_linearSlop);
    auto* pulley = static_cast<b2PulleyJoint*>(jointOf(scene.get(), "Pulley"));
    EXPECT_NEAR(pulley->GetGroundAnchorA().y, 900.0f / 32, 1e-3f);  // design y down -> world y up
}

TEST_F(JointTest, BadJointsAreSkippedWithOneMessageEach) {
    std::string printed;
    auto scene = load("joints.lhplist", &printed);
    ASSERT_TRUE(scene);
    struct Case {
        const char* node;
        const char* why;
    } cases[] = {
        {"Dangling", "a connected node is missing"},
        {"BadPulley", "its ratio is not above 0"},
        {"NoAxis", "its axis has no direction"},
        {"SelfWeld", "both ends are the same body"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jointOf(scene.get(), c.node), nullptr) << c.node;
        std::string line = std::string("\nERROR: Joint \"") + c.node + "\" is not made: " + c.why + ".\n";
        EXPECT_NE(printed.find(line), std::string::npos) << printed;
    }
    // The dangling joint keeps looking in its visit but does not repeat itself.
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) scene->getChildNodeWithName("Dangling")->visit(nullptr, eng::AffineTransform(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(JointTest, DanglingJointLooksUpBothNodesAgain) {
    auto scene = load("joints.lhplist");
    ASSERT_TRUE(scene);
    eng::AutoreleasePool::getInstance().clear();
    // "Dangling" found DistA but not its second node; DistA goes away in the meantime.
    scene->getChildNodeWithName("DistA")->removeFromParent();
    ASSERT_EQ(scene->getChildNodeWithName("DistA"), nullptr);
    LHNode* late = LHNode::createWithName("Late");
    late->setUuid("u-NoSuchNode");
    scene->getGameWorldNode()->addChild(late);
    // Its next visit finds the second node; the first one must not be the freed DistA.
    eng::Node* dangling = scene->getChildNodeWithName("Dangling");
    ASSERT_NE(dangling, nullptr);
    dangling->visit(nullptr, eng::AffineTransform(), 0);
    auto* joint = dynamic_cast<LHJointsProtocol*>(dangling);
    EXPECT_EQ(joint->getNodeA(), nullptr);
    EXPECT_EQ(joint->getNodeB(), late);
    EXPECT_EQ(joint->getJoint(), nullptr);
}

TEST_F(JointTest, JointsHoldTheirBodiesAsAuthored) {
    auto scene = load("joints.lhplist");
    ASSERT_TRUE(scene);
    LHScene* s = scene.get();
    auto* pulley = static_cast<b2PulleyJoint*>(jointOf(s, "Pulley"));
    const float pulleyLength = pulley->GetCurrentLengthA() + pulley->GetCurrentLengthB();
    auto* g1 = static_cast<b2RevoluteJoint*>(jointOf(s, "GearRev1"));
    auto* g2 = static_cast<b2RevoluteJoint*>(jointOf(s, "GearRev2"));
    const b2Vec2 weldOffset = body(s, "WeldB")->GetPosition() - body(s, "WeldA")->GetPosition();
    const b2Vec2 prismStart = body(s, "PrisB")->GetPosition();
    const b2Vec2 wheelStart = body(s, "WheelB")->GetPosition();

    run(s, 120);

    // Distance: 96 points apart, as authored.
    EXPECT_NEAR(distance(body(s, "DistA")->GetPosition(), body(s, "DistB")->GetPosition()), 3.0f, 0.05f);
    // Revolute: the anchors stay together and the angle within the limits.
    b2Joint* rev = jointOf(s, "Revolute");
    EXPECT_LT(distance(rev->GetAnchorA(), rev->GetAnchorB()), 0.05f);
    float angle = static_cast<b2RevoluteJoint*>(rev)->GetJointAngle();
    EXPECT_GE(angle, -0.785398f - 0.05f);
    EXPECT_LE(angle, 0.523599f + 0.05f);
    EXPECT_LT(body(s, "RevB")->GetPosition().y, 1200.0f / 32);  // it did swing down
    // Weld: B keeps its place and angle against A.
    b2Vec2 offset = body(s, "WeldB")->GetPosition() - body(s, "WeldA")->GetPosition();
    EXPECT_LT(distance(offset, weldOffset), 0.05f);
    EXPECT_NEAR(body(s, "WeldB")->GetAngle(), 0.0f, 0.05f);
    // Prismatic: no motion across the axis, translation inside 0 … 2 m.
    EXPECT_NEAR(body(s, "PrisB")->GetPosition().y, prismStart.y, 0.05f);
    float t = static_cast<b2PrismaticJoint*>(jointOf(s, "Prismatic"))->GetJointTranslation();
    EXPECT_GE(t, -0.01f);
    EXPECT_LE(t, 2.01f);
    // Wheel: hangs on its spring along the vertical axis only.
    EXPECT_NEAR(body(s, "WheelB")->GetPosition().x, wheelStart.x, 0.05f);
    EXPECT_LT(body(s, "WheelB")->GetPosition().y, wheelStart.y);
    // Pulley: lengthA + lengthB is kept (ratio 1).
    EXPECT_NEAR(pulley->GetCurrentLengthA() + pulley->GetCurrentLengthB(), pulleyLength, 0.05f);
    // Gear: angle1 + ratio × angle2 is kept (both started at 0); the pendulum did swing.
    EXPECT_GT(std::fabs(g2->GetJointAngle()), 0.1f);
    EXPECT_NEAR(g1->GetJointAngle() + g2->GetJointAngle(), 0.0f, 0.05f);
    // Friction: the 5 m/s slide is stopped.
    EXPECT_LT(body(s, "FricB")->GetLinearVelocity().Length(), 0.1f);
    // Rope: B fell until the rope (4 m) went taut, and no farther.
    float rope = distance(body(s, "RopeA")->GetPosition(), body(s, "RopeB")->GetPosition());
    EXPECT_GT(rope, 3.5f);
    EXPECT_LT(rope, 4.05f);
}

TEST_F(JointTest, RemovingAConnectedNodeRemovesItsJointNodes) {
    auto scene = load("joints.lhplist");
    ASSERT_TRUE(scene);
    eng::AutoreleasePool::getInstance().clear();
    LHBox2dWorld* w = world(scene.get())->getBox2dWorld();
    int joints = w->GetJointCount();
    // GearB carries GearRev1 and the gear that couples it: both go, nothing dangles.
    scene->getChildNodeWithName("GearB")->removeFromParent();
    EXPECT_EQ(scene->getChildNodeWithName("GearRev1"), nullptr);
    EXPECT_EQ(scene->getChildNodeWithName("Gear"), nullptr);
    EXPECT_EQ(w->GetJointCount(), joints - 2);
    // A joint node removed on its own takes its joint (and a gear on it) along.
    scene->getChildNodeWithName("Distance")->removeFromParent();
    EXPECT_EQ(w->GetJointCount(), joints - 3);
    run(scene.get(), 30);
}

TEST_F(JointTest, GearDependsOnTheJointsItCouples) {
    auto scene = load("joints.lhplist");
    ASSERT_TRUE(scene);
    eng::AutoreleasePool::getInstance().clear();
    LHBox2dWorld* w = world(scene.get())->getBox2dWorld();
    int joints = w->GetJointCount();
    // Removing a coupled joint's node destroys the gear first (Box2D would leave it dangling).
    scene->getChildNodeWithName("GearRev2")->removeFromParent();
    EXPECT_EQ(w->GetJointCount(), joints - 2);
    auto* gear = dynamic_cast<LHGearJointNode*>(scene->getChildNodeWithName("Gear"));
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->getJoint(), nullptr);
    run(scene.get(), 30);
}

TEST_F(JointTest, NodesKeptPastTheirWorldForgetItSafely) {
    eng::RefPtr<eng::Node> bob, joint;
    {
        auto scene = load("joints.lhplist");
        ASSERT_TRUE(scene);
        bob = scene->getChildNodeWithName("RevB");
        joint = scene->getChildNodeWithName("Revolute");
        ASSERT_NE(LHPhysicsProtocol::LHGetBox2dBody(bob.get()), nullptr);
        // Taken out of the level first: the world's teardown does not reach them through it.
        bob->removeFromParent();
        joint->removeFromParent();
        eng::AutoreleasePool::getInstance().clear();
    }
    eng::Director::getInstance()->reset();
    eng::AutoreleasePool::getInstance().clear();  // the scene, its world and its nodes are gone
    EXPECT_EQ(LHPhysicsProtocol::LHGetBox2dBody(bob.get()), nullptr);
    EXPECT_EQ(dynamic_cast<LHJointsProtocol*>(joint.get())->getJoint(), nullptr);
    bob->setPosition(eng::Vec2(1, 2));
    bob->setScale(2.0f, 2.0f);
    bob.reset();
    joint.reset();
}
