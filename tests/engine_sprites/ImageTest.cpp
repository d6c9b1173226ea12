// PNG decoding into premultiplied RGBA8, and clean failure on broken input.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sprites/Image.h"
#include "LogCapture.h"

using namespace eng;

namespace {

// Encodes pixels with libpng directly, in any of its formats (not through Image).
std::vector<uint8_t> encode(const std::vector<uint8_t>& pixels, int width, int height, png_uint_32 format) {
    // libpng's simplified API wants the struct zeroed and its version set before the first call,
    // otherwise it refuses the image.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    // This is a macro that takes the struct and the size themselves, not their addresses. It runs
    // the encoder without an output buffer and leaves the needed byte count in size.
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call writes the real length back into size, so the vector ends exactly where the
    // PNG does. BrokenInputFailsWithOneLogLine counts bytes back from that end.
    out.resize(size);
    return out;
}

// Four bytes per pixel, rows top to bottom without padding: in a 3-wide image (1, 1) starts at
// byte (1 × 3 + 1) × 4 = 16. There is no bounds check, so tests confirm the decode first.
std::vector<uint8_t> pixelAt(const Image& image, int x, int y) {
    const uint8_t* p = image.getData().data() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}


// A PNG written by hand: 8-bit RGBA rows, each with the given filter type (0-4, or any
// byte to test a bad one), so every unfilter path is reached, including on the first row.
std::vector<uint8_t> chunk(const char* type, const std::vector<uint8_t>& body) {
    // PNG stores the length with its high byte first, and it counts the body alone, not the type
    // or the CRC.
    std::vector<uint8_t> out = {uint8_t(body.size() >> 24), uint8_t(body.size() >> 16), uint8_t(body.size() >> 8),
                                uint8_t(body.size())};
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    // The checksum of the four type bytes seeds the run over the body. The length field stays out
    // of the sum.
    const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type), 4), body.data(), uInt(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(crc >> shift));
    return out;
}

// Does the encoder's half of PNG filtering: each output row is one filter byte followed by every
// pixel byte minus its prediction. The filters list repeats down the rows and must not be empty,
// because its size is the divisor. With {4, 1, 3}, row 3 uses filter 4 again.
std::vector<uint8_t> filteredRows(const std::vector<uint8_t>& pixels, int width, int height,
                                  const std::vector<uint8_t>& filters) {
    const size_t stride = size_t(width) * 4;
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        const uint8_t type = filters[size_t(y) % filters.size()];
        rows.push_back(type);
        for (size_t i = 0; i < stride; ++i) {
            const int x = pixels[y * stride + i];
            // The neighbours are the byte 4 back (same channel, previous pixel), the one above and
            // the one above-left. They come from the unfiltered pixels, since a decoder has
            // already restored those bytes when it needs them. Outside the image they count as 0.
            const int a = i >= 4 ? pixels[y * stride + i - 4] : 0;
            const int b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
            const int c = y > 0 && i >= 4 ? pixels[(y - 1) * stride + i - 4] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Order matters for Paeth ties: left wins over above, above over above-left. With a =
            // b = 10 and c = 20, p is 0 and the distances are 10, 10 and 20, so a is taken. The
            // average is summed as int, so 255 and 254 give 254 without wrapping.
            const int predicted[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            // The difference wraps modulo 256: 10 predicted as 20 is stored as 246, and the
            // decoder's 246 + 20 wraps back to 10. A type of 5 or more has no prediction, so its
            // bytes go out unchanged.
            rows.push_back(uint8_t(x - (type < 5 ? predicted[type] : 0)));
        }
    }
    return rows;
}

