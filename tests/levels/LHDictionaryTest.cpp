// The in-memory level model: typed getters, text forms, the reader's bounds.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHPlistReader.h"
#include "game/levels/LHUtils.h"
#include "game/levels/LHValue.h"

namespace {

// Feeds small property-list texts and literal strings to the level model and checks what comes
// out. Most tests wrap a body of key and value elements with plist(), hand the text to parse() and
// query the resulting LHDictionary through its typed getters; the rest call LHUtils and LHValue
// directly. A null from parse() means that the reader refused the text, so the tests assert on the
// pointer before they use it. The fixture empties the autorelease pool after each test, so the raw
// pointers are used only inside the test that got them.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

LHDictionary* parse(const std::string& text) { return LHPlistReader::dictionaryFromData(text.data(), text.size()); }

class LHDictionaryTest : public ::testing::Test {
protected:
    // gtest runs this even when an ASSERT has ended the test body early, so objects pooled by a
    // failed test don't pile up into the next one.
    void TearDown() override { eng::AutoreleasePool::getInstance().clear(); }
};

TEST_F(LHDictionaryTest, LeavesReadAsTextWhateverTheirElement) {
    LHDictionary* d = parse(plist("<key>i</key><integer>42</integer>"
                                  "<key>si</key><string>42</string>"
                                  "<key>r</key><real>3.75</real>"
                                  "<key>sr</key><string>3.75</string>"
                                  "<key>t</key><true/><key>f</key><false/>"
                                  "<key>st</key><string>1</string>"
                                  "<key>sf</key><string>false</string>"
                                  "<key>s0</key><string>0</string>"
                                  "<key>s00</key><string>0.0</string>"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->intForKey("i"), 42);
    EXPECT_EQ(d->intForKey("si"), 42);
    EXPECT_FLOAT_EQ(d->floatForKey("r"), 3.75f);
    EXPECT_FLOAT_EQ(d->floatForKey("sr"), 3.75f);
    EXPECT_EQ(d->intForKey("r"), 3);  // leading integer of "3.75"
    EXPECT_TRUE(d->boolForKey("t"));
    EXPECT_FALSE(d->boolForKey("f"));
    EXPECT_TRUE(d->boolForKey("st"));
    EXPECT_FALSE(d->boolForKey("sf"));
    EXPECT_FALSE(d->boolForKey("s0"));
    EXPECT_TRUE(d->boolForKey("s00"));  // only "", "0" and "false" are false
    // The text keeps its spelling from the file. A value stored as a float and printed again could
    // come back as "3.750000".
    EXPECT_EQ(d->stringForKey("r"), "3.75");
}

TEST_F(LHDictionaryTest, MissingKeysAndWrongKindsReadAsEmpty) {
    LHDictionary* d = parse(plist("<key>d</key><dict/><key>a</key><array/><key>s</key><string>x</string>"));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->hasKey("none"));
    EXPECT_TRUE(d->hasKey("d"));
    // A 0 cannot tell a missing key from a stored zero or a value of the wrong kind; hasKey is the
    // call that can.
    EXPECT_EQ(d->intForKey("none"), 0);
    EXPECT_FALSE(d->boolForKey("none"));
    EXPECT_EQ(d->stringForKey("none"), "");
    EXPECT_EQ(d->pointForKey("none"), eng::Vec2());
    EXPECT_EQ(d->intForKey("d"), 0);
    EXPECT_EQ(d->dictForKey("a"), nullptr);
    EXPECT_EQ(d->arrayForKey("d"), nullptr);
    EXPECT_EQ(d->dictForKey("s"), nullptr);
    // An empty container is still an object, so <dict/> and a missing key differ by the pointer
    // alone.
    EXPECT_NE(d->dictForKey("d"), nullptr);
    EXPECT_NE(d->arrayForKey("a"), nullptr);
}

TEST_F(LHDictionaryTest, NumberTexts) {
    struct Case { const char* text; int i; float f; };
    // The two readers stop at different places in one text: "1e3" is 1 as an int, which ends at
    // the e, but 1000 as a float. Ints out of range clamp to the nearest limit, while a float that
    // overflows, as "1e999" does, reads as 0 and not as infinity. "1e" has no exponent digits, so
    // the float keeps the 1. The lowest int is spelled as a subtraction because the literal
    // 2147483648 does not fit an int.
    const Case cases[] = {
        {"12", 12, 12.0f},          {"  -7", -7, -7.0f},       {"+5", 5, 5.0f},
        {"12px", 12, 12.0f},        {"1e3", 1, 1000.0f},       {".5", 0, 0.5f},
        {"abc", 0, 0.0f},           {"", 0, 0.0f},             {"-", 0, 0.0f},
        {"99999999999", 2147483647, 99999999999.0f},           {"-99999999999", -2147483647 - 1, -99999999999.0f},
        {"1e999", 1, 0.0f},         {"inf", 0, 0.0f},          {"nan", 0, 0.0f},
        {"1e", 1, 1.0f},            {"0x10", 0, 0.0f},
    };
    for (const Case& c : cases) {
        // The text is added to the failure message because all rows share these two lines.
        EXPECT_EQ(LHUtils::intFromString(c.text), c.i) << c.text;
        EXPECT_FLOAT_EQ(LHUtils::floatFromString(c.text), c.f) << c.text;
    }
}

TEST_F(LHDictionaryTest, PointSizeRectTexts) {
    EXPECT_EQ(LHUtils::pointFromString("{1.5, -2}"), eng::Vec2(1.5f, -2.0f));
    EXPECT_EQ(LHUtils::pointFromString(" { 3 ,4 } "), eng::Vec2(3, 4));
    EXPECT_EQ(LHUtils::sizeFromString("{750, 1334}"), eng::Size(750, 1334));
    EXPECT_EQ(LHUtils::rectFromString("{{0.1, 0.2}, {0.5, 1}}"), eng::Rect(0.1f, 0.2f, 0.5f, 1.0f));
    // Malformed text reads as zeros.
    const char* bad[] = {"", "{", "{1, 2", "1, 2", "{1 2}", "{1, 2, 3}", "{a, b}", "{1, 2}x",
                         "{1e999, 2}", "{nan, 1}", "{{1, 2}, {3, 4}}"};
    // A point is read whole or not at all. "{1, 2}x" and "{1, 2, 3}" start with a good pair, yet
    // none of it is kept, and in "{1e999, 2}" the overflow takes the valid 2 with it.
    for (const char* t : bad) EXPECT_EQ(LHUtils::pointFromString(t), eng::Vec2()) << t;
    const char* badRects[] = {"{1, 2}", "{{1, 2}, {3, 4}", "{{1, 2} {3, 4}}", "{{1, 2}, {3}}"};
    for (const char* t : badRects) EXPECT_EQ(LHUtils::rectFromString(t), eng::Rect()) << t;
    // Long text is read once and bounded.
    std::string deep(100000, '{');
    // With 100000 opening braces, a parser that recursed per brace would risk the stack, and one
    // that rescanned from each brace would take about 5 billion steps.
    EXPECT_EQ(LHUtils::rectFromString(deep), eng::Rect());
}

TEST_F(LHDictionaryTest, ColourTexts) {
    struct Case { const char* text; eng::Color3B c; };
    // The numbers are red, green, blue and a fourth that Color3B has no room for. Each is scaled
    // by 255: 0.5 gives 127.5 and so 127, 0.999 gives 254.745 and so 254, and 2 gives 510, which
    // is held at 255.
    const Case cases[] = {
        {"{{1, 0.5}, {0, 1}}", {255, 127, 0}},  // truncated, not rounded
        {"{{0, 0}, {0, 0}}", {0, 0, 0}},
        {"{{2, -1}, {0.999, 0}}", {255, 0, 254}},  // clamped
        {"{{1, 1}}", {0, 0, 0}},                   // malformed
    };
    for (const Case& c : cases) EXPECT_EQ(LHUtils::colorFromString(c.text), c.c) << c.text;
}

TEST_F(LHDictionaryTest, ByteFromFloatTruncatesAndClamps) {
    // The argument is already on the 0 to 255 scale, unlike the parts of a colour text, which run
    // from 0 to 1 and are scaled first.
    EXPECT_EQ(LHUtils::byteFromFloat(128.0f), 128);
    EXPECT_EQ(LHUtils::byteFromFloat(0.5f), 0);  // "alpha" 0.5 is opacity 0
    EXPECT_EQ(LHUtils::byteFromFloat(254.9f), 254);
    // The clamp has to come before the conversion: in C++, converting a float to an integer type
    // that cannot hold its whole part is undefined.
    EXPECT_EQ(LHUtils::byteFromFloat(1e9f), 255);
    EXPECT_EQ(LHUtils::byteFromFloat(-3.0f), 0);
}

TEST_F(LHDictionaryTest, NestedContainersAndArrays) {
    LHDictionary* d = parse(plist("<key>children</key><array>"
                                  "<dict><key>name</key><string>a</string></dict>"
                                  "<string>{1, 2}</string><integer>7</integer><array/></array>"));
    ASSERT_NE(d, nullptr);
    LHArray* a = d->arrayForKey("children");
    ASSERT_NE(a, nullptr);
    // The indexes below rely on these four elements standing in document order.
    ASSERT_EQ(a->count(), 4u);
    ASSERT_NE(a->dictAtIndex(0), nullptr);
    EXPECT_EQ(a->dictAtIndex(0)->stringForKey("name"), "a");
    EXPECT_EQ(a->pointAtIndex(1), eng::Vec2(1, 2));
    EXPECT_EQ(a->intAtIndex(2), 7);
    EXPECT_NE(a->arrayAtIndex(3), nullptr);
    EXPECT_EQ(a->dictAtIndex(1), nullptr);
    // An index past the end reads like an element of the wrong kind: null for a container, empty
    // for a text.
    EXPECT_EQ(a->dictAtIndex(99), nullptr);
    EXPECT_EQ(a->stringAtIndex(99), "");
}

TEST_F(LHDictionaryTest, ManyKeysStayFindableAndRepeatedKeyKeepsLast) {
    std::string body;
    for (int i = 0; i < 100; ++i) body += "<key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
    // Writes k5 a second time. The count stays at 100 because the later value replaces the earlier
    // one instead of adding an entry.
    body += "<key>k5</key><integer>500</integer>";
    LHDictionary* d = parse(plist(body));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->count(), 100u);
    EXPECT_EQ(d->intForKey("k99"), 99);
    EXPECT_EQ(d->intForKey("k5"), 500);
    EXPECT_EQ(d->allKeys().front(), "k0");
}

