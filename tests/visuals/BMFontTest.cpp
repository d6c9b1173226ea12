// Bitmap fonts: the BMFont text descriptor, broken descriptors, and glyph quads.
#include <string>

#include "VisualsTestSupport.h"
#include "engine/nodes/BMFontConfiguration.h"
#include "engine/nodes/Label.h"
#include "engine/sprites/Texture2D.h"

using namespace eng;
using visuals::kFixtures;

namespace {

// Follows bitmap fonts from descriptor text to the vertices a label hands to the renderer. The
// first tests load or parse a BMFontConfiguration directly; the later ones create a Label from a
// descriptor, attach it to root_ and read the frame that render() returns. The metrics of
// tiny.fnt, partly checked in the first test, are what the expected widths and quad positions
// further down are worked out from.
class BMFontTest : public visuals::VisualsTest {};

TEST_F(BMFontTest, ParsesTheDescriptor) {
    BMFontConfiguration* font = BMFontConfiguration::getOrCreate(kFixtures + "tiny.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getLineHeight(), 16);
    EXPECT_EQ(font->getBase(), 12);
    EXPECT_EQ(font->getFontSize(), 12);
    EXPECT_EQ(font->getGlyphCount(), 4u);
    const BMFontConfiguration::Glyph* b = font->getGlyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect, Rect(8, 0, 6, 12));
    EXPECT_EQ(b->xOffset, 1);
    EXPECT_EQ(b->yOffset, 2);
    EXPECT_EQ(b->xAdvance, 8);
    EXPECT_EQ(font->getKerning('A', 'B'), -2);
    // Kerning belongs to an ordered pair: A then B has an entry, B then A has none and yields 0.
    EXPECT_EQ(font->getKerning('B', 'A'), 0);
    EXPECT_EQ(font->getGlyph('Z'), nullptr);
    ASSERT_NE(font->getPageTexture(0), nullptr);
    EXPECT_EQ(font->getPageTexture(0)->getPixelsWide(), 32);
    // Cached: the same object for the same file.
    EXPECT_EQ(BMFontConfiguration::getOrCreate(kFixtures + "tiny.fnt"), font);
}

TEST_F(BMFontTest, BrokenDescriptorsAreRefused) {
    // Both lines are well formed, so a case that uses the two of them is refused for the one fault
    // it adds.
    const std::string common = "common lineHeight=16 base=12 pages=1\n";
    const std::string page = "page id=0 file=\"p.png\"\n";
    // Two cases sit at numeric limits: 1114112 is 0x110000, one past the last Unicode code point,
    // and 99999999999 does not fit in 32 bits.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no common line", page + "char id=65 x=0 y=0 width=1 height=1\n"},
        {"no page", common + "char id=65 x=0 y=0 width=1 height=1\n"},
        {"page without file", common + "page id=0\n"},
        {"char without id", common + page + "char x=0 y=0 width=1 height=1\n"},
        {"char with text for a number", common + page + "char id=65 x=zero y=0 width=1 height=1\n"},
        {"char beyond unicode", common + page + "char id=1114112 x=0 y=0 width=1 height=1\n"},
        {"huge width", common + page + "char id=65 x=0 y=0 width=99999999999 height=1\n"},
        {"negative position", common + page + "char id=65 x=-4 y=0 width=1 height=1\n"},
        {"char on a missing page", common + page + "char id=65 x=0 y=0 width=1 height=1 page=3\n"},
        {"page ids with a gap", common + "page id=1 file=\"p.png\"\n"},
        {"bad kerning", common + page + "kerning first=65 second=66\n"},
        {"bad line height", "common lineHeight=-3\n" + page},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message from an earlier case cannot satisfy the check
        // for this one.
        std::string error;
        BMFontConfiguration* font = BMFontConfiguration::parse(c.text, "", &error);
        EXPECT_EQ(font, nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // Reached only when a broken descriptor was accepted after all; the caller owns what parse
        // returns and has to release it.
        if (font) font->release();
    }
    // Unknown lines and keys are ignored.
    std::string error;
    BMFontConfiguration* font =
        BMFontConfiguration::parse("hello world\n" + common + page + "char id=65 x=0 y=0 width=1 height=1 extra=7\n",
                                   "dir/", &error);
    ASSERT_NE(font, nullptr) << error;
    // The directory passed to parse is put in front of the page's file name.
    EXPECT_EQ(font->getPageFiles()[0], "dir/p.png");
    font->release();
}

TEST_F(BMFontTest, MissingFileOrPageLogsOneLineAndTheLabelDrawsNothing) {
    for (const std::string& name : {kFixtures + "nothing.fnt", kFixtures + "missing_page.fnt"}) {
        // A new capture for each name, so the count below covers one label from creation through
        // rendering.
        visuals::LogCapture log;
        Label* label = Label::createWithBMFont(name, "AB");
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->hasFont());
        root_->addChild(label);
        EXPECT_TRUE(render().batches.empty());
        EXPECT_EQ(log.lines.size(), 1u) << name;
    }
}

