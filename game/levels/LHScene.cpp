/*
 * Builds a scene from a level dictionary and then answers the loaded nodes' questions about it.
 * Loading picks a device, derives the view size and design offset from it, loads the children, and
 * then applies gravity, boundaries and late loading, an order in which later steps use the results
 * of earlier ones. Root nodes are found by searching the tree and cached; the physics setters and
 * getters reach the world through that lookup. Asset dictionaries and editor bodies are kept per
 * scene. Input listeners exist between onEnter and onExit and forward to the virtual hooks.
 */
#include "game/levels/LHScene.h"

#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHDevice.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHDocumentCache.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHLoadGuard.h"
#include "game/levels/LHUtils.h"
#include "game/levels/physics/LHGameWorldPhysics.h"
#include "game/levels/physics/LHScenePhysics.h"

LHScene::LHScene() { selectedCar_ = eng::UserDefault::getInstance().getIntegerForKey("CarSele") + 1; }

LHScene::~LHScene() {
    // Late-loading nodes and root caches go with their RefPtrs; nothing else is shared.
    editorBodyInfo_.clear();
    assetCache_.clear();
}

// The reference from new is either handed to the autorelease pool or released on failure, so a
// caller that keeps the scene has to retain it.
LHScene* LHScene::createWithContentOfFile(const std::string& path) {
    LHScene* scene = new LHScene();
    if (scene->initWithContentOfFile(path)) {
        scene->autorelease();
        return scene;
    }
    scene->release();
    return nullptr;
}

bool LHScene::initWithContentOfFile(const std::string& path) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // 1-2. Find and read the file.
    std::string fullPath = files.fullPathForFilename(path);
    if (fullPath.empty()) fullPath = path;  // the message names what was looked for
    if (!files.isFileExist(fullPath)) {
        LHUtils::printMessage("\nERROR: Could not load level file %s. The file located at %s doesn't exist.\n",
                              path.c_str(), fullPath.c_str());
        return false;
    }
    eng::RefPtr<LHDictionary> root = LHDocumentCache::getInstance().read(fullPath);
    if (!root) {
        LHUtils::printMessage(
            "\nERROR: Could not load level file %s. The file located at %s does not appear to be valid.\n",
            path.c_str(), fullPath.c_str());
        return false;
    }
    // assetInfoForFile derives its folder from this path, so it is set before any child is loaded.
    levelPath_ = path;

    // 3. "aspect" is not used.
    designResolutionSize_ = root->sizeForKey("designResolution");

    // 4. Devices.
    LHArray* devices = root->arrayForKey("devices");
    if (!devices) {
        LHUtils::printMessage("\nERROR: Level doesn't contain valid devices.");
        return false;
    }
    devices_.clear();
    for (size_t i = 0; i < devices->count(); ++i) {
        devices_.push_back(std::make_unique<LHDevice>(devices->dictAtIndex(i)));
    }
    currentDevice_ = LHDevice::currentDeviceFromArray(devices_);

    // 5. Screen size and scale.
    eng::Size size;
    float contentScale = 1.0f;
    if (currentDevice_) {
        size = currentDevice_->getSize();
        float r = currentDevice_->getRatio();
        // A ratio that would divide by zero or scale by nothing reads as 1.
        if (!std::isfinite(r) || r < 0.01f || r > 100.0f) r = 1.0f;
        // The ratios 2, 1.2 and 1.8 are folded into the size: with ratio 2, 1536 x 2048 becomes
        // 768 x 1024, the device ratio becomes 1 and the content scale stays 1. Another ratio, say
        // 1.5, turns a width of 960 into 640 and becomes the content scale. The comparisons are
        // exact, so a ratio of 1.21 takes the last branch.
        if (r == 2.0f) {
            size = size * 0.5f;
            currentDevice_->setRatio(1);
        } else if (r == 1.2f) {
            size = size * 0.8f;
            currentDevice_->setRatio(1);
        } else if (r == 1.8f) {
            size = size / 1.8f;
            currentDevice_->setRatio(1);
        } else {
            size = size / r;
            contentScale = r;
        }
        currentDevice_->setSuffix("hd");
    }
    eng::Director* director = eng::Director::getInstance();
    director->setContentScaleFactor(contentScale);
    if (eng::View* view = director->getView()) {
        // The view is one point wider than size; the content size and design offset below use the
        // width without that point.
        view->setDesignResolutionSize(size.width + 1.0f, size.height, eng::ResolutionPolicy::EXACT_FIT);
    }
    // Half the difference on each axis centres the design area: 768 x 1024 with a 640 x 960 design
    // gives (64, 32). A design larger than the screen gives negative offsets.
    designOffset_ = eng::Vec2((size.width - designResolutionSize_.width) * 0.5f,
                              (size.height - designResolutionSize_.height) * 0.5f);

    // 6. The engine scene.
    if (!eng::Scene::init()) return false;

    // 7-13 run as one bounded load.
    LHLoadGuard::NodeScope load;
    // The last failure return is above, so loading_ can't stay true after a failed load; a new
    // early return below has to clear it.
    loading_ = true;
    // findRoot returns a cached node without searching, so roots from an earlier load have to go
    // first.
    gameWorldNode_.reset();
    uiNode_.reset();
    backUINode_.reset();

    loadGenericInfoFromDictionary(root.get());
    setContentSize(size);
    setPosition(eng::Vec2(0, 0));
    setName(path);

    // Stored before the children load, so that tracedFixturesWithUUID can already answer them.
    if (LHDictionary* traced = root->dictForKey("tracedFixtures")) tracedFixtures_ = traced;

    if (eng::Renderer* renderer = director->getRenderer()) renderer->setClearColor(eng::Color4F(0, 0, 0, 1));

    if (LHDictionary* gameWorld = root->dictForKey("gameWorld")) {
        const std::string& general = gameWorld->stringForKey("general");
        if (!general.empty()) {
            // The rectangle is in fractions of the design, with y counted downwards. Origin (0, 0)
            // and size (1, 1), with a 640 x 960 design and offset (64, 32), give x 64, y 992,
            // width 640 and height -960, reaching from the top edge at 992 down to 32.
            eng::Rect u = LHUtils::rectFromString(general);
            const eng::Size& d = designResolutionSize_;
            gameWorldRect_ = eng::Rect(designOffset_.x + d.width * u.origin.x,
                                       designOffset_.y + d.height * (1.0f - u.origin.y), d.width * u.size.width,
                                       -(d.height * u.size.height));
        }
    }

    // The game world is found among attached children, so gravity and boundaries come after them;
    // late loading follows, when nodes can look up others anywhere in the loaded tree.
    loadChildrenFromDictionary(root.get());
    loadGlobalGravityFromDictionary(root.get());
    loadPhysicsBoundariesFromDictionary(root.get());
    performLateLoading();

    createCollisionHandler();
    loading_ = false;
    return true;
}

