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

void reportUnloadable(const std::string& path, const std::string& located, const char* why) {
    LHUtils::printMessage("\nERROR: Could not load level file %s. The file located at %s %s.\n", path.c_str(),
                          located.c_str(), why);
}

// The file PATH names: its name for the loader (absolute when found as given, else the
// data-folder name the game uses) and its full path.
struct Located {
    std::string name;
    std::string fullPath;
};

// PATH is read as given (from the working folder) when it names a file there, else from the
// data folder; a piece "X.lhasset" is also found as its file "X.lhasset.plist". False after
// the loader's kind of message when there is nothing to read.
bool locate(const std::string& path, bool piece, Located& out) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    std::vector<std::string> names{path};
    if (piece && endsWith(path, ".lhasset")) names.push_back(path + ".plist");
    std::vector<std::string> candidates;
    for (const std::string& name : names) candidates.push_back(eng::FileUtils::absolutePath(name));
    candidates.insert(candidates.end(), names.begin(), names.end());
    for (const std::string& candidate : candidates) {
        const std::string found = files.fullPathForFilename(candidate);
        if (found.empty()) continue;
        if (files.getFileSize(found) == 0) {
            reportUnloadable(path, found, "is empty");
            return false;
        }
        out = Located{candidate, found};
        return true;
    }
    if (files.isDirectoryExist(eng::FileUtils::absolutePath(path)) || files.isDirectoryExist(path)) {
        reportUnloadable(path, path, "is a directory");
    } else {
        reportUnloadable(path, names.back(), "doesn't exist");
    }
    return false;
}

LHScene* loadAsset(const std::string& path, const Located& file) {
    // The scene's folder is the piece's, so that anything it names beside itself is found.
    const std::string folder = LHUtils::removeLastPathComponent(file.name);
    std::string assetFile = LHUtils::getLastPathComponent(file.name);
    if (endsWith(assetFile, ".plist")) assetFile.resize(assetFile.size() - 6);
    eng::RefPtr<LHDictionary> info = LHPlistReader::dictionaryFromFile(file.fullPath);
    if (!info) {
        reportUnloadable(path, file.fullPath, "does not appear to be valid");
        return nullptr;
    }
    LHScene* scene = new LHScene();
    const eng::Size design(750, 1334);
    if (!scene->initWithDesignSize(design, folder + "viewer.lhplist")) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    scene->setAssetInfoForFile(assetFile, info.get());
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
    const bool piece = endsWith(path, ".lhasset") || endsWith(path, ".lhasset.plist");
    Located file;
    if (!locate(path, piece, file)) return nullptr;
    return piece ? loadAsset(path, file) : LHScene::createWithContentOfFile(file.name);
}

bool LevelViewer::open(const std::string& path) {
    LHScene* scene = load(path);
    if (!scene) return false;
    if (LHPhysicsDebugDraw::isEnabled()) LHPhysicsDebugDraw::attachTo(scene);
    eng::Director::getInstance()->runWithScene(scene);
    return true;
}

int LevelViewer::dump(const std::string& path, long long frames) {
    LHScene* scene = load(path);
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
