#pragma once

// The window operations of the engine: before the run they store the wish,
// during it they run on the main thread, after it they do nothing.

#include <string>
#include <vector>

#include "fork/drovik/internal/winsys/winsys.hpp"

namespace drovik {

using WindowResizingModeType = std::int64_t;
inline constexpr WindowResizingModeType WindowResizingModeDisabled = 0,
                                        WindowResizingModeOnlyFullscreenEnabled = 1,
                                        WindowResizingModeEnabled = 2;

void SetWindowResizingMode(WindowResizingModeType mode);
void SetWindowTitle(std::string title);
// Icon candidates as 8-bit RGBA images; the window system picks one.
void SetWindowIcon(std::vector<winsys::Image> images);
std::pair<int, int> WindowSize();
void SetWindowSize(int width, int height);
void SetWindowPosition(int x, int y);
std::pair<int, int> WindowPosition();
void SetWindowSizeLimits(int minw, int minh, int maxw, int maxh);
bool IsFullscreen();
void SetFullscreen(bool fullscreen);
bool IsFocused();
void SetWindowClosingHandled(bool handled);
bool IsWindowClosingHandled();
void SetRunnableOnUnfocused(bool runnable);
bool IsRunnableOnUnfocused();
void MaximizeWindow();
void MinimizeWindow();
void RestoreWindow();
bool IsWindowMaximized();
bool IsWindowMinimized();
void SetWindowDecorated(bool decorated);
bool IsWindowDecorated();
void SetWindowFloating(bool floating);
void SetWindowMousePassthrough(bool enabled);
void RequestAttention();
void ScheduleFrame();

}  // namespace drovik
