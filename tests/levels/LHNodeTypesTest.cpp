// Sprites, assets and the root layers.
#include <set>

#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHNode.h"
#include "game/levels/LHSprite.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

// Adds nothing to LevelTest. Nodes are found by name and cast to the expected class; a cast gives
// null both for a missing node and for one of the wrong class, so one assertion covers the two
// cases.
class LHNodeTypesTest : public LevelTest {};

// Finds a node by name and returns its level interface. Callers use the result directly, so the
// name has to exist in the scene.
LHNodeProtocol* protocolFor(LHScene* scene, const std::string& name) {
    return LHNodeProtocol::LHGetNodeProtocol(scene->getChildNodeWithName(name));
}

// Covers a sprite cut from a sheet, a sprite that shows a whole image, and sprites that cannot be
// made. A sprite takes its size from what it shows: 4 × 4 for the frame, 8 × 8 for the image.
TEST_F(LHNodeTypesTest, SpritesFromSheetAndImage) {
    eng::RefPtr<LHScene> scene = load(fixture("sprites.lhplist"));
    ASSERT_TRUE(scene);
    auto* framed = dynamic_cast<LHSprite*>(scene->getChildNodeWithName("Framed"));
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getContentSize(), eng::Size(4, 4));  // "size" never resizes a sprite
    EXPECT_EQ(framed->getImageFilePath(), "res/hd/Sheet.png");
    EXPECT_EQ(framed->getSpriteFrameName(), "red");
    EXPECT_EQ(framed->getaudioID(), -1);
    EXPECT_TRUE(framed->isSprite());
    auto* whole = dynamic_cast<LHSprite*>(scene->getChildNodeWithName("Whole"));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), eng::Size(8, 8));

    EXPECT_EQ(scene->getChildNodeWithName("Eleven"), nullptr);       // sheet 11 is never made
    EXPECT_EQ(scene->getChildNodeWithName("NoFrame"), nullptr);      // missing frame: no sprite
    EXPECT_EQ(scene->getChildNodeWithName("UnderNoFrame"), nullptr); // nor its children

    // Loading the sprite also stored the body data of its sheet in the scene. It is looked up by
    // image path first, then by sprite name.
    EXPECT_TRUE(scene->hasEditorBodyInfoForImageFilePath("res/hd/Sheet.png"));
    const eng::Value& body = scene->getEditorBodyInfoForSpriteName("red", "res/hd/Sheet.png");
    // The type is asserted before asValueMap(), since the next check reads the value as a map.
    ASSERT_EQ(body.getType(), eng::Value::Type::MAP);
    EXPECT_EQ(body.asValueMap().at("type").asInt(), 2);
}

// The static function maps an authored frame name and a car number to a replacement frame. An
// empty result means the authored frame is kept, as for an unknown name or for car 1. Different
// cars may share a replacement: 4 and 22 both give the same frame for Layer-28.
TEST_F(LHNodeTypesTest, FramesFollowTheSelectedCar) {
    EXPECT_EQ(LHSprite::frameForSelectedCar("exdliss-2_0000_Layer-97", 4), "items2_0002_Layer-615");
    EXPECT_EQ(LHSprite::frameForSelectedCar("exdliss-2_0000_Layer-97", 14), "items2_0085_Layer-586");
    EXPECT_EQ(LHSprite::frameForSelectedCar("exdliss-2_0000_Layer-97", 27), "iteamTree5");
    EXPECT_EQ(LHSprite::frameForSelectedCar("exdliss-2_0021_Layer-86", 10), "items2_0081_Layer-573");
    EXPECT_EQ(LHSprite::frameForSelectedCar("exdliss-2_0021_Layer-86", 14), "items2_0114_Layer-588");
    EXPECT_EQ(LHSprite::frameForSelectedCar("exdliss-2_0021_Layer-86", 18), "items3_0019_Layer-100-copy");
    EXPECT_EQ(LHSprite::frameForSelectedCar("exdliss-3_0050_Layer-28", 22), "items3_0029_Layer-36");
    EXPECT_EQ(LHSprite::frameForSelectedCar("exdliss-3_0050_Layer-28", 4), "items3_0029_Layer-36");
    EXPECT_EQ(LHSprite::frameForSelectedCar("exdliss-3_0050_Layer-28", 1), "");
    EXPECT_EQ(LHSprite::frameForSelectedCar("other", 4), "");

    eng::UserDefault::getInstance().setIntegerForKey("CarSele", 13);  // car 14
    // A set, so seeing the same replacement again does not count twice.
    std::set<std::string> seen;
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    // The replacement for car 14 is picked at random from two frames, so one load proves little.
    // The loop stops once both were seen. With an even choice, 40 loads would miss one of them
    // about twice in 2^40 runs.
    for (int i = 0; i < 40 && seen.size() < 2; ++i) {
        eng::RefPtr<LHScene> scene = load(fixture("sprites.lhplist"));
        ASSERT_TRUE(scene);
        auto* tree = dynamic_cast<LHSprite*>(scene->getChildNodeWithName("Tree"));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->getSpriteFrameName(), "exdliss-3_0050_Layer-28");  // the authored name stays
        for (const char* alt : {"items2_0087_Layer-583-copy", "items2_0088_Layer-583-copy-2"}) {
            // The displayed frame has to be compared, because getSpriteFrameName() still returns
            // the authored name after the swap.
            if (tree->isFrameDisplayed(cache->findSpriteFrame(alt))) seen.insert(alt);
        }
    }
    EXPECT_EQ(seen.size(), 2u);  // chosen again on every load
}

