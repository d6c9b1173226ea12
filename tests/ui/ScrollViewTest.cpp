// Scroll, list and page views driven by touches and frames: drags, throws that slow down and
// end inside the bounds, bounces back from the edges, buttons losing their touch to a drag,
// list layout with margins, magnetic centring, page snapping and page-turn events.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "tests/ui/UiTestSupport.h"

using eng::Size;
using eng::Vec2;
using eng::ui::Button;
using eng::ui::Layout;
using eng::ui::ListView;
using eng::ui::PageView;
using eng::ui::ScrollView;
using eng::ui::TextureResType;

static_assert(static_cast<int>(ScrollView::EventType::CONTAINER_MOVED) == 9, "the game reads event type 9");
static_assert(static_cast<int>(PageView::EventType::TURNING) == 0, "the game reads event type 0");

namespace {

class ScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addFrame("item", 100, 40);
    }
    // 200 × 200 at (100, 100), content 200 × 1000, vertical.
    ScrollView* view(bool bounce, bool inertia) {
        ScrollView* v = ScrollView::create();
        v->setContentSize(Size(200, 200));
        v->setPosition(100, 100);
        v->setInnerContainerSize(Size(200, 1000));
        v->setBounceEnabled(bounce);
        v->setInertiaScrollEnabled(inertia);
        scene->addChild(v);
        return v;
    }
    // Drags in steps of (dx, dy), one frame apart, then releases.
    void drag(Finger& f, Vec2 from, Vec2 step, int steps, bool release = true) {
        f.down(from.x, from.y);
        Vec2 p = from;
        for (int i = 0; i < steps; ++i) {
            frame();
            p += step;
            f.move(p.x, p.y);
        }
        if (release) f.up(p.x, p.y);
    }
    static bool inside(ScrollView* v) { return v->getOutOfBoundary().lengthSquared() < 1e-6f; }
    static float y(ScrollView* v) { return v->getInnerContainerPosition().y; }
    static float x(ScrollView* v) { return v->getInnerContainerPosition().x; }
};

}  // namespace

TEST_F(ScrollViewTest, StartsAtTheTopAndFollowsTheFinger) {
    ScrollView* v = view(false, false);
    EXPECT_FLOAT_EQ(y(v), -800.0f);
    Finger f;
    drag(f, {200, 150}, {0, 10}, 6, false);  // finger up by 60: content up by 60
    EXPECT_FLOAT_EQ(y(v), -740.0f);
    EXPECT_FLOAT_EQ(x(v), 0.0f);  // vertical only
    f.move(260, 210);
    EXPECT_FLOAT_EQ(x(v), 0.0f);
    f.up(260, 210);
    frames(30);
    EXPECT_FLOAT_EQ(y(v), -740.0f);  // no inertia
}

TEST_F(ScrollViewTest, ThrowKeepsGoingSlowsDownAndStaysInside) {
    ScrollView* v = view(false, true);
    Finger f;
    drag(f, {200, 110}, {0, 30}, 5);  // 150 points in 5 frames: 1800 points/s
    const float released = y(v);
    EXPECT_FLOAT_EQ(released, -650.0f);
    frame();
    EXPECT_GT(y(v), released);
    EXPECT_TRUE(runUntil([&] { return !v->isScrolling(); }, 5.0f));
    EXPECT_GT(y(v), released + 200.0f);
    EXPECT_TRUE(inside(v));
    // Thrown hard at the bottom edge without bounce: stops on it.
    for (int i = 0; i < 4; ++i) drag(f, {200, 110}, {0, 40}, 4);
    EXPECT_TRUE(runUntil([&] { return !v->isScrolling(); }, 10.0f));
    EXPECT_FLOAT_EQ(y(v), 0.0f);
}

