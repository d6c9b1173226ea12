// Texture cache and sprite-frame cache on the hand-written atlas in fixtures/atlas.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/sprites/Image.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"
#include "LogCapture.h"

using namespace eng;

namespace {

// TEST_FIXTURES_DIR has to be a string literal, since it is joined to the one after it. The
// closing slash lets the tests append bare file names.
const std::string kAtlasDir = TEST_FIXTURES_DIR "/atlas/";

// Both caches are singletons, so they are destroyed after each test to let the next one count from
// zero. The frame cache goes first because its frames point to textures. Texture and frame
// pointers fetched in a test must not be used after this unless they were retained.
class AtlasTest : public ::testing::Test {
protected:
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
    }
};

}  // namespace

TEST_F(AtlasTest, TextureCacheLoadsEachFileOnce) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* a = cache->addImage(kAtlasDir + "sheet.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 16);
    EXPECT_EQ(a->getPixelsHigh(), 8);
    EXPECT_TRUE(a->hasPremultipliedAlpha());
    // Four bytes per pixel: 16 * 8 * 4 = 512.
    EXPECT_EQ(a->getPixelData().size(), 16u * 8u * 4u);
    EXPECT_EQ(cache->addImage(kAtlasDir + "sheet.png"), a);
    EXPECT_EQ(cache->getTextureForKey(kAtlasDir + "sheet.png"), a);
    // The file exists, but a lookup by key does not load it.
    EXPECT_EQ(cache->getTextureForKey(kAtlasDir + "plain.png"), nullptr);

    Texture2D* b = cache->addImage(kAtlasDir + "plain.png");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache->getTextureCount(), 2u);

    // removeUnusedTextures keeps what someone else holds.
    b->retain();
    // The cache is the last holder of sheet.png, so that texture goes and a must not be used from
    // here on. plain.png survives through the retain() above.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(kAtlasDir + "sheet.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey(kAtlasDir + "plain.png"), b);
    cache->removeTexture(b);
    EXPECT_EQ(cache->getTextureCount(), 0u);
    // removeTexture gives up the cache's reference even though the texture is still held
    // elsewhere; the one left is this test's own, released next.
    EXPECT_EQ(b->getReferenceCount(), 1u);
    b->release();
}

