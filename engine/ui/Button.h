// Button: a widget with a normal, a pressed and a disabled image (files or cached frames),
// an optional title label, and an optional zoom while pressed. Touch is on from creation.
// The content size follows the normal image unless ignoreContentAdaptWithSize(false).
// Pressed: the pressed image when one was loaded, else the normal one; with the pressed
// action on, the shown image and the title scale to 1 + zoomScale over 0.05 s, and back
// to 1 on release. Disabled or not bright: the disabled image when loaded, else the normal.
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace eng {

class ClippingNode;
class Label;
class Sprite;

namespace ui {

class Button : public Widget {
public:
    static constexpr int kShineTag = 233;
    static constexpr float kZoomDuration = 0.05f;

    static Button* create();
    // Null when the normal image is missing (one log line); missing pressed or disabled
    // images only log.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    // Each returns false (and keeps the old image) when the image is missing.
    bool loadTextureNormal(const std::string& normal, TextureResType type = TextureResType::LOCAL);
    bool loadTexturePressed(const std::string& selected, TextureResType type = TextureResType::LOCAL);
    bool loadTextureDisabled(const std::string& disabled, TextureResType type = TextureResType::LOCAL);
    const std::string& getNormalFile() const { return normalFile_; }
    Size getNormalTextureSize() const;

    void setPressedActionEnabled(bool enabled) { pressedActionEnabled_ = enabled; }
    bool isPressedActionEnabled() const { return pressedActionEnabled_; }
    // Extra scale while pressed (0.1 = 110 %).
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }

    // --- Title (a TTF label centred on the button, made on first use) ---
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const { return titleColor_; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleFontName(const std::string& fontFile);
    const std::string& getTitleFontName() const { return titleFontName_; }
    // Replaces the title label (retained as a child); null removes it.
    void setTitleLabel(Label* label);
    Label* getTitleLabel() const { return titleRenderer_; }
    Label* getTitleRenderer() const { return titleRenderer_; }

    Sprite* getRendererNormal() const { return normalRenderer_; }
    Sprite* getRendererClicked() const { return clickedRenderer_; }
    Sprite* getRendererDisabled() const { return disabledRenderer_; }

    // The sweeping shine: a clipping node (tag 233, alpha threshold 0.8, z-order 200) at the
    // button's centre, stencilled by a sprite of the normal image, holding a "Shine3" sprite
    // that forever moves by (−2.5 × width, 0) over 0.2 s, waits 0.5 + 0.1 × random(0, 4) s and
    // jumps back. The wait is drawn once, when the shine is added. Does nothing when the
    // button already shines; returns the clipping node (null without a normal image).
    ClippingNode* addShine();

protected:
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;

private:
    void show(Sprite* sprite);
    void zoomTo(float scale, bool animated);
    Label* titleLabel();
    void updateContentSize();

    Sprite* normalRenderer_ = nullptr;    // children
    Sprite* clickedRenderer_ = nullptr;
    Sprite* disabledRenderer_ = nullptr;
    Label* titleRenderer_ = nullptr;
    bool pressedTextureLoaded_ = false;
    bool disabledTextureLoaded_ = false;
    bool pressedActionEnabled_ = false;
    float zoomScale_ = 0.1f;
    std::string normalFile_;
    TextureResType normalType_ = TextureResType::LOCAL;
    std::string titleFontName_;
    float titleFontSize_ = 14.0f;
    Color3B titleColor_;
};

}  // namespace ui
}  // namespace eng
