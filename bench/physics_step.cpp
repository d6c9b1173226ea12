// One frame of physics in a world of the game's size (a car, 4 terrain pieces with a few
// hundred static fixtures, 30 dynamic bodies), stepped through the level nodes (the game
// world's fixed sub-steps, the contact listener and its after-step dispatch, and the
// body-to-node copy of every body) against the same world rebuilt in bare Box2D and
// stepped with the same two sub-steps. The run prints the ratio of the two stepping the
// same frames in turn (BM_LockStep). Aim: at most 1.2.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHContactInfo.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

namespace {

constexpr int kPieces = 4;
constexpr int kStaticPerPiece = 80;  // each with one to three fixtures: a few hundred
constexpr int kDynamic = 30;
constexpr float kFrame = 1.0f / 60.0f;

// A small deterministic generator, so both worlds and every run are the same.
struct Lcg {
    uint32_t s = 12345;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
};

std::string k(const std::string& key, const std::string& type, const std::string& v) {
    return "<key>" + key + "</key><" + type + ">" + v + "</" + type + ">";
}

std::string point(float x, float y) {
    char b[64];
    std::snprintf(b, sizeof b, "{%.3f, %.3f}", x, y);
    return b;
}

std::string fixture(const char* name, float restitution) {
    return "<key>genericFixture</key><dict>" + k("name", "string", name) + k("shapeID", "integer", "1") +
           k("density", "real", "1") + k("friction", "real", "0.2") +
           k("restitution", "real", std::to_string(restitution)) + k("category", "integer", "1") +
           k("mask", "integer", "65535") + "</dict>";
}

// Unit position (fractions of the 750 x 1334 design, y down) for a point of the world.
std::string unit(float x, float y) { return point(x / 750.0f, (1334.0f - y) / 1334.0f); }

std::string node(const std::string& name, float x, float y, float w, float h, int shape, int type,
                 const std::string& extra) {
    return "<dict>" + k("nodeType", "string", "LHNode") + k("name", "string", name) +
           k("size", "string", point(w, h)) + k("anchor", "string", "{0.5, 0.5}") +
           k("generalPosition", "string", unit(x, y)) + "<key>nodePhysics</key><dict>" +
           k("shape", "integer", std::to_string(shape)) + k("type", "integer", std::to_string(type)) + extra +
           fixture(name.c_str(), type == 2 ? 1.0f : 0.5f) + "</dict></dict>\n";
}

std::string oval(float r) {
    std::string s = "<key>ovalShape</key><array>";
    for (int p = 0; p < 2; ++p) {  // two hexagon halves, y down, listed clockwise on screen
        s += "<array>";
        for (int i = 4; i-- > 0;) {  // counter-clockwise once y is flipped and the order reversed
            float a = 3.14159265f * (p + i / 3.0f);
            s += "<string>" + point(r * std::cos(a), -r * std::sin(a)) + "</string>";
        }
        s += "</array>";
    }
    return s + "</array>";
}

std::string levelText() {
    Lcg rnd;
    std::string children;
    // Terrain: 4 pieces of 750 x 1334 points in a 2 x 2 grid, obstacles of three kinds.
    for (int p = 0; p < kPieces; ++p) {
        float ox = (p % 2) * 750.0f, oy = (p / 2) * 1334.0f - 1334.0f;
        std::string kids;
        for (int i = 0; i < kStaticPerPiece; ++i) {
            float x = ox + 40 + rnd.next() * 670, y = oy + 40 + rnd.next() * 1254;
            std::string name = "T" + std::to_string(p) + "_" + std::to_string(i);
            int kind = i % 3;
            if (kind == 0) kids += node(name, x, y, 30 + rnd.next() * 50, 20 + rnd.next() * 40, 0, 0, "");
            if (kind == 1) kids += node(name, x, y, 20 + rnd.next() * 30, 0, 1, 0, "");
            if (kind == 2) kids += node(name, x, y, 48, 48, 4, 0, oval(24));
        }
        children += "<dict>" + k("nodeType", "string", "LHNode") + k("name", "string", "Piece" + std::to_string(p)) +
                    "<key>children</key><array>" + kids + "</array></dict>\n";
    }
    // The car and the traffic: dynamic, bouncing, never asleep, no gravity (top-down).
    children += node("Car", 375, 0, 40, 80, 0, 2, k("linearVelocity", "string", "{4, 7}") + k("angularVelocity", "real", "1"));
    for (int i = 0; i < kDynamic; ++i) {
        float x = 60 + rnd.next() * 1380, y = -1274 + rnd.next() * 2548;
        std::string v = point(-8 + rnd.next() * 16, -8 + rnd.next() * 16);
        children += node("D" + std::to_string(i), x, y, 24, 24, i % 2, 2, k("linearVelocity", "string", v));
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
           k("designResolution", "string", "{750, 1334}") + "<key>devices</key><array><dict>" +
           k("size", "string", "{750, 1334}") + k("suffix", "string", "hd") + k("ratio", "real", "1") +
           "</dict></array><key>physicsBoundaries</key><dict>" +
           k("general", "string", "{{0, 0}, {2, 2}}") + "</dict><key>children</key><array><dict>" +
           k("nodeType", "string", "LHGameWorldNode") + k("name", "string", "World") + "<key>children</key><array>" +
           children + "</array></dict></array></dict></plist>\n";
}

// A scene that takes the contact reports as a game would: it counts them.
class CountingScene : public LHScene {
public:
    long reports = 0;
    void preSolveContact(LHContactInfo*) override { ++reports; }
    void didBeginContact(LHContactInfo*) override { ++reports; }
    void didEndContact(LHContactInfo*) override { ++reports; }
};

struct Level {
    eng::RefPtr<CountingScene> scene;
    LHGameWorldNode* world = nullptr;
    std::vector<LHPhysicsProtocol*> bodies;
};

void collect(eng::Node* n, std::vector<LHPhysicsProtocol*>& out) {
    for (eng::Node* c : n->getChildren()) {
        auto* p = dynamic_cast<LHPhysicsProtocol*>(c);
        if (p && p->getBox2dBody()) out.push_back(p);
        collect(c, out);
    }
}

Level& level() {
    static Level l = [] {
        char dir[] = "/tmp/bench_physics_XXXXXX";
        std::string folder = std::string(mkdtemp(dir) ? dir : "/tmp") + "/";
        std::ofstream(folder + "world.lhplist") << levelText();
        LHUtils::setMessageOutput(stderr);
        Level out;
        out.scene = new CountingScene();
        out.scene->release();  // the RefPtr holds the one reference
        if (!out.scene->initWithContentOfFile(folder + "world.lhplist")) std::abort();
        out.world = static_cast<LHGameWorldNode*>(out.scene->getGameWorldNode());
        collect(out.world, out.bodies);
        for (b2Body* b = out.world->getBox2dWorld()->GetBodyList(); b; b = b->GetNext()) {
            b->SetSleepingAllowed(false);
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->SetRestitution(b->GetType() == b2_dynamicBody ? 1.0f : 0.5f);
        }
        eng::AutoreleasePool::getInstance().clear();
        return out;
    }();
    return l;
}

// The same bodies and fixtures in a bare world, made in the level world's order.
std::unique_ptr<b2World> bareCopy(b2World* from) {
    auto world = std::make_unique<b2World>(from->GetGravity());
    world->SetAllowSleeping(true);
    world->SetContinuousPhysics(true);
    std::vector<b2Body*> bodies;
    for (b2Body* b = from->GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
        b2Body* b = *it;
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.gravityScale = b->GetGravityScale();
        b2Body* copy = world->CreateBody(&def);
        std::vector<b2Fixture*> fixtures;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
        for (auto ft = fixtures.rbegin(); ft != fixtures.rend(); ++ft) {
            b2FixtureDef fd;
            fd.shape = (*ft)->GetShape();
            fd.density = (*ft)->GetDensity();
            fd.friction = (*ft)->GetFriction();
            fd.restitution = (*ft)->GetRestitution();
            fd.isSensor = (*ft)->IsSensor();
            fd.filter = (*ft)->GetFilterData();
            copy->CreateFixture(&fd);
        }
    }
    return world;
}

std::map<std::string, double>& times() {
    static std::map<std::string, double> t;
    return t;
}

void BM_LevelNodes(benchmark::State& state) {
    Level& l = level();
    for (auto _ : state) {
        l.world->step(kFrame);
        for (LHPhysicsProtocol* p : l.bodies) p->visitPhysicsProtocol();
    }
    state.counters["bodies"] = static_cast<double>(l.world->getBox2dWorld()->GetBodyCount());
    int fixtures = 0;
    for (b2Body* b = l.world->getBox2dWorld()->GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    state.counters["fixtures"] = fixtures;
    state.counters["contacts"] = l.world->getBox2dWorld()->GetContactCount();
}

// The game world's step alone (sub-steps, listener, dispatch), without the copy to nodes.
void BM_LevelStepOnly(benchmark::State& state) {
    Level& l = level();
    for (auto _ : state) l.world->step(kFrame);
}

void BM_BareBox2D(benchmark::State& state) {
    static std::unique_ptr<b2World> world = bareCopy(level().world->getBox2dWorld());
    for (auto _ : state) {
        world->Step(0.008333334f, 8, 8);
        world->Step(0.008333334f, 8, 8);
        world->ClearForces();
    }
    state.counters["bodies"] = world->GetBodyCount();
    state.counters["contacts"] = world->GetContactCount();
}

// The ratio: both worlds step the same frame in turn, so they stay on the same trajectory
// (same bodies made in the same order: Box2D is deterministic) and meet the same contacts.
void BM_LockStep(benchmark::State& state) {
    Level& l = level();
    static std::unique_ptr<b2World> bare = bareCopy(l.world->getBox2dWorld());
    double bareNs = 0, levelNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bare->Step(0.008333334f, 8, 8);
        bare->Step(0.008333334f, 8, 8);
        bare->ClearForces();
        auto t1 = std::chrono::steady_clock::now();
        l.world->step(kFrame);
        for (LHPhysicsProtocol* p : l.bodies) p->visitPhysicsProtocol();
        auto t2 = std::chrono::steady_clock::now();
        bareNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        levelNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["bare_us"] = bareNs / n / 1000.0;
    state.counters["level_us"] = levelNs / n / 1000.0;
    state.counters["ratio"] = bareNs > 0 ? levelNs / bareNs : 0;
    state.counters["contacts"] = l.world->getBox2dWorld()->GetContactCount();
    state.counters["bare_contacts"] = bare->GetContactCount();
}

// Each on its own (they drift apart in time, so their states differ), then in lock step.
BENCHMARK(BM_BareBox2D)->MinTime(1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelNodes)->MinTime(1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelStepOnly)->MinTime(1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LockStep)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // With repetitions, the median stands for the run.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            std::string name = r.benchmark_name();
            auto ratio = r.counters.find("ratio");
            if (ratio != r.counters.end()) times()[name.substr(0, name.find('/'))] = ratio->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    level();  // both worlds start from the loaded state
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = times();
    if (t.count("BM_LockStep")) {
        std::printf("level nodes / bare Box2D, same frames: %.3f (aim: at most 1.2)\n", t["BM_LockStep"]);
    }
    benchmark::Shutdown();
    return 0;
}
