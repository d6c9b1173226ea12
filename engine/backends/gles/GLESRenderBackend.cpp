/*
 * Draws a finished RenderFrame with OpenGL ES: init() builds the programs, buffers and a white
 * fallback texture, then each render() uploads the frame's vertices and indices and walks its
 * batches in order. Before drawing it looks for an opaque quad that fills the design rectangle and
 * skips what lies beneath it. Textures go up on first use through textureFor(), which also stamps
 * them with the frame counter that the release methods compare against. Cached GL state saves
 * repeated calls and is forgotten at each frame start and after custom drawing. Clips nest on a
 * stack.
 */
#include "engine/backends/gles/GLESRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"

namespace eng {

namespace {

// The projection is a scale (xy) and an offset (zw) rather than a matrix, which is enough for
// flat, axis-aligned mapping; render() computes the four numbers.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kColorFragment = R"(
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

const char* const kTextureFragment = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Drops the multiplication by v_color. drawBatch() picks it only when every vertex is opaque
// white, where that product would equal the texel anyway.
const char* const kTextureOnlyFragment = R"(
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// Fragments at or below the threshold write nothing, not even the stencil.
const char* const kAlphaTestFragment = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform lowp float u_alphaThreshold;
void main() {
    lowp vec4 color = texture2D(u_texture, v_texCoord) * v_color;
    if (color.a <= u_alphaThreshold) discard;
    gl_FragColor = color;
}
)";

GLenum toGL(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SrcColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    }
    // Reached only by a value outside the enumerators.
    return GL_ONE;
}

GLint toGL(Texture2D::Filter filter) { return filter == Texture2D::Filter::Nearest ? GL_NEAREST : GL_LINEAR; }

GLint toGL(Texture2D::Wrap wrap) { return wrap == Texture2D::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

// Matches whole names in the space-separated list. A hit inside a longer name fails because the
// character before or after it is not a space or an end of the string, and the search goes on one
// character further. Needs a current context; without a list the answer is false.
bool hasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name)) {
        const bool startOk = p == all || p[-1] == ' ';
        const bool endOk = p[length] == '\0' || p[length] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

// Every vertex the batch draws is opaque white.
bool isAllWhite(const RenderFrame& frame, const DrawBatch& batch) {
    // Widened to size_t so that a large start plus count cannot wrap in 32 bits. A batch that
    // points outside the frame counts as not white and keeps its ordinary program.
    if (static_cast<size_t>(batch.indexStart) + batch.indexCount > frame.indices.size()) return false;
    const uint32_t* index = frame.indices.data() + batch.indexStart;
    for (uint32_t i = 0; i < batch.indexCount; ++i) {
        if (index[i] >= frame.vertices.size()) return false;
        const Color4B& c = frame.vertices[index[i]].color;
        // The AND of the four channels is 255 only if each one is 255: 255, 255, 254, 255 gives
        // 254.
        if ((c.r & c.g & c.b & c.a) != 255) return false;
    }
    return true;
}

// The blends whose result is the source pixel wherever the source is opaque.
bool opaqueSourceHides(const BlendFunc& blend) {
    // With source alpha 1 the factor One or SrcAlpha is 1 and OneMinusSrcAlpha is 0, so the result
    // is source * 1 + destination * 0.
    return blend == BlendFunc::disable() ||
           ((blend.src == BlendFactor::One || blend.src == BlendFactor::SrcAlpha) &&
            blend.dst == BlendFactor::OneMinusSrcAlpha);
}

// The convex quadrilateral p[0..3] (either winding) holds the rectangle (0,0)-(w,h).
bool containsRect(const Vec2 (&p)[4], float w, float h) {
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& v : p) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // Nearly every quad fails here; NaN fails every comparison.
    if (!(minX <= 0.0f && minY <= 0.0f && maxX >= w && maxY >= h)) return false;
    // The bounding box alone would let a rotated quad through. For a 10 x 10 rectangle the diamond
    // (5,-4) (14,5) (5,14) (-4,5) has a box from -4 to 14, yet its first edge gives 9 * 4 - 9 * 5
    // = -9 for the corner (10,0) against a positive winding, so the answer is false.
    const Vec2 corners[4] = {Vec2(0.0f, 0.0f), Vec2(w, 0.0f), Vec2(0.0f, h), Vec2(w, h)};
    float winding = 0.0f;
    for (int e = 0; e < 4; ++e) {
        const Vec2& from = p[e];
        const Vec2& to = p[(e + 1) % 4];
        const Vec2& next = p[(e + 2) % 4];
        const float ex = to.x - from.x, ey = to.y - from.y;
        // Convex: every corner turns the same way.
        const float turn = ex * (next.y - to.y) - ey * (next.x - to.x);
        // Zero means a collapsed or straight corner, and NaN fails both comparisons; either way
        // the quad is refused.
        if (!(turn > 0.0f || turn < 0.0f)) return false;
        if (winding == 0.0f) winding = turn > 0.0f ? 1.0f : -1.0f;
        if ((turn > 0.0f) != (winding > 0.0f)) return false;
        // Each corner must lie on the inner side of the edge. Multiplying by the winding makes one
        // test serve both directions, and a corner exactly on the edge gives 0 and counts as
        // inside.
        for (const Vec2& c : corners)
            if (!((ex * (c.y - from.y) - ey * (c.x - from.x)) * winding >= 0.0f)) return false;
    }
    return true;
}

