// Particle systems: emission over time, life, duration and auto-remove, both emitter
// modes, position types, determinism, embedded textures, broken files and the quads.
#include <cmath>
#include <string>

#include "VisualsTestSupport.h"
#include "engine/base/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/sprites/Texture2D.h"

using namespace eng;
using visuals::kFixtures;

namespace {

// Systems come either from a fixture file through load() or from values in code through
// fromDictionary(). Both attach the system to root_ and return null on failure, so callers check
// before use. Time passes only through update(), called directly or by run(), which makes the
// particle counts predictable.
class ParticleSystemTest : public visuals::VisualsTest {
protected:
    ParticleSystem* load(const std::string& name) {
        ParticleSystem* system = ParticleSystem::create(kFixtures + name);
        if (system) root_->addChild(system);
        return system;
    }
    static void run(ParticleSystem* system, float seconds, float dt = 1.0f / 60.0f) {
        // Rounded, not truncated: a float quotient such as 0.55 / 0.05 may land just below 11, and
        // a cast alone would then lose a step.
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i) system->update(dt);
    }
    // The fixture's settings in code: 20 particles, life 1 s, upwards at 50 points/s.
    static ValueMap fountain() {
        ValueMap d;
        // Every number is stored as a double, even whole ones such as maxParticles.
        auto set = [&d](const char* k, double v) { d[k] = Value(v); };
        set("maxParticles", 20);
        set("duration", -1);
        set("particleLifespan", 1);
        set("angle", 90);
        set("speed", 50);
        set("startParticleSize", 8);
        set("finishParticleSize", -1);
        // Start and finish colours are equal, so a particle keeps its colour for its whole life.
        for (const char* c : {"startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
                              "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha"})
            set(c, 1);
        d["textureFileName"] = Value(kFixtures + "dot.png");
        return d;
    }
    ParticleSystem* fromDictionary(const ValueMap& d) {
        auto* system = new ParticleSystem();
        // Autorelease comes only after a successful init. A failed system can then be deleted here
        // directly, without the pool still holding a pointer to it.
        if (!system->initWithDictionary(d, "", "test")) {
            delete system;
            return nullptr;
        }
        system->autorelease();
        root_->addChild(system);
        return system;
    }
};

TEST_F(ParticleSystemTest, EmitsMaxParticlesPerLifespan) {
    ParticleSystem* system = load("fountain.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 20);
    // The rate is the pool divided by the life: 20 particles over 1 s, or one every 0.05 s.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 20.0f);
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 0);
    // 0.26 s at 20 a second is 5.2, so five whole particles. Staying a little above 0.25 keeps the
    // count off a rounding edge. Ten more steps of 0.05 s bring it to 15.2, and nobody has reached
    // the age of 1 s yet.
    system->update(0.26f);
    EXPECT_EQ(system->getParticleCount(), 5);
    run(system, 0.5f, 0.05f);
    EXPECT_EQ(system->getParticleCount(), 15);
    // Steady state: as many born as die, never above the pool.
    for (int i = 0; i < 100; ++i) {
        system->update(0.05f);
        EXPECT_LE(system->getParticleCount(), 20);
    }
    // One less than the full pool is allowed, since a death and the birth that replaces it need
    // not fall in the same step.
    EXPECT_GE(system->getParticleCount(), 19);
    // One big step cannot overfill the pool either.
    system->resetSystem();
    // Ten seconds at 20 a second ask for 200 particles. The long life keeps those already born
    // from dying within the step, so the pool size alone sets the result.
    system->setLife(100.0f);
    system->update(10.0f);
    EXPECT_EQ(system->getParticleCount(), 20);
}

