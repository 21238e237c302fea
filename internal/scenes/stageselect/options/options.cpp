// The options catalogue, its pages, and what activating or stepping each
// option does to the settings.

#include "internal/scenes/stageselect/options/options.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "internal/audio/devices/devices.hpp"
#include "internal/game/layout.hpp"
#include "internal/game/version.hpp"
#include "internal/scenes/stageselect/options/options_controls.hpp"
#include "internal/ui/ui.hpp"

namespace hw::stageselect {

namespace {

using K = optionKind;
// Rows are found by position: an Option is used directly as the index, so their order must match
// the numbers in opt. Monitor is 3, so its row is the fourth. A row too many fails to compile, but
// a missing one leaves an empty entry at the end and shifts the rows after the gap.
constexpr std::array<optionDef, OptionCount> catalogue{{
    {"Graphics Preset", K::selector, "Pick a baseline: Performance, Recommended, or Quality"},
    {"Resolution", K::dropdown, "Change window resolution"},
    {"Fullscreen", K::toggle, "Toggle fullscreen mode (F11)"},
    {"Monitor", K::dropdown, "Move the game window/fullscreen output to another display"},
    {"VSync", K::toggle, "Sync to display refresh (may cause frame drops)"},
    {"Shape Quality", K::selector, "Shape texture size - higher = sharper edges (restart)"},
    {"Render Scale", K::selector, "SSAA supersampling - higher = sharper image"},
    {"Bloom Effect", K::toggle, "Glow/light bleed around bright objects"},
    {"Bloom Quality", K::selector, "Half-res (faster) or full-res (no banding)"},
    {"Anti-Aliasing", K::selector, "Edge smoothing technique"},
    {"MetalFX Quality", K::selector, "Render scale for MetalFX upscaling"},
    {"Low Latency", K::toggle, "Reduce frame queue for lower input lag (restart)"},
    {"HDR", K::toggle, "Extended Dynamic Range — brighter-than-white bloom"},
    {"HDR Brightness", K::volume, "Bloom highlight intensity (100% = natural EDR)"},
    {"HDR Darkness", K::volume, "Dim base scene so highlights pop (100% = no dim)"},
    {"Waveform Renderer", K::selector, "Classic (full-res) or Offscreen (half-res upscale, faster)"},
    {"Adaptive Quality", K::toggle, "Auto-shed effects when GPU is saturated"},
    {"Chromatic Aberration", K::toggle, "RGB channel offset for CRT/sci-fi look"},
    {"Scanlines", K::toggle, "Horizontal CRT scanline overlay"},
    {"Dual Bloom", K::toggle, "Adds a second soft glow layer for cinematic depth"},
    {"Sharpening", K::toggle, "Contrast-adaptive sharpening (RCAS)"},
    {"Audio Output", K::selector, "Select audio output device (* = restart required)"},
    {"Music Volume", K::volume, "Adjust background music volume"},
    {"SFX Volume", K::volume, "Adjust sound effects volume"},
    {"Show FPS", K::toggle, "Display frames per second counter"},
    {"Presentation", K::selector, "Tactical prioritizes combat clarity; Cinematic prioritizes visual impact"},
    {"Lane Corners", K::selector, "Rounded or sharply mitered enemy-lane bends"},
    {"Grouped HUD Bars", K::toggle, "Join gameplay modules into full-width top and bottom glass bars"},
    {"Damage Numbers", K::toggle, "Show floating damage numbers"},
    {"Screen Shake", K::toggle, "Enable screen shake effects"},
    {"Haptics", K::toggle, "Tactile feedback (trackpad on Mac, vibration on mobile)"},
    {"Mouse Cursor", K::selector, "Custom cursor style"},
    {"Keybindings", K::button, "Customize keyboard & gamepad controls"},
    {"Colorblind Mode", K::selector, "Adjust colors for color vision deficiency"},
    {"UI Scale", K::selector, "Enlarge shared interface text and labels"},
    {"High-Contrast Text", K::toggle, "Brighten UI text and remove decorative text glow"},
    {"Photosensitivity", K::toggle, "Disable intense flashing effects"},
    {"Perf Logging", K::toggle, "Log performance metrics to console"},
    {"Remote Log Target", K::button, "Auto-discover a LAN log relay, or set a manual override"},
    {"Reset Progress", K::button, "Delete all save data"},
    {"Tap Twice to Place", K::toggle, "Off: tap once to place. On: first tap previews; tap that spot again to place."},
}};

// The outer index is the page number that optionsPageCategories takes, so 0 is DISPLAY and 5 the
// DANGER ZONE page. Adding or removing a page means changing the bounds there as well.
const std::vector<std::vector<optionsCategory>> pages{
    {{"DISPLAY", {opt::GraphicsPreset, opt::Resolution, opt::Fullscreen, opt::Monitor, opt::VSync, opt::ShowFPS}}},
    {{"QUALITY",
      {opt::ShapeQuality, opt::RenderScale, opt::BloomEffect, opt::BloomQuality, opt::AntiAliasing,
       opt::MetalFXQuality, opt::LowLatency, opt::HDR, opt::HDRBrightness, opt::HDRDarkness, opt::WaveformRenderer,
       opt::AdaptiveQuality}},
     {"POST-FX", {opt::ChromaticAberration, opt::Scanlines, opt::DualBloom, opt::Sharpening}}},
    {{"AUDIO", {opt::AudioOutput, opt::MusicVolume, opt::SFXVolume}}},
    {{"PRESENTATION",
      {opt::Presentation, opt::LaneCorners, opt::GroupedHUDBars, opt::DamageNumbers, opt::ScreenShake}},
     {"GAMEPLAY", {opt::TapTwiceToPlace, opt::Haptics, opt::MouseCursor}},
     {"CONTROLS", {opt::Keybindings}}},
    {{"READABILITY", {opt::UIScale, opt::HighContrastText, opt::ColorblindMode, opt::Photosensitivity}}},
    {{"DANGER ZONE", {opt::ResetProgress}, optionsHeadingStyle::danger}},
};
// Stands in for page 5 as a whole rather than being added to it, which is why the DANGER ZONE
// category is repeated here. A change to that category has to be made in both tables.
const std::vector<optionsCategory> developerSystemPage{
    {"DEVELOPER", {opt::PerfLogging, opt::RemoteLogTarget}, optionsHeadingStyle::developer},
    {"DANGER ZONE", {opt::ResetProgress}, optionsHeadingStyle::danger}};

// Plain flips: the option and the setting it turns over.
struct flipRow {
    Option option;
    optFlag flag;
};
// Settings that need nothing beyond being stored. activate searches this table before its switch,
// so an option listed here never reaches a case there; one that must also tell the renderer,
// window or UI belongs in the switch instead.
constexpr flipRow plainFlips[] = {
    {opt::LowLatency, optFlag::LowLatency},         {opt::AdaptiveQuality, optFlag::AdaptiveQuality},
    {opt::ShowFPS, optFlag::ShowFPS},               {opt::GroupedHUDBars, optFlag::HUDBarsGrouped},
    {opt::DamageNumbers, optFlag::ShowDamageNums},  {opt::ScreenShake, optFlag::ScreenShake},
    {opt::Haptics, optFlag::Haptics},               {opt::PerfLogging, optFlag::PerfLogging},
};

// The toggle behind each card, for its ON/OFF.
constexpr flipRow toggleFlags[] = {
    {opt::Fullscreen, optFlag::Fullscreen},                   {opt::VSync, optFlag::VSync},
    {opt::BloomEffect, optFlag::Bloom},                       {opt::LowLatency, optFlag::LowLatency},
    {opt::HDR, optFlag::HDR},                                 {opt::AdaptiveQuality, optFlag::AdaptiveQuality},
    {opt::ChromaticAberration, optFlag::ChromaticAberration}, {opt::Scanlines, optFlag::Scanlines},
    {opt::DualBloom, optFlag::DualBloom},                     {opt::Sharpening, optFlag::RCAS},
    {opt::ShowFPS, optFlag::ShowFPS},                         {opt::GroupedHUDBars, optFlag::HUDBarsGrouped},
    {opt::DamageNumbers, optFlag::ShowDamageNums},            {opt::ScreenShake, optFlag::ScreenShake},
    {opt::Haptics, optFlag::Haptics},                         {opt::HighContrastText, optFlag::HighContrast},
    {opt::Photosensitivity, optFlag::Photosensitive},         {opt::PerfLogging, optFlag::PerfLogging},
    {opt::TapTwiceToPlace, optFlag::PhonePlacement},
};

// Compares byte by byte and folds only A to Z, whatever the locale: 'A' is 65, and 65 + 32 is 97,
// 'a'. So "Auto" equals "auto", while bytes outside those letters must match exactly.
bool equalFoldASCII(std::string_view a, std::string_view b) {
    // Besides being quick, the size check keeps b[i] in range in the loop below, which counts by
    // a's size.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto l = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (l(a[i]) != l(b[i])) return false;
    }
    return true;
}

// Overshooting either end lands on the opposite end, whatever the distance. In 0..3, a value of -1
// gives 3, and both 4 and 6 give 0. Both bounds are valid results.
int64_t wrapStep(int64_t v, int64_t lo, int64_t hi) { return v < lo ? hi : v > hi ? lo : v; }

}  // namespace

