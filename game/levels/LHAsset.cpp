#include "game/levels/LHAsset.h"

#include "engine/scene/Director.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHLoadGuard.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHTransformSync.h"

LH_REGISTER_NODE_TYPE("LHAsset", LHAsset)

namespace {

// While an asset loads, the game world sits at scale 1 and the origin, so that positions
// and bodies are made in unscaled space (ignored while the scene itself loads).
class GameWorldReset {
public:
    explicit GameWorldReset(LHScene* scene) {
        // Nothing to do while the scene loads (the world ignores the calls) or inside an
        // asset that already did it; this also keeps the root search off nested loads.
        if (!scene || scene->isLoading() || LHLoadGuard::assetDepth() > 0) return;
        world_ = static_cast<LHGameWorldNode*>(scene->getGameWorldNode());
        if (!world_) return;
        scale_ = world_->getScaleX();
        position_ = world_->getPosition();
        world_->setScale(1.0f);
        world_->setPosition(eng::Vec2(0, 0));
    }
    ~GameWorldReset() {
        if (!world_) return;
        world_->setScale(scale_);
        world_->setPosition(position_);
    }
    GameWorldReset(const GameWorldReset&) = delete;
    GameWorldReset& operator=(const GameWorldReset&) = delete;

private:
    eng::RefPtr<LHGameWorldNode> world_;
    float scale_ = 1.0f;
    eng::Vec2 position_;
};

}  // namespace

LHAsset* LHAsset::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHAsset* node = new LHAsset();
    if (node->initWithDictionary(dict, parent)) {
        node->autorelease();
        return node;
    }
    node->removeFromParent();
    node->release();
    return nullptr;
}

void LHAsset::loadAssetInfo(LHDictionary* info, const std::string& assetFile) {
    LHLoadGuard::AssetScope scope(assetFile);
    if (!scope.allowed()) return;
    tracedFixtures_ = info->dictForKey("tracedFixtures");
    loadChildrenFromDictionaryAsset(info);
}

bool LHAsset::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    LHScene* scene = sceneOfNode(parent);
    GameWorldReset reset(scene);

    loadGenericInfoFromDictionary(dict);
    if (parent) parent->addChild(this);
    loadTransformationInfoFromDictionary(dict);
    loadPhysicsFromDictionary(dict->dictForKey("nodePhysics"), scene);

    LHDictionary* info = nullptr;
    if (dict->hasKey("assetFile") && scene) info = scene->assetInfoForFile(dict->stringForKey("assetFile"));
    if (info) {
        loadAssetInfo(info, dict->stringForKey("assetFile"));
    } else {
        loadChildrenFromDictionary(dict);
    }
    createAnimationsFromDictionary(dict);
    return true;
}

LHAsset* LHAsset::createWithName(const std::string& name, const std::string& assetFile, eng::Node* parent) {
    LHLoadGuard::NodeScope load;  // one bounded load
    LHAsset* asset = new LHAsset();
    if (!load.allowed() || !asset->eng::Node::init()) {
        asset->release();
        return nullptr;
    }
    asset->autorelease();
    asset->setName(name);
    LHScene* scene = sceneOfNode(parent);
    GameWorldReset reset(scene);
    LHDictionary* info = scene ? scene->assetInfoForFile(assetFile) : nullptr;
    if (info) {
        if (parent) parent->addChild(asset);
        asset->loadAssetInfo(info, assetFile);
        scene->performLateLoading();
    }
    return asset;
}

LHArray* LHAsset::tracedFixturesWithUUID(const std::string& uuid) const {
    return tracedFixtures_ ? tracedFixtures_->arrayForKey(uuid) : nullptr;
}

void LHAsset::removeAllJoint() {
    std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children) {
        LHNodeProtocol* p = LHGetNodeProtocol(child);
        if (p && p->isJoint()) p->shouldRemoveJoint();
    }
}

void LHAsset::setPosition(const eng::Vec2& position) {
    eng::Node::setPosition(position);
    LHTransformSync::afterPosition(this, this);
}

void LHAsset::setRotation(float degrees) {
    eng::Node::setRotation(degrees);
    LHTransformSync::afterRotation(this, this);
}

void LHAsset::setScaleX(float s) {
    eng::Node::setScale(s, getScaleY());
    LHTransformSync::afterScale(this, this, true, false);
}

void LHAsset::setScaleY(float s) {
    eng::Node::setScale(getScaleX(), s);
    LHTransformSync::afterScale(this, this, false, true);
}

void LHAsset::setScale(float sx, float sy) {
    eng::Node::setScale(sx, sy);
    LHTransformSync::afterScale(this, this, true, false);
}

void LHAsset::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    // Also in the race: assets keep syncing on their draw visit.
    visitPhysicsProtocol();
    visitActiveAnimation(eng::Director::getInstance()->getDeltaTime());
    eng::Node::visit(renderer, parentTransform, parentFlags);
}
