#include "desktop/LevelViewer.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHLevelDump.h"
#include "game/levels/LHPlistReader.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/physics/LHPhysicsDebugDraw.h"

namespace {

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A piece: its folder, the asset file name the loader composes ("X.lhasset"), true.
bool assetPath(const std::string& path, std::string& folder, std::string& assetFile) {
    std::string file = LHUtils::getLastPathComponent(path);
    if (endsWith(file, ".lhasset.plist")) {
        file.resize(file.size() - 6);
    } else if (!endsWith(file, ".lhasset")) {
        return false;
    }
    folder = LHUtils::removeLastPathComponent(path);
    assetFile = file;
    return true;
}

LHScene* loadAsset(const std::string& path, const std::string& folder, const std::string& assetFile) {
    // The same checks and messages as a scene file, so a broken piece says why.
    eng::FileUtils& files = eng::FileUtils::getInstance();
    std::string filePath = folder + assetFile + ".plist";
    std::string fullPath = files.fullPathForFilename(filePath);
    if (fullPath.empty()) {
        LHUtils::printMessage("\nERROR: Could not load level file %s. The file located at %s doesn't exist.\n",
                              path.c_str(), filePath.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes = files.getFileSize(fullPath) <= static_cast<long long>(LHPlistReader::kMaxFileSize)
                                     ? files.getDataFromFile(fullPath)
                                     : std::vector<uint8_t>();
    if (!LHPlistReader::dictionaryFromData(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
        LHUtils::printMessage(
            "\nERROR: Could not load level file %s. The file located at %s does not appear to be valid.\n",
            path.c_str(), fullPath.c_str());
        return nullptr;
    }
    LHScene* scene = new LHScene();
    const eng::Size design(750, 1334);
    if (!scene->initWithDesignSize(design, folder + "viewer.lhplist")) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    // Points on screen as in a level file of that design (the scene loader sets the same).
    if (eng::View* view = eng::Director::getInstance()->getView())
        view->setDesignResolutionSize(design.width, design.height, eng::ResolutionPolicy::EXACT_FIT);
    // Pieces live in a game world in the game, which is what gives them bodies.
    LHGameWorldNode* world = LHGameWorldNode::nodeWithDictionary(LHDictionary::create(), scene);
    if (!world) return nullptr;
    LHAsset* asset = LHAsset::createWithName(assetFile, assetFile, world);
    if (asset && asset->getParent()) {
        eng::Vec2 at(design.width * 0.5f, design.height * 0.5f);
        // A terrain piece grows up and right from its origin ("NodeData" gives its extent):
        // shrink the world until the whole piece shows, centred. Anything else (a car, a
        // popup) sits on the centre at its own size.
        if (eng::Node* extent = asset->getChildNodeWithName("NodeData")) {
            const eng::Rect box = extent->getBoundingBox();
            if (box.size.width > 0 && box.size.height > 0) {
                const float fit = std::min(1.0f, std::min(design.width / box.size.width, design.height / box.size.height));
                world->setScale(fit);
                at = at / fit - eng::Vec2(box.getMidX(), box.getMidY());
            }
        }
        asset->setPosition(at);
    }
    return scene;
}

}  // namespace

LHScene* LevelViewer::load(const std::string& path) {
    std::string folder, assetFile;
    if (assetPath(path, folder, assetFile)) return loadAsset(path, folder, assetFile);
    return LHScene::createWithContentOfFile(path);
}

bool LevelViewer::open(const std::string& path) {
    LHScene* scene = load(path);
    if (!scene) return false;
    if (LHPhysicsDebugDraw::isEnabled()) LHPhysicsDebugDraw::attachTo(scene);
    eng::Director::getInstance()->runWithScene(scene);
    return true;
}

int LevelViewer::dump(const std::string& path, long long frames) {
    // The loader's lines are held back: on stdout when nothing loaded (they are the
    // answer), on stderr otherwise, so that stdout carries the JSON alone.
    FILE* held = std::tmpfile();
    LHUtils::setMessageOutput(held ? held : stderr);
    LHScene* scene = load(path);
    LHUtils::setMessageOutput(nullptr);
    if (held) {
        std::rewind(held);
        FILE* to = scene ? stderr : stdout;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, held)) > 0) std::fwrite(buffer, 1, n, to);
        std::fflush(to);
        std::fclose(held);
    }
    if (scene && frames > 0) {
        // Run the level as the viewer would, drawing into nothing, so that animations and
        // cameras have moved the tree by the time it is printed.
        eng::Director* director = eng::Director::getInstance();
        eng::NullRenderBackend nothing;
        director->getRenderer()->setBackend(&nothing);
        eng::RefPtr<LHScene> keep = scene;
        director->runWithScene(scene);
        for (long long i = 0; i < frames; ++i) director->mainLoop(1.0f / 60.0f);
        std::string json = LHLevelDump::toJson(scene);
        std::fwrite(json.data(), 1, json.size(), stdout);
        std::fflush(stdout);
        keep.reset();
        director->end();
        director->mainLoop(0.0f);
        director->getRenderer()->setBackend(nullptr);
    } else if (scene) {
        std::string json = LHLevelDump::toJson(scene);
        std::fwrite(json.data(), 1, json.size(), stdout);
        std::fflush(stdout);
    }
    eng::AutoreleasePool::getInstance().clear();  // no frame loop runs to do it
    return scene ? 0 : 1;
}
