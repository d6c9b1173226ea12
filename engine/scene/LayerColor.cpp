/*
 * Keeps the fill as the node's own colour and opacity, so a later setColor, setOpacity or parent
 * cascade changes what draw emits.
 */
#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace eng {

LayerColor* LayerColor::create(const Color4B& color) {
    const Size size = Director::getInstance()->getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAutoreleasedWith<LayerColor>(&LayerColor::initWithColor, color, width, height);
}

bool LayerColor::init() {
    const Size size = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init comes first because it sets the window size, which the given size then replaces;
    // LayerColor::init would call back into this method.
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    const uint8_t alpha = getDisplayedOpacity();
    if (!renderer || alpha == 0) return;
    // The displayed values already include the parent's cascade. Red 200 at alpha 128 becomes 200
    // * 128 / 255 = 100.
    const Color3B& c = getDisplayedColor();
    // Premultiplied, to match the default blend.
    const Color4B color(static_cast<uint8_t>(c.r * alpha / 255), static_cast<uint8_t>(c.g * alpha / 255),
                        static_cast<uint8_t>(c.b * alpha / 255), alpha);
    const float w = contentSize_.width, h = contentSize_.height;
    Vertex quad[4];
    // The order is bottom-left, bottom-right, top-left, top-right, with y up.
    const Vec2 corners[4] = {{0.0f, 0.0f}, {w, 0.0f}, {0.0f, h}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = transform.apply(corners[i]);
        quad[i].color = color;
    }
    renderer->addQuad(nullptr, blendFunc_, ShaderKind::PositionColor, quad);
}

}  // namespace eng
