// The tree dump that the level viewer prints and maintainers read levels through.
#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "game/levels/LHLevelDump.h"
#include "tests/ShellCommand.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

// Checks the JSON that LHLevelDump::toJson() makes of a node tree by parsing it back and looking
// nodes up by name with child(). The first two tests load a fixture inside the test process; the
// last two run the driftgame program through the shell and parse what it prints. There the streams
// matter: JSON belongs on standard output and loader messages on standard error, so driftgame()
// returns the two apart.
class LHLevelDumpTest : public LevelTest {};

// Looks at direct children only, and the first match wins. The result points into the parsed
// document, so it holds only until that document is parsed again or destroyed.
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
    // Members that don't apply are left out rather than written as null, so a reader of the dump
    // has to test for them.
    EXPECT_FALSE(box->HasMember("animation"));  // none in the file
    EXPECT_FALSE(box->HasMember("camera"));
    EXPECT_EQ((*box)["children"].Size(), 1u);
}

TEST_F(LHLevelDumpTest, ExtraMembersAndOddTexts) {
    // The hook returns a finished JSON member without a comma, or an empty text for nodes that get
    // nothing extra.
    LHLevelDump::setExtra([](eng::Node* n) { return n->getName() == "Box" ? std::string("\"body\": null") : ""; });
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    // The name holds a quote, a backslash, a newline and a control byte, which JSON allows in a
    // string only when escaped, and then the byte FF, which never occurs in UTF-8.
    scene->getChildNodeWithName("Inner")->setName(std::string("q\"\\\n\x01\xff", 6));
    std::string json = LHLevelDump::toJson(scene.get());
    // The hook would stay in place for later dumps in this process, so it is taken off before the
    // checks on the text can end the test.
    LHLevelDump::setExtra({});
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(json.c_str()).HasParseError()) << json;
    const rapidjson::Value* box = child(*child(doc, "World"), "Box");
    ASSERT_TRUE(box->HasMember("body"));
    // The first five bytes come back unchanged, while FF has become U+FFFD, the replacement
    // character, which is EF BF BD in UTF-8.
    EXPECT_STREQ((*box)["children"][0]["name"].GetString(), "q\"\\\n\x01\xEF\xBF\xBD");
    EXPECT_EQ(LHLevelDump::toJson(nullptr), "null\n");
}

// What driftgame printed: its exit status, standard output and standard error apart.
struct Outcome : ShellOutcome {
    std::string err;
};

