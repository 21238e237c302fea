#include <SDL2/SDL_video.h>

#include <string>

#include "fork/drovik/internal/graphicsdriver/opengl/gl/gl.hpp"

namespace drovik::gl {

// On Linux the window layer loaded the GL library when it made the context.
hw::Result<std::uintptr_t> getProcAddress(std::string_view name) {
    std::string c(name);
    return reinterpret_cast<std::uintptr_t>(SDL_GL_GetProcAddress(c.c_str()));
}

}  // namespace drovik::gl
