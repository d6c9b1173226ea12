/*
 * Wraps lookups that can come back empty, so that run and race code can chain them. The sprite,
 * label and button makers substitute an empty node for a failed creation, while the tag, name and
 * body lookups pass null or false along. The contact helpers build on the tag test, and the body
 * helpers work on Box2D fixtures directly.
 */
#include "game/run/SceneNodes.h"

#include <cstdio>

#include <box2d/box2d.h>

#include "engine/nodes/Label.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "game/app/SonoAudioEngine.h"
#include "game/garage/DataShared.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/physics/LHContactInfo.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

std::string SceneNodes::format(const char* pattern, int n) {
    // Holds 127 characters and the terminator; snprintf cuts longer results. The pattern must
    // consume exactly one int.
    char text[128];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

std::string SceneNodes::text(const std::string& key) { return DataShared::getInstance()->getTextName(key); }

eng::Sprite* SceneNodes::frameSprite(const std::string& frame) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : eng::Sprite::create();
}

bool SceneNodes::frameExists(const std::string& frame) {
    return eng::SpriteFrameCache::getInstance()->findSpriteFrame(frame) != nullptr;
}

eng::Sprite* SceneNodes::probedFrameSprite(const std::string& frame) {
    return frameExists(frame) ? frameSprite(frame) : eng::Sprite::create();
}

eng::Label* SceneNodes::ttf(const std::string& content, float size) {
    eng::Label* label = eng::Label::createWithTTF(content, DataShared::getInstance()->fontFile, size);
    return label ? label : eng::Label::create();
}

eng::ui::Button* SceneNodes::frameButton(const std::string& frame) {
    eng::ui::Button* button = eng::ui::Button::create(frame, "", "", eng::ui::TextureResType::PLIST);
    return button ? button : eng::ui::Button::create();
}

LHNodeProtocol* SceneNodes::protocol(eng::Node* node) { return node ? LHNodeProtocol::LHGetNodeProtocol(node) : nullptr; }

bool SceneNodes::hasTag(eng::Node* node, const char* tag) {
    LHNodeProtocol* p = protocol(node);
    return p && p->containsTag(tag);
}

eng::Node* SceneNodes::childNamed(eng::Node* node, const std::string& name) {
    LHNodeProtocol* p = protocol(node);
    return p ? p->getChildNodeWithName(name) : nullptr;
}

// withX and withY are written only on a match. If both nodes carry both tags, the first test wins
// and withX is nodeA.
bool SceneNodes::pairOf(LHContactInfo* info, const char* x, const char* y, eng::Node*& withX, eng::Node*& withY) {
    if (hasTag(info->nodeA, x) && hasTag(info->nodeB, y)) {
        withX = info->nodeA;
        withY = info->nodeB;
        return true;
    }
    if (hasTag(info->nodeB, x) && hasTag(info->nodeA, y)) {
        withX = info->nodeB;
        withY = info->nodeA;
        return true;
    }
    return false;
}

void SceneNodes::disable(LHContactInfo* info) {
    // Box2D enables a contact again at each step, so this must be repeated from pre-solve for as
    // long as the bodies should pass through each other.
    if (info->contact) info->contact->SetEnabled(false);
}

b2Body* SceneNodes::bodyOf(eng::Node* node) {
    auto* physics = dynamic_cast<LHPhysicsProtocol*>(node);
    return physics ? physics->getBox2dBody() : nullptr;
}

void SceneNodes::makeSensor(b2Body* body) {
    for (b2Fixture* f = body ? body->GetFixtureList() : nullptr; f; f = f->GetNext()) f->SetSensor(true);
}

bool SceneNodes::isSensor(b2Body* body) {
    // A null body and a body without fixtures both count as not a sensor.
    b2Fixture* f = body ? body->GetFixtureList() : nullptr;
    return f && f->IsSensor();
}

bool SceneNodes::loadLevelScene(LHScene* scene, const char* levelFile) {
    if (!scene->initWithContentOfFile(levelFile)) {
        // Gives up the creation reference, so the caller must not touch the scene after false.
        scene->release();
        return false;
    }
    SonoAudioEngine::getInstance()->playEffect("sounds/Loading1.caf", false, 1.0f);
    // Hands that reference to the autorelease pool; the caller must retain or run the scene before
    // the pool drains.
    scene->autorelease();
    return true;
}
