// Contact dispatch: which hook each report reaches, in what order, with which names; a
// node removed from inside a hook (after the step, or inside it) leaves the step sound.
#include <algorithm>

#include "game/levels/physics/LHGameWorldPhysics.h"
#include "tests/physics/PhysicsTestSupport.h"

// Loads a level, lets it run for a set number of frames, then checks the log of hook calls the
// scene keeps in order of arrival. Most tests filter that log by hook and node pair; two install a
// callback that removes a node while contacts are being reported, then check every record logged
// afterwards. Box2D decides which node is A, so name, shape and id checks first work out the side.
// The sub-step test needs no scene and calls the splitting function directly.
class ContactTest : public PhysicsTest {};

TEST_F(ContactTest, BeginThenPostSolveReportsWithNamesAndIds) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    EXPECT_NEAR(scene->getGlobalGravity().y, -10.0f, 1e-4f);
    run(scene.get(), 60);
    auto& calls = scene->calls;
    auto first = std::find_if(calls.begin(), calls.end(), [](const HookCall& c) {
        return (c.nodeA == "Faller" && c.nodeB == "Ground") || (c.nodeA == "Ground" && c.nodeB == "Faller");
    });
    ASSERT_NE(first, calls.end());
    // Pre-solve reaches the scene inside the step, before the step's queued reports.
    EXPECT_EQ(first->hook, "pre");
    auto begins = scene->between("begin", "Faller", "Ground");
    // Post-solve reports also arrive through the "begin" hook, told apart by isBegin, so a solid
    // pair logs at least two records here.
    ASSERT_GE(begins.size(), 2u);
    EXPECT_TRUE(begins[0].isBegin);
    // Box2D reports a begin before it solves the contact, so there is no impulse to pass on yet.
    EXPECT_EQ(begins[0].impulse, 0.0f);
    EXPECT_FALSE(begins[1].isBegin);  // post-solve, queued after the begin of the same sub-step
    bool fallerIsA = begins[0].nodeA == "Faller";
    EXPECT_EQ(fallerIsA ? begins[0].shapeA : begins[0].shapeB, "fallerShape");
    EXPECT_EQ(fallerIsA ? begins[0].shapeB : begins[0].shapeA, "groundShape");
    EXPECT_EQ(fallerIsA ? begins[0].idA : begins[0].idB, 2);
    EXPECT_EQ(fallerIsA ? begins[0].idB : begins[0].idA, 1);
    // The contact point lies on the ground's top (y = 216 points).
    EXPECT_NEAR(begins[0].point.y, 216.0f, 2.0f);
    float impulse = 0;
    // Takes the largest impulse, since begin records carry 0 and only one post-solve has to show a
    // real push.
    for (const HookCall& c : begins) impulse = std::max(impulse, c.impulse);
    EXPECT_GT(impulse, 0.0f);
    // Each record is followed by its between-nodes twin.
    auto b = std::find_if(calls.begin(), calls.end(), [](const HookCall& c) {
        return c.hook == "begin" && (c.nodeA == "Faller" || c.nodeB == "Faller");
    });
    ASSERT_NE(b + 1, calls.end());
    // Looks at the very next index, so a record logged between the pair would fail here.
    EXPECT_EQ((b + 1)->hook, "beginNodes");
    EXPECT_EQ((b + 1)->nodeA, b->nodeA);
}

TEST_F(ContactTest, SensorsBeginAndEndWithoutSolving) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    run(scene.get(), 60);
    auto begins = scene->between("begin", "Sensor", "Ground");
    // Exactly one, unlike a solid pair: Box2D never solves a sensor contact, so no post-solve
    // record follows the begin.
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_TRUE(begins[0].isBegin);
    // A sensor contact has no manifold to take a point from, so the report carries zero.
    EXPECT_EQ(begins[0].point, eng::Vec2(0, 0));
    EXPECT_TRUE(scene->between("pre", "Sensor", "Ground").empty());
    EXPECT_EQ(scene->between("end", "Sensor", "Ground").size(), 1u);
    EXPECT_EQ(scene->between("endNodes", "Sensor", "Ground").size(), 1u);
}

