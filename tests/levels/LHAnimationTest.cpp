// Keyframe animations: every track kind at chosen times, repetitions and the end of a play,
// sprite-frame and children tracks, activation by name, and broken animations.
#include <cmath>

#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHNode.h"
#include "game/levels/LHNodeAnimationProtocol.h"
#include "game/levels/LHSprite.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

// The builders below nest by plain concatenation: frames go into a track, tracks into an
// animation, animations into a node, and nodes into the level text that open() writes to disk and
// loads. Nothing is escaped, so a name or value holding < or & would break the plist. Numbers such
// as 350 go out as strings here too.
std::string key(const std::string& k, const std::string& v) { return "<key>" + k + "</key><string>" + v + "</string>"; }

// One key frame: table "positions" (or "rotations" ...) with uuid -> value entries.
std::string frame(int index, const std::string& table, const std::string& entries) {
    // The entries go in unchecked, so one frame can carry values for several nodes, as the
    // children tracks need, or for a uuid that no node has.
    return "<dict><key>frameIndex</key><integer>" + std::to_string(index) + "</integer><key>" + table +
           "</key><dict>" + entries + "</dict></dict>";
}

// An empty type leaves the type entry out altogether, which is the form used for tracks nested
// under subproperties. Those are passed as ready text, a uuid key followed by its track.
std::string track(const std::string& type, const std::string& frames, const std::string& subproperties = "") {
    std::string t = "<dict>" + (type.empty() ? std::string() : key("type", type)) + "<key>Frames</key><array>" +
                    frames + "</array>";
    if (!subproperties.empty()) t += "<key>subproperties</key><dict>" + subproperties + "</dict>";
    return t + "</dict>";
}

// With the defaults a play lasts 20 / 10 = 2 s and key frame 10 falls at 1.0 s, which is what the
// times in the tests count on. Repetitions of 0 means the animation loops for ever.
std::string animation(const std::string& name, const std::string& tracks, float fps = 10, float totalFrames = 20,
                      int repetitions = 0, bool active = true) {
    // The fixed text of the format takes 103 characters, which leaves room for two %g numbers and
    // an int. Longer text would be cut off by snprintf and leave a broken plist, so enlarge the
    // buffer when adding a field.
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
                  "<key>fps</key><real>%g</real><key>totalFrames</key><real>%g</real>"
                  "<key>repetitions</key><integer>%d</integer>",
                  fps, totalFrames, repetitions);
    std::string t = "<dict>" + key("name", name) + numbers + "<key>active</key><" + (active ? "true" : "false") +
                    "/><key>properties</key><dict>";
    int i = 0;
    // Start of the track still to be copied; an empty tracks string skips the loop and gives an
    // empty properties dictionary.
    size_t at = 0;
    // Each track under its own key (the keys are not used).
    while (at < tracks.size()) {
        // A seam between two tracks is a closing dict followed directly by a dict whose first key
        // is type. Key frames start with frameIndex and nested tracks follow a uuid key, so
        // neither is taken for a seam. This holds as long as track() writes type first; a
        // top-level track without a type would stay glued to the one before it.
        size_t end = tracks.find("</dict><dict><key>type", at);
        // The 7 is the length of "</dict>": the closing tag stays with the finished track, and the
        // next one starts at its own opening tag.
        std::string one = end == std::string::npos ? tracks.substr(at) : tracks.substr(at, end + 7 - at);
        t += "<key>t" + std::to_string(i++) + "</key>" + one;
        at = end == std::string::npos ? tracks.size() : end + 7;
    }
    return t + "</dict></dict>";
}

// A node of nodeType with uuid = name, under the game world of a 750 × 1334 scene.
std::string nodeXml(const std::string& type, const std::string& name, const std::string& extra,
                    const std::string& animations = "", const std::string& children = "") {
    // The uuid equals the name, so the same word finds the node in a test and addresses it in a
    // key frame's table.
    std::string n = "<dict>" + key("nodeType", type) + key("name", name) + key("uuid", name) + extra;
    if (!animations.empty()) n += "<key>animations</key><array>" + animations + "</array>";
    if (!children.empty()) n += "<key>children</key><array>" + children + "</array>";
    return n + "</dict>";
}

// The one device has the size of the design and ratio 1, so expected positions can be written
// straight in design points.
std::string levelXml(const std::string& worldChildren) {
    return plistText("<key>designResolution</key><string>{750, 1334}</string><key>devices</key><array><dict>"
                     "<key>size</key><string>{750, 1334}</string><key>suffix</key><string>hd</string>"
                     "<key>ratio</key><real>1</real></dict></array><key>children</key><array>" +
                     nodeXml("LHGameWorldNode", "World", "", "", worldChildren) + "</array>");
}