// Every texel has alpha 255. Read two texels at a time; most textures show a see-through
// texel within their first rows, so few are read to the end.
bool isWhollyOpaque(const uint8_t* rgba, size_t texels) {
    // Built from bytes in memory order, not as an integer constant, so the mask hits the alpha
    // bytes on either endianness.
    static const uint8_t kAlphaBytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
    uint64_t alphas = 0;
    std::memcpy(&alphas, kAlphaBytes, sizeof alphas);
    size_t i = 0;
    for (; i + 2 <= texels; i += 2) {
        uint64_t pair;
        // Copied through memcpy because the pixel pointer need not be aligned for a 64-bit read.
        std::memcpy(&pair, rgba + i * 4, sizeof pair);
        if ((pair & alphas) != alphas) return false;
    }
    // An odd count leaves one texel over: with 5 texels the loop ends at i = 4 and byte 19 is the
    // last alpha. With none left, i equals texels.
    return i == texels || rgba[i * 4 + 3] == 255;
}

}  // namespace

// The GL objects are made in init(), so constructing the backend needs no context.
GLESRenderBackend::GLESRenderBackend() = default;

GLESRenderBackend::~GLESRenderBackend() {
    // Textures outliving us must not report to a dead backend.
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        if (renderer->getBackend() == this) renderer->setBackend(nullptr);
    }
    // Without a completed init() there are no textures or buffers to delete here. The programs are
    // deleted by their own destructors after this body, so the context must stay current until
    // then.
    if (!ready_) return;
    for (auto& entry : textures_) glDeleteTextures(1, &entry.second.name);
    textures_.clear();
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
}

