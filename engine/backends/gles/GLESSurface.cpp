#include "engine/backends/gles/GLESSurface.h"

#include <cstring>

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <link.h>
#include <dlfcn.h>

namespace {

// SDL unloads EGL and the Mesa driver when its video subsystem quits; what the driver
// keeps for the process's life then shows up in leak reports as "<unknown module>".
// Keeping those libraries mapped until exit lets the reports name them, so the
// suppressions below can keep the driver's own allocations out of our leak checks.
bool isGLDriverLibrary(const char* path) {
    static const char* const kParts[] = {"/dri/", "libEGL", "libGLES", "libGLdispatch", "libglapi", "libgallium",
                                         "libLLVM", "libdrm", "libgbm"};
    for (const char* part : kParts)
        if (std::strstr(path, part)) return true;
    return false;
}

void keepGLDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            if (info->dlpi_name && info->dlpi_name[0] && isGLDriverLibrary(info->dlpi_name))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

// Read by LeakSanitizer in sanitizer builds; unused otherwise.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:/dri/\n"
           "leak:libEGL_mesa\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           "leak:libGLdispatch\n"
           "leak:libdrm\n"
           "leak:libgbm\n"
           // SDL's x11 driver opens a D-Bus connection and never shuts libdbus down.
           "leak:libdbus\n";
}

namespace eng {

std::unique_ptr<GLESSurface> GLESSurface::create(const Options& options, std::string& error) {
    if (options.width <= 0 || options.height <= 0) {
        error = "bad surface size";
        return nullptr;
    }
    if (options.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // EGL on x11 too, the way wayland and offscreen get their ES contexts.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GLESSurface> surface(new GLESSurface());
    surface->offscreen_ = options.offscreen;
    // Without a display SDL falls back to a driver that shows nothing: no window then.
    const std::string driver = surface->getVideoDriver();
    if (!options.offscreen && (driver == "offscreen" || driver == "dummy")) {
        error = "no display to open a window on (SDL video driver '" + driver + "')";
        return nullptr;
    }

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (options.redBits > 0) SDL_GL_SetAttribute(SDL_GL_RED_SIZE, options.redBits);
    if (options.greenBits > 0) SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, options.greenBits);
    if (options.blueBits > 0) SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, options.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, options.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.stencilBits);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    surface->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
    if (!surface->window_) {
        error = std::string("window: ") + SDL_GetError();
        return nullptr;
    }
    surface->context_ = SDL_GL_CreateContext(surface->window_);
    if (!surface->context_) {
        error = std::string("OpenGL ES 2 context: ") + SDL_GetError();
        return nullptr;
    }
    keepGLDriverLoaded();
    if (!options.offscreen) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return surface;
}

GLESSurface::~GLESSurface() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GLESSurface::getDrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GLESSurface::swapBuffers() {
    SDL_GL_SwapWindow(window_);
    // An offscreen swap presents nothing, so nothing makes the driver finish the frame: the
    // software rasteriser would keep queueing frames and grow without end.
    if (offscreen_) glFinish();
}

std::string GLESSurface::getVideoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

std::string GLESSurface::getRenderer() const {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer ? renderer : "";
}

}  // namespace eng
