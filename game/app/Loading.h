// Loading: the first scene of a launch. Fills the sprite-frame cache, writes the first-run
// defaults, shows the logo on black for about 2.5 s and hands over to Loading2.
#pragma once

#include <string>
#include <vector>

#include "game/levels/LHScene.h"

namespace eng {
class LayerColor;
class Sprite;
}  // namespace eng

class Loading : public LHScene {
public:
    static constexpr const char* kLevelFile = "res/Loading.lhplist";

    static Loading* createScene();
    bool initWithContentOfFile(const std::string& path) override;

    // Adds the frames of sheet `name` (resolved under "res/" with the scene's device suffix,
    // "hd" without a scene).
    static void cashSheet(LHScene* scene, const std::string& name);
    // The same for many sheets, their images decoded in parallel.
    static void cashSheets(LHScene* scene, const std::vector<std::string>& names);
    // What Loading2 caches: its own sheet and the ones most terrain pieces use.
    static void cashLoading2Sheets(LHScene* scene);
    // Starts decoding the sheets the loading scene caches (or, withoutScenes, what
    // prepareWithoutScenes caches) ahead, with the suffix used without a scene.
    static void prefetchSheets(bool withoutScenes);
    // What both loading scenes prepare, at once, for a launch that skips them (--start): the
    // first-run defaults, every sheet they cache, the shared data and language, the sounds.
    static void prepareWithoutScenes();
    // Music and effects volumes from the stored settings.
    static void applyStoredVolumes();

    void goToMainMenu();
    void replaceScene();

protected:
    Loading() = default;

private:
    eng::Size winSize_;
    eng::Sprite* logo_ = nullptr;       // child of the scene
    eng::LayerColor* black_ = nullptr;  // child of the scene
};
