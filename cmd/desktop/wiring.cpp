/*
 * Builds the desktop game's scenes and services and joins them to the host. Small adapter classes
 * each present one shared object, such as the save manager, the audio manager or the input,
 * through the interface a scene expects. Scenes::parts owns the adapters and scenes, which reach
 * one another through raw pointers and references, so its declaration order decides what is still
 * alive during teardown. The Scenes constructor builds and connects nearly everything;
 * BuildFrontEnd then adds the menu, profile and credits scenes, and Register hands every scene to
 * the host. That order must be kept, because Register passes on the pointers BuildFrontEnd fills.
 */
#include "cmd/desktop/wiring.hpp"

#include "cmd/desktop/background_shaders.hpp"
#include "cmd/desktop/gameplay_host.hpp"
#include "cmd/desktop/key_table.hpp"

#include <chrono>
#include <filesystem>

#include "internal/appdir/appdir.hpp"

#include <cmath>
#include <map>
#include <tuple>

#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "fork/drovik/keys.hpp"
#include "fork/drovik/input.hpp"
#include "fork/drovik/inpututil/inpututil.hpp"
#include "fork/drovik/run.hpp"
#include "fork/drovik/window.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/achievement/manager.hpp"
#include "internal/scenes/adapters/gameplay_achievements.hpp"
#include "internal/achievement/save_access.hpp"
#include "internal/audio/manager.hpp"
#include "internal/render/shapes/waveform_shader.hpp"
#include "internal/core/log.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/dualsense/touchpad.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/shapes/memory_trim.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/shapes/warmup.hpp"
#include "internal/data/levels.hpp"
#include "internal/scenes/credits/credits.hpp"
#include "internal/scenes/mainmenu/mainmenu.hpp"
#include "internal/scenes/profileselect/profileselect.hpp"
#include "internal/desktopapp/desktopapp.hpp"
#include "internal/scenes/stageselect/scene.hpp"
#include "fork/drovik/monitor.hpp"
#include "fork/drovik/run.hpp"
#include "internal/game/display.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/options/options_settings.hpp"
#include "internal/scenes/stageselect/play/gameplay_view.hpp"
#include "internal/scenes/stageselect/play/localdate.hpp"
#include "internal/scenes/stageselect/wiring.hpp"
#include "internal/multiplayer/discovery.hpp"
#include "cmd/desktop/rogue_wiring.hpp"
#include "cmd/desktop/versus_scene_wiring.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/replay/format.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/toast.hpp"
#include "internal/data/synergies.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/launch_song.hpp"
#include "internal/scenes/gameplay/music_reactive.hpp"
#include "internal/scenes/gameplay/agent/replay_files.hpp"
#include "internal/scenes/gameplay/world/rand_source.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/parts/sound_cues.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"