// Counts the scene's animation hooks.
class HookScene : public LHScene {
public:
    void didFinishedPlayingAnimation(eng::Ref*) override { ++played; }
    void didFinishedRepetitionOnAnimation(eng::Ref*) override { ++repeated; }
    int played = 0;
    int repeated = 0;
};

// Holds one scene at a time. Opening another replaces it, so node and animation pointers from the
// earlier scene must be fetched again.
class LHAnimationTest : public LevelTest {
protected:
    HookScene* open(const std::string& worldChildren, std::string* printed = nullptr) {
        std::string path = write("anim.lhplist", levelXml(worldChildren));
        scene_ = new HookScene();
        // Gives up the reference that came with new, leaving scene_ as the owner that frees the
        // scene on the next open or at the end of the test.
        scene_->release();
        ::testing::internal::CaptureStdout();
        const bool ok = scene_->initWithContentOfFile(path);
        // Reading the output also ends the capture. It comes before any check because googletest
        // allows one stdout capture at a time, and a test that opens several levels would
        // otherwise start a second one on top of the first.
        std::string out = ::testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        EXPECT_TRUE(ok) << out;
        return scene_.get();
    }
    eng::Node* node(const std::string& name) { return scene_->getChildNodeWithName(name); }
    // Null both for a missing node and for one that cannot be animated, since dynamic_cast passes
    // null through.
    LHNodeAnimationProtocol* animated(const std::string& name) {
        return dynamic_cast<LHNodeAnimationProtocol*>(node(name));
    }

    eng::RefPtr<HookScene> scene_;
};

TEST_F(LHAnimationTest, EachTrackKindAtChosenTimes) {
    struct Case {
        const char* what;
        std::string track;
        float time;
        // Reads the animated value from the node.
        std::function<std::vector<float>(eng::Node*)> read;
        std::vector<float> expected;
    };
    auto position = [](eng::Node* n) { return std::vector<float>{n->getPositionX(), n->getPositionY()}; };
    auto rotation = [](eng::Node* n) { return std::vector<float>{n->getRotation()}; };
    auto scale = [](eng::Node* n) { return std::vector<float>{n->getScaleX(), n->getScaleY()}; };
    auto opacity = [](eng::Node* n) { return std::vector<float>{static_cast<float>(n->getOpacity())}; };
    // Halfway between the keys the authored value is {20, -10}; with y turned that becomes 1334 +
    // 10. The key at {10, 20} becomes 1334 - 20 in the same way.
    const std::string moves = track("LHPositionProperty", frame(0, "positions", key("N", "{10, 20}")) +
                                                              frame(10, "positions", key("N", "{30, -40}")));
    // From 350 to 10 the short way is +20 degrees, not -340: a quarter gives 355 and the middle
    // 360. The result is not wrapped back to 0.
    const std::string turns = track("LHRotationProperty", frame(0, "rotations", key("N", "350")) +
                                                              frame(10, "rotations", key("N", "10")));
    const std::string grows = track("LHScaleProperty", frame(0, "scales", key("N", "{1, 2}")) +
                                                           frame(10, "scales", key("N", "{3, 6}")));
    // The middle is 127.5, and the expected 127 shows that the fraction is dropped rather than
    // rounded.
    const std::string fades = track("LHOpacityProperty", frame(0, "opacities", key("N", "0")) +
                                                             frame(10, "opacities", key("N", "255")));
    const std::string fraction = track("LHOpacityProperty", frame(0, "opacities", key("N", "200.9")));
    // The first key lies at 5 / 10 = 0.5 s, so at 0.2 s there is no pose to apply yet and the node
    // must be left where it is.
    const std::string late = track("LHPositionProperty", frame(5, "positions", key("N", "{1, 1}")));
    // Under the game world y is turned upwards and the design height added.
    const Case cases[] = {
        {"position between", moves, 0.5f, position, {20, 1334 + 10}},
        {"position on a key", moves, 0.0f, position, {10, 1334 - 20}},
        {"position on the last key", moves, 1.0f, position, {30, 1334 + 40}},
        {"position after the last key", moves, 1.7f, position, {30, 1334 + 40}},
        {"rotation the short way through 0", turns, 0.5f, rotation, {360}},
        {"rotation a quarter", turns, 0.25f, rotation, {355}},
        {"scale x and y apart", grows, 0.5f, scale, {2, 4}},
        {"opacity between, fraction dropped", fades, 0.5f, opacity, {127}},
        {"opacity full", fades, 1.2f, opacity, {255}},
        {"opacity fraction", fraction, 0.3f, opacity, {200}},
        {"before the first key", late, 0.2f, position, {0, 0}},
    };
    for (const Case& c : cases) {
        // Each case loads a fresh level, so no pose or play time carries over from the case
        // before.
        open(nodeXml("LHNode", "N", "", animation("a", c.track)));
        eng::Node* n = node("N");
        ASSERT_NE(n, nullptr) << c.what;
        // A known start makes the case before the first key meaningful: {0, 0} can then be told
        // apart from the track's own pose of {1, 1333}.
        n->setPosition(eng::Vec2(0, 0));
        LHAnimation* a = animated("N")->getActiveAnimation();
        ASSERT_NE(a, nullptr) << c.what;
        a->updateTimeWithValue(c.time);
        std::vector<float> got = c.read(n);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the size
        // of the first.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-3f) << c.what << " [" << i << "]";
    }
}

