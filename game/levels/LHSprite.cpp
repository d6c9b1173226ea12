/*
 * Creates sprites from level dictionaries, image files or named sheet frames, and can swap one for
 * a button. The image path depends on the suffix of the scene found through the parent, so that
 * scene is looked up before the image. For a sheet, the frames go to the shared frame cache while
 * the physics bodies from the same plist go to the scene. Where physics is loaded, the sprite has
 * already been attached to its parent; children and animations follow in the dictionary path.
 */
#include "game/levels/LHSprite.h"

#include "engine/base/Random.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/sprites/TextureCache.h"
#include "engine/ui/Button.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"

LH_REGISTER_NODE_TYPE("LHSprite", LHSprite)

namespace {

std::string suffixFor(LHScene* scene) {
    // A sprite outside a level scene uses "hd" too.
    return scene ? scene->getSpriteSuffix() : std::string("hd");
}

}  // namespace

LHSprite* LHSprite::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHSprite* node = new LHSprite();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

LHSprite* LHSprite::createWithFile(const std::string& file, const std::string& folder, eng::Node* parent) {
    LHScene* scene = sceneOfNode(parent);
    LHSprite* sprite = new LHSprite();
    sprite->imageFilePath_ = LHUtils::getImagePathWithFilename(file, folder, suffixFor(scene));
    if (!autoreleasedOrNull(sprite, sprite->initWithFile(sprite->imageFilePath_))) return nullptr;
    if (parent) parent->addChild(sprite);
    return sprite;
}

// Reads no sheet itself: the body must already be stored in the scene, by cacheSpriteFramesInfo
// for instance, or physics loads from a null value.
LHSprite* LHSprite::createWithSpriteName(const std::string& spriteName, const std::string& imageFile,
                                         const std::string& folder, eng::Node* parent) {
    LHScene* scene = sceneOfNode(parent);
    std::string imagePath = LHUtils::getImagePathWithFilename(imageFile, folder, suffixFor(scene));
    LHSprite* sprite = new LHSprite();
    sprite->imageFilePath_ = imagePath;
    sprite->spriteFrameName_ = spriteName;
    if (!autoreleasedOrNull(sprite, sprite->initWithSpriteFrameName(spriteName))) return nullptr;
    sprite->setName(spriteName);
    if (parent) parent->addChild(sprite);
    // A frame without stored body info counts as an empty description.
    sprite->loadPhysicsFromValueMap(scene ? scene->getEditorBodyInfoForSpriteName(spriteName, imagePath)
                                          : eng::Value::null(),
                                    scene);
    return sprite;
}

void LHSprite::cacheSpriteFramesInfo(const std::string& imagePath, LHScene* scene) {
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(imagePath);
    if (!texture) return;
    size_t dot = imagePath.find_last_of('.');
    size_t slash = imagePath.find_last_of('/');
    // The extension is replaced only if the last dot lies in the file name: img/sheet.png gives
    // img/sheet.plist, while img.v2/sheet gives img.v2/sheet.plist.
    std::string plist = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                            ? imagePath + ".plist"
                            : imagePath.substr(0, dot) + ".plist";
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(plist, texture);
    // Frames are shared, so they are loaded even without a scene; bodies need one to be stored in.
    if (!scene) return;
    // Marks the image as read, with or without bodies.
    scene->setEditorBodyInfoForSpriteName(std::string(), imagePath, eng::Value::null());
    const eng::ValueMap* list = frames->getValueMapForFile(plist);
    if (!list) return;
    auto it = list->find("frames");
    if (it == list->end()) return;
    for (const auto& frame : it->second.asValueMap()) {
        const eng::ValueMap& info = frame.second.asValueMap();
        auto body = info.find("body");
        if (body != info.end()) scene->setEditorBodyInfoForSpriteName(frame.first, imagePath, body->second);
    }
}

// The car passed in is the saved CarSele plus 1, so a setting of 3 picks the Car4 theme.
LHSprite::CarTheme LHSprite::carTheme(int car) {
    if (car == 4 || car == 10) return CarTheme::Car4;
    if (car == 14) return CarTheme::Car14;
    if (car == 17 || car == 18 || car == 22 || car == 27) return CarTheme::Car17;
    return CarTheme::Default;
}

