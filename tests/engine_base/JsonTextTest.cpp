/*
 * Compares the complete literal returned by JsonText::quote with a table covering escapes, control
 * bytes, valid UTF-8 and broken UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/JsonText.h"

namespace {

TEST(JsonTextTest, QuotesEscapesAndKeepsTheDocumentValid) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nret\rtab\t", "\"line\\nret\\rtab\\t\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {"caf\xc3\xa9 \xe6\xbc\xa2", "\"caf\xc3\xa9 \xe6\xbc\xa2\""},  // UTF-8 passes through
        {"bad\xff", "\"bad\\ufffd\""},                                // not UTF-8
        {"cut\xe6\xbc", "\"cut\\ufffd\\ufffd\""},                      // truncated sequence
    };
    // Each stray byte costs one replacement character, so the cut sequence E6 BC gives two.
    for (const Case& c : cases) EXPECT_EQ(eng::JsonText::quote(c.text), c.json) << c.text;
}

}  // namespace