const std::array<optionDef, OptionCount>& optionCatalogue() { return catalogue; }

const std::vector<optionsCategory>& optionsPageCategories(int page, bool developer) {
    // This must come before the lookup: a negative page cast to size_t would become a huge index.
    // Pages -1 and 6 both give DISPLAY.
    if (page < 0 || page > 5) page = 0;
    // The developer argument makes a difference on this page alone. The result refers to a table
    // that lives as long as the program, so callers may keep the reference.
    if (page == 5 && developer) return developerSystemPage;
    return pages[size_t(page)];
}

bool developerBuild(std::string_view version, bool developerOptionsBuilt) {
    // A plain substring search, so "1.2-dev.3" counts as a development version, while "device"
    // does not, having neither the exact word nor the hyphen.
    if (version == "dev" || version.find("-dev") != std::string_view::npos) return true;
    return developerOptionsBuilt;
}

#ifdef HW_DEVELOPER_OPTIONS
// Settled when this file is compiled: defining HW_DEVELOPER_OPTIONS makes isDeveloper true
// whatever the version string says.
constexpr bool developerOptionsBuilt = true;
#else
constexpr bool developerOptionsBuilt = false;
#endif

// Asked afresh each time the SYSTEM page is listed.
bool isDeveloper() { return developerBuild(game::Version, developerOptionsBuilt); }

// Text that already fits comes back whole, without dots. Otherwise characters are dropped from the
// end one at a time and the rest is measured again with the dots attached, because the dots take
// up width too.
std::string truncateOptionValue(std::string_view text, double width) {
    if (text.empty()) return {};
    if (ui::MeasureText(text, 18).first <= width) return std::string(text);
    std::string s(text);
    while (!s.empty()) {
        s.pop_back();
        std::string t = s + "...";
        if (ui::MeasureText(t, 18).first <= width) return t;
    }
    // Reached when even the bare dots are wider than the space. They are returned anyway, so a
    // non-empty text never turns into an empty one, and the result can then exceed the width.
    return "...";
}