TEST_F(ScrollViewTest, BouncePullsPastTheEdgeAtHalfSpeedAndSpringsBack) {
    ScrollView* v = view(true, true);
    std::vector<ScrollView::EventType> events;
    v->addEventListener([&](eng::Ref*, ScrollView::EventType e) { events.push_back(e); });
    Finger f;
    drag(f, {200, 250}, {0, -20}, 5, false);  // pull the top edge down by 100
    EXPECT_LT(y(v), -800.0f);
    EXPECT_GT(y(v), -900.0f);  // beyond the edge it gave way at half speed
    f.up(200, 150);
    EXPECT_TRUE(runUntil([&] { return !v->isScrolling(); }, 2.0f));
    EXPECT_FLOAT_EQ(y(v), -800.0f);
    auto has = [&](ScrollView::EventType e) { return std::find(events.begin(), events.end(), e) != events.end(); };
    EXPECT_TRUE(has(ScrollView::EventType::SCROLLING_BEGAN));
    EXPECT_TRUE(has(ScrollView::EventType::BOUNCE_TOP));
    EXPECT_TRUE(has(ScrollView::EventType::CONTAINER_MOVED));
    EXPECT_EQ(events.back(), ScrollView::EventType::SCROLLING_ENDED);

    // A throw past the bottom edge overshoots and comes back to it.
    events.clear();
    for (int i = 0; i < 3; ++i) drag(f, {200, 110}, {0, 45}, 4);
    float highest = y(v);
    for (int i = 0; i < 600 && v->isScrolling(); ++i) {
        frame();
        highest = std::max(highest, y(v));
    }
    EXPECT_FALSE(v->isScrolling());
    EXPECT_FLOAT_EQ(y(v), 0.0f);
    EXPECT_GT(highest, 0.0f);
    EXPECT_TRUE(has(ScrollView::EventType::BOUNCE_BOTTOM));
}

TEST_F(ScrollViewTest, WithoutBounceTheContentNeverLeavesItsBounds) {
    ScrollView* v = view(false, true);
    Finger f;
    f.down(200, 250);
    for (int i = 0; i < 10; ++i) {
        frame();
        f.move(200, 250 - 10.0f * (i + 1));
        EXPECT_TRUE(inside(v));
    }
    f.up(200, 150);
    EXPECT_FLOAT_EQ(y(v), -800.0f);
}

TEST_F(ScrollViewTest, DragStartedOnAButtonCancelsTheButton) {
    ScrollView* v = view(false, false);
    Button* b = Button::create("item", "", "", TextureResType::PLIST);
    b->setPosition(100, 900);  // shown at view (100, 100): world (200, 200)
    v->addChild(b);
    EXPECT_EQ(b->getParent(), v->getInnerContainer());
    EXPECT_EQ(v->getChildByTag(b->getTag()), b);
    std::string log;
    record(b, &log);
    Finger f;
    // A small wobble is still a tap.
    f.down(200, 200);
    f.move(203, 204);
    f.up(203, 204);
    EXPECT_EQ(log, "BMEK");
    EXPECT_FLOAT_EQ(y(v), -800.0f);
    // A drag moves the content and the button ends cancelled.
    log.clear();
    drag(f, {200, 200}, {0, 5}, 6);
    EXPECT_EQ(log.front(), 'B');
    EXPECT_EQ(log.back(), 'C');
    EXPECT_EQ(log.find('E'), std::string::npos);
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_FLOAT_EQ(y(v), -770.0f);
    // Touches on the part of the button scrolled out of the view do not reach it.
    log.clear();
    v->jumpToTop();
    b->setPosition(100, 790);  // view y -10: below the view's bottom edge, partly
    f.down(200, 95);
    f.up(200, 95);
    EXPECT_EQ(log, "");
}

TEST_F(ScrollViewTest, ScrollsAndJumpsInCode) {
    ScrollView* v = view(false, true);
    std::vector<ScrollView::EventType> events;
    v->addEventListener([&](eng::Ref*, ScrollView::EventType e) { events.push_back(e); });
    v->scrollToBottom(0.5f, true);
    frame();
    EXPECT_TRUE(v->isAutoScrolling());
    frames(31);
    EXPECT_FALSE(v->isAutoScrolling());
    EXPECT_FLOAT_EQ(y(v), 0.0f);
    auto has = [&](ScrollView::EventType e) { return std::find(events.begin(), events.end(), e) != events.end(); };
    EXPECT_TRUE(has(ScrollView::EventType::AUTOSCROLL_ENDED));
    EXPECT_TRUE(has(ScrollView::EventType::SCROLL_TO_BOTTOM));
    v->jumpToPercentVertical(50.0f);
    EXPECT_FLOAT_EQ(y(v), -400.0f);
    v->jumpToTop();
    EXPECT_FLOAT_EQ(y(v), -800.0f);
    v->jumpToPosition(Vec2(0, 500));  // clamped
    EXPECT_FLOAT_EQ(y(v), 0.0f);
    // A touch stops an auto-scroll where it is.
    v->scrollToTop(1.0f, false);
    frames(30);
    Finger f;
    f.down(200, 200);
    const float held = y(v);
    frames(30);
    EXPECT_FLOAT_EQ(y(v), held);
    f.up(200, 200);
}

// --- List view ---

