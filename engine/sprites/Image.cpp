#include "engine/sprites/Image.h"

#include <libdeflate.h>
#include <png.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdlib>
#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace eng {

void Image::clear() {
    width_ = height_ = 0;
    pixels_.clear();
    pixels_.shrink_to_fit();
    filePath_.clear();
}

bool Image::initWithImageData(const uint8_t* data, size_t size, const std::string& what) {
    std::string error;
    if (decode(data, size, what, error)) return true;
    log("Image: %s", error.c_str());
    return false;
}

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool sameType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Sub: the compiler vectorises this loop well enough on its own.
void unfilterSub(uint8_t* row, size_t stride) {
    for (size_t i = 4; i < stride; ++i) row[i] = uint8_t(row[i] + row[i - 4]);
}

#if defined(__SSE2__)
// Each pixel of Average and Paeth depends on the one to its left, so those go a pixel (4
// bytes) at a time in one register, all four channels at once.
__m128i loadPixel(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

void storePixel(uint8_t* p, __m128i v) {
    const int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}

void unfilterAverage(uint8_t* row, const uint8_t* above, size_t stride) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0; i < stride; i += 4) {
        const __m128i up = above ? loadPixel(above + i) : _mm_setzero_si128();
        // avg_epu8 rounds up; the filter rounds down
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), one));
        left = _mm_add_epi8(loadPixel(row + i), mean);
        storePixel(row + i, left);
    }
}

// Paeth on 16-bit lanes: p - a = b - c, p - b = a - c, p - c = (b - c) + (a - c).
void unfilterPaeth(uint8_t* row, const uint8_t* above, size_t stride) {
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xff);
    const auto magnitude = [zero](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    __m128i a = zero, c = zero;
    for (size_t i = 0; i < stride; i += 4) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel(above + i), zero);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = magnitude(bc), pb = magnitude(ac), pc = magnitude(_mm_add_epi16(bc, ac));
        // b where pb < pa, else a; then c where pc is below both
        const __m128i takeB = _mm_cmplt_epi16(pb, pa);
        __m128i predicted = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, a));
        const __m128i takeC = _mm_cmplt_epi16(pc, _mm_min_epi16(pa, pb));
        predicted = _mm_or_si128(_mm_and_si128(takeC, c), _mm_andnot_si128(takeC, predicted));
        a = _mm_and_si128(_mm_add_epi16(_mm_unpacklo_epi8(loadPixel(row + i), zero), predicted), low);
        storePixel(row + i, _mm_packus_epi16(a, a));
        c = b;
    }
}
#else
void unfilterAverage(uint8_t* row, const uint8_t* above, size_t stride) {
    for (size_t i = 0; i < stride; ++i) {
        const unsigned left = i >= 4 ? row[i - 4] : 0, up = above ? above[i] : 0;
        row[i] = uint8_t(row[i] + ((left + up) >> 1));
    }
}

int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

void unfilterPaeth(uint8_t* row, const uint8_t* above, size_t stride) {
    for (size_t i = 0; i < 4; ++i) row[i] = uint8_t(row[i] + above[i]);
    for (size_t i = 4; i < stride; ++i) row[i] = uint8_t(row[i] + paeth(row[i - 4], above[i], above[i - 4]));
}
#endif

// Undoes one row's filter in place; above is the row before, already unfiltered (null on
// the first row, where it counts as zeros). False for an unknown filter type.
bool unfilterRow(uint8_t type, uint8_t* row, const uint8_t* above, size_t stride) {
    switch (type) {
    case 0:
        return true;
    case 1:
        unfilterSub(row, stride);
        return true;
    case 2:
        if (above)
            for (size_t i = 0; i < stride; ++i) row[i] = uint8_t(row[i] + above[i]);
        return true;
    case 3:
        unfilterAverage(row, above, stride);
        return true;
    case 4:
        // Paeth of (left, 0, 0) is left
        if (above) unfilterPaeth(row, above, stride);
        else unfilterSub(row, stride);
        return true;
    default:
        return false;
    }
}