// Leaves the view, the renderer and the director's content scale as they are and loads no
// children; with a zero design offset, design and scene coordinates coincide.
bool LHScene::initWithDesignSize(const eng::Size& design, const std::string& levelPath) {
    if (!eng::Scene::init()) return false;
    auto device = std::make_unique<LHDevice>();
    device->setRatio(1);
    device->setSuffix("hd");
    devices_.clear();
    devices_.push_back(std::move(device));
    currentDevice_ = devices_.front().get();
    designResolutionSize_ = design;
    designOffset_ = eng::Vec2();
    levelPath_ = levelPath;
    setContentSize(design);
    setPosition(eng::Vec2(0, 0));
    setName(levelPath);
    return true;
}

void LHScene::onTouchesBegan(const std::vector<eng::Touch*>&, eng::Event*) {}
void LHScene::onTouchesMoved(const std::vector<eng::Touch*>&, eng::Event*) {}
void LHScene::onTouchesEnded(const std::vector<eng::Touch*>&, eng::Event*) {}
void LHScene::onTouchesCancelled(const std::vector<eng::Touch*>&, eng::Event*) {}
void LHScene::didPinchAtLocation(const eng::Vec2&, float, bool) {}
LHNodeCreator LHScene::createNodeObjectForSubclassWithName(const std::string&, const std::string&) { return {}; }
bool LHScene::shouldDisableContactBetweenNodes(b2Contact*, eng::Node*, eng::Node*) { return false; }
void LHScene::didBeginContactBetweenNodes(eng::Node*, eng::Node*, const eng::Vec2&, float) {}
void LHScene::didEndContactBetweenNodes(eng::Node*, eng::Node*) {}