TEST_F(LHDictionaryTest, ReaderRefusesBrokenFiles) {
    std::string good = plist("<key>a</key><string>b</string>");
    // Each of these gives null rather than a partly filled dictionary. The array and string roots
    // are well-formed XML but offer no dictionary to return. The last text begins the way a binary
    // property list does.
    const std::string cases[] = {
        "",
        "not xml at all",
        good.substr(0, good.size() / 2),                       // truncated
        "<plist><array><string>x</string></array></plist>",   // root not a dictionary
        "<plist><string>x</string></plist>",
        plist("<key>a</key><bogus>1</bogus>"),                 // unknown value element
        "bplist00\x01\x02",
    };
    for (const std::string& c : cases) EXPECT_EQ(parse(c), nullptr) << c;
    EXPECT_NE(parse(good), nullptr);
    EXPECT_NE(parse("<dict><key>a</key><true/></dict>"), nullptr);  // root without <plist>
}

TEST_F(LHDictionaryTest, ReaderDropsDanglingKeysAndValues) {
    // Of two keys in a row the first has no value and is dropped, while the second takes "x".
    // "nokey" follows a finished pair, so it has no key to go under. Such slips cost one entry
    // each, whereas an unknown element costs the whole document.
    LHDictionary* d = parse(plist("<key>lonely</key><key>a</key><string>x</string><string>nokey</string>"));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->hasKey("lonely"));
    EXPECT_EQ(d->stringForKey("a"), "x");
    EXPECT_EQ(d->count(), 1u);
}

