// GLESRenderBackend: draws a RenderFrame with OpenGL ES 2.0 into the current context's
// default framebuffer. One glDrawElements per triangle batch; textures are uploaded on
// first use (and again when their version changes) and deleted when the engine drops them.
// Every GL call of the engine lives in this folder.
//
// Colours are premultiplied everywhere (textures, vertex colours, the normal blend is
// One / OneMinusSrcAlpha); the backend only maps the batch's blend factors.
// Clipping uses one stencil bit per nesting level, so nesting is as deep as the stencil
// buffer has bits (8 with the game's context attributes); deeper clips draw unclipped.
// A software rasteriser pays for every pixel of every layer, so a frame starts at its last
// quad that hides the whole design rectangle under opaque texels (a full-screen background
// drawn over the layers before it): what lies under it is not drawn.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/backends/gles/GLESProgram.h"
#include "engine/base/Geometry.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTypes.h"
#include "engine/sprites/Texture2D.h"

namespace eng {

struct DrawBatch;

class GLESRenderBackend : public RenderBackend {
public:
    GLESRenderBackend();
    // Deletes the GL objects; the context that init() ran in must still be current.
    ~GLESRenderBackend() override;
    GLESRenderBackend(const GLESRenderBackend&) = delete;
    GLESRenderBackend& operator=(const GLESRenderBackend&) = delete;

    // With the GL context current: builds the programs and buffers. False (one log line)
    // when a program does not build or the context cannot draw 32-bit indices.
    bool init();
    bool isReady() const { return ready_; }

    // The default framebuffer's size in pixels.
    void setSurfaceSize(int width, int height);
    int getSurfaceWidth() const { return surfaceWidth_; }
    int getSurfaceHeight() const { return surfaceHeight_; }
    // Where the frame's design rectangle lands, pixels from the surface's bottom-left.
    // An empty rectangle (the default) means the whole surface. Outside it stays black.
    void setViewport(const Rect& pixels);
    const Rect& getViewport() const { return viewport_; }

    void render(const RenderFrame& frame) override;
    void textureDestroyed(Texture2D* texture) override;
    void screenChanged() override;
    // Deletes them, and drops the pixels of cached ones never uploaded; one drawn again is
    // decoded and uploaded anew.
    void releaseTexturesOfScreensLeft() override;
    void releaseIdleTextures(unsigned int frames) override;

    // Reads the framebuffer as drawn so far (before the host swaps). x, y: the region's
    // bottom-left in pixels from the surface's bottom-left; rows come top row first,
    // RGBA8 as stored (premultiplied). False when the region leaves the surface.
    bool readPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) const;
    // The whole surface, top row first, alpha forced opaque: what a screenshot shows.
    bool captureFrame(int& width, int& height, std::vector<uint8_t>& rgba) const;

    // Figures of the last render(): glDrawElements calls, and frames drawn so far.
    unsigned int getLastDrawCalls() const { return lastDrawCalls_; }
    unsigned long long getFrames() const { return frames_; }
    size_t getUploadedTextureCount() const { return textures_.size(); }
    int getStencilBits() const { return stencilBits_; }

    // For custom commands that issue their own GL: the state the backend assumes is
    // re-applied before the next batch anyway; this forces it now.
    void invalidateState();

    // On by default; off draws every batch, also those a later opaque quad hides (the
    // pictures are the same either way).
    void setHiddenLayerCulling(bool enabled) { cullHidden_ = enabled; }

private:
    struct UploadedTexture {
        GLuint name = 0;
        uint32_t version = 0;
        bool opaque = false;  // every texel of the last whole upload has alpha 255 (not after uploads in parts)
        unsigned long long lastDrawn = 0;  // frames_ of the last frame that drew it
    };
    // Where a frame's drawing starts: the last quad, before any stencil or custom marker,
    // that covers the design rectangle with opaque pixels.
    struct Cover {
        size_t batch = 0;
        uint32_t indexOffset = 0;  // the quad's first index, counted from the batch's indexStart
        bool found = false;
    };

    // Decodes together the released textures the frame draws from batch `first` on
    // (textureFor would one by one).
    void reloadTexturesOf(const RenderFrame& frame, size_t first);
    GLuint textureFor(Texture2D* texture);
    // width × height: the design rectangle.
    Cover findCover(const RenderFrame& frame, float width, float height);
    // Every pixel the quad covers comes out opaque: vertex alpha 255 and, when textured, a
    // texture whose every texel is opaque.
    bool isOpaqueQuad(const DrawBatch& batch, const Vertex* const quad[4]);
    // The batch from the cover quad on.
    void drawFromCover(const RenderFrame& frame, const DrawBatch& batch, uint32_t indexOffset);
    // On the bound texture.
    void applyTexParameters(const Texture2D::TexParams& params);
    // A program of programs_: a ShaderKind, or kTextureOnly.
    void useProgram(int index, float alphaThreshold);
    void applyBlend(const BlendFunc& blend);
    void bindTexture(GLuint name);
    void bindVertexLayout();
    void drawBatch(const RenderFrame& frame, const DrawBatch& batch);
    void beginStencil(const DrawBatch& batch);
    void beginStencilContent();
    void endStencil();
    // GL stencil state for the innermost open clip.
    void applyClipState();
    void closeAllClips();

    bool ready_ = false;
    // After the shader kinds' programs: the texture alone, for batches whose vertex colours
    // are all opaque white (the same pixels as multiplying by white, a multiply less per pixel).
    static constexpr int kTextureOnly = static_cast<int>(ShaderKind::Count);
    GLESProgram programs_[kTextureOnly + 1];
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLuint whiteTexture_ = 0;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    Rect viewport_;
    int stencilBits_ = 0;
    float projection_[4] = {1.0f, 1.0f, 0.0f, 0.0f};

    std::unordered_map<Texture2D*, UploadedTexture> textures_;
    unsigned long long screenStart_ = 0;  // frames_ when the current screen began
    // Deletes the uploads that can reload from their files and were last drawn before `frame`.
    void releaseUploadsDrawnBefore(unsigned long long frame);

    // Cached state; invalid values force the next apply.
    int currentProgram_ = -1;
    float currentThreshold_ = -1.0f;
    GLuint currentTexture_ = ~0u;
    bool blendKnown_ = false;
    BlendFunc currentBlend_;
    bool layoutBound_ = false;

    // One open clip. Without a bit (too deep) its stencil is not drawn and its content is
    // clipped only by the clips around it.
    struct Clip {
        bool hasBit = false;
        bool inverted = false;
        bool writing = true;  // between StencilBegin and StencilContent
        float alphaThreshold = 1.0f;
    };
    std::vector<Clip> clips_;
    int usedStencilBits_ = 0;
    bool warnedDepth_ = false;
    bool cullHidden_ = true;

    unsigned int drawCalls_ = 0;
    unsigned int lastDrawCalls_ = 0;
    unsigned long long frames_ = 0;
};

}  // namespace eng