TEST_F(LHAnimationTest, RepetitionsAndTheEndOfAPlay) {
    const std::string moves = track("LHPositionProperty", frame(0, "positions", key("N", "{0, 0}")) +
                                                              frame(10, "positions", key("N", "{100, 0}")));
    // Two plays of 1 s: one repetition hook, then one end hook; the node keeps the last pose.
    HookScene* scene = open(nodeXml("LHNode", "N", "", animation("twice", moves, 10, 10, 2)));
    LHNodeAnimationProtocol* n = animated("N");
    LHAnimation* a = n->getActiveAnimation();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->totalTime(), 1.0f);
    // 70 steps of 1/60 s come to about 1.17 s. The first play ends near step 60, and the steps
    // left over bring the second to roughly 0.17 s at most, hence the bound of 0.2 below.
    for (int i = 0; i < 70; ++i) n->visitActiveAnimation(1.0f / 60.0f);
    EXPECT_EQ(scene->repeated, 1);
    EXPECT_EQ(scene->played, 0);
    EXPECT_LT(a->currentTime(), 0.2f);  // the second play has begun
    // A long frame: the pose at the end, the surplus dropped, and the last play is over.
    n->visitActiveAnimation(3.0f);
    EXPECT_EQ(scene->repeated, 1);
    // The last play raises the end hook in place of another repetition hook, so the repetition
    // count stays at 1.
    EXPECT_EQ(scene->played, 1);
    EXPECT_EQ(n->getActiveAnimation(), nullptr);
    // The animation is no longer the active one but still belongs to the node, so the pointer
    // taken earlier remains usable.
    EXPECT_TRUE(a->didFinishAllRepetitions());
    EXPECT_FLOAT_EQ(node("N")->getPositionX(), 100);
    n->visitActiveAnimation(0.5f);  // no longer played
    EXPECT_FLOAT_EQ(node("N")->getPositionX(), 100);

    // Forever: the count stays at 1 and every play ends in a repetition.
    scene = open(nodeXml("LHNode", "N", "", animation("loop", moves, 10, 10, 0)));
    a = animated("N")->getActiveAnimation();
    a->updateTimeWithValue(1.5f);
    // The half second beyond the end is dropped, not carried over: the next play starts at 0 while
    // the node still shows the end pose.
    EXPECT_FLOAT_EQ(a->currentTime(), 0);
    EXPECT_FLOAT_EQ(node("N")->getPositionX(), 100);  // posed at the end, not past it
    // Each value lies past the 1 s end, so every call completes one play: five here and the one
    // above make six repetition hooks.
    for (int i = 0; i < 5; ++i) a->updateTimeWithValue(1.01f);
    EXPECT_EQ(a->repetitionsDone(), 1);
    EXPECT_EQ(scene->repeated, 6);
    EXPECT_FALSE(a->didFinishAllRepetitions());
}

