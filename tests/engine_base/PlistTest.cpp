/*
 * Checks the property list reader and writer, separately and against each other. Reader tests
 * parse literal text and compare the resulting Value tree, then feed in broken documents that must
 * give a null value, an error text and a single log line. Writer tests send values out to text and
 * back through the reader, so a fault on either side shows as a difference. The two share a depth
 * limit, PlistReader::kMaxDepth, which the tests approach from both sides. LogCapture replaces a
 * global log sink, so captures must follow one another and not overlap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "LogCapture.h"
#include "TempFolder.h"
#include "engine/base/PlistReader.h"
#include "engine/base/PlistWriter.h"

using eng::PlistReader;
using eng::PlistWriter;
using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

namespace {

// Besides being read whole, this text is the source of the truncated cases further down, cut at
// half its length and four characters into its first integer tag. Keep an integer element in it
// when editing.
const char kValid[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>name</key><string>Car &amp; Co &lt;1&gt; &#233;</string>
	<key>spaces</key><string>  </string>
	<key>empty</key><string/>
	<key>cdata</key><string><![CDATA[a<b]]></string>
	<key>mixed</key><string>x <![CDATA[<y>]]> z</string>
	<key>blankTrue</key><true> </true>
	<key>count</key><integer> -12 </integer>
	<key>plus</key><integer>+7</integer>
	<key>big</key><integer>5000000000</integer>
	<key>ratio</key><real>0.25</real>
	<key>exp</key><real>1e-3</real>
	<key>whole</key><real>3</real>
	<key>inf</key><real>+infinity</real>
	<key>on</key><true/>
	<key>off</key><false/>
	<key>when</key><date>2001-01-01T00:00:00Z</date>
	<key>leap</key><date>2000-02-29T23:59:59Z</date>
	<key>blob</key><data>
		AAEC/w==
	</data>
	<key>list</key><array><integer>1</integer><dict/><array/><string>{1, 2}</string></array>
	<!-- editors leave comments -->
	<key>dup</key><integer>1</integer>
	<key>dup</key><integer>2</integer>
</dict>
</plist>
)";

// Passes pointer and size, so NUL characters inside the text reach the reader instead of ending
// it.
bool parse(const std::string& text, Value& out, std::string* error = nullptr) {
    return PlistReader::parse(text.data(), text.size(), out, error);
}

// Builds depth arrays, one inside the other, with the innermost empty. The plist element around
// them is not counted: nested(kMaxDepth) must parse and nested(kMaxDepth + 1) must not.
std::string nested(int depth) {
    std::string s = "<plist>";
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return s + "</plist>";
}

// The output of mt19937 for a given seed is fixed by the C++ standard, so a failing input is the
// same on every run.
std::string garbage(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

}  // namespace

TEST(PlistReaderTest, ReadsEveryKind) {
    Value root;
    std::string error;
    ASSERT_TRUE(parse(kValid, root, &error)) << error;
    ASSERT_EQ(root.getType(), Value::Type::MAP);
    const ValueMap& m = root.asValueMap();
    EXPECT_EQ(m.at("name").asString(), "Car & Co <1> \xC3\xA9");
    EXPECT_EQ(m.at("spaces").asString(), "  ");
    // An empty string element is still a string, not a null value, so the type is checked as well
    // as the text.
    EXPECT_EQ(m.at("empty").getType(), Value::Type::STRING);
    EXPECT_EQ(m.at("empty").asString(), "");
    EXPECT_EQ(m.at("cdata").asString(), "a<b");
    EXPECT_EQ(m.at("mixed").asString(), "x <y> z");
    EXPECT_EQ(m.at("blankTrue"), Value(true));
    EXPECT_EQ(m.at("count"), Value(-12));
    EXPECT_EQ(m.at("plus"), Value(7));
    EXPECT_EQ(m.at("big"), Value(5000000000.0));  // beyond int: kept as a double
    EXPECT_EQ(m.at("ratio"), Value(0.25));
    EXPECT_EQ(m.at("exp"), Value(1e-3));
    EXPECT_EQ(m.at("whole"), Value(3.0));
    EXPECT_TRUE(std::isinf(m.at("inf").asDouble()));
    EXPECT_EQ(m.at("on"), Value(true));
    EXPECT_EQ(m.at("off"), Value(false));
    // Dates are held as seconds since 1970 in UTC: 31 years with 8 leap days are 11323 days, and
    // 11323 * 86400 = 978307200.
    EXPECT_EQ(m.at("when"), Value::date(978307200.0));
    // One second before 1 March 2000, which is 951868800. The date is valid only if 2000 counts as
    // a leap year.
    EXPECT_EQ(m.at("leap"), Value::date(951868799.0));
    EXPECT_EQ(m.at("blob"), Value(eng::ValueData{0, 1, 2, 255}));
    const ValueVector& list = m.at("list").asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value(ValueMap{}));
    EXPECT_EQ(list[2], Value(ValueVector{}));
    EXPECT_EQ(list[3], Value("{1, 2}"));
    EXPECT_EQ(m.at("dup"), Value(2));  // the last duplicate wins
}

TEST(PlistReaderTest, AcceptsBareRootAndArrays) {
    Value v;
    ASSERT_TRUE(parse("<array><string>a</string></array>", v));
    EXPECT_EQ(v, Value(ValueVector{Value("a")}));
    // The same Value is reused, so the string must replace the array from the parse before.
    ASSERT_TRUE(parse("<plist version=\"1.0\"><string>x</string></plist>", v));
    EXPECT_EQ(v, Value("x"));
}

TEST(PlistReaderTest, RejectsBrokenInputWithOneLogLine) {
    const std::string valid(kValid);
    struct Case {
        const char* name;
        std::string text;
    };
    // Each row breaks one rule of the format. Nesting is tried one level past the cap and again at
    // 200000 levels, where a recursive reader that checked its depth too late would run out of
    // stack.
    const Case cases[] = {
        {"empty", ""},
        {"blank", "  \n\t "},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"truncated inside a tag", valid.substr(0, valid.find("<integer>") + 4)},
        {"plain text", "hello"},
        {"mismatched closing tag", "<plist><dict></array></plist>"},
        {"unknown value tag", "<plist><dict><key>a</key><foo/></dict></plist>"},
        {"unknown root", "<html><body/></html>"},
        {"value without key", "<plist><dict><string>x</string></dict></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"two keys in a row", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>"},
        {"two values in plist", "<plist><true/><false/></plist>"},
        {"empty plist", "<plist version=\"1.0\"/>"},
        {"two roots", "<dict/><dict/>"},
        {"text in dict", "<plist><dict>junk<key>a</key><true/></dict></plist>"},
        {"text in array", "<plist><array>junk</array></plist>"},
        {"blank CDATA in dict", "<plist><dict><![CDATA[ ]]><key>a</key><true/></dict></plist>"},
        {"empty CDATA in array", "<plist><array><true/><![CDATA[]]></array></plist>"},
        {"text after an array element", "<plist><array><true/>junk</array></plist>"},
        {"text in plist", "<plist>junk<dict/></plist>"},
        {"text after a value in plist", "<plist><dict/>junk</plist>"},
        {"element in true", "<plist><true><dict/></true></plist>"},
        {"element after text in string", "<plist><string>a<b/></string></plist>"},
        {"element first in string", "<plist><string><b/>a</string></plist>"},
        {"element in string", "<plist><string>a<b/></string></plist>"},
        {"element in key", "<plist><dict><key>a<b/></key><true/></dict></plist>"},
        {"content in true", "<plist><true>yes</true></plist>"},
        {"integer with junk", "<plist><integer>12abc</integer></plist>"},
        {"integer empty", "<plist><integer/></plist>"},
        {"integer fraction", "<plist><integer>1.5</integer></plist>"},
        {"real text", "<plist><real>abc</real></plist>"},
        {"real empty", "<plist><real></real></plist>"},
        {"bad base64 character", "<plist><data>AB$=</data></plist>"},
        {"bad base64 length", "<plist><data>ABC</data></plist>"},
        {"bad base64 padding", "<plist><data>A===</data></plist>"},
        {"bad date month", "<plist><date>2001-13-01T00:00:00Z</date></plist>"},
        {"bad date day", "<plist><date>2001-02-29T00:00:00Z</date></plist>"},
        {"bad date form", "<plist><date>2001-01-01 00:00:00</date></plist>"},
        {"date without zone", "<plist><date>2001-01-01T00:00:00</date></plist>"},
        {"nesting too deep", nested(PlistReader::kMaxDepth + 1)},
        {"huge nesting", nested(200000)},
        {"binary plist", std::string("bplist00\xd1\x01\x02", 11)},
        {"NUL bytes", std::string("<plist>\0\0<dict/></plist>", 25)},
        {"binary garbage", garbage(4096, 1)},
        {"garbage after a tag", "<plist>" + garbage(512, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as 5, so the null check below shows that a failed parse resets the output instead
        // of leaving it alone.
        Value v(5);
        std::string error;
        EXPECT_FALSE(parse(c.text, v, &error));
        EXPECT_TRUE(v.isNull());
        EXPECT_FALSE(error.empty());

        // The capture starts after the direct parse, so it counts only the line from readData,
        // which must name the source it was given.
        LogCapture log;
        Value reported = PlistReader::readData(c.text.data(), c.text.size(), "case.plist");
        EXPECT_TRUE(reported.isNull());
        // A fatal check, because the next one reads the first line and needs it to exist.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("case.plist"), std::string::npos) << log.lines()[0];
    }
}

TEST(PlistReaderTest, NestingUpToTheCapIsFine) {
    Value v;
    std::string error;
    ASSERT_TRUE(parse(nested(PlistReader::kMaxDepth), v, &error)) << error;
    int depth = 0;
    // Follows the first element down and counts one per array. An empty array leads to the null
    // value, which ends the walk after the innermost array is counted: for two nested arrays depth
    // goes 1, 2 and stops.
    for (const Value* p = &v; p->getType() == Value::Type::VECTOR; ++depth)
        p = p->asValueVector().empty() ? &Value::null() : &p->asValueVector()[0];
    EXPECT_EQ(depth, PlistReader::kMaxDepth);
}

TEST(PlistReaderTest, FilesMissingBrokenOrOfTheWrongKind) {
    TempFolder dir;
    dir.write("broken.plist", "<plist><dict><key>a</key>");
    dir.write("list.plist", "<plist><array/></plist>");
    dir.write("good.plist", "<plist><dict><key>a</key><integer>1</integer></dict></plist>");
    // The last entry is a folder, which can be named but not read as a file.
    const std::string bad[] = {dir.file("missing.plist"), dir.file("broken.plist"), dir.path()};
    for (const std::string& path : bad) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_TRUE(PlistReader::readFile(path).isNull());
        EXPECT_TRUE(PlistReader::readMapFromFile(path).empty());
        EXPECT_EQ(log.lines().size(), 2u);  // one per call
    }
    // Built after the captures in the loop are gone, since the destructor of each one clears the
    // shared sink.
    LogCapture log;
    // The file is a valid list, but a map was asked for: the result is empty and the mismatch is
    // logged.
    EXPECT_TRUE(PlistReader::readMapFromFile(dir.file("list.plist")).empty());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(PlistReader::readMapFromFile(dir.file("good.plist")).at("a"), Value(1));
    EXPECT_TRUE(PlistReader::readVectorFromFile(dir.file("list.plist")).empty());
    // Still the one line from the mismatch: the good map and the empty but valid list add nothing.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(PlistWriterTest, RoundTripsEveryKind) {
    // Holds the values most easily lost in text: markup characters and a CDATA end mark, a
    // carriage return, which XML parsers normally turn into a newline, a string of blanks, and the
    // smallest and largest positive doubles. The lowest int is written as a subtraction because
    // 2147483648 does not fit an int.
    ValueMap map{
        {"text", Value("a & b < c > d \r\n\t \xC3\xA9 ]]>")},
        {"blank", Value("   ")},
        {"empty", Value("")},
        {"int", Value(-2147483647 - 1)},
        {"double", Value(0.1)},
        {"tiny", Value(5e-324)},
        {"huge", Value(1.7976931348623157e308)},
        {"negInf", Value(-std::numeric_limits<double>::infinity())},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"date", Value::date(1700000000.0)},
        {"beforeEpoch", Value::date(-86400.0 * 365)},
        {"data", Value(eng::ValueData{0, 1, 2, 3, 254, 255, 128})},
        {"noData", Value(eng::ValueData{})},
        {"list", Value(ValueVector{Value(1), Value("two"), Value(ValueMap{{"k", Value(3.5)}}), Value(ValueVector{})})},
        {"dict", Value(ValueMap{{"inner", Value(ValueMap{})}})},
        {"key with <&>", Value(1)},
    };
    std::string text;
    ASSERT_TRUE(PlistWriter::write(map, text));
    Value back;
    std::string error;
    ASSERT_TRUE(parse(text, back, &error)) << error << "\n" << text;
    EXPECT_EQ(back, Value(map)) << text;
}

TEST(PlistWriterTest, FloatsComeBackAsTheSameNumber) {
    // Compared for exact equality, so the writer must print enough digits. The set includes the
    // largest finite float and 16777217, which a float already rounds to 16777216 before it is
    // written.
    const float floats[] = {0.1f, 0.3f, 1.0f / 3.0f, -123.456f, 1e-30f, 3.4028235e38f, 16777217.0f};
    for (float f : floats) {
        std::string text;
        ASSERT_TRUE(PlistWriter::write(Value(ValueVector{Value(f)}), text));
        Value back;
        ASSERT_TRUE(parse(text, back));
        EXPECT_EQ(back.asValueVector()[0].asFloat(), f) << text;
    }
    std::string text;
    ASSERT_TRUE(PlistWriter::write(Value(std::numeric_limits<double>::quiet_NaN()), text));
    Value back;
    ASSERT_TRUE(parse(text, back));
    // NaN is not equal even to itself, so this needs isnan and not a comparison.
    EXPECT_TRUE(std::isnan(back.asDouble()));
}

TEST(PlistWriterTest, DeterministicWithSortedKeys) {
    ValueMap a, b;
    const char* keys[] = {"zeta", "alpha", "Mid", "beta", "alpha2", "_x"};
    for (int i = 0; i < 6; ++i) a.emplace(keys[i], Value(i));
    for (int i = 5; i >= 0; --i) b.emplace(keys[i], Value(i));  // the other insertion order
    std::string ta, tb;
    ASSERT_TRUE(PlistWriter::write(a, ta));
    ASSERT_TRUE(PlistWriter::write(b, tb));
    EXPECT_EQ(ta, tb);
    size_t last = 0;
    // Plain byte order: upper case comes before '_', which comes before lower case, and a key
    // comes before a longer one that begins with it.
    for (const char* k : {"Mid", "_x", "alpha", "alpha2", "beta", "zeta"}) {
        // Searching for the whole element keeps "alpha" from matching inside "alpha2".
        size_t at = ta.find(std::string("<key>") + k + "</key>");
        ASSERT_NE(at, std::string::npos) << k;
        EXPECT_GT(at, last) << k;
        last = at;
    }
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(ta.rfind("<?xml", 0), 0u);
}

TEST(PlistWriterTest, RefusesWhatTheReaderWouldReject) {
    std::string text = "unchanged";
    EXPECT_FALSE(PlistWriter::write(Value(), text));
    Value deep(ValueVector{});
    // One empty array wrapped kMaxDepth times makes kMaxDepth + 1 levels, one more than the reader
    // accepts.
    for (int i = 0; i < PlistReader::kMaxDepth; ++i) deep = Value(ValueVector{std::move(deep)});
    EXPECT_FALSE(PlistWriter::write(deep, text));
    // A refused write leaves the caller's string as it was.
    EXPECT_EQ(text, "unchanged");

    // NONE members are left out.
    ASSERT_TRUE(PlistWriter::write(ValueMap{{"gone", Value()}, {"kept", Value(1)}}, text));
    Value back;
    ASSERT_TRUE(parse(text, back));
    EXPECT_EQ(back, Value(ValueMap{{"kept", Value(1)}}));
}
