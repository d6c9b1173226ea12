// ScrollView: a clipping layout whose children live on an inner container that the finger
// drags along the view's direction. Released with speed, the container keeps going and
// slows down (inertia); dragged or thrown past an edge, it gives way at half the finger's
// speed and springs back inside (bounce). Without bounce it stops at the edges. It can be
// scrolled (animated) or jumped to its ends, to percentages and to positions.
//
// Touches that begin on a child widget reach the view through interceptTouchEvent: once the
// finger has moved more than kDragThreshold along the view's direction the view takes the
// touch over and the child reports CANCELED at release. Nested views: the outer view gets
// the first chance on every move; a view already dragging keeps the touch.
//
// The container's position is its bottom-left corner in the view's space; its size is at
// least the view's. Anchor (0, 0) by default. Units are points and seconds.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/Layout.h"

namespace eng {

class LayerColor;

namespace ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    // Numbered as the game reads them (CONTAINER_MOVED is 9).
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        CONTAINER_MOVED,
        SCROLLING_BEGAN,
        SCROLLING_ENDED,
        AUTOSCROLL_ENDED,
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    static constexpr float kDragThreshold = 7.0f;       // points
    static constexpr float kBounceBackDuration = 0.3f;  // seconds
    static constexpr float kInertiaDamping = 4.0f;      // 1/s: speed falls by e every 0.25 s
    static constexpr float kInertiaMinSpeed = 20.0f;    // points/s

    static ScrollView* create();
    ~ScrollView() override;
    bool init() override;
    void onEnter() override;

    void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }

    Layout* getInnerContainer() const { return innerContainer_; }
    // At least the view's size in each dimension.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // Children go to the inner container.
    using Layout::addChild;
    void addChild(Node* child, int localZOrder) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    void setBounceEnabled(bool enabled) { bounceEnabled_ = enabled; }
    bool isBounceEnabled() const { return bounceEnabled_; }
    void setInertiaScrollEnabled(bool enabled) { inertiaEnabled_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertiaEnabled_; }

    // --- Scrolling in code (attenuated: eases out, else constant speed) ---
    void scrollToTop(float time, bool attenuated);
    void scrollToBottom(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    // 0 % is the top (vertical) or the left (horizontal).
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    // Container position, clamped inside the bounds.
    void scrollToPosition(const Vec2& containerPosition, float time, bool attenuated);
    void jumpToPosition(const Vec2& containerPosition);
    void stopAutoScroll();
    bool isAutoScrolling() const { return autoScrolling_; }
    // Dragged, thrown or auto-scrolling.
    bool isScrolling() const { return dragging_ || inertia_ || autoScrolling_; }

    // --- Scroll bar: a thin bar along each scrolling edge, shown while the content moves ---
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return scrollBarEnabled_; }
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const { return scrollBarWidth_; }
    // Distance of the bar from the view's right (vertical bar) and bottom (horizontal) edges.
    void setScrollBarPositionFromCorner(const Vec2& position);
    void setScrollBarColor(const Color3B& color);
    void setScrollBarOpacity(uint8_t opacity) { scrollBarOpacity_ = opacity; }
    void setScrollBarAutoHideEnabled(bool enabled) { scrollBarAutoHide_ = enabled; }

    void addEventListener(const ccScrollViewCallback& callback) { scrollViewCallback_ = callback; }

    // Container bounds: the lowest and highest container positions inside the edges.
    virtual void getContainerBounds(Vec2& min, Vec2& max) const;
    // How far the container is outside its bounds (zero when inside).
    Vec2 getOutOfBoundary() const;

    void update(float dt) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void cancelTouchFromParent() override;

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onSizeChanged() override;

    // A touch's phases, whether on the view itself or on a child.
    void trackTouch(TouchEventType event, Touch* touch, Widget* sender);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    // Everything came to rest inside the bounds (after a drag, a throw or an auto-scroll).
    virtual void onScrollStopped();
    // An auto-scroll reached its destination (before onScrollStopped).
    virtual void onAutoScrollEnded() {}

    // Moves the container by delta (direction applied); clamps without bounce.
    void moveInnerContainer(const Vec2& delta);
    void setContainerPosition(const Vec2& position);
    void startAutoScrollTo(const Vec2& destination, float time, bool attenuated);
    // Starts a spring back when outside; false when already inside.
    bool startBounceBack();
    Vec2 clampToBounds(const Vec2& position) const;
    Vec2 restrict(const Vec2& delta) const;
    void send(EventType type);
    // Places the bars; show: make them visible (the content moved).
    void updateScrollBars(bool show);

    Layout* innerContainer_ = nullptr;  // child
    Direction direction_ = Direction::VERTICAL;
    bool bounceEnabled_ = false;
    bool inertiaEnabled_ = true;
    ccScrollViewCallback scrollViewCallback_;

    bool tracking_ = false;
    bool dragging_ = false;
    bool touchWasDragged_ = false;  // the current or last touch became a drag
    bool interruptedMotion_ = false;
    Vec2 touchStart_;  // this view's space
    Vec2 lastTouch_;
    struct Sample {
        Vec2 delta;
        double time;
    };
    std::vector<Sample> samples_;
    double clock_ = 0.0;

    bool inertia_ = false;
    Vec2 velocity_;

    bool autoScrolling_ = false;
    bool autoScrollAttenuated_ = true;
    bool autoScrollIsBounce_ = false;
    Vec2 autoScrollStart_;
    Vec2 autoScrollTarget_;
    float autoScrollDuration_ = 0.0f;
    float autoScrollElapsed_ = 0.0f;

    bool scrollBarEnabled_ = true;
    float scrollBarWidth_ = 4.0f;
    Vec2 scrollBarCorner_{4.0f, 4.0f};
    Color3B scrollBarColor_{52, 65, 87};
    uint8_t scrollBarOpacity_ = 100;
    bool scrollBarAutoHide_ = true;
    float scrollBarShowTime_ = 0.0f;
    LayerColor* verticalBar_ = nullptr;  // children
    LayerColor* horizontalBar_ = nullptr;
    bool atEdge_[4] = {false, false, false, false};  // top, bottom, left, right
};

}  // namespace ui
}  // namespace eng
