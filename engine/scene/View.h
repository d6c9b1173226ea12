// View: the drawing surface as the engine sees it: frame size in pixels, the design
// resolution in points with its fit policy, and what of the design is visible. The
// headless view is complete as it is; a windowed host subclasses it (or just sets the
// frame size) and never makes the engine core depend on a window library.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/platform/GLContextAttrs.h"

namespace eng {

enum class ResolutionPolicy {
    EXACT_FIT,     // stretches the design over the frame, ignoring its aspect ratio
    NO_BORDER,     // fills the frame keeping the aspect ratio; parts of the design may be cut
    SHOW_ALL,      // shows all of the design keeping the aspect ratio; bars where it does not fill
    FIXED_HEIGHT,  // keeps the design height, widens or narrows the design to the frame
    FIXED_WIDTH,   // keeps the design width
};

class View : public Ref {
public:
    static constexpr float kDefaultFrameWidth = 960.0f;
    static constexpr float kDefaultFrameHeight = 640.0f;

    static View* create(const std::string& title);
    static View* createWithFrameSize(const std::string& title, const Size& frameSize);
    View() = default;
    virtual bool init(const std::string& title, const Size& frameSize);

    const std::string& getTitle() const { return title_; }
    // Whether frames can be drawn (a windowed view: while its context exists).
    virtual bool isOpenGLReady() const { return frameSize_.width > 0.0f && frameSize_.height > 0.0f; }
    virtual void swapBuffers() {}
    virtual void pollEvents() {}
    virtual void end() {}

    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // Without a design resolution, the frame size (one point per pixel).
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Pixels per point.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Where the design lands in the frame, pixels from the bottom-left corner.
    const Rect& getViewportRect() const { return viewport_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // A window point (pixels, origin top-left, y down) to design points (y up).
    Vec2 convertFramePointToDesign(const Vec2& pixel) const;

    // What the application asked for before the surface was made.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

private:
    void updateDesignResolution();

    std::string title_;
    Size frameSize_;
    Size designSize_;
    bool hasDesignResolution_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    Rect viewport_;
};

}  // namespace eng
