/*
 * Fills the sprite-frame cache and runs the timed logo screen. Setting up the scene loads the
 * level file, caches the launch sheets and starts a 2 second wait; goToMainMenu then fades the
 * cover and the logo, and replaceScene loads the shared data and brings in Loading2.
 * prepareWithoutScenes does the loading work in one call for a launch that shows neither scene.
 * Sheet names pass through sheetPaths, so a prefetch and the later load build their paths the same
 * way.
 */
#include "game/app/Loading.h"

#include <iterator>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/app/Loading2.h"
#include "game/app/SonoAudioEngine.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHUtils.h"

Loading* Loading::createScene() {
    Loading* scene = new Loading();
    if (scene->initWithContentOfFile(kLevelFile)) {
        scene->autorelease();
        return scene;
    }
    // A failed scene was never autoreleased, so its creation reference is dropped here.
    scene->release();
    return nullptr;
}

namespace {

const char* const kSheets[] = {"SpriteSheet1.plist",  "SpriteSheet2.plist",  "SpriteSheet3.plist", "SpriteSheet4.plist",
                               "SpriteSheet5.plist",  "SpriteSheet6.plist",  "SpriteSheet7.plist", "SpriteSheet8.plist",
                               "SpriteSheet12.plist", "SpriteSheet13.plist", "SpriteSheet16.plist"};

// Loading2's, and the terrain pieces' own: nearly every piece uses SpriteSheet10, 14 and 15,
// so the first pieces of a run would otherwise decode them one at a time while it is built.
const char* const kLoading2Sheets[] = {"SpriteSheet9.plist", "SpriteSheet10.plist", "SpriteSheet14.plist",
                                       "SpriteSheet15.plist"};

// Gives 11 sheets for the loading scene, or 15 when Loading2's four have to be loaded as well.
std::vector<std::string> launchSheets(bool withoutScenes) {
    std::vector<std::string> sheets(std::begin(kSheets), std::end(kSheets));
    if (withoutScenes) sheets.insert(sheets.end(), std::begin(kLoading2Sheets), std::end(kLoading2Sheets));
    return sheets;
}

std::vector<std::string> sheetPaths(LHScene* scene, const std::vector<std::string>& names) {
    // Prefetching has no scene and so uses "hd"; its work is of use to a scene whose own suffix
    // gives the same paths.
    const std::string suffix = scene ? scene->getSpriteSuffix() : std::string("hd");
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(LHUtils::getImagePathWithFilename(name, "res/", suffix));
    return paths;
}

}  // namespace

void Loading::prefetchSheets(bool withoutScenes) {
    eng::SpriteFrameCache::getInstance()->prefetchTextures(sheetPaths(nullptr, launchSheets(withoutScenes)));
}

void Loading::prepareWithoutScenes() {
    // The defaults come first, so that on a first run the volumes read next are the ones just
    // stored.
    PlayerProgress::writeFirstRunDefaults();
    applyStoredVolumes();
    cashSheets(nullptr, launchSheets(true));
    DataShared::getInstance()->load();
    SonoAudioEngine::getInstance()->preload();
}

void Loading::cashSheet(LHScene* scene, const std::string& name) { cashSheets(scene, {name}); }

void Loading::cashLoading2Sheets(LHScene* scene) {
    cashSheets(scene, std::vector<std::string>(std::begin(kLoading2Sheets), std::end(kLoading2Sheets)));
}

void Loading::cashSheets(LHScene* scene, const std::vector<std::string>& names) {
    // The sheets are most of a launch: decoded together.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFiles(sheetPaths(scene, names));
}

void Loading::applyStoredVolumes() {
    SonoAudioEngine::getInstance()->setMusicVolume(PlayerProgress::musicVolume());
    SonoAudioEngine::getInstance()->setEffectsVolume(PlayerProgress::effectsVolume());
}

bool Loading::initWithContentOfFile(const std::string& path) {
    // The result is only returned at the end: the rest is set up even when loading failed, and
    // createScene then releases the scene.
    const bool loaded = LHScene::initWithContentOfFile(path);
    if (eng::Node* shape = getChildNodeWithName("UntitledTexturedShape")) shape->removeFromParent();
    const eng::Size size = getContentSize();
    // The layers stack by z-order: white at 3, black at 5, the logo at 6. Fading the black one
    // later uncovers the white.
    addChild(eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), size.width, size.height), 3);
    black_ = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), size.width, size.height);
    addChild(black_, 5);
    applyStoredVolumes();
    // Must come before the logo is made, because the logo is looked up by its frame name in this
    // cache.
    cashSheets(this, launchSheets(false));
    // Both first-run blocks, each under its own flag (the volumes go with the first).
    if (PlayerProgress::writeFirstRunDefaults()) applyStoredVolumes();
    winSize_ = size;
    logo_ = eng::Sprite::createWithSpriteFrameName("Logo2");
    // An empty sprite stands in for a missing frame, so the later uses of logo_ need no null
    // check.
    if (!logo_) logo_ = eng::Sprite::create();
    logo_->setPosition(winSize_.width * 0.5f, winSize_.height * 0.5f);
    addChild(logo_, 6);
    logo_->setOpacity(0);
    logo_->runAction(eng::FadeTo::create(0.5f, 255));
    // The logo's 0.5 second fade-in runs inside this 2 second wait; with the 0.5 second fade-out
    // the scene lasts about 2.5 seconds.
    runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::CallFunc::create([this] { goToMainMenu(); })));
    return loaded;
}

void Loading::goToMainMenu() {
    // Both fades take 0.5 seconds, so cover and logo vanish together. Only the logo's sequence
    // carries the callback, so replaceScene runs once.
    black_->runAction(eng::FadeTo::create(0.5f, 0));
    logo_->runAction(eng::Sequence::create(eng::FadeOut::create(0.5f), eng::CallFunc::create([this] { replaceScene(); })));
}

void Loading::replaceScene() {
    DataShared::getInstance()->load();
    // If Loading2 cannot be made, this scene stays on screen.
    if (Loading2* next = Loading2::createScene()) eng::Director::getInstance()->replaceScene(next);
    cashSheet(this, "SpriteSheet6.plist");
}
