// GLESSurface: an SDL window with an OpenGL ES 2.0 context made current on it. In a
// desktop session it is a real window (x11 or wayland); offscreen it uses SDL's offscreen
// video driver, whose EGL pbuffer on Mesa's software rasteriser needs no display at all.
// One surface at a time; it owns SDL's video subsystem while it lives.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

class GLESSurface {
public:
    struct Options {
        std::string title = "Drift";
        int width = 450;  // window size in screen units (offscreen: pixels)
        int height = 800;
        bool offscreen = false;
        bool resizable = false;
        // 0 leaves the choice to the driver.
        int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0, depthBits = 0;
        int stencilBits = 8;
        bool vsync = true;  // windowed only
    };

    // Null, with error set to one line saying what failed, when no context can be made.
    static std::unique_ptr<GLESSurface> create(const Options& options, std::string& error);
    ~GLESSurface();
    GLESSurface(const GLESSurface&) = delete;
    GLESSurface& operator=(const GLESSurface&) = delete;

    SDL_Window* getWindow() const { return window_; }
    bool isOffscreen() const { return offscreen_; }
    // The framebuffer's size in pixels (larger than the window on a high-density screen).
    void getDrawableSize(int& width, int& height) const;
    void swapBuffers();
    // The video driver in use ("x11", "wayland", "offscreen").
    std::string getVideoDriver() const;
    // GL_RENDERER, e.g. "llvmpipe (…)".
    std::string getRenderer() const;

private:
    GLESSurface() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool offscreen_ = false;
};

}  // namespace eng
