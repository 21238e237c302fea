// The window layer's operating-system part where the window system is not
// Win32: the port reports no pointer position before a window exists, keeps
// positions as asked, and has no taskbar list or input-method context to
// manage here.

#include "fork/drovik/internal/ui/ui.hpp"

namespace drovik::ui {

void startUpOS() {}

hw::Result<Monitor*> UserInterface::initialMonitorByOS() { return static_cast<Monitor*>(nullptr); }

Monitor* UserInterface::monitorFromWindowByOS() { return nullptr; }

hw::Result<std::pair<std::int64_t, std::int64_t>> UserInterface::adjustWindowPosition(std::int64_t x, std::int64_t y,
                                                                                       Monitor*) {
    return std::pair{x, y};
}

hw::Result<void> UserInterface::skipTaskbar() { return hw::Ok(); }

hw::Result<void> UserInterface::afterWindowCreation() { return hw::Ok(); }

hw::Result<void> UserInterface::RestoreIMMContextOnMainThread() { return hw::Ok(); }

}  // namespace drovik::ui
