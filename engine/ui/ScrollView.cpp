/*
 * Moves an inner container under a clipping view, by finger, by inertia or by timed auto-scroll.
 * Touches on the view and on its children both end up in trackTouch, which turns them into drags
 * and hands over to handleMoveLogic and handleReleaseLogic. The release starts a spring back or a
 * throw, and update advances these frame by frame until onScrollStopped. Moves pass through
 * setContainerPosition, which sends the events and places the bars; only resizing sets the
 * position directly. init must have run first, since most methods use the container without a
 * check.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/events/Touch.h"
#include "engine/scene/LayerColor.h"

namespace eng {
namespace ui {

namespace {

bool horizontal(ScrollView::Direction d) {
    return d == ScrollView::Direction::HORIZONTAL || d == ScrollView::Direction::BOTH;
}
bool vertical(ScrollView::Direction d) {
    return d == ScrollView::Direction::VERTICAL || d == ScrollView::Direction::BOTH;
}

// Tolerance in points, so that a position a rounding error short of an edge still counts as on it.
constexpr float kEdgeEpsilon = 0.001f;

}  // namespace

ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

ScrollView::~ScrollView() = default;

bool ScrollView::init() {
    if (!Layout::init()) return false;
    innerContainer_ = Layout::create();
    verticalBar_ = LayerColor::create(Color4B(scrollBarColor_, 255));
    horizontalBar_ = LayerColor::create(Color4B(scrollBarColor_, 255));
    if (!innerContainer_ || !verticalBar_ || !horizontalBar_) return false;
    // addChild is overridden to fill the inner container, so the container and the bars have to be
    // attached as protected children. The bars get the highest order to stay above the content.
    addProtectedChild(innerContainer_, 0);
    addProtectedChild(verticalBar_, 0x7fffffff);
    addProtectedChild(horizontalBar_, 0x7fffffff);
    verticalBar_->setVisible(false);
    horizontalBar_->setVisible(false);
    setClippingEnabled(true);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::setDirection(Direction direction) {
    direction_ = direction;
    requestDoLayout();  // lists line their items up along the direction
    // The bounds depend on the direction, so the container is clamped again after the change. An
    // axis that no longer scrolls snaps to its fixed position.
    setContainerPosition(clampToBounds(innerContainer_->getPosition()));
}

// --- Container ---

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size view = getContentSize();
    innerContainer_->setContentSize(Size(std::max(size.width, view.width), std::max(size.height, view.height)));
    // Start at the top-left corner of the content.
    const Size inner = innerContainer_->getContentSize();
    // With y up, the top edges meet at view height minus inner height: a view of 200 and content
    // of 500 give y = -300. Set directly, so no events are sent and atEdge_ keeps its old values.
    innerContainer_->setPosition(0.0f, view.height - inner.height);
    updateScrollBars(false);
}

const Size& ScrollView::getInnerContainerSize() const { return innerContainer_->getContentSize(); }

void ScrollView::setInnerContainerPosition(const Vec2& position) { setContainerPosition(position); }

const Vec2& ScrollView::getInnerContainerPosition() const { return innerContainer_->getPosition(); }

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // The size can change before init has created the container.
    if (!innerContainer_) return;
    // Passing the current size back in stretches the container when the view outgrows it, but does
    // not shrink it with the view. It also returns the scroll position to the top left.
    setInnerContainerSize(innerContainer_->getContentSize());
}

void ScrollView::addChild(Node* child, int localZOrder) { innerContainer_->addChild(child, localZOrder); }

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Protected children such as the bars hang on the view itself and take the other branch.
    if (child && child->getParent() == innerContainer_)
        innerContainer_->removeChild(child, cleanup);
    else
        Layout::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { innerContainer_->removeAllChildrenWithCleanup(cleanup); }

Node* ScrollView::getChildByTag(int tag) const { return innerContainer_->getChildByTag(tag); }

Node* ScrollView::getChildByName(const std::string& name) const { return innerContainer_->getChildByName(name); }

// For a view 200 high and content 500 high, y runs from -300 (top shown) to 0 (bottom shown). An
// axis that does not scroll gets equal limits, x at 0 and y at the top, so clamping pins it there.
void ScrollView::getContainerBounds(Vec2& min, Vec2& max) const {
    const Size view = getContentSize();
    const Size inner = innerContainer_->getContentSize();
    min = Vec2(view.width - inner.width, view.height - inner.height);
    max = Vec2(0.0f, 0.0f);
    if (!horizontal(direction_)) min.x = max.x = 0.0f;
    if (!vertical(direction_)) min.y = max.y = view.height - inner.height;
}

Vec2 ScrollView::clampToBounds(const Vec2& position) const {
    Vec2 min, max;
    getContainerBounds(min, max);
    // std::clamp needs low <= high. Should the container be smaller than the view, min exceeds max
    // and the upper limit is raised to min.
    return Vec2(std::clamp(position.x, min.x, std::max(min.x, max.x)), std::clamp(position.y, min.y, std::max(min.y, max.y)));
}

// The result is the move that leads back inside, so its sign is opposite to the overshoot: at y =
// -320 with a lowest position of -300 it is +20.
Vec2 ScrollView::getOutOfBoundary() const {
    const Vec2 pos = innerContainer_->getPosition();
    return clampToBounds(pos) - pos;
}

Vec2 ScrollView::restrict(const Vec2& delta) const {
    return Vec2(horizontal(direction_) ? delta.x : 0.0f, vertical(direction_) ? delta.y : 0.0f);
}

void ScrollView::setContainerPosition(const Vec2& position) {
    // An unchanged position sends nothing, so callers may set the same target twice.
    if (position == innerContainer_->getPosition()) return;
    innerContainer_->setPosition(position);
    updateScrollBars(true);
    send(EventType::CONTAINER_MOVED);
    // SCROLLING is added only while a drag, throw or auto-scroll runs; a plain jump sends
    // CONTAINER_MOVED without it.
    if (isScrolling()) send(EventType::SCROLLING);
    // Edge events when an edge is reached.
    Vec2 min, max;
    getContainerBounds(min, max);
    // Same order as kinds and atEdge_: top, bottom, left, right. The top is the lowest y, because
    // the container moves down to show its upper part.
    const bool at[4] = {vertical(direction_) && position.y <= min.y + kEdgeEpsilon,
                        vertical(direction_) && position.y >= max.y - kEdgeEpsilon,
                        horizontal(direction_) && position.x >= max.x - kEdgeEpsilon,
                        horizontal(direction_) && position.x <= min.x + kEdgeEpsilon};
    const EventType kinds[4] = {EventType::SCROLL_TO_TOP, EventType::SCROLL_TO_BOTTOM, EventType::SCROLL_TO_LEFT,
                                EventType::SCROLL_TO_RIGHT};
    for (int i = 0; i < 4; ++i) {
        // Sent on arrival only. The edge has to be left before its event can come again.
        if (at[i] && !atEdge_[i]) send(kinds[i]);
        atEdge_[i] = at[i];
    }
}

void ScrollView::moveInnerContainer(const Vec2& delta) {
    Vec2 pos = innerContainer_->getPosition() + restrict(delta);
    // Without bounce a push against an edge leaves the position as it was, which update() takes as
    // the end of a throw.
    if (!bounceEnabled_) pos = clampToBounds(pos);
    setContainerPosition(pos);
}

void ScrollView::send(EventType type) {
    if (!scrollViewCallback_) return;
    // Keeps the view alive during the call, even if the listener drops the last other reference to
    // it.
    retain();
    scrollViewCallback_(this, type);
    release();
}

// --- Code-driven scrolling ---

void ScrollView::startAutoScrollTo(const Vec2& destination, float time, bool attenuated) {
    // update() serves inertia before auto-scrolling, so a throw still running would hold this
    // scroll up.
    inertia_ = false;
    const Vec2 target = clampToBounds(destination);
    // Without a duration this is a plain jump: neither AUTOSCROLL_ENDED nor onAutoScrollEnded nor
    // onScrollStopped follows from here.
    if (time <= 0.0f) {
        autoScrolling_ = false;
        setContainerPosition(target);
        return;
    }
    autoScrolling_ = true;
    autoScrollIsBounce_ = false;
    autoScrollAttenuated_ = attenuated;
    autoScrollStart_ = innerContainer_->getPosition();
    autoScrollTarget_ = target;
    autoScrollDuration_ = time;
    autoScrollElapsed_ = 0.0f;
}

void ScrollView::scrollToPosition(const Vec2& containerPosition, float time, bool attenuated) {
    startAutoScrollTo(containerPosition, time, attenuated);
}

void ScrollView::jumpToPosition(const Vec2& containerPosition) {
    stopAutoScroll();
    setContainerPosition(clampToBounds(containerPosition));
}

// Stops silently. A caller that wants the stop reported has to remember that something was moving,
// as trackTouch does with interruptedMotion_.
void ScrollView::stopAutoScroll() {
    autoScrolling_ = false;
    inertia_ = false;
}

void ScrollView::scrollToTop(float time, bool attenuated) { scrollToPercentVertical(0.0f, time, attenuated); }
void ScrollView::scrollToBottom(float time, bool attenuated) { scrollToPercentVertical(100.0f, time, attenuated); }
void ScrollView::scrollToLeft(float time, bool attenuated) { scrollToPercentHorizontal(0.0f, time, attenuated); }
void ScrollView::scrollToRight(float time, bool attenuated) { scrollToPercentHorizontal(100.0f, time, attenuated); }

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    Vec2 min, max;
    getContainerBounds(min, max);
    const float t = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // Measured up from the top position: with bounds -300 to 0, 25 % gives y = -225. The other
    // axis keeps its present position.
    startAutoScrollTo(Vec2(innerContainer_->getPositionX(), min.y + (max.y - min.y) * t), time, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    Vec2 min, max;
    getContainerBounds(min, max);
    const float t = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // Runs the other way from the vertical case, since the left edge is the highest x: with bounds
    // -300 to 0, 25 % gives x = -75.
    startAutoScrollTo(Vec2(max.x - (max.x - min.x) * t, innerContainer_->getPositionY()), time, attenuated);
}

void ScrollView::jumpToTop() { scrollToPercentVertical(0.0f, 0.0f, false); }
void ScrollView::jumpToBottom() { scrollToPercentVertical(100.0f, 0.0f, false); }
void ScrollView::jumpToLeft() { scrollToPercentHorizontal(0.0f, 0.0f, false); }
void ScrollView::jumpToRight() { scrollToPercentHorizontal(100.0f, 0.0f, false); }
void ScrollView::jumpToPercentVertical(float percent) { scrollToPercentVertical(percent, 0.0f, false); }
void ScrollView::jumpToPercentHorizontal(float percent) { scrollToPercentHorizontal(percent, 0.0f, false); }

bool ScrollView::startBounceBack() {
    const Vec2 out = getOutOfBoundary();
    // Squared length, so an overshoot under 0.001 points counts as inside and starts no spring.
    if (out.lengthSquared() < 1e-6f) return false;
    if (out.y > 0.0f) send(EventType::BOUNCE_TOP);  // container below its lowest: the top edge was pulled
    if (out.y < 0.0f) send(EventType::BOUNCE_BOTTOM);
    if (out.x < 0.0f) send(EventType::BOUNCE_LEFT);
    if (out.x > 0.0f) send(EventType::BOUNCE_RIGHT);
    startAutoScrollTo(innerContainer_->getPosition() + out, kBounceBackDuration, true);
    // Must follow startAutoScrollTo, which clears the flag. It keeps the spring back from sending
    // AUTOSCROLL_ENDED.
    autoScrollIsBounce_ = true;
    return true;
}

// --- Frame ---

void ScrollView::update(float dt) {
    // Advanced before anything else; touch samples take their times from this clock, so it has to
    // run while nothing moves too.
    clock_ += dt;
    if (inertia_) {
        const Vec2 before = innerContainer_->getPosition();
        const bool outside = getOutOfBoundary().lengthSquared() > 1e-6f;
        // Past an edge the throw is braked hard, so the spring back starts soon.
        const float damping = outside ? kInertiaDamping * 8.0f : kInertiaDamping;
        moveInnerContainer(velocity_ * dt);
        // Exponential decay makes the slowing independent of the frame rate. Inside the bounds a
        // throw of 1000 points/s falls below the minimum of 20 after about ln(50) / 4 = 0.98 s.
        velocity_ *= std::exp(-damping * dt);
        const bool blocked = innerContainer_->getPosition() == before;  // an edge without bounce
        if (velocity_.length() < kInertiaMinSpeed || blocked) {
            inertia_ = false;
            // The end is reported once: at once when inside, otherwise by the auto-scroll branch
            // after the spring back.
            if (!startBounceBack()) onScrollStopped();
        }
    } else if (autoScrolling_) {
        autoScrollElapsed_ += dt;
        float t = autoScrollDuration_ > 0.0f ? std::min(1.0f, autoScrollElapsed_ / autoScrollDuration_) : 1.0f;
        // Cubic ease out: halfway through the time, t = 0.5 becomes 1 - 0.125 = 0.875 of the way.
        if (autoScrollAttenuated_) t = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
        setContainerPosition(autoScrollStart_ + (autoScrollTarget_ - autoScrollStart_) * t);
        if (autoScrollElapsed_ >= autoScrollDuration_) {
            autoScrolling_ = false;
            // Lands exactly on the target, whatever rounding the interpolation left.
            setContainerPosition(autoScrollTarget_);
            // Copied and cleared before the calls below, because a listener may start another
            // scroll that needs the flag for itself.
            const bool bounce = autoScrollIsBounce_;
            autoScrollIsBounce_ = false;
            if (!bounce) send(EventType::AUTOSCROLL_ENDED);
            onAutoScrollEnded();
            // A listener or onAutoScrollEnded may have set the view moving again, and then it has
            // not stopped.
            if (!isScrolling()) onScrollStopped();
        }
    }
    // Counts down only at rest, and each visible move refills it to 0.2 s, so the bars vanish
    // shortly after the last move.
    if (scrollBarShowTime_ > 0.0f && !isScrolling() && scrollBarAutoHide_) {
        scrollBarShowTime_ -= dt;
        if (scrollBarShowTime_ <= 0.0f) {
            verticalBar_->setVisible(false);
            horizontalBar_->setVisible(false);
        }
    }
}

void ScrollView::onScrollStopped() { send(EventType::SCROLLING_ENDED); }

// --- Touch ---

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!Widget::onTouchBegan(touch, event)) return false;
    trackTouch(TouchEventType::BEGAN, touch, this);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Widget::onTouchMoved(touch, event);
    // Checked after the base call, during which an outer view may have taken the touch.
    if (!cancelledByParent_) trackTouch(TouchEventType::MOVED, touch, this);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    // Read before the base call, so that the state at the moment of release decides, whatever the
    // base does to the flag.
    const bool cancelled = cancelledByParent_;
    Widget::onTouchEnded(touch, event);
    if (!cancelled) trackTouch(TouchEventType::ENDED, touch, this);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    const bool cancelled = cancelledByParent_;
    Widget::onTouchCancelled(touch, event);
    if (!cancelled) trackTouch(TouchEventType::CANCELED, touch, this);
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (event == TouchEventType::BEGAN) cancelledByParent_ = false;
    Widget::interceptTouchEvent(event, sender, touch);  // outer views first
    // The outer views have had their turn by now and may have set cancelledByParent_. A disabled
    // view passes events outwards but does not track them.
    if (!cancelledByParent_ && touchEnabled_ && enabled_) trackTouch(event, touch, sender);
    if (event == TouchEventType::ENDED || event == TouchEventType::CANCELED) cancelledByParent_ = false;
}

void ScrollView::cancelTouchFromParent() {
    Widget::cancelTouchFromParent();
    if (tracking_) {
        // With tracking off, the remaining moves and the release are ignored here, so no throw
        // follows. Content held past an edge still has to spring back.
        tracking_ = false;
        dragging_ = false;
        startBounceBack();
    }
}

void ScrollView::trackTouch(TouchEventType event, Touch* touch, Widget* sender) {
    // The view's own space does not shift with the container, so scrolling does not disturb the
    // measured finger path.
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    switch (event) {
        case TouchEventType::BEGAN:
            if (direction_ == Direction::NONE) return;
            tracking_ = true;
            dragging_ = false;
            touchWasDragged_ = false;
            // Read before stopAutoScroll clears what isScrolling looks at. A touch on moving
            // content freezes it.
            interruptedMotion_ = isScrolling();
            stopAutoScroll();
            touchStart_ = lastTouch_ = local;
            samples_.clear();
            return;
        case TouchEventType::MOVED: {
            if (!tracking_) return;
            if (!dragging_) {
                // A view between the sender and this one already took the touch.
                for (Node* n = sender; n && n != this; n = n->getParent())
                    if (auto* inner = dynamic_cast<ScrollView*>(n); inner && inner != sender && inner->dragging_) return;
                // The loop above skips the sender, which may itself be a scroll view already
                // dragging.
                if (sender != this)
                    if (auto* inner = dynamic_cast<ScrollView*>(sender); inner && inner->dragging_) return;
                const Vec2 moved = local - touchStart_;
                const float along = direction_ == Direction::BOTH ? moved.length()
                                    : direction_ == Direction::HORIZONTAL ? std::fabs(moved.x)
                                                                          : std::fabs(moved.y);
                // Only travel along the direction counts: in a vertical view a move of (20, 5)
                // measures 5 and is no drag yet. lastTouch_ still holds the start, so the first
                // drag step also makes up the distance covered so far.
                if (along <= kDragThreshold) return;
                dragging_ = true;
                touchWasDragged_ = true;
                // Cancels the widgets from the sender up to, but not including, this view. Nothing
                // is cancelled when the touch began on the view itself.
                for (Node* n = sender; n && n != this; n = n->getParent())
                    if (auto* w = dynamic_cast<Widget*>(n)) w->cancelTouchFromParent();
                send(EventType::SCROLLING_BEGAN);
            }
            handleMoveLogic(touch);
            return;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            if (!tracking_) return;
            tracking_ = false;
            if (dragging_) {
                // Cleared before the release logic, so that isScrolling() no longer counts the
                // finger when the stop is reported.
                dragging_ = false;
                handleReleaseLogic(touch);
            } else if (!startBounceBack() && interruptedMotion_) {
                // A touch without a drag that caught a moving view ends that motion here. A tap on
                // a resting view reports nothing.
                onScrollStopped();
            }
            return;
    }
}

void ScrollView::handleMoveLogic(Touch* touch) {
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    Vec2 delta = restrict(local - lastTouch_);
    lastTouch_ = local;
    if (bounceEnabled_) {
        // Past an edge the content follows at half the finger's speed.
        const Vec2 out = getOutOfBoundary();
        // Halved only when the finger pulls further out, that is against the way back: with out.y
        // = 20, a pull of -10 moves the container by -5. Moving back inside keeps full speed.
        if ((out.x > 0 && delta.x < 0) || (out.x < 0 && delta.x > 0)) delta.x *= 0.5f;
        if ((out.y > 0 && delta.y < 0) || (out.y < 0 && delta.y > 0)) delta.y *= 0.5f;
    }
    samples_.push_back({delta, clock_});
    // Only the last five moves count, so the throw follows the finger's final speed and not the
    // whole drag.
    if (samples_.size() > 5) samples_.erase(samples_.begin());
    moveInnerContainer(delta);
}

void ScrollView::handleReleaseLogic(Touch* /*touch*/) {
    // A release past an edge springs back and drops its speed.
    if (startBounceBack()) return;
    if (inertiaEnabled_ && !samples_.empty()) {
        Vec2 sum;
        for (const Sample& s : samples_) sum += s.delta;
        // Moves within one frame still count as one frame's worth of time each.
        const double span = std::max(clock_ - samples_.front().time, static_cast<double>(samples_.size()) / 60.0);
        velocity_ = sum / static_cast<float>(span);
        if (velocity_.length() >= kInertiaMinSpeed) {
            inertia_ = true;
            return;
        }
    }
    onScrollStopped();
}