// Wraps rows that are already filtered into a complete PNG. The header takes width and height as
// given and nothing compares them with the rows, which lets the damage tests build files whose
// data and header disagree.
std::vector<uint8_t> handMadePng(int width, int height, const std::vector<uint8_t>& rows, size_t idatChunks = 1) {
    std::vector<uint8_t> zipped(compressBound(uLong(rows.size())));
    uLongf zippedSize = uLongf(zipped.size());
    EXPECT_EQ(compress2(zipped.data(), &zippedSize, rows.data(), uLong(rows.size()), 9), Z_OK);
    zipped.resize(zippedSize);
    std::vector<uint8_t> png = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    auto append = [&png](const std::vector<uint8_t>& bytes) { png.insert(png.end(), bytes.begin(), bytes.end()); };
    // After the two big-endian sizes come bit depth 8, colour type 6 (RGBA), then the standard
    // compression and filter methods and no interlacing.
    append(chunk("IHDR", {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                          uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height), 8, 6, 0,
                          0, 0}));
    // An ancillary chunk ahead of the pixel data, which a decoder has to step over. It takes 4 + 4
    // + 6 + 4 = 18 bytes, and DamagedRgbaDataFailsWithAReason relies on that size for its offsets.
    append(chunk("tEXt", {'n', 'o', 't', 'e', 0, 'x'}));
    // The + 1 keeps the step above zero and makes idatChunks pieces enough: 10 bytes in 4 pieces
    // step by 3 and give 3, 3, 3 and 1. Short data may need fewer pieces, as 8 bytes give 3, 3 and
    // 2. idatChunks must not be 0.
    const size_t piece = zipped.size() / idatChunks + 1;
    for (size_t at = 0; at < zipped.size(); at += piece)
        append(chunk("IDAT", std::vector<uint8_t>(zipped.begin() + at,
                                                  zipped.begin() + std::min(zipped.size(), at + piece))));
    append(chunk("IEND", {}));
    return png;
}

// Pixels with every alpha kind (opaque, clear, partly clear).
std::vector<uint8_t> testPixels(int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    // Few distinct values, so Paeth's ties between its neighbours come up often.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((((i * 2654435761u) >> 13) % 4) * 70 + i % 3);
    // Alpha repeats every four pixels: the first is opaque, the second clear, and the other two
    // keep their generated value, which is at most 3 × 70 + 2 = 212.
    for (size_t i = 3; i < pixels.size(); i += 16) pixels[i] = 255;
    for (size_t i = 7; i < pixels.size(); i += 16) pixels[i] = 0;
    return pixels;
}

// The rule the decoder must follow, with a plain division.
std::vector<uint8_t> premultiplied(std::vector<uint8_t> pixels) {
    // Adding 127 before dividing by 255 rounds to the nearest value: 200 at alpha 128 gives (25600
    // + 127) / 255 = 100. Alpha itself is left as it is.
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) pixels[i + c] = uint8_t((pixels[i + c] * pixels[i + 3] + 127) / 255);
    return pixels;
}

// libpng's reading of the same bytes, premultiplied by the rule; empty if it refuses them.
std::vector<uint8_t> libpngPixels(const std::vector<uint8_t>& png) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    // Must come after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which computes the buffer size from this field.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // The result has straight alpha, so no background colour is needed and the premultiplying is
    // done below.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return premultiplied(pixels);
}

}  // namespace

// Pixels of one colour at three alphas show the scaling, and the exact results would differ if
// alpha were applied twice: 200 at alpha 128 would then end near 50 instead of 100.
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
    // Stops the test before pixelAt reads from a buffer of the wrong size.
    ASSERT_EQ(image.getData().size(), 3u * 2u * 4u);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<uint8_t>{200, 100, 50, 255}));
    EXPECT_EQ(pixelAt(image, 1, 0), (std::vector<uint8_t>{100, 50, 25, 128}));  // round(c × 128 / 255)
    EXPECT_EQ(pixelAt(image, 2, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 0, 1), (std::vector<uint8_t>{10, 20, 30, 255}));
    // The smallest alpha still leaves something of full white: (255 × 1 + 127) / 255 = 1.
    EXPECT_EQ(pixelAt(image, 1, 1), (std::vector<uint8_t>{1, 1, 1, 1}));
}

TEST(Image, ConvertsOtherPngLayoutsToRgba) {
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<uint8_t> pixels;  // one pixel in that format
        std::vector<uint8_t> expected;
    };
    // Sources without alpha must come out opaque, and gray must spread over all three colours.
    // With alpha 51, gray 200 becomes 200 × 51 / 255 = 40. BGRA is only the order in memory;
    // encode stores it as RGBA in the file.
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
    // Green equal to alpha is what full green gives at alpha 128: 255 × 128 / 255 = 128.
    EXPECT_EQ(pixelAt(image, 4, 0), (std::vector<uint8_t>{0, 128, 0, 128}));
    EXPECT_EQ(pixelAt(image, 15, 7), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Looks for the file name alone, so the directory part may take any form.
    EXPECT_NE(image.getFilePath().find("sheet.png"), std::string::npos);
}

