// The launch flags of this issue: --start, --set (typed by the progress table), --input,
// --record and --report.
#include <gtest/gtest.h>

#include "desktop/CommandLine.h"

namespace {

// Parses one argument list that mixes both spellings of --set, the value as the next word and the
// value joined by an equals sign. The settings keep the order they were given in, so index 1 is
// the CarSele pair, between missionL and wordsEffects.
TEST(CommandLineTest, StartSetAndFiles) {
    CommandLine c("data");
    ASSERT_TRUE(c.parse({"--start", "run", "--set", "missionL=5", "--set=CarSele=3", "--set", "wordsEffects=false",
                         "--input", "in.txt", "--record", "rec.txt", "--report", "r.json"}))
        << c.error();
    EXPECT_EQ(c.startScene, "run");
    ASSERT_EQ(c.settings.size(), 3u);
    EXPECT_EQ(c.settings[1], (std::pair<std::string, std::string>("CarSele", "3")));
    EXPECT_EQ(c.inputFile, "in.txt");
    EXPECT_EQ(c.recordFile, "rec.txt");
    EXPECT_EQ(c.reportFile, "r.json");
}

TEST(CommandLineTest, RefusesUnknownKeysAndValuesOfTheWrongType) {
    struct Case {
        std::vector<std::string> args;
        const char* why;
    };
    // Each reason is only a part of the expected message, looked up with find, so the wording
    // around it can change.
    const Case cases[] = {
        {{"--start", "moon"}, "bad value 'moon' for --start"},
        {{"--set", "noSuchKey=1"}, "unknown progress key 'noSuchKey'"},
        {{"--set", "missionL=five"}, "takes an integer"},
        {{"--set", "missionL=2.5"}, "takes an integer"},
        {{"--set", "mission1=maybe"}, "takes a bool"},
        {{"--set", "musicVolume=loud"}, "takes a number"},
        {{"--set", "Carlevel-3=1"}, "unknown progress key"},
        {{"--set", "=1"}, "bad value"},
    };
    for (const Case& c : cases) {
        CommandLine line("data");
        EXPECT_FALSE(line.parse(c.args)) << c.args.back();
        EXPECT_NE(line.error().find(c.why), std::string::npos) << line.error();
    }
    // Keys that carry numbers are matched by shape: Carlevel-3-2 is accepted here, while
    // Carlevel-3 is refused above for having one number too few.
    CommandLine patterns("data");
    EXPECT_TRUE(patterns.parse({"--set", "Carlevel-3-2=1", "--set", "Car-12ao=true", "--set", "savedTimeGift=1.5e9"}))
        << patterns.error();
}

}  // namespace
