// Texture2D: an image's pixels waiting for (or already uploaded by) the render backend.
// The engine core never talks to a graphics API; it keeps the RGBA8 pixels here and the
// backend uploads them on first use and keeps its own object for the texture.
// Texture coordinates: (0, 0) is the top-left pixel of the image, (1, 1) the bottom-right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Image;

class Texture2D : public Ref {
public:
    enum class Filter : uint8_t { Linear, Nearest };
    enum class Wrap : uint8_t { ClampToEdge, Repeat };
    struct TexParams {
        Filter minFilter = Filter::Linear;
        Filter magFilter = Filter::Linear;
        Wrap wrapS = Wrap::ClampToEdge;
        Wrap wrapT = Wrap::ClampToEdge;
        bool operator==(const TexParams& o) const {
            return minFilter == o.minFilter && magFilter == o.magFilter && wrapS == o.wrapS && wrapT == o.wrapT;
        }
        bool operator!=(const TexParams& o) const { return !(*this == o); }
    };

    Texture2D();
    // Tells the active render backend to drop what it uploaded.
    ~Texture2D() override;

    // contentScale: pixels per point; 0 takes the director's content scale factor.
    bool initWithImage(const Image& image, float contentScale = 0.0f);
    // The same taking the image's pixels over (no copy); the image is left empty.
    bool initWithImage(Image&& image, float contentScale = 0.0f);
    // RGBA8, row 0 at the top.
    bool initWithData(const uint8_t* rgba, int pixelsWide, int pixelsHigh, bool premultiplied,
                      float contentScale = 0.0f);

    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    Size getContentSizeInPixels() const { return Size(static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_)); }
    // Points: pixels / content scale.
    Size getContentSize() const;
    float getContentScale() const { return contentScale_; }
    bool hasPremultipliedAlpha() const { return premultipliedAlpha_; }

    // Pixels for the backend's upload; a backend may drop them afterwards to save memory.
    const std::vector<uint8_t>& getPixelData() const { return pixels_; }
    // Does nothing for a texture that keeps its pixels.
    void releasePixelData();
    // A texture made from an image file can decode it again once its pixels were dropped,
    // so a backend may forget a texture nothing draws and upload it again when it is needed.
    bool canReloadPixelData() const { return reloadsFromFile_ && !keepsPixels_; }
    // Decodes the file again when the pixels are gone; false (logged) when the file cannot be
    // read or no longer has the texture's size, and then it is not tried again. True when the
    // pixels are there.
    bool reloadPixelData();
    // The same with the file already decoded (the texture cache decodes many at once).
    bool reloadPixelData(Image&& decoded);

    // For pages written a part at a time (the label atlas): the pixels stay after upload and
    // updatePixels changes a rectangle of them; the backend then uploads only those rows.
    void setKeepsPixelData(bool keep) { keepsPixels_ = keep; }
    bool keepsPixelData() const { return keepsPixels_; }
    // width × height RGBA8 pixels (row 0 at the top) at (x, y); false when it leaves the
    // texture or the pixels are gone.
    bool updatePixels(int x, int y, int width, int height, const uint8_t* rgba);
    // Rows [first, end) changed since the last call; false when none did.
    bool takeChangedRows(int& first, int& end);

    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return params_; }
    // Nearest filtering, wrap unchanged.
    void setAliasTexParameters();
    // Linear filtering, wrap unchanged.
    void setAntiAliasTexParameters();
    // Bumped on every change of pixels or parameters, so a backend knows to re-apply them.
    uint32_t getVersion() const { return version_; }

    // The cache key (resolved full path) when it came through the texture cache.
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }
    // The image file (resolved full path) the pixels came from; makes them reloadable.
    void setSourceFile(const std::string& fullPath) {
        path_ = fullPath;
        reloadsFromFile_ = !fullPath.empty();
    }

private:
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    float contentScale_ = 1.0f;
    bool premultipliedAlpha_ = true;
    std::vector<uint8_t> pixels_;
    TexParams params_;
    uint32_t version_ = 0;
    std::string path_;
    bool keepsPixels_ = false;
    bool reloadsFromFile_ = false;
    int changedFirst_ = 0, changedEnd_ = 0;
};

}  // namespace eng
