// LHAsset: an instance of a separately stored piece of level (a terrain piece, a popup),
// "nodeType" "LHAsset". Its contents come from the asset file ("assetFile" + ".plist" beside
// the scene file) or, without one, from its own dictionary. Nesting of assets is bounded
// and cycles are cut (LHLoadGuard).
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/levels/LHTransformOverrides.h"

class LHArray;

class LHAsset : public LHTransformOverrides<eng::Node> {
public:
    static LHAsset* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    // An asset named name made during play. When the asset file cannot be read it comes
    // back empty and not added to parent.
    static LHAsset* createWithName(const std::string& name, const std::string& assetFile, eng::Node* parent);

    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isAsset() const override { return true; }
    virtual bool getCarOnIt() const { return carOnIt_; }
    virtual void setCarOnIt(bool on) { carOnIt_ = on; }
    const char* getNodeTypeName() const override { return "LHAsset"; }

    // From the asset file's own "tracedFixtures"; null when absent.
    LHArray* tracedFixturesWithUUID(const std::string& uuid) const;
    // Asks each direct child that is a joint to remove its joint (shouldRemoveJoint).
    void removeAllJoint();

protected:
    LHAsset();

private:
    // Loads the asset file's children (if the load bounds allow it).
    void loadAssetInfo(LHDictionary* info, const std::string& assetFile);

    eng::RefPtr<LHDictionary> tracedFixtures_;
    bool carOnIt_ = false;
};
