// The tree dump that the level viewer prints and maintainers read levels through.
#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>

#include "game/levels/LHLevelDump.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

class LHLevelDumpTest : public LevelTest {};

const rapidjson::Value* child(const rapidjson::Value& node, const char* name) {
    for (const auto& c : node["children"].GetArray()) {
        if (std::string(c["name"].GetString()) == name) return &c;
    }
    return nullptr;
}

TEST_F(LHLevelDumpTest, OneDocumentWithEveryMember) {
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    std::string json = LHLevelDump::toJson(scene.get());
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(json.c_str()).HasParseError()) << json;
    EXPECT_STREQ(doc["type"].GetString(), "LHScene");
    EXPECT_STREQ(doc["uuid"].GetString(), "scene-uuid");
    ASSERT_EQ(doc["children"].Size(), 3u);  // back UI, world, UI in child order
    EXPECT_STREQ(doc["children"][0]["type"].GetString(), "LHBackUINode");
    EXPECT_STREQ(doc["children"][2]["type"].GetString(), "LHUINode");
    const rapidjson::Value* world = child(doc, "World");
    ASSERT_NE(world, nullptr);
    EXPECT_STREQ((*world)["type"].GetString(), "LHGameWorldNode");
    const rapidjson::Value* box = child(*world, "Box");
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ((*box)["uuid"].GetString(), "box-1");
    EXPECT_EQ((*box)["tags"].Size(), 3u);
    EXPECT_FLOAT_EQ((*box)["position"][0].GetFloat(), 375);
    EXPECT_FLOAT_EQ((*box)["position"][1].GetFloat(), 1000.5f);
    EXPECT_EQ((*box)["zOrder"].GetInt(), 7);
    EXPECT_TRUE((*box)["visible"].GetBool());
    EXPECT_FLOAT_EQ((*box)["rotation"].GetFloat(), 30);
    EXPECT_FLOAT_EQ((*box)["scale"][0].GetFloat(), 2);
    EXPECT_FLOAT_EQ((*box)["scale"][1].GetFloat(), 3);
    EXPECT_EQ((*box)["opacity"].GetInt(), 128);
    EXPECT_FALSE(box->HasMember("animation"));  // none in the file
    EXPECT_FALSE(box->HasMember("camera"));
    EXPECT_EQ((*box)["children"].Size(), 1u);
}

TEST_F(LHLevelDumpTest, ExtraMembersAndOddTexts) {
    LHLevelDump::setExtra([](eng::Node* n) { return n->getName() == "Box" ? std::string("\"body\": null") : ""; });
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    scene->getChildNodeWithName("Inner")->setName(std::string("q\"\\\n\x01\xff", 6));
    std::string json = LHLevelDump::toJson(scene.get());
    LHLevelDump::setExtra({});
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(json.c_str()).HasParseError()) << json;
    const rapidjson::Value* box = child(*child(doc, "World"), "Box");
    ASSERT_TRUE(box->HasMember("body"));
    EXPECT_STREQ((*box)["children"][0]["name"].GetString(), "q\"\\\n\x01\xEF\xBF\xBD");
    EXPECT_EQ(LHLevelDump::toJson(nullptr), "null\n");
}

// The viewer end to end, when the driftgame binary is built beside the tests.
TEST_F(LHLevelDumpTest, ViewerPrintsJsonOrTheLoaderError) {
    std::string game = std::string(DRIFT_BINARY_DIR) + "/driftgame";
    if (!eng::FileUtils::getInstance().isFileExist(game)) GTEST_SKIP() << "driftgame not built";
    auto run = [&](const std::string& args, int& status) {
        std::string out;
        FILE* p = popen((game + " --data " + fixture("") + " " + args + " 2>/dev/null").c_str(), "r");
        char buf[4096];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        status = p ? pclose(p) : -1;
        return out;
    };
    int status = 0;
    std::string out = run("--scene " + fixture("unknown_type.lhplist") + " --dump", status);
    EXPECT_EQ(status, 0);
    rapidjson::Document doc;
    EXPECT_FALSE(doc.Parse(out.c_str()).HasParseError()) << out;  // the UNKNOWN lines went to stderr

    out = run("--scene " + fixture("Piece.lhasset") + " --dump", status);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(doc.Parse(out.c_str()).HasParseError()) << out;
    // A piece is shown inside a game world, as in the game, so that it gets its bodies.
    EXPECT_STREQ(doc["children"][0]["type"].GetString(), "LHGameWorldNode");
    const auto& asset = doc["children"][0]["children"][0];
    EXPECT_STREQ(asset["type"].GetString(), "LHAsset");
    EXPECT_FLOAT_EQ(asset["position"][0].GetFloat(), 375);  // centred

    // After frames: the animation has moved its node and the camera follows it.
    rapidjson::Document later;
    out = run("--scene " + fixture("animated.lhplist") + " --dump --frames 1", status);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(doc.Parse(out.c_str()).HasParseError()) << out;
    out = run("--scene " + fixture("animated.lhplist") + " --dump --frames 31", status);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(later.Parse(out.c_str()).HasParseError()) << out;
    const rapidjson::Value* before = child(*child(doc, "World"), "Runner");
    const rapidjson::Value* after = child(*child(later, "World"), "Runner");
    ASSERT_TRUE(before && after);
    EXPECT_NEAR((*before)["position"][0].GetFloat(), 102.5f, 1e-3f);
    EXPECT_NEAR((*after)["position"][0].GetFloat(), 177.5f, 1e-3f);  // 31 frames of 1/60 s at 150 points/s
    EXPECT_STREQ((*after)["animation"]["name"].GetString(), "run");
    EXPECT_NEAR((*after)["animation"]["time"].GetFloat(), 31 / 60.0f, 1e-4f);
    EXPECT_TRUE((*after)["animation"]["active"].GetBool());
    const rapidjson::Value* camera = child(*child(later, "World"), "Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ((*camera)["camera"]["zoom"].GetFloat(), 1);
    EXPECT_STREQ((*camera)["camera"]["following"].GetString(), "Runner");
    EXPECT_FALSE(camera->HasMember("animation"));  // no animations of its own
    EXPECT_NEAR((*child(later, "World"))["position"][0].GetFloat(), 375 - 177.5f, 1e-3f);

    std::string broken = fixture("truncated.lhplist");
    out = run("--scene " + broken + " --headless --frames 2", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("\nERROR: Could not load level file " + broken), std::string::npos) << out;
}

}  // namespace