TEST_F(ParticleSystemTest, ParticlesMoveByTheirSpeedAndDieAtTheirLife) {
    ParticleSystem* system = load("fountain.plist");
    ASSERT_NE(system, nullptr);
    system->update(0.05f);  // one particle
    ASSERT_EQ(system->getParticleCount(), 1);
    // Stopping ends emission but leaves the living particle moving, so index 0 stays the same one
    // throughout.
    system->stopSystem();
    run(system, 0.5f, 0.05f);
    ASSERT_EQ(system->getParticleCount(), 1);
    EXPECT_NEAR(system->getParticles()[0].pos.x, 0.0f, 1e-3);
    // Born in the first step and moved by it too: 0.55 s at 50 points/s.
    EXPECT_NEAR(system->getParticles()[0].pos.y, 27.5f, 0.1);
    EXPECT_FLOAT_EQ(system->getParticles()[0].size, 8.0f);  // finish size −1: unchanged
    // This brings the age to 1.05 s, just past the life of 1 s.
    run(system, 0.5f, 0.05f);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, GravityAndAccelerationsBendThePath) {
    ValueMap d = fountain();
    // Without a starting speed, gravity is all that moves the particle.
    d["speed"] = Value(0.0);
    d["gravityx"] = Value(10.0);
    d["gravityy"] = Value(-20.0);
    ParticleSystem* system = fromDictionary(d);
    ASSERT_NE(system, nullptr);
    // At 1000 a second a step of 0.001 s yields exactly one particle; the normal rate of 20 would
    // need fifty such steps.
    system->setEmissionRate(1000);
    system->update(0.001f);
    system->stopSystem();
    ASSERT_EQ(system->getParticleCount(), 1);
    // 500 steps should end near x = 1.25 and y = −2.5. The error of stepping is a few thousandths,
    // well within the 0.05 allowed.
    run(system, 0.5f, 0.001f);
    // x = g t² / 2 (explicit Euler, fine steps).
    EXPECT_NEAR(system->getParticles()[0].pos.x, 10 * 0.25 / 2, 0.05);
    EXPECT_NEAR(system->getParticles()[0].pos.y, -20 * 0.25 / 2, 0.05);

    // Tangential acceleration turns a particle sideways.
    d = fountain();
    d["tangentialAcceleration"] = Value(200.0);
    // The particle sets off to the right, so sideways means up. 200 over 0.3 s would give about 9
    // points; the check below asks only for more than 1, which proves the direction of the turn
    // and not its amount.
    d["angle"] = Value(0.0);
    d["sourcePositionVariancex"] = Value(0.0);
    ParticleSystem* spin = fromDictionary(d);
    ASSERT_NE(spin, nullptr);
    spin->setEmissionRate(1000);
    spin->update(0.001f);
    spin->stopSystem();
    run(spin, 0.3f, 0.001f);
    EXPECT_GT(spin->getParticles()[0].pos.y, 1.0f);
}

TEST_F(ParticleSystemTest, RadiusModeCirclesTowardsTheEndRadius) {
    ValueMap d = fountain();
    d["emitterType"] = Value(1);
    d["maxRadius"] = Value(100.0);
    d["minRadius"] = Value(0.0);
    d["rotatePerSecond"] = Value(90.0);
    d["angle"] = Value(0.0);
    ParticleSystem* system = fromDictionary(d);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    system->setEmissionRate(1000);
    system->update(0.001f);
    system->stopSystem();
    ASSERT_EQ(system->getParticleCount(), 1);
    run(system, 0.5f, 0.01f);
    // The radius shrinks from 100 to 0 over the 1 s life, so halfway it is about 50. Positions are
    // the negated cosine and sine of the angle, which puts the particle near (−35, −35); hence the
    // minus signs when the angle is read back.
    const ParticleSystem::Particle& p = system->getParticles()[0];
    EXPECT_NEAR(p.pos.length(), 50.0f, 1.0f);
    // A quarter turn per second: 45° after half a second, on the far side of the origin.
    EXPECT_NEAR(std::atan2(-p.pos.y, -p.pos.x), degreesToRadians(45.0f), 0.02);
}

