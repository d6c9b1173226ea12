/*
 * Implements the touch, press-look and layout behaviour shared by the interface widgets. A
 * one-by-one listener forwards each touch phase to the virtual handlers, which first pass it up
 * through the widget ancestors, then update the highlight and finally call the user's callbacks.
 * An ancestor can take the touch over along the way by calling cancelTouchFromParent, which turns
 * the final report into CANCELED. Size and layout parameter changes are sent to the parent layout,
 * and loadFrame fetches images for subclasses.
 */
#include "engine/ui/Widget.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutParameter.h"
#include "engine/ui/ScrollView.h"

namespace eng {
namespace ui {

Widget* Widget::create() { return createAutoreleased<Widget>(); }

Widget::Widget() = default;

Widget::~Widget() {
    // The listener's lambdas hold a raw this, so it must leave the dispatcher before the widget is
    // gone.
    if (touchListener_) {
        if (EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->removeEventListener(touchListener_);
        touchListener_->release();
    }
    if (layoutParameter_) layoutParameter_->release();
}

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// --- Touch ---

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    if (enabled) {
        // Created on first use and kept when touch is turned off, so enabling again only has to
        // register it.
        if (!touchListener_) {
            touchListener_ = EventListenerTouchOneByOne::create();
            touchListener_->retain();
            touchListener_->setSwallowTouches(swallowTouches_);
            // Held for the whole call: subclasses keep working after the base handler, whose
            // callbacks may have removed the widget.
            touchListener_->onTouchBegan = [this](Touch* t, Event* e) {
                retain();
                const bool claimed = onTouchBegan(t, e);
                release();
                return claimed;
            };
            touchListener_->onTouchMoved = [this](Touch* t, Event* e) {
                retain();
                onTouchMoved(t, e);
                release();
            };
            touchListener_->onTouchEnded = [this](Touch* t, Event* e) {
                retain();
                onTouchEnded(t, e);
                release();
            };
            touchListener_->onTouchCancelled = [this](Touch* t, Event* e) {
                retain();
                onTouchCancelled(t, e);
                release();
            };
        }
        // The check prevents a second registration of the same listener.
        if (dispatcher && !touchListener_->isRegistered())
            dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
    } else if (touchListener_ && dispatcher) {
        dispatcher->removeEventListener(touchListener_);
        setHighlighted(false);  // no release will come to undo the pressed look
    }
}

void Widget::setSwallowTouches(bool swallow) {
    // Remembered as well as forwarded, because the listener may not exist until setTouchEnabled
    // creates it.
    swallowTouches_ = swallow;
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return swallowTouches_; }

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Written directly because updatePressState runs below anyway. Disabling in the middle of a
    // touch also makes its release report CANCELED.
    if (!enabled) highlighted_ = false;
    updatePressState();
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    updatePressState();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updatePressState();
}

void Widget::updatePressState() {
    // The disabled look wins over the highlight, so a widget that isn't bright doesn't look
    // pressed although it still takes touches.
    if (!enabled_ || !bright_)
        onPressStateChangedToDisabled();
    else if (highlighted_)
        onPressStateChangedToPressed();
    else
        onPressStateChangedToNormal();
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Converting the point, not the rectangle, keeps the test right for rotated or scaled widgets.
    const Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0.0f, 0.0f, contentSize_.width, contentSize_.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        // Nodes that aren't widgets, or don't clip, are passed over; one clipping ancestor that
        // misses the point is enough to refuse it.
        if (w && w->isClippingEnabledForHitTest() && !w->hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::isAncestorsVisible() const {
    // Starts at the widget itself, unlike isAncestorsEnabled, which starts at the parent because
    // onTouchBegan checks enabled_ separately.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Widget::isAncestorsEnabled() const {
    for (const Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<const Widget*>(n);
        if (w && !w->isEnabled()) return false;
    }
    return true;
}

Widget* Widget::getWidgetParent() const { return dynamic_cast<Widget*>(getParent()); }

void Widget::propagateTouchEvent(TouchEventType event, Touch* touch) {
    if (!propagateTouchEvents_) return;
    // The nearest widget ancestor; it passes the phase on in its own intercept.
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) {
            w->retain();  // its listeners may remove it
            w->interceptTouchEvent(event, this, touch);
            w->release();
            return;
        }
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    // Plain widgets pass the phase on to their own ancestors.
    if (!propagateTouchEvents_) return;
    // The original sender is handed on unchanged, so a distant ancestor still knows which widget
    // took the touch. The climb ends at the first widget with propagation off, which itself still
    // receives the phase.
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) {
            w->retain();
            w->interceptTouchEvent(event, sender, touch);
            w->release();
            return;
        }
}

void Widget::cancelTouchFromParent() {
    // Stays set until the touch ends, so later moves in the base handler can't bring the highlight
    // back.
    cancelledByParent_ = true;
    setHighlighted(false);
}

bool Widget::onTouchBegan(Touch* touch, Event* /*event*/) {
    // Returning false leaves the touch unclaimed, free for listeners further back.
    if (!touchEnabled_ || !enabled_ || !isAncestorsVisible() || !isAncestorsEnabled()) return false;
    touchBeganPosition_ = touch->getLocation();
    if (!hitTest(touchBeganPosition_) || !isClippingParentContainsPoint(touchBeganPosition_)) return false;
    // Cleared before the phase is propagated, since an ancestor may take the touch over during
    // BEGAN and that must not be erased.
    cancelledByParent_ = false;
    setHighlighted(true);
    retain();  // callbacks may remove the widget
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    pushDownEvent();
    release();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*event*/) {
    touchMovePosition_ = touch->getLocation();
    retain();
    propagateTouchEvent(TouchEventType::MOVED, touch);
    // Evaluated after propagation, so a takeover in this very move already counts. Otherwise the
    // highlight follows the finger: off when it leaves the widget, on again when it returns.
    if (!cancelledByParent_) setHighlighted(hitTest(touchMovePosition_) && isClippingParentContainsPoint(touchMovePosition_));
    moveEvent();
    release();
}

void Widget::onTouchEnded(Touch* touch, Event* /*event*/) {
    touchEndPosition_ = touch->getLocation();
    retain();
    propagateTouchEvent(TouchEventType::ENDED, touch);
    // Read after propagation, to include a last-moment takeover, and before setHighlighted clears
    // the flag. Pressing, sliding off and releasing gives CANCELED; sliding back on before the
    // release gives ENDED.
    const bool over = highlighted_ && !cancelledByParent_ && enabled_;
    setHighlighted(false);
    // Touch state is reset before the callbacks run, so they see a widget that is no longer
    // pressed.
    cancelledByParent_ = false;
    if (over)
        releaseUpEvent();
    else
        cancelUpEvent();
    release();
}

void Widget::onTouchCancelled(Touch* touch, Event* /*event*/) {
    touchEndPosition_ = touch->getLocation();
    retain();
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    setHighlighted(false);
    cancelledByParent_ = false;
    // A cancelled touch never counts as a tap, even when the finger is still over the widget.
    cancelUpEvent();
    release();
}

void Widget::pushDownEvent() {
    if (touchCallback_) touchCallback_(this, TouchEventType::BEGAN);
}

void Widget::moveEvent() {
    if (touchCallback_) touchCallback_(this, TouchEventType::MOVED);
}

void Widget::releaseUpEvent() {
    if (touchCallback_) touchCallback_(this, TouchEventType::ENDED);
    // Runs second, so a touch listener has handled ENDED before the click arrives.
    if (clickCallback_) clickCallback_(this);
}

void Widget::cancelUpEvent() {
    if (touchCallback_) touchCallback_(this, TouchEventType::CANCELED);
}

// --- Layout ---

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    // Setting the same object again does nothing, not even a new layout request.
    if (parameter == layoutParameter_) return;
    if (parameter) parameter->retain();
    if (layoutParameter_) layoutParameter_->release();
    layoutParameter_ = parameter;
    requestParentLayout();
}