TEST_F(ScrollViewTest, ListLaysItemsOutWithMargins) {
    ListView* list = ListView::create();
    list->setContentSize(Size(300, 200));
    list->setItemsMargin(10);
    scene->addChild(list);
    std::vector<eng::ui::ImageView*> items;
    for (int i = 0; i < 6; ++i) {
        items.push_back(eng::ui::ImageView::create("item", TextureResType::PLIST));
        list->pushBackCustomItem(items.back());
    }
    frame();
    // Vertical: from the top down, centred across; 6 × 40 + 5 × 10 = 290 high.
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 290));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(items[i]->getPosition(), Vec2(150, 290 - 20 - 50.0f * i)) << i;
    list->setGravity(ListView::Gravity::LEFT);
    list->removeItem(0);
    frame();
    EXPECT_EQ(list->getItems().size(), 5u);
    EXPECT_EQ(items[1]->getPosition(), Vec2(50, 240 - 20));
    EXPECT_EQ(list->getIndex(items[1]), 0);

    // Horizontal as the garage has it: margin 55, items centred vertically.
    list->setDirection(ScrollView::Direction::HORIZONTAL);
    list->setItemsMargin(55);
    list->forceDoLayout();
    EXPECT_EQ(list->getInnerContainerSize(), Size(5 * 100 + 4 * 55, 200));
    EXPECT_EQ(items[1]->getPosition(), Vec2(50, 100));
    EXPECT_EQ(items[2]->getPosition(), Vec2(205, 100));
    // An item that changes size moves its neighbours at the next layout.
    addFrame("wider", 200, 40);
    items[1]->loadTexture("wider", TextureResType::PLIST);
    frame();
    EXPECT_EQ(items[2]->getPosition(), Vec2(305, 100));
    items[1]->loadTexture("item", TextureResType::PLIST);
    // An item removed from outside leaves the list at the next layout.
    items[2]->removeFromParent();
    list->forceDoLayout();
    EXPECT_EQ(list->getItems().size(), 4u);
    EXPECT_EQ(items[3]->getPosition(), Vec2(205, 100));
}

TEST_F(ScrollViewTest, MagneticListSettlesWithAnItemCentred) {
    ListView* list = ListView::create();
    list->setDirection(ScrollView::Direction::HORIZONTAL);
    list->setContentSize(Size(300, 100));
    list->setPosition(100, 100);
    list->setItemsMargin(55);
    list->setBounceEnabled(true);
    list->setMagneticType(ListView::MagneticType::CENTER);
    scene->addChild(list);
    for (int i = 0; i < 8; ++i) {
        Button* b = Button::create("item", "", "", TextureResType::PLIST);
        b->setTag(i + 1);
        list->pushBackCustomItem(b);
    }
    std::vector<int> moved;
    list->addEventListener([&](eng::Ref*, ScrollView::EventType e) {
        if (e == ScrollView::EventType::CONTAINER_MOVED) moved.push_back(list->getCenterItemInCurrentView()->getTag());
    });
    // The first item can be centred: the list leaves room before it.
    list->jumpToItem(0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    auto centreOf = [&](eng::ui::Widget* w) { return w->convertToWorldSpace(Vec2(50, 20)).x; };
    EXPECT_FLOAT_EQ(centreOf(list->getItem(0)), 250.0f);
    EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(0));

    // A slow drag by 120 to the left: the second item (155 further) is nearer the centre.
    Finger f;
    f.down(250, 150);
    for (int i = 1; i <= 12; ++i) {
        frames(6);
        f.move(250 - 10.0f * i, 150);
    }
    frames(6);
    f.up(130, 150);
    EXPECT_TRUE(runUntil([&] { return !list->isScrolling(); }, 2.0f));
    EXPECT_NEAR(centreOf(list->getItem(1)), 250.0f, 0.01f);
    EXPECT_EQ(moved.back(), 2);

    // A throw ends with some item centred, inside the bounds.
    drag(f, {350, 150}, {-40, 0}, 4);
    EXPECT_TRUE(runUntil([&] { return !list->isScrolling(); }, 5.0f));
    eng::ui::Widget* centred = list->getCenterItemInCurrentView();
    EXPECT_NEAR(centreOf(centred), 250.0f, 0.01f);
    EXPECT_GT(centred->getTag(), 2);

    // Scrolling to the last item centres it.
    list->scrollToItem(7, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), 0.3f);
    EXPECT_TRUE(runUntil([&] { return !list->isScrolling(); }, 2.0f));
    EXPECT_NEAR(centreOf(list->getItem(7)), 250.0f, 0.01f);
}