namespace desktop {
namespace {

// Taken as the program loads, before main runs.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

// The hub's one-operation view of the host.
// The window and display as the hub's display options drive them.
class hubDisplay final : public hw::stageselect::optionsDisplay {
public:
    // No window state is kept in this class: each call goes to the engine or to the game's display
    // functions, so a change made elsewhere is seen by the next query.
    bool IsFullscreen() override { return drovik::IsFullscreen(); }
    void SetFullscreen(bool on) override { drovik::SetFullscreen(on); }
    void SetVsyncEnabled(bool on) override { drovik::SetVsyncEnabled(on); }
    // Returns false and leaves out untouched when the engine reports no monitor. The monitor's
    // address, taken as a number, becomes the id that SetMonitor later looks for.
    bool CurrentMonitor(hw::stageselect::optionsMonitor& out) override {
        drovik::MonitorType* m = drovik::Monitor();
        if (m == nullptr) return false;
        auto [w, h] = m->Size();
        out = {std::string(m->Name()), int64_t(w), int64_t(h), reinterpret_cast<uintptr_t>(m)};
        return true;
    }
    // Fills out from scratch on each call, skipping null entries. The ids are made the same way as
    // in CurrentMonitor, so a caller can find the current monitor in this list by comparing ids.
    void ListMonitors(std::vector<hw::stageselect::optionsMonitor>& out) override {
        out.clear();
        for (drovik::MonitorType* m : drovik::AppendMonitors({})) {
            if (m == nullptr) continue;
            auto [w, h] = m->Size();
            out.push_back({std::string(m->Name()), int64_t(w), int64_t(h), reinterpret_cast<uintptr_t>(m)});
        }
    }
    // The id is compared as a number and never turned back into a pointer, so a stale one is not
    // dereferenced. An id that matches no listed display changes nothing, and the caller gets no
    // sign of it.
    void SetMonitor(uintptr_t id) override {
        // Only a display the engine lists now: an id from an older list may be gone.
        for (drovik::MonitorType* m : drovik::AppendMonitors({})) {
            // Returning the void call ends the search at the first match.
            if (reinterpret_cast<uintptr_t>(m) == id) return drovik::SetMonitor(m);
        }
    }
    void SetRenderResolutionScale(double q) override { hw::game::SetRenderResolutionScale(q); }
    void SetWindowSize(int64_t w, int64_t h) override { hw::game::SetWindowSize(w, h); }
    bool MetalFXSpatialAvailable() override { return drovik::MetalFXSpatialAvailable(); }
    void ReleaseMetalFXResources() override { drovik::ReleaseMetalFXResources(); }
};

// The host's live graphics state as the hub's options change it.
class hostBloom final : public hw::stageselect::BloomController {
public:
    // Holds a plain reference, so the game must outlive this view. Nothing is cached: a getter
    // called straight after a setter asks the game again.
    explicit hostBloom(hw::game::Game& g) : g(g) {}
    double EstimateVRAMUsageMB() override { return g.EstimateVRAMUsageMB(); }
    int64_t GetAAMode() override { return g.GetAAMode(); }
    int64_t GetBloomQuality() override { return g.GetBloomQuality(); }
    int64_t GetColorblindMode() override { return g.GetColorblindMode(); }
    int64_t GetEmissiveBloomBrightness() override { return g.GetEmissiveBloomBrightness(); }
    int64_t GetEmissiveBloomDarkness() override { return g.GetEmissiveBloomDarkness(); }
    int64_t GetHDRBrightness() override { return g.GetHDRBrightness(); }
    int64_t GetHDRDarkness() override { return g.GetHDRDarkness(); }
    int64_t GetMetalFXQuality() override { return g.GetMetalFXQuality(); }
    bool IsBloomEnabled() override { return g.IsBloomEnabled(); }
    bool IsChromaticAberrationEnabled() override { return g.IsChromaticAberrationEnabled(); }
    bool IsDualThresholdBloomEnabled() override { return g.IsDualThresholdBloomEnabled(); }
    bool IsEmissiveBloomEnabled() override { return g.IsEmissiveBloomEnabled(); }
    bool IsFXAAEnabled() override { return g.IsFXAAEnabled(); }
    bool IsRCASEnabled() override { return g.IsRCASEnabled(); }
    bool IsScanlinesEnabled() override { return g.IsScanlinesEnabled(); }
    void SetAAMode(int64_t m) override { g.SetAAMode(m); }
    void SetBloomEnabled(bool on) override { g.SetBloomEnabled(on); }
    void SetBloomQuality(int64_t q) override { g.SetBloomQuality(q); }
    void SetChromaticAberrationEnabled(bool on) override { g.SetChromaticAberrationEnabled(on); }
    void SetColorblindMode(int64_t m) override { g.SetColorblindMode(m); }
    void SetDualThresholdBloomEnabled(bool on) override { g.SetDualThresholdBloomEnabled(on); }
    void SetEmissiveBloomBrightness(int64_t v) override { g.SetEmissiveBloomBrightness(v); }
    void SetEmissiveBloomDarkness(int64_t v) override { g.SetEmissiveBloomDarkness(v); }
    void SetEmissiveBloomEnabled(bool on) override { g.SetEmissiveBloomEnabled(on); }
    void SetFXAAEnabled(bool on) override { g.SetFXAAEnabled(on); }
    void SetHDR(bool on) override { g.SetHDR(on); }
    void SetHDRBrightness(int64_t v) override { g.SetHDRBrightness(v); }
    void SetHDRDarkness(int64_t v) override { g.SetHDRDarkness(v); }
    void SetMetalFXQuality(int64_t q) override { g.SetMetalFXQuality(q); }
    void SetRCASEnabled(bool on) override { g.SetRCASEnabled(on); }
    void SetScanlinesEnabled(bool on) override { g.SetScanlinesEnabled(on); }

private:
    hw::game::Game& g;
};

// The hub and the front-end scenes each declare a SceneSetter interface of their own, so the same
// one-line forward exists twice, here and in sceneSetter.
class hubSceneSetter final : public hw::stageselect::SceneSetter {
public:
    explicit hubSceneSetter(hw::game::Game& g) : g(g) {}
    void SetScene(int64_t id) override { g.SetScene(id); }

private:
    hw::game::Game& g;
};

// The scenes' one-operation view of the host.
class sceneSetter final : public hw::mainmenu::SceneSetter {
public:
    explicit sceneSetter(hw::game::Game& g) : g(g) {}
    void SetScene(int64_t id) override { g.SetScene(id); }

private:
    hw::game::Game& g;
};

// The settings the front-end scenes read, over the save manager.
class frontEndSettings final : public hw::mainmenu::SaveManager, public hw::mainmenu::photosensitiveSetting {
public:
    // Shares ownership of the save manager, so the settings stay readable for as long as this view
    // exists. The two base interfaces are served by one object, and the values are read anew on
    // each call.
    explicit frontEndSettings(std::shared_ptr<hw::save::Manager> m) : m(std::move(m)) {}
    int64_t GetUIScale() override { return m->GetUIScale(); }
    bool IsHighContrastTextEnabled() override { return m->IsHighContrastTextEnabled(); }
    bool IsPerfLoggingEnabled() override { return m->IsPerfLoggingEnabled(); }
    bool IsPhotosensitiveMode() override { return m->IsPhotosensitiveMode(); }

private:
    std::shared_ptr<hw::save::Manager> m;
};

// One object stands behind five interfaces that ask for the same things, so a single JustPressed
// or LoadBindings overrides the matching function in each base. That is why the constructor and
// BuildFrontEnd can pass the same pointer twice to one SetActions call: once as the action state
// and once as the binding loader.
class actionState final : public hw::mainmenu::ActionState,
                          public hw::profileselect::BindingLoader,
                          public hw::stageselect::ActionState,
                          public hw::stageselect::BindingLoader,
                          public hw::roguescene::ActionState {
public:
    explicit actionState(hw::input::Actions& a) : a(a) {}
    bool JustPressed(int action) const override { return a.JustPressed(action); }
    std::optional<std::string> KeyLabel(int action) const override { return a.ActionKeyLabel(action); }
    // Bindings loaded here go into the one Actions object that gameplay also reads, so a profile's
    // keys apply to all scenes and not just to the one that loaded them.
    void LoadBindings(const hw::save::BindingData& b) override { a.LoadBindings(b); }

private:
    hw::input::Actions& a;
};

// The profile selection's view of the save manager.
class profileStore final : public hw::profileselect::SaveManager {
public:
    // Shares ownership of the save manager. Calls that can fail hand their Result straight back,
    // leaving the profile scene to deal with the error.
    explicit profileStore(std::shared_ptr<hw::save::Manager> m) : m(std::move(m)) {}
    int64_t GetUIScale() override { return m->GetUIScale(); }
    bool IsHighContrastTextEnabled() override { return m->IsHighContrastTextEnabled(); }
    bool IsPhotosensitiveMode() override { return m->IsPhotosensitiveMode(); }
    hw::save::ProfileSummary PeekProfile(int slot) override { return m->PeekProfile(slot); }
    hw::Result<void> LoadProfile(int slot) override { return m->LoadProfile(slot); }
    bool FixtureActive() override { return m->FixtureActive(); }
    hw::Result<void> DeleteProfile(int slot) override { return m->DeleteProfile(slot); }
    int GetActiveSlot() override { return m->GetActiveSlot(); }
    hw::save::BindingData GetInputBindings() override { return m->GetInputBindings(); }
    bool IsTutorialCompleted() override { return m->IsTutorialCompleted(); }
    std::string GetSelectedHero() override { return m->ProfileSnapshot().SelectedHero; }
    // The callback holds id by reference, so it may only run while this call is in progress.
    void SetSelectedHero(const std::string& id) override {
        m->UpdateProfile([&](hw::save::PlayerData& p) { p.SelectedHero = id; });
    }
    // A profile with no lesson table and a table without this lesson give the same answer, a
    // default-constructed progress. The caller therefore cannot tell the two apart. The result is
    // returned by value because the snapshot it is read from ends with this call.
    hw::save::TrainingLessonProgress GetTrainingLessonProgress(const std::string& lesson) override {
        auto p = m->ProfileSnapshot();
        if (!p.TrainingLessons) return {};
        auto it = p.TrainingLessons->find(lesson);
        return it == p.TrainingLessons->end() ? hw::save::TrainingLessonProgress{} : it->second;
    }
    hw::save::CloudSyncInfo CloudSyncInfo() override { return m->GetCloudSyncInfo(); }
    bool HasCloudConflict(int slot) override { return m->HasCloudConflict(slot); }
    hw::Result<void> ResolveCloudConflict(int slot, bool useCloud) override {
        return m->ResolveCloudConflict(slot, useCloud);
    }
    hw::Result<void> RetryCloudSync(int slot) override { return m->RetryCloudSync(slot); }
    void PlayWithoutSaving() override { m->StartUnsavedProfile(); }
    // The interface returns nothing, so a failed load on the way out can only be logged; the
    // caller carries on as if the profile had been left.
    void EndPlayWithoutSaving() override {
        if (auto r = m->ExitProfileFixture().Loaded; !r)
            hw::log::Printf("[PROFILE] leaving the unsaved profile: %v", r.error());
    }

private:
    std::shared_ptr<hw::save::Manager> m;
};

// Lets the profile selection choose what gameplay will start with, without depending on the
// gameplay scene's full type. Both setters go to the scene itself and not to the gameplayEntry
// wrapper that the host runs.
class gameplayStarter final : public hw::profileselect::GameplayStarter {
public:
    explicit gameplayStarter(hw::gameplay::Scene& s) : s(s) {}
    void SetLevel(int64_t level) override { s.SetLevel(level); }
    void SetMode(int64_t mode) override { s.SetMode(mode); }

private:
    hw::gameplay::Scene& s;
};

// The gamepad and the actions, stepped by the host each tick.
class inputTick final : public hw::game::TickService {
public:
    inputTick(hw::input::Gamepad& pad, hw::input::Actions& actions) : pad(pad), actions(actions) {}
    // The pad is stepped before the actions because the actions were built on this pad: they have
    // to be resolved from its state for the current tick, not from the one before.
    void Update(double step) override {
        pad.Update(step);
        actions.Update();
    }

private:
    hw::input::Gamepad& pad;
    hw::input::Actions& actions;
};

// The player's input as the gameplay scene reads it each tick: the resolved
// actions by name, keys by name, both mouse buttons, the wheel, touches, the
// pad's virtual cursor and the screen's layout values.
class gameplayInput final : public hw::gameplay::InputView,
                            public hw::gameplay::padButtonNames,
                            public hw::gameplay::keyActivity {
public:
    // Builds the name table once, so that the scene can ask for actions by name on every tick.
    // Actions with an empty name are left out and cannot be queried here. If two actions had the
    // same name, emplace would keep the one with the lower number. The pad and the actions are
    // held by reference and must outlive this view.
    gameplayInput(hw::input::Gamepad& pad, hw::input::Actions& actions) : pad(pad), actions(actions) {
        for (hw::input::GameAction a = 0; a < hw::input::ActionCount; ++a) {
            auto name = hw::input::GetActionDef(a).Name;
            if (!name.empty()) actionIDs.emplace(std::move(name), a);
        }
        // Room set aside up front, so the per-tick queries do not allocate unless a tick brings
        // more entries than this.
        touchBuf.reserve(16);
        keyBuf.reserve(256);
    }
    bool Focused() override { return drovik::IsFocused(); }
    // A name that is not in the table reads as not pressed instead of being an error, so a
    // misspelt action name fails silently. The other action queries below treat unknown names the
    // same way.
    bool ActionPressed(std::string_view a) override {
        auto it = actionIDs.find(a);
        return it != actionIDs.end() && actions.JustPressed(it->second);
    }
    // Asks about the pad alone, where ActionPressed asks for the action as a whole; callers use
    // this one when the device matters.
    bool GamepadActionPressed(std::string_view a) override {
        auto it = actionIDs.find(a);
        return it != actionIDs.end() && actions.GamepadJustPressed(it->second);
    }
    bool ActionHeld(std::string_view a) override {
        auto it = actionIDs.find(a);
        return it != actionIDs.end() && actions.Held(it->second);
    }
    bool GamepadActionHeld(std::string_view a) override {
        auto it = actionIDs.find(a);
        return it != actionIDs.end() && actions.GamepadHeld(it->second);
    }
    // The name is turned into an engine key through the key table first; a name the table does not
    // know counts as not pressed.
    bool KeyJustPressed(std::string_view k) override {
        auto key = keyIDs.find(k);
        return key && state().IsKeyJustPressed(*key);
    }
    bool MouseJustPressed() override { return state().IsMouseButtonJustPressed(drovik::MouseButtonLeft); }
    bool MouseHeld() override { return state().IsMouseButtonPressed(drovik::MouseButtonLeft); }
    bool MouseJustReleased() override { return state().IsMouseButtonJustReleased(drovik::MouseButtonLeft); }
    bool RightMouseJustPressed() override { return state().IsMouseButtonJustPressed(drovik::MouseButtonRight); }
    bool RightMouseJustReleased() override { return state().IsMouseButtonJustReleased(drovik::MouseButtonRight); }
    bool RightMouseHeld() override { return state().IsMouseButtonPressed(drovik::MouseButtonRight); }
    // Checks the general Control key and both sided ones, so it holds whichever of the three codes
    // the engine reports.
    bool CtrlHeld() override {
        auto& st = state();
        return st.IsKeyPressed(drovik::KeyControl) || st.IsKeyPressed(drovik::KeyControlLeft) ||
               st.IsKeyPressed(drovik::KeyControlRight);
    }
    // The wheel state is a pair, and its second part is the vertical movement.
    double WheelY() override { return state().Wheel().second; }
    // Both conditions are needed: the cursor flag alone could still be set on a pad that is no
    // longer connected.
    bool VirtualCursorActive() override { return pad.Connected && pad.CursorActive; }
    int PadFamily() override { return pad.Family; }
    bool PadXPressed() override { return pad.Connected && pad.ActionX; }
    // Returns the direction to move in when the stick yields a step on this call, and 0 otherwise.
    // The navigation state lives in the pad and is updated by the query itself, with a fixed 1/60
    // and not the host's step. It should therefore be asked once per tick and axis, since a second
    // call would feed the same stick position in again.
    int StickNavStep(bool vertical) override {
        auto& nav = vertical ? pad.NavVertical : pad.NavHorizontal;
        const auto [step, dir] = nav.Update(vertical ? pad.LeftY : pad.LeftX, 1.0 / 60);
        return step ? dir : 0;
    }
    // The pad's name of the action's button, connected or not; labels fit the string's own storage.
    std::string_view PadButtonLabel(std::string_view a) override {
        auto it = actionIDs.find(a);
        // An unknown action gives an empty label, which a caller can test for before drawing a
        // prompt.
        if (it == actionIDs.end()) return {};
        // The returned view points into this member, so it is good only until the next
        // PadButtonLabel call. A caller that needs two button labels at once must copy the first.
        padLabel = actions.ActionButtonLabel(it->second, pad.Family);
        return padLabel;
    }
    bool AnyKeyJustPressed() override {
        // The engine call appends to the buffer. Without the clear, a key from an earlier tick
        // would still be in it and the answer would stay true.
        keyBuf.clear();
        return !drovik::AppendJustPressedKeys(keyBuf).empty();
    }
    std::string_view ActionKeyLabel(std::string_view a) override {
        auto it = actionIDs.find(a);
        if (it == actionIDs.end()) return {};
        // Kept in a buffer separate from padLabel, so a key label and a button label can be held
        // side by side. A second ActionKeyLabel call still overwrites the first key label.
        keyLabel = actions.ActionKeyLabel(it->second);
        return keyLabel;
    }
    // The pad's virtual cursor takes precedence while it is active; otherwise the mouse position
    // is given in the game's reference coordinates. Code that must have the real mouse, whatever
    // the pad does, uses MousePosition.
    std::pair<double, double> PointerPosition() override {
        if (VirtualCursorActive()) return {pad.CursorX, pad.CursorY};
        return hw::game::CursorPosRef();
    }
    std::pair<double, double> MousePosition() override { return hw::game::CursorPosRef(); }
    // Counts by collecting the ids into the reused buffer, which has to be emptied first because
    // AppendTouchIDs adds to what is there.
    int64_t TouchCount() override {
        touchBuf.clear();
        return int64_t(state().AppendTouchIDs(touchBuf).size());
    }
    // The caller's vector is replaced, not extended, as in the two touch lists that follow; a
    // caller can keep one vector and reuse it without clearing it.
    void TouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        state().AppendTouchIDs(out);
    }
    void JustPressedTouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        drovik::inpututil::Get().AppendJustPressedTouchIDs(out);
    }
    void JustReleasedTouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        drovik::inpututil::Get().AppendJustReleasedTouchIDs(out);
    }
    // The id is looked up among the touches now down before its position is read. For a finger
    // that has been lifted the result is false and x and y keep their old values, so they must not
    // be used without checking the result.
    bool TouchPosition(int64_t id, double& x, double& y) override {
        touchBuf.clear();
        auto& ids = state().AppendTouchIDs(touchBuf);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) return false;
        std::tie(x, y) = hw::game::TouchPositionRef(id);
        return true;
    }
    // Unlike TouchPosition, this does not look the id up and returns true for any id, so the
    // caller has to know that the touch existed in the previous tick. The raw position is
    // converted to reference coordinates, which makes it comparable with what TouchPosition gives.
    bool PreviousTouchPosition(int64_t id, double& x, double& y) override {
        auto [px, py] = drovik::inpututil::Get().TouchPositionInPreviousTick(id);
        std::tie(x, y) = hw::game::InputPositionRef(double(px), double(py));
        return true;
    }
    hw::gameplay::layoutMetrics Layout() override { return hw::gameplay::hud::currentHUDMetrics(); }

