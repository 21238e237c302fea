// Linux has no Direct3D: OpenGL comes first and Direct3D refuses.

#include "fork/drovik/internal/uigraphics/uigraphics.hpp"

namespace drovik::uigraphics {

hw::Result<std::shared_ptr<LoopDriver>> newDirectXDriver() {
    return hw::Fail(hw::Error("ui: DirectX is not available on this platform"));
}

bool directXPreferred() { return false; }

}  // namespace drovik::uigraphics