// May be called again after success, when it does nothing. ready_ is set only at the end, so after
// a failure render() and readPixels() stay inactive.
bool GLESRenderBackend::init() {
    if (ready_) return true;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        logTagged("GLES", "no current GL context");
        return false;
    }
    // The renderer's indices are 32-bit: core in ES 3, an extension in ES 2.
    const bool es3 = std::strncmp(version, "OpenGL ES ", 10) == 0 && version[10] >= '3';
    // "OpenGL ES 3.0" has '3' at index 10 and passes at once; "OpenGL ES 2.0" has to offer the
    // extension.
    if (!es3 && !hasExtension("GL_OES_element_index_uint")) {
        logTagged("GLES", "context '%s' cannot draw 32-bit indices", version);
        return false;
    }
    // The order matters: drawBatch() turns the ShaderKind value straight into an index into
    // programs_, so each fragment must sit at the position of its kind, with the texture-only one
    // last.
    const char* fragments[] = {kColorFragment, kTextureFragment, kAlphaTestFragment, kTextureOnlyFragment};
    static_assert(sizeof(fragments) / sizeof(fragments[0]) == static_cast<size_t>(kTextureOnly + 1),
                  "one fragment shader per shader kind, then the texture alone");
    for (int i = 0; i <= kTextureOnly; ++i) {
        if (!programs_[i].build(kVertexShader, fragments[i])) {
            logTagged("GLES", "shader program %d: %s", i, programs_[i].error().c_str());
            return false;
        }
        // A uniform can only be set on the program in use, so each one is selected before its
        // sampler is pointed at texture unit 0.
        glUseProgram(programs_[i].id());
        if (programs_[i].textureLocation() >= 0) glUniform1i(programs_[i].textureLocation(), 0);
    }
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    // Stands in for a missing texture, so every textured program always samples something.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // Capped at 8 levels because beginStencil() clears inverted levels with 0xff, which holds just
    // eight bits.
    stencilBits_ = std::min(8, static_cast<int>(stencilBits));
    if (stencilBits_ == 0) logTagged("GLES", "no stencil buffer: clipping nodes draw unclipped");
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A size set before init() is kept; otherwise the context's current viewport supplies it.
    if (surfaceWidth_ == 0) setSurfaceSize(viewport[2], viewport[3]);
    ready_ = true;
    // The calls above changed GL behind the cached state, so nothing cached may be believed.
    invalidateState();
    return true;
}

void GLESRenderBackend::setSurfaceSize(int width, int height) {
    // Negative sizes become 0. readPixels() then refuses every rectangle.
    surfaceWidth_ = std::max(0, width);
    surfaceHeight_ = std::max(0, height);
}

void GLESRenderBackend::setViewport(const Rect& pixels) { viewport_ = pixels; }

// Puts each cached item at a value no real request equals, so the next use sends it to GL again.
// Must run whenever code outside the caching methods may have changed the program, texture,
// blending or vertex layout; otherwise a needed call would be skipped.
void GLESRenderBackend::invalidateState() {
    currentProgram_ = -1;
    currentThreshold_ = -1.0f;
    currentTexture_ = ~0u;
    blendKnown_ = false;
    layoutBound_ = false;
}

void GLESRenderBackend::textureDestroyed(Texture2D* texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    // Deleting a bound texture unbinds it, and GL may hand the same name out again. A stale cached
    // name would make bindTexture() skip the bind for the new owner.
    if (currentTexture_ == it->second.name) currentTexture_ = ~0u;
    glDeleteTextures(1, &it->second.name);
    textures_.erase(it);
}

// Marks the next frame to be drawn as the first of the new screen. After 120 frames screenStart_
// is 120: a texture last drawn in frame 119 belongs to a screen left, one drawn in frame 120 to
// the new one.
void GLESRenderBackend::screenChanged() { screenStart_ = frames_; }

