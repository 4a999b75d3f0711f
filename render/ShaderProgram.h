#pragma once

#include "render/GL.h"

#include <string>

namespace render {

// A linked vertex + fragment program. Compile errors are logged and leave it invalid.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram();

    bool Build(const char* vertexSource, const char* fragmentSource);
    bool valid() const { return program_ != 0; }
    GLuint id() const { return program_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    void Use() const { glUseProgram(program_); }

private:
    GLuint program_ = 0;
};

}  // namespace render
