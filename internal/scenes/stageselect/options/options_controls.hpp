#pragma once

// What the OPTIONS pages show of each option and what activating or stepping
// one does: the settings file, the live graphics state, the window, and the
// sound devices and displays offered. The pages' drawing and input call it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/scenes/stageselect/options/options.hpp"

namespace hw::devices {
class Enumerator;
}

namespace hw::stageselect {

// An option that opens a panel the hub owns.
enum class optionsRequest : uint8_t { none, bindings, remoteLog };

class optionsControls {
public:
    optionsControls();
    ~optionsControls();
    optionsControls(const optionsControls&) = delete;
    optionsControls& operator=(const optionsControls&) = delete;

    // Each may be null.
    void connect(optionsSettings* s, BloomController* b, optionsDisplay* d) { optSettings = s, bloom = b, display = d; }
    void setDeviceLister(devices::Enumerator* e) { deviceLister = e; }
    void setStartupDevice(audioStartupDevice* a) { startupDevice = a; }
    optionsSettings* settings() const { return optSettings; }
    BloomController* liveGraphics() const { return bloom; }

    // The options of a page in the order the pad walks them.
    const std::vector<Option>& visibleOnPage(int page);
    // A new page closes the lists and the reset dialog and selects its first option.
    void pageChanged(int page);
    optionsRequest activate(Option o);
    // Steps the selected option; volumes go live through vol when given.
    void adjust(int step, optionsVolume* vol);

    std::string valueName(Option o);
    std::string description(Option o);
    std::string buttonLabel(Option o, double width);

    void refreshAudioDevices();
    std::string audioDeviceName();
    void cycleAudioDevice(int s);

    void refreshResolutionItems();
    std::pair<int64_t, int64_t> savedResolutionForCurrentMode();
    std::string currentResolutionName();
    void applyResolution(int64_t w, int64_t h, std::string_view name);

    void refreshMonitors();
    std::string monitorName();
    const std::vector<monitorEntry>& monitorList() const { return monitors; }
    // The row of the window's display, else the one chosen last.
    int currentMonitorRow();
    void selectMonitor(int row);

    // Opened afresh: the first option, its dialogs closed and their text gone.
    void opened() {
        opts.selectedOption = 0;
        opts.showResetConfirm = false;
        opts.showRemoteLogEditor = false;
        opts.remoteLogInput.clear();
        opts.remoteLogError.clear();
    }

    // A size or display list is open.
    bool listOpen() const { return opts.resDropdownOpen || opts.monitorDropdownOpen; }

protected:
    // What the pages show and their dialogs: the page's drawing and input share it.
    optionsTabState opts;

private:
    friend struct optionsTestAccess;
    bool currentMonitor(optionsMonitor& out);
    // The fullscreen size kept for a display; the one global size for a display of no size.
    void saveFullscreenResolutionForMonitor(std::string_view name, int64_t mw, int64_t mh, int64_t w, int64_t h);
    void applyMonitorSelection(const monitorEntry& m);
    void cycleResolution(int s);
    void cycleGraphicsPreset(int s);
    void cycleShapeQuality(int s);
    void cycleRenderScale(int s);
    void applyHostRenderScale(double scale);
    void cycleBloomQuality(int s);
    void cycleAAMode(int s);
    bool upscalerAvailable() { return display != nullptr && display->MetalFXSpatialAvailable(); }
    void cycleMetalFXQuality(int s);
    void cycleWaveformRenderer(int s);
    void cyclePresentationPreset(int s);
    void cycleLaneStyle(int s);
    void cycleMouseCursor(int s);
    void cycleColorblindMode(int s);
    void cycleUIScale(int s);

    optionsSettings* optSettings = nullptr;
    BloomController* bloom = nullptr;
    optionsDisplay* display = nullptr;
    std::vector<optionsAudioDevice> audioDevices;
    devices::Enumerator* deviceLister = nullptr;
    audioStartupDevice* startupDevice = nullptr;
    std::unique_ptr<devices::Enumerator> ownDeviceLister;
    int audioDeviceIdx = 0;
    std::vector<monitorEntry> monitors;
    int monitorIdx = 0;
};

}  // namespace hw::stageselect
