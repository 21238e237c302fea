#pragma once

// Display helpers of start-up and the display options: the saved monitor
// preference, fullscreen render targets, the window size and the device tier.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace hw::game {

struct MonitorPreference {
    std::string Name;
    int64_t Width = 0, Height = 0;
};

// Index into monitors of the monitor the saved preference names, or -1.
int64_t MatchMonitorPreference(const std::string& name, int64_t width, int64_t height,
                               const std::vector<MonitorPreference>& monitors);
// The render size to use on a display and its scale relative to the display.
std::tuple<int64_t, int64_t, double> FitRenderTargetToDisplay(int64_t displayWidth, int64_t displayHeight,
                                                              int64_t targetWidth, int64_t targetHeight);
// Logs "SetWindowSize: WxH" and sets the engine's window size.
void SetWindowSize(int64_t width, int64_t height);

using DeviceTier = int64_t;  // 0 Low, 1 Medium, 2 High
DeviceTier DetectDeviceTier();
DeviceTier desktopDeviceTier(uint64_t ramBytes, int64_t cpus);
// Total physical memory in bytes; 0 when the query fails.
uint64_t desktopTotalRAMBytes();
// The logical processors this process may run on.
int64_t desktopLogicalProcessors();

// The stick-axis names of the development bridge's input operations.
int64_t StickAxisByName(const std::string& name);

}  // namespace hw::game