TEST_F(AtlasTest, TextureCacheResolvesThroughSearchPaths) {
    // A relative name and its full path are the same entry.
    const std::vector<std::string> saved = FileUtils::getInstance().getSearchPaths();
    FileUtils::getInstance().addSearchPath(kAtlasDir, true);
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* byName = cache->addImage("sheet.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(cache->addImage(kAtlasDir + "sheet.png"), byName);
    EXPECT_EQ(cache->getTextureForKey("sheet.png"), byName);
    // The texture remembers the resolved path, not the short name it was asked for by.
    EXPECT_EQ(byName->getPath(), kAtlasDir + "sheet.png");
    FileUtils::getInstance().setSearchPaths(saved);
}

TEST_F(AtlasTest, TextureCacheFailsCleanly) {
    TextureCache* cache = TextureCache::getInstance();
    // The empty name is spelled std::string() so that the elements of the braced list share one
    // type, which the range-for needs in order to deduce it.
    for (const std::string& path : {kAtlasDir + "missing.png", kAtlasDir + "truncated.png", std::string()}) {
        SCOPED_TRACE(path);
        // A fresh capture per path checks that each failure logs exactly one line, not three in
        // total.
        LogCapture logs;
        EXPECT_EQ(cache->addImage(path), nullptr);
        EXPECT_EQ(logs.lines.size(), 1u);
    }
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(AtlasTest, AddImagesDecodesTogetherWhatAddImageWouldLoad) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* first = cache->addImage(kAtlasDir + "sheet.png");
    ASSERT_NE(first, nullptr);
    {
        // Broken and missing files stay quiet here: whoever asks for them hears why.
        LogCapture logs;
        // The list mixes a texture already loaded, a new file given twice, a truncated file, a
        // missing one and an empty name. Just plain.png is both new and readable, so the count
        // goes from 1 to 2.
        cache->addImages({kAtlasDir + "sheet.png", kAtlasDir + "plain.png", kAtlasDir + "plain.png",
                          kAtlasDir + "truncated.png", kAtlasDir + "missing.png", std::string()});
        EXPECT_TRUE(logs.lines.empty()) << logs.lines.front();
    }
    EXPECT_EQ(cache->getTextureCount(), 2u);
    // The batch must not replace a texture that is already cached, since callers may hold its
    // pointer.
    EXPECT_EQ(cache->addImage(kAtlasDir + "sheet.png"), first);
    Texture2D* plain = cache->getTextureForKey(kAtlasDir + "plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getPath(), kAtlasDir + "plain.png");

    // The same pixels as one file loaded alone.
    const std::vector<uint8_t> together = plain->getPixelData();
    cache->removeAllTextures();
    Texture2D* alone = cache->addImage(kAtlasDir + "plain.png");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getPixelData(), together);

    // The quiet failure in the batch must not swallow the later report: asking for the file
    // directly still logs its line.
    LogCapture logs;
    EXPECT_EQ(cache->addImage(kAtlasDir + "truncated.png"), nullptr);
    EXPECT_EQ(logs.lines.size(), 1u);
}

TEST_F(AtlasTest, AddSpriteFramesWithFilesDoesWhatOneByOneDoes) {
    // Two good lists, a repeat of the first, one whose texture cannot be loaded and one that does
    // not exist. The order matters because the log lines of both ways are compared in sequence.
    const std::vector<std::string> lists = {kAtlasDir + "sheet.plist", kAtlasDir + "plain.plist",
                                            kAtlasDir + "sheet.plist", kAtlasDir + "notexture.plist",
                                            kAtlasDir + "missing.plist"};
    std::vector<std::string> oneByOne;
    {
        LogCapture logs;
        for (const std::string& list : lists) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(list);
        // Kept outside the block, since the capture ends with it.
        oneByOne = logs.lines;
    }
    const size_t frameCount = SpriteFrameCache::getInstance()->getSpriteFrameCount();
    // Both caches go, so the batch starts from nothing; with the textures still loaded it would
    // skip the work being compared.
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    LogCapture logs;
    // The result is false as soon as one list fails, yet the good lists in the same call are
    // loaded, as the checks below show.
    EXPECT_FALSE(frames->addSpriteFramesWithFiles(lists));
    EXPECT_EQ(logs.lines, oneByOne);
    EXPECT_FALSE(oneByOne.empty());
    EXPECT_EQ(frames->getSpriteFrameCount(), frameCount);
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(kAtlasDir + "sheet.plist"));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(kAtlasDir + "plain.plist"));
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(kAtlasDir + "notexture.plist"));
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 2u);
    // A list that is already loaded counts as a success.
    EXPECT_TRUE(frames->addSpriteFramesWithFiles({kAtlasDir + "sheet.plist"}));

    // Textures prefetched first (quietly) change nothing of that either.
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    // Created inside the lifetime of logs, this capture takes the lines from here on, so it sees
    // the prefetch and the load that follows.
    LogCapture prefetched;
    SpriteFrameCache::getInstance()->prefetchTextures(lists);
    EXPECT_TRUE(prefetched.lines.empty());
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFiles(lists));
    // The prefetch met the same broken files silently; the load must still report them with the
    // same lines in the same order.
    EXPECT_EQ(prefetched.lines, oneByOne);
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), frameCount);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 2u);
}

TEST_F(AtlasTest, PrefetchedImagesArriveOnFirstUse) {
    TextureCache* cache = TextureCache::getInstance();
    const std::vector<std::string> files = {kAtlasDir + "sheet.png", kAtlasDir + "plain.png", kAtlasDir + "truncated.png",
                                            kAtlasDir + "missing.png"};
    {
        LogCapture logs;
        cache->prefetchImages(files);
        EXPECT_TRUE(logs.lines.empty()) << logs.lines.front();
    }
    // Any lookup waits for the helpers and sees what they decoded.
    Texture2D* sheet = cache->getTextureForKey(kAtlasDir + "sheet.png");
    // Nothing has called addImage yet: the lookup itself turns the prefetched pixels into a cached
    // texture.
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getPixelsWide(), 16);
    EXPECT_EQ(cache->addImage(kAtlasDir + "sheet.png"), sheet);
    // The truncated and the missing file leave no entry behind.
    EXPECT_EQ(cache->getTextureCount(), 2u);
    LogCapture logs;
    EXPECT_EQ(cache->addImage(kAtlasDir + "truncated.png"), nullptr);
    EXPECT_EQ(logs.lines.size(), 1u);

    // A prefetch still running when the cache goes is waited for and dropped.
    cache->removeAllTextures();
    cache->prefetchImages(files);
    cache->prefetchImages({kAtlasDir + "plain.png"});  // a second one takes the first in
    // TearDown calls destroyInstance again, so the call has to cope with there being no instance.
    TextureCache::destroyInstance();
}

