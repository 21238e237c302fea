/*
 * Reads and changes the player's settings and profile flags, which live in a Manager shared
 * between threads and guarded by mu. Getters take mu shared and many of them repair a stored value
 * as they read it, so absent or out-of-range data still yields something usable. Most setters
 * first bring their argument into range, then hand changeSetting a lambda that writes the fields,
 * with a flag saying whether the graphics preset falls back to custom. Those lambdas capture
 * locals by reference, so they have to run before the setter returns. Tutorial marks and bonus
 * stars go through UpdateProfile instead, and presets write several settings as one choice.
 */
#include <algorithm>
#include <cmath>

#include "internal/core/log.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {

// Moves both ends inward past ASCII whitespace and copies what is left, so "  a b " gives "a b"
// with the inner space kept. Blank or empty input gives an empty string, because b stops at e and
// the second loop then has nothing to do.
std::string trimSpace(std::string_view s) {
    auto sp = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t b = 0, e = s.size();
    while (b < e && sp(s[b])) ++b;
    while (e > b && sp(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// Callers in this code take a null result to mean that no entry matches, and write through a
// non-null one to change the entry in place.
MonitorFullscreenTarget* findMonitorFullscreenTarget(Settings& s, std::string_view name, int64_t w, int64_t h);

// Limits a scale to 0.5 through 3.0. Infinity ends up as 3.0 and negative infinity as 0.5.
double clampWindowScale(double s) {
    if (!(s >= 0.5)) return 0.5;  // NaN as well: it must never reach an integer conversion
    if (s > 3.0) return 3.0;
    return s;
}

std::pair<int64_t, int64_t> legacyWindowSize(double s) {
    double c = clampWindowScale(s);
    return {static_cast<int64_t>(1920.0 * c), static_cast<int64_t>(1080.0 * c)};
}

// Snaps to the nearest of 100, 125 and 150, with zero and negatives read as 100. For 112 the
// distances are 12 to 100 and 13 to 125, so it stays 100; 113 becomes 125. Anything from 138 up
// becomes 150.
int64_t normalizeUIScale(int64_t v) {
    if (v <= 0) return 100;
    int64_t best = 100;
    for (int64_t c : {125, 150}) {
        if (std::llabs(c - v) < std::llabs(best - v)) best = c;
    }
    return best;
}

Settings defaultSettingsForPlatform(std::string_view platform) {
    Settings s;
    s.AudioEnabled = true;
    s.MusicVolume = 80;
    s.SFXVolume = 70;
    s.WindowScale = 1.0;
    s.WindowWidth = 1920;
    s.WindowHeight = 1080;
    s.ShapeQuality = 2;
    s.BloomEnabled = true;
    s.BloomQuality = 1;
    s.EmissiveBloomEnabled = true;
    s.EmissiveBloomBrightness = 100;
    s.EmissiveBloomDarkness = 100;
    s.FXAAEnabled = true;
    s.HDRBrightness = 100;
    s.HDRDarkness = 100;
    s.UIScale = 100;
    s.ShowDamageNums = true;
    s.ScreenShake = true;
    s.MaxReplays = 100;
    s.HapticsEnabled = true;
    s.GamepadCursorSpeed = 2;
    s.MouseCursorStyle = 1;
    // The match is exact and case-sensitive, and any other name keeps the common values. Mode 4 is
    // paired with FXAA off to follow the rule in SetAAMode that FXAAEnabled is true only for mode
    // 1.
    if (platform == "ios") {
        s.AAMode = 4;
        s.FXAAEnabled = false;
    }
    return s;
}

Settings defaultSettings() { return defaultSettingsForPlatform("windows"); }

bool Manager::HasSavedSettings() const {
    std::shared_lock l(mu);
    return settingsLoaded;
}

// Takes no lock itself but writes settings, so the caller must already hold mu exclusively. Preset
// 0 means custom. While applyingPreset is set the preset is left alone, since the changes then
// come from the preset itself.
void Manager::markPresetCustomLocked() {
    if (!applyingPreset && settings.GraphicsPreset != 0) settings.GraphicsPreset = 0;
}

namespace {
int64_t clampI(int64_t v, int64_t lo, int64_t hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

// Plain getter and setter pairs: the read rule is "as stored", the store
// rule is given by the expression over v, and G marks a graphics setting
// that turns the graphics preset back to custom.
#define HW_SETTING(Type, Getter, Setter, Field, Store, G)                       \
    Type Manager::Getter() const {                                             \
        return readSetting<Type>([](const Settings& s) { return s.Field; });   \
    }                                                                          \
    void Manager::Setter(Type v) {                                             \
        auto stored = (Store);                                                 \
        changeSetting(G, [&](Settings& s) { s.Field = stored; });              \
    }

// The clamp runs before changeSetting, so SetMusicVolume(130) stores 100 and SetMusicVolume(-5)
// stores 0. HDR brightness, HDR darkness and MaxReplays are stored exactly as given.
HW_SETTING(bool, IsAudioEnabled, SetAudioEnabled, AudioEnabled, v, false)
HW_SETTING(int64_t, GetMusicVolume, SetMusicVolume, MusicVolume, clampI(v, 0, 100), false)
HW_SETTING(int64_t, GetSFXVolume, SetSFXVolume, SFXVolume, clampI(v, 0, 100), false)
HW_SETTING(bool, IsFullscreen, SetFullscreen, Fullscreen, v, false)
HW_SETTING(bool, IsVSyncEnabled, SetVSyncEnabled, VSyncEnabled, v, false)
HW_SETTING(bool, IsBloomEnabled, SetBloomEnabled, BloomEnabled, v, true)
HW_SETTING(bool, IsDualThresholdBloomEnabled, SetDualThresholdBloomEnabled, DualThresholdBloomEnabled, v, true)
HW_SETTING(bool, IsEmissiveBloomEnabled, SetEmissiveBloomEnabled, EmissiveBloomEnabled, v, true)
HW_SETTING(bool, IsFXAAEnabled, SetFXAAEnabled, FXAAEnabled, v, true)
HW_SETTING(bool, IsRCASEnabled, SetRCASEnabled, RCASEnabled, v, true)
HW_SETTING(bool, IsChromaticAberrationEnabled, SetChromaticAberrationEnabled, ChromaticAberrationEnabled, v, true)
HW_SETTING(bool, IsScanlinesEnabled, SetScanlinesEnabled, ScanlinesEnabled, v, true)
HW_SETTING(bool, IsReflectionsEnabled, SetReflectionsEnabled, ReflectionsEnabled, v, true)
HW_SETTING(bool, IsRayLightingEnabled, SetRayLightingEnabled, RayLightingEnabled, v, true)
HW_SETTING(bool, IsAdaptiveQualityEnabled, SetAdaptiveQualityEnabled, AdaptiveQualityEnabled, v, true)
HW_SETTING(bool, IsHDREnabled, SetHDREnabled, HDREnabled, v, true)
HW_SETTING(int64_t, GetHDRBrightness, SetHDRBrightness, HDRBrightness, v, true)
HW_SETTING(int64_t, GetHDRDarkness, SetHDRDarkness, HDRDarkness, v, true)
HW_SETTING(bool, IsHighContrastTextEnabled, SetHighContrastTextEnabled, HighContrastText, v, false)
HW_SETTING(bool, IsPhotosensitiveMode, SetPhotosensitiveMode, PhotosensitiveMode, v, false)
HW_SETTING(int64_t, GetColorblindMode, SetColorblindMode, ColorblindMode, clampI(v, 0, 3), false)
HW_SETTING(bool, IsShowFPS, SetShowFPS, ShowFPS, v, false)
HW_SETTING(bool, IsScreenShake, SetScreenShake, ScreenShake, v, false)
HW_SETTING(bool, AreHUDBarsGrouped, SetHUDBarsGrouped, HUDBarsGrouped, v, false)
HW_SETTING(bool, IsAutoSendWaves, SetAutoSendWaves, AutoSendWaves, v, false)
HW_SETTING(bool, IsPhonePlacementPreview, SetPhonePlacementPreview, PhonePlacementPreview, v, false)
HW_SETTING(int64_t, GetMaxReplays, SetMaxReplays, MaxReplays, v, false)
HW_SETTING(bool, IsHapticsEnabled, SetHapticsEnabled, HapticsEnabled, v, false)
HW_SETTING(int64_t, GetGamepadCursorSpeed, SetGamepadCursorSpeed, GamepadCursorSpeed, clampI(v, 0, 4), false)
HW_SETTING(bool, IsPerfLoggingEnabled, SetPerfLoggingEnabled, PerfLoggingEnabled, v, false)

#undef HW_SETTING

std::pair<std::string, std::string> Manager::GetAudioDevice() const {
    // Both strings are copied under one lock, so the id and the name belong to the same device
    // choice.
    std::shared_lock l(mu);
    return {settings.AudioDeviceID, settings.AudioDeviceName};
}
void Manager::SetAudioDevice(const std::string& id, const std::string& name) {
    changeSetting(false, [&](Settings& s) {
        s.AudioDeviceID = id;
        s.AudioDeviceName = name;
    });
}

std::pair<int64_t, int64_t> Manager::GetWindowedResolution() const {
    std::shared_lock l(mu);
    // An explicit size counts only when both sides are positive; otherwise the size is worked out
    // from the scale.
    if (settings.WindowWidth > 0 && settings.WindowHeight > 0) return {settings.WindowWidth, settings.WindowHeight};
    return legacyWindowSize(settings.WindowScale);
}
void Manager::SetWindowedResolution(int64_t w, int64_t h) {
    // The floor of 640x480 is applied per side, so a request for 300x900 is stored as 640x900.
    w = std::max<int64_t>(w, 640);
    h = std::max<int64_t>(h, 480);
    changeSetting(false, [&](Settings& s) {
        s.WindowWidth = w;
        s.WindowHeight = h;
        // The scale follows the width alone, whatever the height: 2560x1440 and 2560x1080 both
        // store about 1.33. It has to be updated with the size, because code that falls back to
        // WindowScale would otherwise see the old window.
        s.WindowScale = static_cast<double>(w) / 1920.0;
    });
}
double Manager::GetWindowScale() const {
    std::shared_lock l(mu);
    // The width wins over the stored scale when there is one. Without it, a scale under 0.5, such
    // as a zero, reads as 1.0.
    if (settings.WindowWidth > 0) return static_cast<double>(settings.WindowWidth) / 1920.0;
    return settings.WindowScale < 0.5 ? 1.0 : settings.WindowScale;
}
void Manager::SetWindowScale(double sc) {
    // A non-finite scale would be written as a number JSON cannot hold and
    // fail every later settings save.
    if (!std::isfinite(sc)) {
        log::Printf("[SAVE] ignored non-finite window scale %v", sc);
        return;
    }
    // The size is computed from the clamped scale and all three fields are stored together, so the
    // size and scale getters agree afterwards. A scale of 5 is stored as 3.0 with 5760x3240.
    double c = clampWindowScale(sc);
    auto [w, h] = legacyWindowSize(c);
    changeSetting(false, [&](Settings& s) {
        s.WindowScale = c;
        s.WindowWidth = w;
        s.WindowHeight = h;
    });
}

namespace {
// Picks the explicit fullscreen size first, then the size derived from the window scale if
// fullscreen is on. A result of 0x0 means that no fullscreen size has been chosen. It does not
// lock, so callers hold mu.
std::pair<int64_t, int64_t> fullscreenOf(const Settings& s) {
    if (s.FullscreenWidth > 0 && s.FullscreenHeight > 0) return {s.FullscreenWidth, s.FullscreenHeight};
    if (s.Fullscreen) return legacyWindowSize(s.WindowScale);
    return {0, 0};
}
}  // namespace

std::pair<int64_t, int64_t> Manager::GetFullscreenResolution() const {
    std::shared_lock l(mu);
    return fullscreenOf(settings);
}
void Manager::SetFullscreenResolution(int64_t w, int64_t h) {
    // Zero or less is raised to 1 because fullscreenOf reads a non-positive side as "not set" and
    // would ignore the pair.
    if (w <= 0) w = 1;
    if (h <= 0) h = 1;
    changeSetting(false, [&](Settings& s) {
        s.FullscreenWidth = w;
        s.FullscreenHeight = h;
    });
}

std::pair<int64_t, int64_t> Manager::GetFullscreenResolutionForMonitor(std::string_view name, int64_t mw,
                                                                       int64_t mh) const {
    std::shared_lock l(mu);
    // The cast is needed because the lookup takes a non-const reference; here the entry is only
    // read. The pointer leads into shared settings, so its values are copied out while the lock is
    // still held.
    auto* t = findMonitorFullscreenTarget(const_cast<Settings&>(settings), name, mw, mh);
    if (t != nullptr && t->FullscreenWidth > 0 && t->FullscreenHeight > 0) return {t->FullscreenWidth, t->FullscreenHeight};
    // The general fullscreen size applies only while no monitor has an entry. Once the list holds
    // at least one, a monitor without a usable entry gets 0x0 instead of a size picked for another
    // screen.
    if (!settings.MonitorFullscreenTargets || settings.MonitorFullscreenTargets->empty()) return fullscreenOf(settings);
    return {0, 0};
}

void Manager::SetFullscreenResolutionForMonitor(std::string_view name, int64_t mw, int64_t mh, int64_t fw, int64_t fh) {
    std::string n = trimSpace(name);
    mw = std::max<int64_t>(mw, 0);
    mh = std::max<int64_t>(mh, 0);
    // At least 1 on each side, because the getter treats an entry with a zero side as unusable.
    if (fw <= 0) fw = 1;
    if (fh <= 0) fh = 1;
    changeSetting(false, [&](Settings& s) {
        // Looking up first lets a known monitor have its entry updated instead of gaining a second
        // one.
        auto* t = findMonitorFullscreenTarget(s, n, mw, mh);
        if (t == nullptr) {
            if (!s.MonitorFullscreenTargets) s.MonitorFullscreenTargets.emplace();
            // The two zeros are placeholders that the assignments below overwrite. The pointer is
            // taken only after the push, because growing the vector can move its elements.
            s.MonitorFullscreenTargets->push_back({n, mw, mh, 0, 0});
            t = &s.MonitorFullscreenTargets->back();
        }
        t->FullscreenWidth = fw;
        t->FullscreenHeight = fh;
    });
}

std::tuple<std::string, int64_t, int64_t> Manager::GetMonitorPreference() const {
    std::shared_lock l(mu);
    // The name is trimmed on reading too, which covers a stored value that did not pass through
    // the setter.
    return {trimSpace(settings.MonitorName), settings.MonitorWidth, settings.MonitorHeight};
}
void Manager::SetMonitorPreference(std::string_view name, int64_t w, int64_t h) {
    std::string n = trimSpace(name);
    changeSetting(false, [&](Settings& s) {
        s.MonitorName = n;
        s.MonitorWidth = std::max<int64_t>(w, 0);
        s.MonitorHeight = std::max<int64_t>(h, 0);
    });
}

bool Manager::IsLowLatency() const {
    std::shared_lock l(mu);
    // The field is optional: a value never chosen reads as false, and the setter makes it present
    // even when it stores false.
    return settings.LowLatency.value_or(false);
}
void Manager::SetLowLatency(bool v) {
    changeSetting(false, [&](Settings& s) { s.LowLatency = v; });
}

int64_t Manager::GetGraphicsPreset() const {
    std::shared_lock l(mu);
    auto p = settings.GraphicsPreset;
    return p >= 0 && p <= 3 ? p : 0;
}
// Anything outside 0 to 3 is stored as 0, custom. This records only the number and leaves the
// individual graphics settings alone; ApplyGraphicsPreset is the call that changes both.
void Manager::SetGraphicsPreset(int64_t v) {
    if (v < 0 || v > 3) v = 0;
    changeSetting(false, [&](Settings& s) { s.GraphicsPreset = v; });
}

int64_t Manager::GetShapeQuality() const {
    std::shared_lock l(mu);
    // Zero or less counts as unset and reads as 2, the same level the default settings use. The
    // setter stores 1 to 4, so it never produces the unset value.
    return settings.ShapeQuality > 0 ? settings.ShapeQuality : 2;
}
void Manager::SetShapeQuality(int64_t v) {
    v = clampI(v, 1, 4);
    changeSetting(true, [&](Settings& s) { s.ShapeQuality = v; });
}

double Manager::GetRenderScale() const {
    std::shared_lock l(mu);
    double r = settings.RenderScale;
    // Exact comparison works here because 1.5 and 2.0 have exact binary forms and the setter
    // stores those very constants. Any other stored value reads as 1.0.
    return r == 1.5 || r == 2.0 ? r : 1.0;
}
void Manager::SetRenderScale(double x) {
    // Rounds to the nearest step, with the borders going up: 1.2 gives 1.0, 1.25 gives 1.5 and
    // 1.75 gives 2.0.
    double v = x >= 1.75 ? 2.0 : (x >= 1.25 ? 1.5 : 1.0);  // a NaN compares false: 1.0
    changeSetting(true, [&](Settings& s) { s.RenderScale = v; });
}

int64_t Manager::GetBloomQuality() const {
    std::shared_lock l(mu);
    // An unset quality reads as 2, which is not the 1 that the default settings assign, so an
    // absent value and a default one behave differently.
    return settings.BloomQuality > 0 ? settings.BloomQuality : 2;
}
void Manager::SetBloomQuality(int64_t v) {
    v = clampI(v, 1, 2);
    changeSetting(true, [&](Settings& s) { s.BloomQuality = v; });
}

int64_t Manager::GetEmissiveBloomBrightness() const {
    std::shared_lock l(mu);
    // A zero is ambiguous. With emissive bloom off it is taken as never set and reads as 100; with
    // it on, zero is a real choice and is returned. The darkness getter follows the same rule.
    if (settings.EmissiveBloomBrightness == 0 && !settings.EmissiveBloomEnabled) return 100;
    return settings.EmissiveBloomBrightness;
}
void Manager::SetEmissiveBloomBrightness(int64_t v) {
    v = clampI(v, 0, 200);
    // The flag is false because ApplyGraphicsPreset does not set this value, so changing it does
    // not depart from a preset.
    changeSetting(false, [&](Settings& s) { s.EmissiveBloomBrightness = v; });
}
int64_t Manager::GetEmissiveBloomDarkness() const {
    std::shared_lock l(mu);
    if (settings.EmissiveBloomDarkness == 0 && !settings.EmissiveBloomEnabled) return 100;
    return settings.EmissiveBloomDarkness;
}
void Manager::SetEmissiveBloomDarkness(int64_t v) {
    v = clampI(v, 0, 200);
    changeSetting(false, [&](Settings& s) { s.EmissiveBloomDarkness = v; });
}

int64_t Manager::GetAAMode() const {
    std::shared_lock l(mu);
    // A non-zero mode is final. Zero falls back to the older on/off switch, so FXAAEnabled alone
    // reads as mode 1.
    if (settings.AAMode != 0) return settings.AAMode;
    return settings.FXAAEnabled ? 1 : 0;
}
void Manager::SetAAMode(int64_t m) {
    changeSetting(true, [&](Settings& s) {
        s.AAMode = m;
        // Keeps the switch in step with the mode. Without this, storing mode 0 while FXAAEnabled
        // was true would read back as 1.
        s.FXAAEnabled = m == 1;
    });
}

int64_t Manager::GetMetalFXQuality() const {
    std::shared_lock l(mu);
    auto q = settings.MetalFXQuality;
    // Out-of-range values are handled differently on each side: a stored 7 reads as 0, while
    // passing 7 to the setter clamps it to 3.
    return q >= 0 && q <= 3 ? q : 0;
}
void Manager::SetMetalFXQuality(int64_t v) {
    v = clampI(v, 0, 3);
    changeSetting(true, [&](Settings& s) { s.MetalFXQuality = v; });
}

int64_t Manager::GetWaveformRenderer() const {
    std::shared_lock l(mu);
    auto w = settings.WaveformRenderer;
    return w >= 0 && w <= 1 ? w : 0;
}
void Manager::SetWaveformRenderer(int64_t v) {
    v = clampI(v, 0, 1);
    changeSetting(true, [&](Settings& s) { s.WaveformRenderer = v; });
}

int64_t Manager::GetUIScale() const {
    std::shared_lock l(mu);
    // Normalizing on reading as well as on storing means callers see only 100, 125 or 150,
    // whatever the stored number is.
    return normalizeUIScale(settings.UIScale);
}
void Manager::SetUIScale(int64_t v) {
    v = normalizeUIScale(v);
    changeSetting(false, [&](Settings& s) { s.UIScale = v; });
}

bool Manager::IsShowDamageNums() const {
    std::shared_lock l(mu);
    return settings.ShowDamageNums;
}
void Manager::SetShowDamageNums(bool v) {
    changeSetting(false, [&](Settings& s) {
        s.ShowDamageNums = v;
        // A presentation preset dictates this flag, so setting it by hand returns the preset to 0,
        // even if the flag's value stays the same.
        if (s.PresentationPreset != 0) s.PresentationPreset = 0;
    });
}

int64_t Manager::GetMouseCursorStyle() const {
    std::shared_lock l(mu);
    auto c = settings.MouseCursorStyle;
    // Style 0 is a valid choice and is returned as such; only values outside 0 to 5 fall back to
    // 1, the default style.
    return c >= 0 && c <= 5 ? c : 1;
}
void Manager::SetMouseCursorStyle(int64_t v) {
    v = clampI(v, 0, 5);
    changeSetting(false, [&](Settings& s) { s.MouseCursorStyle = v; });
}

std::string Manager::GetRemoteLogTarget() const {
    std::shared_lock l(mu);
    return trimSpace(settings.RemoteLogTarget);
}
void Manager::SetRemoteLogTarget(std::string_view v) {
    std::string t = trimSpace(v);
    changeSetting(false, [&](Settings& s) { s.RemoteLogTarget = t; });
}

// ---- input bindings ----

namespace {
// Builds a separate copy of the bindings. An absent map stays absent while an empty map stays an
// empty map, so the two remain distinct.
BindingData cloneBindings(const BindingData& b) {
    if (!b) return std::nullopt;
    BindingData out;
    out.emplace();
    out->reserve(b->size());
    for (const auto& [k, e] : *b) {
        // An entry with no value is kept under its key rather than dropped, so the copy has the
        // same set of keys.
        if (!e) {
            (*out)[k] = std::nullopt;
            continue;
        }
        BindingEntry n;
        if (e->Keys && !e->Keys->empty()) n.Keys = *e->Keys;  // an empty list copies as absent
        n.Button = e->Button;
        n.Modifier = e->Modifier;
        (*out)[k] = std::move(n);
    }
    return out;
}
}  // namespace

BindingData Manager::GetInputBindings() const {
    std::shared_lock l(mu);
    // The caller gets its own copy and can go on using it after the lock is released.
    return cloneBindings(data->InputBindings);
}
void Manager::SetInputBindings(const BindingData& b) {
    // Copying before taking the lock keeps the exclusive section down to a single move.
    BindingData copy = cloneBindings(b);
    {
        std::unique_lock l(mu);
        data->InputBindings = std::move(copy);
    }
    // The bindings are written straight into data, not through changeSetting or UpdateProfile, so
    // the save is requested here, after the inner block has released mu.
    requestSave();
}

// ---- profile-backed flags ----

bool Manager::IsTutorialCompleted() const {
    std::shared_lock l(mu);
    return data->TutorialCompleted;
}
void Manager::SetTutorialCompleted(bool v) {
    UpdateProfile([&](PlayerData& p) { p.TutorialCompleted = v; });
}
bool Manager::IsHeroShowcaseCompleted() const {
    std::shared_lock l(mu);
    // A finished tutorial implies a finished showcase. While TutorialCompleted is set, this stays
    // true even after SetHeroShowcaseCompleted(false).
    return data->HeroShowcaseCompleted || data->TutorialCompleted;
}
void Manager::SetHeroShowcaseCompleted(bool v) {
    UpdateProfile([&](PlayerData& p) { p.HeroShowcaseCompleted = v; });
}
int64_t Manager::GetHeroShowcasePhase() const {
    std::shared_lock l(mu);
    return data->HeroShowcasePhase;
}
void Manager::SetHeroShowcasePhase(int64_t v) {
    UpdateProfile([&](PlayerData& p) { p.HeroShowcasePhase = v; });
}

namespace {
// An absent map, a missing key and a stored false all read as false. Using find keeps the lookup
// from inserting keys, which readers under a shared lock must not do.
bool markOf(const Map<std::string, bool>& m, const std::string& k) {
    if (!m) return false;
    auto it = m->find(k);
    return it != m->end() && it->second;
}
// The map is created on the first mark. Marking the same key again changes nothing.
void setMark(Map<std::string, bool>& m, const std::string& k) {
    if (!m) m.emplace();
    (*m)[k] = true;
}
}  // namespace

bool Manager::HasSeenTowerShowcase(const std::string& id) const {
    std::shared_lock l(mu);
    return markOf(data->TowerShowcasesSeen, id);
}
void Manager::SetTowerShowcaseSeen(const std::string& id) {
    UpdateProfile([&](PlayerData& p) { setMark(p.TowerShowcasesSeen, id); });
}
bool Manager::HasSeenUpgradeTutorial(const std::string& key) const {
    std::shared_lock l(mu);
    return markOf(data->UpgradeTutorialsSeen, key);
}
void Manager::SetUpgradeTutorialSeen(const std::string& key) {
    UpdateProfile([&](PlayerData& p) { setMark(p.UpgradeTutorialsSeen, key); });
}
bool Manager::IsUpgradeTutorialDone(const std::string& key) const {
    std::shared_lock l(mu);
    // Seen and done are separate maps, so marking a tutorial as seen does not make it done, nor
    // the other way round.
    return markOf(data->UpgradeTutorialsDone, key);
}
void Manager::SetUpgradeTutorialDone(const std::string& key) {
    UpdateProfile([&](PlayerData& p) { setMark(p.UpgradeTutorialsDone, key); });
}
void Manager::AddBonusStars(int64_t n) {
    // The addition works on the profile's current total inside the callback, not on a number read
    // earlier. A negative n lowers the total, and no limit is applied.
    UpdateProfile([&](PlayerData& p) { p.BonusStars += n; });
}
void Manager::AddBonusMasteryStars(int64_t n) {
    UpdateProfile([&](PlayerData& p) { p.BonusMasteryStars += n; });
}

// ---- presets and lane styles ----

GraphicsPresetValues detectRecommended() {
    // Returns fixed values; nothing about the machine is examined. The list is positional, so a
    // change in the order of the struct's fields must be repeated here and in
    // resolveGraphicsPreset.
    return {3, 1.0, true, 1, false, true, true, 1, 0, false, 50, 50, false, false, true, true, false, 0, false};
}

// Only 1 and 3 have their own values. Preset 2, and also 0 or an unknown number, gets the
// recommended set.
GraphicsPresetValues resolveGraphicsPreset(int64_t preset) {
    if (preset == 1) return {2, 1.0, true, 1, false, true, true, 4, 2, false, 50, 50, false, false, true, false, false, 1, false};
    if (preset == 3) return {4, 2.0, true, 2, true, true, true, 4, 0, true, 50, 50, true, true, true, true, true, 0, false};
    return detectRecommended();
}

// Runs the ordinary setters one by one under the applyingPreset flag, then records the preset and
// returns the values it was built from.
GraphicsPresetValues Manager::ApplyGraphicsPreset(int64_t preset) {
    GraphicsPresetValues r = resolveGraphicsPreset(preset);
    {
        std::unique_lock l(mu);
        // Must be set before the first setter runs, since each graphics change would otherwise
        // turn the preset back to custom. The lock ends with this block, so mu is free while the
        // setters run.
        applyingPreset = true;
    }
    // Clears the flag on every way out, including an exception from a setter; a flag left set
    // would stop later manual changes from marking the preset as custom. The destructor locks mu
    // itself, so the function must not hold it when it returns.
    struct Clear {
        Manager* m;
        ~Clear() {
            std::unique_lock l(m->mu);
            m->applyingPreset = false;
        }
    } clear{this};
    SetShapeQuality(r.ShapeQuality);
    SetRenderScale(r.RenderScale);
    SetBloomEnabled(r.BloomEnabled);
    SetBloomQuality(r.BloomQuality);
    SetDualThresholdBloomEnabled(r.DualThresholdBloomEnabled);
    SetEmissiveBloomEnabled(r.EmissiveBloomEnabled);
    SetFXAAEnabled(r.FXAAEnabled);
    // Has to follow SetFXAAEnabled, because it overwrites that switch with "mode is 1". For a
    // preset using mode 4, FXAAEnabled therefore ends up false.
    SetAAMode(r.AAMode);
    SetMetalFXQuality(r.MetalFXQuality);
    SetHDREnabled(r.HDREnabled);
    SetHDRBrightness(r.HDRBrightness);
    SetHDRDarkness(r.HDRDarkness);
    SetChromaticAberrationEnabled(r.ChromaticAberrationEnabled);
    SetScanlinesEnabled(r.ScanlinesEnabled);
    SetRCASEnabled(r.RCASEnabled);
    SetReflectionsEnabled(r.ReflectionsEnabled);
    SetRayLightingEnabled(r.RayLightingEnabled);
    SetWaveformRenderer(r.WaveformRenderer);
    SetAdaptiveQualityEnabled(r.AdaptiveQualityEnabled);
    // Stores the number after the values are in place. An unknown preset such as 7 applies the
    // recommended values but is recorded as 0.
    SetGraphicsPreset(preset);
    return r;
}

int64_t Manager::GetPresentationPreset() const {
    std::shared_lock l(mu);
    auto p = settings.PresentationPreset;
    return p >= 0 && p <= 2 ? p : 0;
}

// Stores a presentation preset and returns whether damage numbers are now shown. Any number other
// than 1 or 2 stores 0 and leaves the damage number setting as it was.
bool Manager::ApplyPresentationPreset(int64_t preset) {
    bool shown = false;
    {
        std::unique_lock l(mu);
        // Preset 1 (tactical) shows damage numbers, 2 (cinematic) hides them.
        if (preset == 1 || preset == 2) {
            // Written directly rather than through SetShowDamageNums, which would reset the preset
            // to 0. Both fields change under one lock, so a reader cannot see them disagree.
            settings.ShowDamageNums = preset == 1;
            settings.PresentationPreset = preset;
        } else {
            settings.PresentationPreset = 0;
        }
        // Copied while mu is held, so the return value needs no second read of the shared
        // settings.
        shown = settings.ShowDamageNums;
    }
    saveSettings();
    return shown;
}

int64_t Manager::GetLaneStyle() const {
    std::shared_lock l(mu);
    auto s = settings.LaneStyle;
    // Styles other than 0 and 1 read as 0, and the setter below maps them to 0 as well instead of
    // clamping, so 5 becomes 0 and not 1.
    return s == 0 || s == 1 ? s : 0;
}

void Manager::SetLaneStyle(int64_t style) {
    if (style != 0 && style != 1) style = 0;
    changeSetting(false, [&](Settings& s) { s.LaneStyle = style; });
}

}  // namespace hw::save
