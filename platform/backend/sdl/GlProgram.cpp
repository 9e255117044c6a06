#include "platform/backend/sdl/GlProgram.h"

#include "platform/core/Log.h"

namespace platform::sdl {
namespace {

// The driver's info log as the message: the line and column of a shader's mistake are what one needs to fix it.
std::string ProgramFailure(std::string_view name, const char* what, const char* infoLog) {
    std::string message(name);
    message += ' ';
    message += what;
    message += ": ";
    message += infoLog;
    Log::Error(message);
    return message;
}

GLuint ProgramStage(std::string_view name, GLenum stage, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != 0) return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    const char* what =
        stage == GL_VERTEX_SHADER ? "vertex shader does not compile" : "fragment shader does not compile";
    error = ProgramFailure(name, what, log);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GLuint LinkGlProgram(std::string_view name, const char* vertexSource, const char* fragmentSource,
                     std::string& error) {
    const GLuint vertex = ProgramStage(name, GL_VERTEX_SHADER, vertexSource, error);
    if (vertex == 0) return 0;
    const GLuint fragment = ProgramStage(name, GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps what it linked; the stages are not needed past this point either way. Detached first: a
    // stage still attached lives on (with the compiler's whole tree of it) as long as the program does.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = ProgramFailure(name, "program does not link", log);
        glDeleteProgram(program);
        program = 0;
    }
    return program;
}

}  // namespace platform::sdl