// --- Scroll bars ---

void ScrollView::setScrollBarEnabled(bool enabled) {
    scrollBarEnabled_ = enabled;
    if (!enabled) {
        verticalBar_->setVisible(false);
        horizontalBar_->setVisible(false);
    }
}

// The new width shows when updateScrollBars next places the bars.
void ScrollView::setScrollBarWidth(float width) { scrollBarWidth_ = width; }
void ScrollView::setScrollBarPositionFromCorner(const Vec2& position) { scrollBarCorner_ = position; }

void ScrollView::setScrollBarColor(const Color3B& color) {
    scrollBarColor_ = color;
    verticalBar_->setColor(color);
    horizontalBar_->setColor(color);
}

void ScrollView::updateScrollBars(bool show) {
    // A resize can get here before init has made the bars.
    if (!scrollBarEnabled_ || !verticalBar_) return;
    const Size view = getContentSize();
    const Size inner = innerContainer_->getContentSize();
    const Vec2 pos = innerContainer_->getPosition();
    if (show) scrollBarShowTime_ = 0.2f;
    if (vertical(direction_) && inner.height > 0.0f && view.height > 0.0f) {
        const float track = view.height - 2.0f * scrollBarCorner_.y;
        // The bar's share of the track equals the visible share of the content, but is at least as
        // long as the bar is wide. A view of 200, content of 500 and corner of 4 give a track of
        // 192 and a length of 76.8.
        const float length = std::max(scrollBarWidth_, track * std::min(1.0f, view.height / inner.height));
        // Shown part of the content: from -pos.y to -pos.y + view height.
        const float range = inner.height - view.height;
        // 0 at the bottom, 1 at the top. The clamp keeps the bar on its track while the content is
        // pulled past an edge. At y = -150 with a range of 300, t is 0.5.
        const float t = range > 0.0f ? std::clamp(-pos.y / range, 0.0f, 1.0f) : 0.0f;
        verticalBar_->setContentSize(Size(scrollBarWidth_, length));
        verticalBar_->setPosition(view.width - scrollBarCorner_.x - scrollBarWidth_, scrollBarCorner_.y + (track - length) * t);
        verticalBar_->setOpacity(scrollBarOpacity_);
        if (show) verticalBar_->setVisible(true);
    }
    if (horizontal(direction_) && inner.width > 0.0f && view.width > 0.0f) {
        const float track = view.width - 2.0f * scrollBarCorner_.x;
        const float length = std::max(scrollBarWidth_, track * std::min(1.0f, view.width / inner.width));
        const float range = inner.width - view.width;
        // Here 0 is the left end, since x falls from 0 as the content scrolls to the right.
        const float t = range > 0.0f ? std::clamp(-pos.x / range, 0.0f, 1.0f) : 0.0f;
        horizontalBar_->setContentSize(Size(length, scrollBarWidth_));
        horizontalBar_->setPosition(scrollBarCorner_.x + (track - length) * t, scrollBarCorner_.y);
        horizontalBar_->setOpacity(scrollBarOpacity_);
        if (show) horizontalBar_->setVisible(true);
    }
}

}  // namespace ui
}  // namespace eng
