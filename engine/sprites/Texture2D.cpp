/*
 * Holds an image's RGBA8 pixels in memory until a backend has uploaded them, and can drop and
 * later restore them. The init calls fill the pixels and bump version_, which tells a backend its
 * copy is stale; updatePixels also widens a range of changed rows, which takeChangedRows hands
 * over and resets. After releasePixelData the size and scale stay, so getContentSize still works,
 * and reloadPixelData can decode the source file again if setSourceFile named one.
 */
#include "engine/sprites/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Image.h"

namespace eng {

// Falls back to 1 so that getContentSize never divides by zero.
static float directorContentScale() {
    const float scale = Director::getInstance()->getContentScaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    // The director outlives every texture, so it is safe to reach from here.
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        if (RenderBackend* backend = renderer->getBackend()) backend->textureDestroyed(this);
    }
}

bool Texture2D::initWithImage(const Image& image, float contentScale) {
    if (!image.isValid()) {
        log("Texture2D: cannot make a texture from an empty image");
        return false;
    }
    return initWithData(image.getData().data(), image.getWidth(), image.getHeight(), image.hasPremultipliedAlpha(),
                        contentScale);
}

bool Texture2D::initWithImage(Image&& image, float contentScale) {
    if (!image.isValid()) {
        log("Texture2D: cannot make a texture from an empty image");
        return false;
    }
    // Size and alpha flag must be read before the image is emptied below.
    pixelsWide_ = image.getWidth();
    pixelsHigh_ = image.getHeight();
    premultipliedAlpha_ = image.hasPremultipliedAlpha();
    contentScale_ = contentScale > 0.0f ? contentScale : directorContentScale();
    pixels_ = std::move(image.getData());
    image = Image();
    ++version_;
    return true;
}

bool Texture2D::initWithData(const uint8_t* rgba, int pixelsWide, int pixelsHigh, bool premultiplied,
                             float contentScale) {
    if (!rgba || pixelsWide <= 0 || pixelsHigh <= 0) {
        log("Texture2D: refused texture data of size %dx%d", pixelsWide, pixelsHigh);
        return false;
    }
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    premultipliedAlpha_ = premultiplied;
    contentScale_ = contentScale > 0.0f ? contentScale : directorContentScale();
    // The cast makes the product a size_t: 32768 x 16384 x 4 is 2147483648, one more than a 32-bit
    // int holds.
    pixels_.assign(rgba, rgba + static_cast<size_t>(pixelsWide) * pixelsHigh * 4);
    ++version_;
    return true;
}

Size Texture2D::getContentSize() const {
    return Size(pixelsWide_ / contentScale_, pixelsHigh_ / contentScale_);
}

void Texture2D::releasePixelData() {
    if (keepsPixels_) return;
    // clear alone would keep the vector's capacity; shrink_to_fit asks for the memory back.
    pixels_.clear();
    pixels_.shrink_to_fit();
}

bool Texture2D::reloadPixelData() {
    if (!pixels_.empty()) return true;
    if (!canReloadPixelData()) return false;
    Image image;
    // The result is not tested here, because the overload below rejects an invalid image, logs it
    // and stops further attempts.
    image.initWithImageFile(path_);
    return reloadPixelData(std::move(image));
}

bool Texture2D::reloadPixelData(Image&& decoded) {
    if (!pixels_.empty()) return true;
    if (!canReloadPixelData()) return false;
    // A failure is final, so a file gone or changed is not read again every frame.
    if (!decoded.isValid()) {
        log("Texture2D: '%s' cannot be read again", path_.c_str());
        reloadsFromFile_ = false;
        return false;
    }
    if (decoded.getWidth() != pixelsWide_ || decoded.getHeight() != pixelsHigh_) {
        // Its frames were cut for the old size.
        log("Texture2D: '%s' is now %dx%d, was %dx%d; not reloaded", path_.c_str(), decoded.getWidth(),
            decoded.getHeight(), pixelsWide_, pixelsHigh_);
        // Clearing the flag makes canReloadPixelData false, so later calls return early without
        // decoding or logging.
        reloadsFromFile_ = false;
        return false;
    }
    // version_ stays as it was, unlike in the init calls and updatePixels.
    premultipliedAlpha_ = decoded.hasPremultipliedAlpha();
    pixels_ = std::move(decoded.getData());
    decoded = Image();
    return true;
}

bool Texture2D::updatePixels(int x, int y, int width, int height, const uint8_t* rgba) {
    if (!rgba || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > pixelsWide_ || y + height > pixelsHigh_ ||
        pixels_.size() < static_cast<size_t>(pixelsWide_) * pixelsHigh_ * 4)
        return false;
    const size_t row = static_cast<size_t>(width) * 4;
    // rgba is tightly packed while the target rows are pixelsWide_ apart. In a texture 256 wide,
    // (10, 3) starts at byte (3 * 256 + 10) * 4 = 3112.
    for (int r = 0; r < height; ++r)
        std::memcpy(&pixels_[(static_cast<size_t>(y + r) * pixelsWide_ + x) * 4], rgba + r * row, row);
    // Equal ends mean no change is pending. Otherwise the range grows to cover both: rows [2, 5)
    // and then [10, 12) give [2, 12), including the untouched rows between.
    if (changedFirst_ == changedEnd_) {
        changedFirst_ = y;
        changedEnd_ = y + height;
    } else {
        changedFirst_ = std::min(changedFirst_, y);
        changedEnd_ = std::max(changedEnd_, y + height);
    }
    ++version_;
    return true;
}

// Reading the range also resets it, so each change is reported to one caller only. When the
// version moved but this returns false, the parameters changed or the pixels were set as a whole.
bool Texture2D::takeChangedRows(int& first, int& end) {
    first = changedFirst_;
    end = changedEnd_;
    changedFirst_ = changedEnd_ = 0;
    return first != end;
}

void Texture2D::setTexParameters(const TexParams& params) {
    // Equal parameters leave the version alone, so a backend has nothing to re-apply.
    if (params == params_) return;
    params_ = params;
    ++version_;
}

void Texture2D::setAliasTexParameters() {
    TexParams p = params_;
    p.minFilter = p.magFilter = Filter::Nearest;
    setTexParameters(p);
}

void Texture2D::setAntiAliasTexParameters() {
    TexParams p = params_;
    p.minFilter = p.magFilter = Filter::Linear;
    setTexParameters(p);
}

}  // namespace eng