TEST_F(AtlasTest, AFileTextureReloadsItsPixelsUnlessTheFileChangedSize) {
    // Written to the temporary directory because the test rewrites and deletes the file, which the
    // shared fixtures must not suffer.
    const std::string path = testing::TempDir() + "/reload.png";
    // Four bytes per pixel, so 16 bytes for the 2x2 image and 36 for the 3x3 one.
    const std::vector<uint8_t> two(2 * 2 * 4, 200), three(3 * 3 * 4, 100);
    ASSERT_TRUE(Image::writePng(path, two.data(), 2, 2));
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(texture, nullptr);
    // The reload is compared with the first decode, not with the bytes in two: loading can
    // premultiply the colours, and with an alpha of 200 that changes them.
    const std::vector<uint8_t> decoded = texture->getPixelData();
    ASSERT_TRUE(texture->canReloadPixelData());
    // Drops the pixel bytes but leaves the size, which the reload checks the file against.
    texture->releasePixelData();
    ASSERT_TRUE(texture->getPixelData().empty());
    EXPECT_TRUE(texture->reloadPixelData());
    EXPECT_EQ(texture->getPixelData(), decoded);

    // Rewritten at another size, it is not taken: the frames were cut for the old one.
    ASSERT_TRUE(Image::writePng(path, three.data(), 3, 3));
    texture->releasePixelData();
    LogCapture logs;
    EXPECT_FALSE(texture->reloadPixelData());
    // The refusal logs one line, leaves the pixels empty and keeps the old width of 2, so frame
    // rectangles still match the texture's stated size.
    EXPECT_EQ(logs.lines.size(), 1u);
    EXPECT_TRUE(texture->getPixelData().empty());
    EXPECT_EQ(texture->getPixelsWide(), 2);
    // Not tried again (a backend asks every frame the texture is drawn).
    EXPECT_FALSE(texture->canReloadPixelData());
    // Once refused, further calls return false without another log line; otherwise a drawn texture
    // could fill the log frame after frame.
    EXPECT_FALSE(texture->reloadPixelData());
    EXPECT_EQ(logs.lines.size(), 1u);
    std::remove(path.c_str());

    // Decoded elsewhere (many at once): the same checks, and a file gone is refused.
    const std::string other = testing::TempDir() + "/reload_other.png";
    ASSERT_TRUE(Image::writePng(other, two.data(), 2, 2));
    std::vector<Texture2D*> textures = {TextureCache::getInstance()->addImage(other)};
    ASSERT_NE(textures[0], nullptr);
    textures[0]->releasePixelData();
    TextureCache::getInstance()->reloadPixelData(textures);
    // This file was written from the same bytes as the first, so the earlier decode serves as the
    // expected value here too.
    EXPECT_EQ(textures[0]->getPixelData(), decoded);
    textures[0]->releasePixelData();
    std::remove(other.c_str());
    // With the file deleted the batch leaves the pixels empty and marks the texture as not
    // reloadable, so it is not tried again.
    TextureCache::getInstance()->reloadPixelData(textures);
    EXPECT_TRUE(textures[0]->getPixelData().empty());
    EXPECT_FALSE(textures[0]->canReloadPixelData());

    // Pixels made in memory have no file to come back from.
    auto* made = new Texture2D();
    ASSERT_TRUE(made->initWithData(two.data(), 2, 2, true, 1.0f));
    EXPECT_FALSE(made->canReloadPixelData());
    made->release();
}

