#pragma once

// The game-facing monitor list and the window's monitor.

#include <vector>

#include "fork/drovik/internal/ui/ui.hpp"

namespace drovik {

// One display monitor: name, bounds, video mode and content scale; Size is in
// device-independent pixels.
using MonitorType = ui::Monitor;

std::vector<MonitorType*> AppendMonitors(std::vector<MonitorType*> monitors);
// The monitor the window is on (before the run, the one it will be created on).
MonitorType* Monitor();
void SetMonitor(MonitorType* monitor);
std::pair<int, int> ScreenSizeInFullscreen();

}  // namespace drovik
