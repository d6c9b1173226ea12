// Shared set-up of the physics tests: fixture paths, a clean engine, a level scene that
// records the contact hooks it receives, and small look-ups.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHContactInfo.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

// The name is appended as it stands, so an empty one gives the fixture directory with its trailing
// slash, which is what SetUp uses as the search path.
inline std::string physicsFixture(const std::string& name) {
    return std::string(TEST_FIXTURES_DIR) + "/physics/" + name;
}

// One hook call, as the scene saw it.
struct HookCall {
    // The tag decides which other fields count. The two "...Nodes" hooks carry no shape data, so
    // their entries keep empty shape names, zero ids and a false isBegin, and "endNodes" also
    // leaves impulse and point at their defaults.
    std::string hook;  // "pre", "begin", "beginNodes", "end", "endNodes"
    std::string nodeA, nodeB, shapeA, shapeB;
    int idA = 0, idB = 0;
    bool isBegin = false;
    float impulse = 0;
    eng::Vec2 point;
};

// Every override appends one HookCall, so the order of the calls vector is the order in which the
// hooks arrived. Nodes are stored by name rather than by pointer, which keeps the records readable
// after the nodes are gone. The overrides do not call the LHScene versions, so a test sees the
// recording and the callbacks instead of the base behaviour.
class RecordingScene : public LHScene {
public:
    // On failure the reference from new is released here and the caller gets null. On success that
    // reference goes to the autorelease pool, so a caller that needs the scene after the pool is
    // cleared must hold its own, as load() does with a RefPtr.
    static RecordingScene* create(const std::string& path) {
        auto* s = new RecordingScene();
        if (!s->initWithContentOfFile(path)) {
            s->release();
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    void preSolveContact(LHContactInfo* info) override {
        record("pre", info);
        // The callback runs after the record, so the entry keeps the values the scene received
        // even if the test changes info. The check is needed because calling an empty
        // std::function throws.
        if (onPreSolve) onPreSolve(info);
    }
    void didBeginContact(LHContactInfo* info) override {
        record("begin", info);
        if (onBegin) onBegin(info);
    }
    // The names are read straight from the nodes, so both must be non-null here, while record()
    // accepts a missing node and stores an empty name.
    void didBeginContactBetweenNodes(eng::Node* a, eng::Node* b, const eng::Vec2& p, float impulse) override {
        HookCall c;
        c.hook = "beginNodes";
        c.nodeA = a->getName();
        c.nodeB = b->getName();
        c.point = p;
        c.impulse = impulse;
        calls.push_back(c);
    }
    void didEndContact(LHContactInfo* info) override { record("end", info); }
    void didEndContactBetweenNodes(eng::Node* a, eng::Node* b) override {
        HookCall c;
        c.hook = "endNodes";
        c.nodeA = a->getName();
        c.nodeB = b->getName();
        calls.push_back(c);
    }

    // Calls of hook between the two named nodes (either order).
    std::vector<HookCall> between(const std::string& hook, const std::string& x, const std::string& y) const {
        std::vector<HookCall> out;
        for (const HookCall& c : calls) {
            // Which node comes out as A or B is up to the contact, so both orders match: a call
            // stored as (wall, car) is found by asking for (car, wall).
            if (c.hook == hook && ((c.nodeA == x && c.nodeB == y) || (c.nodeA == y && c.nodeB == x))) out.push_back(c);
        }
        return out;
    }

    // Nothing in this class empties the list. Counts cover everything since the scene was created
    // unless the test clears it between phases.
    std::vector<HookCall> calls;
    std::function<void(LHContactInfo*)> onPreSolve;
    std::function<void(LHContactInfo*)> onBegin;

private:
    void record(const char* hook, LHContactInfo* info) {
        HookCall c;
        c.hook = hook;
        c.nodeA = info->nodeA ? info->nodeA->getName() : "";
        c.nodeB = info->nodeB ? info->nodeB->getName() : "";
        c.shapeA = info->nodeAShapeName;
        c.shapeB = info->nodeBShapeName;
        c.idA = info->nodeAShapeID;
        c.idB = info->nodeBShapeID;
        c.isBegin = info->isBegin;
        c.impulse = info->impulse;
        c.point = info->contactPoint;
        calls.push_back(c);
    }
};

// The file utilities, store, director, pool and frame cache are process-wide singletons, so each
// test points them at its own data first and empties them afterwards.
class PhysicsTest : public ::testing::Test {
protected:
    // The order matters: the directory is made before the store is pointed into it, and the path
    // is set before reload so that the reload works on the scratch file. The directory is not
    // emptied, so "CarSele" is written last to give each test the same value whatever an earlier
    // run saved.
    void SetUp() override {
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setSearchPaths({physicsFixture("")});
        scratch_ = std::string(DRIFT_BINARY_DIR) + "/test_physics_scratch/";
        files.createDirectory(scratch_);
        eng::UserDefault::getInstance().setStorePath(scratch_ + "UserDefault.plist");
        eng::UserDefault::getInstance().reload();
        eng::UserDefault::getInstance().setIntegerForKey("CarSele", 0);
    }
    // The director is reset before the pool is cleared, so references that end up in the pool
    // during the reset are dropped in the same tear-down.
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    // Loads a fixture level into a recording scene, capturing what the loader printed.
    eng::RefPtr<RecordingScene> load(const std::string& name, std::string* printed = nullptr) {
        ::testing::internal::CaptureStdout();
        // The RefPtr keeps the scene alive once the pool lets go of it, and is null when loading
        // failed, so tests must check it. Google Test allows one stdout capture at a time, so a
        // test must not have its own running when it calls load().
        eng::RefPtr<RecordingScene> scene = RecordingScene::create(physicsFixture(name));
        std::string out = ::testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return scene;
    }

    static LHGameWorldNode* world(LHScene* scene) {
        // The cast is unchecked: the scene must be non-null and its game world node must really be
        // an LHGameWorldNode.
        return static_cast<LHGameWorldNode*>(scene->getGameWorldNode());
    }
    static eng::Node* named(LHScene* scene, const std::string& name) { return scene->getChildNodeWithName(name); }
    static b2Body* body(LHScene* scene, const std::string& name) {
        return LHPhysicsProtocol::LHGetBox2dBody(named(scene, name));
    }
    static int fixtureCount(b2Body* b) {
        int n = 0;
        // A null body counts as 0 fixtures, so a missing body shows up as a failed expectation
        // instead of a crash.
        for (b2Fixture* f = b ? b->GetFixtureList() : nullptr; f; f = f->GetNext()) ++n;
        return n;
    }
    // Steps the world and copies every body to its node, frames times.
    static void run(LHScene* scene, int frames, float dt = 1.0f / 60.0f) {
        // The world is stepped directly, without the director's loop. With the default dt, 60
        // frames make one simulated second. Syncing after each step keeps node positions level
        // with the bodies for the next step and for the test's checks.
        for (int i = 0; i < frames; ++i) {
            world(scene)->step(dt);
            sync(scene->getGameWorldNode());
        }
    }
    // The node passed in is not visited itself, only its descendants, each parent before its
    // children. Nodes that are not LHNodeProtocol are skipped, but the walk still goes on below
    // them.
    static void sync(eng::Node* n) {
        for (eng::Node* c : n->getChildren()) {
            if (auto* p = dynamic_cast<LHNodeProtocol*>(c)) p->visitPhysicsProtocol();
            sync(c);
        }
    }

    std::string scratch_;
};
