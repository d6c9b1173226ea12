/*
 * Checks that ValueMap answers lookups, inserts and erases like a hash map while it iterates in
 * key order. The tests go from single operations to ordering, repeated keys and the addresses of
 * nested containers, and end with dictionaries that come in through PlistReader. Order is compared
 * as a list of keys, because map equality alone would not show it.
 */
#include "engine/base/ValueMap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/PlistReader.h"

using eng::Value;
using eng::ValueMap;

namespace {

// Copies the keys in iteration order, so one comparison with a vector checks order, content and
// count together.
std::vector<std::string> keysOf(const ValueMap& m) {
    std::vector<std::string> keys;
    for (const auto& e : m) keys.push_back(e.first);
    return keys;
}

}  // namespace

TEST(ValueMapTest, LookupAndInsertBehaveLikeAHashMap) {
    ValueMap m;
    EXPECT_TRUE(m.emplace("speed", Value(3)).second);
    EXPECT_FALSE(m.emplace("speed", Value(9)).second);  // an existing key is kept
    EXPECT_EQ(m.at("speed"), Value(3));
    EXPECT_FALSE(m.try_emplace(std::string("speed"), 7).second);
    EXPECT_TRUE(m.try_emplace(std::string("grip"), 0.5).second);
    EXPECT_EQ(m.at("grip"), Value(0.5));

    // The reference is written before anything else is inserted, since an insert may move the
    // entries and leave it dangling.
    Value& fresh = m["name"];  // a missing key comes in as NONE
    EXPECT_TRUE(fresh.isNull());
    fresh = Value("car");
    EXPECT_EQ(m["name"], Value("car"));
    // speed, grip and name: the refused inserts and the second m["name"] added nothing.
    EXPECT_EQ(m.size(), 3u);

    // Lookups through the const reference cannot insert, and they take std::string, string_view
    // and literals alike.
    const ValueMap& c = m;
    std::string key = "grip";
    EXPECT_NE(c.find(key), c.end());
    EXPECT_NE(c.find(std::string_view("name")), c.end());
    EXPECT_EQ(c.find("gri"), c.end());  // a prefix is not the key
    EXPECT_EQ(c.find("grips"), c.end());
    EXPECT_EQ(c.count("speed"), 1u);
    EXPECT_EQ(c.count(""), 0u);
    EXPECT_THROW(c.at("missing"), std::out_of_range);

    EXPECT_EQ(m.erase("missing"), 0u);
    EXPECT_EQ(m.erase("grip"), 1u);
    // Only name and speed are left here and name sorts first, so the returned iterator stands on
    // speed and may be dereferenced. Erasing the last key would give end().
    auto next = m.erase(m.find("name"));
    EXPECT_EQ(next->first, "speed");
    EXPECT_EQ(keysOf(m), std::vector<std::string>{"speed"});
    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.find("speed"), m.end());
}

TEST(ValueMapTest, IteratesInKeyOrderWhateverTheInsertionOrder) {
    // Byte order: the empty key first, then upper case, underscore and lower case, with a key
    // before any longer key that it begins.
    const std::vector<std::string> sorted = {"", "Mid", "_x", "alpha", "alpha2", "beta", "zeta"};
    ValueMap forward, backward;
    for (size_t i = 0; i < sorted.size(); ++i) forward.emplace(sorted[i], Value(int(i)));
    // The test reads i before lowering it, so the unsigned index runs from 6 down to 0 without
    // wrapping inside the body. Each key gets the same number as in the forward loop, which the
    // equality check needs.
    for (size_t i = sorted.size(); i-- > 0;) backward.emplace(sorted[i], Value(int(i)));
    EXPECT_EQ(keysOf(forward), sorted);
    EXPECT_EQ(keysOf(backward), sorted);
    EXPECT_EQ(forward, backward);  // equality ignores how a map was built
    backward["beta"] = Value(-1);
    EXPECT_NE(forward, backward);
}

