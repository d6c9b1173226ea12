// LHAsset: an instance of a separately stored piece of level (a terrain piece, a popup),
// "nodeType" "LHAsset". Its contents come from the asset file ("assetFile" + ".plist" beside
// the scene file) or, without one, from its own dictionary. Nesting of assets is bounded
// and cycles are cut (LHLoadGuard).
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

class LHArray;

class LHAsset : public eng::Node, public LHNodeProtocol, public LHPhysicsProtocol {
public:
    static LHAsset* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    // An asset named name made during play. When the asset file cannot be read it comes
    // back empty and not added to parent.
    static LHAsset* createWithName(const std::string& name, const std::string& assetFile, eng::Node* parent);

    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isAsset() const override { return true; }
    void updatePosition(const eng::Vec2& p) override { eng::Node::setPosition(p); }
    void updateRotation(float r) override { eng::Node::setRotation(r); }
    LH_PHYSICS_PROTOCOL_SEAMS
    virtual bool getCarOnIt() const { return carOnIt_; }
    virtual void setCarOnIt(bool on) { carOnIt_ = on; }
    const char* getNodeTypeName() const override { return "LHAsset"; }

    // From the asset file's own "tracedFixtures"; null when absent.
    LHArray* tracedFixturesWithUUID(const std::string& uuid) const;
    // Asks each direct child that is a joint to remove its joint (shouldRemoveJoint).
    void removeAllJoint();

    using eng::Node::setPosition;
    using eng::Node::setScale;
    void setPosition(const eng::Vec2& position) override;
    void setRotation(float degrees) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float sx, float sy) override;
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    LHAsset() = default;

private:
    // Loads the asset file's children (if the load bounds allow it).
    void loadAssetInfo(LHDictionary* info, const std::string& assetFile);

    eng::RefPtr<LHDictionary> tracedFixtures_;
    bool carOnIt_ = false;
};
