// The launch report: sections from providers and snapshots in one document, a snapshot
// outliving the screen that wrote it, and stable number spelling.
#include <gtest/gtest.h>

#include "game/app/LaunchReport.h"

namespace {

TEST(LaunchReportTest, SectionsComeFromProvidersAndSnapshots) {
    LaunchReport* report = LaunchReport::getInstance();
    report->clear();
    int score = 5;
    report->setProvider("run", [&] { return ReportObject().add("score", score); });
    report->setSnapshot("popup", ReportObject().add("name", "GamePause").add("open", true));
    score = 7;
    EXPECT_EQ(report->toJson(12, "SceneGame"),
              "{\"frame\":12,\"scene\":\"SceneGame\",\"popup\":{\"name\":\"GamePause\",\"open\":true},"
              "\"run\":{\"score\":7}}\n");
    // The screen goes: its last state stays in the report.
    report->setSnapshot("run", ReportObject().add("score", score).add("outcome", "game-over"));
    score = 99;
    EXPECT_NE(report->toJson(13, "").find("\"run\":{\"score\":7,\"outcome\":\"game-over\"}"), std::string::npos);
    report->clear();
    EXPECT_EQ(report->toJson(0, ""), "{\"frame\":0,\"scene\":\"\"}\n");
}

TEST(LaunchReportTest, ValuesHaveOneSpellingEach) {
    ReportObject o;
    o.add("f", 0.1).add("neg", -0.00001).add("inf", 1.0 / 0.0).add("list", std::vector<std::string>{"a", "b\"c"});
    o.add("f", 2.5);  // a key added again keeps its place
    EXPECT_EQ(o.toJson(), "{\"f\":2.5000,\"neg\":0.0000,\"inf\":null,\"list\":[\"a\",\"b\\\"c\"]}");
}

TEST(LaunchReportTest, AListOfObjectsIsAnArrayAsASectionAndAsAMember) {
    const ReportObject buttons = ReportObject::listOf(
        {ReportObject().add("name", "Play").add("x", 1), ReportObject().add("name", "Play").add("x", 2)});
    EXPECT_EQ(buttons.toJson(), "[{\"name\":\"Play\",\"x\":1},{\"name\":\"Play\",\"x\":2}]");
    EXPECT_EQ(ReportObject::listOf({}).toJson(), "[]");
    EXPECT_EQ(ReportObject().add("b", buttons).toJson(), "{\"b\":" + buttons.toJson() + "}");
    LaunchReport* report = LaunchReport::getInstance();
    report->clear();
    report->setProvider("buttons", [&] { return buttons; });
    EXPECT_EQ(report->toJson(1, "S"), "{\"frame\":1,\"scene\":\"S\",\"buttons\":" + buttons.toJson() + "}\n");
    report->clear();
}

}  // namespace
