#include "game/levels/LHNode.h"

#include "engine/base/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHTransformSync.h"

LH_REGISTER_NODE_TYPE("LHNode", LHNode)

namespace {
constexpr int kRaceSceneTag = 673;
constexpr float kRaceStep = 0.016666668f;
}  // namespace

LHNode* LHNode::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHNode* node = new LHNode();
    if (node->initWithDictionary(dict, parent)) {
        node->autorelease();
        return node;
    }
    node->removeFromParent();
    node->release();
    return nullptr;
}

LHNode* LHNode::createWithName(const std::string& name) {
    LHNode* node = new LHNode();
    if (node->initWithName(name)) {
        node->autorelease();
        return node;
    }
    node->release();
    return nullptr;
}

bool LHNode::initWithName(const std::string& name) {
    if (!eng::Node::init()) return false;
    setName(name);
    return true;
}

bool LHNode::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    loadGenericInfoFromDictionary(dict);
    if (getName() == "PoliceH" && eng::UserDefault::getInstance().getBoolForKey("isPoliceOn")) return false;
    if (parent) parent->addChild(this);
    loadTransformationInfoFromDictionary(dict);
    loadPhysicsFromDictionary(dict->dictForKey("nodePhysics"), sceneOfNode(parent));
    loadChildrenFromDictionary(dict);
    createAnimationsFromDictionary(dict);
    return true;
}

void LHNode::setPosition(const eng::Vec2& position) {
    eng::Node::setPosition(position);
    LHTransformSync::afterPosition(this, this);
}

void LHNode::setRotation(float degrees) {
    eng::Node::setRotation(degrees);
    LHTransformSync::afterRotation(this, this);
}

void LHNode::setScaleX(float s) {
    eng::Node::setScale(s, getScaleY());
    LHTransformSync::afterScale(this, this, true, false);
}

void LHNode::setScaleY(float s) {
    eng::Node::setScale(getScaleX(), s);
    LHTransformSync::afterScale(this, this, false, true);
}

void LHNode::setScale(float sx, float sy) {
    eng::Node::setScale(sx, sy);
    LHTransformSync::afterScale(this, this, true, false);
}

void LHNode::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!multiplayerUpdate_) {
        visitPhysicsProtocol();
        visitActiveAnimation(eng::Director::getInstance()->getDeltaTime());
    }
    eng::Node::visit(renderer, parentTransform, parentFlags);
}

void LHNode::onEnter() {
    eng::Node::onEnter();
    eng::Scene* scene = getScene();
    multiplayerUpdate_ = scene && scene->getTag() == kRaceSceneTag;
    if (multiplayerUpdate_) {
        schedule(
            [this](float dt) {
                visitPhysicsProtocol();
                visitActiveAnimation(dt);
            },
            kRaceStep, "LHNode.fixedUpdate");
    }
}

void LHNode::onExit() {
    if (multiplayerUpdate_) unschedule("LHNode.fixedUpdate");
    eng::Node::onExit();
}
