#include "game/levels/LHAsset.h"

#include "game/levels/LHArray.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHLoadGuard.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"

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

// Also in the race, assets keep syncing on their draw visit.
LHAsset::LHAsset() : LHTransformOverrides(false) {}

LHAsset* LHAsset::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHAsset* node = new LHAsset();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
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
    if (!autoreleasedOrNull(asset, load.allowed() && asset->eng::Node::init())) return nullptr;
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