// An asset takes its children from its file, or from its own dictionary when the file cannot be
// used. PieceA and PieceB each get their own two children.
TEST_F(LHNodeTypesTest, AssetsFromFilesOwnDictionaryOrNothing) {
    eng::RefPtr<LHScene> scene = load(fixture("with_assets.lhplist"));
    ASSERT_TRUE(scene);
    auto* a = dynamic_cast<LHAsset*>(scene->getChildNodeWithName("PieceA"));
    auto* b = dynamic_cast<LHAsset*>(scene->getChildNodeWithName("PieceB"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getChildrenCount(), 2u);
    EXPECT_EQ(b->getChildrenCount(), 2u);
    EXPECT_EQ(a->getPosition(), eng::Vec2(375, 667));
    // Traced fixtures are asked of the asset itself and not of the scene. An unknown id gives
    // null.
    EXPECT_NE(a->tracedFixturesWithUUID("fx-1"), nullptr);
    EXPECT_EQ(a->tracedFixturesWithUUID("nope"), nullptr);
    EXPECT_EQ(a->getChildrenWithTags({"COIN"}, true).size(), 1u);
    EXPECT_NE(protocolFor(scene.get(), "Inline")->getChildNodeWithName("InlineChild"), nullptr);
    // A missing file: the children of the asset's own dictionary.
    EXPECT_NE(protocolFor(scene.get(), "Missing")->getChildNodeWithName("Fallback"), nullptr);
    EXPECT_FALSE(a->getCarOnIt());
    a->setCarOnIt(true);
    EXPECT_TRUE(a->getCarOnIt());
}

TEST_F(LHNodeTypesTest, AssetCreatedDuringPlay) {
    eng::RefPtr<LHScene> scene = load(fixture("with_assets.lhplist"));
    ASSERT_TRUE(scene);
    eng::Node* world = scene->getGameWorldNode();
    // Position and scale differ from their defaults, so the checks further down would notice if
    // creating the asset left the parent reset.
    world->setPosition(eng::Vec2(10, 20));
    world->setScale(2.0f);
    LHAsset* asset = LHAsset::createWithName("Live", "Piece.lhasset", world);
    ASSERT_NE(asset, nullptr);
    // On success the asset is already attached to the given parent, so the caller must not add it
    // again.
    EXPECT_EQ(asset->getParent(), world);
    EXPECT_EQ(asset->getChildrenCount(), 2u);
    EXPECT_EQ(world->getPosition(), eng::Vec2(10, 20));  // restored
    EXPECT_FLOAT_EQ(world->getScaleX(), 2.0f);

    // A missing file still gives a named but empty asset. It has no parent, so a caller tells
    // failure by getParent() and not by a null result.
    LHAsset* missing = LHAsset::createWithName("Gone", "NoSuch.lhasset", world);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getParent(), nullptr);
    EXPECT_EQ(missing->getChildrenCount(), 0u);
    EXPECT_EQ(missing->getName(), "Gone");
}