TEST_F(ParticleSystemTest, DurationStopsEmissionAndAutoRemoveTakesTheNodeAway) {
    ParticleSystem* system = load("fountain.plist");
    ASSERT_NE(system, nullptr);
    // Half a second at 20 a second is about ten particles; the bounds of 9 and 11 leave room for
    // rounding at the final step.
    system->setDuration(0.5f);
    system->setAutoRemoveOnFinish(true);
    run(system, 0.55f, 0.05f);
    EXPECT_FALSE(system->isActive());
    const int left = system->getParticleCount();
    EXPECT_GE(left, 9);
    EXPECT_LE(left, 11);
    // Auto-remove drops the parent's reference, which could destroy the system before the last
    // checks. This extra reference keeps it alive until the matching release() below.
    system->retain();
    // Time is now about 1.15 s. The last particles were born near 0.5 s and live until about 1.5
    // s, so the node must outlast its emission. The next run reaches 1.75 s, when all are dead and
    // it may leave.
    run(system, 0.6f, 0.05f);
    EXPECT_EQ(system->getParent(), root_);  // still some alive
    run(system, 0.6f, 0.05f);
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(root_->getChildrenCount(), 0u);
    system->release();

    // Forever (−1) keeps going; reset restarts a stopped one.
    ParticleSystem* forever = load("fountain.plist");
    ASSERT_NE(forever, nullptr);
    run(forever, 5.0f, 0.1f);
    EXPECT_TRUE(forever->isActive());
    forever->stopSystem();
    run(forever, 2.0f, 0.1f);
    EXPECT_EQ(forever->getParticleCount(), 0);
    EXPECT_EQ(forever->getParent(), root_);  // auto-remove is off by default
    forever->resetSystem();
    // 0.3 s at 20 a second gives 6, counted afresh from the reset.
    forever->update(0.3f);
    EXPECT_EQ(forever->getParticleCount(), 6);
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    ValueMap d = fountain();
    // The variances are what bring random numbers in. Without them every seed would give the same
    // particles and the last comparison could not hold.
    d["angleVariance"] = Value(180.0);
    d["speedVariance"] = Value(30.0);
    d["sourcePositionVariancex"] = Value(20.0);
    auto positions = [&]() {
        ParticleSystem* system = fromDictionary(d);
        run(system, 0.5f);
        std::vector<float> out;
        for (int i = 0; i < system->getParticleCount(); ++i) {
            out.push_back(system->getParticles()[i].pos.x);
            out.push_back(system->getParticles()[i].pos.y);
        }
        return out;
    };
    // The seed is set anew before each run, because emission draws from a shared generator that
    // the previous run has moved on.
    seedRandom(7);
    const std::vector<float> a = positions();
    seedRandom(7);
    const std::vector<float> b = positions();
    seedRandom(8);
    const std::vector<float> c = positions();
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleSystemTest, FreeParticlesStayBehindGroupedOnesFollow) {
    for (auto type : {ParticleSystem::PositionType::FREE, ParticleSystem::PositionType::GROUPED}) {
        ParticleSystem* system = load("fountain.plist");
        ASSERT_NE(system, nullptr);
        system->setPositionType(type);
        system->setPosition(100, 100);
        system->update(0.05f);
        system->stopSystem();
        // The emitter moves after the birth and no update follows, so the two types must already
        // differ when drawn: a free particle stays at 100, a grouped one is carried to 150.
        system->setPosition(150, 100);
        const RenderFrame& frame = render();
        ASSERT_EQ(frame.vertices.size(), 4u);
        // Vertices 0 and 3 are opposite corners, so their midpoint is the centre of the quad.
        const float centreX = (frame.vertices[0].position.x + frame.vertices[3].position.x) / 2;
        EXPECT_NEAR(centreX, type == ParticleSystem::PositionType::FREE ? 100.0f : 150.0f, 1e-3);
        // Otherwise the first system's quad would still be in the second round's frame, which
        // expects four vertices.
        system->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, QuadsAreOneBatchWithPremultipliedColours) {
    ParticleSystem* system = load("fountain.plist");
    ASSERT_NE(system, nullptr);
    system->setPosition(40, 40);
    // White at opacity 128 must come out as 128 in all four channels. With both blend factors at
    // One, the alpha has no other way to dim the colour.
    system->setOpacity(128);
    run(system, 0.5f, 0.05f);
    const int n = system->getParticleCount();
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.vertices.size(), static_cast<size_t>(n) * 4);
    // Two triangles to a quad, so six indices for its four vertices.
    EXPECT_EQ(frame.batches[0].indexCount, static_cast<uint32_t>(n) * 6);
    EXPECT_EQ(frame.batches[0].texture, system->getTexture());
    // The file's (GL_SRC_ALPHA, GL_ONE) on a premultiplied texture: additive, alpha once.
    EXPECT_EQ(frame.batches[0].blend, BlendFunc({BlendFactor::One, BlendFactor::One}));
    EXPECT_EQ(frame.vertices[0].color, Color4B(128, 128, 128, 128));
    // Each quad is the particle's size (8) around it.
    EXPECT_NEAR(frame.vertices[3].position.x - frame.vertices[0].position.x, 8.0f, 1e-3);
    EXPECT_NEAR(frame.vertices[3].position.y - frame.vertices[0].position.y, 8.0f, 1e-3);
}

TEST_F(ParticleSystemTest, BlendFactorsFromGLNumbers) {
    // Zero and one stand apart from the run 768 to 775. A number outside these, such as 12345,
    // returns the fallback passed as the second argument.
    struct Case {
        int gl;
        BlendFactor factor;
    } cases[] = {{0, BlendFactor::Zero},         {1, BlendFactor::One},
                 {768, BlendFactor::SrcColor},   {769, BlendFactor::OneMinusSrcColor},
                 {770, BlendFactor::SrcAlpha},   {771, BlendFactor::OneMinusSrcAlpha},
                 {772, BlendFactor::DstAlpha},   {773, BlendFactor::OneMinusDstAlpha},
                 {774, BlendFactor::DstColor},   {775, BlendFactor::OneMinusDstColor},
                 {12345, BlendFactor::DstColor}};
    for (const Case& c : cases)
        EXPECT_EQ(ParticleSystem::blendFactorFromGL(c.gl, BlendFactor::DstColor), c.factor) << c.gl;
}

