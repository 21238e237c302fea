/*
 * Passes the OPTIONS pages' reads and writes through to the save manager. The pages name a setting
 * by an optFlag or an optValue, and the switches here turn that name into the matching getter or
 * setter call. Each key has a case in both the reading and the writing switch, so a new setting
 * needs one in each. Nothing is cached, clamped or checked here: a read asks the manager afresh,
 * and limits on a value are the manager's business.
 */
#include "internal/scenes/stageselect/options/options_settings.hpp"

namespace hw::stageselect {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// flag added to optFlag without a case here.
bool optionsSettingsView::Flag(optFlag f) {
    switch (f) {
    case optFlag::Fullscreen: return m->IsFullscreen();
    case optFlag::VSync: return m->IsVSyncEnabled();
    case optFlag::Bloom: return m->IsBloomEnabled();
    case optFlag::LowLatency: return m->IsLowLatency();
    case optFlag::HDR: return m->IsHDREnabled();
    case optFlag::AdaptiveQuality: return m->IsAdaptiveQualityEnabled();
    case optFlag::ChromaticAberration: return m->IsChromaticAberrationEnabled();
    case optFlag::Scanlines: return m->IsScanlinesEnabled();
    case optFlag::DualBloom: return m->IsDualThresholdBloomEnabled();
    case optFlag::RCAS: return m->IsRCASEnabled();
    case optFlag::ShowFPS: return m->IsShowFPS();
    case optFlag::HUDBarsGrouped: return m->AreHUDBarsGrouped();
    case optFlag::ShowDamageNums: return m->IsShowDamageNums();
    case optFlag::ScreenShake: return m->IsScreenShake();
    case optFlag::Haptics: return m->IsHapticsEnabled();
    case optFlag::HighContrast: return m->IsHighContrastTextEnabled();
    case optFlag::Photosensitive: return m->IsPhotosensitiveMode();
    case optFlag::PerfLogging: return m->IsPerfLoggingEnabled();
    case optFlag::PhonePlacement: return m->IsPhonePlacementPreview();
    }
    // Reached when f matches none of the cases. The return is needed because an enum variable may
    // hold a number no enumerator names, and running off the end of a function that returns a
    // value is undefined.
    return false;
}

// Must pair each flag with the setter of the getter used in Flag, or a toggle would read one
// setting and write another. A flag without a case changes nothing.
void optionsSettingsView::SetFlag(optFlag f, bool v) {
    switch (f) {
    case optFlag::Fullscreen: m->SetFullscreen(v); break;
    case optFlag::VSync: m->SetVSyncEnabled(v); break;
    case optFlag::Bloom: m->SetBloomEnabled(v); break;
    case optFlag::LowLatency: m->SetLowLatency(v); break;
    case optFlag::HDR: m->SetHDREnabled(v); break;
    case optFlag::AdaptiveQuality: m->SetAdaptiveQualityEnabled(v); break;
    case optFlag::ChromaticAberration: m->SetChromaticAberrationEnabled(v); break;
    case optFlag::Scanlines: m->SetScanlinesEnabled(v); break;
    case optFlag::DualBloom: m->SetDualThresholdBloomEnabled(v); break;
    case optFlag::RCAS: m->SetRCASEnabled(v); break;
    case optFlag::ShowFPS: m->SetShowFPS(v); break;
    case optFlag::HUDBarsGrouped: m->SetHUDBarsGrouped(v); break;
    case optFlag::ShowDamageNums: m->SetShowDamageNums(v); break;
    case optFlag::ScreenShake: m->SetScreenShake(v); break;
    case optFlag::Haptics: m->SetHapticsEnabled(v); break;
    case optFlag::HighContrast: m->SetHighContrastTextEnabled(v); break;
    case optFlag::Photosensitive: m->SetPhotosensitiveMode(v); break;
    case optFlag::PerfLogging: m->SetPerfLoggingEnabled(v); break;
    case optFlag::PhonePlacement: m->SetPhonePlacementPreview(v); break;
    }
}

// The numbers have different meanings by key: a mode or quality index for some, a percentage such
// as the UI scale's 150 for others. The caller has to know which it asked for.
int64_t optionsSettingsView::Value(optValue v) {
    switch (v) {
    case optValue::GraphicsPreset: return m->GetGraphicsPreset();
    case optValue::ShapeQuality: return m->GetShapeQuality();
    case optValue::BloomQuality: return m->GetBloomQuality();
    case optValue::WaveformRenderer: return m->GetWaveformRenderer();
    case optValue::HDRBrightness: return m->GetHDRBrightness();
    case optValue::HDRDarkness: return m->GetHDRDarkness();
    case optValue::MusicVolume: return m->GetMusicVolume();
    case optValue::SFXVolume: return m->GetSFXVolume();
    case optValue::MouseCursor: return m->GetMouseCursorStyle();
    case optValue::ColorblindMode: return m->GetColorblindMode();
    case optValue::UIScale: return m->GetUIScale();
    case optValue::LaneStyle: return m->GetLaneStyle();
    case optValue::PresentationPreset: return m->GetPresentationPreset();
    case optValue::AAMode: return m->GetAAMode();
    case optValue::MetalFXQuality: return m->GetMetalFXQuality();
    }
    // An unmatched key reads as 0, which is also an ordinary value, such as the volume after a
    // step down from 5, so the caller cannot tell the two apart.
    return 0;
}

// Writes the number as given. GraphicsPreset goes to SetGraphicsPreset, which is not the call the
// ApplyGraphicsPreset method makes, while PresentationPreset goes to the manager's
// ApplyPresentationPreset, just as the method of that name does.
void optionsSettingsView::SetValue(optValue v, int64_t x) {
    switch (v) {
    case optValue::GraphicsPreset: m->SetGraphicsPreset(x); break;
    case optValue::ShapeQuality: m->SetShapeQuality(x); break;
    case optValue::BloomQuality: m->SetBloomQuality(x); break;
    case optValue::WaveformRenderer: m->SetWaveformRenderer(x); break;
    case optValue::HDRBrightness: m->SetHDRBrightness(x); break;
    case optValue::HDRDarkness: m->SetHDRDarkness(x); break;
    case optValue::MusicVolume: m->SetMusicVolume(x); break;
    case optValue::SFXVolume: m->SetSFXVolume(x); break;
    case optValue::MouseCursor: m->SetMouseCursorStyle(x); break;
    case optValue::ColorblindMode: m->SetColorblindMode(x); break;
    case optValue::UIScale: m->SetUIScale(x); break;
    case optValue::LaneStyle: m->SetLaneStyle(x); break;
    case optValue::PresentationPreset: m->ApplyPresentationPreset(x); break;
    case optValue::AAMode: m->SetAAMode(x); break;
    case optValue::MetalFXQuality: m->SetMetalFXQuality(x); break;
    }
}

// Hands back the row the manager returns for the preset, so the caller can pass the same values on
// to the running renderer. The fields are filled by position: this order has to follow
// optionsPresetRow, since two swapped flags, or two swapped numbers of one type, would still
// compile.
optionsPresetRow optionsSettingsView::ApplyGraphicsPreset(int64_t preset) {
    auto r = m->ApplyGraphicsPreset(preset);
    return {r.BloomEnabled,  r.BloomQuality,  r.DualThresholdBloomEnabled, r.EmissiveBloomEnabled,
            r.AAMode,        r.MetalFXQuality, r.HDREnabled,               r.HDRBrightness,
            r.HDRDarkness,   r.ChromaticAberrationEnabled, r.ScanlinesEnabled, r.RCASEnabled,
            r.RenderScale};
}

}  // namespace hw::stageselect
