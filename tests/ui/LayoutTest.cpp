// Layout boxes: vertical and horizontal stacking with margins and gravity, absolute layouts
// leaving children alone, relayout after changes, and clipping cutting touches off.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "tests/ui/UiTestSupport.h"

using eng::Size;
using eng::Vec2;
using eng::ui::ImageView;
using eng::ui::Layout;
using eng::ui::LinearLayoutParameter;
using eng::ui::Margin;
using eng::ui::TextureResType;
using Gravity = eng::ui::LinearLayoutParameter::LinearGravity;

namespace {

class LayoutTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addFrame("cell", 40, 20);
    }
    ImageView* cell(Layout* box, const Margin& margin, Gravity gravity = Gravity::NONE) {
        ImageView* v = ImageView::create("cell", TextureResType::PLIST);
        auto* p = LinearLayoutParameter::create();
        p->setMargin(margin);
        p->setGravity(gravity);
        v->setLayoutParameter(p);
        box->addChild(v);
        return v;
    }
};

}  // namespace

TEST_F(LayoutTest, VerticalBoxStacksFromTheTopWithMargins) {
    Layout* box = Layout::create();
    box->setContentSize(Size(200, 300));
    box->setLayoutType(Layout::Type::VERTICAL);
    scene->addChild(box);
    // Margins as the shop's columns use them.
    const Margin m(10, 10, 120, 10);
    ImageView* a = cell(box, m);
    ImageView* b = cell(box, m);
    ImageView* c = cell(box, m, Gravity::RIGHT);
    ImageView* d = cell(box, Margin(), Gravity::CENTER_HORIZONTAL);
    box->forceDoLayout();
    // Anchors are the centres: x = left margin + 20; y = top - margin - 10, each 40 lower.
    EXPECT_EQ(a->getPosition(), Vec2(30, 280));
    EXPECT_EQ(b->getPosition(), Vec2(30, 240));
    EXPECT_EQ(c->getPosition(), Vec2(200 - 120 - 20, 200));
    EXPECT_EQ(d->getPosition(), Vec2(100, 180 - 10));
    // Scaled children take their scaled size.
    a->setScale(0.5f);
    box->forceDoLayout();
    EXPECT_EQ(a->getPosition(), Vec2(20, 285));
    EXPECT_EQ(b->getPosition(), Vec2(30, 250));
}

TEST_F(LayoutTest, HorizontalBoxRunsLeftToRightWithGravity) {
    Layout* box = Layout::create();
    box->setContentSize(Size(400, 100));
    box->setLayoutType(Layout::Type::HORIZONTAL);
    scene->addChild(box);
    ImageView* a = cell(box, Margin(10, 10, 120, 10));
    ImageView* b = cell(box, Margin(5, 0, 0, 0), Gravity::BOTTOM);
    ImageView* c = cell(box, Margin(), Gravity::CENTER_VERTICAL);
    frame();  // laid out before drawing
    EXPECT_EQ(a->getPosition(), Vec2(30, 80));
    EXPECT_EQ(b->getPosition(), Vec2(10 + 40 + 120 + 5 + 20, 10));
    EXPECT_EQ(c->getPosition(), Vec2(215 + 20, 50));
    // A column that is itself a box inside a row.
    Layout* column = Layout::create();
    column->setContentSize(Size(50, 60));
    box->addChild(column);
    frame();
    EXPECT_EQ(column->getPosition(), Vec2(255, 40));
}

TEST_F(LayoutTest, AbsoluteLayoutLeavesChildrenWhereTheyAre) {
    Layout* box = Layout::create();
    box->setContentSize(Size(100, 100));
    scene->addChild(box);
    ImageView* a = cell(box, Margin(10, 10, 10, 10));
    a->setPosition(33, 44);
    frame();
    EXPECT_EQ(a->getPosition(), Vec2(33, 44));
}

TEST_F(LayoutTest, ClippingLayoutHidesTouchesOutsideIt) {
    Layout* box = Layout::create();
    box->setContentSize(Size(100, 100));
    box->setPosition(100, 100);
    box->setClippingEnabled(true);
    scene->addChild(box);
    addFrame("wide", 300, 40);
    auto* b = eng::ui::Button::create("wide", "", "", TextureResType::PLIST);
    b->setPosition(50, 50);  // sticks out on both sides
    box->addChild(b);
    std::string log;
    record(b, &log);
    Finger f;
    f.down(150, 150);
    f.up(150, 150);
    EXPECT_EQ(log, "BEK");
    log.clear();
    f.down(250, 150);  // on the button, outside the box
    f.up(250, 150);
    EXPECT_EQ(log, "");
    box->setClippingEnabled(false);
    f.down(250, 150);
    f.up(250, 150);
    EXPECT_EQ(log, "BEK");
}
