/*
 * Keeps an ordered list of widgets inside the scroll view's inner container and lines them up
 * along the scroll direction. items_ sets the order and holds its own reference to each item,
 * apart from the one the container holds as parent. Edits only mark the layout dirty; the position
 * queries, the jumps and the stop handler refresh it first, because they read item positions. When
 * scrolling stops, a magnetic list picks the closest item, works out the container position that
 * aligns it, and scrolls there or snaps.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {
namespace ui {

ListView* ListView::create() { return createAutoreleased<ListView>(); }

ListView::~ListView() {
    // Gives back the reference taken for each item in insertCustomItem().
    for (Widget* item : items_) item->release();
}

bool ListView::init() {
    if (!ScrollView::init()) return false;
    setDirection(Direction::VERTICAL);
    return true;
}

// --- Items ---

void ListView::pushBackCustomItem(Widget* item) { insertCustomItem(item, items_.size()); }

void ListView::insertCustomItem(Widget* item, size_t index) {
    // An item that already has a parent is ignored, so the same widget cannot be listed twice
    // while it is in the container.
    if (!item || item->getParent()) return;
    item->retain();
    // An index past the end is cut to the size: 10 in a list of three appends.
    items_.insert(items_.begin() + static_cast<long>(std::min(index, items_.size())), item);
    innerContainer_->addChild(item);
    requestDoLayout();
}

void ListView::removeItem(size_t index) {
    if (index >= items_.size()) return;
    Widget* item = items_[index];
    items_.erase(items_.begin() + static_cast<long>(index));
    // The item may have left the container by other means, hence the parent check. The list's own
    // reference keeps it alive until the release below.
    if (item->getParent() == innerContainer_) innerContainer_->removeChild(item, true);
    item->release();
    if (curSelectedIndex_ == static_cast<long>(index)) curSelectedIndex_ = -1;
    requestDoLayout();
}

void ListView::removeLastItem() {
    if (!items_.empty()) removeItem(items_.size() - 1);
}

void ListView::removeAllItems() {
    while (!items_.empty()) removeLastItem();
}

Widget* ListView::getItem(size_t index) const { return index < items_.size() ? items_[index] : nullptr; }

long ListView::getIndex(Widget* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
}

void ListView::setItemsMargin(float margin) {
    itemsMargin_ = margin;
    requestDoLayout();
}

void ListView::setGravity(Gravity gravity) {
    gravity_ = gravity;
    requestDoLayout();
}

void ListView::setMagneticType(MagneticType type) {
    magneticType_ = type;
    requestDoLayout();
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    requestDoLayout();
}

// --- Layout ---

void ListView::endPadding(float& start, float& end) const {
    // Only CENTER adds room at the ends, so that the first and last items can reach the middle of
    // the view. A view of 300 with a first item of 100 gets 100 at the start; an item larger than
    // the view gets 0.
    start = end = 0.0f;
    if (magneticType_ != MagneticType::CENTER || items_.empty()) return;
    const bool across = direction_ == Direction::HORIZONTAL;
    const float view = across ? contentSize_.width : contentSize_.height;
    const Size first = items_.front()->getContentSize(), last = items_.back()->getContentSize();
    start = std::max(0.0f, (view - (across ? first.width : first.height)) * 0.5f);
    end = std::max(0.0f, (view - (across ? last.width : last.height)) * 0.5f);
}

void ListView::refreshIfDirty() const {
    // Lets const queries bring the layout up to date before they read positions.
    if (doLayoutDirty_) const_cast<ListView*>(this)->forceDoLayout();
}

void ListView::doLayout() {
    // Items removed behind the list's back leave it.
    for (size_t i = items_.size(); i-- > 0;)
        if (items_[i]->getParent() != innerContainer_) {
            // Walking from the back keeps the indexes still to be checked valid after each erase.
            items_[i]->release();
            items_.erase(items_.begin() + static_cast<long>(i));
        }
    float padStart = 0.0f, padEnd = 0.0f;
    // Computed after the clean-up above, because it measures the first and last items.
    endPadding(padStart, padEnd);
    const Size view = getContentSize();
    // The old size and position are read before the resize, as they are needed to hold the visible
    // edge in place afterwards.
    const Size oldInner = innerContainer_->getContentSize();
    const Vec2 oldPos = innerContainer_->getPosition();
    if (direction_ == Direction::HORIZONTAL) {
        float total = padStart + padEnd;
        float height = view.height;
        for (size_t i = 0; i < items_.size(); ++i) {
            // Gaps lie between items only: three items of width 100 with a margin of 10 take 320.
            total += items_[i]->getContentSize().width + (i ? itemsMargin_ : 0.0f);
            height = std::max(height, items_[i]->getContentSize().height);
        }
        // The inner container is never smaller than the view.
        const Size inner(std::max(total, view.width), height);
        innerContainer_->setContentSize(inner);
        float cursor = padStart;
        for (Widget* item : items_) {
            const Size s = item->getContentSize();
            const Vec2 ap = item->getAnchorPoint();
            float y;
            switch (gravity_) {
                case Gravity::TOP: y = inner.height - s.height + ap.y * s.height; break;
                case Gravity::BOTTOM: y = ap.y * s.height; break;
                default: y = (inner.height - s.height) * 0.5f + ap.y * s.height; break;
            }
            item->setPosition(cursor + ap.x * s.width, y);
            cursor += s.width + itemsMargin_;
        }
        // Keeps x, so the left edge stays put, and lines the container's top up with the top of
        // the view.
        if (inner != oldInner) innerContainer_->setPosition(oldPos.x, view.height - inner.height);
    } else {
        // Directions other than HORIZONTAL are stacked vertically. If the inner height grows from
        // 300 to 400 with the container at y -50, y becomes -150, so the top edge stays at 250
        // before clamping.
        float total = padStart + padEnd;
        float width = view.width;
        for (size_t i = 0; i < items_.size(); ++i) {
            total += items_[i]->getContentSize().height + (i ? itemsMargin_ : 0.0f);
            width = std::max(width, items_[i]->getContentSize().width);
        }
        const Size inner(width, std::max(total, view.height));
        innerContainer_->setContentSize(inner);
        // Y grows upwards, so the first item starts at the top and the cursor moves down.
        float cursor = inner.height - padStart;
        for (Widget* item : items_) {
            const Size s = item->getContentSize();
            const Vec2 ap = item->getAnchorPoint();
            float x;
            switch (gravity_) {
                case Gravity::LEFT: x = ap.x * s.width; break;
                case Gravity::RIGHT: x = inner.width - s.width + ap.x * s.width; break;
                default: x = (inner.width - s.width) * 0.5f + ap.x * s.width; break;
            }
            item->setPosition(x, cursor - (1.0f - ap.y) * s.height);
            cursor -= s.height + itemsMargin_;
        }
        // Keep the top edge where it was.
        if (inner != oldInner) innerContainer_->setPosition(oldPos.x, oldPos.y - (inner.height - oldInner.height));
    }
    // Shorter content can leave the old position out of range, so it is clamped last.
    innerContainer_->setPosition(clampToBounds(innerContainer_->getPosition()));
}

// --- Positions ---

Vec2 ListView::positionForItem(Widget* item, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) const {
    // Returns the container position that puts a point of the item on a point of the view, without
    // clamping. In a view 300 high with both ratios at 0.5, an item 100 high whose bottom is at
    // 400 has its middle at 450, so y is 150 - 450 = -300. The item must not be null and must
    // already be laid out.
    const Size s = item->getContentSize();
    const Vec2 bottomLeft = item->getPosition() - Vec2(item->getAnchorPoint().x * s.width, item->getAnchorPoint().y * s.height);
    const Vec2 itemPoint = bottomLeft + Vec2(itemAnchorPoint.x * s.width, itemAnchorPoint.y * s.height);
    const Vec2 viewPoint(positionRatioInView.x * contentSize_.width, positionRatioInView.y * contentSize_.height);
    Vec2 pos = viewPoint - itemPoint;
    // Only the scrolling axes move.
    if (direction_ == Direction::HORIZONTAL) pos.y = innerContainer_->getPositionY();
    if (direction_ == Direction::VERTICAL) pos.x = innerContainer_->getPositionX();
    return pos;
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                        const Vec2& itemAnchorPoint) const {
    refreshIfDirty();
    const Vec2 viewPoint(positionRatioInView.x * contentSize_.width, positionRatioInView.y * contentSize_.height);
    const Vec2 container = innerContainer_->getPosition();
    Widget* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (Widget* item : items_) {
        const Size s = item->getContentSize();
        const Vec2 bottomLeft = item->getPosition() - Vec2(item->getAnchorPoint().x * s.width, item->getAnchorPoint().y * s.height);
        const Vec2 p = container + bottomLeft + Vec2(itemAnchorPoint.x * s.width, itemAnchorPoint.y * s.height);
        const Vec2 d = p - viewPoint;
        // Only the scrolling axis counts, so an offset across the list does not affect the choice.
        const float distance = direction_ == Direction::HORIZONTAL ? std::fabs(d.x)
                               : direction_ == Direction::VERTICAL ? std::fabs(d.y)
                                                                   : d.length();
        // On a tie the earlier item wins. An empty list leaves the result null.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = item;
        }
    }
    return best;
}

Widget* ListView::getCenterItemInCurrentView() const {
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

void ListView::jumpToItem(size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    // Refreshed before the lookup, since a refresh can drop items and shift the indexes. An index
    // out of range does nothing.
    refreshIfDirty();
    if (Widget* item = getItem(index)) jumpToPosition(positionForItem(item, positionRatioInView, itemAnchorPoint));
}

void ListView::scrollToItem(size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint, float time) {
    refreshIfDirty();
    if (Widget* item = getItem(index)) startAutoScrollTo(positionForItem(item, positionRatioInView, itemAnchorPoint), time, true);
}

// --- Magnetic settling ---

void ListView::onScrollStopped() {
    refreshIfDirty();  // items removed behind the list's back leave it first
    if (magneticType_ == MagneticType::NONE || items_.empty()) {
        ScrollView::onScrollStopped();
        return;
    }
    const bool across = direction_ == Direction::HORIZONTAL;
    auto targetFor = [this](const Vec2& ratio) {
        // One ratio serves both the view and the item, so for example the item's left edge meets
        // the view's left edge. An item near the end may not get that far, so the result is
        // clamped.
        Widget* item = getClosestItemToPositionInCurrentView(ratio, ratio);
        return clampToBounds(positionForItem(item, ratio, ratio));
    };
    Vec2 target;
    switch (magneticType_) {
        case MagneticType::LEFT: target = targetFor(Vec2(0.0f, 0.5f)); break;
        case MagneticType::RIGHT: target = targetFor(Vec2(1.0f, 0.5f)); break;
        case MagneticType::TOP: target = targetFor(Vec2(0.5f, 1.0f)); break;
        case MagneticType::BOTTOM: target = targetFor(Vec2(0.5f, 0.0f)); break;
        case MagneticType::BOTH_END: {
            const Vec2 a = targetFor(across ? Vec2(0.0f, 0.5f) : Vec2(0.5f, 1.0f));
            const Vec2 b = targetFor(across ? Vec2(1.0f, 0.5f) : Vec2(0.5f, 0.0f));
            const Vec2 here = innerContainer_->getPosition();
            // Takes whichever end needs the shorter move; on a tie it is the left or top one.
            target = (a - here).length() <= (b - here).length() ? a : b;
            break;
        }
        default: target = targetFor(Vec2(0.5f, 0.5f)); break;
    }
    // A target more than 0.5 away starts a scroll and this call skips the base handler. A
    // container 0.3 away is placed exactly and the stop is passed on.
    if ((target - innerContainer_->getPosition()).length() > 0.5f) {
        startAutoScrollTo(target, kMagneticDuration, true);
        return;
    }
    setContainerPosition(target);  // the last fraction of a point
    ScrollView::onScrollStopped();
}

// --- Selection ---

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    ScrollView::interceptTouchEvent(event, sender, touch);
    // The item the sender belongs to.
    Widget* item = nullptr;
    // The sender may be nested, such as a button inside a row, so the walk goes up to the ancestor
    // that sits directly in the inner container.
    for (Node* n = sender; n && n != this; n = n->getParent())
        if (n->getParent() == innerContainer_) item = dynamic_cast<Widget*>(n);
    if (!item || !listViewCallback_) {
        // The selection is recorded even when no listener is set.
        if (item && event == TouchEventType::BEGAN) curSelectedIndex_ = getIndex(item);
        return;
    }
    retain();  // the listener may remove the list
    if (event == TouchEventType::BEGAN) {
        // Stored before the callback, so the listener can already read the new index. It is -1 for
        // a widget in the container that is not in items_.
        curSelectedIndex_ = getIndex(item);
        listViewCallback_(this, EventType::ON_SELECTED_ITEM_START);
    } else if (event == TouchEventType::ENDED && !touchWasDragged_) {
        listViewCallback_(this, EventType::ON_SELECTED_ITEM_END);
    }
    release();
}

}  // namespace ui
}  // namespace eng
