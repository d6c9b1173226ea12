/*
 * Pushes the physics bodies whose position lies inside a region. The area is set up from a level
 * dictionary or from a host node, and both ways end with the same state: a node at scale 1, a
 * content size in points, a force and a direction. Entering the scene attaches it to the physics
 * and leaving detaches it. In between, applyStepForces walks the world's whole body list and works
 * out one impulse for each body inside.
 */
#include "game/levels/nodes/LHGravityArea.h"

#include <cmath>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/UserDefault.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/nodes/GravityInfo.h"
#include "game/levels/physics/LHBox2dWorld.h"

LH_REGISTER_NODE_TYPE("LHAreaGravity", LHGravityArea)

LHGravityArea* LHGravityArea::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHGravityArea* node = new LHGravityArea();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool LHGravityArea::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!eng::Node::init()) return false;
    soundPlaying_ = false;
    if (dict) {
        loadGenericInfoFromDictionary(dict);
        if (parent) parent->addChild(this);
        loadTransformationInfoFromDictionary(dict);
        setScale(1.0f, 1.0f);
        const eng::Vec2 scale = dict->pointForKey("scale");
        const eng::Size size = dict->sizeForKey("size");
        // The file's scale is folded into the size and the node's own scale is reset to 1, so
        // globalRect and the radius can use the content size directly. A size of 100 x 50 with
        // scale (2, 1) becomes 200 x 50.
        setContentSize(eng::Size(size.width * scale.x, size.height * scale.y));
        direction_ = dict->pointForKey("direction");
        force_ = dict->floatForKey("force");
        radial_ = dict->intForKey("type") == 1;
    } else {
        // Over a host node: the host's GravityInfo gives force and direction.
        GravityInfo* info = GravityInfo::of(parent);
        LHScene* scene = sceneOfNode(parent);
        eng::Node* world = scene ? scene->getGameWorldNode() : nullptr;
        if (!info || !world) {
            LHUtils::printMessage("\nERROR: A gravity area needs a host with a GravityInfo in a game world.\n");
            return false;
        }
        world->addChild(this);
        setScale(1.0f, 1.0f);
        setContentSize(parent->getContentSize());
        eng::Node* hostParent = parent->getParent();
        // The host may sit deeper in the tree than the game world node, so its position goes
        // through world space before it is used as a child position of the game world.
        eng::Vec2 p = hostParent ? hostParent->convertToWorldSpace(parent->getPosition()) : parent->getPosition();
        setPosition(world->convertToNodeSpace(p));
        force_ = info->Force;
        direction_ = eng::Vec2(info->XValue, info->YValue);
        radial_ = false;
    }
    return true;
}

eng::Rect LHGravityArea::globalRect() const {
    const eng::Size& s = getContentSize();
    return eng::Rect(getPositionX() - s.width * 0.5f, getPositionY() - s.height * 0.5f, s.width, s.height);
}

void LHGravityArea::onEnter() {
    eng::Node::onEnter();
    attachToPhysicsOf(this);
}

void LHGravityArea::onExit() {
    detachFromPhysics();
    eng::Node::onExit();
}

void LHGravityArea::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    LHScene* scene = sceneOfNode(this);
    if (!renderer || !scene || !scene->getGameWorldNode()) return;
    eng::Node::visit(renderer, parentTransform, parentFlags);
}

void LHGravityArea::playSound() {
    soundPlaying_ = true;
    // Until this delay has run, soundPlaying_ stays set and further bodies in the area start no
    // second sound.
    runAction(eng::Sequence::create(eng::DelayTime::create(kSoundRearm),
                                    eng::CallFunc::create([this] { restartSound(); })));
    eng::AudioEngine::getInstance()->playEffect(kSound, false,
                                                eng::UserDefault::getInstance().getFloatForKey("effectsVolume"));
}

void LHGravityArea::applyStepForces(LHBox2dWorld* world, float h) {
    // Negating the comparison also turns away a step length that is NaN.
    if (force_ == 0.0f || !(h > 0.0f)) return;
    const float ptm = LHScene::kPointsPerMeter;
    // A sub-step of 1/120 s gives 0.5, so two of them push as much as one of 1/60 s.
    const float perStep = h / kFrameStep;
    const eng::Rect rect = globalRect();
    const eng::Vec2 centre = convertToWorldSpace(getAnchorPointInPoints()) / ptm;
    // Only the width sets the reach of a radial area; its height has no effect there.
    const float radius = getContentSize().width * 0.5f / ptm;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        const b2Vec2& at = body->GetPosition();
        // An impulse changes speed in inverse proportion to mass, so a heavy body reacts less than
        // a light one. It acts at the body's origin and therefore also turns a body whose centre
        // of mass lies elsewhere.
        b2Vec2 impulse;
        if (radial_) {
            const b2Vec2 d(at.x - centre.x, at.y - centre.y);
            const float dist = d.Length();
            // With a radius of 0 every body is skipped here, which keeps the division by radius
            // below from dividing by zero.
            if (!(dist < radius)) continue;
            const float a = std::atan2(d.y, d.x);
            // The angle points outwards, so the minus sign turns a positive force inwards. With
            // radius 4, distance 1 and force equal to ptm, m is 3 / 4 * -1 = -0.75.
            const float m = (radius - dist) / radius * (-force_ / ptm);
            impulse.Set(std::cos(a) * m, std::sin(a) * m);
        } else {
            if (!rect.containsPoint(eng::Vec2(at.x * ptm, at.y * ptm))) continue;
            if (!soundPlaying_) playSound();
            impulse.Set(direction_.x * (force_ / ptm), direction_.y * (force_ / ptm));
        }
        impulse *= perStep;
        // Huge level values can overflow; such a push is left out.
        if (std::isfinite(impulse.x) && std::isfinite(impulse.y)) body->ApplyLinearImpulse(impulse, at, true);
    }
}
