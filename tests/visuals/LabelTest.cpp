// TTF labels: size follows the text, the texture is rebuilt only on change, wrapping and
// clipping in a box, alignment, outline, scripts (Arabic, CJK) and a missing font.
#include <algorithm>
#include <string>

#include "VisualsTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/sprites/Texture2D.h"

using namespace eng;
using visuals::kCjkFont;
using visuals::kLatinFont;

namespace {

class LabelTest : public visuals::VisualsTest {
protected:
    void SetUp() override {
        VisualsTest::SetUp();
        ASSERT_TRUE(haveFile(kLatinFont)) << "no " << kLatinFont << " (fonts-dejavu-core)";
    }
    Label* make(const std::string& text, float size = 20.0f, const Size& box = Size()) {
        Label* label = Label::createWithTTF(text, kLatinFont, size, box);
        root_->addChild(label);
        return label;
    }
};

// Texture pixels with any coverage, and where they lie (x, y in pixels, y = 0 the top row).
struct Ink {
    int count = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

Ink inkOf(Texture2D* texture, uint8_t threshold = 0) {
    Ink ink;
    if (!texture) return ink;
    const auto& px = texture->getPixelData();
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(static_cast<size_t>(y) * w + x) * 4 + 3] > threshold) {
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

TEST_F(LabelTest, ContentSizeFollowsTheText) {
    Label* label = make("Hi");
    const Size small = label->getContentSize();
    EXPECT_GT(small.width, 0.0f);
    EXPECT_GT(small.height, 15.0f);
    label->setString("Hello wide world");
    EXPECT_GT(label->getContentSize().width, small.width * 3.0f);
    EXPECT_FLOAT_EQ(label->getContentSize().height, small.height);
    label->setString("two\nlines");
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_GT(label->getContentSize().height, small.height * 1.8f);
    // A bigger font, a bigger label.
    label->setString("Hi");
    label->setFontSize(40.0f);
    EXPECT_GT(label->getContentSize().height, small.height * 1.8f);
}

TEST_F(LabelTest, TextureIsRebuiltOnlyWhenTextOrStyleChanges) {
    Label* label = make("Score");
    render();
    ASSERT_EQ(label->getRenderCount(), 1u);
    Texture2D* first = label->getTexture();
    ASSERT_NE(first, nullptr);

    render();
    label->setString("Score");          // same text
    label->setColor(Color3B(255, 0, 0));  // node tint: vertex colour only
    label->setOpacity(100);
    label->setPosition(30, 40);
    render();
    EXPECT_EQ(label->getRenderCount(), 1u);
    EXPECT_EQ(label->getTexture(), first);

    // Several changes before the next frame cost one rebuild.
    label->setString("Score 2");
    label->setTextColor(Color4B(0, 255, 0, 255));
    label->enableOutline(Color4B(0, 0, 0, 255), 2);
    render();
    render();
    EXPECT_EQ(label->getRenderCount(), 2u);

    label->setTextColor(Color4B(0, 0, 255, 255));
    render();
    EXPECT_EQ(label->getRenderCount(), 3u);

    // A new size is a new font from the cache and a new, bigger picture.
    const int before = label->getTexture()->getPixelsHigh();
    label->setFontSize(40.0f);
    render();
    EXPECT_EQ(label->getRenderCount(), 4u);
    EXPECT_GT(label->getTexture()->getPixelsHigh(), before * 3 / 2);
}

// A label faded out (itself or by a parent that passes its opacity on) is rendered when it
// starts to show; until then it draws nothing at all.
TEST_F(LabelTest, AWhollyTransparentLabelRendersWhenItShows) {
    Node* panel = Node::create();
    panel->setCascadeOpacityEnabled(true);
    root_->addChild(panel);
    Label* own = make("Own");
    Label* child = Label::createWithTTF("Child", kLatinFont, 20);
    panel->addChild(child);
    own->setOpacity(0);
    panel->setOpacity(0);
    EXPECT_TRUE(render().batches.empty());
    EXPECT_EQ(own->getRenderCount(), 0u);
    EXPECT_EQ(child->getRenderCount(), 0u);
    own->setString("Own 2");  // changed while hidden: still one render when it shows
    own->setOpacity(1);
    const RenderFrame& frame = render();
    EXPECT_EQ(own->getRenderCount(), 1u);
    EXPECT_EQ(child->getRenderCount(), 0u);
    ASSERT_EQ(frame.vertices.size(), 4u);
    EXPECT_EQ(frame.vertices[0].color.a, 1);
    panel->setOpacity(200);
    EXPECT_EQ(render().vertices.size(), 8u);
    EXPECT_EQ(child->getRenderCount(), 1u);
    // Asked for outright, the texture is there at any opacity.
    Label* hidden = make("Hidden");
    hidden->setOpacity(0);
    EXPECT_GT(inkOf(hidden->getTexture()).count, 0);
}

TEST_F(LabelTest, DrawsOneQuadOfItsContentSizeAroundTheAnchor) {
    Label* label = make("Quad");
    label->setPosition(100, 50);
    const Size s = label->getContentSize();
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.vertices.size(), 4u);
    ASSERT_EQ(frame.batches.size(), 1u);
    Texture2D* page = label->getAtlasPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(frame.batches[0].texture, page);
    EXPECT_EQ(frame.batches[0].shader, ShaderKind::PositionTextureColor);
    EXPECT_NEAR(frame.vertices[0].position.x, 100 - s.width / 2, 1e-3);
    EXPECT_NEAR(frame.vertices[0].position.y, 50 - s.height / 2, 1e-3);
    EXPECT_NEAR(frame.vertices[3].position.x, 100 + s.width / 2, 1e-3);
    EXPECT_NEAR(frame.vertices[3].position.y, 50 + s.height / 2, 1e-3);
    // The quad shows exactly the label's place on the page, its top row at the top.
    const Texture2D* own = label->getTexture();
    ASSERT_NE(own, nullptr);
    EXPECT_LT(frame.vertices[2].v, frame.vertices[0].v);
    EXPECT_FLOAT_EQ(frame.vertices[2].v, frame.vertices[3].v);
    EXPECT_NEAR((frame.vertices[0].v - frame.vertices[2].v) * page->getPixelsHigh(), own->getPixelsHigh(), 1e-3);
    EXPECT_NEAR((frame.vertices[3].u - frame.vertices[2].u) * page->getPixelsWide(), own->getPixelsWide(), 1e-3);
}

TEST_F(LabelTest, WrapsInsideItsBoxAndClipsWhatDoesNotFit) {
    const std::string text = "the quick brown fox jumps over the lazy dog again and again";
    Label* label = make(text, 16.0f, Size(120, 0));
    EXPECT_GT(label->getStringNumLines(), 3);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 120.0f);
    Texture2D* texture = label->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 120);
    Ink ink = inkOf(texture);
    EXPECT_GT(ink.count, 0);
    EXPECT_LT(ink.maxX, 120);
    const float wrappedHeight = label->getContentSize().height;

    // A box lower than the text keeps its height: the rest is clipped, not drawn outside.
    label->setDimensions(120, 30);
    EXPECT_EQ(label->getContentSize(), Size(120, 30));
    texture = label->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsHigh(), 30);
    EXPECT_GT(wrappedHeight, 30.0f);

    // Words stay whole: a word longer than the box is a line of its own.
    label->setDimensions(40, 0);
    label->setString("a verylongwordthatdoesnotfit b");
    EXPECT_EQ(label->getStringNumLines(), 3);
}