private:
    static drovik::inputstate::State& state() { return drovik::inputstate::Get(); }
    hw::input::Gamepad& pad;
    hw::input::Actions& actions;
    std::string padLabel, keyLabel;
    // The transparent comparator lets find take a string_view directly; with the default one each
    // lookup would have to build a std::string.
    std::map<std::string, hw::input::GameAction, std::less<>> actionIDs;
    keyTable keyIDs;
    std::vector<drovik::ui::TouchID> touchBuf;  // reused: counting touches allocates nothing
    std::vector<drovik::Key> keyBuf;            // the same for the keys of a tick
};

// The host's notification toasts.
class hostToasts final : public hw::game::ToastQueue, public hw::game::TickService, public hw::game::FrameOverlay {
public:
    // This class fills three roles over one display: scenes push toasts through the queue
    // interface, the tick service ages them, and the frame overlay draws them.
    void Push(std::string_view title, std::string_view message, std::string_view description) override {
        d.Push(title, message, description);
    }
    void Update(double step) override { d.Update(step); }
    // In the current scene's free room where it names one.
    void Draw(drovik::Image* screen) override {
        // Leaves early when there is nothing to show, so an ordinary frame does not pay for the
        // scene lookup and the cast below.
        if (d.Items().empty()) return;
        // Three cases end in the default anchor: no host set yet, no current scene, and a scene
        // that does not implement ToastRoomProvider. The dynamic_cast covers the last two, as it
        // yields null for both.
        auto* room = host != nullptr ? dynamic_cast<hw::game::ToastRoomProvider*>(host->CurrentScene()) : nullptr;
        d.Draw(screen, room != nullptr ? room->ToastRoom() : hw::ui::ToastAnchor{});
    }
    // Not owned, and null until the Scenes constructor sets it; Draw copes with null.
    const hw::game::Game* host = nullptr;

private:
    hw::ui::ToastDisplay d = hw::ui::NewToastDisplay();
};

