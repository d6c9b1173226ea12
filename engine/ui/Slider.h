// Slider: a horizontal bar with a progress bar filling it from the left and a thumb at the
// current value. Touching the bar (or the thumb) sets the value from the touch's x and
// dragging follows it; values are clamped to the ends. Touch is on from creation.
//
// The value is a percent 0 … maxPercent (100 by default), or, for callers that think in
// another range, a value between setMinimumValue and setMaximumValue that maps linearly
// onto it. ON_PERCENTAGE_CHANGED (alias VALUE_CHANGED) is sent for every change made by
// touch, not for changes made in code.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace eng {

class Sprite;

namespace ui {

class Slider : public Widget {
public:
    enum class EventType {
        ON_PERCENTAGE_CHANGED,
        ON_SLIDEBALL_DOWN,
        ON_SLIDEBALL_UP,
        ON_SLIDEBALL_CANCEL,
        VALUE_CHANGED = ON_PERCENTAGE_CHANGED,
    };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;

    static Slider* create();
    // Bar, progress bar and thumb images; null when the bar is missing (one log line).
    static Slider* create(const std::string& bar, const std::string& progressBar, const std::string& thumb,
                          TextureResType type = TextureResType::LOCAL);
    bool init() override;

    bool loadBarTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool loadProgressBarTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool loadSlidBallTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool loadSlidBallTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool loadSlidBallTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);

    // Clamped to 0 … maxPercent.
    void setPercent(int percent);
    int getPercent() const { return static_cast<int>(percent_ + 0.5f); }
    void setMaxPercent(int maxPercent);
    int getMaxPercent() const { return maxPercent_; }

    // The value range; the value maps onto the percent.
    void setMinimumValue(float value);
    void setMaximumValue(float value);
    float getMinimumValue() const { return minimumValue_; }
    float getMaximumValue() const { return maximumValue_; }
    // Clamped to the range.
    void setValue(float value);
    float getValue() const;

    void addEventListener(const ccSliderCallback& callback) { sliderCallback_ = callback; }

    // The thumb's node (scale it to make the thumb bigger); the images are its children.
    Node* getSlidBallRenderer() const { return slidBall_; }
    Sprite* getSlidBallNormalRenderer() const { return ballNormal_; }
    Sprite* getBarRenderer() const { return bar_; }
    Sprite* getProgressBarRenderer() const { return progressBar_; }

    // Bar rectangle or the thumb.
    bool hitTest(const Vec2& worldPoint) const override;

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;

private:
    void setPercentFromTouch(const Vec2& worldPoint);
    void updateVisuals();
    void send(EventType type);

    Sprite* bar_ = nullptr;  // children
    Sprite* progressBar_ = nullptr;
    Node* slidBall_ = nullptr;
    Sprite* ballNormal_ = nullptr;
    Sprite* ballPressed_ = nullptr;
    Sprite* ballDisabled_ = nullptr;
    bool ballPressedLoaded_ = false;
    bool ballDisabledLoaded_ = false;
    Rect progressFullRect_;  // the progress image's texture rectangle, points
    bool progressRotated_ = false;
    float percent_ = 0.0f;
    int maxPercent_ = 100;
    float minimumValue_ = 0.0f;
    float maximumValue_ = 100.0f;
    ccSliderCallback sliderCallback_;
};

}  // namespace ui
}  // namespace eng