TEST(Image, BrokenInputFailsWithOneLogLine) {
    const std::vector<uint8_t> good = encode({1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, PNG_FORMAT_RGBA);
    std::vector<uint8_t> badCrc = good;
    // IEND fills the last 12 bytes and IDAT's CRC the 4 before it, so 20 from the end lands in the
    // last 4 bytes of the compressed data.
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
        // Created anew for each case, so the count of one below belongs to this input alone.
        LogCapture logs;
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.bytes.data(), c.bytes.size(), c.name));
        EXPECT_FALSE(image.isValid());
        // A failed decode must leave no partly filled pixels behind.
        EXPECT_TRUE(image.getData().empty());
        EXPECT_EQ(logs.lines.size(), 1u);
    }
}

TEST(Image, UndoesEveryRowFilterAsLibpngDoes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> filters;  // by row, repeated
        size_t idatChunks;
    };
    // The first row has zeros above it, so there "up" stores raw bytes and "paeth" acts like
    // "sub". The mixed lists start with different filters because an image one row high uses just
    // the first entry.
    const Case cases[] = {
        {"none", {0}, 1},  {"sub", {1}, 1},         {"up", {2}, 1},
        {"average", {3}, 1}, {"paeth", {4}, 1},     {"mixed", {4, 3, 1, 2}, 1},
        {"mixed, the data split over IDAT chunks", {3, 4, 0, 2}, 4},
    };
    // Widths around the 4-pixel steps of the vector paths, and one row alone.
    const struct {
        int width, height;
    } sizes[] = {{1, 5}, {2, 4}, {3, 4}, {4, 3}, {5, 3}, {7, 6}, {8, 2}, {33, 9}, {61, 1}};
    for (const auto& size : sizes)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size.width) + "x" + std::to_string(size.height));
            const std::vector<uint8_t> pixels = testPixels(size.width, size.height);
            const std::vector<uint8_t> png =
                handMadePng(size.width, size.height, filteredRows(pixels, size.width, size.height, c.filters), c.idatChunks);
            Image image;
            ASSERT_TRUE(image.initWithImageData(png.data(), png.size(), c.name));
            EXPECT_EQ(image.getWidth(), size.width);
            EXPECT_EQ(image.getHeight(), size.height);
            // Checked against two sources: the pixels the file was built from, and libpng's
            // reading of it. A mistake in filteredRows would show up as a disagreement between
            // them.
            EXPECT_EQ(image.getData(), premultiplied(pixels));
            EXPECT_EQ(image.getData(), libpngPixels(png));
        }
}

TEST(Image, PremultipliesEveryColourAndAlphaExactly) {
    // Every (colour, alpha) pair, then 3 pixels past a multiple of 4 and a run of opaque ones.
    std::vector<uint8_t> pixels;
    // The three channels get different values (c, 255 - c, c / 2), so swapped or shared channels
    // show up in the comparison.
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) pixels.insert(pixels.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c / 2), uint8_t(a)});
    for (int i = 0; i < 8; ++i) pixels.insert(pixels.end(), {uint8_t(90 + i), 20, 30, 255});
    // The total is 65536 + 8 + 3 = 65547 pixels, which leaves 3 after the last group of 4. Their
    // alphas differ, so the leftover pixels take both the scaled and the opaque case.
    pixels.insert(pixels.end(), {200, 100, 50, 7, 9, 8, 7, 254, 1, 2, 3, 255});
    std::vector<uint8_t> got = pixels;
    // Works in place and takes a count of pixels, not bytes.
    Image::premultiplyAlpha(got.data(), got.size() / 4);
    EXPECT_EQ(got, premultiplied(pixels));
}

TEST(Image, DecodesEveryDataPngAsLibpngDoes) {
    size_t decoded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DRIFT_DATA_DIR)) {
        // The extension is compared exactly, so a file ending in ".PNG" is passed over.
        if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> png{std::istreambuf_iterator<char>(in), {}};
        Image image;
        std::string error;
        // Calls decode directly, because it hands back the reason as text, which then appears in
        // the test's failure message.
        ASSERT_TRUE(image.decode(png.data(), png.size(), entry.path().string(), error)) << error;
        EXPECT_EQ(image.getData(), libpngPixels(png));
        ++decoded;
    }
    // Without this the test would pass on a folder that holds no PNG at all.
    EXPECT_GT(decoded, 0u);
}

