// LayerColor: a layer filled with one colour (its displayed colour and opacity), drawn as
// one untextured quad over its content size.
#pragma once

#include "engine/render/RenderTypes.h"
#include "engine/scene/Layer.h"

namespace eng {

class LayerColor : public Layer {
public:
    // Full window size.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    LayerColor() = default;
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setBlendFunc(const BlendFunc& blend) { blendFunc_ = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc_; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    BlendFunc blendFunc_ = BlendFunc::alphaPremultiplied();
};

}  // namespace eng