TEST_F(LHDictionaryTest, ReaderBoundsNesting) {
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<key>n</key><dict>";
        for (int i = 0; i < depth; ++i) s += "</dict>";
        return plist(s);
    };
    // plist() puts a root dictionary around the nest, so the real depth is greater than the
    // argument. The depths right at the limit are left open here.
    EXPECT_NE(parse(nested(LHPlistReader::kMaxDepth - 2)), nullptr);
    EXPECT_EQ(parse(nested(LHPlistReader::kMaxDepth + 1)), nullptr);
    EXPECT_EQ(parse(nested(100000)), nullptr);  // no stack overflow
}

TEST_F(LHDictionaryTest, EngineValueRoundTrip) {
    eng::ValueMap m;
    m["i"] = eng::Value(3);
    m["d"] = eng::Value(2.5);
    m["b"] = eng::Value(true);
    m["s"] = eng::Value("{1, 2}");
    eng::ValueVector v;
    v.emplace_back(eng::Value(7));
    v.emplace_back(eng::ValueMap{{"x", eng::Value(1)}});
    m["v"] = eng::Value(v);
    LHDictionary* d = LHDictionary::createWithValueMap(m);
    EXPECT_EQ(d->intForKey("i"), 3);
    EXPECT_FLOAT_EQ(d->floatForKey("d"), 2.5f);
    EXPECT_TRUE(d->boolForKey("b"));
    EXPECT_EQ(d->pointForKey("s"), eng::Vec2(1, 2));
    ASSERT_NE(d->arrayForKey("v"), nullptr);
    EXPECT_EQ(d->arrayForKey("v")->dictAtIndex(1)->intForKey("x"), 1);

    // Leaves remember their kind beside their text: 3 comes back as an INTEGER and true as a
    // BOOLEAN, not as strings.
    eng::ValueMap back = LHUtils::Dictionary_To_ValueMap(d);
    EXPECT_EQ(back["i"].getType(), eng::Value::Type::INTEGER);
    EXPECT_EQ(back["d"].getType(), eng::Value::Type::DOUBLE);
    EXPECT_EQ(back["b"].getType(), eng::Value::Type::BOOLEAN);
    EXPECT_EQ(back["s"].asString(), "{1, 2}");
    // at() throws when an element is missing, which fails the test, where [] on a map would
    // quietly add an empty one.
    EXPECT_EQ(back["v"].asValueVector().at(1).asValueMap().at("x").asInt(), 1);
    EXPECT_TRUE(LHUtils::Dictionary_To_ValueMap(nullptr).empty());
    EXPECT_TRUE(LHUtils::Array_To_ValueVector(nullptr).empty());
}