// An empty result means the frame stays as it is, either because the car has no theme of its own
// or because the frame isn't one that changes.
std::string LHSprite::frameForSelectedCar(const std::string& frameName, int car) {
    const CarTheme g = carTheme(car);
    if (g == CarTheme::Default) return std::string();
    if (frameName == "exdliss-2_0000_Layer-97") {
        return g == CarTheme::Car4 ? "items2_0002_Layer-615" : g == CarTheme::Car14 ? "items2_0085_Layer-586" : "iteamTree5";
    }
    if (frameName == "exdliss-2_0021_Layer-86") {
        return g == CarTheme::Car4 ? "items2_0081_Layer-573" : g == CarTheme::Car14 ? "items2_0114_Layer-588" : "items3_0019_Layer-100-copy";
    }
    if (frameName == "exdliss-3_0050_Layer-28") {
        // Drawn anew on each call, so two sprites with the same frame can look different.
        if (g == CarTheme::Car14) return eng::random(0, 1) == 0 ? "items2_0087_Layer-583-copy" : "items2_0088_Layer-583-copy-2";
        return "items3_0029_Layer-36";
    }
    return std::string();
}

bool LHSprite::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict) return false;
    // 1-2. The image.
    const std::string& imageFileName = dict->stringForKey("imageFileName");
    // Entries on this sheet are refused before an image is loaded or the sprite is attached.
    if (imageFileName == "SpriteSheet11.png") return false;
    LHScene* scene = sceneOfNode(parent);
    imageFilePath_ = LHUtils::getImagePathWithFilename(imageFileName, dict->stringForKey("relativeImagePath"),
                                                       suffixFor(scene));
    // 3. A frame of the sheet, or the whole image.
    bool ok = false;
    if (dict->hasKey("spriteName")) {
        spriteFrameName_ = dict->stringForKey("spriteName");
        // The frame cache is shared between scenes, but body info belongs to one. A new scene
        // therefore reads the sheet again even when its frames are cached, or its sprites would
        // find no bodies.
        if (!eng::SpriteFrameCache::getInstance()->findSpriteFrame(spriteFrameName_) ||
            (scene && !scene->hasEditorBodyInfoForImageFilePath(imageFilePath_))) {
            cacheSpriteFramesInfo(imageFilePath_, scene);
        }
        ok = initWithSpriteFrameName(spriteFrameName_);
    } else {
        ok = initWithFile(imageFilePath_);
    }
    if (!ok) return false;

    // 4. Some scenery follows the selected car.
    if (scene) {
        std::string replacement = frameForSelectedCar(spriteFrameName_, scene->getSelectedCar());
        if (!replacement.empty()) setSpriteFrame(replacement);
    }

    // 5. A "size" key never resizes a sprite.
    eng::Size size = getContentSize();
    loadGenericInfoFromDictionary(dict);
    // The size was read after any frame swap, so this restores the size of the picture in use.
    setContentSize(size);
    // Attached first, so that the transform, physics and child loading below can reach the parent
    // and the scene.
    if (parent) parent->addChild(this);
    loadTransformationInfoFromDictionary(dict);
    loadPhysicsFromDictionary(dict->dictForKey("nodePhysics"), scene);
    loadChildrenFromDictionary(dict);

    // 6.
    if (containsTag("ANI")) createAnimationsFromDictionary(dict);
    return true;
}

// Carries over position, anchor, scales, z-order and children. With a parent, the button takes the
// sprite's place there; without one, the caller has to add or retain it.
eng::ui::Button* LHSprite::convertToButton() {
    eng::ui::Button* button =
        eng::ui::Button::create(spriteFrameName_, "", "", eng::ui::TextureResType::PLIST);
    if (!button) return nullptr;
    button->setPosition(getPosition());
    button->setAnchorPoint(getAnchorPoint());
    button->setScaleX(getScaleX());
    button->setScaleY(getScaleY());
    button->setLocalZOrder(getLocalZOrder());
    // A copy, since removeChild changes the sprite's own list during the loop.
    std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children) {
        // Removal may drop the last reference to the child, so this one holds it until the button
        // has it.
        eng::RefPtr<eng::Node> keep = child;
        removeChild(child, false);  // moved, not stopped
        button->addChild(child);
    }
    // The sprite may lose its last owner here; it stays alive until the end of the frame.
    retain();
    autorelease();
    if (eng::Node* parent = getParent()) {
        parent->addChild(button);
        removeFromParent();
    }
    return button;
}
