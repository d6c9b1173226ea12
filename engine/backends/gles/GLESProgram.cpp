/*
 * Builds one GL program from a vertex and a fragment source and owns it until destruction. build()
 * compiles both shaders, links them and only then swaps the result in, so a failed call leaves the
 * previous program and its uniform locations usable, with the reason in error_. These calls, the
 * destructor included, need the GL context to be current.
 */
#include "engine/backends/gles/GLESProgram.h"

#include <vector>

namespace eng {

GLESProgram::~GLESProgram() {
    if (program_) glDeleteProgram(program_);
}

GLuint GLESProgram::compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so an empty log still reads as a C string.
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error_ = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
    glDeleteShader(shader);
    return 0;
}

bool GLESProgram::build(const char* vertexSource, const char* fragmentSource) {
    error_.clear();
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute slots take effect at link time, so they are bound before glLinkProgram; one vertex
    // layout then fits every program.
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kColor, "a_color");
    glBindAttribLocation(program, kTexCoord, "a_texCoord");
    glLinkProgram(program);
    // The program keeps the compiled code; the shader objects can go now.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error_ = std::string("link: ") + log.data();
        glDeleteProgram(program);
        return false;
    }
    // Reached only after a good link: the old program goes, and the locations are asked for anew
    // because they belong to the new one.
    if (program_) glDeleteProgram(program_);
    program_ = program;
    projection_ = glGetUniformLocation(program, "u_projection");
    texture_ = glGetUniformLocation(program, "u_texture");
    alphaThreshold_ = glGetUniformLocation(program, "u_alphaThreshold");
    return true;
}

}  // namespace eng