TEST_F(LabelTest, AlignmentMovesTheInkInsideTheBox) {
    Label* label = make("ab", 20.0f, Size(200, 100));
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        bool left, right, top, bottom;  // ink near that edge
    } cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, true, false, true, false},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, false, true, false, true},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, false, false, false, false},
    };
    for (const Case& c : cases) {
        label->setAlignment(c.h, c.v);
        const Ink ink = inkOf(label->getTexture());
        ASSERT_GT(ink.count, 0);
        EXPECT_EQ(ink.minX < 20, c.left) << static_cast<int>(c.h);
        EXPECT_EQ(ink.maxX > 180, c.right) << static_cast<int>(c.h);
        EXPECT_EQ(ink.minY < 20, c.top) << static_cast<int>(c.v);
        EXPECT_EQ(ink.maxY > 80, c.bottom) << static_cast<int>(c.v);
        if (c.h == TextHAlignment::CENTER) {
            EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 100.0, 4.0);
        }
    }
}

TEST_F(LabelTest, OutlineWidensTheTextAndShowsItsColour) {
    Label* label = make("O");
    const Size plain = label->getContentSize();
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->enableOutline(Color4B(255, 0, 0, 255), 3);
    EXPECT_FLOAT_EQ(label->getContentSize().width, plain.width + 6.0f);
    EXPECT_FLOAT_EQ(label->getContentSize().height, plain.height + 6.0f);
    Texture2D* texture = label->getTexture();
    ASSERT_NE(texture, nullptr);
    int red = 0, white = 0;
    const auto& px = texture->getPixelData();
    for (size_t i = 0; i < px.size(); i += 4) {
        if (px[i + 3] == 255 && px[i] == 255 && px[i + 1] == 0) ++red;
        if (px[i + 3] == 255 && px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255) ++white;
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);
    label->disableEffect();
    EXPECT_EQ(label->getContentSize(), plain);
}