// A linear search that gives nullopt for selectors, dropdowns, volumes and buttons. A new toggle
// needs a row in toggleFlags as well as its handling in activate, since the two are looked up
// separately.
std::optional<optFlag> optionToggleFlag(Option o) {
    for (const auto& r : toggleFlags) {
        if (r.option == o) return r.flag;
    }
    return std::nullopt;
}

optionsControls::optionsControls() = default;
optionsControls::~optionsControls() = default;

// Refills the shared optionsNavBuf and returns a reference to it, so the list a caller holds
// changes with the next call, including the one made by pageChanged. Copy it to keep it.
const std::vector<Option>& optionsControls::visibleOnPage(int page) {
    opts.optionsNavBuf.clear();
    bool phone = game::Layout().screenClass == game::ScreenClassPhone;
    for (const auto& c : optionsPageCategories(page, isDeveloper())) {
        for (Option o : c.options) {
            // The same rule as in forEachDesktopOptionRow; the two must agree, or the list used
            // for selection would differ from the rows walked there. Off the phone class, page 3
            // gives 8 options instead of 9.
            if (o != opt::TapTwiceToPlace || phone) opts.optionsNavBuf.push_back(o);
        }
    }
    return opts.optionsNavBuf;
}

void optionsControls::pageChanged(int page) {
    // Lists and the reset question belong to the page they were opened on, so none of them stays
    // open across a page change.
    opts.resDropdownOpen = opts.monitorDropdownOpen = opts.showResetConfirm = false;
    const auto& v = visibleOnPage(page);
    // The selection moves to the new page's first option because adjust works on selectedOption;
    // left alone, it would step an option of the page just left. The check matters because front()
    // on an empty vector is undefined.
    if (!v.empty()) opts.selectedOption = v.front();
}

// Handles a press on an option: toggles flip, selectors go one forward, dropdowns open or close.
// The result is none unless the caller has to open something itself, as for the bindings and the
// remote log target. Without settings, or with an option outside the catalogue, nothing happens.
optionsRequest optionsControls::activate(Option o) {
    auto* s = optSettings;
    if (s == nullptr || o < 0 || o >= OptionCount) return optionsRequest::none;
    for (const auto& r : plainFlips) {
        if (r.option == o) {
            s->SetFlag(r.flag, !s->Flag(r.flag));
            return optionsRequest::none;
        }
    }
    // Flip a setting, then hand the new value to whatever shows it live.
    auto flipThen = [&](optFlag f, auto&& live) {
        // The new value is worked out once from the stored flag and used for both the store and
        // the live call, so the two cannot end up opposite. The setting is stored even where the
        // live side is absent and the callback does nothing.
        bool v = !s->Flag(f);
        s->SetFlag(f, v);
        live(v);
    };
    // Unlike flipThen, this reads the present state from the controller and not from the settings.
    // If the stored flag says on but the effect is off, a press turns it on and stores on. Without
    // a controller the stored flag stays as it is.
    auto bloomFlip = [&](bool (BloomController::*get)(), void (BloomController::*set)(bool), optFlag f) {
        if (bloom == nullptr) return;
        bool v = !(bloom->*get)();
        (bloom->*set)(v);
        s->SetFlag(f, v);
    };
    switch (o) {
    case opt::GraphicsPreset: cycleGraphicsPreset(1); break;
    case opt::Resolution:
        // Opening one list closes the other, so the two are not open together, and the scroll
        // returns to the top each time.
        opts.resDropdownOpen = !opts.resDropdownOpen, opts.monitorDropdownOpen = false, opts.resDropdownScroll = 0;
        break;
    case opt::Fullscreen:
        // The window may be absent; the choice is stored all the same. VSync below works the same
        // way.
        flipThen(optFlag::Fullscreen, [&](bool v) { if (display != nullptr) display->SetFullscreen(v); });
        break;
    case opt::Monitor:
        opts.monitorDropdownOpen = !opts.monitorDropdownOpen, opts.resDropdownOpen = false;
        opts.monitorDropdownScroll = 0;
        break;
    case opt::VSync:
        flipThen(optFlag::VSync, [&](bool v) { if (display != nullptr) display->SetVsyncEnabled(v); });
        break;
    case opt::ShapeQuality: cycleShapeQuality(1); break;
    case opt::RenderScale: cycleRenderScale(1); break;
    case opt::BloomEffect:
        flipThen(optFlag::Bloom, [&](bool v) { if (bloom != nullptr) bloom->SetBloomEnabled(v); });
        break;
    case opt::BloomQuality: cycleBloomQuality(1); break;
    case opt::AntiAliasing: cycleAAMode(1); break;
    case opt::MetalFXQuality: cycleMetalFXQuality(1); break;
    case opt::HDR: flipThen(optFlag::HDR, [&](bool v) { if (bloom != nullptr) bloom->SetHDR(v); }); break;
    case opt::WaveformRenderer: cycleWaveformRenderer(1); break;
    case opt::ChromaticAberration:
        bloomFlip(&BloomController::IsChromaticAberrationEnabled, &BloomController::SetChromaticAberrationEnabled,
                  optFlag::ChromaticAberration);
        break;
    case opt::Scanlines:
        bloomFlip(&BloomController::IsScanlinesEnabled, &BloomController::SetScanlinesEnabled, optFlag::Scanlines);
        break;
    case opt::DualBloom:
        bloomFlip(&BloomController::IsDualThresholdBloomEnabled, &BloomController::SetDualThresholdBloomEnabled,
                  optFlag::DualBloom);
        break;
    case opt::Sharpening:
        bloomFlip(&BloomController::IsRCASEnabled, &BloomController::SetRCASEnabled, optFlag::RCAS);
        break;
    case opt::AudioOutput: cycleAudioDevice(1); break;
    case opt::Presentation: cyclePresentationPreset(1); break;
    case opt::LaneCorners: cycleLaneStyle(1); break;
    case opt::MouseCursor: cycleMouseCursor(1); break;
    case opt::ColorblindMode: cycleColorblindMode(1); break;
    case opt::UIScale: cycleUIScale(1); break;
    case opt::HighContrastText: flipThen(optFlag::HighContrast, [](bool v) { ui::SetHighContrastText(v); }); break;
    // One stored flag drives the UI's reduced motion: turning Photosensitivity on turns reduced
    // motion on.
    case opt::Photosensitivity: flipThen(optFlag::Photosensitive, [](bool v) { ui::SetReducedMotion(v); }); break;
    // This and the next case change no setting; they just tell the caller what to open.
    case opt::Keybindings: return optionsRequest::bindings;
    case opt::RemoteLogTarget: return optionsRequest::remoteLog;
    // Nothing is deleted here. The press raises the question and puts its choice back to 0, so an
    // answer picked the last time it was open does not carry over.
    case opt::ResetProgress: opts.showResetConfirm = true, opts.resetConfirmChoice = 0; break;
    case opt::TapTwiceToPlace:
        // Checked again although visibleOnPage already leaves the option out elsewhere, since
        // activate can be handed any option number. This condition is also what keeps the option
        // out of plainFlips.
        if (game::Layout().screenClass == game::ScreenClassPhone) {
            s->SetFlag(optFlag::PhonePlacement, !s->Flag(optFlag::PhonePlacement));
        }
        break;
    // The four volume options end up here: a press does nothing to them, and adjust moves them
    // instead.
    default: break;
    }
    return optionsRequest::none;
}