TEST_F(LHDictionaryTest, Paths) {
    // The slash stays on, so a file name can be appended directly. With no folder the result is
    // empty, which joins just as well.
    EXPECT_EQ(LHUtils::removeLastPathComponent("res/Loading.lhplist"), "res/");
    EXPECT_EQ(LHUtils::removeLastPathComponent("Loading.lhplist"), "");
    EXPECT_EQ(LHUtils::getLastPathComponent("res/Loading.lhplist"), "Loading.lhplist");
    // A closing slash belongs to the last component, so a folder path gives "res/" and not an
    // empty text.
    EXPECT_EQ(LHUtils::getLastPathComponent("a/res/"), "res/");
    EXPECT_EQ(LHUtils::getLastPathComponent("plain"), "plain");
    EXPECT_EQ(LHUtils::getImagePathWithFilename("SpriteSheet1.plist", "res/", "hd"), "res/hd/SpriteSheet1.plist");
}

TEST_F(LHDictionaryTest, Geometry) {
    LHValue* touch = LHUtils::LHLinesIntersection({0, 0}, {2, 0}, {2, 0}, {2, 5});
    ASSERT_NE(touch, nullptr);  // touching at an end point
    EXPECT_EQ(touch->getPoint(), eng::Vec2(2, 0));
    LHValue* cross = LHUtils::LHLinesIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0});
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->getPoint(), eng::Vec2(1, 1));
    EXPECT_EQ(LHUtils::LHLinesIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1}), nullptr);  // parallel
    // The lines y = x and x + y = 3 do cross, at (1.5, 1.5), but the first segment ends at (1, 1)
    // and the second at (2, 1).
    EXPECT_EQ(LHUtils::LHLinesIntersection({0, 0}, {1, 1}, {3, 0}, {2, 1}), nullptr);  // beyond the segments
    // Whole turns are added or taken off: -90 + 360 is 270, and 720 is two full turns, so 0.
    EXPECT_FLOAT_EQ(LHUtils::LHNormalAbsoluteAngleDegrees(-90), 270);
    EXPECT_FLOAT_EQ(LHUtils::LHNormalAbsoluteAngleDegrees(720), 0);
    // The numbers are x, y, width and height, so these two rectangles share just the corner (1,
    // 1).
    EXPECT_TRUE(LHUtils::LHRectOverlapsRect({0, 0, 1, 1}, {1, 1, 1, 1}));  // touching
    EXPECT_FALSE(LHUtils::LHRectOverlapsRect({0, 0, 1, 1}, {1.5f, 0, 1, 1}));
    for (int i = 0; i < 100; ++i) {
        float r = LHUtils::LHRandomFloat(2, 3);
        EXPECT_GE(r, 2);
        EXPECT_LE(r, 3);
    }
    // An LHValue holds a point or a colour, and asking for the one it does not hold gives zeros.
    LHValue* c = LHValue::create(eng::Color4F(1, 0.5f, 0, 1));
    EXPECT_EQ(c->getPoint(), eng::Vec2());
    EXPECT_FLOAT_EQ(c->getColor().g, 0.5f);
    EXPECT_FLOAT_EQ(LHValue::create(eng::Vec2(1, 1))->getColor().a, 0.0f);
}

}  // namespace