void Widget::setContentSize(const Size& size) {
    // Compared before the base call stores the new size; afterwards the two would match.
    const bool changed = size != contentSize_;
    Node::setContentSize(size);
    if (changed) {
        // The widget arranges its own content first, then its parent is asked to lay out. Setting
        // an equal size triggers neither, which also stops a repeat call from looping.
        onSizeChanged();
        requestParentLayout();
    }
}

void Widget::ignoreContentAdaptWithSize(bool ignore) { ignoreSize_ = ignore; }

void Widget::requestParentLayout() {
    auto* layout = dynamic_cast<Layout*>(getParent());
    // No parent, or one that isn't a Layout, means there is nobody to notify.
    if (!layout) return;
    layout->requestDoLayout();
    // A list's items sit on its inner container, but the list lays them out.
    if (auto* view = dynamic_cast<ScrollView*>(layout->getParent()); view && view->getInnerContainer() == layout)
        view->requestDoLayout();
}

SpriteFrame* Widget::loadFrame(const std::string& name, TextureResType type) {
    // An empty name means no image and skips both caches.
    if (name.empty()) return nullptr;
    if (type == TextureResType::PLIST) return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    if (!texture) return nullptr;
    // The rectangle starts at the origin and spans the full pixel size, so the frame covers the
    // whole image.
    return SpriteFrame::createWithTexture(texture, Rect(Vec2(), texture->getContentSizeInPixels()));
}

}  // namespace ui
}  // namespace eng
