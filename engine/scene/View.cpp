/*
 * Maps a design resolution onto the pixel frame. A change of either size runs
 * updateDesignResolution(), which derives the scales and a centred viewport; the visible area and
 * the point conversion read those results. Without a design resolution the frame size stands in
 * for it.
 */
#include "engine/scene/View.h"

#include <algorithm>

namespace eng {

namespace {
GLContextAttrs g_contextAttrs;
}

View* View::create(const std::string& title) {
    return createWithFrameSize(title, Size(kDefaultFrameWidth, kDefaultFrameHeight));
}

View* View::createWithFrameSize(const std::string& title, const Size& frameSize) {
    return createAutoreleased<View>(title, frameSize);
}

bool View::init(const std::string& title, const Size& frameSize) {
    title_ = title;
    setFrameSize(frameSize);
    return true;
}

void View::setFrameSize(const Size& pixels) {
    frameSize_ = pixels;
    updateDesignResolution();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.0f || height <= 0.0f) return;
    designSize_ = Size(width, height);
    hasDesignResolution_ = true;
    policy_ = policy;
    updateDesignResolution();
}

void View::updateDesignResolution() {
    if (!hasDesignResolution_) designSize_ = frameSize_;
    // An empty design size would make the divisions below divide by zero.
    if (designSize_.width <= 0.0f || designSize_.height <= 0.0f) {
        scaleX_ = scaleY_ = 1.0f;
        viewport_ = Rect(0.0f, 0.0f, frameSize_.width, frameSize_.height);
        return;
    }
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    if (hasDesignResolution_) {
        switch (policy_) {
            case ResolutionPolicy::EXACT_FIT: break;
            // For a 960x640 design in a 1920x1080 frame the scales are 2 and 1.6875. This policy
            // takes 2, so the viewport is 1920x1280 at y -100, cropped above and below.
            case ResolutionPolicy::NO_BORDER: scaleX_ = scaleY_ = std::max(scaleX_, scaleY_); break;
            // In the same case this takes 1.6875: a viewport of 1620x1080 at x 150, with bars left
            // and right.
            case ResolutionPolicy::SHOW_ALL: scaleX_ = scaleY_ = std::min(scaleX_, scaleY_); break;
            case ResolutionPolicy::FIXED_HEIGHT:
                scaleX_ = scaleY_;
                // The width is recomputed from the frame each time, so the overwritten value does
                // not feed back: 1920 / 1.6875 rounds up to 1138.
                designSize_.width = std::ceil(frameSize_.width / scaleX_);
                break;
            case ResolutionPolicy::FIXED_WIDTH:
                scaleY_ = scaleX_;
                designSize_.height = std::ceil(frameSize_.height / scaleY_);
                break;
        }
    }
    const float w = designSize_.width * scaleX_, h = designSize_.height * scaleY_;
    viewport_ = Rect((frameSize_.width - w) * 0.5f, (frameSize_.height - h) * 0.5f, w, h);
}

Size View::getVisibleSize() const {
    if (hasDesignResolution_ && policy_ == ResolutionPolicy::NO_BORDER)
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designSize_;
}

Vec2 View::getVisibleOrigin() const {
    if (hasDesignResolution_ && policy_ == ResolutionPolicy::NO_BORDER) {
        const Size visible = getVisibleSize();
        // With the 960x640 example, 640 - 540 leaves 100 units hidden, so the visible area starts
        // at y 50.
        return Vec2((designSize_.width - visible.width) * 0.5f, (designSize_.height - visible.height) * 0.5f);
    }
    return Vec2();
}

Vec2 View::convertFramePointToDesign(const Vec2& pixel) const {
    // Frame pixels count down from the top, design units up from the bottom.
    const float fromBottom = frameSize_.height - pixel.y;
    return Vec2((pixel.x - viewport_.origin.x) / scaleX_, (fromBottom - viewport_.origin.y) / scaleY_);
}

void View::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }

GLContextAttrs View::getGLContextAttrs() { return g_contextAttrs; }

}  // namespace eng
