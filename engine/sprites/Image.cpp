#include "engine/sprites/Image.h"

#include <png.h>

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

bool Image::decode(const uint8_t* data, size_t size, const std::string& what, std::string& error) {
    clear();
    if (!data || size == 0) {
        error = what + " is empty, not a PNG";
        return false;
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