// The viewer end to end: the driftgame binary built beside the tests, run in folder.
Outcome driftgame(const std::string& folder, const std::string& args, const std::string& errFile) {
    const std::string game = std::string(DRIFT_BINARY_DIR) + "/driftgame";
    Outcome r;
    // The cast assigns just the inherited part and leaves err to be filled from the file. The
    // shell opens errFile after the cd, so the path must be absolute, or it would be written in
    // one folder and read from another. Each run overwrites the file, so err never holds lines of
    // an earlier run.
    static_cast<ShellOutcome&>(r) = runShell("cd '" + folder + "' && " + game + " " + args + " 2>'" + errFile + "'");
    std::ifstream in(errFile, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

TEST_F(LHLevelDumpTest, ViewerPrintsJsonOrTheLoaderError) {
    // Stops here with a plain message instead of letting each run below fail with the shell's own
    // status.
    ASSERT_TRUE(eng::FileUtils::getInstance().isFileExist(std::string(DRIFT_BINARY_DIR) + "/driftgame"))
        << "driftgame is not built";
    const std::string err = scratch_ + "stderr.txt";
    const std::string data = " --data " + fixture("") + " --save-dir " + scratch_ + "save ";
    auto run = [&](const std::string& args) { return driftgame(scratch_, data + args, err); };
    rapidjson::Document doc;

    Outcome r = run("--scene " + fixture("unknown_type.lhplist") + " --dump");
    // A node type that the loader doesn't know is no failed load: the status stays 0 and the rest
    // is dumped.
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(doc.Parse(r.out.c_str()).HasParseError()) << r.out;  // the UNKNOWN lines went to stderr
    EXPECT_NE(r.err.find("UNKNOWN"), std::string::npos) << r.err;

    r = run("--scene Piece.lhasset --dump");  // found in the data folder
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(doc.Parse(r.out.c_str()).HasParseError()) << r.out;
    // A piece is shown inside a game world, as in the game, so that it gets its bodies.
    EXPECT_STREQ(doc["children"][0]["type"].GetString(), "LHGameWorldNode");
    const auto& asset = doc["children"][0]["children"][0];
    EXPECT_STREQ(asset["type"].GetString(), "LHAsset");
    EXPECT_FLOAT_EQ(asset["position"][0].GetFloat(), 375);  // centred

    // After frames: the animation has moved its node and the camera follows it.
    rapidjson::Document later;
    r = run("--scene " + fixture("animated.lhplist") + " --dump --frames 1");
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(doc.Parse(r.out.c_str()).HasParseError()) << r.out;
    r = run("--scene " + fixture("animated.lhplist") + " --dump --frames 31");
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(later.Parse(r.out.c_str()).HasParseError()) << r.out;
    // The two runs are parsed into separate documents because this pointer must stay valid while
    // it is compared with the later one.
    const rapidjson::Value* before = child(*child(doc, "World"), "Runner");
    const rapidjson::Value* after = child(*child(later, "World"), "Runner");
    ASSERT_TRUE(before && after);
    // At 150 points/s a frame adds 2.5, so a start at 100 gives 102.5 after one frame and 100 + 31
    // * 2.5 = 177.5 after 31.
    EXPECT_NEAR((*before)["position"][0].GetFloat(), 102.5f, 1e-3f);
    EXPECT_NEAR((*after)["position"][0].GetFloat(), 177.5f, 1e-3f);  // 31 frames of 1/60 s at 150 points/s
    EXPECT_STREQ((*after)["animation"]["name"].GetString(), "run");
    // The f makes this a float division; 31 / 60 in integers would be 0.
    EXPECT_NEAR((*after)["animation"]["time"].GetFloat(), 31 / 60.0f, 1e-4f);
    EXPECT_TRUE((*after)["animation"]["active"].GetBool());
    const rapidjson::Value* camera = child(*child(later, "World"), "Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ((*camera)["camera"]["zoom"].GetFloat(), 1);
    EXPECT_STREQ((*camera)["camera"]["following"].GetString(), "Runner");
    EXPECT_FALSE(camera->HasMember("animation"));  // no animations of its own
    // The camera follows by shifting the world the other way: at 375 - 177.5 = 197.5 the runner
    // ends up at x 375 on the screen.
    EXPECT_NEAR((*child(later, "World"))["position"][0].GetFloat(), 375 - 177.5f, 1e-3f);

    // A load that fails: nothing on stdout, the loader's line on stderr, status 1; without
    // --dump the line goes to stderr as well.
    write("empty.lhasset", "");
    write("empty.lhplist", "");
    eng::FileUtils::getInstance().createDirectory(scratch_ + "folder.lhasset");
    struct Case {
        std::string path;
        std::string why;
    };
    const std::string broken = fixture("truncated.lhplist");
    // The reasons name paths in different forms. An empty file found in the working folder is
    // given with its full path, while folders and missing files keep the name from the command
    // line. A missing .lhasset is reported with .plist added, a missing .lhplist as it stands.
    const Case cases[] = {
        {broken, "The file located at " + broken + " does not appear to be valid."},
        {"empty.lhasset", "The file located at " + scratch_ + "empty.lhasset is empty."},
        {"empty.lhplist", "The file located at " + scratch_ + "empty.lhplist is empty."},
        {"folder.lhasset", "The file located at folder.lhasset is a directory."},
        {"res", "The file located at res is a directory."},  // a folder of the data
        {"none.lhasset", "The file located at none.lhasset.plist doesn't exist."},
        {"none.lhplist", "The file located at none.lhplist doesn't exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string line = "\nERROR: Could not load level file " + c.path + ". " + c.why + "\n";
        r = run("--scene " + c.path + " --dump");
        EXPECT_EQ(r.status, 1);
        // Standard output must be wholly empty, so that a program reading the dump gets no stray
        // text. Standard error may hold other lines, so it is only searched.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
        // Without --dump the program may print other things to standard output, so the check is
        // just that no error line is among them.
        r = run("--scene " + c.path + " --headless --frames 2");
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    }
}

// Relative paths on the command line are taken from the working folder, and a piece found
// there is opened as given even when the data folder holds one of that name too.
TEST_F(LHLevelDumpTest, ViewerTakesRelativePathsFromTheWorkingFolder) {
    const std::string err = scratch_ + "stderr.txt";
    const std::string save = " --save-dir " + scratch_ + "save";
    rapidjson::Document doc;
    // Here --data is relative as well, and both options are resolved from the fixtures folder in
    // which the program is started.
    Outcome r = driftgame(TEST_FIXTURES_DIR, "--data levels --scene Piece.lhasset --dump" + save, err);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(doc.Parse(r.out.c_str()).HasParseError()) << r.out;
    // The path down is the game world, then the asset, then the asset's first child.
    EXPECT_STREQ(doc["children"][0]["children"][0]["children"][0]["name"].GetString(), "Road");

    eng::FileUtils::getInstance().createDirectory(scratch_ + "mine");
    // This piece has the same file name as the one in the data folder but a different child, so
    // the name "Mine" or "Road" tells which file was opened.
    write("mine/Piece.lhasset", plistText("<key>children</key><array><dict><key>nodeType</key><string>LHNode</string>"
                                          "<key>name</key><string>Mine</string></dict></array>"));
    // The explicit std::string gives both list elements one type, without which the loop's list
    // could not be deduced.
    for (const std::string& path : {std::string("mine/Piece.lhasset"), scratch_ + "mine/Piece.lhasset"}) {
        SCOPED_TRACE(path);
        r = driftgame(scratch_, "--data " + fixture("") + " --scene " + path + " --dump" + save, err);
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_FALSE(doc.Parse(r.out.c_str()).HasParseError()) << r.out;
        EXPECT_STREQ(doc["children"][0]["children"][0]["children"][0]["name"].GetString(), "Mine");
    }
}

}  // namespace
