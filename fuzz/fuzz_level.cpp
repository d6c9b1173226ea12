// Arbitrary bytes as a level: loaded as a scene file and as an asset piece (which may name
// itself), dumped, and run for a few headless frames. The loader must print its error or
// load something; it must never crash, hang or grow without bound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHLevelDump.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

namespace {

struct Setup {
    std::string folder;
    eng::NullRenderBackend backend;
    FILE* quiet = nullptr;
    Setup() {
        char pattern[] = "/tmp/fuzz_level_XXXXXX";
        const char* dir = mkdtemp(pattern);
        folder = std::string(dir ? dir : "/tmp") + "/";
        eng::FileUtils::getInstance().addSearchPath(folder);
        eng::Director::getInstance()->getRenderer()->setBackend(&backend);
        quiet = std::fopen("/dev/null", "w");
        LHUtils::setMessageOutput(quiet);
    }
};

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void collectBodies(eng::Node* node, std::vector<eng::RefPtr<eng::Node>>& out) {
    for (eng::Node* child : node->getChildren()) {
        if (LHPhysicsProtocol::LHGetBox2dBody(child)) out.emplace_back(child);
        collectBodies(child, out);
    }
}

// Bodies and joints at play: every node with a body is moved or mirrored, then every other
// one is removed (with its joints), with a frame between.
void exercisePhysics(LHScene* scene, eng::Director* director) {
    std::vector<eng::RefPtr<eng::Node>> bodies;
    collectBodies(scene, bodies);
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (i % 2) {
            bodies[i]->setScale(-1.5f, 0.5f);
        } else {
            bodies[i]->setPosition(bodies[i]->getPosition() + eng::Vec2(7, -3));
        }
    }
    director->mainLoop(1.0f / 60.0f);
    for (size_t i = 0; i < bodies.size(); i += 2) bodies[i]->removeFromParent();
    director->mainLoop(1.0f / 60.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    eng::Director* director = eng::Director::getInstance();

    std::string level = setup.folder + "level.lhplist";
    writeFile(level, data, size);
    // The same bytes are also the piece "piece.lhasset", so a level can name itself.
    writeFile(setup.folder + "piece.lhasset.plist", data, size);

    if (LHScene* scene = LHScene::createWithContentOfFile(level)) {
        LHLevelDump::toJson(scene);
        scene->getUINode();
        scene->getChildrenWithTags({"COIN"}, true);
        director->runWithScene(scene);
        for (int i = 0; i < 3; ++i) director->mainLoop(1.0f / 60.0f);
        exercisePhysics(scene, director);
    }

    LHScene* viewer = new LHScene();
    if (viewer->initWithDesignSize(eng::Size(750, 1334), setup.folder + "viewer.lhplist")) {
        LHAsset::createWithName("piece", "piece.lhasset", viewer);
        LHLevelDump::toJson(viewer);
    }
    viewer->release();

    director->reset();
    eng::AutoreleasePool::getInstance().clear();
    return 0;
}