TEST_F(LHAnimationTest, SpriteFramesChangeOncePerPlayUnlessScrubbed) {
    const std::string sheet = key("imageFileName", "Sheet.png") + key("relativeImagePath", "res/") +
                              key("spriteName", "red");
    // Sprite-frame keys name their frame directly instead of through a table of uuids, so frame()
    // does not fit and the dictionaries are written out here.
    auto spriteFrames = [](int first, const char* a, int second, const char* b) {
        return track("LHSpriteFrameProperty",
                     "<dict><key>frameIndex</key><integer>" + std::to_string(first) + "</integer>" +
                         key("spriteSheetName", a) + "</dict><dict><key>frameIndex</key><integer>" +
                         std::to_string(second) + "</integer>" + key("spriteSheetName", b) + "</dict>");
    };
    // The first key shows "red", the same frame the sprite is authored with; the change to observe
    // is the one at frame 5, that is 0.5 s.
    const std::string anim = animation("flip", spriteFrames(0, "red", 5, "items3_0029_Layer-36"));
    const std::string tagged = "<key>tags</key><array><string>ANI</string></array>";
    // The two sprites differ in the tag alone, so the empty list on "Plain" can be put down to the
    // missing tag.
    open(nodeXml("LHSprite", "S", sheet + tagged, anim) + nodeXml("LHSprite", "Plain", sheet, anim));
    auto* s = dynamic_cast<LHSprite*>(node("S"));
    ASSERT_NE(s, nullptr);
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    eng::SpriteFrame* red = cache->findSpriteFrame("red");
    eng::SpriteFrame* other = cache->findSpriteFrame("items3_0029_Layer-36");
    // Were this frame missing from the cache, the comparisons below would be made against null.
    ASSERT_NE(other, nullptr);
    // Without the tag "ANI" a sprite has no animations.
    EXPECT_TRUE(dynamic_cast<LHSprite*>(node("Plain"))->getAnimations().empty());

    LHAnimation* a = s->getActiveAnimation();
    ASSERT_NE(a, nullptr);
    a->updateTimeWithValue(0.6f);
    EXPECT_TRUE(s->isFrameDisplayed(other));
    s->setSpriteFrame(red);  // changed by someone else: the track does not fight it
    a->updateTimeWithValue(0.7f);
    EXPECT_TRUE(s->isFrameDisplayed(red));
    a->restart();  // a new play re-arms the change
    a->updateTimeWithValue(0.8f);
    EXPECT_TRUE(s->isFrameDisplayed(other));
    // Scrubbing a stopped animation changes the frame on every call.
    a->setAnimating(false);
    s->setSpriteFrame(red);
    // Frames 7 and 8 both lie after the key at 5, so the second call crosses no key. That the
    // sprite still changes back shows that scrubbing applies the frame again each time.
    a->setCurrentFrame(7);
    EXPECT_TRUE(s->isFrameDisplayed(other));
    s->setSpriteFrame(red);
    a->setCurrentFrame(8);
    EXPECT_TRUE(s->isFrameDisplayed(other));
}

TEST_F(LHAnimationTest, ChildrenTracksAndSubproperties) {
    // P (100 × 50) holds A and B; the children track moves both, B's own track overrides it.
    const std::string children = track("LHChildrenPositionsProperty",
                                       frame(0, "positions", key("A", "{0, 0}") + key("B", "{0, 0}")) +
                                           frame(10, "positions", key("A", "{10, -20}") + key("B", "{10, -20}")),
                                       "<key>B</key>" + track("", frame(0, "positions", key("B", "{-5, 5}"))));
    // One key is enough for a constant: at 0.5 s its values still hold. A and B get different
    // ones, which shows that each child is looked up by its own uuid.
    const std::string fades = track("LHChildrenOpacitiesProperty", frame(0, "opacities", key("A", "100") + key("B", "50")));
    open(nodeXml("LHNode", "P", key("size", "{100, 50}"), animation("kids", children + fades),
                 nodeXml("LHNode", "A", "") + nodeXml("LHNode", "B", "")));
    LHAnimation* a = animated("P")->getActiveAnimation();
    ASSERT_NE(a, nullptr);
    // B's nested track belongs to the children track and is not counted as a property of the
    // animation.
    ASSERT_EQ(a->properties().size(), 2u);
    a->updateTimeWithValue(0.5f);
    // Inside a sized parent: offsets from the parent's centre, y turned upwards.
    EXPECT_EQ(node("A")->getPosition(), eng::Vec2(5 + 50, 10 + 25));
    EXPECT_EQ(node("B")->getPosition(), eng::Vec2(-5 + 50, -5 + 25));
    EXPECT_EQ(node("A")->getOpacity(), 100);
    EXPECT_EQ(node("B")->getOpacity(), 50);
    EXPECT_EQ(node("P")->getPosition(), eng::Vec2());  // the parent itself stays
}