TEST_F(LabelTest, ShadowAddsItsOffsetToTheSize) {
    Label* label = make("S");
    const Size plain = label->getContentSize();
    label->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2), 0);
    EXPECT_FLOAT_EQ(label->getContentSize().width, plain.width + 2.0f);
    EXPECT_FLOAT_EQ(label->getContentSize().height, plain.height + 2.0f);
    EXPECT_GT(inkOf(label->getTexture()).count, 0);
}

TEST_F(LabelTest, LineSpacingAndLineHeightChangeTheBlock) {
    Label* label = make("one\ntwo\nthree");
    const float normal = label->getContentSize().height;
    label->setLineSpacing(-10.0f);
    EXPECT_NEAR(label->getContentSize().height, normal - 20.0f, 1.0f);
    label->setLineSpacing(0.0f);
    label->setLineHeight(40.0f);
    EXPECT_FLOAT_EQ(label->getLineHeight(), 40.0f);
    EXPECT_GT(label->getContentSize().height, normal);
}

TEST_F(LabelTest, ArabicIsShapedRightToLeft) {
    // "Peace" in Arabic: joined letters need shaping; DejaVu Sans has the glyphs.
    Label* label = make("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85");
    ASSERT_GT(label->getContentSize().width, 20.0f);
    EXPECT_GT(inkOf(label->getTexture()).count, 50);
    ASSERT_TRUE(FontCache::getInstance()->canShapeText()) << "this SDL_ttf has no HarfBuzz: text is drawn unshaped";

    // Lam + alef shape into one ligature, narrower than the two letters apart.
    const float lam = make("\xD9\x84")->getContentSize().width;
    const float alef = make("\xD8\xA7")->getContentSize().width;
    EXPECT_LT(make("\xD9\x84\xD8\xA7")->getContentSize().width, lam + alef - 1.0f);

    // Alef, then five tatweels: read right to left, the tall alef is at the right end.
    Label* rtl = make("\xD8\xA7\xD9\x80\xD9\x80\xD9\x80\xD9\x80\xD9\x80", 30.0f);
    Texture2D* t = rtl->getTexture();
    ASSERT_NE(t, nullptr);
    const Ink ink = inkOf(t, 128);
    ASSERT_GT(ink.count, 0);
    int tallest = -1;
    for (int x = 0; x < t->getPixelsWide() && tallest < 0; ++x)
        for (int y = 0; y <= ink.minY + 1 && tallest < 0; ++y)
            if (t->getPixelData()[(static_cast<size_t>(y) * t->getPixelsWide() + x) * 4 + 3] > 128) tallest = x;
    EXPECT_GT(tallest, t->getPixelsWide() * 2 / 3);

    // Latin after Arabic goes back to left to right on the same cached font.
    label->setString("abc");
    EXPECT_GT(inkOf(label->getTexture()).count, 20);
}

TEST_F(LabelTest, CjkTextDrawsAndWrapsWithoutSpaces) {
    ASSERT_TRUE(haveFile(kCjkFont)) << "no " << kCjkFont << " (fonts-noto-cjk)";
    Label* label = Label::createWithTTF("\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C", kCjkFont, 24.0f);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 4 * 20.0f);
    EXPECT_GT(inkOf(label->getTexture()).count, 100);
    label->setDimensions(60, 0);
    EXPECT_GE(label->getStringNumLines(), 2);
}

// Malformed UTF-8 costs only the bad bytes: they draw as one replacement mark, the rest as
// usual, and the label goes on working.
TEST_F(LabelTest, InvalidUtf8DrawsAReplacementMark) {
    Label* ok = make("ok");
    const float okWidth = ok->getContentSize().width;
    const int okInk = inkOf(ok->getTexture()).count;
    Label* label = make(std::string("ok\xC3", 3));  // a sequence cut off at the end
    EXPECT_GT(label->getContentSize().width, okWidth + 5.0f);
    EXPECT_GT(inkOf(label->getTexture()).count, okInk);
    label->setString(std::string("\xF0\x9F", 2));
    render();
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_GT(inkOf(label->getTexture()).count, 0);
    label->setString("ok");
    EXPECT_FLOAT_EQ(label->getContentSize().width, okWidth);
    EXPECT_EQ(inkOf(label->getTexture()).count, okInk);
}

