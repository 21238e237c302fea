#pragma once

// The OPTIONS tab: the catalogue of options, its pages, and what the pages
// need of the save manager, the renderer and the window.

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "internal/ui/text_growth.hpp"

namespace hw::stageselect {

using Option = int;
inline constexpr Option OptionCount = 41;
// The options by their place in the catalogue.
namespace opt {
inline constexpr Option GraphicsPreset = 0, Resolution = 1, Fullscreen = 2, Monitor = 3, VSync = 4,
    ShapeQuality = 5, RenderScale = 6, BloomEffect = 7, BloomQuality = 8, AntiAliasing = 9, MetalFXQuality = 10,
    LowLatency = 11, HDR = 12, HDRBrightness = 13, HDRDarkness = 14, WaveformRenderer = 15, AdaptiveQuality = 16,
    ChromaticAberration = 17, Scanlines = 18, DualBloom = 19, Sharpening = 20, AudioOutput = 21, MusicVolume = 22,
    SFXVolume = 23, ShowFPS = 24, Presentation = 25, LaneCorners = 26, GroupedHUDBars = 27, DamageNumbers = 28,
    ScreenShake = 29, Haptics = 30, MouseCursor = 31, Keybindings = 32, ColorblindMode = 33, UIScale = 34,
    HighContrastText = 35, Photosensitivity = 36, PerfLogging = 37, RemoteLogTarget = 38, ResetProgress = 39,
    TapTwiceToPlace = 40;
}  // namespace opt

// Settings the pages flip or step; each setter writes the settings file.
enum class optFlag {
    Fullscreen, VSync, Bloom, LowLatency, HDR, AdaptiveQuality, ChromaticAberration, Scanlines, DualBloom, RCAS,
    ShowFPS, HUDBarsGrouped, ShowDamageNums, ScreenShake, Haptics, HighContrast, Photosensitive, PerfLogging,
    PhonePlacement,
};
enum class optValue {
    GraphicsPreset, ShapeQuality, BloomQuality, WaveformRenderer, HDRBrightness, HDRDarkness, MusicVolume,
    SFXVolume, MouseCursor, ColorblindMode, UIScale, LaneStyle, PresentationPreset, AAMode, MetalFXQuality,
};

// The graphics settings a preset stores, in the order the renderer takes them.
struct optionsPresetRow {
    bool Bloom = false;
    int64_t BloomQuality = 0;
    bool DualBloom = false, EmissiveBloom = false;
    int64_t AAMode = 0, MetalFXQuality = 0;
    bool HDR = false;
    int64_t HDRBrightness = 0, HDRDarkness = 0;
    bool ChromaticAberration = false, Scanlines = false, RCAS = false;
    double RenderScale = 1;
};

// What the OPTIONS pages need of the save manager.
class optionsSettings {
public:
    virtual ~optionsSettings() = default;
    virtual bool Flag(optFlag f) = 0;
    virtual void SetFlag(optFlag f, bool v) = 0;
    virtual int64_t Value(optValue v) = 0;
    virtual void SetValue(optValue v, int64_t x) = 0;
    virtual double GetRenderScale() = 0;
    virtual void SetRenderScale(double s) = 0;
    virtual optionsPresetRow ApplyGraphicsPreset(int64_t preset) = 0;
    virtual void ApplyPresentationPreset(int64_t preset) = 0;
    virtual std::pair<std::string, std::string> GetAudioDevice() = 0;
    virtual void SetAudioDevice(const std::string& id, const std::string& name) = 0;
    virtual std::pair<int64_t, int64_t> GetWindowedResolution() = 0;
    virtual void SetWindowedResolution(int64_t w, int64_t h) = 0;
    virtual std::pair<int64_t, int64_t> GetFullscreenResolution() = 0;
    virtual void SetFullscreenResolution(int64_t w, int64_t h) = 0;
    virtual std::pair<int64_t, int64_t> GetFullscreenResolutionForMonitor(std::string_view name, int64_t mw,
                                                                          int64_t mh) = 0;
    virtual void SetFullscreenResolutionForMonitor(std::string_view name, int64_t mw, int64_t mh, int64_t w,
                                                   int64_t h) = 0;
    virtual std::tuple<std::string, int64_t, int64_t> GetMonitorPreference() = 0;
    virtual void SetMonitorPreference(std::string_view name, int64_t w, int64_t h) = 0;
    virtual std::string GetRemoteLogTarget() = 0;
    virtual void SetRemoteLogTarget(std::string_view t) = 0;
    virtual void ResetProgress() = 0;
};

// The game host's live graphics state; may be absent.
class BloomController {
public:
    virtual ~BloomController() = default;
    virtual double EstimateVRAMUsageMB() = 0;
    virtual int64_t GetAAMode() = 0;
    virtual int64_t GetBloomQuality() = 0;
    virtual int64_t GetColorblindMode() = 0;
    virtual int64_t GetEmissiveBloomBrightness() = 0;
    virtual int64_t GetEmissiveBloomDarkness() = 0;
    virtual int64_t GetHDRBrightness() = 0;
    virtual int64_t GetHDRDarkness() = 0;
    virtual int64_t GetMetalFXQuality() = 0;
    virtual bool IsBloomEnabled() = 0;
    virtual bool IsChromaticAberrationEnabled() = 0;
    virtual bool IsDualThresholdBloomEnabled() = 0;
    virtual bool IsEmissiveBloomEnabled() = 0;
    virtual bool IsFXAAEnabled() = 0;
    virtual bool IsRCASEnabled() = 0;
    virtual bool IsScanlinesEnabled() = 0;
    virtual void SetAAMode(int64_t) = 0;
    virtual void SetBloomEnabled(bool) = 0;
    virtual void SetBloomQuality(int64_t) = 0;
    virtual void SetChromaticAberrationEnabled(bool) = 0;
    virtual void SetColorblindMode(int64_t) = 0;
    virtual void SetDualThresholdBloomEnabled(bool) = 0;
    virtual void SetEmissiveBloomBrightness(int64_t) = 0;
    virtual void SetEmissiveBloomDarkness(int64_t) = 0;
    virtual void SetEmissiveBloomEnabled(bool) = 0;
    virtual void SetFXAAEnabled(bool) = 0;
    virtual void SetHDR(bool) = 0;
    virtual void SetHDRBrightness(int64_t) = 0;
    virtual void SetHDRDarkness(int64_t) = 0;
    virtual void SetMetalFXQuality(int64_t) = 0;
    virtual void SetRCASEnabled(bool) = 0;
    virtual void SetScanlinesEnabled(bool) = 0;
};

// The window and display, as the display options drive them; may be absent.
struct optionsMonitor {
    std::string name;  // as the system names it
    int64_t width = 0, height = 0;
    uintptr_t id = 0;  // the engine's monitor; equal ids are the very same display
};
class optionsDisplay {
public:
    virtual ~optionsDisplay() = default;
    virtual bool IsFullscreen() = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual void SetVsyncEnabled(bool on) = 0;
    virtual bool CurrentMonitor(optionsMonitor& out) = 0;  // false without one
    virtual void ListMonitors(std::vector<optionsMonitor>& out) = 0;
    virtual void SetMonitor(uintptr_t id) = 0;
    virtual void SetRenderResolutionScale(double q) = 0;
    virtual void SetWindowSize(int64_t w, int64_t h) = 0;
    virtual bool MetalFXSpatialAvailable() = 0;
    virtual void ReleaseMetalFXResources() = 0;
};

enum class optionKind : uint8_t { selector, dropdown, toggle, volume, button };
struct optionDef {
    std::string_view label;
    optionKind kind;
    std::string_view description;
};
const std::array<optionDef, OptionCount>& optionCatalogue();
// The setting behind a toggle card; none for other kinds.
std::optional<optFlag> optionToggleFlag(Option o);

// How a heading is drawn: plain, or the developer's and the destructive section's colours.
enum class optionsHeadingStyle { plain, developer, danger };
struct optionsCategory {
    std::string_view heading;
    std::vector<Option> options;
    optionsHeadingStyle style = optionsHeadingStyle::plain;
};
// A page outside 0..5 reads as page 0; page 5 shows DEVELOPER only to a
// developer build.
const std::vector<optionsCategory>& optionsPageCategories(int page, bool developer);
// The DEVELOPER category shows for a development version ("dev", or one
// holding "-dev") or in a build configured with the developer options on.
bool developerBuild(std::string_view version, bool developerOptionsBuilt);
bool isDeveloper();

// A category heading's height: 26 at 100 %, taller by its line's growth at a
// larger UI scale.
inline double optionsHeadingH() { return 26 + ui::TextGrowth(18); }

// A desktop card's control width: 220 at 100 %, wider by what a control's
// value line grows at a larger UI scale.
inline double optionsControlW() { return 220 + ui::TextWidthGrowth("screen (0000x0000)", 18); }

// Walks the desktop page's option rows from the list's top y with row height
// r (headings optionsHeadingH high, 4 apart): f(option, row top) for each row
// shown, until f returns true. Tap Twice to Place shows only on the phone class.
template <class F>
bool forEachDesktopOptionRow(int page, bool phone, double y, double r, F&& f) {
    bool first = true;
    for (const auto& c : optionsPageCategories(page, isDeveloper())) {
        if (!first) y += 4;
        first = false;
        y += optionsHeadingH();
        for (Option o : c.options) {
            if (o == opt::TapTwiceToPlace && !phone) continue;
            if (f(o, y)) return true;
            y += r;
        }
    }
    return false;
}

// The text cut from its end until it and "..." fit the width at size 18.
std::string truncateOptionValue(std::string_view text, double width);

struct resolutionEntry {
    int64_t width = 0, height = 0;
    std::string name;
    bool isNative = false;
};
struct normalizedEntry {
    resolutionEntry e;
    bool ok = false;
};
normalizedEntry normalizeResolutionEntry(resolutionEntry e, int64_t dw, int64_t dh, std::string_view monitor,
                                         bool fullscreen);
// The sizes offered for the display (0 by 0 without one).
std::vector<resolutionEntry> buildResolutionList(const optionsMonitor* monitor, bool fullscreen);
const std::vector<resolutionEntry>& resolutionTable();

// One display of the monitor list; the name is trimmed.
struct monitorEntry {
    uintptr_t monitor = 0;
    std::string name;
    int64_t width = 0, height = 0;
};
// The entry holding the current monitor (id 0: none), or -1.
int currentMonitorIndex(const std::vector<monitorEntry>& monitors, uintptr_t current);
int matchSavedMonitorIndex(const std::string& name, int64_t w, int64_t h, const std::vector<monitorEntry>& monitors);
std::string formatMonitorName(std::string_view name, int64_t w, int64_t h);
std::string trimSpaces(std::string_view s);

// Where an open list of the VIDEO page sits: its anchor box and the rows shown.
struct dropdownRect {
    bool ok = false;
    double x = 0, y = 0, w = 0, h = 0;
};
struct dropdownListGeometry {
    double x = 0, top = 0, w = 0;
    int rows = 0;
};
dropdownListGeometry dropdownGeometry(const dropdownRect& anchor, size_t entries, double screenHeight);

// Where the reset dialog sits.
struct resetConfirmLayout {
    double panelX = 0, panelY = 0, panelW = 0, panelH = 0, lineH = 0, buttonW = 0, buttonH = 0, yesX = 0, yesY = 0,
           noX = 0, noY = 0;
};
resetConfirmLayout computeResetConfirmLayout();

struct optionsTabState {
    Option selectedOption = 0;
    std::vector<Option> optionsNavBuf;
    bool showResetConfirm = false;
    uint8_t resetConfirmChoice = 0;
    bool showRemoteLogEditor = false;
    std::string remoteLogInput, remoteLogError;
    bool resDropdownOpen = false;
    std::vector<resolutionEntry> resDropdownItems;
    double resDropdownScroll = 0;
    bool monitorDropdownOpen = false;
    double monitorDropdownScroll = 0;
    std::tuple<int64_t, int64_t, std::string> resKey;
    double cachedPanelW = 0;
    int cachedPanelWForWidth = 0;
};

}  // namespace hw::stageselect

namespace hw::stageselect {
// One sound output device; an empty ID is the system default.
struct optionsAudioDevice {
    std::string ID, Name;
    bool IsDefault = false;
};

// Optional on the hub's AudioManager: live volumes, 0..1.
class optionsVolume {
public:
    virtual ~optionsVolume() = default;
    virtual void SetMusicVolume(double v) = 0;
    virtual void SetSFXVolume(double v) = 0;
};
// Optional on the hub's AudioManager: the output device the sound was opened
// on at start-up (identifier, name); a stored choice takes effect only then.
class audioStartupDevice {
public:
    virtual ~audioStartupDevice() = default;
    virtual std::pair<std::string, std::string> GetStartupDevice() = 0;
};
}  // namespace hw::stageselect
