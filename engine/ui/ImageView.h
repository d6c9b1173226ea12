// ImageView: a widget showing one image (a file or a cached frame), centred in its content
// box. The content size follows the image unless ignoreContentAdaptWithSize(false).
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace eng {

class Sprite;

namespace ui {

class ImageView : public Widget {
public:
    static ImageView* create();
    // Null when the image is missing (one log line).
    static ImageView* create(const std::string& image, TextureResType type = TextureResType::LOCAL);
    bool init() override;

    // False (and the image unchanged) when missing.
    bool loadTexture(const std::string& image, TextureResType type = TextureResType::LOCAL);
    Sprite* getVirtualRenderer() const { return renderer_; }
    const std::string& getTextureFile() const { return file_; }

protected:
    void onSizeChanged() override;

private:
    Sprite* renderer_ = nullptr;  // child
    std::string file_;
};

}  // namespace ui
}  // namespace eng