// Gives back uploads whose last use is older than the given frame, but only for textures that can
// reload their pixels; the others could not be uploaded again. The map's keys are plain pointers
// dereferenced here, so textureDestroyed() must be called before a texture dies.
void GLESRenderBackend::releaseUploadsDrawnBefore(unsigned long long frame) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.lastDrawn < frame && it->first->canReloadPixelData()) {
            if (currentTexture_ == it->second.name) currentTexture_ = ~0u;
            glDeleteTextures(1, &it->second.name);
            // erase() returns the next entry, so the iterator moves on only in the other branch.
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GLESRenderBackend::releaseIdleTextures(unsigned int frames) {
    // The comparison keeps the unsigned subtraction from wrapping early in the run. With frames_
    // at 1000 and frames at 300, uploads last drawn before frame 700 go.
    if (frames_ > frames) releaseUploadsDrawnBefore(frames_ - frames);
}

void GLESRenderBackend::releaseTexturesOfScreensLeft() {
    releaseUploadsDrawnBefore(screenStart_);
    // Sheets decoded ahead for another screen would hold a second screenful of pixels.
    TextureCache::getInstance()->forEachTexture([this](Texture2D* texture) {
        if (texture->canReloadPixelData() && !textures_.count(texture)) texture->releasePixelData();
    });
}

// Collects the textures this frame needs that have neither an upload nor pixels in memory, each
// once, and reloads them in one call before drawing starts. Batches before `first` are hidden and
// are not worth loading for. Any that still lack pixels afterwards are tried singly by
// textureFor().
void GLESRenderBackend::reloadTexturesOf(const RenderFrame& frame, size_t first) {
    std::vector<Texture2D*> released;
    for (size_t b = first; b < frame.batches.size(); ++b) {
        const DrawBatch& batch = frame.batches[b];
        Texture2D* texture = batch.texture;
        if (!texture || batch.kind != DrawBatch::Kind::Triangles || textures_.count(texture) ||
            !texture->getPixelData().empty() || !texture->canReloadPixelData() ||
            std::find(released.begin(), released.end(), texture) != released.end())
            continue;
        released.push_back(texture);
    }
    // A screen coming back wants several sheets in its first frame.
    if (!released.empty()) TextureCache::getInstance()->reloadPixelData(released);
}

// Returns the GL name to draw with, uploading first when the texture is new or its version has
// moved on. Each use stamps lastDrawn, which protects the upload from the release methods. May
// change the GL_TEXTURE_2D binding, and records that in currentTexture_.
GLuint GLESRenderBackend::textureFor(Texture2D* texture) {
    if (!texture) return whiteTexture_;
    auto it = textures_.find(texture);
    if (it != textures_.end() && it->second.version == texture->getVersion()) {
        it->second.lastDrawn = frames_;
        return it->second.name;
    }
    // A texture let go of with its screen comes back from its file.
    if (it == textures_.end()) texture->reloadPixelData();
    const std::vector<uint8_t>& pixels = texture->getPixelData();
    const size_t needed = static_cast<size_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * 4;
    // Too short a pixel buffer must not reach GL, which would read past its end. A 256 x 128
    // texture needs 131072 bytes.
    const bool upload = needed != 0 && pixels.size() >= needed;
    int firstRow = 0, endRow = 0;
    const bool changedRows = texture->takeChangedRows(firstRow, endRow);
    if (it != textures_.end() && upload && texture->keepsPixelData() && changedRows) {
        // A page written in parts: only its changed rows (whole rows, as ES 2 has no row length).
        glBindTexture(GL_TEXTURE_2D, it->second.name);
        currentTexture_ = it->second.name;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The source starts at the first changed row: at 256 pixels wide, rows 10 up to 14 begin
        // at byte 10240 and send 4 rows.
        const size_t rowBytes = static_cast<size_t>(texture->getPixelsWide()) * 4;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, texture->getPixelsWide(), endRow - firstRow, GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels.data() + firstRow * rowBytes);
        applyTexParameters(texture->getTexParameters());
        it->second.version = texture->getVersion();
        // The new rows may have brought see-through texels and the page is not scanned again.
        // Claiming opacity wrongly would hide batches that should be seen; false only costs a
        // missed saving.
        it->second.opaque = false;
        it->second.lastDrawn = frames_;
        return it->second.name;
    }
    if (!upload && it == textures_.end()) {
        // Nothing to upload (pixels released before first use): draw it white, once noted.
        logTagged("GLES", "texture '%s' has no pixels to upload", texture->getPath().c_str());
        return whiteTexture_;
    }
    // Covers both a first upload and a full replacement. An existing upload whose pixels are gone
    // also gets here: it keeps its texels and takes only the new parameters and version.
    UploadedTexture& entry = textures_[texture];
    if (!entry.name) glGenTextures(1, &entry.name);
    glBindTexture(GL_TEXTURE_2D, entry.name);
    currentTexture_ = entry.name;
    if (upload) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->getPixelsWide(), texture->getPixelsHigh(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        entry.opaque = isWhollyOpaque(pixels.data(), needed / 4);
        // GL holds its own copy now; a second one in the texture would double a sheet's memory.
        texture->releasePixelData();
    }
    applyTexParameters(texture->getTexParameters());
    entry.version = texture->getVersion();
    entry.lastDrawn = frames_;
    return entry.name;
}

