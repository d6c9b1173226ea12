// Shared set-up of the drawn and force node tests: the fixtures under fixtures/nodes (with
// the generated data behind them for textures and sounds), a clean engine, scenes made
// from a fixture or from one node's keys, and stepping frames as the game does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <box2d/box2d.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Director.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHPlistReader.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

inline std::string nodesFixture(const std::string& name) {
    return std::string(TEST_FIXTURES_DIR) + "/nodes/" + name;
}

class NodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::string(DRIFT_BINARY_DIR) + "/test_nodes_scratch/";
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.createDirectory(scratch_);
        files.setSearchPaths({nodesFixture(""), std::string(DRIFT_DATA_DIR) + "/"});
        eng::UserDefault::getInstance().setStorePath(scratch_ + "UserDefault.plist");
        eng::UserDefault::getInstance().reload();
    }
    void TearDown() override {
        for (auto& s : running_) s->onExit();
        running_.clear();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }

    // A fixture level, entered (so its nodes push before each physics step).
    eng::RefPtr<LHScene> load(const std::string& name, std::string* printed = nullptr) {
        ::testing::internal::CaptureStdout();
        eng::RefPtr<LHScene> scene = LHScene::createWithContentOfFile(nodesFixture(name));
        std::string out = ::testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        if (scene) enter(scene.get());
        return scene;
    }
    // An entered scene with an empty game world and gravity (0, −10).
    eng::RefPtr<LHScene> emptyScene() {
        eng::RefPtr<LHScene> scene = new LHScene();
        scene->release();
        if (!scene->initWithDesignSize(eng::Size(750, 1334), nodesFixture("none.lhplist"))) return nullptr;
        LHGameWorldNode::nodeWithDictionary(LHDictionary::create(), scene.get());
        scene->setGlobalGravity(eng::Vec2(0, -10));
        enter(scene.get());
        return scene;
    }
    // The node made from the keys (plist text of one dictionary's body) under parent.
    static eng::Node* make(eng::Node* parent, const std::string& keys, std::string* printed = nullptr) {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + keys +
                                 "</dict></plist>\n";
        LHDictionary* dict = LHPlistReader::dictionaryFromData(text.data(), text.size());
        EXPECT_NE(dict, nullptr) << keys;
        if (!dict) return nullptr;
        ::testing::internal::CaptureStdout();
        eng::Node* node = LHNodeProtocol::createLHNodeWithDictionary(dict, parent);
        std::string out = ::testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return node;
    }

    static LHGameWorldNode* world(LHScene* scene) { return static_cast<LHGameWorldNode*>(scene->getGameWorldNode()); }
    static eng::Node* named(LHScene* scene, const std::string& name) { return scene->getChildNodeWithName(name); }
    static b2Body* body(LHScene* scene, const std::string& name) {
        return LHPhysicsProtocol::LHGetBox2dBody(named(scene, name));
    }
    // Frames as the game runs them: the world steps, then the scene is visited (not drawn).
    static void frames(LHScene* scene, int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) {
            world(scene)->step(dt);
            scene->visit(nullptr, eng::AffineTransform(), 0);
        }
    }

private:
    void enter(LHScene* scene) {
        scene->onEnter();
        running_.emplace_back(scene);
    }

    std::string scratch_;
    std::vector<eng::RefPtr<LHScene>> running_;
};