TEST_F(ContactTest, BoundariesAreNamedNodesUnderTheGameWorld) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    for (const char* name :
         {"LHPhysicsTopBoundary", "LHPhysicsRightBoundary", "LHPhysicsBottomBoundary", "LHPhysicsLeftBoundary"}) {
        eng::Node* n = scene->getGameWorldNode()->getChildByName(name);
        ASSERT_NE(n, nullptr) << name;
        ASSERT_NE(LHPhysicsProtocol::LHGetBox2dBody(n), nullptr) << name;
    }
    // "750x1334" wins over "general": the bottom edge runs along y = 0.
    b2Fixture* bottom = body(scene.get(), "LHPhysicsBottomBoundary")->GetFixtureList();
    auto* edge = static_cast<b2EdgeShape*>(bottom->GetShape());
    // Vertices are in metres at 32 points each: 750 / 32 = 23.4375. The edge runs from right to
    // left, so vertex1 is the right end.
    EXPECT_NEAR(edge->m_vertex1.x, 750.0f / 32, 1e-3f);
    EXPECT_NEAR(edge->m_vertex1.y, 0.0f, 1e-3f);
    EXPECT_NEAR(edge->m_vertex2.x, 0.0f, 1e-3f);
    run(scene.get(), 60);
    auto hits = scene->between("begin", "Dropper", "LHPhysicsBottomBoundary");
    ASSERT_FALSE(hits.empty());
    bool boundaryIsA = hits[0].nodeA == "LHPhysicsBottomBoundary";
    EXPECT_EQ(boundaryIsA ? hits[0].shapeA : hits[0].shapeB, "LHPhysicsBottomBoundary");
    EXPECT_EQ(boundaryIsA ? hits[0].idA : hits[0].idB, 0);
}

TEST_F(ContactTest, AFixtureWithoutARecordReportsUserShape) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    b2Body* faller = body(scene.get(), "Faller");
    b2CircleShape circle;
    circle.m_radius = 0.6f;  // reaches past the box: touches first
    b2FixtureDef def;
    def.shape = &circle;
    // Goes straight to Box2D, past the level's own shape records, so the reports have no name or
    // id to find. Box2D clones the shape, so the local circle may go out of scope.
    faller->CreateFixture(&def);
    run(scene.get(), 60);
    auto begins = scene->between("begin", "Faller", "Ground");
    ASSERT_FALSE(begins.empty());
    bool fallerIsA = begins[0].nodeA == "Faller";
    // The fallback name follows the side the fixture is on, and the id falls back to 0.
    EXPECT_EQ(fallerIsA ? begins[0].shapeA : begins[0].shapeB, fallerIsA ? "userShapeA" : "userShapeB");
    EXPECT_EQ(fallerIsA ? begins[0].idA : begins[0].idB, 0);
}

TEST_F(ContactTest, NodeRemovedInDidBeginContactGetsNoMoreHooks) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    eng::AutoreleasePool::getInstance().clear();  // removal destroys the node at once
    // Zero means not removed yet; afterwards it is the index the next record will get, so the
    // check loop starts just past the removal.
    size_t removedAt = 0;
    scene->onBegin = [&](LHContactInfo* info) {
        // The braces copy both pointers first, so the loop does not read info again after the
        // removal.
        for (eng::Node* n : {info->nodeA, info->nodeB}) {
            if (n->getName() == "Faller" && !removedAt) {
                removedAt = scene->calls.size();
                n->removeFromParent();
            }
        }
    };
    run(scene.get(), 90);
    ASSERT_GT(removedAt, 0u);
    EXPECT_EQ(scene->getChildNodeWithName("Faller"), nullptr);
    for (size_t i = removedAt; i < scene->calls.size(); ++i) {
        EXPECT_NE(scene->calls[i].nodeA, "Faller") << i << " " << scene->calls[i].hook;
        EXPECT_NE(scene->calls[i].nodeB, "Faller") << i << " " << scene->calls[i].hook;
    }
    // An end report still queued for the removed node would show up here.
    EXPECT_EQ(world(scene.get())->getPhysics().pendingEndCount(), 0u);
}

