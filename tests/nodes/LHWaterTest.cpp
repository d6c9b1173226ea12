// Water: the surface and its waves, the triangles drawn, and buoyancy: a light box floats
// at the surface whatever the frame rate, a heavy one sinks, and without water both fall.
#include <algorithm>
#include <cmath>

#include "game/levels/nodes/LHDrawNode.h"
#include "game/levels/nodes/LHWater.h"
#include "game/levels/nodes/LHWave.h"
#include "tests/nodes/NodesTestSupport.h"

namespace {

// Checks a water node from its plist text through to the forces it puts on bodies. The key text
// made here is turned into a dictionary and then a node, which is cast to LHWater and visited
// without a renderer; a visit moves the waves on and fills the triangles. The buoyancy functions
// are tried first on bare Box2D worlds with zero gravity, where the velocity after a step shows
// the force, and then through a game world. The order matters: visit before reading moved waves or
// triangles, and apply a force before the step that turns it into velocity.
std::string waterKeys(const std::string& extra) {
    return "<key>nodeType</key><string>LHWaves</string><key>name</key><string>W</string>"
           "<key>width</key><real>300</real><key>height</key><real>100</real><key>alpha</key><real>255</real>" +
           extra;
}

}  // namespace

class WaterTest : public NodesTest {};

// valueAt takes x from the left edge, 0 to 300 here, and gives the offset of the surface at that
// place.
TEST_F(WaterTest, FlatWithoutTurbulenceAndASineWaveWithIt) {
    auto scene = emptyScene();
    // make returns a plain node pointer, so the cast also proves that the nodeType key led to a
    // water node, and the null check ends the test before the pointer is used.
    auto* flat = dynamic_cast<LHWater*>(make(world(scene.get()), waterKeys("<key>numLines</key><real>10</real>")));
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(flat->isWater());
    EXPECT_EQ(flat->getParent(), world(scene.get()));
    for (float x : {0.0f, 17.0f, 150.0f, 300.0f}) EXPECT_EQ(flat->valueAt(x), 0.0f) << x;

    auto* wavy = dynamic_cast<LHWater*>(make(world(scene.get()),
        waterKeys("<key>numLines</key><real>10</real><key>turbulence</key><true/><key>turbulenceL</key><real>20</real>"
                  "<key>turbulenceH</key><real>6</real><key>turbulenceV</key><real>0.1</real>")));
    ASSERT_NE(wavy, nullptr);
    ASSERT_EQ(wavy->getWaves().size(), 1u);
    // A visit moves the wave on by turbulenceV, so after the second one the value at 37 is 6 ×
    // sin((37 + 0.2) / 20), about 5.75. An extra visit in the loop would shift the expected phase.
    for (int frame = 1; frame <= 3; ++frame) {
        wavy->visit(nullptr, eng::AffineTransform(), 0);
        for (float x : {0.0f, 37.0f, 299.0f}) {
            EXPECT_NEAR(wavy->valueAt(x), 6.0f * std::sin((x + 0.1f * frame) / 20.0f), 1e-4f) << frame << " " << x;
        }
    }
    EXPECT_EQ(wavy->valueAt(-1.0f), 0.0f);  // outside the wave
    EXPECT_EQ(wavy->getWaves().size(), 1u);  // the turbulence never ends
}

// Four lines over 300 points put the samples 75 apart. The triangles use coordinates centred on
// the node, so the water spans −150 to 150 and −50 to 50.
TEST_F(WaterTest, SurfaceTrianglesFollowTheSamples) {
    auto scene = emptyScene();
    auto* water = dynamic_cast<LHWater*>(make(world(scene.get()),
        waterKeys("<key>numLines</key><real>4</real><key>turbulence</key><true/><key>turbulenceL</key><real>10</real>"
                  "<key>turbulenceH</key><real>5</real><key>colorOverlay</key><string>{{0, 0.5}, {1, 0}}</string>")));
    ASSERT_NE(water, nullptr);
    water->visit(nullptr, eng::AffineTransform(), 0);
    const auto& tris = water->getDrawNode()->getTriangles();
    // Two per surface segment and the closing one.
    ASSERT_EQ(tris.size(), 4u * 2 + 1);
    // The first triangle goes from the bottom left corner to the surface at x 0 and on to the
    // surface at x 75. A positive value lowers the surface: 2 would put it at 50 − 2 = 48.
    EXPECT_EQ(tris[0].p[0], eng::Vec2(-150, -50));
    EXPECT_NEAR(tris[0].p[1].y, 50 - water->valueAt(0), 1e-4f);
    EXPECT_NEAR(tris[0].p[2].x, -75, 1e-4f);
    EXPECT_NEAR(tris[0].p[2].y, 50 - water->valueAt(75), 1e-4f);
    EXPECT_NEAR(tris[7].p[0].x, 150, 1e-4f);  // the last segment ends at the right edge
    // The green part 0.5 becomes 127.5 of 255 and is cut to 127, not rounded to 128. Alpha is 1
    // although the fourth number of the overlay is 0.
    EXPECT_EQ(tris[0].color[0], eng::Color4F(0, 127 / 255.0f, 1, 1));
}