// Steps the selected option, not one passed in. Sliders move by the whole step, while most
// selectors need no more than its direction. vol may be null, in which case a volume is stored
// without being applied live.
void optionsControls::adjust(int step, optionsVolume* vol) {
    auto* s = optSettings;
    Option o = opts.selectedOption;
    // UIScale is the last option in catalogue order that can be stepped; those after it are
    // toggles and buttons. A new option that can be stepped and is placed behind it would be
    // stopped here until this bound moves.
    if (s == nullptr || o < 0 || o > opt::UIScale) return;
    // A step of 0 counts as forward for the selectors that take dir, whereas a slider given 0
    // keeps its value.
    int dir = step < 0 ? -1 : 1;
    // Sliders stop at their ends instead of wrapping: 95 with a step of 10 gives 100, and 3 with a
    // step of -5 gives 0. The clamped value is returned so that the live side receives exactly
    // what was stored.
    auto slider = [&](optValue v, int64_t hi) {
        int64_t x = std::clamp<int64_t>(s->Value(v) + step, 0, hi);
        s->SetValue(v, x);
        return x;
    };
    switch (o) {
    case opt::GraphicsPreset: cycleGraphicsPreset(dir); break;
    case opt::Resolution: cycleResolution(dir); break;
    case opt::ShapeQuality: cycleShapeQuality(dir); break;
    case opt::RenderScale: cycleRenderScale(dir); break;
    case opt::BloomQuality: cycleBloomQuality(dir); break;
    // Takes the step undivided, as MetalFX Quality does below, so a step of 2 skips a mode;
    // wrapStep then deals with running past an end.
    case opt::AntiAliasing: cycleAAMode(step); break;
    case opt::MetalFXQuality: cycleMetalFXQuality(step); break;
    case opt::HDRBrightness: {
        // The HDR sliders run to 200, twice the range of the volumes, with 100 as the neutral
        // point according to their catalogue texts.
        auto x = slider(optValue::HDRBrightness, 200);
        if (bloom != nullptr) bloom->SetHDRBrightness(x);
        break;
    }
    case opt::HDRDarkness: {
        auto x = slider(optValue::HDRDarkness, 200);
        if (bloom != nullptr) bloom->SetHDRDarkness(x);
        break;
    }
    case opt::WaveformRenderer: cycleWaveformRenderer(dir); break;
    case opt::AudioOutput: cycleAudioDevice(dir); break;
    case opt::MusicVolume: {
        auto x = slider(optValue::MusicVolume, 100);
        // Stored as a whole percentage but handed over as a fraction: 35 becomes 0.35, within the
        // 0..1 that optionsVolume expects.
        if (vol != nullptr) vol->SetMusicVolume(double(x) / 100);
        break;
    }
    case opt::SFXVolume: {
        auto x = slider(optValue::SFXVolume, 100);
        if (vol != nullptr) vol->SetSFXVolume(double(x) / 100);
        break;
    }
    case opt::Presentation: cyclePresentationPreset(step); break;
    case opt::LaneCorners: cycleLaneStyle(step); break;
    case opt::MouseCursor: cycleMouseCursor(dir); break;
    case opt::ColorblindMode: cycleColorblindMode(dir); break;
    case opt::UIScale: cycleUIScale(step); break;
    // Toggles and the Monitor list do not react to stepping. Resolution does, although it is a
    // dropdown too.
    default: break;
    }
}

