// Generic and transformation keys, searches, the factory and its registry, the load bounds.
#include <algorithm>

#include "game/levels/LHArray.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHLoadGuard.h"
#include "game/levels/LHNode.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHUserPropertyProtocol.h"
#include "game/levels/nodes/GravityInfo.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

// The fixture adds nothing to LevelTest; it gives this group of tests its own name. A typical test
// builds or picks a level file, loads it into a scene held by a RefPtr, then looks nodes up by
// name. The looked-up nodes are raw pointers that the scene tree keeps alive, so the RefPtr has to
// outlive their use.
class LHNodeProtocolTest : public LevelTest {};

// Shorthand for reaching the level-specific interface of an engine node. The tests dereference the
// result without a check, so pass only nodes that are level nodes.
LHNodeProtocol* protocol(eng::Node* n) { return LHNodeProtocol::LHGetNodeProtocol(n); }

// Keeps the order and any duplicates, so comparing the result with a list also checks the order of
// a search and that no node is returned twice. Entries must not be null.
std::vector<std::string> names(const std::vector<eng::Node*>& nodes) {
    std::vector<std::string> out;
    for (eng::Node* n : nodes) out.push_back(n->getName());
    return out;
}

// Loads one file and reads back what the generic keys became on the node called Box. The pointer
// is asserted first because the checks after it dereference it.
TEST_F(LHNodeProtocolTest, GenericKeys) {
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    eng::Node* box = scene->getChildNodeWithName("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(protocol(box)->getUuid(), "box-1");
    // Repeated tags are kept in order rather than merged. The tag search below depends on this,
    // since it counts "a" twice for this node.
    EXPECT_EQ(protocol(box)->getTags(), (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_TRUE(protocol(box)->containsTag("b"));
    EXPECT_FALSE(protocol(box)->containsTag("c"));
    EXPECT_EQ(box->getContentSize(), eng::Size(200, 100));
    EXPECT_EQ(box->getColor(), eng::Color3B(255, 127, 0));
    EXPECT_EQ(box->getOpacity(), 128);
    EXPECT_FLOAT_EQ(box->getRotation(), 30);
    EXPECT_EQ(box->getLocalZOrder(), 7);
    EXPECT_FLOAT_EQ(box->getScaleX(), 2);
    EXPECT_FLOAT_EQ(box->getScaleY(), 3);
    EXPECT_FLOAT_EQ(box->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(box->getAnchorPoint().y, 0.8f);  // stored y down
    // An alpha of 0.5 ends as opacity 0, not about 128, so the value is not taken as a fraction of
    // one.
    EXPECT_EQ(scene->getChildNodeWithName("PerDevice")->getOpacity(), 0);  // "alpha" 0.5
    EXPECT_TRUE(protocol(box)->isNode());
    EXPECT_FALSE(protocol(box)->isSprite());
}

// The design is 750 × 1334. Box sits at half the width, 750 / 2 = 375, and a quarter of the height
// below the top, 1334 - 333.5 = 1000.5. Inner has no offset from its parent's centre, so it lands
// on half of 200 × 100, which is (100, 50). PerDevice ends at the middle of the design, (375,
// 667).
TEST_F(LHNodeProtocolTest, Positions) {
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    // Under a root layer: unit point on the design, y down.
    EXPECT_EQ(scene->getChildNodeWithName("Box")->getPosition(), eng::Vec2(375, 1000.5f));
    // Under an LHNode of size 200 × 100: relative to its centre.
    EXPECT_EQ(scene->getChildNodeWithName("Inner")->getPosition(), eng::Vec2(100, 50));
    // The 750x1334 device position replaces the general one.
    EXPECT_EQ(scene->getChildNodeWithName("PerDevice")->getPosition(), eng::Vec2(375, 667));
    // No "generalPosition": (0, 0) even with device positions.
    EXPECT_EQ(scene->getChildNodeWithName("NoPosition")->getPosition(), eng::Vec2(0, 0));
    // The root layer stays at the origin after loading, so the position of a direct child can be
    // read as a design coordinate.
    EXPECT_EQ(scene->getGameWorldNode()->getPosition(), eng::Vec2(0, 0));
}

// Both searches answer null when nothing matches, so callers have to check the result before using
// it.
TEST_F(LHNodeProtocolTest, SearchesByNameAndUuid) {
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getChildNodeWithUUID("inner-1")->getName(), "Inner");
    EXPECT_EQ(scene->getChildNodeWithName("nobody"), nullptr);
    EXPECT_EQ(scene->getChildNodeWithUUID("nobody"), nullptr);
    // Non-level children and their subtrees are not searched.
    eng::Node* plain = eng::Node::create();
    // This is a real level node with a matching name, but its parent is a plain engine node. The
    // search does not step through such a parent, so the name stays hidden.
    eng::RefPtr<LHNode> hidden = LHNode::createWithName("Hidden");
    plain->addChild(hidden.get());
    scene->addChild(plain);
    EXPECT_EQ(scene->getChildNodeWithName("Hidden"), nullptr);
    // A search can also start at an inner node and covers its subtree. The pointers are compared,
    // so it has to find the same object and not just one with an equal name.
    EXPECT_EQ(protocol(scene->getGameWorldNode())->getChildNodeWithName("Box"), scene->getChildNodeWithName("Box"));
}

// With any set to false, a node matches when the number of equal pairs of node tag and requested
// tag is the number of requested tags. Box is tagged a, a, b: asking for {a} gives 2 pairs against
// 1 and fails, while {b} gives 1 against 1 and matches. With any set to true, one equal pair is
// enough. An empty request finds nothing in either mode, although 0 pairs would equal 0 requested
// tags.
TEST_F(LHNodeProtocolTest, SearchesByTags) {
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    struct Case { std::vector<std::string> tags; bool any; std::vector<std::string> expected; };
    const Case cases[] = {
        {{"a"}, true, {"Box"}},              // tagged "a" twice, added once
        {{"a"}, false, {}},                  // two equal pairs for one requested tag
        {{"b"}, false, {"Box", "Inner"}},
        {{"b"}, true, {"Box", "Inner"}},
        {{"a", "b"}, false, {}},             // Box: 2 + 1 pairs
        {{"c", "b"}, true, {"Box", "Inner"}},
        {{}, true, {}},
        {{}, false, {}},
    };
    // Comparing name lists also fixes the order of the result: Box comes before Inner.
    for (const Case& c : cases) EXPECT_EQ(names(scene->getChildrenWithTags(c.tags, c.any)), c.expected);
}

// A type name the factory does not know costs one printed message and that node, but not the
// level.
TEST_F(LHNodeProtocolTest, UnknownTypesAreReportedAndSkipped) {
    std::string printed;
    eng::RefPtr<LHScene> scene = load(fixture("unknown_type.lhplist"), &printed);
    ASSERT_TRUE(scene);
    // The second message comes from an empty type name, so it ends right after the space.
    EXPECT_EQ(printed, "UNKNOWN NODE TYPE LHMystery\nUNKNOWN NODE TYPE \n");
    // The scene's whole child list is compared, which shows that nothing takes the place of the
    // two skipped nodes and that the order of the others is kept.
    EXPECT_EQ(names(std::vector<eng::Node*>(scene->getChildren().begin(), scene->getChildren().end())),
              (std::vector<std::string>{"Before", "After"}));
}

TEST_F(LHNodeProtocolTest, PoliceNodeFollowsTheSetting) {
    // The setting has to be stored before the load, because it decides which nodes are made. True
    // leaves the police nodes out.
    eng::UserDefault::getInstance().setBoolForKey("isPoliceOn", true);
    eng::RefPtr<LHScene> on = load(fixture("police.lhplist"));
    ASSERT_TRUE(on);
    EXPECT_EQ(on->getChildNodeWithName("PoliceH"), nullptr);
    EXPECT_EQ(on->getChildNodeWithName("Siren"), nullptr);
    // The scene loaded earlier does not change with the setting, so a second load is needed to see
    // the effect.
    eng::UserDefault::getInstance().setBoolForKey("isPoliceOn", false);
    eng::RefPtr<LHScene> off = load(fixture("police.lhplist"));
    ASSERT_TRUE(off);
    EXPECT_NE(off->getChildNodeWithName("Siren"), nullptr);
}

// Looks for each core type instead of comparing the full list, because the registry is shared by
// the whole program and other tests add types to it.
TEST_F(LHNodeProtocolTest, CoreTypesAreRegistered) {
    std::vector<std::string> types = LHNodeTypeRegistry::registeredTypes();
    for (const char* t : {"LHNode", "LHSprite", "LHAsset", "LHGameWorldNode", "LHUINode", "LHBackUINode"}) {
        EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << t;
    }
}

// A joint stand-in: made during loading, connected once everything exists.
class TestJoint : public LHNode {
public:
    // Static because the loader makes the instance and the test has no pointer to it. The value
    // outlives a scene, so a test resets it before loading.
    static int lateLoads;
    // Holds 1 or 0 for the latest late load: whether the node called LaterNode could be found. It
    // is a flag, not a running count.
    static int nodesSeen;
    // Follows the creator pattern the registry expects: read the keys, attach to the parent,
    // return the node. After addChild the parent holds a reference, and autorelease gives up the
    // one from new, so the returned pointer is not owned by the caller.
    static TestJoint* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
        TestJoint* j = new TestJoint();
        if (!j->eng::Node::init()) return nullptr;
        j->loadGenericInfoFromDictionary(dict);
        parent->addChild(j);
        j->autorelease();
        return j;
    }
    // Agrees with the Kind::Joint under which the type is registered.
    bool isJoint() const override { return true; }
    // Searches the scene by name, which gives a useful answer only after the whole tree is built.
    // Without a scene the flag becomes 0.
    bool lateLoading() override {
        ++lateLoads;
        LHScene* scene = sceneOfNode(this);
        nodesSeen = scene && scene->getChildNodeWithName("LaterNode") ? 1 : 0;
        return true;
    }
};
int TestJoint::lateLoads = 0;
int TestJoint::nodesSeen = 0;

TEST_F(LHNodeProtocolTest, JointTypesAreMadeInSceneAndLoadedLate) {
    // The lambda adapts the static function to the creator signature. The registration stays in
    // the shared registry after this test ends.
    LHNodeTypeRegistry::registerNodeType(
        "TestJoint", [](LHDictionary* d, eng::Node* p) -> eng::Node* { return TestJoint::nodeWithDictionary(d, p); },
        LHNodeTypeRegistry::Kind::Joint);
    TestJoint::lateLoads = 0;
    // J stands before LaterNode in the file, so LaterNode does not exist yet while J is being
    // made. Only a call after the full pass can find it.
    eng::RefPtr<LHScene> scene = load(write(
        "joint.lhplist", plistText(devicesText() + "<key>children</key><array>"
                                                   "<dict><key>nodeType</key><string>TestJoint</string><key>name</key><string>J</string></dict>"
                                                   "<dict><key>nodeType</key><string>LHNode</string><key>name</key><string>LaterNode</string></dict>"
                                                   "</array>")));
    ASSERT_TRUE(scene);
    EXPECT_EQ(TestJoint::lateLoads, 1);
    EXPECT_EQ(TestJoint::nodesSeen, 1);  // ran after the node that follows it in the file
    EXPECT_NE(scene->getChildNodeWithName("J"), nullptr);

    // Outside a level scene the factory makes no joint.
    eng::RefPtr<LHDictionary> dict = LHDictionary::create();
    dict->setString("nodeType", "TestJoint");
    eng::Node* loose = eng::Node::create();
    // The type is registered and the dictionary names it, yet the result is null, because the
    // plain parent has no level scene above it. Nothing is attached to that parent either.
    EXPECT_EQ(LHNodeProtocol::createLHNodeWithDictionary(dict.get(), loose), nullptr);
    EXPECT_EQ(loose->getChildrenCount(), 0u);
    scene->performLateLoading();  // the list was dropped: nothing runs twice
    EXPECT_EQ(TestJoint::lateLoads, 1);
}

// A game scene that makes its own class for one subclass name.
class SubclassScene : public LHScene {
public:
    // Returning an empty creator declines the name, and the loader then goes by nodeType.
    LHNodeCreator createNodeObjectForSubclassWithName(const std::string& subclassType,
                                                      const std::string& nodeType) override {
        // Recorded before the name is checked, so declined requests appear in the list too.
        asked.push_back(subclassType + "/" + nodeType);
        if (subclassType != "ObjectTest") return {};
        return [](LHDictionary* d, eng::Node* p) -> eng::Node* {
            LHNode* n = LHNode::nodeWithDictionary(d, p);
            // The tag 42 marks nodes that came through this hook. The loading itself is left to
            // the standard LHNode function.
            if (n) n->setTag(42);
            return n;
        };
    }
    // Requests in file order, each as "subclass/nodeType".
    std::vector<std::string> asked;
};

TEST_F(LHNodeProtocolTest, SubclassHookFirstThenNodeType) {
    std::string path = write(
        "subclass.lhplist",
        plistText(devicesText() + "<key>children</key><array>"
                                  "<dict><key>nodeType</key><string>LHNode</string><key>subclassNodeType</key><string>ObjectTest</string><key>name</key><string>Mine</string></dict>"
                                  "<dict><key>nodeType</key><string>LHNode</string><key>subclassNodeType</key><string>Other</string><key>name</key><string>Fallback</string></dict>"
                                  "<dict><key>nodeType</key><string>LHNode</string><key>subclassNodeType</key><string></string><key>name</key><string>Plain</string></dict>"
                                  "</array>"));
    eng::RefPtr<SubclassScene> scene = new SubclassScene();
    // The new object starts with one reference and the RefPtr adds a second. Releasing the first
    // leaves the RefPtr as sole owner.
    scene->release();
    ASSERT_TRUE(scene->initWithContentOfFile(path));
    // The list has two entries for three nodes: the one with an empty subclassNodeType is made
    // without asking the hook.
    EXPECT_EQ(scene->asked, (std::vector<std::string>{"ObjectTest/LHNode", "Other/LHNode"}));
    EXPECT_EQ(scene->getChildNodeWithName("Mine")->getTag(), 42);
    EXPECT_NE(scene->getChildNodeWithName("Fallback")->getTag(), 42);
    EXPECT_NE(scene->getChildNodeWithName("Plain"), nullptr);
}

class TestProperty : public LHUserPropertyProtocol {
public:
    std::string getClassName() const override { return "TestProperty"; }
    // Leaves a trace of how it was called: -1 for a null dictionary, otherwise the value under
    // "Force". An untouched object keeps 0.
    void setPropertiesFromDictionary(LHDictionary* dict) override { force = dict ? dict->floatForKey("Force") : -1; }
    float force = 0;
};

TEST_F(LHNodeProtocolTest, OnlyGravityInfoBecomesAUserProperty) {
    // Registering the class is not enough to have it attached. The dictionary below names it and
    // supplies its values, and the node is still made without a user property.
    LHUserPropertyProtocol::registerUserProperty("TestProperty", [] { return new TestProperty(); });
    eng::RefPtr<LHDictionary> dict = LHDictionary::create();
    dict->setString("nodeType", "LHNode");
    dict->setString("userPropertyName", "TestProperty");
    eng::RefPtr<LHDictionary> info = LHDictionary::create();
    info->setString("Force", "3");
    dict->setDictionary("userPropertyInfo", info.get());
    eng::Node* parent = eng::Node::create();
    eng::Node* node = LHNodeProtocol::createLHNodeWithDictionary(dict.get(), parent);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(protocol(node)->getUserProperty(), nullptr);
}

TEST_F(LHNodeProtocolTest, NestingBeyondTheLimitIsCut) {
    std::string open, close;
    // 96 + 20 = 116 nodes, each the only child of the one before. A closing piece is added for
    // each opening one, so the file stays well formed.
    for (int i = 0; i < LHLoadGuard::kMaxNodeDepth + 20; ++i) {
        open += "<dict><key>nodeType</key><string>LHNode</string><key>name</key><string>n" + std::to_string(i) +
                "</string><key>children</key><array>";
        close += "</array></dict>";
    }
    std::string printed;
    eng::RefPtr<LHScene> scene =
        load(write("deep.lhplist", plistText(devicesText() + "<key>children</key><array>" + open + close + "</array>")),
             &printed);
    ASSERT_TRUE(scene);
    // The message appears once because loading stops at the first node that is too deep and does
    // not visit those below it. The 96 is written out here, so a change of kMaxNodeDepth also
    // needs this text and the two names below adjusted.
    EXPECT_EQ(printed, "\nERROR: Level nodes are nested deeper than 96 levels; the deeper nodes are not loaded.\n");
    EXPECT_NE(scene->getChildNodeWithName("n90"), nullptr);
    EXPECT_EQ(scene->getChildNodeWithName("n100"), nullptr);
    // The depth counter is shared between loads, so it has to be back at zero or the next level
    // would be cut too early.
    EXPECT_EQ(LHLoadGuard::nodeDepth(), 0);
}

TEST_F(LHNodeProtocolTest, FanOutOfAssetsIsBounded) {
    // Each level holds ten of the next: 10^6 nodes asked for, at most kMaxNodesPerLoad made.
    for (int level = 0; level < 6; ++level) {
        std::string children;
        for (int i = 0; i < 10; ++i) {
            // Levels 0 to 4 name the next file and level 5 ends in plain nodes. No file leads back
            // to an earlier one, so the check for assets that contain themselves plays no part
            // here.
            children += level == 5 ? "<dict><key>nodeType</key><string>LHNode</string></dict>"
                                   : "<dict><key>nodeType</key><string>LHAsset</string><key>assetFile</key><string>F" +
                                         std::to_string(level + 1) + ".lhasset</string></dict>";
        }
        // The asset is referred to as "F0.lhasset" but stored as "F0.lhasset.plist"; the loader
        // adds the last extension.
        write("F" + std::to_string(level) + ".lhasset.plist", plistText("<key>children</key><array>" + children + "</array>"));
    }
    std::string printed;
    eng::RefPtr<LHScene> scene = load(
        write("fan.lhplist",
              plistText(devicesText() + "<key>children</key><array><dict><key>nodeType</key><string>LHAsset</string>"
                                        "<key>assetFile</key><string>F0.lhasset</string></dict></array>")),
        &printed);
    ASSERT_TRUE(scene);
    // The fan would hold 1 + 10 + ... + 100000 = 111111 assets even before its plain nodes.
    // Passing the bound is reported once, not for each refused node, and the scene is still
    // returned.
    EXPECT_EQ(printed, "\nERROR: Level has more than 100000 nodes; the rest are not loaded.\n");
}

TEST_F(LHNodeProtocolTest, MarkAsB2WorldDirtyReachesEveryLevelNode) {
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    LHNodeProtocol* world = protocol(scene->getGameWorldNode());
    // Checked before marking, so the later true can only come from the call.
    EXPECT_FALSE(protocol(scene->getChildNodeWithName("Inner"))->isB2WorldDirty());
    world->markAsB2WorldDirty();
    EXPECT_TRUE(world->isB2WorldDirty());
    EXPECT_TRUE(protocol(scene->getChildNodeWithName("Inner"))->isB2WorldDirty());
    // The UI layer lies outside the game world's subtree. Marking goes downwards and leaves it
    // alone.
    EXPECT_FALSE(protocol(scene->getUINode())->isB2WorldDirty());
}

}  // namespace

// Keys that are absent leave their field at 0. Text that reads as nan or inf also leaves 0, and
// the remaining keys of the same dictionary still take effect, as the 7 in the last case shows.
TEST_F(LHNodeProtocolTest, GravityInfoReadsOnlyTheKeysGiven) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> keys;
        float force, x, y;
    };
    const Case cases[] = {
        {{{"Force", "3"}, {"XValue", "-1.5"}, {"YValue", "2"}}, 3, -1.5f, 2},
        {{{"Force", "4"}}, 4, 0, 0},
        {{{"Force", "nan"}, {"XValue", "inf"}, {"YValue", "7"}}, 0, 0, 7},
    };
    for (const Case& c : cases) {
        eng::RefPtr<LHDictionary> dict = LHDictionary::create();
        dict->setString("nodeType", "LHNode");
        dict->setString("userPropertyName", "GravityInfo");
        eng::RefPtr<LHDictionary> info = LHDictionary::create();
        // The values are stored as text, so the conversion to float is part of what is tested.
        for (const auto& [key, value] : c.keys) info->setString(key, value);
        dict->setDictionary("userPropertyInfo", info.get());
        eng::Node* parent = eng::Node::create();
        eng::Node* node = LHNodeProtocol::createLHNodeWithDictionary(dict.get(), parent);
        ASSERT_NE(node, nullptr);
        GravityInfo* gravity = GravityInfo::of(node);
        ASSERT_NE(gravity, nullptr);
        // Exact comparison works because the numbers used, such as -1.5, have exact float forms.
        EXPECT_EQ(gravity->Force, c.force);
        EXPECT_EQ(gravity->XValue, c.x);
        EXPECT_EQ(gravity->YValue, c.y);
    }
    // A node without the property answers null, so callers have to check.
    EXPECT_EQ(GravityInfo::of(eng::Node::create()), nullptr);
}
