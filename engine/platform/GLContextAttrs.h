// Bit counts the application asks of the drawing context; the host reads them when it
// makes the surface.
#pragma once

namespace eng {

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

}  // namespace eng
