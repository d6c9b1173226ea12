// The text form of desktop input: what parses, what is refused with its line number, and
// that every event formats back to a line that reads as the same event.
#include <gtest/gtest.h>

#include "desktop/InputScript.h"

namespace {

// Twelve lines give ten events: the comment line and the blank one produce nothing, and the
// comment after the first down is cut off before its values are read. Events keep the order of the
// lines, so the indexes below follow the frame numbers: index 3 is the key at frame 5, index 9 the
// quit at frame 11.
TEST(InputScriptTest, ReadsEveryKindOfLine) {
    InputScript script;
    ASSERT_TRUE(script.parse("# a comment line\n"
                             "0 down 1 100 200.5   # touch\n"
                             "3 move 1 110 -5\n"
                             "\n"
                             "4 up 1 110 -5\n"
                             "5 key left down\n"
                             "6 key space up\n"
                             "7 pad start down\n"
                             "8 axis leftx -0.75\n"
                             "9 background\n"
                             "10 foreground\n"
                             "11 quit\n"))
        << script.error();
    const auto& e = script.events();
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[0].kind, InputEvent::Kind::Touch);
    EXPECT_EQ(e[0].phase, InputEvent::Phase::Down);
    EXPECT_EQ(e[0].id, 1);
    EXPECT_FLOAT_EQ(e[0].y, 200.5f);
    EXPECT_EQ(e[1].phase, InputEvent::Phase::Move);
    EXPECT_EQ(e[3].kind, InputEvent::Kind::Key);
    EXPECT_EQ(e[3].name, "left");
    EXPECT_EQ(e[4].phase, InputEvent::Phase::Up);
    EXPECT_EQ(e[5].kind, InputEvent::Kind::Pad);
    EXPECT_EQ(e[6].kind, InputEvent::Kind::Axis);
    EXPECT_FLOAT_EQ(e[6].value, -0.75f);
    EXPECT_EQ(e[7].kind, InputEvent::Kind::Background);
    EXPECT_EQ(e[8].kind, InputEvent::Kind::Foreground);
    EXPECT_EQ(e[9].kind, InputEvent::Kind::Quit);
    EXPECT_EQ(e[9].frame, 11);
}

TEST(InputScriptTest, RefusesMalformedLinesWithTheirNumber) {
    struct Case {
        const char* line;
        const char* why;
    };
    // One fault per line, each paired with a part of the message it must cause. Names are matched
    // exactly, so Left is refused where left is a known key.
    const Case cases[] = {
        {"x down 1 2 3", "not a frame number"},
        {"-1 down 1 2 3", "not a frame number"},
        {"5", "missing"},
        {"5 down 1 2", "takes 3 values"},
        {"5 down one 2 3", "not a touch id"},
        {"5 down 1 2 nan", "not a point"},
        {"5 key nosuchkey down", "unknown key name"},
        {"5 key Left down", "unknown key name"},
        {"5 key left pressed", "neither down nor up"},
        {"5 pad x2 down", "unknown pad name"},
        {"5 axis leftx 1.5", "-1..1"},
        {"5 axis sideways 0", "unknown axis name"},
        {"5 quit now", "takes 0 values"},
        {"5 jump", "unknown event"},
    };
    for (const Case& c : cases) {
        InputScript script;
        // The line under test stands third, after a valid event and a comment, which shows that
        // skipped lines still count towards the number reported.
        EXPECT_FALSE(script.parse(std::string("0 key a down\n# fine\n") + c.line + "\n1 quit\n")) << c.line;
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // prefix, not just that the text occurs somewhere.
        EXPECT_EQ(script.error().rfind("line 3: ", 0), 0u) << c.line << " -> " << script.error();
        EXPECT_NE(script.error().find(c.why), std::string::npos) << c.line << " -> " << script.error();
        // The first line was valid, yet no event remains: a script is taken whole or not at all.
        EXPECT_TRUE(script.events().empty());
    }
    InputScript missing;
    EXPECT_FALSE(missing.load("/nonexistent/input.txt"));
    EXPECT_NE(missing.error().find("cannot read"), std::string::npos);
}

TEST(InputScriptTest, FormattedEventsReadBackTheSame) {
    InputScript script;
    // The fractions here, such as 12.25 and 0.25, are exact in binary and need at most two
    // decimals, so they survive the text form and can be compared for equality. Frames 2 and 7
    // each hold two events, which must come back in the same order.
    ASSERT_TRUE(script.parse("0 down 3 12.25 1333.5\n2 move 3 -4 0\n2 up 3 1 1\n7 key escape down\n7 key escape up\n"
                             "9 pad dpleft down\n9 axis leftx 0.25\n12 background\n13 foreground\n99 quit\n"));
    std::string text;
    for (const InputEvent& e : script.events()) text += InputScript::format(e) + "\n";
    InputScript again;
    ASSERT_TRUE(again.parse(text)) << again.error() << "\n" << text;
    EXPECT_EQ(again.events(), script.events()) << text;
}

}  // namespace