// Tests the scene's descendants, not the scene itself. A hit is cached and returned from then on,
// even after that node leaves the tree; a miss is not cached, so the next call searches again.
eng::Node* LHScene::findRoot(eng::RefPtr<eng::Node>& cache, bool (LHNodeProtocol::*predicate)() const) {
    if (cache) return cache.get();
    // Depth-first, pre-order, without recursion (levels can be deep).
    std::vector<eng::Node*> stack(getChildren().rbegin(), getChildren().rend());
    while (!stack.empty()) {
        eng::Node* n = stack.back();
        stack.pop_back();
        LHNodeProtocol* p = LHGetNodeProtocol(n);
        if (p && (p->*predicate)()) {
            cache = n;
            return n;
        }
        const auto& children = n->getChildren();
        // Pushed in reverse so that the first child is popped first: for children A and B, with C
        // under A, the visit order is A, C, B.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

eng::Node* LHScene::getGameWorldNode() { return findRoot(gameWorldNode_, &LHNodeProtocol::isGameWorldNode); }

eng::Node* LHScene::getUINode() {
    eng::Node* ui = findRoot(uiNode_, &LHNodeProtocol::isUINode);
    if (ui) ui->setLocalZOrder(100000);
    return ui;
}

eng::Node* LHScene::getBackUINode() { return findRoot(backUINode_, &LHNodeProtocol::isBackUINode); }

std::string LHScene::getSpriteSuffix() const {
    const std::string suffix = getCurrentDeviceSuffix();
    return suffix.empty() ? std::string("hd") : suffix;
}

std::string LHScene::getCurrentDeviceSuffix() const {
    if (currentDevice_) return currentDevice_->getSuffix();
    LHDevice* d = LHDevice::currentDeviceFromArray(devices_);
    return d ? d->getSuffix() : std::string();
}

LHArray* LHScene::tracedFixturesWithUUID(const std::string& uuid) const {
    return tracedFixtures_ ? tracedFixtures_->arrayForKey(uuid) : nullptr;
}

// The cache is asked first, so an entry from setAssetInfoForFile wins over the file. Failures are
// not stored, and a later call tries again. The result is borrowed from the cache; callers don't
// release it.
LHDictionary* LHScene::assetInfoForFile(const std::string& assetFile) {
    auto it = assetCache_.find(assetFile);
    if (it != assetCache_.end()) return it->second.get();
    if (assetFile.empty()) return nullptr;
    std::string path = LHUtils::removeLastPathComponent(levelPath_) + assetFile + ".plist";
    std::string fullPath = eng::FileUtils::getInstance().fullPathForFilename(path);
    if (fullPath.empty()) return nullptr;
    eng::RefPtr<LHDictionary> info = LHDocumentCache::getInstance().read(fullPath);
    if (!info) return nullptr;
    assetCache_[assetFile] = info;
    return info.get();
}

void LHScene::setAssetInfoForFile(const std::string& assetFile, LHDictionary* info) {
    if (info) assetCache_[assetFile] = info;
}

bool LHScene::hasEditorBodyInfoForImageFilePath(const std::string& imagePath) const {
    return editorBodyInfo_.count(imagePath) != 0;
}

const eng::Value& LHScene::getEditorBodyInfoForSpriteName(const std::string& spriteName,
                                                          const std::string& imagePath) const {
    auto image = editorBodyInfo_.find(imagePath);
    if (image == editorBodyInfo_.end()) return eng::Value::null();
    auto body = image->second.find(spriteName);
    return body == image->second.end() ? eng::Value::null() : body->second;
}

void LHScene::setEditorBodyInfoForSpriteName(const std::string& spriteName, const std::string& imagePath,
                                             const eng::Value& value) {
    auto& bodies = editorBodyInfo_[imagePath];  // the image counts as read even without bodies
    // The first body stored for a sprite wins, so reading a sheet again changes nothing.
    if (value.isNull() || bodies.count(spriteName)) return;
    bodies.emplace(spriteName, value);
}

void LHScene::addLateLoadingNode(eng::Node* node) {
    if (node) lateLoading_.emplace_back(node);
}

void LHScene::performLateLoading() {
    // Nodes added while this runs start a new list for the next call.
    std::vector<eng::RefPtr<eng::Node>> list;
    // Swapping keeps the loop's iterators valid when a lateLoading call adds nodes, and the local
    // list holds each node alive until the loop is done.
    list.swap(lateLoading_);
    for (auto& node : list) {
        if (LHNodeProtocol* p = LHGetNodeProtocol(node.get())) p->lateLoading();
    }
}

namespace {

// The cast is unchecked and relies on isGameWorldNode being true for LHGameWorldNode objects
// alone.
LHGameWorldNode* gameWorldOf(LHScene* scene) {
    return static_cast<LHGameWorldNode*>(scene->getGameWorldNode());
}

}  // namespace

// These setters store nothing in the scene: a value given before the game world exists is lost and
// has to be set again.
void LHScene::setBox2dFixedTimeStep(float t) {
    if (LHGameWorldNode* w = gameWorldOf(this)) w->setFixedTimeStep(t);
}
void LHScene::setBox2dMinimumTimeStep(float t) {
    if (LHGameWorldNode* w = gameWorldOf(this)) w->setMinimumTimeStep(t);
}
void LHScene::setBox2dVelocityIterations(int n) {
    if (LHGameWorldNode* w = gameWorldOf(this)) w->setVelocityIterations(n);
}
void LHScene::setBox2dPositionIterations(int n) {
    if (LHGameWorldNode* w = gameWorldOf(this)) w->setPositionIterations(n);
}
void LHScene::setBox2dMaxSteps(int n) {
    if (LHGameWorldNode* w = gameWorldOf(this)) w->setMaxSteps(n);
}

LHBox2dWorld* LHScene::getBox2dWorld() {
    LHGameWorldNode* w = gameWorldOf(this);
    return w ? w->getBox2dWorld() : nullptr;
}
eng::Vec2 LHScene::getGlobalGravity() {
    LHGameWorldNode* w = gameWorldOf(this);
    b2Vec2 g = w ? w->getPhysics().getGravity() : b2Vec2(0.0f, 0.0f);
    return eng::Vec2(g.x, g.y);
}
void LHScene::setGlobalGravity(const eng::Vec2& gravity) {
    if (LHGameWorldNode* w = gameWorldOf(this)) w->getPhysics().setGravity(b2Vec2(gravity.x, gravity.y));
}
void LHScene::loadGlobalGravityFromDictionary(LHDictionary* root) {
    LHScenePhysics::loadGlobalGravityFromDictionary(this, root);
}
void LHScene::loadPhysicsBoundariesFromDictionary(LHDictionary* root) {
    LHScenePhysics::loadPhysicsBoundariesFromDictionary(this, root);
}

bool LHScene::isLHScene(eng::Node* node) {
    LHNodeProtocol* p = LHGetNodeProtocol(node);
    return p && p->isScene();
}

void LHScene::onEnter() {
    // touchListener_ stands for both listeners: they are made, registered and dropped together, so
    // a repeated onEnter without onExit registers nothing twice.
    if (touchListener_) {
        eng::Scene::onEnter();
        return;
    }
    touchListener_ = eng::EventListenerTouchAllAtOnce::create();
    touchListener_->retain();
    // The lambdas capture this and call the virtual hooks, so a derived scene gets input by
    // overriding them; onExit must unregister them before the scene goes.
    touchListener_->onTouchesBegan = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { onTouchesBegan(t, e); };
    touchListener_->onTouchesMoved = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { onTouchesMoved(t, e); };
    touchListener_->onTouchesEnded = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { onTouchesEnded(t, e); };
    touchListener_->onTouchesCancelled = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
        onTouchesCancelled(t, e);
    };
    keyListener_ = eng::EventListenerKeyboard::create();
    keyListener_->retain();
    keyListener_->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event*) {
        onKeyReleased(static_cast<int>(code));
    };
    if (eng::EventDispatcher* dispatcher = getEventDispatcher()) {
        dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
        dispatcher->addEventListenerWithSceneGraphPriority(keyListener_, this);
    }
    eng::Scene::onEnter();
}

// Unregisters before releasing, and clears the pointers so that the next onEnter builds new
// listeners. The release runs even without a dispatcher.
void LHScene::onExit() {
    if (touchListener_) {
        if (eng::EventDispatcher* dispatcher = getEventDispatcher()) {
            dispatcher->removeEventListener(touchListener_);
            dispatcher->removeEventListener(keyListener_);
        }
        touchListener_->release();
        touchListener_ = nullptr;
        keyListener_->release();
        keyListener_ = nullptr;
    }
    eng::Scene::onExit();
}
