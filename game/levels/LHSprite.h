// LHSprite: an image or sprite-sheet frame of a level ("nodeType" "LHSprite"). Image paths
// are folder + device suffix + "/" + file ("res/" + "hd" + "/SpriteSheet1.png"). Sprites
// of "SpriteSheet11.png" are never made. Only sprites tagged "ANI" animate.
#pragma once

#include <string>

#include "engine/base/Value.h"
#include "engine/sprites/Sprite.h"
#include "game/levels/LHTransformOverrides.h"

namespace eng {
namespace ui {
class Button;
}
}  // namespace eng

class LHSprite : public LHTransformOverrides<eng::Sprite> {
public:
    static LHSprite* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    // A sprite of the image folder + suffix + "/" + file, added to parent; null if missing.
    static LHSprite* createWithFile(const std::string& file, const std::string& folder, eng::Node* parent);
    // A sprite of the frame spriteName, named spriteName, added to parent; its body comes
    // from the editor body info stored for that frame and image.
    static LHSprite* createWithSpriteName(const std::string& spriteName, const std::string& imageFile,
                                          const std::string& folder, eng::Node* parent);
    // Loads the image and its frame list (image path with ".plist"), and stores each
    // frame's "body" as the scene's editor body info for (frame, imagePath).
    static void cacheSpriteFramesInfo(const std::string& imagePath, LHScene* scene);

    // Replaces this sprite in its parent by an interface button whose normal image is the
    // frame name, with the sprite's position, anchor, scale and z-order and its children (in
    // order). The button (autoreleased), or null (nothing changes) when the frame is missing.
    eng::ui::Button* convertToButton();

    virtual int getaudioID() const { return audioID_; }
    virtual void setaudioID(int id) { audioID_ = id; }
    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isSprite() const override { return true; }
    const char* getNodeTypeName() const override { return "LHSprite"; }

    const std::string& getImageFilePath() const { return imageFilePath_; }
    // The authored frame name (kept even when the selected car swapped the frame shown).
    const std::string& getSpriteFrameName() const { return spriteFrameName_; }

    // Where the physics code builds a run-time sprite's body from its editor body info.
    virtual void loadPhysicsFromValueMap(const eng::Value& bodyInfo, LHScene* scene) {
        LHPhysicsProtocol::loadPhysicsFromValueMap(bodyInfo.asValueMap(), scene);
    }

    // The look the world takes for a car: most cars keep the authored one; cars 4 and 10,
    // car 14 and cars 17, 18, 22 and 27 each have their own (frames, coins, first pieces).
    enum class CarTheme { Default, Car4, Car14, Car17 };
    static CarTheme carTheme(int car);
    // The frame shown instead of frameName for selected car `car`, or "" to keep it.
    static std::string frameForSelectedCar(const std::string& frameName, int car);

protected:
    LHSprite() = default;

private:
    std::string imageFilePath_;
    std::string spriteFrameName_;
    int audioID_ = -1;
};