TEST_F(ScrollViewTest, TappingAnItemSelectsIt) {
    ListView* list = ListView::create();
    list->setContentSize(Size(100, 200));
    scene->addChild(list);
    for (int i = 0; i < 3; ++i) list->pushBackCustomItem(Button::create("item", "", "", TextureResType::PLIST));
    frame();
    std::vector<ListView::EventType> events;
    list->addEventListener([&](eng::Ref*, ListView::EventType e) { events.push_back(e); });
    Finger f;
    f.down(50, 200 - 60);  // the second item
    f.up(50, 200 - 60);
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    EXPECT_EQ(events, (std::vector<ListView::EventType>{ListView::EventType::ON_SELECTED_ITEM_START,
                                                        ListView::EventType::ON_SELECTED_ITEM_END}));
}

// --- Page view ---

namespace {

class PageViewTest : public ScrollViewTest {
protected:
    PageView* pages(int count) {
        PageView* p = PageView::create();
        p->setContentSize(Size(300, 200));
        p->setPosition(100, 100);
        for (int i = 0; i < count; ++i) p->addPage(Layout::create());
        scene->addChild(p);
        frame();
        p->addEventListener([this, p](eng::Ref*, PageView::EventType) { turns.push_back(p->getCurrentPageIndex()); });
        return p;
    }
    void slowDrag(Finger& f, float fromX, float dx) {
        f.down(fromX, 200);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            frames(6);
            f.move(fromX + dx * i / steps, 200);
        }
        frames(6);
        f.up(fromX + dx, 200);
    }
    bool settle(PageView* p) { return runUntil([&] { return !p->isScrolling(); }, 3.0f); }
    std::vector<long> turns;
};

}  // namespace