void optionsControls::cycleGraphicsPreset(int s) {
    if (optSettings == nullptr) return;
    int64_t cur = optSettings->Value(optValue::GraphicsPreset);
    // A stored 0 is the Custom mix, which has no place in the cycle, so stepping starts from 2,
    // Recommended: forward gives 3, Quality, and backward gives 1, Performance.
    int64_t v = s + (cur == 0 ? 2 : cur);
    // Presets wrap within 1..3, so 0 becomes 3 and 4 becomes 1. Custom is therefore never chosen
    // by stepping.
    v = v <= 0 ? 3 : v >= 4 ? 1 : v;
    // The returned row holds the preset's values, and the lines below pass them on so that the
    // picture follows the settings at once. A new field in optionsPresetRow needs its own line
    // there to take effect live.
    auto row = optSettings->ApplyGraphicsPreset(v);
    if (bloom != nullptr) {
        bloom->SetBloomEnabled(row.Bloom);
        bloom->SetBloomQuality(row.BloomQuality);
        bloom->SetDualThresholdBloomEnabled(row.DualBloom);
        bloom->SetEmissiveBloomEnabled(row.EmissiveBloom);
        bloom->SetAAMode(row.AAMode);
        bloom->SetMetalFXQuality(row.MetalFXQuality);
        bloom->SetHDR(row.HDR);
        bloom->SetHDRBrightness(row.HDRBrightness);
        bloom->SetHDRDarkness(row.HDRDarkness);
        bloom->SetChromaticAberrationEnabled(row.ChromaticAberration);
        bloom->SetScanlinesEnabled(row.Scanlines);
        bloom->SetRCASEnabled(row.RCAS);
    }
    // Outside the controller check on purpose of reach: the scale goes through the game layer and
    // applies even when bloom is null.
    applyHostRenderScale(row.RenderScale);
    if (display != nullptr) display->ReleaseMetalFXResources();
}

void optionsControls::cycleShapeQuality(int s) {
    if (optSettings == nullptr) return;
    int64_t v = optSettings->Value(optValue::ShapeQuality) + s;
    // Wraps within 1..4, so 4 steps on to 1 and 1 steps back to 4. Nothing live is told, in line
    // with the catalogue text, which marks this option as needing a restart.
    optSettings->SetValue(optValue::ShapeQuality, v <= 0 ? 4 : v >= 5 ? 1 : v);
}

void optionsControls::cycleRenderScale(int s) {
    if (optSettings == nullptr) return;
    constexpr double scales[] = {1, 1.5, 2};
    double cur = optSettings->GetRenderScale();
    // A stored scale that is not in the list counts as 1x. With 1.25 stored, a step forward gives
    // 1.5 and a step back gives 2.
    int i = 0;
    for (int k = 0; k < 3; ++k) {
        // Comparing doubles with == works here because 1, 1.5 and 2 are exact in binary. A scale
        // such as 1.1 would be a risk if its stored form were rounded on the way.
        if (scales[k] == cur) i = k;
    }
    i += s;
    i = i < 0 ? 2 : i > 2 ? 0 : i;
    optSettings->SetRenderScale(scales[i]);
    // The cycle always hands the host its scale and a layout pass; only the
    // preset's row is pushed where it differs.
    game::SetSSAARenderScale(scales[i]);
    game::MarkLayoutDirty();
}

// The host renders at the new supersampling factor from the next layout pass.
void optionsControls::applyHostRenderScale(double scale) {
    if (game::SSAARenderScale() == scale) return;
    game::SetSSAARenderScale(scale);
    game::MarkLayoutDirty();
}

void optionsControls::cycleBloomQuality(int s) {
    if (optSettings == nullptr) return;
    int64_t v = optSettings->Value(optValue::BloomQuality) + s;
    // With just two qualities, 1 half-res and 2 full-res, a step either way gives the other one: 2
    // + 1 = 3 becomes 1, and 1 - 1 = 0 becomes 2.
    v = v <= 0 ? 2 : v >= 3 ? 1 : v;
    optSettings->SetValue(optValue::BloomQuality, v);
    if (bloom != nullptr) bloom->SetBloomQuality(v);
}

void optionsControls::cycleAAMode(int s) {
    // The controller is required, not optional, because the present mode is read from it and not
    // from the settings. Without it neither side changes.
    if (optSettings == nullptr || bloom == nullptr) return;
    // MetalFX is offered only where the engine has its spatial upscaler.
    int64_t v = wrapStep(bloom->GetAAMode() + s, 0, upscalerAvailable() ? 4 : 3);
    bloom->SetAAMode(v);
    optSettings->SetValue(optValue::AAMode, v);
}

void optionsControls::cycleMetalFXQuality(int s) {
    // The quality tiers apply to AA mode 4, MetalFX, and nothing moves in any other mode.
    // valueName shows "N/A" under the same condition.
    if (optSettings == nullptr || bloom == nullptr || bloom->GetAAMode() != 4) return;
    // A quality of -1, Custom, is left by the first step: forward gives 0, Native, while backward
    // gives -2, which wraps to 3.
    int64_t v = wrapStep(bloom->GetMetalFXQuality() + s, 0, 3);
    bloom->SetMetalFXQuality(v);
    optSettings->SetValue(optValue::MetalFXQuality, v);
    // In fullscreen the display's upscaled size becomes the size kept for it.
    optionsMonitor m;
    // The quality is already applied and stored by now, so returning here skips just the saved
    // size. The order of the tests matters: currentMonitor must fill m before its width and height
    // are read.
    if (display == nullptr || !display->IsFullscreen() || !currentMonitor(m) || m.width <= 0 || m.height <= 0) return;
    constexpr double upscale[4] = {1.0, 0.75, 0.67, 0.5};  // the host's factor of each quality
    // wrapStep has kept v within 0..3, which is what makes it a valid index into the four factors.
    const double f = upscale[size_t(v)];
    // Fractions are cut off, not rounded: 3840 by 2160 at 0.67 is 2572.8 by 1447.2 and becomes
    // 2572 by 1447. The lower bound of 1 keeps a tiny monitor from giving a size of 0.
    const int64_t w = std::max<int64_t>(1, int64_t(double(m.width) * f)),
                  h = std::max<int64_t>(1, int64_t(double(m.height) * f));
    saveFullscreenResolutionForMonitor(trimSpaces(m.name), m.width, m.height, w, h);
}