TEST_F(LHNodeTypesTest, CyclicAssetsAreCut) {
    std::string printed;
    eng::RefPtr<LHScene> scene = load(fixture("cycle.lhplist"), &printed);
    ASSERT_TRUE(scene);
    // Each cycle is reported once, at the point where a file comes up again inside itself. For the
    // pair, Ping is entered first, so Ping is the name reported when Pong leads back to it.
    EXPECT_EQ(printed,
              "\nERROR: Asset Loop.lhasset contains itself; it is loaded without its contents.\n"
              "\nERROR: Asset Ping.lhasset contains itself; it is loaded without its contents.\n");
    eng::Node* loop = scene->getChildNodeWithName("Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(scene->getChildNodeWithName("LoopNode"), nullptr);
    eng::Node* inside = scene->getChildNodeWithName("LoopInside");
    // The repeated asset still exists as a node, only without children. Code that looks it up by
    // name keeps working.
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->getChildrenCount(), 0u);
    // Pong is not a repeat at this point, so its own contents are loaded in full. Only the Ping
    // inside it is empty.
    EXPECT_NE(scene->getChildNodeWithName("PongNode"), nullptr);
    EXPECT_EQ(scene->getChildNodeWithName("PingInside")->getChildrenCount(), 0u);
}

TEST_F(LHNodeTypesTest, GameWorldIgnoresMovesWhileLoadingAndKeepsStepSettings) {
    eng::RefPtr<LHScene> scene = load(fixture("generic_keys.lhplist"));
    ASSERT_TRUE(scene);
    auto* world = dynamic_cast<LHGameWorldNode*>(scene->getGameWorldNode());
    ASSERT_NE(world, nullptr);
    // The default steps are 1/120 s and 1/600 s, compared as single precision values.
    EXPECT_FLOAT_EQ(world->getFixedTimeStep(), 0.008333334f);
    EXPECT_FLOAT_EQ(world->getMinimumTimeStep(), 0.0016666667f);
    EXPECT_EQ(world->getVelocityIterations(), 8);
    EXPECT_EQ(world->getPositionIterations(), 8);
    EXPECT_EQ(world->getMaxSteps(), 2);
    EXPECT_FALSE(world->getisMP());
    // The scene passes the setting on to its game world node, so it can be changed without a cast.
    scene->setBox2dMaxSteps(4);
    EXPECT_EQ(world->getMaxSteps(), 4);
    world->setPosition(eng::Vec2(5, 5));  // loading is over: applies
    EXPECT_EQ(world->getPosition(), eng::Vec2(5, 5));
}

TEST_F(LHNodeTypesTest, NodeTransformSettersReachChildren) {
    // A child that counts the transform calls it gets from its parent.
    struct Probe : LHNode {
        // Counts calls from the moment the object is made, so a later value of 1 also shows that
        // init and addChild made none.
        int positions = 0;
        // Counts first, then does the normal work, so the probe otherwise behaves like any LHNode.
        void setPosition(const eng::Vec2& p) override {
            ++positions;
            LHNode::setPosition(p);
        }
    };
    eng::RefPtr<LHNode> parent = LHNode::createWithName("Parent");
    Probe* probe = new Probe();
    probe->initWithName("Probe");
    parent->addChild(probe);
    // addChild took a reference of its own. Giving up the one from new leaves the parent as owner,
    // and the raw pointer stays valid while the parent lives.
    probe->release();
    parent->setPosition(eng::Vec2(3, 4));
    EXPECT_EQ(probe->positions, 1);
    // The parent's move reached the child as a call, but the child's local position is still (0,
    // 0). The call hands the child its own value again and not the parent's.
    EXPECT_EQ(probe->getPosition(), eng::Vec2());
    parent->setRotation(10);
    parent->setScale(2, 3);
    EXPECT_FLOAT_EQ(parent->getScaleY(), 3);
    parent->updatePosition(eng::Vec2(9, 9));  // engine transform only
    EXPECT_EQ(probe->positions, 1);
    EXPECT_EQ(parent->getPosition(), eng::Vec2(9, 9));
}

}  // namespace