TEST_F(WaterTest, LineCountsOutsideTheRangeGetOneMessageAndASafeCount) {
    auto scene = emptyScene();
    // The triangle counts are two per whole segment plus the closing one. A count of 2.5 keeps its
    // fraction but draws 2 × 2 + 1 = 5, and 0 and −5 are raised to 1, which draws 3.
    struct Case {
        const char* lines;
        float used;
        size_t triangles;
    } cases[] = {{"0", 1, 3}, {"-5", 1, 3}, {"1e9", LHWater::kMaxLines, 2 * 4096 + 1}, {"2.5", 2.5f, 5}};
    for (const Case& c : cases) {
        std::string printed;
        auto* water = dynamic_cast<LHWater*>(
            make(world(scene.get()), waterKeys(std::string("<key>numLines</key><real>") + c.lines + "</real>"), &printed));
        ASSERT_NE(water, nullptr) << c.lines;
        EXPECT_EQ(water->getNumLines(), c.used) << c.lines;
        // The message has to appear exactly when the count was changed, so 2.5, which is in range,
        // must print nothing about numLines.
        EXPECT_EQ(printed.find("numLines") != std::string::npos, c.used != 2.5f) << c.lines << printed;
        water->visit(nullptr, eng::AffineTransform(), 0);
        EXPECT_EQ(water->getDrawNode()->getTriangles().size(), c.triangles) << c.lines;
    }
    // A turbulence of wavelength 0 would divide by zero: the water stays flat.
    std::string printed;
    // Leaving out turbulenceL is what makes the wavelength 0 here.
    auto* water = dynamic_cast<LHWater*>(make(world(scene.get()),
        waterKeys("<key>numLines</key><real>3</real><key>turbulence</key><true/><key>turbulenceH</key><real>5</real>"),
        &printed));
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(water->getWaves().empty());
    EXPECT_NE(printed.find("wavelength of 0"), std::string::npos) << printed;
}

TEST_F(WaterTest, EasedWavesStepAndEnd) {
    // The arguments are time, start, change and duration. Starting at 4 with a change of −4, the
    // value is 4 at time 0 and 0 at time 10; the in-out curve is halfway at time 5, which is 2 − 1
    // = 1.
    EXPECT_NEAR(LHWave::sinEaseOut(0, 4, -4, 10), 4.0f, 1e-6f);
    EXPECT_NEAR(LHWave::sinEaseOut(10, 4, -4, 10), 0.0f, 1e-6f);
    EXPECT_NEAR(LHWave::sinEaseInOut(5, 2, -2, 10), 1.0f, 1e-6f);
    auto scene = emptyScene();
    auto* water = dynamic_cast<LHWater*>(make(world(scene.get()), waterKeys("<key>numLines</key><real>3</real>")));
    // This wave covers x 100 to 200, so its centre is 150, and its duration of 3 is counted in
    // visits, not seconds.
    auto* wave = new LHWave();
    wave->height = 8;
    wave->left = 100;
    wave->right = 200;
    wave->duration = 3;
    wave->amplitudeEase = LHWave::sinEaseOut;
    wave->edgeEase = LHWave::sinEaseInOut;
    // Adding the wave copies its height into startHeight, so the height has to be set before this
    // call.
    water->addWave(wave);
    EXPECT_EQ(wave->startHeight, 8.0f);
    // The first visit still shows the full height of 8, so the easing begins at its start value
    // and not one step in.
    water->visit(nullptr, eng::AffineTransform(), 0);
    ASSERT_EQ(water->getWaves().size(), 1u);
    EXPECT_NEAR(water->valueAt(150), 8.0f, 1e-4f);  // full at the centre
    EXPECT_NEAR(water->valueAt(200), 0.0f, 1e-4f);  // none at its edge
    water->visit(nullptr, eng::AffineTransform(), 0);
    // The third visit uses up the duration, and the water takes the wave out of its list.
    water->visit(nullptr, eng::AffineTransform(), 0);
    EXPECT_TRUE(water->getWaves().empty());
}