TEST_F(LHAnimationTest, ActivationByNameAndRestart) {
    const std::string right = track("LHPositionProperty", frame(0, "positions", key("N", "{0, 0}")) +
                                                              frame(10, "positions", key("N", "{100, 0}")));
    const std::string up = track("LHPositionProperty", frame(0, "positions", key("N", "{0, 0}")) +
                                                           frame(10, "positions", key("N", "{0, -100}")));
    // "up" repeats the default numbers merely to reach the last argument, which makes it start
    // inactive.
    open(nodeXml("LHNode", "N", "", animation("right", right) + animation("up", up, 10, 20, 0, false)));
    LHNodeAnimationProtocol* n = animated("N");
    ASSERT_EQ(n->getAnimations().size(), 2u);
    EXPECT_EQ(n->getActiveAnimation(), n->getAnimationWithName("right"));
    EXPECT_EQ(n->getAnimationWithName("Up"), nullptr);  // exact names only
    LHAnimation* upAnim = n->getAnimationWithName("up");
    ASSERT_NE(upAnim, nullptr);
    EXPECT_FALSE(upAnim->animating());
    // 30 steps of 1/60 s are half a second, halfway through the first keys. Adding up rounded
    // steps drifts a little, hence the tolerance.
    for (int i = 0; i < 30; ++i) n->visitActiveAnimation(1.0f / 60.0f);
    EXPECT_NEAR(node("N")->getPositionX(), 50, 0.01f);

    // Activating one animation displaces the other, so "right" needs no call of its own to stop.
    upAnim->setActive(true);
    upAnim->restart();
    EXPECT_EQ(n->getActiveAnimation(), upAnim);
    EXPECT_TRUE(upAnim->animating());
    for (int i = 0; i < 30; ++i) n->visitActiveAnimation(1.0f / 60.0f);
    // Counted from the restart: the half second already played by "right" has no part in it.
    EXPECT_NEAR(upAnim->currentTime(), 0.5f, 1e-4f);
    EXPECT_NEAR(node("N")->getPositionY(), 1334 + 50, 0.01f);
    // The position track writes both axes, so the 50 that "right" had reached is replaced by 0.
    EXPECT_NEAR(node("N")->getPositionX(), 0, 0.01f);
    upAnim->setActive(false);
    // Deactivating does not hand the node back to "right"; it is left with no active animation.
    EXPECT_EQ(n->getActiveAnimation(), nullptr);
}

TEST_F(LHAnimationTest, BrokenAnimationsAreReportedAndLeaveTheNodeAlone) {
    const std::string good = frame(0, "positions", key("N", "{0, 0}")) + frame(10, "positions", key("N", "{100, 0}"));
    struct Case {
        const char* what;
        std::string animation;
        const char* message;
    };
    const Case cases[] = {
        {"no frames per second", animation("a", track("LHPositionProperty", good), 0), "0 frames per second"},
        {"frames out of order",
         animation("a", track("LHPositionProperty", frame(10, "positions", key("N", "{100, 0}")) +
                                                        frame(0, "positions", key("N", "{0, 0}")))),
         "out of order"},
        {"no key frames", animation("a", track("LHRotationProperty", "")), "no key frames"},
        {"no value for the node", animation("a", track("LHPositionProperty", frame(0, "positions", key("other", "{5, 5}")))),
         "no value for the node"},
        {"dangling subproperty",
         animation("a", track("LHChildrenPositionsProperty", good, "<key>ghost</key>" + track("", good))),
         "no animatable node with uuid \"ghost\""},
    };
    for (const Case& c : cases) {
        std::string printed;
        // Authored at the middle of the scene, well away from the x of 0 to 100 in the key frames,
        // so a pose applied by mistake would be noticed.
        open(nodeXml("LHNode", "N", key("generalPosition", "{0.5, 0.5}"), c.animation), &printed);
        EXPECT_NE(printed.find(c.message), std::string::npos) << c.what << ": " << printed;
        // The report must name the animation as well as the fault, so that its author can find it
        // in the level.
        EXPECT_NE(printed.find("ERROR: Animation \"a\""), std::string::npos) << c.what;
        eng::Node* n = node("N");
        ASSERT_NE(n, nullptr) << c.what;
        // Read before the first visit, so that it is the position from the level file and not one
        // an animation has set.
        const eng::Vec2 authored = n->getPosition();
        // 40 steps reach about 0.67 s, past the key at frame 0 and on the way to frame 10, where a
        // working track would have moved the node.
        for (int i = 0; i < 40; ++i) animated("N")->visitActiveAnimation(1.0f / 60.0f);
        EXPECT_EQ(n->getPosition(), authored) << c.what;
        EXPECT_TRUE(std::isfinite(n->getPositionX()) && std::isfinite(n->getPositionY())) << c.what;
    }
}

}  // namespace
