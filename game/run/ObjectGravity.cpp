/*
 * Pushes the dynamic bodies in a rectangle on a repeating timer rather than through contact
 * callbacks. Loading reads the direction and starts the timer; each tick measures the rectangle
 * anew, so a zone that moves or is rescaled is followed, and checks the world's body list against
 * it.
 */
#include "game/run/ObjectGravity.h"

#include "engine/base/Log.h"
#include "game/app/SonoAudioEngine.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/nodes/GravityInfo.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHGameWorldPhysics.h"
#include "game/run/CarObject.h"
#include "game/run/CarWorld.h"

ObjectGravity* ObjectGravity::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    auto* node = new ObjectGravity();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool ObjectGravity::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!LHNode::initWithDictionary(dict, parent)) return false;
    initObject();
    return true;
}

void ObjectGravity::initObject() {
    soundPlayed_ = false;
    const GravityInfo* info = GravityInfo::of(this);
    if (!info) {
        eng::log("ObjectGravity: \"%s\" has no GravityInfo; it pushes nothing", getName().c_str());
        return;
    }
    direction_.Set(info->XValue, info->YValue);
    schedule([this](float dt) { updateSec(dt); }, kInterval, kPushKey);
}

// Takes the node's position as the rectangle's centre and converts it from the parent's space
// through world space into the game world's, where a body's position times points-per-metre also
// lies.
eng::Rect ObjectGravity::getGameWorldRect() const {
    eng::Vec2 p = getPosition();
    if (eng::Node* parent = getParent()) p = parent->convertToWorldSpace(p);
    LHScene* scene = sceneOfNode(const_cast<ObjectGravity*>(this));
    if (eng::Node* world = scene ? scene->getGameWorldNode() : nullptr) p = world->convertToNodeSpace(p);
    const eng::Size size = getContentSize();
    const float w = size.width * getScaleX();
    const float h = size.height * getScaleY();
    return eng::Rect(p.x - w * 0.5f, p.y - h * 0.5f, w, h);
}

void ObjectGravity::updateSec(float dt) {
    (void)dt;
    LHScene* scene = sceneOfNode(this);
    auto* worldNode = scene ? dynamic_cast<LHGameWorldNode*>(scene->getGameWorldNode()) : nullptr;
    b2World* world = worldNode ? worldNode->getPhysics().getBox2dWorldIfMade() : nullptr;
    if (!world) return;
    const float ptm = scene->getPtm();
    CarWorld* carWorld = CarWorld::of(this);
    CarObject* car = carWorld ? carWorld->getPlayerCar() : nullptr;
    b2Body* carBody = car ? car->getBody() : nullptr;
    const eng::Rect zone = getGameWorldRect();
    // No dt enters here: the push per second follows from kInterval, so changing that changes the
    // zone's strength. At 32 points per metre a direction of (0, 1) gives (0, 0.9375)
    // newton-seconds.
    const b2Vec2 impulse = (kStrength / ptm) * direction_;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        const b2Vec2 at = body->GetPosition();
        if (!zone.containsPoint(eng::Vec2(at.x, at.y) * ptm)) continue;
        if (!soundPlayed_ && carBody && body == carBody) {
            SonoAudioEngine::getInstance()->playEffect("sounds/Speed.caf", false, 1.0f);
            soundPlayed_ = true;
        }
        // An impulse speeds up light bodies more than heavy ones. It acts at the body's origin, so
        // a centre of mass elsewhere adds spin; true wakes a sleeping body.
        if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(impulse, at, true);
    }
}