TEST_F(ParticleSystemTest, EmbeddedGzipBase64TextureIsDecoded) {
    ParticleSystem* system = load("embedded.plist");
    ASSERT_NE(system, nullptr);
    Texture2D* texture = system->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    const auto& px = texture->getPixelData();
    ASSERT_GE(px.size(), 4u);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 128);
    EXPECT_EQ(px[2], 0);
    // A second system from the same file shares the decoded texture.
    ParticleSystem* again = load("embedded.plist");
    ASSERT_NE(again, nullptr);
    // The pointers are compared, not the pixels. The first system is still a child of root_, so
    // its texture is alive to be shared.
    EXPECT_EQ(again->getTexture(), texture);
}

TEST_F(ParticleSystemTest, BrokenFilesGiveNullAndOneLogLine) {
    for (const char* name : {"missing.plist", "broken.plist", "bad_embedded.plist", "no_texture.plist"}) {
        // A new capture on each pass, so the count of one applies to each file by itself.
        visuals::LogCapture log;
        EXPECT_EQ(ParticleSystem::create(kFixtures + name), nullptr) << name;
        EXPECT_EQ(log.lines.size(), 1u) << name;
    }
    // Nonsense sizes are refused rather than allocated.
    for (double count : {0.0, -5.0, 1e9}) {
        visuals::LogCapture log;
        ValueMap d = fountain();
        d["maxParticles"] = Value(count);
        EXPECT_EQ(fromDictionary(d), nullptr) << count;
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

TEST_F(ParticleSystemTest, NumbersOutOfRangeOrNotFiniteFallBack) {
    // Hand-edited files hold numbers as text too; text that reads as nan or infinity, and
    // whole-number fields far out of int range, count as missing.
    struct Case {
        const char* key;
        // 1e40 and 1e39 are finite as doubles but beyond the float maximum of about 3.4e38, so
        // narrowing would make them infinite. 1e30 and 1e20 are beyond int, where a plain cast is
        // undefined behaviour in C++.
        Value value;
    } cases[] = {{"speed", Value("nan")},          {"speed", Value("inf")},
                 {"angle", Value("nan")},          {"gravityx", Value("-inf")},
                 {"startParticleSize", Value("nan")}, {"sourcePositionVariancex", Value("1e40")},
                 {"emitterType", Value(1e30)},     {"positionType", Value(-1e30)},
                 {"blendFuncSource", Value(1e20)}, {"blendFuncDestination", Value("1e39")}};
    for (const Case& c : cases) {
        ValueMap d = fountain();
        d[c.key] = c.value;
        ParticleSystem* system = fromDictionary(d);
        ASSERT_NE(system, nullptr) << c.key;
        // Gravity mode and free position are what a missing field gives, so these two checks hold
        // for every case, whichever key was spoiled.
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY) << c.key;
        EXPECT_EQ(system->getPositionType(), ParticleSystem::PositionType::FREE) << c.key;
        run(system, 0.5f);
        ASSERT_GT(system->getParticleCount(), 0) << c.key;
        for (int i = 0; i < system->getParticleCount(); ++i) {
            const ParticleSystem::Particle& p = system->getParticles()[i];
            // A single nan in speed, angle or gravity would spread into the position during the
            // steps above, so the finished values are checked and not the parsed fields.
            EXPECT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.pos.y) && std::isfinite(p.size)) << c.key;
        }
    }
}

TEST_F(ParticleSystemTest, TheGameParticleFilesLoad) {
    const std::string data = DRIFT_DATA_DIR "/";
    // Stops here with a clear message if the data is absent, instead of failing on each file in
    // the loop.
    ASSERT_TRUE(haveFile(data + "data/Coin.plist")) << "the game data is not generated";
    for (const char* name : {"data/Coin.plist", "data/Poof.plist", "data/ribbon.plist", "PART/WON.plist",
                             "PART/PEffect-2.plist", "PART/PEffect-14.plist"}) {
        ParticleSystem* system = ParticleSystem::create(data + name);
        ASSERT_NE(system, nullptr) << name;
        root_->addChild(system);
        run(system, 0.2f);
        EXPECT_GT(system->getParticleCount(), 0) << name;
    }
    // The systems stay attached to root_, so this one frame draws them together.
    EXPECT_GT(render().vertices.size(), 0u);
}

TEST_F(ParticleSystemTest, FewerTotalParticlesTrimTheLiving) {
    ParticleSystem* system = load("fountain.plist");
    ASSERT_NE(system, nullptr);
    // After 1 s the pool is about full. Lowering the total must cut the living to 5 at once,
    // before any update, and isFull() then measures against the new total.
    run(system, 1.0f, 0.05f);
    system->setTotalParticles(5);
    EXPECT_EQ(system->getParticleCount(), 5);
    EXPECT_TRUE(system->isFull());
    // Emission goes on after the trim, so the new limit has to hold for later births as well.
    system->update(0.5f);
    EXPECT_LE(system->getParticleCount(), 5);
}

}  // namespace