TEST_F(LabelTest, MissingFontLogsOnceAndDrawsNothing) {
    visuals::LogCapture log;
    Label* a = Label::createWithTTF("text", "fonts/none.ttf", 20.0f);
    Label* b = Label::createWithTTF("more", "fonts/none.ttf", 30.0f, Size(50, 20));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    root_->addChild(a);
    root_->addChild(b);
    EXPECT_FALSE(a->hasFont());
    EXPECT_EQ(a->getContentSize(), Size());
    EXPECT_EQ(b->getContentSize(), Size(50, 20));
    a->setString("changed");
    EXPECT_TRUE(render().batches.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("fonts/none.ttf"), std::string::npos);
}

TEST_F(LabelTest, FontsAreSharedByPathSizeAndOutline) {
    FontCache* cache = FontCache::getInstance();
    const size_t before = cache->getFontCount();
    make("a", 20);
    make("b", 20);
    EXPECT_EQ(cache->getFontCount(), before + 1);
    make("c", 21)->enableOutline(Color4B(0, 0, 0, 255), 2);
    render();  // the outlined copy opens when the texture is drawn
    EXPECT_EQ(cache->getFontCount(), before + 3);
    EXPECT_EQ(cache->getFont(kLatinFont, 20), cache->getFont(kLatinFont, 20));
    EXPECT_NE(cache->getFont(kLatinFont, 20), cache->getFont(kLatinFont, 20, 2));
}

// Every size opens from the one mapped file; each must still be its own size.
TEST_F(LabelTest, EachSizeOfOneFontFileKeepsItsOwnSize) {
    FontCache* cache = FontCache::getInstance();
    EXPECT_NE(cache->getFont(kLatinFont, 20), cache->getFont(kLatinFont, 40));
    Label* small = make("Size", 20);
    Label* big = make("Size", 40);
    Label* again = make("Size", 20);
    EXPECT_NEAR(big->getContentSize().height / small->getContentSize().height, 2.0f, 0.15f);
    EXPECT_EQ(again->getContentSize(), small->getContentSize());
    const Ink a = inkOf(small->getTexture()), b = inkOf(big->getTexture()), c = inkOf(again->getTexture());
    EXPECT_NEAR(static_cast<float>(b.maxY - b.minY) / (a.maxY - a.minY), 2.0f, 0.2f);
    EXPECT_EQ(c.count, a.count);
}

// What cannot be a font is refused like a missing one: logged once with why, nothing drawn.
TEST_F(LabelTest, AFileThatIsNotAFontIsRefusedOnce) {
    const std::string empty = ::testing::TempDir() + "/empty-font.ttf";
    const std::string text = ::testing::TempDir() + "/text-font.ttf";
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("", empty));
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("not a font, only words", text));
    const std::string folder = ::testing::TempDir();
    for (const std::string& path : {empty, text, folder}) {
        SCOPED_TRACE(path);
        LogCapture log;
        Label* label = make("text", 20);
        label->setFontFile(path);
        label->setFontSize(30);
        EXPECT_FALSE(label->hasFont());
        EXPECT_EQ(label->getTexture(), nullptr);
        EXPECT_TRUE(render().batches.empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("cannot open font"), std::string::npos) << log.lines[0];
        label->removeFromParent();
    }
}

TEST_F(LabelTest, SurvivesTheFontCacheBeingEmptiedBeforeItRenders) {
    Label* label = make("later");
    FontCache::destroyInstance();
    EXPECT_GT(inkOf(label->getTexture()).count, 0);
}

TEST_F(LabelTest, EmptyTextDrawsNothing) {
    Label* label = make("");
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_TRUE(render().batches.empty());
}

TEST_F(LabelTest, ContentScaleRendersMorePixelsForTheSamePoints) {
    Label* one = make("Scale");
    const Size points = one->getContentSize();
    const int pixels = one->getTexture()->getPixelsWide();
    Director::getInstance()->setContentScaleFactor(2.0f);
    Label* two = make("Scale");
    EXPECT_NEAR(two->getContentSize().width, points.width, 2.0f);
    EXPECT_NEAR(two->getTexture()->getPixelsWide(), 2 * pixels, 4);
}

}  // namespace
