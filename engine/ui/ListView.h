// ListView: a scroll view that lines its items up along its direction (vertical: top down;
// horizontal: left to right), with a margin between neighbours and a gravity across. Items
// are placed by their content size (not their scale, so zooming an item keeps the row).
// With a magnetic type the list settles, whenever scrolling stops, so that the item closest
// to the magnetic point sits on it; with CENTER the list leaves room at both ends so that
// the first and the last item can be centred too.
// Anchor (0, 0) by default; vertical by default.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng {
namespace ui {

class ListView : public ScrollView {
public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    enum class MagneticType { NONE, CENTER, BOTH_END, LEFT, RIGHT, TOP, BOTTOM };
    enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    static constexpr float kMagneticDuration = 0.2f;

    static ListView* create();
    ~ListView() override;
    bool init() override;

    // --- Items (retained by the inner container) ---
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, size_t index);
    void removeItem(size_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(size_t index) const;
    const std::vector<Widget*>& getItems() const { return items_; }
    // -1 when not an item.
    long getIndex(Widget* item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return itemsMargin_; }
    void setGravity(Gravity gravity);
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return magneticType_; }

    // Items are laid out before the next draw, or at once with forceDoLayout.

    // The item whose centre is closest to a point of the view given as a ratio of its size
    // ((0.5, 0.5) is the centre); null without items.
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) const;
    Widget* getCenterItemInCurrentView() const;
    // Puts the item's anchor point (ratio of its size) on the view's point (ratio of the
    // view's size), as far as the bounds allow.
    void jumpToItem(size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float time = 0.5f);

    // Item selection events: a tap on an item (ON_SELECTED_ITEM_START at the touch, END at
    // release). Scroll events go through the scroll view's addEventListener.
    using ScrollView::addEventListener;
    void addEventListener(const ccListViewCallback& callback) { listViewCallback_ = callback; }
    long getCurSelectedIndex() const { return curSelectedIndex_; }

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

protected:
    void doLayout() override;
    void onScrollStopped() override;
    void onSizeChanged() override;
    void refreshIfDirty() const;
    // Container position that puts the item's anchor on the view's point (unclamped).
    Vec2 positionForItem(Widget* item, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) const;
    // Extra room at the start and the end along the direction (magnetic centring).
    void endPadding(float& start, float& end) const;

    std::vector<Widget*> items_;  // retained
    float itemsMargin_ = 0.0f;
    Gravity gravity_ = Gravity::CENTER_VERTICAL;
    MagneticType magneticType_ = MagneticType::NONE;
    long curSelectedIndex_ = -1;
    ccListViewCallback listViewCallback_;
};

}  // namespace ui
}  // namespace eng