// Uses plain TEST, since no cache is involved. With 6x4 pixels and a content scale of 2, the
// content size is 3x2.
TEST(Texture2D, ContentSizeIsPixelsOverContentScale) {
    const std::vector<uint8_t> pixels(6 * 4 * 4, 255);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), 6, 4, true, 2.0f));
    EXPECT_EQ(texture->getContentSizeInPixels(), Size(6, 4));
    EXPECT_EQ(texture->getContentSize(), Size(3, 2));

    // Parameter changes bump the version the backend watches; a no-op does not.
    const uint32_t v = texture->getVersion();
    texture->setAliasTexParameters();
    EXPECT_EQ(texture->getTexParameters().minFilter, Texture2D::Filter::Nearest);
    EXPECT_EQ(texture->getTexParameters().magFilter, Texture2D::Filter::Nearest);
    // Checks that the version grew, not by how much, so a setter may bump it more than once.
    EXPECT_GT(texture->getVersion(), v);
    const uint32_t v2 = texture->getVersion();
    // The filters are Nearest already, so the version must stay put; a bump would make the backend
    // apply the same parameters again.
    texture->setAliasTexParameters();
    EXPECT_EQ(texture->getVersion(), v2);
    // Starts from a copy of the current parameters so that the wrap modes change and the filters
    // stay.
    Texture2D::TexParams repeat = texture->getTexParameters();
    repeat.wrapS = repeat.wrapT = Texture2D::Wrap::Repeat;
    texture->setTexParameters(repeat);
    EXPECT_EQ(texture->getTexParameters().wrapS, Texture2D::Wrap::Repeat);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(texture->getTexParameters().minFilter, Texture2D::Filter::Linear);
    // Switching the filters back to Linear must not reset the wrap mode set just before.
    EXPECT_EQ(texture->getTexParameters().wrapT, Texture2D::Wrap::Repeat);
    texture->release();

    auto* bad = new Texture2D();
    // Null pixels and a zero width are both refused, and the object can still be released normally
    // afterwards.
    EXPECT_FALSE(bad->initWithData(nullptr, 2, 2, true, 1.0f));
    EXPECT_FALSE(bad->initWithData(pixels.data(), 0, 2, true, 1.0f));
    bad->release();
}

TEST_F(AtlasTest, ReadsNormalRotatedAndTrimmedFrames) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    LogCapture logs;
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    // The broken entry is reported and skipped; the rest load.
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("broken"), std::string::npos);
    // Four entries minus the broken one, which does not make the whole load fail.
    EXPECT_EQ(frames->getSpriteFrameCount(), 3u);
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(kAtlasDir + "sheet.plist"));

    Texture2D* texture = TextureCache::getInstance()->getTextureForKey(kAtlasDir + "sheet.png");
    ASSERT_NE(texture, nullptr);

    struct Expected {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    };
    // For the rotated frame the rectangle has the same 4x2 size as the original: it gives the
    // upright size, with the turn told by the flag alone. The trimmed frame keeps 2x2 pixels of a
    // 6x6 original, and the offset places them within it.
    const Expected table[] = {
        {"normal", Rect(0, 0, 4, 4), false, Vec2(0, 0), Size(4, 4)},
        {"rotated", Rect(4, 0, 4, 2), true, Vec2(0, 0), Size(4, 2)},
        {"trimmed", Rect(8, 0, 2, 2), false, Vec2(1, -1), Size(6, 6)},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        SpriteFrame* frame = frames->getSpriteFrameByName(e.name);
        ASSERT_NE(frame, nullptr);
        // The frames share the one texture in the cache rather than loading their own.
        EXPECT_EQ(frame->getTexture(), texture);
        EXPECT_EQ(frame->getRectInPixels(), e.rect);
        EXPECT_EQ(frame->getRect(), e.rect);  // content scale 1
        EXPECT_EQ(frame->isRotated(), e.rotated);
        EXPECT_EQ(frame->getOffsetInPixels(), e.offset);
        EXPECT_EQ(frame->getOriginalSizeInPixels(), e.original);
    }
    // findSpriteFrame is the lookup that does not log a missing name.
    EXPECT_EQ(frames->findSpriteFrame("broken"), nullptr);
}

TEST_F(AtlasTest, MissingFrameIsNullWithOneLogLine) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    // Started after the load, so the line about the broken entry in the list is not counted here.
    LogCapture logs;
    EXPECT_EQ(frames->getSpriteFrameByName("no-such-frame"), nullptr);
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("no-such-frame"), std::string::npos);
    EXPECT_EQ(frames->findSpriteFrame("no-such-frame"), nullptr);
    EXPECT_EQ(logs.lines.size(), 1u);  // the quiet lookup stays quiet
}

