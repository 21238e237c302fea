// The Win32 platform half arrives with the Windows platform work; until then
// the port refuses to start there, so the engine fails cleanly at start-up.

#include "fork/drovik/internal/winsys/platform.hpp"
#include "internal/core/format.hpp"

namespace drovik::winsys::platform {
namespace {
hw::Error unavailable() {
    return hw::Errorf("winsys: the Win32 window system is not available in this build: %w", CodeError(PlatformError));
}
}  // namespace
hw::Result<void> init() { return hw::Fail(unavailable()); }
hw::Result<void> terminate() { return hw::Ok(); }
hw::Result<void> createWindow(Window*, const wndconfig&, const ctxconfig&, const fbconfig&) { return hw::Fail(unavailable()); }
hw::Result<void> destroyWindow(Window*) { return hw::Ok(); }
hw::Result<void> setTitle(Window*, std::string_view) { return hw::Fail(unavailable()); }
hw::Result<void> setIcon(Window*, const std::vector<Image>&) { return hw::Fail(unavailable()); }
hw::Result<std::pair<int, int>> getPos(const Window*) { return hw::Fail(unavailable()); }
hw::Result<void> setPos(Window*, int, int) { return hw::Fail(unavailable()); }
hw::Result<std::pair<int, int>> getSize(const Window*) { return hw::Fail(unavailable()); }
hw::Result<void> setSize(Window*, int, int) { return hw::Fail(unavailable()); }
hw::Result<void> setSizeLimits(Window*, int, int, int, int) { return hw::Fail(unavailable()); }
hw::Result<std::pair<int, int>> getFramebufferSize(const Window*) { return hw::Fail(unavailable()); }
hw::Result<void> iconify(Window*) { return hw::Fail(unavailable()); }
hw::Result<void> restore(Window*) { return hw::Fail(unavailable()); }
hw::Result<void> maximize(Window*) { return hw::Fail(unavailable()); }
hw::Result<void> show(Window*) { return hw::Fail(unavailable()); }
hw::Result<void> hide(Window*) { return hw::Fail(unavailable()); }
hw::Result<void> focus(Window*) { return hw::Fail(unavailable()); }
void requestAttention(Window*) {}
bool focused(const Window*) { return false; }
bool iconified(const Window*) { return false; }
bool visible(const Window*) { return false; }
bool maximized(const Window*) { return false; }
hw::Result<bool> hovered(const Window*) { return hw::Fail(unavailable()); }
hw::Result<void> setResizable(Window*, bool) { return hw::Fail(unavailable()); }
hw::Result<void> setDecorated(Window*, bool) { return hw::Fail(unavailable()); }
hw::Result<void> setFloating(Window*, bool) { return hw::Fail(unavailable()); }
hw::Result<void> setMousePassthrough(Window*, bool) { return hw::Fail(unavailable()); }
hw::Result<void> setMonitor(Window*, Monitor*, int, int, int, int, int refreshRate); hw::Result<void> pollEvents() { return hw::Fail(unavailable()); }
hw::Result<void> waitEvents() { return hw::Fail(unavailable()); }
hw::Result<void> postEmptyEvent(); hw::Result<std::pair<double, double>> getCursorPos(const Window*) { return hw::Fail(unavailable()); }
hw::Result<void> setCursorPos(Window*, double, double) { return hw::Fail(unavailable()); }
hw::Result<void> setCursorMode(Window*, int) { return hw::Fail(unavailable()); }
hw::Result<void> setRawMouseMotion(Window*, bool) { return hw::Fail(unavailable()); }
hw::Result<void> createStandardCursor(Cursor*, StandardCursor) { return hw::Fail(unavailable()); }
hw::Result<void> createCursor(Cursor*, const Image&, int, int) { return hw::Fail(unavailable()); }
hw::Result<void> destroyCursor(Cursor*) { return hw::Fail(unavailable()); }
hw::Result<void> setCursor(Window*, Cursor*) { return hw::Fail(unavailable()); }
std::string keyName(Key key); hw::Result<std::pair<int, int>> monitorPos(const Monitor*) { return {}; }
hw::Result<std::pair<float, float>> monitorContentScale(const Monitor*) { return hw::Fail(unavailable()); }
hw::Result<void> swapBuffers(Window*) { return hw::Fail(unavailable()); }
hw::Result<void> swapInterval(Window*, int) { return hw::Fail(unavailable()); }
void* getProcAddress(const char*) { return nullptr; }
hw::Result<void> setMonitor(Window*, Monitor*, int, int, int, int, int) { return hw::Fail(unavailable()); }
hw::Result<void> postEmptyEvent() { return hw::Ok(); }
std::string keyName(Key) { return ""; }
VidMode monitorVideoMode(const Monitor*) { return VidMode{}; }
hw::Result<void> makeContextCurrent(Window*) { return hw::Fail(unavailable()); }

}  // namespace drovik::winsys::platform
