#include "fork/drovik/internal/graphicsdriver/directx/api_win32.hpp"

namespace drovik::directx {

hw::Result<std::unique_ptr<gd::Graphics>> newGraphics12(bool, bool, std::uint32_t) {
    return hw::Fail(hw::Error("directx: Direct3D 12 is not available in this build"));
}

}  // namespace drovik::directx