TEST_F(AtlasTest, KeepsTheRawListForBodyInfo) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    EXPECT_EQ(frames->getValueMapForFile(kAtlasDir + "sheet.plist"), nullptr);
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    // Points into data the cache keeps for a loaded list; before the load it is null, as checked
    // above.
    const ValueMap* raw = frames->getValueMapForFile(kAtlasDir + "sheet.plist");
    ASSERT_NE(raw, nullptr);
    // The raw map still holds keys that the frames themselves do not expose, such as "body", and
    // callers read those straight from it.
    const ValueMap& normal = raw->at("frames").asValueMap().at("normal").asValueMap();
    const ValueVector& shapes = normal.at("body").asValueMap().at("shapes").asValueVector();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_FLOAT_EQ(shapes[0].asValueMap().at("radius").asFloat(), 2.0f);
}

TEST_F(AtlasTest, LoadsAFileOnceAndRemovesItsFrames) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    SpriteFrame* normal = frames->getSpriteFrameByName("normal");
    {
        LogCapture logs;  // a second load reads nothing, so it reports nothing
        ASSERT_TRUE(frames->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
        EXPECT_TRUE(logs.lines.empty());
    }
    // The very same object, so pointers taken before a repeated load stay valid.
    EXPECT_EQ(frames->getSpriteFrameByName("normal"), normal);

    // Without metadata the texture is the list's name with ".png".
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kAtlasDir + "plain.plist"));
    SpriteFrame* plain = frames->getSpriteFrameByName("plain-a");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTexture(), TextureCache::getInstance()->getTextureForKey(kAtlasDir + "plain.png"));

    // Removes just the frames that came from this list, so plain-a stays. The pointer in normal
    // must not be used after this.
    frames->removeSpriteFramesFromFile(kAtlasDir + "sheet.plist");
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(kAtlasDir + "sheet.plist"));
    EXPECT_EQ(frames->findSpriteFrame("normal"), nullptr);
    EXPECT_EQ(frames->findSpriteFrame("trimmed"), nullptr);
    EXPECT_NE(frames->findSpriteFrame("plain-a"), nullptr);
}

TEST_F(AtlasTest, RemoveUnusedKeepsHeldFramesAndForgetsTheFile) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    SpriteFrame* held = frames->getSpriteFrameByName("rotated");
    // Marks the frame as in use: the cleanup below drops frames that nobody but the cache holds.
    held->retain();
    frames->removeUnusedSpriteFrames();
    EXPECT_EQ(frames->findSpriteFrame("rotated"), held);
    EXPECT_EQ(frames->findSpriteFrame("normal"), nullptr);
    // The file lost frames, so loading it again brings them back.
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(kAtlasDir + "sheet.plist"));
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kAtlasDir + "sheet.plist"));
    EXPECT_NE(frames->findSpriteFrame("normal"), nullptr);
    // Gives back the reference taken above; held must not be used after this.
    held->release();
}

TEST_F(AtlasTest, ExplicitTextureFileOrTexture) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The list names sheet.png, the caller asks for plain.png.
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kAtlasDir + "sheet.plist", kAtlasDir + "plain.png"));
    EXPECT_EQ(frames->getSpriteFrameByName("normal")->getTexture(),
              TextureCache::getInstance()->getTextureForKey(kAtlasDir + "plain.png"));
    // Clears the frames of the first half, so the lookup below can find nothing but what the next
    // load adds.
    frames->removeSpriteFrames();

    Texture2D* texture = TextureCache::getInstance()->addImage(kAtlasDir + "sheet.png");
    // plain.plist would by default use plain.png, so finding sheet.png's texture shows that the
    // object passed in was taken.
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kAtlasDir + "plain.plist", texture));
    EXPECT_EQ(frames->getSpriteFrameByName("plain-a")->getTexture(), texture);
}