TEST_F(ContactTest, NodeDestroyedInsideTheStepDoesNotBreakIt) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    eng::AutoreleasePool::getInstance().clear();
    LHBox2dWorld* w = world(scene.get())->getBox2dWorld();
    int bodies = w->GetBodyCount();
    size_t removedAt = 0;
    scene->onPreSolve = [&](LHContactInfo* info) {
        // Box2D refuses to destroy bodies while locked, so this proves the removal really happens
        // mid-step. A failure here leaves only the callback, not the test.
        ASSERT_TRUE(w->IsLocked());
        for (eng::Node* n : {info->nodeA, info->nodeB}) {
            if (n && n->getName() == "Faller" && !removedAt) {
                removedAt = scene->calls.size();
                n->removeFromParent();  // destroyed here, in the middle of b2World::Step
            }
        }
    };
    run(scene.get(), 90);
    ASSERT_GT(removedAt, 0u);
    EXPECT_EQ(w->GetBodyCount(), bodies - 1);  // its body went right after that step
    EXPECT_FALSE(w->hasDeferred());
    for (size_t i = removedAt; i < scene->calls.size(); ++i) {
        EXPECT_NE(scene->calls[i].nodeA, "Faller") << i;
        EXPECT_NE(scene->calls[i].nodeB, "Faller") << i;
    }
}

TEST(WorldStep, SubStepsAreFixedAndCapped) {
    struct Case {
        float dt, fixed;
        std::vector<float> steps;
    } cases[] = {
        {0.02f, 0.008333334f, {0.008333334f, 0.008333334f}},  // the rest (0.0033 s) is dropped
        {0.009f, 0.008333334f, {0.009f}},                      // 0.00067 s left is below the minimum
        {0.001f, 0.0f, {0.001f}},                              // paused, but dt is below the minimum
        {0.05f, 0.0f, {0.0f, 0.0f}},                           // paused
        {0.0f, 0.008333334f, {}},
        {0.016666668f, 0.008333334f, {0.008333334f, 0.008333334f}},
    };
    for (const Case& c : cases) {
        // The last two arguments are the shortest remainder worth its own step and the cap on
        // steps. For 0.009, one fixed step would leave 0.00067, under 0.00167, so the whole 0.009
        // becomes one step. A zero fixed step uses up none of dt, so the cap of 2 is what bounds
        // it.
        std::vector<float> got = LHGameWorldPhysics::subSteps(c.dt, c.fixed, 0.0016666667f, 2);
        // Must stop on a mismatch, because the loop below indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.steps.size()) << c.dt;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.steps[i], 1e-6f) << c.dt;
    }
}

TEST_F(ContactTest, ZeroFixedStepPausesTheWorld) {
    auto scene = load("contacts.lhplist");
    ASSERT_TRUE(scene);
    scene->setBox2dFixedTimeStep(0);
    b2Vec2 before = body(scene.get(), "Faller")->GetPosition();
    run(scene.get(), 30);
    // Exact equality is intended: steps of zero length must not move the body at all, even with
    // gravity on.
    EXPECT_EQ(body(scene.get(), "Faller")->GetPosition(), before);
    scene->setBox2dFixedTimeStep(0.008333334f);
    run(scene.get(), 10);
    // The same world falls again once the step is restored, so the pause leaves nothing stuck.
    EXPECT_LT(body(scene.get(), "Faller")->GetPosition().y, before.y);
}
