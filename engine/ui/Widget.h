// Widget: base of the interface widgets. A widget is a node that takes touches through the
// engine's event dispatcher (a one-by-one listener bound to the widget, so front-most first)
// and reports them as touch event types to its listeners. The hit area is the content
// rectangle (0, 0)-(width, height) in the widget's own space, tested in world space; a
// clipping ancestor (a Layout with clipping on) must also contain the point.
//
// Touch phases are passed up to ancestor widgets (interceptTouchEvent) so that a scroll view
// can take over a drag that began on one of its buttons: the button then reports CANCELED
// instead of ENDED.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace eng {

class Event;
class EventListenerTouchOneByOne;
class SpriteFrame;
class Touch;

namespace ui {

class LayoutParameter;

enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
// Where an image comes from: an image file, or a frame of the sprite-frame cache.
enum class TextureResType { LOCAL, PLIST };

class Widget : public Node {
public:
    using TouchEventType = ui::TouchEventType;
    using TextureResType = ui::TextureResType;
    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;

    static Widget* create();
    Widget();
    ~Widget() override;
    bool init() override;

    // --- Touch ---
    // Registers (or pauses) the widget's touch listener. Off by default for the base and
    // layouts, on for buttons, sliders and scroll views.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A claimed touch goes to no listener behind this widget (on by default).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    // Pass touch phases to ancestor widgets (on by default).
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouchEvents_; }

    // Replaces the listener (one at a time). Called with BEGAN, MOVED, then ENDED when the touch
    // is released over the widget, CANCELED otherwise.
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { touchCallback_ = callback; }
    // Called after ENDED (a completed tap).
    void addClickEventListener(const ccWidgetClickCallback& callback) { clickCallback_ = callback; }

    // A disabled widget takes no touches (they pass to what lies behind it) and shows its
    // disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Bright: normal look; not bright: the disabled look, while still taking touches.
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    // Pressed look; set while a touch is held over the widget.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    // World point inside the content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // No clipping ancestor cuts the point off.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;

    // Where the current or last touch began, moved and ended (world points).
    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition_; }

    // A parent took the current touch over: the widget leaves its pressed look and will
    // report CANCELED at release.
    virtual void cancelTouchFromParent();

    // Called on ancestor widgets for every phase of a touch one of their descendants took.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    // --- Layout ---
    // Retained; null clears. Read by layouts and list views.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const { return layoutParameter_; }
    // The nearest ancestor that is a widget, or null.
    Widget* getWidgetParent() const;

    // Content size changes tell the parent layout to lay out again.
    void setContentSize(const Size& size) override;
    // Whether the widget follows its image's size (true) or keeps the size set (false).
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }

    bool isAncestorsVisible() const;
    bool isAncestorsEnabled() const;

protected:
    // The listener's callbacks; subclasses extend them.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Look changes.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void onSizeChanged() {}
    // Layouts clip their children.
    virtual bool isClippingEnabledForHitTest() const { return false; }

    void propagateTouchEvent(TouchEventType event, Touch* touch);
    void pushDownEvent();
    void moveEvent();
    void releaseUpEvent();
    void cancelUpEvent();
    void updatePressState();
    void requestParentLayout();
    // An image file (whole image) or a cached frame; null, after one log line, when missing.
    static SpriteFrame* loadFrame(const std::string& name, TextureResType type);

    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool touchEnabled_ = false;
    bool propagateTouchEvents_ = true;
    bool swallowTouches_ = true;
    bool ignoreSize_ = false;
    bool cancelledByParent_ = false;
    Vec2 touchBeganPosition_;
    Vec2 touchMovePosition_;
    Vec2 touchEndPosition_;
    EventListenerTouchOneByOne* touchListener_ = nullptr;  // retained
    LayoutParameter* layoutParameter_ = nullptr;            // retained
    ccWidgetTouchCallback touchCallback_;
    ccWidgetClickCallback clickCallback_;
};

}  // namespace ui
}  // namespace eng
