// LHScene: the scene a level file is loaded into, and the base of every game scene. It owns
// what the level's nodes share: the device table and design resolution, the root nodes
// (game world, UI, back UI), the traced-fixture and asset caches, the editor body info, the
// late-loading list, and the hooks game scenes override. Points: 32 per metre.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/scene/Scene.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHNodeTypeRegistry.h"

class LHArray;
class LHBox2dWorld;
class LHContactInfo;
class LHDevice;
class LHDictionary;
class b2Contact;
namespace eng {
class Event;
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
class Touch;
}  // namespace eng

class LHScene : public eng::Scene, public LHNodeProtocol {
public:
    LHScene();
    ~LHScene() override;

    // Autoreleased, or null (after the loader's message) when the level cannot be loaded.
    static LHScene* createWithContentOfFile(const std::string& path);

    // --- Virtual hooks, in this order ---
    virtual bool initWithContentOfFile(const std::string& path);
    bool isScene() const override { return true; }
    virtual void GameOver() {}
    virtual void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onMouseScroll(eng::Event* event) { (void)event; }
    virtual void didPinchAtLocation(const eng::Vec2& point, float scale, bool closing);
    // A creator for a "subclassNodeType" the game makes itself; empty for none.
    virtual LHNodeCreator createNodeObjectForSubclassWithName(const std::string& subclassType,
                                                              const std::string& nodeType);
    virtual void didFinishedPlayingAnimation(eng::Ref* animation) { (void)animation; }
    virtual void didFinishedRepetitionOnAnimation(eng::Ref* animation) { (void)animation; }
    virtual void didCutRopeJoint(eng::Node* rope) { (void)rope; }
    virtual bool shouldDisableContactBetweenNodes(b2Contact* contact, eng::Node* nodeA, eng::Node* nodeB);
    virtual void preSolveContact(LHContactInfo* info) { (void)info; }
    virtual void didBeginContact(LHContactInfo* info) { (void)info; }
    virtual void didBeginContactBetweenNodes(eng::Node* nodeA, eng::Node* nodeB, const eng::Vec2& point,
                                             float impulse);
    virtual void didEndContact(LHContactInfo* info) { (void)info; }
    virtual void didEndContactBetweenNodes(eng::Node* nodeA, eng::Node* nodeB);
    // A key released while the scene runs (engine key code); game scenes take their back key here.
    virtual void onKeyReleased(int keyCode) { (void)keyCode; }

    const char* getNodeTypeName() const override { return "LHScene"; }

    // A scene with no file (the level viewer's): design size as given, one 750 × 1334
    // device of ratio 1 and suffix "hd"; assets are looked up beside levelPath.
    bool initWithDesignSize(const eng::Size& design, const std::string& levelPath);

    // --- Root nodes: first of the kind in a depth-first pre-order search, cached. ---
    eng::Node* getGameWorldNode();
    // Also sets the UI node's local z-order to 100000 on every call.
    eng::Node* getUINode();
    eng::Node* getBackUINode();

    const eng::Size& getDesignResolutionSize() const { return designResolutionSize_; }
    const eng::Vec2& getDesignOffset() const { return designOffset_; }
    // Points, origin top-left, negative height.
    const eng::Rect& getGameWorldRect() const { return gameWorldRect_; }
    std::string getCurrentDeviceSuffix() const;
    // The folder suffix sprites load their images from: the device's, "hd" when it has none.
    std::string getSpriteSuffix() const;
    // The path the level was loaded from ("" for none).
    const std::string& getLevelPath() const { return levelPath_; }

    LHArray* tracedFixturesWithUUID(const std::string& uuid) const;
    // The asset's root dictionary (scene folder + assetFile + ".plist"), cached on success.
    LHDictionary* assetInfoForFile(const std::string& assetFile);
    // Holds info as assetFile's root dictionary, so that no file is read for it (the level
    // viewer opens a piece from whatever file it was given).
    void setAssetInfoForFile(const std::string& assetFile, LHDictionary* info);

    bool hasEditorBodyInfoForImageFilePath(const std::string& imagePath) const;
    // The stored body, or a null value.
    const eng::Value& getEditorBodyInfoForSpriteName(const std::string& spriteName, const std::string& imagePath) const;
    // Stores a copy unless value is null or the sprite already has one for that image; the
    // image counts as having body info from then on, even for a null value.
    void setEditorBodyInfoForSpriteName(const std::string& spriteName, const std::string& imagePath,
                                        const eng::Value& value);

    // Retained until performLateLoading runs its lateLoading.
    void addLateLoadingNode(eng::Node* node);
    void performLateLoading();

    // --- Points and metres ---
    static constexpr float kPointsPerMeter = 32.0f;
    float getPtm() const { return kPointsPerMeter; }
    eng::Vec2 metersFromPoint(const eng::Vec2& p) const { return p / kPointsPerMeter; }
    eng::Vec2 pointFromMeters(const eng::Vec2& v) const { return v * kPointsPerMeter; }
    float metersFromValue(float x) const { return x / kPointsPerMeter; }
    float valueFromMeters(float x) const { return x * kPointsPerMeter; }

    // --- Physics step settings, passed to the game world node (no-op without one). ---
    void setBox2dFixedTimeStep(float t);
    void setBox2dMinimumTimeStep(float t);
    void setBox2dVelocityIterations(int n);
    void setBox2dPositionIterations(int n);
    void setBox2dMaxSteps(int n);
    // The game world node's world (made on first use); null without a game world node.
    LHBox2dWorld* getBox2dWorld();
    // Metres per second squared.
    eng::Vec2 getGlobalGravity();
    void setGlobalGravity(const eng::Vec2& gravity);

    static bool isLHScene(eng::Node* node);

    bool isLoading() const { return loading_; }
    bool getisCovered() const { return covered_; }
    void setisCovered(bool covered) { covered_ = covered; }
    // The plain setting "CarSele" + 1, read when the scene was constructed.
    int getSelectedCar() const { return selectedCar_; }

    void onEnter() override;
    void onExit() override;

protected:
    // Where the physics code reads the world's gravity and boundaries ("useGlobalGravity",
    // "physicsBoundaries" ...) and makes the collision handler; no-ops until it lands.
    virtual void loadGlobalGravityFromDictionary(LHDictionary* root);
    virtual void loadPhysicsBoundariesFromDictionary(LHDictionary* root);
    virtual void createCollisionHandler() {}

private:
    eng::Node* findRoot(eng::RefPtr<eng::Node>& cache, bool (LHNodeProtocol::*predicate)() const);

    std::vector<std::unique_ptr<LHDevice>> devices_;
    LHDevice* currentDevice_ = nullptr;
    eng::Size designResolutionSize_;
    eng::Vec2 designOffset_;
    eng::Rect gameWorldRect_;
    std::string levelPath_;
    eng::RefPtr<LHDictionary> tracedFixtures_;
    std::unordered_map<std::string, eng::RefPtr<LHDictionary>> assetCache_;
    // image path -> (frame name -> body)
    std::unordered_map<std::string, std::unordered_map<std::string, eng::Value>> editorBodyInfo_;
    std::vector<eng::RefPtr<eng::Node>> lateLoading_;
    // Cached and retained, so a root removed later never dangles here.
    eng::RefPtr<eng::Node> gameWorldNode_;
    eng::RefPtr<eng::Node> uiNode_;
    eng::RefPtr<eng::Node> backUINode_;
    eng::EventListenerTouchAllAtOnce* touchListener_ = nullptr;
    eng::EventListenerKeyboard* keyListener_ = nullptr;
    bool loading_ = false;
    bool covered_ = false;
    int selectedCar_ = 1;
};