// The toolkit's hover tests read the engine's live pointer.
class livePointer final : public hw::ui::Pointer {
public:
    // Scales the reference position up to layout units, which the toolkit's hover tests work in.
    // With a layout scale of 2, a pointer at (100, 50) is reported as (200, 100).
    std::pair<double, double> LiveCursorPosition() const override {
        auto [x, y] = hw::game::LiveCursorPosRef();
        double s = hw::game::LayoutScale();
        return {x * s, y * s};
    }
    bool IsMouseButtonPressed(int button) const override { return drovik::IsMouseButtonPressed(button); }
};

// Profile selection catches a profile's achievements up through this view.
class achievementSync final : public hw::profileselect::AchievementSyncer {
public:
    // Narrows the achievement manager to the two calls the profile selection needs. The manager is
    // held by reference and has to outlive this view.
    explicit achievementSync(hw::achievement::Manager& m) : m(m) {}
    void CheckRetroactive() override { m.CheckRetroactive(); }
    void SyncOffline() override { m.SyncOffline(); }

private:
    hw::achievement::Manager& m;
};

// The audio manager as the host, the front-end scenes and the waveform
// backdrop use it.
class audioView final : public hw::game::AudioManager,
                        public hw::mainmenu::AudioManager,
                        public hw::stageselect::AudioManager,
                        public hw::stageselect::musicPlayer,
                        public hw::shapes::AudioManager,
                        public hw::stageselect::optionsVolume,
                        public hw::stageselect::audioStartupDevice,
                        public hw::devbridge::AudioTelemetry {
public:
    // Copies the track table once into the hub's row type. MusicTracks hands out a span over this
    // vector, which stays valid for the life of the view because nothing changes the vector after
    // construction.
    explicit audioView(hw::audio::Manager& m) : m(m) {
        for (const auto& t : hw::audio::Tracks()) tracks.push_back({t.ID, t.Name, t.Artist, t.Usage});
    }
    // The hub's jukebox.
    std::span<const hw::stageselect::musicTrackRow> MusicTracks() override { return tracks; }
    int64_t GetCurrentTrack() override { return m.GetCurrentMusic(); }
    // The jukebox works in whole nanoseconds, the same unit SeekMusicTo takes, so a position read
    // here can be passed back to it unchanged.
    int64_t MusicPositionNanos() override { return m.GetMusicPosition().count(); }
    int64_t MusicDurationNanos() override { return m.GetMusicDuration().count(); }
    // The agent bridge's telemetry and music control.
    bool IsEnabled() override { return m.IsEnabled(); }
    int64_t GetCurrentMusic() override { return m.GetCurrentMusic(); }
    // The telemetry wants seconds as a double, so 1,500,000,000 ns becomes 1.5. The nanosecond
    // getters above answer the same question for the hub; the two units must not be mixed.
    double GetMusicPosition() override { return std::chrono::duration<double>(m.GetMusicPosition()).count(); }
    double GetTrackDuration(int64_t t) override {
        return std::chrono::duration<double>(m.GetTrackDuration(static_cast<int>(t))).count();
    }
    double GetMusicVolume() override { return m.GetMusicVolume(); }
    double GetSFXVolume() override { return m.GetSFXVolume(); }
    // The OPTIONS page's volumes, heard at once.
    void SetMusicVolume(double v) override { m.SetMusicVolume(v); }
    void SetSFXVolume(double v) override { m.SetSFXVolume(v); }
    // The device the sound was opened on; a new choice waits for the next start.
    std::pair<std::string, std::string> GetStartupDevice() override { return m.GetStartupDevice(); }
    bool HasAnalyser() override { return true; }  // the manager answers 0 itself without one
    double GetBassEnergy() override { return m.GetBassEnergy(); }
    double GetMidEnergy() override { return m.GetMidEnergy(); }
    double GetTrebleEnergy() override { return m.GetTrebleEnergy(); }
    bool BeatDetected() override { return m.BeatDetected(); }
    double GetEstimatedBPM() override { return m.GetEstimatedBPM(); }
    double GetBeatPhase() override { return m.GetBeatPhase(); }
    // Writes 32 floats, so out must have room for that many.
    void GetSpectrum32(float out[32]) override {
        auto s = m.GetSpectrum32();
        std::copy(s.begin(), s.end(), out);
    }
    void StopMusic() override { m.StopMusic(); }
    void PlaySpecificTrack(int64_t t) override { m.PlaySpecificTrack(static_cast<int>(t)); }
    void PauseMusic() override { m.PauseMusic(); }
    void ResumeMusic() override { m.ResumeMusic(); }
    void SeekMusicTo(int64_t ns) override { m.SeekMusicTo(std::chrono::nanoseconds(ns)); }
    // The manager takes a whole number, and rounding picks the nearest: 59.94 becomes 60, where a
    // plain cast would give 59.
    void SetWaveformTargetHz(double hz) override { m.SetWaveformTargetHz(static_cast<int>(std::lround(hz))); }
    void Update() override { m.Update(); }
    void Close() override { m.Close(); }
    void PlayMusic(int64_t track) override { m.PlayMusic(static_cast<int>(track)); }
    void PlaySound(int64_t sound) override { m.PlaySound(static_cast<int>(sound)); }
    void PlayCreditsMusic() override { m.PlayCreditsMusic(); }
    bool IsMusicPlaying() override { return m.IsMusicPlaying(); }
    bool IsMusicPaused() override { return m.IsMusicPaused(); }
    void SetScreenDimensions(int w, int h) override { m.SetScreenDimensions(w, h); }
    // The view is itself a shapes::AudioManager, so the host can reach the waveform's interface
    // from its own audio pointer without a second object or a cast.
    hw::shapes::AudioManager* Waveform() override { return this; }
    void ConsumeWaveformSample() override { m.ConsumeWaveformSample(); }
    std::uint64_t GetLatencyEpoch() override { return m.GetLatencyEpoch(); }
    double GetLatencyFrames() override { return m.GetLatencyFrames(); }
    double GetScrollFraction() override { return m.GetScrollFraction(); }
    void GetWaveformSnapshot(std::array<double, 240>& a, std::array<double, 240>& w, std::array<double, 240>& r) override {
        m.GetWaveformSnapshot(a, w, r);
    }
    double GetWaveformTimeSeconds() override { return m.GetWaveformTimeSeconds(); }
    bool UsesCWaveformBackend() override { return m.UsesCWaveformBackend(); }

private:
    hw::audio::Manager& m;
    std::vector<hw::stageselect::musicTrackRow> tracks;
};

