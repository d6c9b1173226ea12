/*
 * Draws a slider from a bar image, a cropped progress image and a thumb node holding one image per
 * press state, and turns touch positions into a stored percent. The setters and the touch handlers
 * write percent_ and then call updateVisuals, which derives the thumb position and the crop from
 * it; only the touch path notifies the slider callback. In each touch phase the Widget handler
 * runs first, then the slider adds its own event or percent update. init has to build the child
 * nodes before images are loaded or a percent is set, because those methods use them unchecked.
 */
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/events/Touch.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"

namespace eng {
namespace ui {

Slider* Slider::create() { return createAutoreleased<Slider>(); }

Slider* Slider::create(const std::string& bar, const std::string& progressBar, const std::string& thumb,
                       TextureResType type) {
    Slider* slider = create();
    // Only the bar is required: a progress or thumb image that fails to load leaves that part
    // empty and the slider is still returned.
    if (!slider || !slider->loadBarTexture(bar, type)) return nullptr;
    slider->loadProgressBarTexture(progressBar, type);
    slider->loadSlidBallTextures(thumb, "", "", type);
    return slider;
}

bool Slider::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    bar_ = Sprite::create();
    progressBar_ = Sprite::create();
    slidBall_ = Node::create();
    ballNormal_ = Sprite::create();
    ballPressed_ = Sprite::create();
    ballDisabled_ = Sprite::create();
    if (!bar_ || !progressBar_ || !slidBall_ || !ballNormal_ || !ballPressed_ || !ballDisabled_) return false;
    // Anchored at its left edge, so narrowing the image in updateVisuals moves only its right
    // edge.
    progressBar_->setAnchorPoint(Vec2(0.0f, 0.5f));
    slidBall_->setCascadeColorEnabled(true);
    slidBall_->setCascadeOpacityEnabled(true);
    // Negative orders stack bar, progress and thumb in that sequence, all below children added at
    // order 0.
    addChild(bar_, -3);
    addChild(progressBar_, -2);
    addChild(slidBall_, -1);
    slidBall_->addChild(ballNormal_);
    slidBall_->addChild(ballPressed_);
    slidBall_->addChild(ballDisabled_);
    ballPressed_->setVisible(false);
    ballDisabled_->setVisible(false);
    setTouchEnabled(true);
    return true;
}

bool Slider::loadBarTexture(const std::string& file, TextureResType type) {
    SpriteFrame* frame = loadFrame(file, type);
    if (!frame) return false;
    bar_->setSpriteFrame(frame);
    // Widget::setContentSize calls onSizeChanged only when the size really changes, so the call
    // below covers a kept size or a new image of equal size.
    if (ignoreSize_) setContentSize(bar_->getContentSize());
    onSizeChanged();
    return true;
}

bool Slider::loadProgressBarTexture(const std::string& file, TextureResType type) {
    SpriteFrame* frame = loadFrame(file, type);
    if (!frame) return false;
    progressBar_->setSpriteFrame(frame);
    // Saved straight after the frame is set, while the sprite still shows the whole image;
    // updateVisuals later shrinks the sprite's own rectangle, so the full one can't be read back
    // from it.
    progressFullRect_ = progressBar_->getTextureRect();
    progressRotated_ = progressBar_->isTextureRectRotated();
    onSizeChanged();
    return true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureResType type) {
    loadSlidBallTextureNormal(normal, type);
    if (!pressed.empty()) loadSlidBallTexturePressed(pressed, type);
    if (!disabled.empty()) loadSlidBallTextureDisabled(disabled, type);
}

bool Slider::loadSlidBallTextureNormal(const std::string& file, TextureResType type) {
    SpriteFrame* frame = loadFrame(file, type);
    if (!frame) return false;
    ballNormal_->setSpriteFrame(frame);
    return true;
}

bool Slider::loadSlidBallTexturePressed(const std::string& file, TextureResType type) {
    SpriteFrame* frame = loadFrame(file, type);
    if (!frame) return false;
    ballPressed_->setSpriteFrame(frame);
    ballPressedLoaded_ = true;
    return true;
}

bool Slider::loadSlidBallTextureDisabled(const std::string& file, TextureResType type) {
    SpriteFrame* frame = loadFrame(file, type);
    if (!frame) return false;
    ballDisabled_->setSpriteFrame(frame);
    ballDisabledLoaded_ = true;
    return true;
}

void Slider::setPercent(int percent) {
    // percent_ is a float so that touches and setValue keep fractions, which getPercent rounds:
    // 37.6 reads as 38.
    percent_ = static_cast<float>(std::clamp(percent, 0, maxPercent_));
    updateVisuals();
}

void Slider::setMaxPercent(int maxPercent) {
    // At least 1, because updateVisuals and getValue divide by it. The percent itself is kept, not
    // its ratio: 40 of 100 becomes 40 of 200, and the thumb moves from 0.4 to 0.2 of the width.
    maxPercent_ = std::max(1, maxPercent);
    percent_ = std::min(percent_, static_cast<float>(maxPercent_));
    updateVisuals();
}

void Slider::setMinimumValue(float value) {
    minimumValue_ = value;
    // Pushes the other end along so that minimum never exceeds maximum, which std::clamp in
    // setValue requires. percent_ stays, so getValue shifts with the range.
    if (maximumValue_ < value) maximumValue_ = value;
}

void Slider::setMaximumValue(float value) {
    maximumValue_ = value;
    if (minimumValue_ > value) minimumValue_ = value;
}

void Slider::setValue(float value) {
    const float range = maximumValue_ - minimumValue_;
    // With a range of 10 to 30, the value 15 gives t = 5 / 20 = 0.25, stored as percent 25 of 100.
    // An empty range gives 0 instead of dividing by zero.
    const float t = range > 0.0f ? (std::clamp(value, minimumValue_, maximumValue_) - minimumValue_) / range : 0.0f;
    percent_ = t * static_cast<float>(maxPercent_);
    updateVisuals();
}

float Slider::getValue() const {
    // Inverse of setValue: 10 + 20 * 25 / 100 = 15.
    return minimumValue_ + (maximumValue_ - minimumValue_) * percent_ / static_cast<float>(maxPercent_);
}

void Slider::onSizeChanged() {
    const float midY = contentSize_.height * 0.5f;
    bar_->setPosition(contentSize_.width * 0.5f, midY);
    // Centres the full progress image on the bar by its left edge: a bar 200 wide and an image 180
    // wide give x = 10.
    progressBar_->setPosition((contentSize_.width - progressFullRect_.size.width) * 0.5f, midY);
    updateVisuals();
}

void Slider::updateVisuals() {
    const float t = percent_ / static_cast<float>(maxPercent_);
    // The thumb travels the whole content width: at 25 of 100 on a width of 200 it sits at x = 50.
    slidBall_->setPosition(contentSize_.width * t, contentSize_.height * 0.5f);
    // No progress image has been loaded yet, so there is nothing to crop.
    if (progressFullRect_.size.width <= 0.0f) return;
    // Show the left part of the progress image; a rotated frame's displayed width runs
    // down its texels, which the sprite's rectangle already accounts for.
    const Size shown(progressFullRect_.size.width * t, progressFullRect_.size.height);
    // At zero the sprite is hidden rather than given an empty rectangle; the next positive percent
    // shows it again.
    if (shown.width <= 0.0f) {
        progressBar_->setVisible(false);
        return;
    }
    progressBar_->setVisible(true);
    progressBar_->setTextureRect(Rect(progressFullRect_.origin, shown), progressRotated_, shown);
}

bool Slider::hitTest(const Vec2& worldPoint) const {
    if (Widget::hitTest(worldPoint)) return true;
    // Tested in the thumb image's own space, so a thumb that overhangs the bar or has been scaled
    // can still be grabbed. The normal image's box counts in every press state.
    const Vec2 p = ballNormal_->convertToNodeSpace(worldPoint);
    const Size s = ballNormal_->getContentSize();
    return Rect(0.0f, 0.0f, s.width, s.height).containsPoint(p);
}

void Slider::setPercentFromTouch(const Vec2& worldPoint) {
    const float x = convertToNodeSpace(worldPoint).x;
    const float width = contentSize_.width;
    // On a width of 200, x = 50 gives 0.25 and x = -20 clamps to 0.
    const float t = width > 0.0f ? std::clamp(x / width, 0.0f, 1.0f) : 0.0f;
    const float percent = t * static_cast<float>(maxPercent_);
    // Holding still, or dragging on past an end, sends no repeated event.
    if (percent == percent_) return;
    percent_ = percent;
    updateVisuals();
    send(EventType::ON_PERCENTAGE_CHANGED);
}

void Slider::send(EventType type) {
    if (!sliderCallback_) return;
    // The callback may drop the last other reference to the slider; this one keeps it alive until
    // the call returns.
    retain();
    sliderCallback_(this, type);
    release();
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    if (!Widget::onTouchBegan(touch, event)) return false;
    // Sent before the percent is updated, so a listener hears the press first and still reads the
    // old value.
    send(EventType::ON_SLIDEBALL_DOWN);
    setPercentFromTouch(touch->getLocation());
    return true;
}

void Slider::onTouchMoved(Touch* touch, Event* event) {
    Widget::onTouchMoved(touch, event);
    // Keeps following the finger off the bar; the value clamps at the ends.
    setHighlighted(true);
    setPercentFromTouch(touch->getLocation());
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
    Widget::onTouchEnded(touch, event);
    // Sent for every release, whether the base handler reported ENDED or CANCELED.
    send(EventType::ON_SLIDEBALL_UP);
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
    Widget::onTouchCancelled(touch, event);
    send(EventType::ON_SLIDEBALL_CANCEL);
}

void Slider::onPressStateChangedToNormal() {
    ballNormal_->setVisible(true);
    ballPressed_->setVisible(false);
    ballDisabled_->setVisible(false);
}

void Slider::onPressStateChangedToPressed() {
    // Without a pressed image the normal one stays up, so the thumb doesn't vanish; the disabled
    // state falls back the same way.
    ballNormal_->setVisible(!ballPressedLoaded_);
    ballPressed_->setVisible(ballPressedLoaded_);
    ballDisabled_->setVisible(false);
}

void Slider::onPressStateChangedToDisabled() {
    ballNormal_->setVisible(!ballDisabledLoaded_);
    ballPressed_->setVisible(false);
    ballDisabled_->setVisible(ballDisabledLoaded_);
}

}  // namespace ui
}  // namespace eng
