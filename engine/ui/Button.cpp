/*
 * Shows a button as three stacked sprites, one per press state, with a title above them and an
 * optional shine on top. Loading an image swaps the frame inside an existing sprite; for the
 * pressed and disabled images it also sets a flag, which the state handlers read to choose between
 * that sprite and the normal one. The handlers use show() for visibility and zoomTo() for scale.
 * Placement follows contentSize_, which a new normal image updates while ignoreSize_ is on. init()
 * must have made the sprites before an image is loaded.
 */
#include "engine/ui/Button.h"

#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Random.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"

namespace eng {
namespace ui {

namespace {
constexpr int kZoomActionTag = 0x200b;
}

Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType type) {
    Button* button = create();
    // Only the normal image is required: without it the new button is given up and left to the
    // autorelease pool.
    if (!button || !button->loadTextureNormal(normalImage, type)) return nullptr;
    if (!selectedImage.empty()) button->loadTexturePressed(selectedImage, type);
    if (!disableImage.empty()) button->loadTextureDisabled(disableImage, type);
    return button;
}

bool Button::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    normalRenderer_ = Sprite::create();
    clickedRenderer_ = Sprite::create();
    disabledRenderer_ = Sprite::create();
    if (!normalRenderer_ || !clickedRenderer_ || !disabledRenderer_) return false;
    // The images sit at z-order -2 and the title at -1, so the title draws over whichever image is
    // visible.
    addChild(normalRenderer_, -2);
    addChild(clickedRenderer_, -2);
    addChild(disabledRenderer_, -2);
    clickedRenderer_->setVisible(false);
    disabledRenderer_->setVisible(false);
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType type) {
    // The three loads are independent: when one fails, the others still run.
    loadTextureNormal(normal, type);
    loadTexturePressed(selected, type);
    loadTextureDisabled(disabled, type);
}

bool Button::loadTextureNormal(const std::string& normal, TextureResType type) {
    SpriteFrame* frame = loadFrame(normal, type);
    if (!frame) return false;
    normalRenderer_->setSpriteFrame(frame);
    normalFile_ = normal;
    normalType_ = type;
    updateContentSize();
    return true;
}

bool Button::loadTexturePressed(const std::string& selected, TextureResType type) {
    SpriteFrame* frame = loadFrame(selected, type);
    if (!frame) return false;
    clickedRenderer_->setSpriteFrame(frame);
    // Set before updatePressState(), because the pressed handler falls back to the normal sprite
    // while this is false.
    pressedTextureLoaded_ = true;
    updatePressState();
    return true;
}

bool Button::loadTextureDisabled(const std::string& disabled, TextureResType type) {
    SpriteFrame* frame = loadFrame(disabled, type);
    if (!frame) return false;
    disabledRenderer_->setSpriteFrame(frame);
    disabledTextureLoaded_ = true;
    updatePressState();
    return true;
}

Size Button::getNormalTextureSize() const { return normalRenderer_->getContentSize(); }

void Button::updateContentSize() {
    if (ignoreSize_) setContentSize(normalRenderer_->getContentSize());
    // Called here as well because with ignoreSize_ off no size is set above, and the children
    // still need centring.
    onSizeChanged();
}

void Button::onSizeChanged() {
    const Vec2 centre(contentSize_.width * 0.5f, contentSize_.height * 0.5f);
    // The title is null until one is first used, so null entries are skipped.
    for (Node* n : {static_cast<Node*>(normalRenderer_), static_cast<Node*>(clickedRenderer_),
                    static_cast<Node*>(disabledRenderer_), static_cast<Node*>(titleRenderer_)})
        if (n) n->setPosition(centre);
    if (Node* shine = getChildByTag(kShineTag)) shine->setPosition(centre);
}

void Button::show(Sprite* sprite) {
    normalRenderer_->setVisible(sprite == normalRenderer_);
    clickedRenderer_->setVisible(sprite == clickedRenderer_);
    disabledRenderer_->setVisible(sprite == disabledRenderer_);
}

void Button::zoomTo(float scale, bool animated) {
    for (Node* n : {static_cast<Node*>(normalRenderer_), static_cast<Node*>(clickedRenderer_),
                    static_cast<Node*>(titleRenderer_)}) {
        if (!n) continue;
        // A zoom still running from the previous state would fight the new one over the scale, so
        // it is stopped first. The tag leaves other actions on the node alone.
        n->stopActionByTag(kZoomActionTag);
        // A node already at the target needs no action. With zoomScale_ at 0.1, a press goes from
        // 1 to 1.1 and a release back to 1.
        if (!animated || n->getScaleX() == scale) {
            n->setScale(scale);
            continue;
        }
        Action* zoom = ScaleTo::create(kZoomDuration, scale);
        zoom->setTag(kZoomActionTag);
        n->runAction(zoom);
    }
}