void optionsControls::cycleWaveformRenderer(int s) {
    if (optSettings == nullptr) return;
    int64_t v = optSettings->Value(optValue::WaveformRenderer) + s;
    // There are two renderers, 0 classic and 1 offscreen, so a step in either direction swaps
    // them: -1 becomes 1 and 2 becomes 0.
    optSettings->SetValue(optValue::WaveformRenderer, v < 0 ? 1 : v >= 2 ? 0 : v);
}

void optionsControls::cyclePresentationPreset(int s) {
    if (optSettings == nullptr) return;
    int64_t cur = optSettings->Value(optValue::PresentationPreset);
    // Tactical (1) and Cinematic (2) swap whatever the direction. The direction counts when
    // leaving the Custom mix: forward goes to Tactical, backward to Cinematic. Custom itself
    // cannot be reached by stepping.
    int64_t next = cur == 1 || (cur != 2 && s < 0) ? 2 : 1;
    optSettings->ApplyPresentationPreset(next);
}

void optionsControls::cycleLaneStyle(int) {
    if (optSettings == nullptr) return;
    // The direction is ignored since there are two styles. A stored value other than 1 counts as
    // rounded and turns to 1, mitered.
    optSettings->SetValue(optValue::LaneStyle, optSettings->Value(optValue::LaneStyle) == 1 ? 0 : 1);
}

void optionsControls::cycleMouseCursor(int s) {
    if (optSettings == nullptr) return;
    // The % operator keeps the sign of its left side, so 6 is added again before the second one.
    // From cursor 0, a step of -8 gives -2, then 4. The 6 must equal the number of names in
    // valueName.
    int64_t v = ((s + optSettings->Value(optValue::MouseCursor) + 6) % 6 + 6) % 6;
    optSettings->SetValue(optValue::MouseCursor, v);
}

void optionsControls::cycleColorblindMode(int s) {
    if (optSettings == nullptr) return;
    int64_t v = optSettings->Value(optValue::ColorblindMode) + s;
    // Modes run from 0, none, to 3, so a step back from none gives 3 and a step on from 3 gives
    // none.
    v = v < 0 ? 3 : v >= 4 ? 0 : v;
    optSettings->SetValue(optValue::ColorblindMode, v);
    if (bloom != nullptr) bloom->SetColorblindMode(v);
}

void optionsControls::cycleUIScale(int s) {
    if (optSettings == nullptr) return;
    constexpr int64_t scales[] = {100, 125, 150};
    int64_t cur = optSettings->Value(optValue::UIScale);
    int i = 0;
    for (int k = 0; k < 3; ++k) {
        if (scales[k] == cur) i = k;
    }
    // Only the sign of s counts. Going back adds 2 instead of taking 1 away, which keeps the index
    // from turning negative: from 100 %, index 0, it gives 2, which is 150 %. An unlisted stored
    // scale starts from 100 %.
    i = s >= 0 ? (i + 1) % 3 : (i + 2) % 3;
    optSettings->SetValue(optValue::UIScale, scales[i]);
    ui::SetUIScalePercent(int(scales[i]));
    // Drops the panel width cached under the previous scale, so that it does not outlive the
    // change in text size.
    opts.cachedPanelW = 0;
}

void optionsControls::cycleAudioDevice(int s) {
    // Filling the list also points audioDeviceIdx at the stored device, so the first step starts
    // from there. It leaves at least one entry, which keeps the modulo below from dividing by
    // zero.
    if (audioDevices.empty()) refreshAudioDevices();
    int n = int(audioDevices.size());
    // Wraps in both directions: with three devices, a step of -1 from index 0 gives 2. The index
    // moves even without settings, but then nothing is stored.
    audioDeviceIdx = ((s + audioDeviceIdx + n) % n + n) % n;
    if (optSettings != nullptr) {
        const auto& d = audioDevices[size_t(audioDeviceIdx)];
        optSettings->SetAudioDevice(d.ID, d.Name);
    }
}

void optionsControls::refreshAudioDevices() {
    // The list starts with the system default, under an empty ID, so it holds an entry even if the
    // system's devices cannot be listed.
    audioDevices.assign(1, optionsAudioDevice{"", "System Default", true});
    audioDeviceIdx = 0;
    if (deviceLister == nullptr) {
        // A lister set beforehand is used as it is. Otherwise one is created here and owned by
        // ownDeviceLister, while deviceLister merely points to it, so the owner must not be
        // replaced while that pointer is in use.
        if (!ownDeviceLister) ownDeviceLister = devices::NewEnumerator();
        deviceLister = ownDeviceLister.get();
    }
    // A failed enumeration or an empty list keeps "System Default" alone.
    if (deviceLister->IsSupported()) {
        auto [list, err] = deviceLister->ListOutputDevices();
        if (!err && !list.empty()) {
            // A successful listing replaces the stand-by entry, so "System Default" then appears
            // only if the lister reports it.
            audioDevices.clear();
            for (auto& d : list) audioDevices.push_back({std::move(d.ID), std::move(d.Name), d.IsDefault});
        }
    }
    if (optSettings == nullptr) return;
    // If the stored device is not in the list, perhaps because it was unplugged, the index stays
    // at 0 and the stored choice is left untouched.
    auto id = optSettings->GetAudioDevice().first;
    for (size_t i = 0; i < audioDevices.size(); ++i) {
        if (audioDevices[i].ID == id) {
            audioDeviceIdx = int(i);
            break;
        }
    }
}