// The audio manager as the gameplay scene plays through it: sounds through
// the priority gate, the encounter's music prepared at entry.
class gameplayAudio final : public hw::gameplay::AudioPlayer,
                            public hw::gameplay::prioritySoundPlayer,
                            public hw::gameplay::gameplayMusicPreparer,
                            public hw::gameplay::externalTrackPlayer,
                            public hw::gameplay::rewindAudio,
                            public hw::gameplay::musicTransport,
                            public hw::gameplay::musicAnalysisReader,
                            public gameplayMusicSource {
public:
    explicit gameplayAudio(hw::audio::Manager& m) : m(m) { recent.reserve(64); }
    // Names are added to the end of out, which is not cleared here; only the internal buffer is. A
    // caller that reuses its vector must empty it, or earlier sounds would be counted again.
    void DrainRecentSounds(std::vector<std::string_view>& out) override {
        recent.clear();
        for (auto t : m.DrainRecentSounds(recent)) out.push_back(hw::audio::Name(t));
    }
    void PlayDefeatMusic() override { m.PlayDefeatMusic(); }
    void PlayMusic(int64_t track) override { m.PlayMusic(static_cast<int>(track)); }
    void SetGameMusicSeed(int64_t seed) override { m.SetGameMusicSeed(seed); }
    void SetExternalTrackControl(bool on) override { m.SetExternalTrackControl(on); }
    void PlaySound(int64_t sound) override { m.PlaySound(static_cast<int>(sound)); }
    void PlayVictoryMusic(int64_t track) override { m.PlayVictoryMusic(static_cast<int>(track)); }
    void SetPauseDuck(bool duck) override { m.SetPauseDuck(duck); }
    void StopVictoryMusic() override { m.StopVictoryMusic(); }
    void PlayBossMusic(int64_t track) override { m.PlayBossMusic(static_cast<hw::audio::MusicTrack>(track)); }
    void StopBossMusic() override { m.StopBossMusic(); }
    // The pause menu's volumes, heard at once as the hub's AUDIO page's are.
    void SetMusicVolume(double v) override { m.SetMusicVolume(v); }
    void SetSFXVolume(double v) override { m.SetSFXVolume(v); }
    void StartRewindAudio(double seconds) override { m.StartRewindAudio(seconds); }
    void StopRewindAudio() override { m.StopRewindAudio(); }
    // Asks the manager for GetCurrentTrack, whereas the method of the same name in audioView asks
    // for GetCurrentMusic. Keep the two apart when changing either.
    int64_t GetCurrentTrack() override { return static_cast<int64_t>(m.GetCurrentTrack()); }
    // Gives the raw nanosecond count, matching SeekMusicTo below, although audioView has a method
    // of this name that returns seconds.
    int64_t GetMusicPosition() override { return m.GetMusicPosition().count(); }
    void PlayGameTrack(int64_t track) override { m.PlayGameTrack(static_cast<hw::audio::MusicTrack>(track)); }
    void SeekMusicTo(int64_t nanos) override { m.SeekMusicTo(hw::audio::Duration(nanos)); }
    // Reports whether the sound was accepted, which PlaySound does not.
    bool TryPlaySound(int64_t sound) override { return m.TryPlaySound(static_cast<int>(sound)); }
    std::optional<hw::Error> PlayExternalTrack(std::span<const std::byte> mp3) override { return m.PlayExternalTrack(mp3); }
    // Passes on the caller's share of the buffer, so the samples themselves are not copied at this
    // step. An empty optional means success, as in PlayExternalTrack.
    std::optional<hw::Error> PlayExternalPCM(std::shared_ptr<const std::vector<std::byte>> pcm) override {
        return m.PlayExternalPCM(std::move(pcm));
    }
    // Takes at most four tracks and ignores the rest without an error: from a list of six, the
    // first four are prepared. An empty list is passed on as an empty span. The manager's optional
    // error is turned into the Result the scene expects.
    hw::Result<void> PrepareGameplayMusic(std::span<const int64_t> tracks) override {
        // A fixed array on the stack holds the converted ids, so no allocation is needed; its size
        // is also the limit that the copy below is cut to.
        std::array<hw::audio::MusicTrack, 4> t{};
        const size_t n = std::min(tracks.size(), t.size());
        for (size_t i = 0; i < n; ++i) t[i] = static_cast<hw::audio::MusicTrack>(tracks[i]);
        if (auto err = m.PrepareGameplayMusic({t.data(), n})) return std::unexpected(*err);
        return {};
    }
    double BeatPhase() override { return m.GetBeatPhase(); }
    double GetBassEnergy() override { return m.GetBassEnergy(); }
    double GetMidEnergy() override { return m.GetMidEnergy(); }
    double GetTrebleEnergy() override { return m.GetTrebleEnergy(); }
    bool BeatDetected() override { return m.BeatDetected(); }

private:
    hw::audio::Manager& m;
    std::vector<hw::audio::SoundType> recent;
};

// The music's spectrum under ARIA's portrait.
class ariaBands final : public hw::gameplay::ariadraw::ariaSpectrum {
public:
    explicit ariaBands(hw::audio::Manager& m) : m(m) {}
    // The manager takes the position first and the band second, the reverse of this interface.
    // Both arguments are numbers, so swapping them by mistake would still compile.
    double BandAt(int band, double x) override { return m.GetSpectrumBandAt(x, band); }
    std::array<float, 32> Bands32() override { return m.GetSpectrum32(); }

private:
    hw::audio::Manager& m;
};


}  // namespace

// The scene receives the addresses of host and level, which are members of this same object, so a
// rogueParts must stay where it was built; Scenes keeps it behind a unique_ptr. The hub and the
// gameplay scene have to exist already and must outlive it.
rogueParts::rogueParts(hw::game::Game& g, hw::stageselect::Scene& hub, hw::gameplay::Scene& gameplay)
    : host(g, hub), level(gameplay), saves(g.SaveManager()), scene(&host, &level), check(scene) {
    scene.SetSaveManager(&saves);
    scene.SetKeys(&keys, rogueKeys::Codes());
    scene.SetClipboard([](std::string_view t) { hw::clipboard::Write(t); });
    // Also changes the hub, which from here on asks this object's checker about rogue runs.
    // Building a rogueParts is thus enough to connect the two.
    hub.SetRogueRunChecker(&check);
}

// Members are built from top to bottom and destroyed from bottom to top, and many of them hold
// pointers or references to earlier ones. A new member belongs below whatever it refers to. The
// initialiser list covers what needs the game or another scene; the unique_ptr members start null
// and are filled by the Scenes constructor or BuildFrontEnd.
struct Scenes::parts {
    explicit parts(hw::game::Game& g)
        : gameplayHostView(g),
          saveView(g.SaveManager()),
          gameplayEntry(gameplay),
          hubSetter(g),
          hubSaves(g.SaveManager()),
          hubOptions(g.SaveManager()),
          hubBloom(g),
          hubGameplay(gameplay),
          hub(&hubSetter, &hubGameplay),
          setter(g),
          settings(g.SaveManager()),
          profiles(g.SaveManager()),
          starter(gameplay) {}
    gameplayHost gameplayHostView;
    engineMetricsView engineMetrics;
    // Declared above the gameplay scene, which is given its address, so it is still there while
    // the scene is being destroyed.
    hw::game::GameplaySaveAdapter saveView;
    // Before the scene: the scene waits for the sink's saves when it goes.
    std::unique_ptr<hw::gameplay::replayFolderSink> replaySink;
    // Declared before the scene, which keeps a pointer to it.
    std::unique_ptr<hw::game::GameplayAchievementAdapter> gameplayAchievements;
    hw::gameplay::Scene gameplay;
    // Built from the gameplay scene by its default initialiser, so it has to stay below that
    // member.
    hw::gameplay::ariaTransmissions transmissions{gameplay};
    // The wrapper the host actually runs as the gameplay scene; Register passes this one and not
    // the scene above it.
    gameplayScene gameplayEntry;
    hubSceneSetter hubSetter;
    hw::stageselect::saveView hubSaves;
    hw::stageselect::optionsSettingsView hubOptions;
    hubDisplay hubWindow;
    hostBloom hubBloom;
    // Must come before the hub, whose constructor takes its address along with that of hubSetter.
    hw::stageselect::gameplayView hubGameplay;
    hw::stageselect::Scene hub;
    sceneSetter setter;
    frontEndSettings settings;
    profileStore profiles;
    gameplayStarter starter;
    // From here to gameplayInputView each object refers to the ones before it: the actions to the
    // pad, and the views to the actions or to both. Reordering them would leave views pointing at
    // destroyed objects during teardown.
    std::unique_ptr<hw::input::Gamepad> pad;
    std::unique_ptr<hw::input::Actions> actions;
    std::unique_ptr<actionState> actionView;
    std::unique_ptr<inputTick> input;
    std::unique_ptr<gameplayInput> gameplayInputView;
    livePointer pointer;
    std::unique_ptr<hw::achievement::Manager> achievements;
    std::unique_ptr<achievementSync> achievementView;
    std::unique_ptr<hw::stageselect::achievementView> hubAchievements;
    hostToasts toasts;
    backgroundShaders shadersBehindMenu;
    std::unique_ptr<hw::mainmenu::Scene> mainMenu;
    std::unique_ptr<hw::profileselect::Scene> profileSelect;
    std::unique_ptr<hw::credits::Scene> credits;
    std::unique_ptr<rogueParts> rogue;
    std::unique_ptr<versusReplayParts> versusReplay;
    std::unique_ptr<versusBotParts> versusBot;
    // The three audio views that follow hold references to this manager. Because they are declared
    // after it, they are gone before it is.
    std::unique_ptr<hw::audio::Manager> audio;
    std::unique_ptr<audioView> audioPort;
    std::unique_ptr<ariaBands> ariaSpectrum;
    std::unique_ptr<gameplayAudio> gameplaySound;
    hw::devconsole::Console console;
    // Declared after the console and the scenes it works on, so the bridge is destroyed before
    // them. The consoleTick below uses the bridge in turn and goes first.
    std::unique_ptr<hw::devbridge::MCPBridge> bridge;
    std::unique_ptr<hw::devbridge::ConsoleTick> consoleTick;
    // Makes EnableMCPBridge repeatable: the host is given the bridge on the first call only.
    bool bridgeEnabled = false;
};