// The box covers y 1 to 3 and the pool ends at y 2, so they share x 0 to 2 by y 1 to 2: area 2
// with its centroid at (1, 1.5).
TEST_F(WaterTest, SubmergedPartAndItsCentroid) {
    b2World w(b2Vec2(0, 0));
    b2BodyDef def;
    b2Body* fluidBody = w.CreateBody(&def);
    b2PolygonShape pool;
    pool.SetAsBox(4, 2);  // y from −2 to 2
    b2Fixture* fluid = fluidBody->CreateFixture(&pool, 10);
    // The definition is used again for the box, so its type changes only after the static pool
    // body has been made from it.
    def.type = b2_dynamicBody;
    def.position.Set(1, 2);  // half in, straddling the surface
    b2Body* boxBody = w.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1, 1);
    b2Fixture* boxFixture = boxBody->CreateFixture(&box, 1);
    std::vector<b2Vec2> part;
    ASSERT_TRUE(LHWater::findIntersectionOfFixtures(fluid, boxFixture, part));
    float area = 0;
    b2Vec2 c = LHWater::ComputeCentroid(part, area);
    EXPECT_NEAR(area, 2.0f, 1e-5f);
    EXPECT_NEAR(c.x, 1.0f, 1e-5f);
    EXPECT_NEAR(c.y, 1.5f, 1e-5f);
    // Clear of the water: nothing.
    boxBody->SetTransform(b2Vec2(10, 10), 0);
    EXPECT_FALSE(LHWater::findIntersectionOfFixtures(fluid, boxFixture, part));
    // A resting box gets exactly the buoyancy of its submerged area, at its centroid.
    boxBody->SetTransform(b2Vec2(1, 2), 0);
    LHWater::StepBuoyancy(fluid, boxFixture);
    w.Step(0.01f, 1, 1);
    // Density 10 × area 2 × gravity 10 is a force of 200; on a mass of 4 for 0.01 s it gives 0.5
    // m/s. The world has no gravity, so that 10 comes from the buoyancy code. The centroid lies
    // straight below the centre of the box, so nothing turns it.
    EXPECT_NEAR(boxBody->GetLinearVelocity().y, 10 * 2 * 10 / boxBody->GetMass() * 0.01f, 1e-4f);
    EXPECT_NEAR(boxBody->GetAngularVelocity(), 0.0f, 1e-5f);
}

TEST_F(WaterTest, DragOnAnEdgeIsCappedAt2000) {
    b2World w(b2Vec2(0, 0));
    b2BodyDef def;
    b2PolygonShape pool;
    pool.SetAsBox(4, 2);
    b2FixtureDef water;
    water.shape = &pool;
    water.density = 10;
    // A sensor gives no contact forces, so the box can dive through the pool. A solid one would
    // push back and hide the drag.
    water.isSensor = true;
    b2Fixture* fluid = w.CreateBody(&def)->CreateFixture(&water);
    def.type = b2_dynamicBody;
    def.position.Set(0, 2);
    b2Body* box = w.CreateBody(&def);
    b2PolygonShape square;
    square.SetAsBox(1, 1);
    b2Fixture* f = box->CreateFixture(&square, 1);
    // Diving at 100 m/s: the bottom edge alone faces the flow, and gives no lift.
    box->SetLinearVelocity(b2Vec2(0, -100));
    LHWater::StepBuoyancy(fluid, f);
    const float h = 0.001f;
    w.Step(h, 1, 1);
    const float buoyancy = 10 * 2 * 10;
    // Both forces point up against the dive. Taking the cap as the 2000 in the test's name, (200 +
    // 2000) / 4 × 0.001 adds 0.55 m/s, so −100 becomes −99.45.
    EXPECT_NEAR(box->GetLinearVelocity().y, -100 + (buoyancy + LHWater::kMaxDrag) / box->GetMass() * h, 1e-3f);
    EXPECT_NEAR(box->GetLinearVelocity().x, 0.0f, 1e-5f);
}

