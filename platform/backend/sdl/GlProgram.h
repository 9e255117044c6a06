// Builds a GL program from a vertex and a fragment stage, for the scene and the interface passes alike.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace platform::sdl {

// With the GL context current. The linked program, or 0 with `error` set to why not (the driver's info log,
// also written to the game's log under `name`); a failed build leaves no shader or program behind.
[[nodiscard]] GLuint LinkGlProgram(std::string_view name, const char* vertexSource, const char* fragmentSource,
                                   std::string& error);

}  // namespace platform::sdl
