// GLESProgram: one linked GLSL ES 1.00 program with the attribute layout every program of
// the backend shares (position, colour, texture coordinate) and its few uniforms.
#pragma once

#include <string>

#include <GLES2/gl2.h>

namespace eng {

class GLESProgram {
public:
    enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2 };

    GLESProgram() = default;
    ~GLESProgram();
    GLESProgram(const GLESProgram&) = delete;
    GLESProgram& operator=(const GLESProgram&) = delete;

    // Compiles and links; false with error() set (the compiler's log) on failure.
    bool build(const char* vertexSource, const char* fragmentSource);
    const std::string& error() const { return error_; }
    GLuint id() const { return program_; }

    // -1 when the program has no such uniform.
    GLint projectionLocation() const { return projection_; }
    GLint textureLocation() const { return texture_; }
    GLint alphaThresholdLocation() const { return alphaThreshold_; }

private:
    GLuint compile(GLenum type, const char* source);

    GLuint program_ = 0;
    GLint projection_ = -1;
    GLint texture_ = -1;
    GLint alphaThreshold_ = -1;
    std::string error_;
};

}  // namespace eng