TEST_F(BMFontTest, GlyphQuadsFollowOffsetsAdvancesAndKerning) {
    Label* label = Label::createWithBMFont(kFixtures + "tiny.fnt", "AB C");
    ASSERT_NE(label, nullptr);
    // With a zero anchor the label's lower left corner lies at its position, so the expected
    // coordinates are plain offsets from (10, 20).
    label->setAnchorPoint(Vec2());
    label->setPosition(10, 20);
    root_->addChild(label);
    // A: advance 9, kerning A-B −2, B: 8, space: 5, C: 9 → 29 wide; one line of 16.
    EXPECT_EQ(label->getContentSize(), Size(29, 16));
    EXPECT_EQ(label->getGlyphQuadCount(), 3u);  // the space has no quad
    const RenderFrame& frame = render();
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].texture, label->getTexture());
    // Three quads of two triangles: 3 × 6 indices over 3 × 4 vertices.
    EXPECT_EQ(frame.batches[0].indexCount, 18u);
    ASSERT_EQ(frame.vertices.size(), 12u);
    // Worked example for B: x0 = 10 + pen 7 + xoffset 1 = 18, and x1 adds the width 6. The top of
    // the line is 20 + 16 = 36, so y1 = 36 − 2 = 34 and y0 = 34 − 12 = 22. Its texture rectangle
    // runs from 8 / 32 to 14 / 32 across and from 0 to 12 / 16 down.
    struct Expect {
        float x0, y0, x1, y1, u0, v0, u1, v1;  // world rectangle; texture rectangle (v down)
    } glyphs[] = {
        {10, 22, 18, 34, 0.0f, 0.0f, 0.25f, 0.75f},        // A: yoffset 2 from the top (36)
        {18, 22, 24, 34, 0.25f, 0.0f, 14 / 32.0f, 0.75f},  // B: pen 9 − 2, xoffset 1
        {30, 22, 38, 30, 0.5f, 0.0f, 0.75f, 0.5f},         // C: pen 20, yoffset 6, 8 high
    };
    for (int g = 0; g < 3; ++g) {
        // Four vertices per quad: 0 is lower left, 1 lower right, 2 upper left, 3 upper right. As
        // v grows downwards, the start of the texture rectangle is read from vertex 2 and its end
        // from vertex 1.
        const Vertex* q = &frame.vertices[g * 4];
        const Expect& e = glyphs[g];
        EXPECT_FLOAT_EQ(q[0].position.x, e.x0) << g;
        EXPECT_FLOAT_EQ(q[0].position.y, e.y0) << g;
        EXPECT_FLOAT_EQ(q[3].position.x, e.x1) << g;
        EXPECT_FLOAT_EQ(q[3].position.y, e.y1) << g;
        EXPECT_FLOAT_EQ(q[2].u, e.u0) << g;
        EXPECT_FLOAT_EQ(q[2].v, e.v0) << g;
        EXPECT_FLOAT_EQ(q[1].u, e.u1) << g;
        EXPECT_FLOAT_EQ(q[1].v, e.v1) << g;
    }
}

TEST_F(BMFontTest, LinesAlignmentAndColour) {
    Label* label = Label::createWithBMFont(kFixtures + "tiny.fnt", "A\nAAA", TextHAlignment::RIGHT);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2());
    root_->addChild(label);
    // Three advances of 9 make 27, and two lines of 16 make 32.
    EXPECT_EQ(label->getContentSize(), Size(27, 32));
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    const RenderFrame& frame = render();
    // Four letters of four vertices; the line break adds no quad. Vertices 0 to 3 are the short
    // line, 4 to 7 the first A of the long one.
    ASSERT_EQ(frame.vertices.size(), 16u);
    // The short first line ends where the long one does: A's quad at 18..26, top line.
    EXPECT_FLOAT_EQ(frame.vertices[0].position.x, 18.0f);
    EXPECT_FLOAT_EQ(frame.vertices[3].position.y, 30.0f);
    EXPECT_FLOAT_EQ(frame.vertices[4].position.x, 0.0f);
    EXPECT_FLOAT_EQ(frame.vertices[7].position.y, 14.0f);
    // Premultiplied tint.
    EXPECT_EQ(frame.vertices[0].color, Color4B(128, 0, 0, 128));

    // Wrapping at a maximum line width breaks at the space.
    label->setString("AB AB");
    // AB takes 9 − 2 + 8 = 15, and a space with a second AB would bring it to 35, past the limit
    // of 20. The content then takes the full limit as its width, not the 15 of the text.
    label->setMaxLineWidth(20);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize(), Size(20, 32));
}

TEST_F(BMFontTest, ScoreFontDrawsDigitsInOneBatch) {
    const std::string fnt = DRIFT_DATA_DIR "/fonts/ScoreFont.fnt";
    // Stops the test here, so absent data is reported as such and not as a wrong quad count.
    ASSERT_TRUE(haveFile(fnt)) << "the game data is not generated";
    Label* label = Label::createWithBMFont(fnt, "1234567890");
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->hasFont());
    root_->addChild(label);
    EXPECT_EQ(label->getGlyphQuadCount(), 10u);
    const RenderFrame& frame = render();
    EXPECT_EQ(frame.countDrawCalls(), 1u);
    label->setString("0");
    // Setting a shorter string shrinks the label at once, without another render.
    EXPECT_LT(label->getContentSize().width, 80.0f);
}

}  // namespace
