// What consumes a finished frame: the GL backend in a window or offscreen, or the null
// backend that only counts. The engine core never calls a graphics API itself.
#pragma once

namespace eng {

class Texture2D;
struct RenderFrame;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws the whole frame. The frame's data is valid only during the call.
    virtual void render(const RenderFrame& frame) = 0;
    // A texture is going away; drop whatever the backend uploaded for it.
    virtual void textureDestroyed(Texture2D* /*texture*/) {}
    // Another kind of screen took over (the director calls it).
    virtual void screenChanged() {}
    // Some time after screenChanged: a backend may let go of the textures no frame drew since
    // then and that can reload from their files (the screens left behind drew them, or they
    // wait, decoded, for a screen to come).
    virtual void releaseTexturesOfScreensLeft() {}
    // The same for what no frame drew in the last `frames` frames: popups and terrain pieces
    // come and go within one screen, and their textures must not pile up over a long visit.
    virtual void releaseIdleTextures(unsigned int /*frames*/) {}
};

}  // namespace eng