TEST(ValueMapTest, RepeatedKeys) {
    // A literal keeps the first, as std::unordered_map's does.
    ValueMap literal{{"a", Value(1)}, {"b", Value(2)}, {"a", Value(3)}};
    EXPECT_EQ(literal.size(), 2u);
    EXPECT_EQ(literal.at("a"), Value(1));

    // Gathered entries keep the last one, as a plist does; runs of any length.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> in;
        std::vector<std::pair<std::string, int>> out;
    };
    // In "repeats apart" b comes as 1, 3 and 5: only the 5 stays, and it takes its sorted place
    // between a and c, not the place where it was read.
    const Case cases[] = {
        {"empty", {}, {}},
        {"sorted", {{"a", 1}, {"b", 2}}, {{"a", 1}, {"b", 2}}},
        {"reversed", {{"c", 1}, {"b", 2}, {"a", 3}}, {{"a", 3}, {"b", 2}, {"c", 1}}},
        {"sorted but repeated", {{"a", 1}, {"a", 2}}, {{"a", 2}}},
        {"repeats apart", {{"b", 1}, {"a", 2}, {"b", 3}, {"c", 4}, {"b", 5}}, {{"a", 2}, {"b", 5}, {"c", 4}}},
        {"all one key", {{"k", 1}, {"k", 2}, {"k", 3}}, {{"k", 3}}},
        {"repeat at the end", {{"z", 1}, {"a", 2}, {"a", 3}}, {{"a", 3}, {"z", 1}}},
    };
    for (const Case& c : cases) {
        std::vector<ValueMap::value_type> entries;
        for (const auto& [k, v] : c.in) entries.emplace_back(k, Value(v));
        ValueMap m = ValueMap::fromEntries(std::move(entries));
        // Fatal on purpose: the loop below indexes c.out by position and would run past its end if
        // the map held more entries.
        ASSERT_EQ(m.size(), c.out.size()) << c.name;
        size_t i = 0;
        for (const auto& e : m) {
            EXPECT_EQ(e.first, c.out[i].first) << c.name;
            EXPECT_EQ(e.second, Value(c.out[i].second)) << c.name;
            ++i;
        }
        // Walking the map does not prove that a search finds its entries, so each key is looked up
        // as well.
        for (const auto& [k, v] : c.out) EXPECT_EQ(m.at(k), Value(v)) << c.name;
    }
}

TEST(ValueMapTest, ContainersStayPutWhenTheirEntryMoves) {
    // Inserting moves the entries; the vectors and maps they hold live on the heap and stay.
    ValueMap m;
    m["m"] = Value(ValueMap{{"deep", Value(1)}});
    const ValueMap& inner = m.at("m").asValueMap();
    // Twelve inserts, a to l, each landing ahead of the entry that inner belongs to.
    for (char c = 'a'; c < 'm'; ++c) m[std::string(1, c)] = Value(int(c));  // all sort before "m"
    EXPECT_EQ(inner.at("deep"), Value(1));
    // A copy would also hold "deep", so only the address shows that this is still the same map.
    EXPECT_EQ(&inner, &m.at("m").asValueMap());
}

TEST(ValueMapTest, PlistDictionariesInAnyKeyOrder) {
    const char text[] =
        "<plist><dict>"
        "<key>zeta</key><integer>1</integer>"
        "<key>alpha</key><dict><key>y</key><true/><key>x</key><false/></dict>"
        "<key>zeta</key><integer>2</integer>"
        "<key>mid</key><array><dict><key>b</key><string>B</string><key>a</key><string>A</string></dict></array>"
        "</dict></plist>";
    Value root;
    std::string error;
    // The array ends in a NUL that is not part of the document, hence the length less one. A
    // failed parse must stop the test, as root would then hold no dictionary to inspect.
    ASSERT_TRUE(eng::PlistReader::parse(text, sizeof text - 1, root, &error)) << error;
    const ValueMap& m = root.asValueMap();
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"alpha", "mid", "zeta"}));
    // zeta occurs twice in the text, as 1 and then as 2, and the later value wins.
    EXPECT_EQ(m.at("zeta"), Value(2));
    EXPECT_EQ(m.at("alpha"), Value(ValueMap{{"x", Value(false)}, {"y", Value(true)}}));
    const ValueMap& nested = m.at("mid").asValueVector().at(0).asValueMap();
    EXPECT_EQ(keysOf(nested), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(nested.at("b"), Value("B"));
}