enum class Fast { Decoded, Failed, NotHandled };

// Our sheets are 8-bit RGBA without interlacing or colour management: those are inflated in
// one go with libdeflate and unfiltered here, several times faster than libpng's row-by-row
// reading. Chunk CRCs are not checked; the zlib stream's own checksum and the exact pixel
// count still catch a damaged or truncated file. Anything else is left to libpng.
Fast decodeRgba8(const uint8_t* data, size_t size, const std::string& what, std::string& error, int& width,
                 int& height, std::vector<uint8_t>& pixels) {
    static const uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return Fast::NotHandled;
    const uint8_t* ihdr = data + 8;
    if (bigEndian32(ihdr) != 13 || !sameType(ihdr + 4, "IHDR")) return Fast::NotHandled;
    const uint32_t w = bigEndian32(ihdr + 8), h = bigEndian32(ihdr + 12);
    // bit depth 8, colour type 6 (RGBA), compression, filter and interlace methods 0
    if (std::memcmp(ihdr + 16, "\x08\x06\x00\x00\x00", 5) != 0) return Fast::NotHandled;
    if (w == 0 || h == 0 || w > uint32_t(Image::kMaxDimension) || h > uint32_t(Image::kMaxDimension)) {
        error = what + " has an unsupported size " + std::to_string(w) + "x" + std::to_string(h);
        return Fast::Failed;
    }
    // The zlib stream, gathered from the IDAT chunks (one chunk is used where it lies).
    std::vector<uint8_t> joined;
    const uint8_t* stream = nullptr;
    size_t streamSize = 0;
    bool ended = false;
    for (size_t at = 8 + 25; !ended;) {
        if (size - at < 12) {
            error = "cannot decode " + what + ": the file is truncated";
            return Fast::Failed;
        }
        const uint32_t length = bigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) {
            error = "cannot decode " + what + ": the file is truncated";
            return Fast::Failed;
        }
        const uint8_t* body = data + at + 8;
        if (sameType(type, "IDAT")) {
            if (!stream) {
                stream = body;
                streamSize = length;
            } else {
                if (joined.empty()) joined.assign(stream, stream + streamSize);
                joined.insert(joined.end(), body, body + length);
                stream = joined.data();
                streamSize = joined.size();
            }
        } else if (sameType(type, "IEND")) {
            ended = true;
        } else if ((type[0] & 0x20) == 0 || sameType(type, "gAMA") || sameType(type, "cHRM") || sameType(type, "iCCP") ||
                   sameType(type, "sBIT")) {
            return Fast::NotHandled;  // a critical chunk we do not know, or colour to correct
        }
        at += 12 + size_t(length);
    }
    if (!stream) {
        error = "cannot decode " + what + ": no image data";
        return Fast::Failed;
    }
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> raw(size_t(h) * (stride + 1));
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) {
        error = "cannot decode " + what + ": out of memory";
        return Fast::Failed;
    }
    const libdeflate_result inflated =
        libdeflate_zlib_decompress(inflater, stream, streamSize, raw.data(), raw.size(), nullptr);
    libdeflate_free_decompressor(inflater);
    if (inflated != LIBDEFLATE_SUCCESS) {
        error = "cannot decode " + what + ": " +
                (inflated == LIBDEFLATE_BAD_DATA ? "damaged image data" : "the image data has the wrong size");
        return Fast::Failed;
    }
    // Row y is unfiltered where it was inflated, then moved down to y × stride (it only
    // ever moves towards the start, over bytes already used). The row above is premultiplied
    // only once the row below no longer needs its straight values.
    uint8_t* out = raw.data();
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = out + y * (stride + 1);
        uint8_t* above = y > 0 ? out + (y - 1) * stride : nullptr;
        if (!unfilterRow(row[0], row + 1, above, stride)) {
            error = "cannot decode " + what + ": unknown row filter " + std::to_string(row[0]);
            return Fast::Failed;
        }
        if (above) Image::premultiplyAlpha(above, w);
        std::memmove(out + y * stride, row + 1, stride);
    }
    Image::premultiplyAlpha(out + (size_t(h) - 1) * stride, w);
    raw.resize(size_t(h) * stride);
    width = int(w);
    height = int(h);
    pixels = std::move(raw);
    return Fast::Decoded;
}

}  // namespace