// Acts on whichever texture is bound to GL_TEXTURE_2D, so textureFor() binds first.
void GLESRenderBackend::applyTexParameters(const Texture2D::TexParams& params) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, toGL(params.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, toGL(params.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, toGL(params.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, toGL(params.wrapT));
}

void GLESRenderBackend::useProgram(int index, float alphaThreshold) {
    const GLESProgram& program = programs_[index];
    if (currentProgram_ != index) {
        glUseProgram(program.id());
        // Each program holds its own uniform values, so the projection is sent at every switch.
        // render() invalidates the state at the start, which is how a changed projection reaches
        // programs used in the frame before.
        glUniform4fv(program.projectionLocation(), 1, projection_);
        currentProgram_ = index;
        // The cached threshold described the previous program; -1 forces the next one to be sent.
        currentThreshold_ = -1.0f;
    }
    if (program.alphaThresholdLocation() >= 0 && currentThreshold_ != alphaThreshold) {
        glUniform1f(program.alphaThresholdLocation(), alphaThreshold);
        currentThreshold_ = alphaThreshold;
    }
}

void GLESRenderBackend::applyBlend(const BlendFunc& blend) {
    // currentBlend_ means something only while blendKnown_ is set, since invalidateState() leaves
    // the old value in place.
    if (blendKnown_ && currentBlend_ == blend) return;
    if (blend == BlendFunc::disable()) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(toGL(blend.src), toGL(blend.dst));
    }
    currentBlend_ = blend;
    blendKnown_ = true;
}

// When textureFor() has just bound the same name, the cache already matches and no call is made.
void GLESRenderBackend::bindTexture(GLuint name) {
    if (currentTexture_ == name) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    currentTexture_ = name;
}

