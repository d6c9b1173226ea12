// The skeletal player on small fixture files: bone world transforms, keyed values at chosen
// times (linear, stepped, before and after the keys), looping and completion listeners,
// queued entries with delays, time scale, track order, the drawn quads and their batch,
// broken skeletons and atlases, and the game's own animation files when they are built.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"

using namespace eng;

namespace {

const std::string kDir = TEST_FIXTURES_DIR "/skeleton/";

// The sink captures this, so the object must not be moved or overlap with another; its destructor
// leaves a null sink.
struct LogLines {
    std::vector<std::string> lines;
    LogLines() {
        setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogLines() { setLogSink(nullptr); }
};

class SkeletonTest : public ::testing::Test {
protected:
    // The pool goes first: it releases the nodes made by the tests, which still use textures,
    // before the texture cache is destroyed.
    void TearDown() override {
        AutoreleasePool::getInstance().clear();
        TextureCache::destroyInstance();
    }
    // The node belongs to the autorelease pool and stays valid until TearDown. EXPECT does not
    // stop the test on a null node, so a caller that wants a clean failure has to assert on it.
    SkeletonAnimation* simple() {
        SkeletonAnimation* node = SkeletonAnimation::create(kDir + "simple.json", kDir + "simple.atlas");
        EXPECT_NE(node, nullptr);
        return node;
    }
    // Maps a point given in the bone's own space to the skeleton's space, through all parents.
    static Vec2 boneApply(SkeletonAnimation* node, const char* bone, Vec2 p) {
        AffineTransform m;
        EXPECT_TRUE(node->getBoneWorldTransform(bone, m)) << bone;
        return m.apply(p);
    }
    static float angleOf(SkeletonAnimation* node, const char* bone) {
        AffineTransform m;
        node->getBoneWorldTransform(bone, m);
        // The direction of the bone's transformed x axis, so it includes the parents' rotation and
        // lies between -180 and 180.
        return radiansToDegrees(std::atan2(m.b, m.a));
    }
    // The bone's own rotation now (degrees), before its parents.
    static float localRotation(SkeletonAnimation* node, const char* bone) {
        // The index is used unchecked, so the bone has to exist.
        return node->getSkeleton().getBones()[static_cast<size_t>(node->getSkeletonData()->findBone(bone))].rotation;
    }
    static void step(SkeletonAnimation* node, float seconds, float dt = 0.05f) {
        // The small margin keeps rounding in t from adding a step: 0.45 s at 0.05 gives 9 updates,
        // not 10. A time that is no multiple of dt is rounded up, so 0.12 s runs 3 updates.
        for (float t = 0; t < seconds - 1e-4f; t += dt) node->update(dt);
    }
};

void expectNear(const Vec2& a, const Vec2& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

}  // namespace

TEST_F(SkeletonTest, SetupPoseWorldTransforms) {
    SkeletonAnimation* node = simple();
    ASSERT_NE(node, nullptr);
    // body: at (10, 20), turned 90° counter-clockwise.
    expectNear(boneApply(node, "body", {0, 0}), {10, 20});
    // After the quarter turn the body's x axis points up, so one unit along it adds 1 to y.
    expectNear(boneApply(node, "body", {1, 0}), {10, 21});
    // arm: 5 along the body, stretched ×2 along its own x.
    expectNear(boneApply(node, "arm", {0, 0}), {10, 25});
    expectNear(boneApply(node, "arm", {1, 0}), {10, 27});
    // The arm's y axis is not stretched. It points to the left after the turn, hence 10 - 1 = 9.
    expectNear(boneApply(node, "arm", {0, 1}), {9, 25});
    AffineTransform unused;
    EXPECT_FALSE(node->getBoneWorldTransform("nobody", unused));
    Color4B c;
    ASSERT_TRUE(node->getSlotColor("arm", c));
    // The colour as stored in the slot. It is multiplied by its alpha only when drawn, which the
    // batch test checks.
    EXPECT_EQ(c, Color4B(255, 0, 0, 128));
    EXPECT_EQ(node->getSlotAttachment("arm"), "arm");

    // The scale multiplies positions and sizes.
    SkeletonAnimation* big = SkeletonAnimation::create(kDir + "simple.json", kDir + "simple.atlas", 0.5f);
    ASSERT_NE(big, nullptr);
    // The body's origin becomes (5, 10) and the arm's offset 5 × 0.5 = 2.5, which gives y = 12.5.
    expectNear(boneApply(big, "arm", {0, 0}), {5, 12.5f});
    EXPECT_FLOAT_EQ(big->getSkeletonData()->getSlots()[0].attachments[0].width, 16.0f);
}

TEST_F(SkeletonTest, KeyedValuesAtChosenTimes) {
    struct Case {
        float time;
        // Grows evenly by 90 degrees over the second: 0.25 s gives 22.5 and 0.9 s gives 81.
        float armAngle;   // the arm's keyed rotation
        Vec2 bodyOrigin;  // setup (10, 20) + translation
        // Stays at 1 up to 0.5 s and then grows by 4 per second: at 0.9 s it is 1 + 0.4 × 4 = 2.6.
        float bodyScaleX;
        // Rises from 0 to 255 in the first half second; 127.5 at 0.25 s is rounded to 128.
        uint8_t bodyAlpha;
        // Attachments switch and never blend. The empty name means that the slot shows nothing.
        const char* armAttachment;
    };
    const Case cases[] = {
        {0.0f, 0, {10, 20}, 1, 0, "arm"},
        {0.25f, 22.5f, {12.5f, 19}, 1, 128, "arm"},
        {0.5f, 45, {15, 18}, 1, 255, "arm"},
        {0.75f, 67.5f, {17.5f, 17}, 2, 255, "fist"},
        {0.9f, 81, {19, 16.4f}, 2.6f, 255, ""},
        {1.0f, 90, {20, 16}, 3, 255, ""},
        {3.0f, 90, {20, 16}, 3, 255, ""},  // not looping: holds the last pose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // A new node for each row, so every pose comes from a single update from zero and not from
        // the row before.
        SkeletonAnimation* node = simple();
        ASSERT_TRUE(node->setAnimation(0, "wave", false));
        // The row for time 0 skips the update, so it shows that setAnimation applies the first
        // pose by itself.
        if (c.time > 0) node->update(c.time);
        EXPECT_NEAR(localRotation(node, "arm"), c.armAngle, 1e-3f);
        expectNear(boneApply(node, "body", {0, 0}), c.bodyOrigin);
        AffineTransform body;
        node->getBoneWorldTransform("body", body);
        // The length of the transformed x axis is the scale whatever the rotation.
        EXPECT_NEAR(std::hypot(body.a, body.b), c.bodyScaleX, 1e-4f);
        Color4B colour;
        node->getSlotColor("body", colour);
        EXPECT_EQ(colour.a, c.bodyAlpha);
        EXPECT_EQ(node->getSlotAttachment("arm"), c.armAttachment);
    }
}

TEST_F(SkeletonTest, SteppedKeysHoldUntilTheNextKey) {
    SkeletonAnimation* node = simple();
    node->setAnimation(0, "step", false);
    node->update(0.9f);
    EXPECT_NEAR(localRotation(node, "arm"), 0.0f, 1e-3f);
    // Reaches exactly 1 s, where the next key already applies; at 0.9 s nothing of its 90 degrees
    // had shown.
    node->update(0.1f);
    EXPECT_NEAR(localRotation(node, "arm"), 90.0f, 1e-3f);
}

TEST_F(SkeletonTest, LoopingReportsEveryPassAndNeverCompletes) {
    SkeletonAnimation* node = simple();
    std::vector<int> loops;
    int completes = 0;
    node->setLoopListener([&](int track, const std::string& name, int count) {
        EXPECT_EQ(track, 0);
        EXPECT_EQ(name, "wave");
        loops.push_back(count);
    });
    node->setCompleteListener([&](int, const std::string&) { ++completes; });
    node->setAnimation(0, "wave", true);
    step(node, 2.5f);
    // The count is the number of passes finished so far. The animation lasts 1 s, so 2.5 s end two
    // passes.
    EXPECT_EQ(loops, (std::vector<int>{1, 2}));
    EXPECT_EQ(completes, 0);
    EXPECT_NEAR(localRotation(node, "arm"), 45.0f, 1e-2f);  // half way through the third pass
    // A huge step reports once, not millions of times.
    loops.clear();
    node->update(1e6f);
    EXPECT_EQ(loops.size(), 1u);
    // The single report carries the total, so a listener can tell from the count that passes were
    // skipped.
    EXPECT_GE(loops.back(), 1000000);
}

TEST_F(SkeletonTest, CompletionOnceAtTheEndOfAPlainEntry) {
    SkeletonAnimation* node = simple();
    std::vector<std::string> log;
    node->setCompleteListener([&](int track, const std::string& name) { log.push_back(std::to_string(track) + name); });
    node->setAnimation(2, "short", false);
    // Nine updates stop at 0.45 s, just before the 0.5 s end; the two that follow cross it.
    step(node, 0.45f);
    EXPECT_TRUE(log.empty());
    step(node, 0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"2short"});
    step(node, 1.0f);
    EXPECT_EQ(log.size(), 1u);
    // A finished entry remains current on its track and does not report again.
    EXPECT_EQ(node->getCurrentAnimationName(2), "short");
    // A listener may start the next animation itself.
    node->setCompleteListener([&](int track, const std::string&) { node->setAnimation(track, "wave", false); });
    node->setAnimation(0, "short", false);
    step(node, 0.6f);
    EXPECT_EQ(node->getCurrentAnimationName(0), "wave");
}

TEST_F(SkeletonTest, QueuedEntriesStartAfterTheEndAndTheDelay) {
    SkeletonAnimation* node = simple();
    std::vector<std::string> starts;
    node->setStartListener([&](int, const std::string& name) { starts.push_back(name); });
    node->setAnimation(0, "short", false);
    node->addAnimation(0, "wave", true, 0.25f);
    // The queued entry is due at 0.5 + 0.25 = 0.75 s, so at 0.7 s the first one is still current.
    node->update(0.7f);
    EXPECT_EQ(node->getCurrentAnimationName(0), "short");
    node->update(0.1f);  // 0.8 s: 0.05 s past the end plus the delay
    EXPECT_EQ(node->getCurrentAnimationName(0), "wave");
    // The time past the due moment is carried into the new entry, 0.8 - 0.75, so large updates do
    // not make a sequence drift.
    EXPECT_NEAR(node->getTrackTime(0), 0.05f, 1e-4f);
    EXPECT_EQ(starts, (std::vector<std::string>{"short", "wave"}));
    // After a looping entry, the next waits for its first pass only.
    node->addAnimation(0, "step", false);
    // The loop was at 0.05 s, so this takes it to 1.05 s, past the end of its first pass.
    node->update(1.0f);
    EXPECT_EQ(node->getCurrentAnimationName(0), "step");
    // Queued on an empty track: starts at once.
    node->addAnimation(3, "lift", false, 5.0f);
    // The 5 s delay counts only behind another entry; with nothing to follow it is ignored.
    EXPECT_EQ(node->getCurrentAnimationName(3), "lift");
    // Unknown names and tracks are refused with a log line.
    LogLines lines;
    EXPECT_FALSE(node->setAnimation(0, "dance", true));
    EXPECT_FALSE(node->addAnimation(99, "wave", true));
    EXPECT_FALSE(node->setAnimation(-1, "wave", true));
    EXPECT_EQ(lines.lines.size(), 3u);
    // A refused call leaves the entry that is playing untouched.
    EXPECT_EQ(node->getCurrentAnimationName(0), "step");
}

TEST_F(SkeletonTest, TimeScaleAndTrackOrder) {
    SkeletonAnimation* node = simple();
    node->setTimeScale(2.0f);
    node->setAnimation(0, "wave", true);
    node->update(0.25f);
    // 0.25 s at double speed is 0.5 s of track time.
    EXPECT_NEAR(node->getTrackTime(0), 0.5f, 1e-5f);
    // 45 degrees of its own, keyed at 0.5 s, on top of the body's 90.
    EXPECT_NEAR(angleOf(node, "arm"), 135.0f, 1e-3f);
    // Track 1 keys the same bone and wins.
    node->setAnimation(1, "lift", true);
    // Both tracks move on by 0.2 s. Track 0 reaches 0.7 s although its value is covered by track
    // 1.
    node->update(0.1f);
    EXPECT_NEAR(localRotation(node, "arm"), 180.0f, 1e-3f);
    // Clearing a track poses the skeleton again at once, without an update: 0.7 × 90 = 63.
    node->clearTrack(1);
    EXPECT_NEAR(localRotation(node, "arm"), 63.0f, 1e-3f);  // back to track 0, at 0.7 s
    node->clearTracks();
    // With no track left the bones are back in the setup pose, where the arm has no rotation of
    // its own.
    EXPECT_NEAR(localRotation(node, "arm"), 0.0f, 1e-3f);
    EXPECT_NEAR(angleOf(node, "arm"), 90.0f, 1e-3f);
}

TEST_F(SkeletonTest, DrawsEverySlotInOneBatch) {
    SkeletonAnimation* node = simple();
    node->setPosition(100, 50);
    node->setOpacity(255);
    Renderer renderer;
    renderer.beginFrame();
    node->visit(&renderer, AffineTransform::identity(), 0);
    const RenderFrame& frame = renderer.getFrame();
    // Two slots with four corners each. They share the atlas page, so one draw call covers both.
    ASSERT_EQ(frame.vertices.size(), 8u);
    EXPECT_EQ(frame.countDrawCalls(), 1u);
    // The body quad: 32 × 16 centred on the body bone, turned 90°.
    const Vertex* body = &frame.vertices[0];
    expectNear(body[0].position, {118, 54});
    expectNear(body[1].position, {118, 86});
    expectNear(body[2].position, {102, 54});
    expectNear(body[3].position, {102, 86});
    EXPECT_FLOAT_EQ(body[0].u, 0.0f);
    // v grows downwards on the page, so the bottom corners have the larger value.
    EXPECT_FLOAT_EQ(body[0].v, 0.5f);
    EXPECT_FLOAT_EQ(body[3].u, 0.5f);
    EXPECT_FLOAT_EQ(body[3].v, 0.0f);
    // The arm: red at half alpha, premultiplied.
    EXPECT_EQ(frame.vertices[4].color, Color4B(128, 0, 0, 128));

    // Half the node's opacity halves the alpha; a slot at alpha 0 is not drawn.
    node->setOpacity(128);
    node->setAnimation(0, "wave", false);  // body alpha 0 at the start
    // Starts an empty frame; without it the eight vertices from before would still be counted.
    renderer.beginFrame();
    node->visit(&renderer, AffineTransform::identity(), 0);
    ASSERT_EQ(renderer.getFrame().vertices.size(), 4u);
    // Only the arm is left, so it now starts at index 0. Its alpha is 128 × 128 / 255, about 64.
    EXPECT_EQ(renderer.getFrame().vertices[0].color.a, 64);
}

TEST_F(SkeletonTest, RotatedRegionsMapLikeRotatedSpriteFrames) {
    std::string error;
    SkeletonAtlas* atlas = SkeletonAtlas::createFromFile(kDir + "simple.atlas", &error);
    ASSERT_NE(atlas, nullptr) << error;
    const SkeletonAtlas::Region* arm = atlas->findRegion("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->rotated);
    // The size is given upright, 8 × 24, while the page stores the region turned, 24 wide and 8
    // high. The atlas follows the same convention.
    SpriteFrame* frame = SpriteFrame::createWithTexture(atlas->getTexture(), Rect(32, 0, 8, 24), true, Vec2(), Size(8, 24));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    // Atlas and sprite work out their texture corners separately, so comparing all four catches a
    // turn in the wrong direction or a different corner order.
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(arm->u[k], sprite->getQuad()[k].u) << k;
        EXPECT_FLOAT_EQ(arm->v[k], sprite->getQuad()[k].v) << k;
    }
}

TEST_F(SkeletonTest, BrokenFilesGiveNullAndOneLogLine) {
    struct Case {
        const char* json;
        const char* atlas;
        const char* says;
    };
    const Case cases[] = {
        {"missing.json", "simple.atlas", "skeleton not found"},
        {"simple.json", "missing.atlas", "atlas not found"},
        {"cycle.json", "simple.atlas", "not an earlier bone"},
        {"truncated.json", "simple.atlas", "not JSON"},
        {"simple.json", "nopage.atlas", "page \"missing-page.png\" not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json + std::string(" + ") + c.atlas);
        // Built anew for each row, so a row counts only its own lines.
        LogLines lines;
        EXPECT_EQ(SkeletonAnimation::create(kDir + c.json, kDir + c.atlas, 1.0f), nullptr);
        // Also guards the index below: on an empty log the test ends here.
        ASSERT_EQ(lines.lines.size(), 1u);
        EXPECT_NE(lines.lines[0].find("SkeletonAnimation: "), std::string::npos);
        EXPECT_NE(lines.lines[0].find(c.says), std::string::npos) << lines.lines[0];
    }
}

TEST_F(SkeletonTest, MalformedSkeletonsAreRefused) {
    // A white 64 × 32 page made in memory, so these cases depend on no image file.
    const std::vector<uint8_t> pixels(64 * 32 * 4, 255);
    auto* page = new Texture2D();
    ASSERT_TRUE(page->initWithData(pixels.data(), 64, 32, true, 1.0f));
    std::string error;
    SkeletonAtlas* atlas = SkeletonAtlas::createFromText("page.png\nbody 0 0 32 16\n", "", &error, page);
    // The test gives up its reference here, while the atlas and its page go on being used below.
    page->release();
    ASSERT_NE(atlas, nullptr) << error;

    std::string manyBones = R"({"bones": [{"name": "b0"})";
    // 256 children plus the root b0 make 257 bones, one more than allowed.
    for (int i = 1; i <= 256; ++i) manyBones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b0"})";
    manyBones += "]}";
    // Asks for "body", a region the atlas does have, so the rows using it fail for the reason they
    // name.
    const std::string slot = R"("slots": [{"name": "s", "bone": "root", "attachment": "body"}])";
    struct Case {
        std::string json;
        const char* says;
    };
    // Each text breaks one rule, and the fragment beside it shows that it was refused for that
    // rule and not for another mistake.
    const Case cases[] = {
        {"[]", "root is not an object"},
        {R"({"bones": []})", "non-empty"},
        {R"({"bones": [{"name": "root"}, {"name": "root", "parent": "root"}]})", "named twice"},
        {R"({"bones": [{"name": "root"}, {"name": "other"}]})", "only the first bone"},
        {R"({"bones": [{"name": "root"}, {"name": "a", "parent": "a"}]})", "not an earlier bone"},
        {manyBones, "more than 256 bones"},
        {R"({"bones": [{"name": "root", "x": 1e30}]})", "out of range"},
        {R"({"bones": [{"name": "root", "x": "3"}]})", "out of range or is not a number"},
        {R"({"bones": [{"name": "root", "length": -1}]})", "bone \"root\""},
        {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "hip"}]})", "no such bone"},
        {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "color": "GG0000FF"}]})", "RRGGBBAA"},
        {R"({"bones": [{"name": "root"}], )" + slot + "}", "no attachment \"body\""},
        {R"({"bones": [{"name": "root"}], )" + slot + R"(, "attachments": {"s": {"body": {"region": "leg"}}}})", "no region \"leg\""},
        {R"({"bones": [{"name": "root"}], )" + slot + R"(, "attachments": {"s": {"body": {"width": 1e9}}}})", "out of range"},
        {R"({"bones": [{"name": "root"}], )" + slot + R"(, "attachments": {"s": {"body": {"height": 0}}}})", "above 0"},
        {R"({"bones": [{"name": "root"}], "attachments": {"ghost": {}}})", "unknown slot"},
        {R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"hip": {}}}}})", "no bone \"hip\""},
        {R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": [{"time": 1}, {"time": 0.5}]}}}}})", "in order"},
        {R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": [{"time": -1}]}}}}})", "in order"},
        {R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": []}}}}})", "non-empty"},
        {R"({"bones": [{"name": "root"}], )" + slot + R"(, "attachments": {"s": {"body": {}}}, "animations": {"a": {"slots": {"s": {"attachment": [{"time": 0, "name": "leg"}]}}}}})", "no attachment \"leg\""},
    };
    for (const Case& c : cases) {
        // Cut to 120 characters because the text with 257 bones would flood a failure message.
        SCOPED_TRACE(c.json.substr(0, 120));
        // Cleared so that the message of the row before cannot satisfy this one.
        error.clear();
        EXPECT_EQ(SkeletonData::create(c.json, atlas, 1.0f, &error), nullptr);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The smallest valid skeleton, with unknown members and timelines ignored.
    SkeletonData* tiny = SkeletonData::create(R"({"bones": [{"name": "root", "extra": 1}], "animations": {"a": {"bones": {"root": {"shear": [{"time": 0}]}}}}})", atlas, 1.0f, &error);
    ASSERT_NE(tiny, nullptr) << error;
    // The animation counts although its only timeline is of an unknown kind.
    EXPECT_EQ(tiny->getAnimationCount(), 1u);
    // The same kind of minimal skeleton is refused when the scale is 0.
    EXPECT_EQ(SkeletonData::create("{\"bones\": [{\"name\": \"root\"}]}", atlas, 0.0f, &error), nullptr);
}

