// TextureHolder: what a node that draws with one texture offers (sprites, draw nodes,
// particles), so code can swap the texture or blend without knowing the node's kind.
#pragma once

#include "engine/render/RenderTypes.h"

namespace eng {

class Texture2D;

class TextureHolder {
public:
    virtual ~TextureHolder() = default;
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
    virtual void setBlendFunc(const BlendFunc& blend) = 0;
};

}  // namespace eng