// Gives the text for an option's present value. Selectors and dropdowns have one; toggles, volumes
// and buttons give an empty string. Numbers without a name of their own fall back to a default
// text, so an unexpected stored value still shows something.
std::string optionsControls::valueName(Option o) {
    auto* s = optSettings;
    // Reads a setting, or the given default when there is no save manager, so most cases below
    // need no null check of their own.
    auto v = [&](optValue k, int64_t dflt) { return s != nullptr ? s->Value(k) : dflt; };
    switch (o) {
    case opt::GraphicsPreset: {
        if (s == nullptr) return "Recommended";
        int64_t p = s->Value(optValue::GraphicsPreset);
        return p == 1 ? "Performance" : p == 2 ? "Recommended" : p == 3 ? "Quality" : "Custom";
    }
    case opt::Resolution: return currentResolutionName();
    case opt::Monitor: return monitorName();
    case opt::ShapeQuality: {
        int64_t q = v(optValue::ShapeQuality, 2);
        return q == 1 ? "Low (1x)" : q == 3 ? "High (3x)" : q == 4 ? "Ultra (4x)" : "Medium (2x)";
    }
    case opt::RenderScale: {
        double r = s != nullptr ? s->GetRenderScale() : 1;
        return r == 1.5 ? "1.5x (High)" : r == 2 ? "2x (Ultra)" : "1x (Normal)";
    }
    case opt::BloomQuality: return v(optValue::BloomQuality, 1) == 2 ? "Full-Res" : "Half-Res";
    case opt::AntiAliasing: {
        // The mode comes from the controller, as in cycleAAMode, so the text shows what is live
        // and not what was stored.
        if (bloom == nullptr) return "FXAA";
        int64_t m = bloom->GetAAMode();
        // Mode 1 and unknown numbers read as FXAA. Mode 4 can be set even without the spatial
        // upscaler, for instance by a preset, and the label then names NIS.
        return m == 0 ? "Off" : m == 2 ? "FSR" : m == 3 ? "NIS" : m == 4 ? (upscalerAvailable() ? "MetalFX" : "MetalFX (NIS)") : "FXAA";
    }
    case opt::MetalFXQuality: {
        if (bloom == nullptr || bloom->GetAAMode() != 4) return "N/A";
        int64_t q = bloom->GetMetalFXQuality();
        return q == 1 ? "Quality (75%)" : q == 2 ? "Balanced (67%)" : q == 3 ? "Performance (50%)" : q == -1 ? "Custom" : "Native";
    }
    case opt::WaveformRenderer:
        if (s == nullptr) return "Classic";
        return s->Value(optValue::WaveformRenderer) == 1 ? "Offscreen (restart scene)" : "Classic (restart scene)";
    case opt::AudioOutput: return audioDeviceName();
    case opt::Presentation: {
        int64_t p = v(optValue::PresentationPreset, 0);
        return p == 1 ? "Tactical" : p == 2 ? "Cinematic" : "Custom";
    }
    case opt::LaneCorners: return v(optValue::LaneStyle, 0) == 1 ? "Mitered" : "Rounded";
    case opt::MouseCursor: {
        constexpr std::string_view names[] = {"System Default", "Reticle", "Vave Arrow", "Crosshair", "Needle", "Dot"};
        int64_t c = v(optValue::MouseCursor, 0);
        // A stored number outside 0..5 shows the first name instead of reading past the array.
        return std::string(names[c >= 0 && c <= 5 ? c : 0]);
    }
    case opt::ColorblindMode: {
        int64_t m = v(optValue::ColorblindMode, 0);
        return m == 1 ? "Protanopia" : m == 2 ? "Deuteranopia" : m == 3 ? "Tritanopia" : "None";
    }
    case opt::UIScale: return fmt::format("{}%", v(optValue::UIScale, 100));
    default: return {};
    }
}

// Loads the device list on first use, so merely showing the option can trigger an enumeration.
std::string optionsControls::audioDeviceName() {
    if (audioDevices.empty()) refreshAudioDevices();
    if (audioDeviceIdx < 0 || size_t(audioDeviceIdx) >= audioDevices.size()) return "System Default";
    const optionsAudioDevice& d = audioDevices[size_t(audioDeviceIdx)];
    // A choice other than the device in use waits for the next start.
    if (startupDevice != nullptr && d.ID != startupDevice->GetStartupDevice().first) return d.Name + " *";
    return d.Name;
}