TEST_F(AtlasTest, BrokenAtlasFilesFailWithoutFrames) {
    struct Case {
        const char* name;
        std::string plist;
    };
    // The last case is a file that exists but is an image, so the failure comes from its content
    // and not from opening it.
    const Case cases[] = {
        {"missing list", kAtlasDir + "no-such.plist"},
        {"missing texture", kAtlasDir + "notexture.plist"},
        {"not a frame list", kAtlasDir + "sheet.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        LogCapture logs;
        EXPECT_FALSE(frames->addSpriteFramesWithFile(c.plist));
        // A failed list is not marked as loaded, so a later call tries it again.
        EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(c.plist));
        EXPECT_EQ(frames->getSpriteFrameCount(), 0u);
        // At least one line, because the failures differ in how many they log.
        EXPECT_GE(logs.lines.size(), 1u);
    }
}

TEST_F(AtlasTest, DictionaryFormatsAndBadEntries) {
    Texture2D* texture = TextureCache::getInstance()->addImage(kAtlasDir + "sheet.png");
    ASSERT_NE(texture, nullptr);
    // A null offset or size leaves its key out of the entry, which is how the defaults are
    // exercised.
    auto frame = [](const char* rect, const char* offset, const char* size, bool rotated) {
        ValueMap f;
        f["frame"] = rect;
        if (offset) f["offset"] = offset;
        if (size) f["sourceSize"] = size;
        f["rotated"] = rotated;
        return Value(std::move(f));
    };
    // Wraps the frames with a format number. They are taken by value, so the same list can be
    // passed twice.
    auto atlas = [](int format, ValueMap frames) {
        ValueMap meta;
        meta["format"] = format;
        ValueMap a;
        a["frames"] = std::move(frames);
        a["metadata"] = std::move(meta);
        return a;
    };
    ValueMap list;
    // Spaces inside and between the braces and fractional numbers must parse: this gives a 3x4
    // rectangle at (1.5, 2).
    list["spaces"] = frame("{ {1.5, 2} , {3,4} }", "{0.5,-0.5}", "{5,6}", false);
    list["defaults"] = frame("{{0,0},{2,3}}", nullptr, nullptr, false);
    // An unreadable offset costs a log line but not the frame, which loads with a zero offset.
    list["bad-offset"] = frame("{{0,0},{2,2}}", "{x,y}", "{2,2}", false);
    list["negative"] = frame("{{0,0},{-2,2}}", nullptr, nullptr, false);
    list["too-many"] = frame("{{0,0},{2,2},{3,3}}", nullptr, nullptr, false);
    list["rotated-in-1"] = frame("{{0,0},{2,2}}", nullptr, nullptr, true);

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    {
        LogCapture logs;
        // The result is the number of frames added. Of six entries, the negative size and the
        // extra pair are dropped, leaving spaces, defaults, bad-offset and rotated-in-1.
        EXPECT_EQ(frames->addSpriteFramesWithDictionary(atlas(1, list), texture), 4);
        EXPECT_EQ(logs.lines.size(), 3u);  // bad offset, negative, too many
    }
    SpriteFrame* spaces = frames->findSpriteFrame("spaces");
    ASSERT_NE(spaces, nullptr);
    EXPECT_EQ(spaces->getRectInPixels(), Rect(1.5f, 2, 3, 4));
    EXPECT_EQ(spaces->getOffsetInPixels(), Vec2(0.5f, -0.5f));
    EXPECT_EQ(spaces->getOriginalSizeInPixels(), Size(5, 6));
    SpriteFrame* defaults = frames->findSpriteFrame("defaults");
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getOffsetInPixels(), Vec2());
    // Without a sourceSize the original size is that of the frame's own rectangle, 2x3.
    EXPECT_EQ(defaults->getOriginalSizeInPixels(), Size(2, 3));
    ASSERT_NE(frames->findSpriteFrame("bad-offset"), nullptr);
    EXPECT_EQ(frames->findSpriteFrame("bad-offset")->getOffsetInPixels(), Vec2());
    EXPECT_EQ(frames->findSpriteFrame("negative"), nullptr);
    EXPECT_FALSE(frames->findSpriteFrame("rotated-in-1")->isRotated());  // format 1 has no rotation

    frames->removeSpriteFrames();
    LogCapture logs;
    // An unsupported format rejects the list as a whole: -1 instead of a count, no frames, and one
    // log line rather than one for each bad entry.
    EXPECT_EQ(frames->addSpriteFramesWithDictionary(atlas(3, list), texture), -1);
    EXPECT_EQ(frames->getSpriteFrameCount(), 0u);
    EXPECT_EQ(logs.lines.size(), 1u);
}
