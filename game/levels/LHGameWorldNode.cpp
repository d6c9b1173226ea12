/*
 * Builds the world layer from its dictionary and drives its stepping from the engine's scheduler.
 * onEnter picks one of two clocks by the scene's tag and onExit cancels the same one; both end in
 * step(), which passes the time to the physics object. That object is made on first request, so
 * until something asks for it a step does nothing.
 */
#include "game/levels/LHGameWorldNode.h"

#include "engine/scene/Scene.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHGameWorldPhysics.h"

LH_REGISTER_NODE_TYPE("LHGameWorldNode", LHGameWorldNode)

namespace {
constexpr int kRaceSceneTag = 673;
constexpr float kRaceStep = 0.016666668f;
}  // namespace

LHGameWorldNode* LHGameWorldNode::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHGameWorldNode* node = new LHGameWorldNode();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

LHGameWorldNode::~LHGameWorldNode() {
    // Bodies must not outlive the world: children learn that theirs are gone first.
    markAsB2WorldDirty();
    // Left to the base destructor, this would run after physics_ is already gone.
    removeAllChildren();
}

bool LHGameWorldNode::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    // Attached before the children load, so that a child walking up its parents can reach the
    // scene.
    if (parent) parent->addChild(this);
    fixedTimeStep_ = 0.008333334f;
    minimumTimeStep_ = 0.0016666667f;
    velocityIterations_ = 8;
    positionIterations_ = 8;
    maxSteps_ = 2;
    loadGenericInfoFromDictionary(dict);
    // The qualified call gets past the override below, which drops position changes while the
    // scene is loading.
    eng::Node::setPosition(eng::Vec2(0, 0));
    loadChildrenFromDictionary(dict);
    return true;
}

bool LHGameWorldNode::sceneIsLoading() const {
    // The cast is needed because sceneOfNode takes a non-const node, though it only walks up the
    // parents.
    LHScene* scene = sceneOfNode(const_cast<LHGameWorldNode*>(this));
    return scene && scene->isLoading();
}

void LHGameWorldNode::setPosition(const eng::Vec2& position) {
    if (sceneIsLoading()) return;
    eng::Node::setPosition(position);
}

void LHGameWorldNode::setScale(float scale) {
    if (sceneIsLoading()) return;
    eng::Node::setScale(scale);
}

void LHGameWorldNode::onEnter() {
    eng::Node::onEnter();
    eng::Scene* scene = getScene();
    // Kept in a member so that onExit undoes the same choice even if the tag has changed since.
    fixedStep_ = scene && scene->getTag() == kRaceSceneTag;
    if (fixedStep_) {
        schedule([this](float dt) { step(dt); }, kRaceStep, "LHGameWorldNode.step");
    } else {
        scheduleUpdate();
    }
}

void LHGameWorldNode::onExit() {
    if (fixedStep_) {
        unschedule("LHGameWorldNode.step");
    } else {
        unscheduleUpdate();
    }
    eng::Node::onExit();
}

void LHGameWorldNode::update(float dt) { step(dt); }

LHGameWorldPhysics& LHGameWorldNode::getPhysics() {
    if (!physics_) physics_ = std::make_unique<LHGameWorldPhysics>(this);
    return *physics_;
}

LHBox2dWorld* LHGameWorldNode::getBox2dWorld() { return getPhysics().getBox2dWorld(); }

void LHGameWorldNode::step(float dt) {
    if (physics_) physics_->step(dt);
}