TEST_F(WaterTest, OnlyBodiesBelowTheTop30PointsAreBuoyed) {
    auto scene = emptyScene();
    // A sensor pool of 300 x 100 with its water; its surface is at y 717.
    eng::Node* pool = make(world(scene.get()),
        "<key>nodeType</key><string>LHNode</string><key>name</key><string>Pool</string>"
        "<key>size</key><string>{300, 100}</string><key>anchor</key><string>{0.5, 0.5}</string>"
        "<key>generalPosition</key><string>{0.5, 0.5}</string><key>nodePhysics</key><dict>"
        "<key>shape</key><integer>0</integer><key>type</key><integer>0</integer><key>genericFixture</key><dict>"
        "<key>sensor</key><true/><key>mask</key><integer>65535</integer><key>category</key><integer>1</integer>"
        "</dict></dict><key>children</key><array><dict>" + waterKeys("<key>numLines</key><real>3</real>") +
            "<key>generalPosition</key><string>{0.5, 0.5}</string></dict></array>");
    ASSERT_NE(pool, nullptr);
    auto* water = dynamic_cast<LHWater*>(named(scene.get(), "W"));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->getHostNode(), pool);
    // The pool's keys name no density, yet its fixture must carry the water's value, because
    // buoyancy is reckoned from the density of the fluid fixture.
    EXPECT_EQ(LHPhysicsProtocol::LHGetBox2dBody(pool)->GetFixtureList()->GetDensity(), LHWater::kFluidDensity);
    struct Case {
        const char* what;
        float bottomBelowSurface;
        bool buoyed;
    } cases[] = {{"in the top 30 points", 20, false}, {"deeper", 40, true}};
    for (const Case& c : cases) {
        const float top = 667 + 50;
        // This is the centre of the box, 16 above its bottom. The buoyed part starts at 717 − 30 =
        // 687: the first box has its centre at 713 and bottom at 697, above that line, and the
        // second has 693 and 677, across it.
        const float y = top - c.bottomBelowSurface + 16;
        eng::Node* box = make(world(scene.get()),
            "<key>nodeType</key><string>LHNode</string><key>name</key><string>Box</string>"
            "<key>size</key><string>{32, 32}</string><key>anchor</key><string>{0.5, 0.5}</string>"
            "<key>generalPosition</key><string>{0.5, " + std::to_string((1334 - y) / 1334) + "}</string>"
            "<key>nodePhysics</key><dict><key>shape</key><integer>0</integer><key>type</key><integer>2</integer>"
            "<key>gravityScale</key><real>1</real><key>genericFixture</key><dict><key>density</key><real>1</real>"
            "<key>mask</key><integer>65535</integer><key>category</key><integer>1</integer></dict></dict>");
        b2Body* b = LHPhysicsProtocol::LHGetBox2dBody(box);
        ASSERT_NE(b, nullptr) << c.what;
        // One step from rest under gravity alone gives −10 / 120, about −0.083 m/s, so a clearly
        // higher velocity can come only from buoyancy.
        world(scene.get())->step(1.0f / 120);
        const float freeFall = -10.0f / 120;
        if (c.buoyed) {
            EXPECT_GT(b->GetLinearVelocity().y, freeFall + 0.05f) << c.what;
        } else {
            EXPECT_NEAR(b->GetLinearVelocity().y, freeFall, 1e-5f) << c.what;
        }
        // The places of the two boxes overlap, with centres 20 apart and heights of 32, so the
        // first leaves the tree before the second is made.
        box->removeFromParent();
    }
}

TEST_F(WaterTest, LightBoxFloatsAtTheSurfaceHeavyOneSinksAtAnyFrameRate) {
    std::vector<float> lows, highs;
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f}) {
        auto scene = load("water.lhplist");
        ASSERT_TRUE(scene);
        ASSERT_NE(named(scene.get(), "Water"), nullptr);
        // 1/30 s frames take four sub-steps each, as many as 1/60 s frames take in the time.
        world(scene.get())->setMaxSteps(4);
        // Rounding is needed because 1.0f / dt may fall just short of 60 or 30, and a plain cast
        // would then lose a frame per second.
        const int perSecond = static_cast<int>(std::lround(1.0f / dt));
        // Ten seconds let the boxes settle before the five that are measured. Both are scaled by
        // the frame rate, 600 or 300 frames here, so the two runs cover the same time.
        frames(scene.get(), 10 * perSecond, dt);
        // It bobs about where 70 % of it is under the surface at y 600 (density 7 in 10).
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 5 * perSecond; ++i) {
            frames(scene.get(), 1, dt);
            const float y = named(scene.get(), "Light")->getPositionY();
            low = std::min(low, y);
            high = std::max(high, y);
        }
        // With 0.7 × 64 = 44.8 points under the surface, the centre belongs at 600 − 44.8 + 32 =
        // 587.2. The middle of the extremes is compared because the box may still be bobbing.
        EXPECT_NEAR((low + high) / 2, 600 - 0.7f * 64 + 32, 4.0f) << dt;
        EXPECT_LT(high - low, 30.0f) << dt;
        EXPECT_NEAR(named(scene.get(), "Heavy")->getPositionY(), 232.0f, 2.0f) << dt;  // on the floor
        lows.push_back(low);
        highs.push_back(high);
    }
    EXPECT_NEAR(lows[0], lows[1], 1.0f);
    EXPECT_NEAR(highs[0], highs[1], 1.0f);
}

TEST_F(WaterTest, WithoutWaterTheLightBoxFallsToTheFloor) {
    auto scene = load("water.lhplist");
    ASSERT_TRUE(scene);
    named(scene.get(), "Water")->removeFromParent();
    frames(scene.get(), 300);
    // A centre at 232 puts the underside of the 64-point box at 200, far below the 587 or so at
    // which it floats in water.
    EXPECT_NEAR(named(scene.get(), "Light")->getPositionY(), 232.0f, 2.0f);
}