// Starts from the catalogue text and replaces it where the wording depends on the present state.
// Without settings the catalogue text is the answer for every option, and an option out of range
// gives an empty string.
std::string optionsControls::description(Option o) {
    std::string_view cat = o >= 0 && o < OptionCount ? catalogue[size_t(o)].description : std::string_view{};
    auto* s = optSettings;
    if (s == nullptr) return std::string(cat);
    switch (o) {
    case opt::Monitor: return "Move game window to the selected display";
    case opt::RenderScale: {
        double r = s->GetRenderScale();
        // The margin of 0.01 treats a scale of 1 as native even with a small rounding error.
        if (r < 1.01) return "Native resolution — best performance";
        auto& l = game::Layout();
        // At 1920 by 1080 and 1.5x this is 2880 by 1620, about 4.7 million pixels, shown as 5M. At
        // 3840 by 2160 and 2x it is some 33 million, which earns the "demanding" suffix.
        int64_t W = int64_t(double(l.ScreenWidth) * r), H = int64_t(double(l.ScreenHeight) * r);
        double M = double(W) * double(H) / 1e6;
        std::string suffix = M > 40 ? " — very demanding" : M > 20 ? " — demanding" : "";
        // Supersampling over a reduced render resolution undoes the saving.
        if (const double q = game::RenderResolutionScale(); q < 0.99 && q * r >= 0.99)
            suffix += fmt::format(" — WARNING: SSAA {:.2f}x cancels MetalFX {:.2f}x (net {:.2f}x)", r, q, q * r);
        return fmt::format("Renders at {}x{} ({:.0f}M pixels{})", W, H, M, suffix);
    }
    case opt::BloomEffect:
        if (bloom != nullptr && bloom->IsBloomEnabled()) {
            return fmt::format("Glow/light bleed around bright objects ({})",
                               bloom->GetBloomQuality() == 2 ? "Full-Res" : "Half-Res");
        }
        return std::string(cat);
    case opt::AntiAliasing: {
        if (bloom == nullptr) return std::string(cat);
        constexpr std::string_view t[] = {"No anti-aliasing", "NVIDIA — Fast, slight blur on edges",
                                          "AMD FidelityFX — Edge-adaptive, preserves detail",
                                          "NVIDIA — Directional filter + sharpening",
                                          "Apple Silicon — Hardware-accelerated, best quality"};
        int64_t m = bloom->GetAAMode();
        // An unknown mode falls back to the catalogue text, which also keeps the table index
        // within its five entries.
        return std::string(m >= 0 && m <= 4 ? t[m] : cat);
    }
    case opt::MetalFXQuality:
        if (bloom == nullptr) return std::string(cat);
        if (bloom->GetAAMode() == 4) {
            std::string t;
            switch (bloom->GetMetalFXQuality()) {
            case 0: t = "Full resolution — AA only, no upscaling"; break;
            case 1: t = "75% resolution — balanced quality and performance"; break;
            case 2: t = "67% resolution — noticeable performance gain"; break;
            case 3: t = "50% resolution — max performance, lowest quality"; break;
            case -1: t = "Custom — matches the selected resolution entry"; break;
            default: break;
            }
            // t stays empty for a quality without a text here, and the general hint at the end of
            // the case is returned instead.
            if (!t.empty()) {
                const double q = game::RenderResolutionScale(), r = s->GetRenderScale();
                // Warns when supersampling eats up the upscaler's saving: 0.67 times 1.5 is 1.005,
                // so about full size is rendered after all. At 0.5 times 1.5 the net is 0.75 and
                // no warning appears. RenderScale applies the same product test from its side.
                if (q < 0.99 && r > 1.01 && q * r >= 0.99)
                    t += fmt::format(" — WARNING: Render Scale {:.2f}x cancels this saving (net {:.2f}x)", r, q * r);
                return t;
            }
        }
        return "Select MetalFX AA to enable quality tiers";
    case opt::LowLatency:
        return s->Flag(optFlag::LowLatency) ? "2 drawables — lower input lag (restart)"
                                            : "3 drawables — smoother on older GPUs (restart)";
    case opt::Presentation:
        switch (s->Value(optValue::PresentationPreset)) {
        case 1:
            return "Clarity first: aggregated damage numbers, stronger route cues, and restrained routine glow and "
                   "shake. Peak events stay intact.";
        case 2:
            return "Impact first: damage numbers hidden and full routine glow and shake. The Screen Shake toggle "
                   "remains independent.";
        default:
            return "Custom mix — changing Damage Numbers selects Custom. Waveform rendering is never changed by "
                   "this preset.";
        }
    case opt::LaneCorners:
        return s->Value(optValue::LaneStyle) == 1
                   ? "Sharp bends with raised shoulders, a recessed light channel, and traveling pulse."
                   : "Soft bends with a clean recessed channel and no inside-corner overdraw.";
    case opt::GroupedHUDBars:
        return s->Flag(optFlag::HUDBarsGrouped)
                   ? "Grouped — top telemetry and bottom controls share full-width glass chassis."
                   : "Floating — gameplay HUD clusters remain independent with open space between them.";
    case opt::UIScale:
        switch (s->Value(optValue::UIScale)) {
        case 125: return "Comfortable — shared labels and body text render at 125%; fixed controls adapt as needed.";
        case 150: return "Large — shared labels and body text render at 150%; fixed controls adapt as needed.";
        default: return "Standard — the authored 100% interface scale.";
        }
    case opt::HighContrastText:
        return s->Flag(optFlag::HighContrast) ? "On — UI glyphs are brighter and decorative text-glow layers are removed."
                                              : "Off — UI text uses the standard neon color and glow treatment.";
    case opt::RemoteLogTarget: {
        auto t = s->GetRemoteLogTarget();
        if (t.empty()) return "Disabled — logs stay on this device";
        if (equalFoldASCII(t, "auto")) return "Auto-discover a LAN log relay while testing";
        // The width of 320 covers the prefix too, so a long target loses its end and not the words
        // that say it is an override.
        return truncateOptionValue("Manual override: " + t, 320);
    }
    default: return std::string(cat);
    }
}

// Buttons read OPEN, except that the remote log button shows its state: OFF without a target, AUTO
// in any letter case, or the target itself. The label is shortened last, so even these words are
// cut if the button is too narrow.
std::string optionsControls::buttonLabel(Option o, double width) {
    std::string label = "OPEN";
    if (o == opt::RemoteLogTarget && optSettings != nullptr) {
        auto t = optSettings->GetRemoteLogTarget();
        label = t.empty() ? "OFF" : equalFoldASCII(t, "auto") ? "AUTO" : t;
    }
    return truncateOptionValue(label, width);
}

}  // namespace hw::stageselect