// Measured on the steady clock, so a change to the system time does not affect it. Part
// milliseconds are cut off, not rounded: 1999.9 ms reads as 1999.
int64_t StartupMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart).count();
}

// Runs the whole setup in one pass, and later steps use what earlier ones created, so moving a
// block can pass a null pointer or dereference one. With quiet set, both volumes start at zero,
// but the audio manager is still opened and connected as usual.
Scenes::Scenes(hw::game::Game& host, bool quiet) : host(host) {
    // Dereferenced at once, so the host must already have its save manager when Scenes is built.
    auto& save = *host.SaveManager();
    p = std::make_unique<parts>(host);

    // The host's gamepad and actions, and the toolkit's view of the layout
    // and the pointer.
    auto& l = hw::game::Layout();
    // The size is read from the layout here, so the layout must already hold the screen's
    // dimensions.
    p->pad = hw::input::NewGamepad(static_cast<int>(l.ScreenWidth), static_cast<int>(l.ScreenHeight));
    p->pad->CursorSpeed = 600;
    p->pad->MouseCursorActive = true;
    p->pad->NavVertical = hw::input::NewStickNav(0.4, 0.125);
    p->pad->NavHorizontal = hw::input::NewStickNav(0.4, 0.125);
    p->pad->Touchpad = hw::input::dualsense::New();
    p->pad->Touchpad->Sensitivity = 1.5;
    // Gives the pad the mouse in reference coordinates, the same space gameplayInput reports
    // positions in.
    p->pad->CursorPosFunc = [] { return hw::game::CursorPosRef(); };
    // The host gets a plain pointer; the pad stays owned by parts, so the host must not use it
    // once Scenes is gone.
    host.Gamepad = p->pad.get();
    p->actions = hw::input::NewActions(p->pad.get());
    // The default bindings hold until a profile's own are loaded through
    // actionState::LoadBindings, so the menus respond before a profile has been chosen.
    p->actions->ResetToDefaults();
    p->actionView = std::make_unique<actionState>(*p->actions);
    p->input = std::make_unique<inputTick>(*p->pad, *p->actions);
    host.SetInputTick(p->input.get());
    // Passes the addresses of the live layout values, so a later change of scale reaches the
    // shapes without another call. This depends on l being a reference: with a copy, both pointers
    // would be left dangling after the constructor.
    hw::shapes::SetLayoutScaleSource(&l.layoutScale);
    hw::shapes::SetWindowScaleSource(&l.windowScale);
    // The toolkit receives the address of a member of parts, so hover tests must stop before
    // Scenes is destroyed.
    hw::ui::SetPointer(&p->pointer);

    // One achievement manager serves the whole program. The profile selection, the hub, gameplay
    // and the rogue scene each get their own adapter over it, so they share one state.
    p->achievements = hw::achievement::NewManager(hw::achievement::NewSaveAccess(save), hw::achievement::DetectProvider());
    p->achievementView = std::make_unique<achievementSync>(*p->achievements);
    int64_t quality = save.GetShapeQuality();
    hw::log::Printf("Loaded shape quality from save: %d", quality);
    hw::shapes::InitRuntimePrimitives();
    // The battlefield's per-encounter storage goes back to its floor when an encounter ends.
    hw::shapes::registerMemoryTrim();
    hw::shapes::InitShapeCacheWithQuality(static_cast<int>(quality));
    hw::shapes::InitHealthBarCache();
    hw::shapes::InitUpgradeRingCache();
    // Only the battlefield draws explosions: their strip is baked behind the
    // menu, its shader built with the other effect shaders.
    hw::shapes::DeferExplosionCache(static_cast<int>(quality));
    // The start is noted so the log shows only the shader build: if it begins at 420 ms and ends
    // at 610 ms, 190 ms is reported.
    const int64_t shadersFrom = StartupMillis();
    hw::shapes::InitAllGameShaders();
    hw::log::Printf("[STARTUP] effect shaders built in %d ms", StartupMillis() - shadersFrom);
    // A failure here is only logged and startup goes on; the warm-up list below checks for a null
    // hue shader for this reason.
    if (auto r = hw::aria::InitHueShiftShader(); !r)
        hw::log::Printf("Warning: could not init ARIA hue shift shader: %v", r.error());
    hw::aria::InitAbilityIcons();
    hw::prompts::InitIcons();
    // One draw of each effect shader, so the back end builds its programs
    // before the first frame that needs them.
    hw::shapes::WarmUpShaders();
    // The main menu draws only the waveform of the effect shaders: the warm-up
    // waits for that one (and the post passes, which the host adds); the
    // rest are polled one a frame behind the menu until each reports built.
    host.SetWarmupShaderSource(
        [] {
            // The list may come back empty: if the waveform program does not exist, the warm-up
            // has no effect shader to wait for.
            std::vector<drovik::Shader*> list;
            if (auto* w = hw::shapes::waveformProgram()) list.push_back(w);
            return list;
        },
        [this] {
            hw::log::Printf("[STARTUP] shader warm-up done after %d ms", StartupMillis());
            auto list = hw::shapes::CollectWarmupShaders();
            // Null when the shader could not be set up, in which case it is simply left out.
            if (auto* hue = hw::aria::hueShiftShader()) list.push_back(hue);
            // Each step captures its shader pointer by value, since the loop variable is gone by
            // the time the step is polled. The waveform is skipped because the first list has
            // already dealt with it.
            std::vector<backgroundShaders::Step> steps;
            for (drovik::Shader* s : list)
                if (s != hw::shapes::waveformProgram()) steps.push_back([s] { return s->Precompile(); });
            // Called before play may start, also when the wait for a shader gives up.
            p->shadersBehindMenu.Start(
                std::move(steps),
                [](size_t n) {
                    // Done last, because the explosion strip is baked with a shader that is among
                    // those just built. A failure is logged and does not keep play from starting.
                    if (auto r = hw::shapes::FinishDeferredExplosionCache(); !r)
                        hw::log::Printf("Warning: could not init explosion cache: %v", r.error());
                    hw::log::Printf("[STARTUP] %d effect shaders built behind the menu after %d ms", n,
                                    StartupMillis());
                },
                [this] { return this->host.CurrentScene() != nullptr; });
        });
    // Registered as an overlay so that it gets its turn on every frame. It comes first in the
    // list, ahead of the toasts and the console.
    host.AddFrameOverlay(&p->shadersBehindMenu);
    // Both scenes that play an encounter draw with the effect shaders.
    host.SetSceneEntryGate([this](hw::game::SceneID id) {
        // Scenes that play no encounter pass at once: credits, for instance, gives false here and
        // is let in while shaders are still being built. Entering gameplay, a versus replay or bot
        // training is held until ReadyForPlay answers true. A new scene that draws encounters has
        // to be added to this test.
        const bool plays = id == hw::game::SceneGameplay || id == hw::game::SceneVersusReplay ||
                           id == hw::game::SceneVersusBot;
        return !plays || p->shadersBehindMenu.ReadyForPlay();
    });
    // The toasts are registered in three places: as the queue scenes push to, as a tick service
    // and as an overlay. Without the tick they would not be advanced, and without the overlay not
    // be seen.
    host.Toasts = &p->toasts;
    p->toasts.host = &host;
    host.AddTickService(&p->toasts);
    // Added before the console, which keeps the toasts beneath it.
    host.AddFrameOverlay(&p->toasts);
    // The developer console, drawn over the toasts; its scene hosts live in
    // the bridge, which only becomes the host's when the server is enabled.
    p->bridge = std::make_unique<hw::devbridge::MCPBridge>(host, &p->console);
    p->bridge->SetReplaysDir((std::filesystem::path(hw::appdir::HalcyonwardeDir()) / "replays").string());
    p->bridge->SetReplayParser(hw::gameplay::agent::ParseReplayInfo);
    p->consoleTick = std::make_unique<hw::devbridge::ConsoleTick>(*p->bridge, p->console);
    host.SetDevConsole(p->consoleTick.get());
    host.AddFrameOverlay(p->consoleTick.get());

    hw::gameplay::InitPackage();
    hw::gameplay::InstallSimulationRandom();
    // The gameplay scene is handed pointers to other members of parts throughout this block. Those
    // declared after it are destroyed before it, so its destructor must not rely on them.
    p->gameplay.SetSceneSetter(&p->gameplayHostView);
    p->gameplayEntry.SetDrawScratchHost(&p->gameplayHostView);
    p->gameplay.SetSaveManager(&p->saveView);
    p->gameplay.SetEngineMetrics(&p->engineMetrics);
    p->gameplayInputView = std::make_unique<gameplayInput>(*p->pad, *p->actions);
    p->gameplay.SetInput(p->gameplayInputView.get());
    // The gameplay, hub and rogue scenes are all given this same object from the host, so pointer
    // claims are shared between them and not kept per scene.
    p->gameplay.SetPointerClaims(&host.Pointer());
    p->gameplay.SetAriaOverlay(&p->transmissions);
    p->gameplayEntry.pad = p->pad.get();
    p->gameplayEntry.actions = p->actions.get();
    p->gameplayEntry.SetSaveManager(host.SaveManager().get());
    p->gameplayEntry.SetHermetic(hw::save::HermeticMode());
    p->gameplay.SetPlayerIdentity(host.SteamPersonaName, host.SteamID);
    // Replay files go to the replays folder, except in a hermetic agent run.
    if (!hw::save::HermeticMode()) {
        // In a hermetic run the sink stays null and the scene is never given one. The bot training
        // setup below checks the same pointer, so both kinds of recording are switched off
        // together.
        p->replaySink = std::make_unique<hw::gameplay::replayFolderSink>(hw::appdir::HalcyonwardeDir());
        p->gameplay.SetReplaySink(p->replaySink.get());
    }
    // Parses the whole recording and copies out the few fields the bridge reports. Bytes that do
    // not parse give the parser's own error and no partial info.
    p->bridge->SetReplayParser([](const std::vector<std::uint8_t>& bytes) -> hw::Result<hw::devbridge::ReplayInfo> {
        auto r = hw::replay::ParseReplay(bytes);
        if (!r) return std::unexpected(r.error());
        hw::devbridge::ReplayInfo info;
        info.Level = r->Header.LevelNum, info.Seed = r->Header.Seed, info.ScenarioID = r->Header.ScenarioID;
        info.Actions = int64_t(r->Actions.size());
        // Either sign is enough: an action count of 12 with an empty checksum counts as a summary,
        // and so does a checksum with a count of 0. Only when both are absent is it false, and
        // then the victory, score and wave values below say nothing about the run.
        info.HasSummary = r->Summary.ActionCount > 0 || !r->Summary.Checksum.empty();
        info.Victory = r->Summary.Victory, info.Score = r->Summary.Score, info.Waves = r->Summary.WavesCompleted;
        // Tells the bridge which viewer the recording belongs to; versus recordings go to the
        // scene armed by SetVersusReplayArm.
        info.Versus = r->Header.ReplayKind == hw::replay::replayKindVersusLockstep;
        return info;
    });
    // Versus recordings play in a viewer of their own: from the hub's replay
    // browser and from load_replay, which holds it paused like the gameplay's.
    p->versusReplay = std::make_unique<versusReplayParts>(host, *p->pad, *p->actions);
    // Bot training plays in lockstep in a scene of its own, which records it.
    p->versusBot = std::make_unique<versusBotParts>(host, *p->pad, *p->actions);
    {
        // Reads and writes through the same save manager as the other scenes. It is stored in
        // versusBot because the services below carry only plain pointers to it.
        p->versusBot->career = std::make_unique<hw::versus::live::SaveManagerVersusCareer>(save);
        hw::versusbot::Services vs;
        // Without a sink, saveReplay stays empty, so the scene has to test it before calling. The
        // captured pointer remains good because replaySink is declared above versusBot and is
        // destroyed after it.
        if (p->replaySink)
            vs.saveReplay = [sink = p->replaySink.get()](int64_t level, std::vector<uint8_t> bytes, int64_t max) {
                // The argument order differs from the callback's: level comes first there, the
                // bytes come first here. Level and max are both int64_t, so the compiler would not
                // catch a swap of those two.
                sink->SaveReplay(std::move(bytes), level, max);
            };
        // A function and not a number, so a limit changed in the options applies to the next
        // recording. The lambda keeps its own share of the save manager.
        vs.maxReplays = [m = host.SaveManager()] { return m->GetMaxReplays(); };
        vs.career.Present = true;
        vs.career.Writer = p->versusBot->career.get();
        vs.career.Reader = p->versusBot->career.get();
        vs.playerID = host.SteamID;
        vs.playerName = host.SteamPersonaName;
        vs.gameVersion = std::string(hw::gameplay::replayGameVersion);
        // Moved in once every field is set; vs must not be used after this.
        p->versusBot->scene.SetServices(std::move(vs));
    }
    p->bridge->SetVersusReplayArm([v = &p->versusReplay->scene](std::vector<std::uint8_t> bytes) {
        // Frozen before the data arrives, so the viewer does not start running the recording
        // before the caller asks it to.
        v->SetFrozen(true);
        v->SetReplayData(std::move(bytes));
    });

    hw::stageselect::InitPackage();
    p->hub.SetSaveManager(&p->hubSaves);
    // Three separate views because the options act on three things: the saved settings, the host's
    // live graphics and the window.
    p->hub.SetOptionsServices(&p->hubOptions, &p->hubBloom, &p->hubWindow);
    p->hub.SetGamepad(p->pad.get());
    p->hub.SetPointerClaims(&host.Pointer());
    p->hub.SetActions(p->actionView.get(), p->actionView.get());
    // Rebinding needs the Actions object itself; the view passed just above offers only key
    // labels, presses and loading.
    p->hub.SetBindingActions(p->actions.get());
    p->hub.SetVersusReplayViewer(&p->versusReplay->hub, hw::game::SceneVersusReplay);
    p->hub.SetVersusTraining(&p->versusBot->hub, hw::game::SceneVersusBot);
    // Two executables on one machine (the journeys) keep their LAN lobby on 127.0.0.1.
    // A loopback address as the value puts this one's own end there; a
    // discovery port of their own keeps one test's games from another's.
    if (const std::string lan = hw::desktopapp::processEnv("HALCYONWARDE_LAN_LOOPBACK"); !lan.empty()) {
        const auto ip = hw::multiplayer::parseIPv4(lan);
        const auto port = hw::stageselect::ParseDiscoveryPort(hw::desktopapp::processEnv("HALCYONWARDE_LAN_DISCOVERY_PORT"));
        // A port that cannot be used is reported and the default one kept; the loopback setting
        // itself still applies.
        if (!port) hw::log::Printf("[MP] %v: keeping discovery port %d", port.error(), int(hw::multiplayer::DiscoveryPort));
        p->hub.SetLobbyEnvironment(hw::stageselect::LoopbackLobbyEnvironment(
            ip && (*ip >> 24) == 127 ? hw::multiplayer::formatIPv4(*ip) : std::string("127.0.0.1"),
            port ? *port : hw::multiplayer::DiscoveryPort));
    }
    // A test holds the daily trial on one day, so what its pages show does not follow the calendar.
    if (const std::string day = hw::desktopapp::processEnv("HALCYONWARDE_DAILY_DATE"); !day.empty()) {
        // An unreadable date does not stop startup: it is logged and the hub's date is left unset.
        if (const auto d = hw::stageselect::ParseLocalDate(day)) p->hub.SetDailyDate(*d);
        else hw::log::Printf("[DAILY] %v: the daily trial follows the local clock", d.error());
    }
    p->hubAchievements = std::make_unique<hw::stageselect::achievementView>(*p->achievements);
    p->hub.SetAchievements(p->hubAchievements.get());
    // Assigned late, though declared above the gameplay scene: the member's place is what keeps
    // the adapter alive until the scene has been destroyed.
    p->gameplayAchievements = std::make_unique<hw::game::GameplayAchievementAdapter>(*p->achievements);
    p->gameplay.SetAchievements(p->gameplayAchievements.get());
    // Needs the hub and gameplay scenes, and its constructor installs the run checker on the hub.
    p->rogue = std::make_unique<rogueParts>(host, p->hub, p->gameplay);
    p->rogue->scene.SetGamepad(p->pad.get());
    p->rogue->scene.SetPointerClaims(&host.Pointer());
    p->rogue->scene.SetActions(p->actionView.get());
    p->rogue->achievements = std::make_unique<rogueAchievements>(*p->achievements);
    p->rogue->scene.SetAchievements(p->rogue->achievements.get());
    // ABANDON RUN in the pause menu drops the loaded run too, not only its save.
    p->saveView.SetRogueAbandon([r = &p->rogue->scene] { r->AbandonRun(); });
    {
        auto [id, name] = save.GetAudioDevice();
        // An unset device name is replaced so that the manager always gets a readable one; the id
        // is passed on as it was saved.
        p->audio = hw::audio::NewManagerWithDevice(id, name.empty() ? "System Default" : name);
        // The saved volume is a percentage and the manager takes a fraction: 70 becomes 0.7. The
        // cast to double matters, as whole-number division would turn every value below 100 into
        // 0.
        p->audio->SetMusicVolume(quiet ? 0 : double(save.GetMusicVolume()) / 100);
        p->audio->SetSFXVolume(quiet ? 0 : double(save.GetSFXVolume()) / 100);
        p->audio->StartAnalysisLoop();
        // From here on the block hands out views of the manager just opened. The host and menus
        // use audioView, while gameplay uses gameplayAudio with its priority and preparation
        // calls, and both drive the same music and sounds.
        p->audioPort = std::make_unique<audioView>(*p->audio);
        p->ariaSpectrum = std::make_unique<ariaBands>(*p->audio);
        p->gameplayEntry.aria.in.spectrum = p->ariaSpectrum.get();
        host.SetAudio(p->audioPort.get());
        p->gameplaySound = std::make_unique<gameplayAudio>(*p->audio);
        p->gameplay.SetAudio(p->gameplaySound.get());
        // Takes the manager and the general view together, so audioPort must already have been
        // created.
        p->rogue->audio = std::make_unique<rogueAudio>(*p->audio, p->audioPort.get());
        p->rogue->scene.SetAudioManager(p->rogue->audio.get());
        p->gameplayEntry.SetMusicSource(p->gameplaySound.get());
        p->gameplayEntry.SetWaveformAudio(p->audioPort.get());
    }
    if (quiet) hw::log::Print("[QUIET] quiet run (HALCYONWARDE_QUIET/HALCYONWARDE_AGENT): volumes muted for this run");
}

