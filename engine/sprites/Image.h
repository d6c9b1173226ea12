// Image: a decoded picture in memory, always RGBA8 with premultiplied alpha. PNGs are
// premultiplied once here, at load, so every texture, blend and backend sees one rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Image {
public:
    // Largest width or height accepted; bigger files are refused rather than allocated.
    static constexpr int kMaxDimension = 16384;

    Image() = default;

    // Decodes PNG bytes. On failure logs one line naming `what` and leaves the image empty.
    bool initWithImageData(const uint8_t* data, size_t size, const std::string& what = "memory");
    // The same without the log line: error gets the reason. Safe on any thread (it touches
    // nothing but this image).
    bool decode(const uint8_t* data, size_t size, const std::string& what, std::string& error);
    // Reads a PNG through the file search (a relative name is resolved first).
    bool initWithImageFile(const std::string& path);
    // Takes RGBA8 pixels (row 0 at the top); premultiplies them unless they already are.
    bool initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool isValid() const { return width_ > 0 && height_ > 0; }
    // width × height × 4 bytes, row 0 at the top, premultiplied.
    const std::vector<uint8_t>& getData() const { return pixels_; }
    std::vector<uint8_t>& getData() { return pixels_; }
    bool hasPremultipliedAlpha() const { return true; }
    // Full path of the file it came from (empty for memory).
    const std::string& getFilePath() const { return filePath_; }

    // In place: rgb = rgb × a / 255 (rounded).
    static void premultiplyAlpha(uint8_t* rgba, size_t pixelCount);
    // Writes straight-alpha RGBA8 pixels (row 0 at the top) as a PNG file; logs and
    // returns false on failure. Screenshots and tests use it.
    static bool writePng(const std::string& path, const uint8_t* rgba, int width, int height);
    // The same into memory; empty on failure.
    static std::vector<uint8_t> encodePng(const uint8_t* rgba, int width, int height);

private:
    void clear();

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::string filePath_;
};

}  // namespace eng