void GLESRenderBackend::bindVertexLayout() {
    // The attribute pointers refer to the buffer objects, not their contents, so one setup serves
    // all batches until the state is invalidated.
    if (layoutBound_) return;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(GLESProgram::kPosition);
    glEnableVertexAttribArray(GLESProgram::kColor);
    glEnableVertexAttribArray(GLESProgram::kTexCoord);
    glVertexAttribPointer(GLESProgram::kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    // Colour bytes are normalised: 0 to 255 arrives in the shader as 0.0 to 1.0.
    glVertexAttribPointer(GLESProgram::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(GLESProgram::kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    layoutBound_ = true;
}

// Draws one run of triangles from the uploaded index buffer. While a clip's shape is being
// written, the same path draws into the stencil, with the alpha test replacing the batch's own
// shader if the clip has a threshold below 1.
void GLESRenderBackend::drawBatch(const RenderFrame& frame, const DrawBatch& batch) {
    if (batch.indexCount == 0) return;
    ShaderKind shader = batch.shader;
    float threshold = 0.0f;
    if (!clips_.empty() && clips_.back().writing) {
        if (!clips_.back().hasBit) return;  // a clip too deep for the stencil: its shape stays unseen
        // A stencil with a threshold keeps only the fragments above it.
        if (clips_.back().alphaThreshold < 1.0f) {
            shader = ShaderKind::PositionTextureColorAlphaTest;
            threshold = clips_.back().alphaThreshold;
        }
    }
    int program = static_cast<int>(shader);
    // Looks at the shader after the clip's choice, so a shape that needs the alpha test keeps it
    // even when all white.
    if (shader == ShaderKind::PositionTextureColor && isAllWhite(frame, batch)) program = kTextureOnly;
    useProgram(program, threshold);
    if (shader != ShaderKind::PositionColor) bindTexture(textureFor(batch.texture));
    applyBlend(batch.blend);
    bindVertexLayout();
    // With an index buffer bound, the last argument is a byte offset: indexStart 6 becomes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.indexStart) * sizeof(uint32_t)));
    ++drawCalls_;
}

// Derives the colour mask and stencil settings from the clip stack alone, so it can be called
// after any change to the stack and after custom drawing. Levels without a bit are left out of the
// count, and content inside them is limited only by the clips around them.
void GLESRenderBackend::applyClipState() {
    int bits = 0;
    for (const Clip& clip : clips_)
        if (clip.hasBit) ++bits;
    const Clip* top = clips_.empty() ? nullptr : &clips_.back();
    if (top && top->writing && top->hasBit) {
        // Writing this level's bit: no colour, every fragment (that survives the alpha
        // test) sets the bit, or clears it for an inverted clip.
        const GLuint bit = 1u << (bits - 1);
        glEnable(GL_STENCIL_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilMask(bit);
        // GL_NEVER makes every fragment fail, so the first stencil operation runs each time and
        // writes the bit; the mask keeps outer levels' bits as they are.
        glStencilFunc(GL_NEVER, static_cast<GLint>(bit), bit);
        glStencilOp(top->inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
        return;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0);
    if (bits == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    // Content: inside every open clip, i.e. all bits up to this level set.
    const GLuint mask = (1u << bits) - 1u;
    glEnable(GL_STENCIL_TEST);
    // Two open clips give the mask (1 << 2) - 1 = 3, and a pixel is drawn only where both bits are
    // set.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(mask), mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLESRenderBackend::beginStencil(const DrawBatch& batch) {
    Clip clip;
    clip.inverted = batch.inverted;
    clip.alphaThreshold = batch.alphaThreshold;
    // Bits are handed out from the lowest up. Once they run out, deeper levels get none, so the
    // levels with a bit are always the outermost ones.
    clip.hasBit = usedStencilBits_ < stencilBits_;
    if (!clip.hasBit && !warnedDepth_) {
        logTagged("GLES", "clipping nested deeper than %d levels draws unclipped", stencilBits_);
        warnedDepth_ = true;
    }
    if (clip.hasBit) {
        // Start this level's bit as "outside" (or "inside" when inverted) everywhere.
        const GLuint bit = 1u << usedStencilBits_;
        ++usedStencilBits_;
        // glClear honours the stencil mask, so only this level's bit changes even with 0xff as the
        // clear value. Enclosing clips keep their shapes.
        glStencilMask(bit);
        glClearStencil(clip.inverted ? 0xff : 0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    clips_.push_back(clip);
    applyClipState();
}

void GLESRenderBackend::beginStencilContent() {
    // A content or end marker without an open clip is ignored.
    if (clips_.empty()) return;
    clips_.back().writing = false;
    applyClipState();
}

void GLESRenderBackend::endStencil() {
    if (clips_.empty()) return;
    // Only a level that took a bit gives one back; this keeps usedStencilBits_ equal to the number
    // of open levels holding a bit.
    if (clips_.back().hasBit) --usedStencilBits_;
    clips_.pop_back();
    applyClipState();
}

void GLESRenderBackend::closeAllClips() {
    clips_.clear();
    usedStencilBits_ = 0;
    applyClipState();
}

// Tells whether the quad hides what is below it, given a blend that opaqueSourceHides() accepts:
// all four corners have alpha 255 and the texture, if used, has no see-through texel.
bool GLESRenderBackend::isOpaqueQuad(const DrawBatch& batch, const Vertex* const quad[4]) {
    for (int i = 0; i < 4; ++i)
        if (quad[i]->color.a != 255) return false;
    if (batch.shader == ShaderKind::PositionColor) return true;
    // Opacity is read from the pixels as they go up, so the texture goes up now if it has not.
    const GLuint name = textureFor(batch.texture);
    auto it = textures_.find(batch.texture);
    // No entry means textureFor() fell back to the white texture, which is opaque.
    if (it == textures_.end()) return name == whiteTexture_;
    return it->second.opaque;
}

// Finds the last quad that hides the whole design rectangle. Later matches overwrite earlier ones,
// so the most work is skipped. The search stops at the first batch that is not plain triangles,
// which means that the batches skipped by render() never include a clip marker or a custom
// command.
GLESRenderBackend::Cover GLESRenderBackend::findCover(const RenderFrame& frame, float width, float height) {
    Cover cover;
    if (!cullHidden_) return cover;
    const size_t vertexCount = frame.vertices.size();
    for (size_t b = 0; b < frame.batches.size(); ++b) {
        const DrawBatch& batch = frame.batches[b];
        // Clips and custom drawing keep what comes before them.
        if (batch.kind != DrawBatch::Kind::Triangles) break;
        if (batch.shader == ShaderKind::PositionTextureColorAlphaTest || !opaqueSourceHides(batch.blend)) continue;
        if (static_cast<size_t>(batch.indexStart) + batch.indexCount > frame.indices.size()) break;
        const uint32_t* index = frame.indices.data() + batch.indexStart;
        // Two triangles sharing an edge, the way quads are laid out: a b c, c b d.
        for (uint32_t i = 0; i + 6 <= batch.indexCount; i += 3) {
            // The indices 0 1 2 2 1 3 match: a = 0, b = 1, c = 2, d = 3.
            if (index[i + 3] != index[i + 2] || index[i + 4] != index[i + 1]) continue;
            const uint32_t a = index[i], bb = index[i + 1], c = index[i + 2], d = index[i + 5];
            if (a >= vertexCount || bb >= vertexCount || c >= vertexCount || d >= vertexCount) continue;
            const Vertex* quad[4] = {&frame.vertices[a], &frame.vertices[bb], &frame.vertices[c], &frame.vertices[d]};
            // Corners in order around the edge, a b d c, as containsRect() expects; a b c d would
            // cross over itself.
            const Vec2 outline[4] = {quad[0]->position, quad[1]->position, quad[3]->position, quad[2]->position};
            if (!containsRect(outline, width, height) || !isOpaqueQuad(batch, quad)) continue;
            cover.batch = b;
            cover.indexOffset = i;
            cover.found = true;
        }
    }
    return cover;
}

void GLESRenderBackend::drawFromCover(const RenderFrame& frame, const DrawBatch& batch, uint32_t indexOffset) {
    // Works on a copy, as the frame is const. The triangles in front of the covering quad in its
    // own batch are hidden too and are left out.
    DrawBatch rest = batch;
    rest.indexStart += indexOffset;
    rest.indexCount -= indexOffset;
    drawBatch(frame, rest);
}

void GLESRenderBackend::render(const RenderFrame& frame) {
    if (!ready_) return;
    drawCalls_ = 0;
    invalidateState();
    clips_.clear();
    usedStencilBits_ = 0;

    Rect viewport = viewport_;
    // An empty viewport means the whole surface.
    if (viewport.size.width <= 0.0f || viewport.size.height <= 0.0f)
        viewport = Rect(0.0f, 0.0f, static_cast<float>(surfaceWidth_), static_cast<float>(surfaceHeight_));
    const GLint vx = static_cast<GLint>(std::lround(viewport.origin.x));
    const GLint vy = static_cast<GLint>(std::lround(viewport.origin.y));
    const GLsizei vw = static_cast<GLsizei>(std::lround(viewport.size.width));
    const GLsizei vh = static_cast<GLsizei>(std::lround(viewport.size.height));
    const bool coversSurface = vx <= 0 && vy <= 0 && vx + vw >= surfaceWidth_ && vy + vh >= surfaceHeight_;

    // The design rectangle (0,0)-(w,h) onto the viewport.
    float w = frame.designSize.width, h = frame.designSize.height;
    if (w <= 0.0f || h <= 0.0f) {
        w = viewport.size.width;
        h = viewport.size.height;
    }
    if (w > 0.0f && h > 0.0f) {
        // Maps x from 0..w to -1..1: with w = 480, 0 gives -1, 240 gives 0 and 480 gives 1. Height
        // works alike, with y = 0 at the bottom.
        projection_[0] = 2.0f / w;
        projection_[1] = 2.0f / h;
        projection_[2] = -1.0f;
        projection_[3] = -1.0f;
    }
    // Comes after the design size is settled and before clearing, which depends on the result. It
    // may upload textures.
    const Cover cover = findCover(frame, w, h);

    // Clear: bars black, the design rectangle in the frame's colour (unless a cover hides
    // it). Not the stencil: each clip clears its own bit as it opens, and a frame-wide
    // stencil clear costs a software rasteriser a pass over every pixel of the
    // depth-stencil buffer.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Color4F& c = frame.clearColor;
    if (!coversSurface) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!cover.found) {
            // glClear ignores the viewport; the scissor is what keeps the frame's colour out of
            // the bars.
            glEnable(GL_SCISSOR_TEST);
            glScissor(vx, vy, vw, vh);
            // The colour is multiplied by its alpha: red 1 at alpha 0.5 clears to 0.5, 0, 0, 0.5.
            glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
    } else {
        glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(vx, vy, vw, vh);

    // The whole frame goes up once; the batches then draw ranges of the index buffer.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.vertices.size() * sizeof(Vertex)),
                 frame.vertices.empty() ? nullptr : frame.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.indices.size() * sizeof(uint32_t)),
                 frame.indices.empty() ? nullptr : frame.indices.data(), GL_STREAM_DRAW);

    const size_t firstBatch = cover.found ? cover.batch : 0;
    reloadTexturesOf(frame, firstBatch);
    for (size_t b = firstBatch; b < frame.batches.size(); ++b) {
        const DrawBatch& batch = frame.batches[b];
        if (cover.found && b == cover.batch) {
            drawFromCover(frame, batch, cover.indexOffset);
            continue;
        }
        switch (batch.kind) {
            case DrawBatch::Kind::Triangles: drawBatch(frame, batch); break;
            case DrawBatch::Kind::StencilBegin: beginStencil(batch); break;
            case DrawBatch::Kind::StencilContent: beginStencilContent(); break;
            case DrawBatch::Kind::StencilEnd: endStencil(); break;
            case DrawBatch::Kind::Custom:
                // An index out of range or an empty function is passed over.
                if (batch.customIndex < frame.customCommands.size() && frame.customCommands[batch.customIndex]) {
                    frame.customCommands[batch.customIndex](*this);
                    // It may have drawn with GL itself.
                    invalidateState();
                    glViewport(vx, vy, vw, vh);
                    applyClipState();
                }
                break;
        }
    }
    // An unbalanced frame must not leave its clip on the next one.
    if (!clips_.empty()) closeAllClips();
    // Left off for the GL code that runs between frames, along with a full colour mask.
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    lastDrawCalls_ = drawCalls_;
    // This counter is the clock for lastDrawn and screenStart_, so it moves only once the frame's
    // textures are stamped.
    ++frames_;
}

// Reads a rectangle that must lie wholly within the surface; x and y count from the bottom left,
// while the rows come back top first. On refusal rgba is left as it was.
bool GLESRenderBackend::readPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) const {
    if (!ready_ || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > surfaceWidth_ ||
        y + height > surfaceHeight_)
        return false;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    // GL delivers the bottom row first. With a height of 3, output row 0 comes from source row 2
    // and row 2 from source row 0.
    for (int r = 0; r < height; ++r)
        std::memcpy(&rgba[static_cast<size_t>(r) * row], &bottomUp[static_cast<size_t>(height - 1 - r) * row], row);
    return true;
}

bool GLESRenderBackend::captureFrame(int& width, int& height, std::vector<uint8_t>& rgba) const {
    width = surfaceWidth_;
    height = surfaceHeight_;
    if (!readPixels(0, 0, width, height, rgba)) return false;
    // Blending can leave alpha below 255 in the surface, which would make the saved picture
    // see-through, so every fourth byte from index 3 is set to opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace eng
