#include "engine/sprites/Image.h"

#include <libdeflate.h>
#include <png.h>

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

int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter in place; above is the row before, already unfiltered (null on
// the first row, where it counts as zeros). False for an unknown filter type.
bool unfilterRow(uint8_t type, uint8_t* row, const uint8_t* above, size_t stride) {
    constexpr size_t bpp = 4;
    switch (type) {
    case 0:
        return true;
    case 1:
        for (size_t i = bpp; i < stride; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
        return true;
    case 2:
        if (above)
            for (size_t i = 0; i < stride; ++i) row[i] = uint8_t(row[i] + above[i]);
        return true;
    case 3:
        for (size_t i = 0; i < stride; ++i) {
            const unsigned left = i >= bpp ? row[i - bpp] : 0, up = above ? above[i] : 0;
            row[i] = uint8_t(row[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        if (!above) return unfilterRow(1, row, nullptr, stride);  // Paeth of (left, 0, 0) is left
        for (size_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + above[i]);
        for (size_t i = bpp; i < stride; ++i) row[i] = uint8_t(row[i] + paeth(row[i - bpp], above[i], above[i - bpp]));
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
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255) continue;
        // (c × a + 127) / 255, exact rounding without a division per channel.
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