// The bridge is closed while the console, scenes and host it refers to are all still alive; the
// members of parts are destroyed only after this body has run.
Scenes::~Scenes() {
    if (p->bridge) p->bridge->Close();
}

// The bridge itself exists from construction on, because the console uses it; this call only
// attaches it to the host and turns on the showcase override. Calling it again changes nothing and
// returns the same bridge, which Scenes continues to own.
hw::devbridge::MCPBridge& Scenes::EnableMCPBridge() {
    if (!p->bridgeEnabled) {
        host.SetAgentBridge(p->bridge.get());
        p->gameplayEntry.EnableShowcaseOverrideFile();  // agent and development runs only
        p->bridgeEnabled = true;
    }
    return *p->bridge;
}

// Must run before Register. It should not run again after that, because new scenes would replace
// the old ones and the host would be left with pointers to destroyed objects.
void Scenes::BuildFrontEnd() {
    p->mainMenu = std::make_unique<hw::mainmenu::Scene>(&p->setter);
    p->mainMenu->SetSaveManager(&p->settings);
    p->mainMenu->SetGamepad(p->pad.get());
    p->mainMenu->SetActions(p->actionView.get());
    p->mainMenu->SetAudioManager(p->audioPort.get());
    // The hub was built with parts but gets its audio only here, so it has none until this method
    // has run.
    p->hub.SetAudioManager(p->audioPort.get());

    p->profileSelect = std::make_unique<hw::profileselect::Scene>(&p->setter);
    p->profileSelect->SetSaveManager(&p->profiles);
    // The profile selection sets the level and mode through this before it switches to gameplay.
    p->profileSelect->SetGameplayScene(&p->starter);
    p->profileSelect->SetGamepad(p->pad.get());
    p->profileSelect->SetActions(p->actionView.get(), p->actionView.get());
    // Read once, so the count is fixed for the life of this scene.
    p->profileSelect->SetTotalLevels(hw::data::TotalLevels());
    p->profileSelect->SetAchievements(p->achievementView.get());
    p->profileSelect->SetAudioManager(p->audioPort.get());
    // Passes the address of the host's pointer, not the queue itself, so the scene sees whichever
    // queue the host holds at the time it pushes a toast.
    p->profileSelect->SetToasts(&host.Toasts);

    p->credits = std::make_unique<hw::credits::Scene>(&p->setter);
    p->credits->SetGamepad(p->pad.get());
    p->credits->SetActions(p->actionView.get());
    p->credits->SetAudioManager(p->audioPort.get());
}

// The host gets plain pointers and Scenes keeps ownership, so the host must not run a scene after
// Scenes is destroyed. Without BuildFrontEnd first, the menu, profile and credits entries would be
// registered as null.
void Scenes::Register() {
    host.RegisterScene(hw::game::SceneMainMenu, p->mainMenu.get());
    host.RegisterScene(hw::game::SceneProfileSelect, p->profileSelect.get());
    host.RegisterScene(hw::game::SceneStageSelect, &p->hub);
    host.RegisterScene(hw::game::SceneGameplay, &p->gameplayEntry);
    host.RegisterScene(hw::game::SceneRogue, &p->rogue->scene);
    host.RegisterScene(hw::game::SceneCredits, p->credits.get());
    host.RegisterScene(hw::game::SceneVersusReplay, &p->versusReplay->scene);
    host.RegisterScene(hw::game::SceneVersusBot, &p->versusBot->scene);
}

}  // namespace desktop
