// SceneNodes: the small node helpers the run and the race scenes share: sprites and buttons by
// frame name (an empty one when the frame is missing), labels in the language's font, texts
// by key, and level nodes by editor tag and name, including the tag pair of a contact.
#pragma once

#include <string>

struct b2Body;
class LHContactInfo;
class LHScene;
class LHNodeProtocol;
namespace eng {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
}  // namespace ui
}  // namespace eng

class SceneNodes {
public:
    static std::string format(const char* pattern, int n);
    static std::string text(const std::string& key);
    static eng::Sprite* frameSprite(const std::string& frame);
    // A quiet probe, for names that may rightly be missing (a skin past a car's last one).
    static bool frameExists(const std::string& frame);
    // frameSprite without the missing-frame log line.
    static eng::Sprite* probedFrameSprite(const std::string& frame);
    static eng::Label* ttf(const std::string& content, float size);
    static eng::ui::Button* frameButton(const std::string& frame);
    static LHNodeProtocol* protocol(eng::Node* node);
    static bool hasTag(eng::Node* node, const char* tag);
    static eng::Node* childNamed(eng::Node* node, const std::string& name);
    // One node has tag x and the other tag y, in either order.
    static bool pairOf(LHContactInfo* info, const char* x, const char* y, eng::Node*& withX, eng::Node*& withY);
    static void disable(LHContactInfo* info);
    static b2Body* bodyOf(eng::Node* node);
    // Every fixture of the body becomes a sensor (a taken pickup, an opened door).
    static void makeSensor(b2Body* body);
    // The body's first fixture is a sensor (a pickup taken already).
    static bool isSensor(b2Body* body);

    // Loads a game scene just made from its level file: autoreleased, with the loading sound;
    // released and null (after the loader's message) when the level cannot be loaded.
    template <class S>
    static S* loadScene(S* scene, const char* levelFile) {
        return loadLevelScene(scene, levelFile) ? scene : nullptr;
    }

private:
    static bool loadLevelScene(LHScene* scene, const char* levelFile);
};
