// The Direct3D loop driver of the Windows build.

#include "fork/drovik/internal/graphicsdriver/directx/directx.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"
#include "fork/drovik/internal/winsys/platform_win32.hpp"
#include "fork/drovik/internal/winsys/winsys.hpp"

namespace drovik::uigraphics {
namespace {

class directXDriver final : public deviceLoopDriver, public ui::NativeWindowUser, public ui::GPUTimer {
public:
    explicit directXDriver(std::unique_ptr<gd::Graphics> gp) : deviceLoopDriver(gp.get()), g(std::move(gp)) {}

    void SetWindow(void* handle) override {
        if (auto* s = dynamic_cast<gd::WindowSetter*>(g.get()); s != nullptr && handle != nullptr) s->SetWindow(handle);
    }
    double GPUFrameTime() override {
        auto* t = dynamic_cast<gd::GPUTimer*>(g.get());
        return t != nullptr ? t->GPUFrameTime() : 0;
    }

private:
    std::unique_ptr<gd::Graphics> g;
};

}  // namespace

hw::Result<std::shared_ptr<LoopDriver>> newDirectXDriver() {
    auto g = directx::NewGraphics();
    if (!g) return hw::Fail(g.error());
    // The window gets no GL context: Direct3D presents through DXGI.
    if (auto r = winsys::WindowHint(winsys::ClientAPI, winsys::NoAPI); !r) return hw::Fail(r.error());
    auto d = std::make_shared<directXDriver>(std::move(*g));
    ui::SetGraphicsDriver(d->Device());
    return std::shared_ptr<LoopDriver>(d);
}

// Direct3D first from Windows 10 on; older systems try OpenGL first.
bool directXPreferred() { return winsys::win32::IsWindows10OrGreater(); }

}  // namespace drovik::uigraphics
