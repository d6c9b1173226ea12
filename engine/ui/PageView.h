// PageView: a horizontal list of pages, each sized to the view, that always comes to rest on
// a whole page. Released after a drag it turns to the neighbouring page when thrown faster
// than kFlickSpeed or dragged past half a page, else it springs back to the page it was on.
// TURNING is sent whenever a page turn (by the finger or scrollToPage) comes to rest.
// Bounce on, inertia off by default.
#pragma once

#include <functional>

#include "engine/ui/ListView.h"

namespace eng {
namespace ui {

class PageView : public ListView {
public:
    enum class EventType { TURNING };
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;

    static constexpr float kFlickSpeed = 300.0f;     // points/s
    static constexpr float kTurnDuration = 0.3f;     // seconds

    static PageView* create();
    bool init() override;

    // The page is resized to the view and goes last.
    void addPage(Widget* page);
    void insertPage(Widget* page, size_t index);
    void removePage(Widget* page);
    void removePageAtIndex(size_t index);
    void removeAllPages() { removeAllItems(); }

    // The page the view rests on (or is turning to).
    long getCurrentPageIndex() const { return currentPage_; }
    // Jumps there at once; no TURNING.
    void setCurrentPageIndex(long index);
    // Turns there over time seconds; TURNING when it arrives.
    void scrollToPage(long index, float time = kTurnDuration);

    using ListView::addEventListener;
    void addEventListener(const ccPageViewCallback& callback) { pageViewCallback_ = callback; }

protected:
    void doLayout() override;
    void handleReleaseLogic(Touch* touch) override;
    void onScrollStopped() override;
    void onAutoScrollEnded() override;
    void onSizeChanged() override;

private:
    long clampPage(long index) const;
    long nearestPage() const;

    long currentPage_ = 0;
    bool turning_ = false;
    ccPageViewCallback pageViewCallback_;
};

}  // namespace ui
}  // namespace eng