namespace {

TEST_F(LHNodeTypesTest, SpriteBecomesAButtonInItsPlace) {
    eng::RefPtr<LHScene> scene = load(fixture("sprites.lhplist"));
    ASSERT_TRUE(scene);
    auto* sprite = dynamic_cast<LHSprite*>(scene->getChildNodeWithName("Framed"));
    ASSERT_NE(sprite, nullptr);
    // Each property gets a value unlike its default, so one that is not carried over to the button
    // shows up in the checks.
    sprite->setPosition(eng::Vec2(30, 40));
    sprite->setScale(2, 3);
    sprite->setLocalZOrder(9);
    sprite->addChild(LHNode::createWithName("First"));
    sprite->addChild(LHNode::createWithName("Second"));
    eng::ui::Button* button = sprite->convertToButton();
    ASSERT_NE(button, nullptr);
    // The button takes the sprite's place under the same parent, and the sprite is taken out of
    // the tree. Code that holds the sprite has to switch to the returned button.
    EXPECT_EQ(button->getParent(), scene.get());
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(button->getPosition(), eng::Vec2(30, 40));
    EXPECT_FLOAT_EQ(button->getScaleY(), 3);
    EXPECT_EQ(button->getLocalZOrder(), 9);
    std::vector<std::string> moved;
    for (eng::Node* c : button->getChildren()) {
        // Plain engine children have no level interface and are passed over, so only the nodes
        // that came from the sprite are listed.
        if (LHNodeProtocol::LHGetNodeProtocol(c)) moved.push_back(c->getName());
    }
    EXPECT_EQ(moved, (std::vector<std::string>{"First", "Second"}));
    // The children were moved, not copied, so none are left on the sprite.
    EXPECT_EQ(sprite->getChildrenCount(), 0u);

    // A sprite made from a whole image has no frame to show: nothing changes.
    auto* whole = dynamic_cast<LHSprite*>(scene->getChildNodeWithName("Whole"));
    ASSERT_NE(whole, nullptr);
    // A null result means that no conversion took place. The sprite keeps its parent and can still
    // be used.
    EXPECT_EQ(whole->convertToButton(), nullptr);
    EXPECT_EQ(whole->getParent(), scene.get());
}


// In the race (scene tag 673) nodes and sprites sync body and animation on a fixed
// 1/60 s timer instead of on each draw; assets always sync on draw.
TEST_F(LHNodeTypesTest, RaceSceneSyncsNodesOnAFixedTimer) {
    // Has to equal the key under which the nodes schedule their timer. With a different text
    // isScheduled() would be false in both passes.
    const char* kFixedUpdate = "LHTransformOverrides.fixedUpdate";
    for (int tag : {0, 673}) {
        SCOPED_TRACE(tag);
        eng::RefPtr<LHScene> sprites = load(fixture("sprites.lhplist"));
        eng::RefPtr<LHScene> assets = load(fixture("with_assets.lhplist"));
        ASSERT_TRUE(sprites && assets);
        const bool race = tag == 673;
        eng::Director* director = eng::Director::getInstance();

        // The tag is set after loading but before the scene runs, so the choice of timer is not
        // made while the file is read.
        sprites->setTag(tag);
        director->runWithScene(sprites.get());
        // The frame after runWithScene lets the scene enter, and the timer state can then be read.
        director->mainLoop(1.0f / 60.0f);
        eng::Node* sprite = sprites->getChildNodeWithName("Framed");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->isScheduled(kFixedUpdate), race);

        assets->setTag(tag);
        // The change of scene takes effect in the next frame. The RefPtr still holds the old
        // scene, so its sprite can be asked afterwards.
        director->replaceScene(assets.get());
        director->mainLoop(1.0f / 60.0f);
        EXPECT_FALSE(sprite->isScheduled(kFixedUpdate));  // dropped when its scene exits
        eng::Node* node = assets->getChildNodeWithName("InlineChild");
        eng::Node* asset = assets->getChildNodeWithName("Inline");
        ASSERT_TRUE(node && asset);
        EXPECT_EQ(node->isScheduled(kFixedUpdate), race);
        EXPECT_FALSE(asset->isScheduled(kFixedUpdate));
        // Clears the running scene so that the next pass can start with runWithScene again.
        director->reset();
    }
}

}  // namespace
