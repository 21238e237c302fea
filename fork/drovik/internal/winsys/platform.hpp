#pragma once

// What the portable half of the port asks of its platform half. One
// implementation per platform file (platform_sdl.cpp, platform_win32.cpp).

#include "fork/drovik/internal/winsys/winsys.hpp"

namespace drovik::winsys {
// The scancode and key tables, which each platform's init builds.
void createKeyTables();
}  // namespace drovik::winsys

namespace drovik::winsys::platform {

hw::Result<void> init();
hw::Result<void> terminate();
// The slot that holds each thread's current context window, made after
// init and released after terminate.
hw::Result<void> createContextSlot();
hw::Result<void> destroyContextSlot();

hw::Result<void> createWindow(Window* w, const wndconfig& wc, const ctxconfig& cc, const fbconfig& fc);
hw::Result<void> destroyWindow(Window* w);
hw::Result<void> setTitle(Window* w, std::string_view title);
hw::Result<void> setIcon(Window* w, const std::vector<Image>& images);
hw::Result<std::pair<int, int>> getPos(const Window* w);
hw::Result<void> setPos(Window* w, int x, int y);
hw::Result<std::pair<int, int>> getSize(const Window* w);
hw::Result<void> setSize(Window* w, int width, int height);
hw::Result<void> setSizeLimits(Window* w, int minw, int minh, int maxw, int maxh);
hw::Result<std::pair<int, int>> getFramebufferSize(const Window* w);
hw::Result<std::array<int, 4>> getFrameSize(const Window* w);
hw::Result<std::pair<float, float>> getContentScale(const Window* w);
hw::Result<void> setAspectRatio(Window* w, int numer, int denom);
hw::Result<void> iconify(Window* w);
hw::Result<void> restore(Window* w);
hw::Result<void> maximize(Window* w);
hw::Result<void> show(Window* w);
hw::Result<void> hide(Window* w);
hw::Result<void> focus(Window* w);
void requestAttention(Window* w);
bool focused(const Window* w);
bool iconified(const Window* w);
bool visible(const Window* w);
bool maximized(const Window* w);
hw::Result<bool> hovered(const Window* w);
hw::Result<void> setResizable(Window* w, bool v);
hw::Result<void> setDecorated(Window* w, bool v);
hw::Result<void> setFloating(Window* w, bool v);
hw::Result<void> setMousePassthrough(Window* w, bool v);
hw::Result<float> getOpacity(const Window* w);
hw::Result<void> setOpacity(Window* w, float opacity);
// Whether the framebuffer shows what is behind the window.
bool framebufferTransparent(const Window* w);
// Fullscreen on m at the mode, or windowed (m null) at x, y with that size.
hw::Result<void> setMonitor(Window* w, Monitor* m, int x, int y, int width, int height, int refreshRate);

hw::Result<void> pollEvents();
hw::Result<void> waitEvents();
hw::Result<void> postEmptyEvent();

hw::Result<std::pair<double, double>> getCursorPos(const Window* w);
hw::Result<void> setCursorPos(Window* w, double x, double y);
hw::Result<void> setCursorMode(Window* w, int mode);
hw::Result<void> setRawMouseMotion(Window* w, bool v);
hw::Result<void> createStandardCursor(Cursor* c, StandardCursor shape);
hw::Result<void> createCursor(Cursor* c, const Image& image, int xhot, int yhot);
hw::Result<void> destroyCursor(Cursor* c);
hw::Result<void> setCursor(Window* w, Cursor* c);
// The layout's name of a key, "" if none.
std::string keyName(Key key);

hw::Result<std::pair<int, int>> monitorPos(const Monitor* m);
std::array<int, 4> monitorWorkarea(const Monitor* m);
hw::Result<std::pair<float, float>> monitorContentScale(const Monitor* m);
VidMode monitorVideoMode(const Monitor* m);

hw::Result<void> makeContextCurrent(Window* w);  // null releases
// Whether the window's context is the calling thread's current one.
hw::Result<bool> contextIsCurrent(const Window* w);
hw::Result<void> swapBuffers(Window* w);
hw::Result<void> swapInterval(Window* w, int interval);
void* getProcAddress(const char* name);
// Whether the platform's context layer lists the extension (WGL's text).
bool contextExtensionSupported(std::string_view name);
// The Win32 handle of the window, null where there is none.
void* win32Window(const Window* w);

}  // namespace drovik::winsys::platform
