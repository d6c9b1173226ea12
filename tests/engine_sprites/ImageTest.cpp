// PNG decoding into premultiplied RGBA8, and clean failure on broken input.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/sprites/Image.h"
#include "LogCapture.h"

using namespace eng;

namespace {

// Encodes pixels with libpng directly, in any of its formats (not through Image).
std::vector<uint8_t> encode(const std::vector<uint8_t>& pixels, int width, int height, png_uint_32 format) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

std::vector<uint8_t> pixelAt(const Image& image, int x, int y) {
    const uint8_t* p = image.getData().data() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(Image, DecodesRgbaAndPremultipliesOnce) {
    // 3×2: opaque, half, clear on the top row; the bottom row tells rows apart.
    const std::vector<uint8_t> straight = {
        200, 100, 50, 255,  200, 100, 50, 128,  200, 100, 50, 0,
        10,  20,  30, 255,  255, 255, 255, 1,   0,   0,   0,  255,
    };
    const std::vector<uint8_t> png = encode(straight, 3, 2, PNG_FORMAT_RGBA);
    Image image;
    ASSERT_TRUE(image.initWithImageData(png.data(), png.size()));
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
    ASSERT_EQ(image.getData().size(), 3u * 2u * 4u);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<uint8_t>{200, 100, 50, 255}));
    EXPECT_EQ(pixelAt(image, 1, 0), (std::vector<uint8_t>{100, 50, 25, 128}));  // round(c × 128 / 255)
    EXPECT_EQ(pixelAt(image, 2, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 0, 1), (std::vector<uint8_t>{10, 20, 30, 255}));
    EXPECT_EQ(pixelAt(image, 1, 1), (std::vector<uint8_t>{1, 1, 1, 1}));
}

TEST(Image, ConvertsOtherPngLayoutsToRgba) {
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<uint8_t> pixels;  // one pixel in that format
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"gray", PNG_FORMAT_GRAY, {90}, {90, 90, 90, 255}},
        {"gray+alpha", PNG_FORMAT_GA, {200, 51}, {40, 40, 40, 51}},
        {"rgb", PNG_FORMAT_RGB, {1, 2, 3}, {1, 2, 3, 255}},
        {"bgra", PNG_FORMAT_BGRA, {30, 20, 10, 255}, {10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> png = encode(c.pixels, 1, 1, c.format);
        Image image;
        ASSERT_TRUE(image.initWithImageData(png.data(), png.size()));
        EXPECT_EQ(pixelAt(image, 0, 0), c.expected);
    }
}

TEST(Image, ReadsAFileAndKeepsItsPath) {
    Image image;
    ASSERT_TRUE(image.initWithImageFile(TEST_FIXTURES_DIR "/atlas/sheet.png"));
    EXPECT_EQ(image.getWidth(), 16);
    EXPECT_EQ(image.getHeight(), 8);
    EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 4, 0), (std::vector<uint8_t>{0, 128, 0, 128}));
    EXPECT_EQ(pixelAt(image, 15, 7), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_NE(image.getFilePath().find("sheet.png"), std::string::npos);
}

TEST(Image, BrokenInputFailsWithOneLogLine) {
    const std::vector<uint8_t> good = encode({1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, PNG_FORMAT_RGBA);
    std::vector<uint8_t> badCrc = good;
    badCrc[good.size() - 20] ^= 0xff;  // inside IDAT
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    const std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 8);
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}}, {"text", text}, {"signature only", headerOnly}, {"truncated", truncated}, {"bad data", badCrc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.bytes.data(), c.bytes.size(), c.name));
        EXPECT_FALSE(image.isValid());
        EXPECT_TRUE(image.getData().empty());
        EXPECT_EQ(logs.lines.size(), 1u);
    }
}

TEST(Image, MissingOrTruncatedFileFailsWithOneLogLine) {
    for (const char* path : {TEST_FIXTURES_DIR "/atlas/no-such-image.png", TEST_FIXTURES_DIR "/atlas/truncated.png"}) {
        SCOPED_TRACE(path);
        LogCapture logs;
        Image image;
        EXPECT_FALSE(image.initWithImageFile(path));
        EXPECT_FALSE(image.isValid());
        ASSERT_EQ(logs.lines.size(), 1u);
        EXPECT_NE(logs.lines[0].find("Image"), std::string::npos);
    }
}

TEST(Image, RefusesHugeDimensionsWithoutAllocating) {
    // A valid 20000 × 1 PNG: small on disk, over the size limit.
    const std::vector<uint8_t> wide(20000 * 4, 0);
    const std::vector<uint8_t> png = encode(wide, 20000, 1, PNG_FORMAT_RGBA);
    LogCapture logs;
    Image image;
    EXPECT_FALSE(image.initWithImageData(png.data(), png.size()));
    EXPECT_EQ(logs.lines.size(), 1u);
}

TEST(Image, EncodeRoundTripsStraightAlphaPixels) {
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    const std::vector<uint8_t> png = Image::encodePng(pixels.data(), 2, 2);
    ASSERT_FALSE(png.empty());
    Image image;
    ASSERT_TRUE(image.initWithImageData(png.data(), png.size()));
    EXPECT_EQ(image.getData(), pixels);  // opaque: premultiplying changes nothing

    EXPECT_TRUE(Image::encodePng(nullptr, 2, 2).empty());
    EXPECT_TRUE(Image::encodePng(pixels.data(), 0, 2).empty());
}

TEST(Image, RawDataIsPremultipliedUnlessAlreadySo) {
    const uint8_t pixel[4] = {255, 128, 0, 128};
    Image straight;
    ASSERT_TRUE(straight.initWithRawData(pixel, 1, 1, false));
    EXPECT_EQ(pixelAt(straight, 0, 0), (std::vector<uint8_t>{128, 64, 0, 128}));
    Image already;
    ASSERT_TRUE(already.initWithRawData(pixel, 1, 1, true));
    EXPECT_EQ(pixelAt(already, 0, 0), (std::vector<uint8_t>{255, 128, 0, 128}));
    LogCapture logs;
    Image none;
    EXPECT_FALSE(none.initWithRawData(pixel, 0, 1, false));
    EXPECT_EQ(logs.lines.size(), 1u);
}
