// Reusable for any pixel test: an offscreen GLES surface of a chosen size, points = pixels, y up.
// RenderTest gives each test an offscreen GL surface (SDL's offscreen driver, Mesa's
// software rasteriser) with the GLES backend installed in the director's renderer, and
// reads pixels back. Design size = surface size, so a point is a pixel, origin bottom-left.
// Derive from it and call openSurface(w, h) from your SetUp for another size (then return
// when HasFatalFailure()); a machine without offscreen GL fails the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/gles/GLESRenderBackend.h"
#include "engine/backends/gles/GLESSurface.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/sprites/Texture2D.h"

// The colours the pixel tests paint and look for.
const eng::Color4B kRed(255, 0, 0, 255);
const eng::Color4B kGreen(0, 255, 0, 255);
const eng::Color4B kBlue(0, 0, 255, 255);
const eng::Color4B kWhite(255, 255, 255, 255);
const eng::Color4B kBlack(0, 0, 0, 255);

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        openSurface(128, 128);
        if (HasFatalFailure()) return;
        root_ = eng::Node::create();
    }

    void TearDown() override {
        // Textures report to the backend while it still exists.
        textures_.clear();
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        eng::AutoreleasePool::getInstance().clear();
        if (director->getRenderer()->getBackend() == backend_.get()) director->getRenderer()->setBackend(nullptr);
        backend_.reset();
        surface_.reset();
    }

    // Fails the test when no offscreen GL context can be made (Mesa: scripts/install-deps).
    void openSurface(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        width_ = width;
        height_ = height;
        eng::GLESSurface::Options options;
        options.offscreen = true;
        options.width = width;
        options.height = height;
        std::string error;
        surface_ = eng::GLESSurface::create(options, error);
        ASSERT_TRUE(surface_) << "no offscreen GL: " << error;
        backend_ = std::make_unique<eng::GLESRenderBackend>();
        ASSERT_TRUE(backend_->init());
        int w = 0, h = 0;
        surface_->getDrawableSize(w, h);
        backend_->setSurfaceSize(w, h);
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setView(eng::View::createWithFrameSize("test", eng::Size(width, height)));
        director->getRenderer()->setBackend(backend_.get());
    }

    // One frame with root visited from the identity transform.
    void render(eng::Node* root, const eng::Color4F& clear = eng::Color4F(0.0f, 0.0f, 0.0f, 1.0f)) {
        eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
        renderer->setClearColor(clear);
        renderer->beginFrame();
        renderer->setDesignSize(eng::Size(static_cast<float>(width_), static_cast<float>(height_)));
        if (root) root->visit(renderer, eng::AffineTransform::identity(), 0);
        renderer->endFrame();
    }

    // Runs scene in the director (replacing the running one) and draws `frames` frames of
    // dt seconds each, so actions, particles and other updates advance; pixel() then reads
    // the last frame.
    void runFrames(eng::Scene* scene, int frames = 1, float dt = 1.0f / 60.0f) {
        eng::Director* director = eng::Director::getInstance();
        if (scene && scene != director->getRunningScene()) {
            if (director->getRunningScene())
                director->replaceScene(scene);
            else
                director->runWithScene(scene);
        }
        for (int i = 0; i < frames; ++i) director->mainLoop(dt);
    }

    // The pixel whose bottom-left corner is (x, y).
    eng::Color4B pixel(int x, int y) const {
        std::vector<uint8_t> rgba;
        if (!backend_->readPixels(x, y, 1, 1, rgba)) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is off the surface";
            return eng::Color4B(0, 0, 0, 0);
        }
        return eng::Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    // How many pixels of the region match.
    int countPixels(int x, int y, int w, int h, const std::function<bool(const eng::Color4B&)>& match) const {
        std::vector<uint8_t> rgba;
        if (!backend_->readPixels(x, y, w, h, rgba)) {
            ADD_FAILURE() << "region off the surface";
            return -1;
        }
        int count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (match(eng::Color4B(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]))) ++count;
        return count;
    }

    static bool near(const eng::Color4B& a, const eng::Color4B& b, int tolerance = 2) {
        auto d = [](int p, int q) { return std::abs(p - q); };
        return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance &&
               d(a.a, b.a) <= tolerance;
    }
    static bool nearRGB(const eng::Color4B& a, const eng::Color4B& b, int tolerance = 2) {
        return near(eng::Color4B(a.r, a.g, a.b, 0), eng::Color4B(b.r, b.g, b.b, 0), tolerance);
    }

    // A premultiplied texture kept alive until TearDown; colorAt(x, y) with y = 0 the top row.
    eng::Texture2D* makeTexture(int w, int h, const std::function<eng::Color4B(int x, int y)>& colorAt) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const eng::Color4B c = colorAt(x, y);
                uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        auto* texture = new eng::Texture2D();
        EXPECT_TRUE(texture->initWithData(pixels.data(), w, h, true, 1.0f));
        texture->setAliasTexParameters();  // exact texels at edges
        textures_.emplace_back(texture);
        texture->release();
        return texture;
    }
    eng::Texture2D* makeSolidTexture(int w, int h, const eng::Color4B& color) {
        return makeTexture(w, h, [color](int, int) { return color; });
    }

    eng::GLESRenderBackend& backend() { return *backend_; }
    int surfaceWidth() const { return width_; }
    int surfaceHeight() const { return height_; }

    eng::Node* root_ = nullptr;  // an empty tree for the test to fill and render()
    std::unique_ptr<eng::GLESSurface> surface_;
    std::unique_ptr<eng::GLESRenderBackend> backend_;
    std::vector<eng::RefPtr<eng::Texture2D>> textures_;
    int width_ = 0;
    int height_ = 0;
};
