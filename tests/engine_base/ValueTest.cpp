/*
 * Checks how a Value converts between kinds, gives access to its containers, copies, moves and
 * compares. A table runs each sample value through all five scalar conversions, which answer with
 * zero, false or empty text when a kind has nothing to offer. The remaining tests cover NaN,
 * container access on the wrong kind, assignment between a value and its own child, and the size
 * of the type.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

namespace {

// One sample value with the result expected from each conversion; the name labels a failure in the
// trace.
struct ConversionCase {
    const char* name;
    Value value;
    bool asBool;
    int asInt;
    float asFloat;
    double asDouble;
    std::string asString;
};

}  // namespace

TEST(ValueTest, ConversionsBetweenKinds) {
    // Beyond the range of a 32-bit int, so asInt has to clamp before it casts: converting an
    // out-of-range double to int is undefined behaviour.
    const double kBigD = 1e12;
    // Text counts as far as it parses, so "12px" gives 12 and "abc" gives 0. Its truth is not
    // simply a non-zero number: "true" and "YES" are true although both convert to 0. A date
    // counts seconds from 1970, so 86400 is one day and prints as the second of January.
    // Containers and data give false, zero and empty text even when they hold something.
    const ConversionCase cases[] = {
        {"none", Value(), false, 0, 0.0f, 0.0, ""},
        {"true", Value(true), true, 1, 1.0f, 1.0, "true"},
        {"false", Value(false), false, 0, 0.0f, 0.0, "false"},
        {"int", Value(42), true, 42, 42.0f, 42.0, "42"},
        {"negative int", Value(-7), true, -7, -7.0f, -7.0, "-7"},
        {"zero int", Value(0), false, 0, 0.0f, 0.0, "0"},
        {"float", Value(1.5f), true, 1, 1.5f, 1.5, "1.5"},
        {"float truncates toward zero", Value(-2.75f), true, -2, -2.75f, -2.75, "-2.75"},
        {"float 0.1 prints short", Value(0.1f), true, 0, 0.1f, double(0.1f), "0.1"},
        {"double", Value(2.25), true, 2, 2.25f, 2.25, "2.25"},
        {"double too big for int clamps", Value(kBigD), true, std::numeric_limits<int>::max(), 1e12f, kBigD, "1e+12"},
        {"double too small for int clamps", Value(-kBigD), true, std::numeric_limits<int>::min(), -1e12f, -kBigD, "-1e+12"},
        {"double too big for float", Value(1e300), true, std::numeric_limits<int>::max(),
         std::numeric_limits<float>::infinity(), 1e300, "1e+300"},
        {"numeric text", Value("1.2"), true, 1, 1.2f, 1.2, "1.2"},
        {"integer text", Value("17"), true, 17, 17.0f, 17.0, "17"},
        {"text with blanks and plus", Value("  +3.5"), true, 3, 3.5f, 3.5, "  +3.5"},
        {"leading number of text", Value("12px"), true, 12, 12.0f, 12.0, "12px"},
        {"exponent text", Value("1e3"), true, 1000, 1000.0f, 1000.0, "1e3"},
        {"non-numeric text", Value("abc"), false, 0, 0.0f, 0.0, "abc"},
        {"empty text", Value(""), false, 0, 0.0f, 0.0, ""},
        {"text true", Value("true"), true, 0, 0.0f, 0.0, "true"},
        {"text YES", Value("YES"), true, 0, 0.0f, 0.0, "YES"},
        {"text false", Value("false"), false, 0, 0.0f, 0.0, "false"},
        {"text zero", Value("0"), false, 0, 0.0f, 0.0, "0"},
        {"huge text", Value("1e999"), true, std::numeric_limits<int>::max(), std::numeric_limits<float>::infinity(),
         std::numeric_limits<double>::infinity(), "1e999"},
        {"std::string", Value(std::string("-4")), true, -4, -4.0f, -4.0, "-4"},
        {"date", Value::date(86400.0), true, 86400, 86400.0f, 86400.0, "1970-01-02T00:00:00Z"},
        {"vector", Value(ValueVector{Value(1)}), false, 0, 0.0f, 0.0, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), false, 0, 0.0f, 0.0, ""},
        {"data", Value(eng::ValueData{1, 2}), false, 0, 0.0f, 0.0, ""},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        // Exact comparison works because the expected values carry the same rounding. That is why
        // the 0.1f row expects double(0.1f): widening a float keeps its error and does not give
        // 0.1.
        EXPECT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(ValueTest, NanConvertsToZeroInteger) {
    // NaN compares false with both limits, so a range clamp alone would let it through to the
    // cast; it needs an answer of its own, zero.
    Value v(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(v.asInt(), 0);
    EXPECT_TRUE(std::isnan(v.asFloat()));
    EXPECT_NE(v, v);  // NaN is not equal to itself, like the number
}

TEST(ValueTest, ContainerAccessOnOtherKinds) {
    // On a const value of another kind the accessors give something empty instead of throwing, so
    // callers can read without checking the type first.
    const Value number(5);
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asData().empty());
    EXPECT_EQ(number.asStringRef(), "");

    // Non-const access builds a NONE value in place...
    Value built;
    // The first call turns NONE into a map, and the write lands in the value itself, as the next
    // checks show.
    built.asValueMap()["k"] = Value("v");
    ASSERT_EQ(built.getType(), Value::Type::MAP);
    EXPECT_EQ(built.asValueMap().at("k").asString(), "v");

    // ...but never clobbers a value of another kind.
    Value text("keep me");
    // The pushed element does not become part of text and is gone by the next call, which sees an
    // empty vector again.
    text.asValueVector().push_back(Value(1));
    EXPECT_EQ(text.getType(), Value::Type::STRING);
    EXPECT_EQ(text.asString(), "keep me");
    EXPECT_TRUE(text.asValueVector().empty());
}

TEST(ValueTest, CopyMoveAndEquality) {
    ValueMap inner{{"x", Value(1.5f)}, {"name", Value("car")}};
    // Containers inside containers, with data and a date beside them, so a copy that shared any
    // level of the list would show below.
    Value original(ValueMap{{"list", Value(ValueVector{Value(1), Value(inner), Value(true)})},
                            {"blob", Value(eng::ValueData{0, 255})},
                            {"when", Value::date(1e9)}});
    Value copy = original;
    EXPECT_EQ(copy, original);
    copy.asValueMap()["list"].asValueVector()[0] = Value(2);
    EXPECT_NE(copy, original);  // deep copy: the original is untouched
    EXPECT_EQ(original.asValueMap().at("list").asValueVector()[0].asInt(), 1);

    Value moved = std::move(copy);
    // A moved-from value is NONE, a firmer promise than the usual valid but unspecified state.
    EXPECT_TRUE(copy.isNull());  // NOLINT: checking the moved-from state on purpose
    EXPECT_EQ(moved.asValueMap().at("list").asValueVector()[0].asInt(), 2);

    // Assigning a value its own child must not read freed memory.
    Value tree(ValueVector{Value(ValueVector{Value("leaf")})});
    // The source lives inside the vector that this assignment replaces, so its content must be
    // taken out before the old vector is destroyed.
    tree = tree.asValueVector()[0];
    EXPECT_EQ(tree.asValueVector()[0].asString(), "leaf");
    Value tree2(ValueVector{Value(ValueVector{Value("leaf")})});
    // The move assignment has the same duty: the child has to leave its parent before the parent's
    // storage goes.
    tree2 = std::move(tree2.asValueVector()[0]);
    EXPECT_EQ(tree2.asValueVector()[0].asString(), "leaf");

    // Kinds are compared strictly.
    EXPECT_NE(Value(1), Value(1.0f));
    // The number is exactly the same in both, yet the kinds differ, so a type change counts as a
    // change. The date below differs from a double of equal seconds for the same reason.
    EXPECT_NE(Value(1.0f), Value(1.0));
    EXPECT_NE(Value::date(5), Value(5.0));
    EXPECT_EQ(Value(), Value());
    EXPECT_NE(Value(eng::ValueData{1}), Value(eng::ValueData{2}));

    // The two hold different kinds, so the swap has to exchange the type along with the content.
    Value a("a"), b(7);
    a.swap(b);
    EXPECT_EQ(a, Value(7));
    EXPECT_EQ(b, Value("a"));
}

// Vectors and maps hold a Value per element, so each byte added here is paid once for every
// element.
TEST(ValueTest, StaysSmall) { EXPECT_LE(sizeof(Value), 40u); }
