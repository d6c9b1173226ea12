// The label atlas: TrueType labels share pages and batch, a changed text moves to a fresh
// place (the old one is reused), a full page spills to another, text too big for a page keeps
// a texture of its own, and odd text or a missing font behave as without the atlas.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "VisualsTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/sprites/Texture2D.h"

using namespace eng;
using visuals::kLatinFont;

namespace {

class LabelAtlasTest : public visuals::VisualsTest {
protected:
    void SetUp() override {
        VisualsTest::SetUp();
        ASSERT_TRUE(haveFile(kLatinFont)) << "no " << kLatinFont << " (fonts-dejavu-core)";
        LabelAtlas::destroyInstance();
    }
    void TearDown() override {
        VisualsTest::TearDown();
        LabelAtlas::destroyInstance();
    }
    Label* make(const std::string& text, float size = 20.0f) {
        Label* label = Label::createWithTTF(text, kLatinFont, size);
        root_->addChild(label);
        return label;
    }
    static LabelAtlas& atlas() { return *LabelAtlas::getInstance(); }
};

// The label's pixels on its page, with the border around them, equal its own texture.
void expectOnPage(Label* label) {
    Texture2D* page = label->getAtlasPage();
    ASSERT_NE(page, nullptr);
    const Texture2D* own = label->getTexture();
    ASSERT_NE(own, nullptr);
    const int w = own->getPixelsWide(), h = own->getPixelsHigh();
    // Find the place through the quad the label draws.
    Renderer renderer;
    renderer.beginFrame();
    label->draw(&renderer, AffineTransform::identity(), 0);
    const RenderFrame& frame = renderer.getFrame();
    ASSERT_EQ(frame.vertices.size(), 4u);
    const int x0 = static_cast<int>(frame.vertices[2].u * page->getPixelsWide() + 0.5f);
    const int y0 = static_cast<int>(frame.vertices[2].v * page->getPixelsHigh() + 0.5f);
    const std::vector<uint8_t>& pagePx = page->getPixelData();
    const std::vector<uint8_t>& ownPx = own->getPixelData();
    auto pagePixel = [&](int x, int y) { return &pagePx[(static_cast<size_t>(y) * page->getPixelsWide() + x) * 4]; };
    int mismatches = 0;
    for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; ++x) {
            const int sx = std::clamp(x, 0, w - 1), sy = std::clamp(y, 0, h - 1);
            if (std::memcmp(pagePixel(x0 + x, y0 + y), &ownPx[(static_cast<size_t>(sy) * w + sx) * 4], 4) != 0)
                ++mismatches;
        }
    EXPECT_EQ(mismatches, 0) << "the page does not hold the label's pixels and border";
}

TEST_F(LabelAtlasTest, LabelsShareAPageAndDrawInOneBatch) {
    Label* a = make("Coins 12");
    Label* b = make("Time 0:42", 30.0f);
    b->setPosition(200, 100);
    const RenderFrame& frame = render();
    ASSERT_NE(a->getAtlasPage(), nullptr);
    EXPECT_EQ(a->getAtlasPage(), b->getAtlasPage());
    EXPECT_EQ(frame.countDrawCalls(), 1u);
    EXPECT_EQ(atlas().getPageCount(), 1u);
    EXPECT_EQ(atlas().getPlaceCount(), 2u);
    expectOnPage(a);
    expectOnPage(b);
}

TEST_F(LabelAtlasTest, AChangedTextUpdatesThePageAndGivesItsPlaceBack) {
    Label* label = make("100");
    Label* other = make("stays");
    render();
    Texture2D* page = label->getAtlasPage();
    ASSERT_NE(page, nullptr);
    const uint32_t version = page->getVersion();
    for (int score = 101; score < 400; ++score) {
        label->setString(std::to_string(score));
        render();
    }
    EXPECT_EQ(label->getString(), "399");
    EXPECT_EQ(label->getAtlasPage(), page);
    EXPECT_GT(page->getVersion(), version);
    EXPECT_EQ(atlas().getPlaceCount(), 2u);  // one place each, however often it changed
    EXPECT_EQ(atlas().getPageCount(), 1u);
    expectOnPage(label);
    expectOnPage(other);
    int first = 0, end = 0;
    EXPECT_TRUE(page->takeChangedRows(first, end));
    EXPECT_LT(first, end);
    // A label that goes away gives its place back.
    root_->removeChild(label);
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(atlas().getPlaceCount(), 1u);
}

