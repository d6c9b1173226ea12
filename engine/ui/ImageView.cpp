/*
 * Shows one image through a child sprite, which loadTexture() refills and onSizeChanged() centres
 * and, when the box has its own size, stretches to fit.
 */
#include "engine/ui/ImageView.h"

#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"

namespace eng {
namespace ui {

ImageView* ImageView::create() { return createAutoreleased<ImageView>(); }

ImageView* ImageView::create(const std::string& image, TextureResType type) {
    ImageView* view = create();
    if (view && !view->loadTexture(image, type)) return nullptr;
    return view;
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    renderer_ = Sprite::create();
    if (!renderer_) return false;
    addChild(renderer_, -1);
    return true;
}

bool ImageView::loadTexture(const std::string& image, TextureResType type) {
    SpriteFrame* frame = loadFrame(image, type);
    if (!frame) return false;
    renderer_->setSpriteFrame(frame);
    file_ = image;
    if (ignoreSize_) setContentSize(renderer_->getContentSize());
    // Needed even when the box keeps its size, since the new image may need a different scale.
    onSizeChanged();
    return true;
}

void ImageView::onSizeChanged() {
    if (!renderer_) return;
    renderer_->setPosition(contentSize_.width * 0.5f, contentSize_.height * 0.5f);
    const Size image = renderer_->getContentSize();
    // The zero checks avoid a division by zero. A 50 by 20 image in a 100 by 100 box gets scales 2
    // and 5.
    if (!ignoreSize_ && image.width > 0 && image.height > 0)
        renderer_->setScale(contentSize_.width / image.width, contentSize_.height / image.height);
    else
        renderer_->setScale(1.0f);
}

}  // namespace ui
}  // namespace eng