TEST_F(PageViewTest, PagesSnapAndReportTheirTurns) {
    PageView* p = pages(3);
    EXPECT_EQ(p->getItem(1)->getContentSize(), Size(300, 200));
    EXPECT_EQ(p->getItem(1)->getPosition(), Vec2(300, 0));
    struct Step {
        const char* name;
        float from, dx;
        long page;
    };
    const Step steps[] = {
        {"past half a page", 350, -200, 1},
        {"less than half springs back", 350, -100, 1},
        {"back past half", 150, 200, 0},
        {"nothing before the first page", 150, 250, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        turns.clear();
        Finger f;
        slowDrag(f, s.from, s.dx);
        ASSERT_TRUE(settle(p));
        EXPECT_EQ(p->getCurrentPageIndex(), s.page);
        EXPECT_FLOAT_EQ(x(p), -300.0f * s.page);
        EXPECT_EQ(turns, std::vector<long>{s.page});
    }
}

TEST_F(PageViewTest, AQuickFlickTurnsOnePage) {
    PageView* p = pages(3);
    Finger f;
    drag(f, {300, 200}, {-25, 0}, 3);  // 75 points, fast
    ASSERT_TRUE(settle(p));
    EXPECT_EQ(p->getCurrentPageIndex(), 1);
    drag(f, {300, 200}, {-25, 0}, 3);
    ASSERT_TRUE(settle(p));
    drag(f, {300, 200}, {-25, 0}, 3);  // no page after the last
    ASSERT_TRUE(settle(p));
    EXPECT_EQ(p->getCurrentPageIndex(), 2);
    EXPECT_FLOAT_EQ(x(p), -600.0f);
}

TEST_F(PageViewTest, PagesInCode) {
    PageView* p = pages(3);
    p->scrollToPage(2);
    ASSERT_TRUE(settle(p));
    EXPECT_EQ(turns, std::vector<long>{2});
    EXPECT_FLOAT_EQ(x(p), -600.0f);
    p->setCurrentPageIndex(0);  // a jump: no turn reported
    EXPECT_EQ(turns.size(), 1u);
    EXPECT_FLOAT_EQ(x(p), 0.0f);
    p->scrollToPage(7);  // clamped
    ASSERT_TRUE(settle(p));
    EXPECT_EQ(p->getCurrentPageIndex(), 2);
    p->removePageAtIndex(2);
    EXPECT_EQ(p->getCurrentPageIndex(), 1);
}

TEST_F(PageViewTest, NestedVerticalScrollViewKeepsVerticalDragsAndPassesHorizontalOnes) {
    PageView* p = pages(2);
    ScrollView* inner = ScrollView::create();
    inner->setInnerContainerSize(Size(300, 800));
    inner->setInertiaScrollEnabled(false);  // keeps the button in view for the second drag
    p->insertPage(inner, 0);  // sized to the page view
    frame();
    EXPECT_EQ(inner->getContentSize(), Size(300, 200));
    EXPECT_FLOAT_EQ(inner->getInnerContainerPosition().y, -600.0f);
    Button* b = Button::create("item", "", "", TextureResType::PLIST);
    b->setPosition(150, 700);  // view (150, 100): world (250, 200)
    inner->addChild(b);
    std::string log;
    record(b, &log);

    Finger f;
    drag(f, {250, 200}, {0, 10}, 6);  // vertical: the inner view scrolls, pages stay
    ASSERT_TRUE(settle(p));
    EXPECT_TRUE(runUntil([&] { return !inner->isScrolling(); }, 3.0f));
    EXPECT_GT(inner->getInnerContainerPosition().y, -600.0f);
    EXPECT_EQ(p->getCurrentPageIndex(), 0);
    EXPECT_EQ(log.back(), 'C');

    const float innerY = inner->getInnerContainerPosition().y;
    log.clear();
    const Vec2 onButton = b->convertToWorldSpace(Vec2(50, 20));
    f.down(onButton.x, onButton.y);  // horizontal, starting on the button: the page turns
    for (int i = 1; i <= 10; ++i) {
        frames(6);
        f.move(onButton.x - 20.0f * i, onButton.y);
    }
    f.up(onButton.x - 200.0f, onButton.y);
    ASSERT_TRUE(settle(p));
    EXPECT_EQ(p->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(inner->getInnerContainerPosition().y, innerY);
    EXPECT_EQ(log.back(), 'C');
}

// The only item is taken off the list behind its back and the list asked to lay out again,
// all as a scroll comes to rest: the magnetic settling must find no item, not a null one.
TEST_F(ScrollViewTest, MagneticListWhoseLastItemLeftBehindItsBackStopsCleanly) {
    ListView* list = ListView::create();
    list->setContentSize(Size(200, 200));
    list->setPosition(100, 100);
    list->setMagneticType(ListView::MagneticType::CENTER);
    scene->addChild(list);
    for (int i = 0; i < 8; ++i) list->pushBackCustomItem(Button::create("item", "", "", TextureResType::PLIST));
    frame();
    int ended = 0;
    list->addEventListener([&](eng::Ref*, ScrollView::EventType e) {
        if (e != ScrollView::EventType::AUTOSCROLL_ENDED || ended++) return;
        while (!list->getInnerContainer()->getChildren().empty())
            list->getInnerContainer()->getChildren().back()->removeFromParent();
        list->setItemsMargin(5);
    });
    list->scrollToBottom(0.1f, false);
    EXPECT_TRUE(runUntil([&] { return !list->isScrolling(); }, 2.0f));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(list->getItems().empty());
}

// A drag that began on a child: the view's listener drops the view (and so the child's
// ancestors) as the drag starts or as the list's item tap ends.
TEST_F(ScrollViewTest, RemovingTheViewFromItsListenerDuringAChildsTouchIsSafe) {
    {
        ScrollView* v = view(false, false);
        Button* b = Button::create("item", "", "", TextureResType::PLIST);
        b->setPosition(100, 900);  // world (200, 200)
        v->addChild(b);
        int began = 0;
        v->addEventListener([&began](eng::Ref* sender, ScrollView::EventType e) {
            if (e != ScrollView::EventType::SCROLLING_BEGAN) return;
            ++began;
            static_cast<ScrollView*>(sender)->removeFromParent();
        });
        eng::AutoreleasePool::getInstance().clear();  // the scene holds the only reference
        Finger f;
        drag(f, {200, 200}, {0, 5}, 4);
        EXPECT_EQ(began, 1);
    }
    {
        ListView* list = ListView::create();
        list->setContentSize(Size(200, 200));
        list->setPosition(100, 100);
        scene->addChild(list);
        list->pushBackCustomItem(Button::create("item", "", "", TextureResType::PLIST));
        int chosen = 0;
        list->addEventListener([&chosen](eng::Ref* sender, ListView::EventType e) {
            if (e != ListView::EventType::ON_SELECTED_ITEM_END) return;
            ++chosen;
            static_cast<ListView*>(sender)->removeFromParent();
        });
        eng::AutoreleasePool::getInstance().clear();
        frame();
        const Vec2 centre = list->getItem(0)->convertToWorldSpace(Vec2(50, 20));
        Finger f;
        f.down(centre.x, centre.y);
        f.up(centre.x, centre.y);
        EXPECT_EQ(chosen, 1);
    }
}
