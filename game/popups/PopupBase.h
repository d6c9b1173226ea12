// PopupBase: what every popup of the game shares. A popup is a plain node that is never added
// to the scene graph: it loads its ".lhasset" piece onto the host scene's UI node (z-order 31)
// over a tinted full-screen layer (z-order 30), swallows touches, keeps the host covered while
// it is open, slides its "Banner" in from the right and out to the left, and removes its nodes
// and listeners when it closes.
//
// Lifetime: the loaded asset holds the popup (its user object), so an opener keeps no pointer
// and the popup goes with its nodes, also when the host scene is destroyed while it is open.
// Several popups may be open on one host (a shop over the game-over popup): the host stays
// covered until the last of them has closed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/events/EventKeyboard.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

class LHAsset;
class LHScene;
namespace eng {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Label;
class LayerColor;
class Touch;
namespace ui {
class Button;
}
}  // namespace eng

class PopupBase : public eng::Node {
public:
    static constexpr int kDimZOrder = 30;
    static constexpr int kAssetZOrder = 31;
    static constexpr float kEnterSoundDelay = 0.3f;
    static constexpr float kSlideDelay = 0.2f;
    static constexpr float kSlideTime = 0.3f;
    static constexpr float kDimFadeTime = 0.3f;
    static constexpr float kCloseFadeTime = 0.5f;
    static constexpr float kCloseDelay = 0.5f;

    struct Look {
        std::string assetName;  // "ShopS"
        std::string assetFile;  // "ShopS.lhasset"
        eng::Color3B dimColor{0, 52, 113};
        uint8_t dimStartOpacity = 178;
        uint8_t dimOpacity = 150;  // faded to after kSlideDelay
        // A touch that ends outside the banner closes the popup (the shop only tests it).
        bool closeOnOutsideTouch = true;
    };

    ~PopupBase() override;

    // The button guard: only a touch-ended event while the popup is not busy gets through; it
    // clicks ("sounds/Click.caf") and asks for a light haptic tap.
    bool setSoundsButton(eng::ui::TouchEventType type);
    void enterSound();
    // Starts the slide-out (busy from here on); endChild follows kCloseDelay later.
    virtual void closeLayer();
    // Removes the dim layer, the asset and its listeners and uncovers the host; runs once.
    void endChild();
    // Back key: anything but Home starts closing (again, when already closing).
    virtual void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event);

    bool isBusy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }
    bool isClosed() const { return closed_; }
    LHScene* getHost() const { return scene_; }
    LHAsset* getPopupAsset() const { return popupAsset_; }
    eng::Node* getBanner() const { return banner_; }
    eng::LayerColor* getDimLayer() const { return dimLayer_; }
    const eng::Size& getWinSize() const { return winSize_; }

    // The popups open now, oldest first (the last one is on top).
    static const std::vector<PopupBase*>& openPopups();
    // The popup on top of host, or null.
    static PopupBase* topPopupOn(LHScene* host);

    // --- Helpers for the popups' contents ---
    // The level child `name` of parent made a button whose handler runs after the guard;
    // null (logged) when there is no such sprite.
    eng::ui::Button* bindButton(eng::Node* parent, const std::string& name, std::function<void(eng::ui::Button*)> action);
    // Adds the guard to a button made in code.
    void guardButton(eng::ui::Button* button, std::function<void(eng::ui::Button*)> action);
    // A label in the current language's font, white unless given, with an outline of width 3.
    static eng::Label* languageLabel(const std::string& text, float size, const eng::Color4B& outline,
                                     const eng::Color3B& color = eng::Color3B(255, 255, 255));
    // The current language's text of key.
    static std::string text(const std::string& key);
    // A label of `content` in the language's font, a share of the sized node `place`'s height,
    // centred on it and shrunk to its width when wider.
    static eng::Label* fitLabel(eng::Node* place, const std::string& content, float heightShare);
    // The language's text of key centred on the banner's child holder, height a share of its
    // box; long translations shrink to its width. Nothing when there is no such child.
    void caption(const char* holder, const std::string& key, float height);
    // The title in the banner's "Title" and the captions of its "Music" and "Audio" sliders.
    void captionSliders(const std::string& titleKey);

protected:
    PopupBase() = default;
    // Builds the shared part; false (nothing is left on the host) when the asset or its
    // "Banner" cannot be loaded.
    bool initPopup(LHScene* host, const Look& look);
    // The standard slide-out: busy, banner to (−1.4 W, 0), dim to 0, endChild after 0.5 s.
    void slideOut();
    // Called once the nodes are gone; the popup may still be alive.
    virtual void onClosed() {}

private:
    void onTouchEnded(eng::Touch* touch);
    void updateHostCover();

    LHScene* scene_ = nullptr;
    LHAsset* popupAsset_ = nullptr;  // held by the host's UI node; it holds us
    eng::LayerColor* dimLayer_ = nullptr;
    eng::Node* banner_ = nullptr;
    eng::EventListenerTouchOneByOne* touchListener_ = nullptr;
    eng::EventListenerKeyboard* keyListener_ = nullptr;
    eng::Size winSize_;
    bool closeOnOutsideTouch_ = true;
    bool busy_ = false;
    bool open_ = false;
    bool closed_ = false;
};
