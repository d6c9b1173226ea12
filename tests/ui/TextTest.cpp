// Text widgets and button titles over a real TrueType font (skipped without it), and the
// stencil commands a clipping scroll view wraps around its content.
#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

using eng::Size;
using eng::ui::Button;
using eng::ui::Text;
using eng::ui::TextureResType;

namespace {

// Exercises the label behind a button title, the Text widget and the batches of a clipping scroll
// view. The fixture adds a frame named btn to the scene that UiTest prepares. Each test adds its
// widgets to that scene, then either sends touches with Finger or visits the scene with a renderer
// of its own. Zoom needs frames to run, while sizes and strings are read straight after they are
// set.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class TextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a test never measures text
        // without its font.
        ASSERT_TRUE(eng::FileUtils::getInstance().isFileExist(kFont)) << "no " << kFont << " (fonts-dejavu-core)";
        addFrame("btn", 120, 40);
    }
};

}  // namespace

TEST_F(TextTest, ButtonTitleIsACentredLabel) {
    Button* b = Button::create("btn", "", "", TextureResType::PLIST);
    scene->addChild(b);
    b->setTitleFontName(kFont);
    b->setTitleFontSize(20);
    b->setTitleColor(eng::Color3B(13, 65, 143));
    b->setTitleText("Play");
    eng::Label* title = b->getTitleLabel();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(b->getTitleText(), "Play");
    // Half of the 120 × 40 frame registered in SetUp.
    EXPECT_EQ(title->getPosition(), eng::Vec2(60, 20));
    EXPECT_EQ(title->getTextColor(), eng::Color4B(13, 65, 143, 255));
    EXPECT_FLOAT_EQ(title->getFontSize(), 20.0f);
    EXPECT_GT(title->getContentSize().width, 0.0f);
    // The title zooms with the image.
    b->setPressedActionEnabled(true);
    Finger f;
    f.down(0, 0);
    f.up(0, 0);
    b->setPosition(300, 300);
    f.down(300, 300);
    frames(10);
    // Read while the finger is still down; ten frames of 1/60 s give the zoom about 0.17 s to
    // finish.
    EXPECT_FLOAT_EQ(title->getScale(), 1.1f);
    f.up(300, 300);
    frames(10);
    EXPECT_FLOAT_EQ(title->getScale(), 1.0f);
    // A replaced title label is the one shown.
    eng::Label* other = eng::Label::createWithTTF("Go", kFont, 12);
    b->setTitleLabel(other);
    EXPECT_EQ(b->getTitleText(), "Go");
    EXPECT_EQ(other->getParent(), b);
    EXPECT_EQ(b->getChildrenCount(), 4u);  // three images and the new title
}

TEST_F(TextTest, TextFollowsItsLabelAndCanBeTapped) {
    Text* text = Text::create("Hello", kFont, 24);
    ASSERT_NE(text, nullptr);
    scene->addChild(text);
    text->setPosition(200, 200);
    // A copy, so the change of text below cannot alter the width it is compared with.
    const Size first = text->getContentSize();
    EXPECT_GT(first.width, 0.0f);
    text->setString("Hello, longer");
    EXPECT_GT(text->getContentSize().width, first.width);
    EXPECT_EQ(text->getString(), "Hello, longer");
    std::string log;
    // The listeners keep the address of log, so it has to outlive the touches sent below.
    record(text, &log);
    Finger f;
    f.down(200, 200);
    f.up(200, 200);
    EXPECT_EQ(log, "");  // touch is off by default
    text->setTouchEnabled(true);
    f.down(200, 200);
    f.up(200, 200);
    // Began, ended, then the click; no M, because the finger never moves.
    EXPECT_EQ(log, "BEK");
}

TEST_F(TextTest, ScrollViewDrawsItsContentInsideAStencil) {
    eng::ui::ScrollView* view = eng::ui::ScrollView::create();
    view->setContentSize(Size(100, 100));
    view->setInnerContainerSize(Size(100, 300));
    view->addChild(eng::ui::ImageView::create("btn", TextureResType::PLIST));
    scene->addChild(view);
    eng::Renderer renderer;
    renderer.beginFrame();
    scene->visit(&renderer, eng::AffineTransform::identity(), 0);
    using Kind = eng::DrawBatch::Kind;
    std::vector<Kind> kinds;
    // Order matters here: the first Triangles batch is the stencil's shape, the second the image.
    for (const eng::DrawBatch& b : renderer.getFrame().batches) kinds.push_back(b.kind);
    // The stencil rectangle, then the image, then back out.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::StencilBegin, Kind::Triangles, Kind::StencilContent, Kind::Triangles,
                                        Kind::StencilEnd}));
    view->setClippingEnabled(false);
    // Starts a new frame; otherwise the five batches from above would be counted along with the
    // image's one.
    renderer.beginFrame();
    scene->visit(&renderer, eng::AffineTransform::identity(), 0);
    EXPECT_EQ(renderer.getFrame().batches.size(), 1u);
}