TEST_F(SkeletonTest, MalformedAtlasesAreRefused) {
    const std::vector<uint8_t> pixels(64 * 32 * 4, 255);
    auto* page = new Texture2D();
    ASSERT_TRUE(page->initWithData(pixels.data(), 64, 32, true, 1.0f));
    struct Case {
        const char* text;
        const char* says;
    };
    // The page is 64 × 32. The region at x 40 would end at 40 + 32 = 72 and is outside; a number
    // with eleven digits is refused like a fraction, as no usable integer.
    const Case cases[] = {
        {"", "names no page"},
        {"# only a comment\n", "names no page"},
        {"page.png extra\n", "page file alone"},
        {"page.png\nbody 0 0 32\n", "name x y w h"},
        {"page.png\nbody 0 0 32 16 turned\n", "name x y w h"},
        {"page.png\nbody 0 0 3.5 16\n", "integers"},
        {"page.png\nbody 0 0 0 16\n", "empty size"},
        {"page.png\nbody -1 0 8 8\n", "negative"},
        {"page.png\nbody 0 0 8 8\nbody 8 0 8 8\n", "named twice"},
        {"page.png\nbody 40 0 32 16\n", "outside"},
        {"page.png\narm 0 0 8 70 rotate\n", "outside"},  // 70 wide as stored
        {"page.png\nbody 0 0 99999999999 16\n", "integers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(SkeletonAtlas::createFromText(c.text, "", &error, page), nullptr);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    // Comments, blank lines, CRLF line ends and a leading tab are all accepted. The region is 40
    // high upright, more than the page's 32, and fits only because it is stored turned, 40 wide
    // and 8 high.
    SkeletonAtlas* ok = SkeletonAtlas::createFromText("# comment\r\n\npage.png\r\n\tarm 0 0 8 40 rotate\r\n", "", &error, page);
    ASSERT_NE(ok, nullptr) << error;
    EXPECT_EQ(ok->getRegionCount(), 1u);
    // Released only now, because every row above and the good atlas use the same page.
    page->release();
}

TEST_F(SkeletonTest, TheGameAnimationsLoadAndPlay) {
    const std::string data = DRIFT_DATA_DIR "/";
    ASSERT_TRUE(FileUtils::getInstance().isFileExist(data + "Spine/logo.json")) << "the game data is not generated";
    struct Case {
        const char* name;
        std::vector<const char*> animations;
    };
    const Case cases[] = {{"logo", {"animation"}}, {"skeleton", {"LR2", "nitro", "nitro2"}}, {"win2", {"animation"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures the reason for a failed load, which the assertion below prints.
        LogLines lines;
        SkeletonAnimation* node = SkeletonAnimation::create(data + "Spine/" + c.name + ".json",
                                                            data + "Spine/" + c.name + ".atlas", 0.4f);
        ASSERT_NE(node, nullptr) << (lines.lines.empty() ? "" : lines.lines[0]);
        for (const char* animation : c.animations) {
            // The animations follow each other on track 0 of one node, so each replaces the one
            // before while it is still looping.
            EXPECT_TRUE(node->setAnimation(0, animation, true)) << animation;
            step(node, 3.0f, 1.0f / 60.0f);
        }
        Renderer renderer;
        renderer.beginFrame();
        node->visit(&renderer, AffineTransform::identity(), 0);
        // At most one, not exactly one, since a pose with nothing visible draws nothing.
        EXPECT_LE(renderer.getFrame().countDrawCalls(), 1u);
    }
}