void Button::onPressStateChangedToNormal() {
    show(normalRenderer_);
    // With the pressed action off, the scale is set to 1 at once, which also clears a zoom begun
    // before it was switched off.
    zoomTo(1.0f, pressedActionEnabled_);
}

void Button::onPressStateChangedToPressed() {
    show(pressedTextureLoaded_ ? clickedRenderer_ : normalRenderer_);
    if (pressedActionEnabled_) zoomTo(1.0f + zoomScale_, true);
}

void Button::onPressStateChangedToDisabled() {
    show(disabledTextureLoaded_ ? disabledRenderer_ : normalRenderer_);
    // Ends a press zoom without animation. The disabled sprite is not among the nodes zoomTo()
    // handles, so its scale is untouched.
    zoomTo(1.0f, false);
}

// --- Title ---

Label* Button::titleLabel() {
    // Made with the stored font name and size, then given the stored colour. If no label can be
    // made the result is null, and setTitleText() then does nothing.
    if (!titleRenderer_) {
        setTitleLabel(Label::createWithTTF("", titleFontName_, titleFontSize_));
        if (titleRenderer_) titleRenderer_->setTextColor(Color4B(titleColor_, 255));
    }
    return titleRenderer_;
}

void Button::setTitleLabel(Label* label) {
    if (label == titleRenderer_) return;
    if (titleRenderer_) removeChild(titleRenderer_, true);
    titleRenderer_ = label;
    if (!label) return;
    // A node can have only one parent, so the label leaves its old one first; passing false keeps
    // its running actions.
    if (label->getParent()) label->removeFromParentAndCleanup(false);
    addChild(label, -1);
    label->setPosition(contentSize_.width * 0.5f, contentSize_.height * 0.5f);
}

void Button::setTitleText(const std::string& text) {
    if (Label* label = titleLabel()) label->setString(text);
}

std::string Button::getTitleText() const { return titleRenderer_ ? titleRenderer_->getString() : std::string(); }

void Button::setTitleColor(const Color3B& color) {
    // Stored even without a label, so that titleLabel() can apply it later.
    titleColor_ = color;
    if (titleRenderer_) titleRenderer_->setTextColor(Color4B(color, 255));
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    if (titleRenderer_) titleRenderer_->setFontSize(size);
}

void Button::setTitleFontName(const std::string& fontFile) {
    titleFontName_ = fontFile;
    if (titleRenderer_) titleRenderer_->setFontFile(fontFile);
}

// --- Shine ---

ClippingNode* Button::addShine() {
    if (auto* existing = dynamic_cast<ClippingNode*>(getChildByTag(kShineTag))) return existing;
    // Without a texture there is no outline to cut the shine to, so the stencil stays null and
    // nothing is added.
    SpriteFrame* frame = normalRenderer_->getTexture() ? normalRenderer_->getSpriteFrame() : nullptr;
    Sprite* stencil = frame ? Sprite::createWithSpriteFrame(frame) : nullptr;
    Sprite* shine = Sprite::createWithSpriteFrameName("Shine3");
    if (!stencil || !shine) return nullptr;
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.8f);
    clip->setPosition(contentSize_.width * 0.5f, contentSize_.height * 0.5f);
    addChild(clip, 200, kShineTag);

    // Starts off the right edge so each sweep crosses the whole button.
    const float width = contentSize_.width;
    // Positions are relative to the clipping node at the button's centre. For a width of 100 the
    // button spans -50 to 50; the shine starts at 125, sweeps to -125, waits, then jumps back by
    // 250. The two moves cancel out, so repeats do not drift.
    shine->setPosition(1.25f * width, 0.0f);
    clip->addChild(shine);
    const int k = eng::random(0, 4);
    shine->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.2f, Vec2(-2.5f * width, 0.0f)),
                                                            DelayTime::create(0.5f + 0.1f * static_cast<float>(k)),
                                                            MoveBy::create(0.0f, Vec2(2.5f * width, 0.0f)))));
    return clip;
}

}  // namespace ui
}  // namespace eng