TEST(Image, DamagedRgbaDataFailsWithAReason) {
    const int width = 6, height = 3;
    const std::vector<uint8_t> rows = filteredRows(testPixels(width, height), width, height, {4, 1, 3});
    const std::vector<uint8_t> good = handMadePng(width, height, rows);
    // The offset of the first compressed byte, 59. It depends on the exact chunks handMadePng
    // writes ahead of IDAT, so changing those means changing this sum.
    const size_t idatBody = 8 + 25 + 18 + 8;  // signature, IHDR, tEXt, IDAT's length and type
    std::vector<uint8_t> damagedStream = good;
    // Four bytes in is past the two-byte zlib header, so the damage falls in the compressed data
    // itself.
    damagedStream[idatBody + 4] ^= 0x5a;
    std::vector<uint8_t> badChecksum = good;
    badChecksum[good.size() - 12 - 4 - 1] ^= 0x01;  // the zlib stream's last byte: its Adler-32
    std::vector<uint8_t> hugeChunk = good;
    // This is the high byte of the big-endian length, so the chunk claims more than two billion
    // bytes.
    hugeChunk[idatBody - 8] = 0x7f;  // IDAT's length far past the end of the file
    std::vector<uint8_t> badFilter = rows;
    badFilter[size_t(width) * 4 + 1] = 9;  // the second row's filter type
    // One byte too few and one too many. Both still compress into a valid stream, so only
    // comparing the unpacked size with the header can reveal them.
    std::vector<uint8_t> shortRows(rows.begin(), rows.end() - 1), longRows = rows;
    longRows.push_back(0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The cuts follow the file's layout: idatBody + 10 keeps ten compressed bytes, and 12 is the
    // full size of an empty IEND (length, type and CRC).
    const Case cases[] = {
        {"cut inside IDAT", std::vector<uint8_t>(good.begin(), good.begin() + idatBody + 10), "truncated"},
        {"no IEND", std::vector<uint8_t>(good.begin(), good.end() - 12), "truncated"},
        {"chunk past the end", hugeChunk, "truncated"},
        {"damaged stream", damagedStream, "cannot decode"},
        {"wrong checksum", badChecksum, "damaged"},
        {"unknown filter", handMadePng(width, height, badFilter), "filter"},
        {"too few rows", handMadePng(width, height, shortRows), "wrong size"},
        {"too many rows", handMadePng(width, height, longRows), "wrong size"},
        {"zero width", handMadePng(0, height, {}), "size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        std::string error;
        EXPECT_FALSE(image.decode(c.bytes.data(), c.bytes.size(), c.name, error));
        EXPECT_FALSE(image.isValid());
        EXPECT_TRUE(image.getData().empty());
        // Only a key word of the reason is matched, so the wording around it may change. The
        // message must also contain the name given to decode, so that a reader can tell which
        // image failed.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
}

TEST(Image, MissingOrTruncatedFileFailsWithOneLogLine) {
    for (const char* path : {TEST_FIXTURES_DIR "/atlas/no-such-image.png", TEST_FIXTURES_DIR "/atlas/truncated.png"}) {
        SCOPED_TRACE(path);
        LogCapture logs;
        Image image;
        EXPECT_FALSE(image.initWithImageFile(path));
        EXPECT_FALSE(image.isValid());
        // Has to stop the test on failure, since the next line reads the first entry.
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

    // Null pixels or a zero side give an empty vector, which callers can test in the same way as
    // any failed encoding.
    EXPECT_TRUE(Image::encodePng(nullptr, 2, 2).empty());
    EXPECT_TRUE(Image::encodePng(pixels.data(), 0, 2).empty());
}

TEST(Image, RawDataIsPremultipliedUnlessAlreadySo) {
    const uint8_t pixel[4] = {255, 128, 0, 128};
    Image straight;
    ASSERT_TRUE(straight.initWithRawData(pixel, 1, 1, false));
    // Red becomes 255 × 128 / 255 = 128 and green (128 × 128 + 127) / 255 = 64.
    EXPECT_EQ(pixelAt(straight, 0, 0), (std::vector<uint8_t>{128, 64, 0, 128}));
    Image already;
    ASSERT_TRUE(already.initWithRawData(pixel, 1, 1, true));
    // Red above alpha cannot result from premultiplying, so seeing it unchanged proves the bytes
    // were taken as they are.
    EXPECT_EQ(pixelAt(already, 0, 0), (std::vector<uint8_t>{255, 128, 0, 128}));
    LogCapture logs;
    Image none;
    EXPECT_FALSE(none.initWithRawData(pixel, 0, 1, false));
    EXPECT_EQ(logs.lines.size(), 1u);
}
