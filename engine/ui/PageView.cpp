/*
 * Keeps a horizontal row of view-wide pages at rest on a whole page, by choosing a page and
 * animating the container to -page * width. Finger releases, stopped motion and callers meet in
 * scrollToPage, which sets currentPage_ and turning_. The scroll view's update then ends the
 * motion and calls onAutoScrollEnded, where turning_ decides whether TURNING is sent, and after it
 * onScrollStopped, which checks the alignment once more.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace ui {

PageView* PageView::create() { return createAutoreleased<PageView>(); }

bool PageView::init() {
    if (!ListView::init()) return false;
    setDirection(Direction::HORIZONTAL);
    setBounceEnabled(true);
    setInertiaScrollEnabled(false);
    setItemsMargin(0.0f);
    return true;
}

void PageView::addPage(Widget* page) { insertPage(page, items_.size()); }

void PageView::insertPage(Widget* page, size_t index) {
    if (!page || page->getParent()) return;
    page->setAnchorPoint(Vec2(0.0f, 0.0f));
    page->setContentSize(getContentSize());
    insertCustomItem(page, index);
}

void PageView::removePage(Widget* page) {
    const long index = getIndex(page);
    if (index >= 0) removePageAtIndex(static_cast<size_t>(index));
}

void PageView::removePageAtIndex(size_t index) {
    removeItem(index);
    currentPage_ = clampPage(currentPage_);
}

void PageView::onSizeChanged() {
    ListView::onSizeChanged();
    for (Widget* page : items_) page->setContentSize(getContentSize());
}

void PageView::doLayout() {
    // The base layout runs first because clampToBounds depends on the container's size. During a
    // drag or scroll the container is left alone, or it would jump under the finger.
    ListView::doLayout();
    // Keep resting on the current page after a change of pages or size.
    if (!isScrolling() && !tracking_) innerContainer_->setPosition(clampToBounds(Vec2(-currentPage_ * contentSize_.width, innerContainer_->getPositionY())));
}

long PageView::clampPage(long index) const {
    if (items_.empty()) return 0;
    return std::clamp(index, 0L, static_cast<long>(items_.size()) - 1);
}

long PageView::nearestPage() const {
    const float width = contentSize_.width;
    if (width <= 0.0f) return 0;
    // Rounds to the closer page: at width 300, x = -440 gives 1.47 and page 1, x = -460 gives 1.53
    // and page 2.
    return clampPage(std::lround(-innerContainer_->getPositionX() / width));
}

void PageView::setCurrentPageIndex(long index) {
    refreshIfDirty();
    currentPage_ = clampPage(index);
    // A turn cut short by this jump must not report TURNING later.
    turning_ = false;
    jumpToPosition(Vec2(-currentPage_ * contentSize_.width, innerContainer_->getPositionY()));
}

void PageView::scrollToPage(long index, float time) {
    refreshIfDirty();
    currentPage_ = clampPage(index);
    startAutoScrollTo(Vec2(-currentPage_ * contentSize_.width, innerContainer_->getPositionY()), time, true);
    turning_ = true;
    if (!isAutoScrolling()) onAutoScrollEnded();  // already there, or no time given
}

void PageView::handleReleaseLogic(Touch* /*touch*/) {
    Vec2 sum;
    for (const Sample& s : samples_) sum += s.delta;
    const double span = std::max(clock_ - (samples_.empty() ? clock_ : samples_.front().time),
                                 static_cast<double>(std::max<size_t>(samples_.size(), 1)) / 60.0);
    const float speed = sum.x / static_cast<float>(span);
    long target = nearestPage();
    // Counted from currentPage_, not the nearest page, so a flick turns one page at most. A sum of
    // -40 over 5/60 s is -480 points/s: next page.
    if (std::fabs(speed) > kFlickSpeed) target = currentPage_ + (speed < 0.0f ? 1 : -1);
    scrollToPage(clampPage(target));
}

void PageView::onAutoScrollEnded() {
    if (!turning_) return;
    // Cleared before the callback, which may start another turn.
    turning_ = false;
    if (pageViewCallback_) {
        retain();
        pageViewCallback_(this, EventType::TURNING);
        release();
    }
}

void PageView::onScrollStopped() {
    const long page = nearestPage();
    const float rest = -page * contentSize_.width;
    if (std::fabs(innerContainer_->getPositionX() - rest) > 0.5f) {
        scrollToPage(page);
        return;
    }
    // Skip the list's magnetic settling: pages are the magnet here.
    ScrollView::onScrollStopped();
}

}  // namespace ui
}  // namespace eng