TEST_F(LabelAtlasTest, AFullPageSpillsToAnotherAndTooBigTextKeepsItsOwnTexture) {
    atlas().setPageSize(160, 64);
    std::vector<Label*> labels;
    for (int i = 0; i < 12; ++i) labels.push_back(make("Wave " + std::to_string(i), 16.0f));
    render();
    EXPECT_GT(atlas().getPageCount(), 1u);
    EXPECT_LE(atlas().getPageCount(), LabelAtlas::kMaxPages);
    for (Label* label : labels) {
        SCOPED_TRACE(label->getString());
        if (label->getAtlasPage()) expectOnPage(label);
    }
    // Wider than a page: drawn from a texture of its own, as before.
    Label* wide = make("a line of text far wider than the whole page", 16.0f);
    const RenderFrame& frame = render();
    EXPECT_EQ(wide->getAtlasPage(), nullptr);
    ASSERT_NE(wide->getTexture(), nullptr);
    EXPECT_EQ(frame.batches.back().texture, wide->getTexture());
    // With every page full, the rest still draw from textures of their own.
    for (int i = 0; i < 40; ++i) make("more " + std::to_string(i), 16.0f);
    const RenderFrame& full = render();
    EXPECT_EQ(atlas().getPageCount(), LabelAtlas::kMaxPages);
    EXPECT_GT(full.countDrawCalls(), LabelAtlas::kMaxPages);
}

TEST_F(LabelAtlasTest, BadTextAndMissingFontsBehaveAsWithoutTheAtlas) {
    struct Case {
        const char* name;
        std::string text;
        std::string font;
        bool drawn;
    } cases[] = {
        {"broken UTF-8", std::string("ok \xff\xc3(\xe2\x82 end"), kLatinFont, true},
        {"a glyph the font lacks", "\xf0\x9f\x9a\x97 car", kLatinFont, true},
        {"only a lacking glyph", "\xe4\xb8\xad", kLatinFont, true},
        {"no text", "", kLatinFont, false},
        {"missing font", "text", "/no/such/font.ttf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root_->removeAllChildren();
        Label* label = Label::createWithTTF(c.text, c.font, 20.0f);
        root_->addChild(label);
        const RenderFrame& frame = render();
        EXPECT_EQ(frame.countDrawCalls(), c.drawn ? 1u : 0u);
        EXPECT_EQ(label->getAtlasPage() != nullptr, c.drawn);
        if (c.drawn) expectOnPage(label);
    }
    root_->removeAllChildren();
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(atlas().getPlaceCount(), 0u);
}

}  // namespace

TEST_F(LabelAtlasTest, PagesNoLabelIsOnAreReleasedAndComeBackWhenNeeded) {
    atlas().setPageSize(160, 64);
    std::vector<Label*> labels;
    for (int i = 0; i < 12; ++i) labels.push_back(make("Wave " + std::to_string(i), 16.0f));
    render();
    const size_t pages = atlas().getPageCount();
    ASSERT_GT(pages, 1u);
    // The labels of the later pages go, the first page's stay.
    Texture2D* first = atlas().getPage(0);
    std::vector<Label*> kept;
    for (Label* label : labels) {
        if (label->getAtlasPage() == first)
            kept.push_back(label);
        else
            root_->removeChild(label);
    }
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(atlas().getPageCount(), pages);  // kept until asked
    atlas().releaseEmptyPages();
    ASSERT_EQ(atlas().getPageCount(), 1u);
    EXPECT_EQ(atlas().getPage(0), first);
    // More text takes a fresh page again.
    for (int i = 0; i < 12; ++i) kept.push_back(make("Coin " + std::to_string(i), 16.0f));
    render();
    EXPECT_GT(atlas().getPageCount(), 1u);
    for (Label* label : kept) {
        SCOPED_TRACE(label->getString());
        if (label->getAtlasPage()) expectOnPage(label);
    }
}