bool Image::decode(const uint8_t* data, size_t size, const std::string& what, std::string& error) {
    clear();
    if (!data || size == 0) {
        error = what + " is empty, not a PNG";
        return false;
    }
    switch (decodeRgba8(data, size, what, error, width_, height_, pixels_)) {
    case Fast::Decoded:
        return true;
    case Fast::Failed:
        return false;
    case Fast::NotHandled:
        break;
    }
    // The simplified libpng API reports errors through the struct, never longjmps into us.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = "cannot decode " + what + ": " + image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxDimension || image.height > kMaxDimension) {
        error = what + " has an unsupported size " + std::to_string(image.width) + "x" + std::to_string(image.height);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = "cannot decode " + what + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    pixels_ = std::move(pixels);
    premultiplyAlpha(pixels_.data(), pixels_.size() / 4);
    png_image_free(&image);
    return true;
}

bool Image::initWithImageFile(const std::string& path) {
    clear();
    FileUtils& files = FileUtils::getInstance();
    std::string fullPath = files.fullPathForFilename(path);
    if (fullPath.empty() || !files.isFileExist(fullPath)) {
        log("Image: file not found: %s", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes = files.getDataFromFile(fullPath);
    if (bytes.empty()) {
        // A read error was logged by the file layer; an empty file was not.
        if (files.getFileSize(fullPath) == 0) log("Image: %s is empty", fullPath.c_str());
        return false;
    }
    if (!initWithImageData(bytes.data(), bytes.size(), fullPath)) return false;
    filePath_ = fullPath;
    return true;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    clear();
    if (!rgba || width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
        log("Image: raw data of size %dx%d refused", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    if (!premultiplied) premultiplyAlpha(pixels_.data(), pixels_.size() / 4);
    return true;
}

void Image::premultiplyAlpha(uint8_t* rgba, size_t pixelCount) {
    // (c × a + 127) / 255, exact rounding without a division: t = c × a + 128, (t + t / 256) / 256.
    size_t i = 0;
#if defined(__SSE2__)
    // Four pixels at a time on 16-bit lanes; the alpha lane is multiplied by 255, which keeps it.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i opaque = _mm_set1_epi32(int32_t(0xff000000));
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1), alphaOf255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const auto scale = [&](__m128i twoPixels) {
        __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(twoPixels, 0xff), 0xff);
        alpha = _mm_or_si128(_mm_and_si128(alpha, colour), alphaOf255);
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(twoPixels, alpha), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= pixelCount; i += 4, rgba += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(px, opaque), opaque)) == 0xffff) continue;
        const __m128i scaled = _mm_packus_epi16(scale(_mm_unpacklo_epi8(px, zero)), scale(_mm_unpackhi_epi8(px, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba), scaled);
    }
#endif
    for (; i < pixelCount; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            unsigned t = rgba[c] * a + 128;
            rgba[c] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
        }
    }
}

static bool checkWriteSize(const uint8_t* rgba, int width, int height) {
    return rgba && width > 0 && height > 0 && width <= Image::kMaxDimension && height <= Image::kMaxDimension;
}

bool Image::writePng(const std::string& path, const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> bytes = encodePng(rgba, width, height);
    if (bytes.empty()) {
        log("Image: cannot encode %dx%d image for %s", width, height, path.c_str());
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        log("Image: cannot open %s for writing", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) log("Image: cannot write %s", path.c_str());
    return ok;
}

std::vector<uint8_t> Image::encodePng(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> out;
    if (!checkWriteSize(rgba, width, height)) return out;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgba, 0, nullptr)) return out;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr)) {
        out.clear();
        return out;
    }
    out.resize(size);
    return out;
}

}  // namespace eng
