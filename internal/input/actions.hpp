#pragma once

// The 37 game actions: their table of default keys and pad buttons, the
// player's saved bindings resolved into effective ones, the per-tick pressed
// and held state, and the texts that show a binding to the player. Scenes ask
// for actions, never for raw keys or buttons.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/input/engine.hpp"
#include "internal/save/records.hpp"

namespace hw::input {

class Gamepad;

using BindingEntry = save::BindingEntry;
using BindingData = save::BindingData;

using GameAction = int;
inline constexpr GameAction ActionPause = 0, ActionStartWave = 1, ActionSpeedUp = 2, ActionSpeedDown = 3,
                            ActionUpgrade = 4, ActionSell = 5, ActionUltimate = 6, ActionUndoTower = 7,
                            ActionCycleMode = 8, ActionNextTower = 9, ActionPrevTower = 10, ActionSelectSame = 11,
                            ActionAria1 = 12, ActionAria2 = 13, ActionAria3 = 14, ActionAria4 = 15,
                            ActionReprise = 16, ActionTargetMode = 17, ActionConfirm = 18, ActionCancel = 19,
                            ActionNavUp = 20, ActionNavDown = 21, ActionNavLeft = 22, ActionNavRight = 23,
                            ActionTabNext = 24, ActionTabPrev = 25, ActionSubtabNext = 26, ActionSubtabPrev = 27,
                            ActionOpponentPeek = 28, ActionToggleSplitView = 29, ActionCoopPing = 30,
                            ActionCoopTransfer = 31, ActionCoopUnison = 32, ActionVersusRush = 33,
                            ActionVersusFermata = 34, ActionToggleOpponentPip = 35, ActionCoopRoutes = 36;
inline constexpr int ActionCount = 37;

using ActionCategory = int;
inline constexpr ActionCategory CategoryGameplay = 0, CategoryNavigation = 1;

using ControllerFamily = int;
inline constexpr ControllerFamily FamilyNone = 0, FamilyXbox = 1, FamilyPlayStation = 2, FamilyNintendo = 3,
                                  FamilyGeneric = 4;

// The engine's standard-layout pad buttons.
using StandardButton = int;
inline constexpr StandardButton ButtonA = 0, ButtonB = 1, ButtonX = 2, ButtonY = 3, ButtonLB = 4, ButtonRB = 5,
                                ButtonLT = 6, ButtonRT = 7, ButtonBack = 8, ButtonStart = 9, ButtonL3 = 10,
                                ButtonR3 = 11, ButtonDUp = 12, ButtonDDown = 13, ButtonDLeft = 14,
                                ButtonDRight = 15, ButtonGuide = 16;

struct ActionDef {
    std::string Name;
    std::string Display;
    ActionCategory Category = CategoryGameplay;
    std::vector<int> DefaultKeys;
    StandardButton DefaultButton = 0;
    bool DefaultBtnValid = false;
    StandardButton DefaultModifier = 0;
    bool DefaultModValid = false;
};

// The effective binding of one action. With both Button and Modifier valid
// it is a combination: the modifier must be held while the button goes down.
struct ResolvedBinding {
    std::vector<int> Keys;
    StandardButton Button = 0;
    bool ButtonValid = false;
    StandardButton Modifier = 0;
    bool ModifierValid = false;

    bool operator==(const ResolvedBinding&) const = default;
};

using ResolvedBindings = std::array<ResolvedBinding, ActionCount>;

// The label set of one controller family.
struct ButtonLabels {
    std::string_view Confirm, Cancel, ActionX, ActionY, BumperL, BumperR, TriggerL, TriggerR, Start, Back;
};

// A copy of the table row; a zero row (empty Name) outside 0 to 36.
ActionDef GetActionDef(GameAction a);
// The actions of a category in table order.
std::vector<GameAction> ActionsForCategory(ActionCategory c);

// A new map with one default entry per action.
BindingData DefaultBindings();
// The defaults for an absent map; otherwise the map with the default entry of
// every action it lacks added, every present entry left as it is.
BindingData MergeDefaults(BindingData data);
ResolvedBindings Resolve(const BindingData& data);

// "A" ... "DRight" for 0 to 15, "" otherwise; and back (exact match).
std::string_view ButtonBindingName(StandardButton b);
std::optional<StandardButton> ParseButtonName(std::string_view name);

// Texts shown to the player.
std::string KeyDisplayName(int key);
const ButtonLabels& Labels(ControllerFamily f);
std::string_view ButtonFamilyLabel(StandardButton b, ControllerFamily f);
ControllerFamily DetectFamily(std::string_view padName);

class Actions {
public:
    Actions(Gamepad* pad, Engine& engine);

    // The data is copied: the save worker may encode the profile's map on
    // another thread while the bindings panel changes this one.
    void LoadBindings(const BindingData& data);
    void ResetToDefaults();
    const BindingData& GetBindingData() const { return data; }
    // Rebinds one action; its modifier stays unless the new button is the
    // modifier itself or the action is left without a button.
    void SetBinding(GameAction a, const std::vector<int>& keys, StandardButton button, bool buttonValid);

    // Once per tick, right after the pad's Update.
    void Update();

    bool JustPressed(GameAction a) const { return in(a) && (keyPressed[a] || gpPressed[a]); }
    bool KeyJustPressed(GameAction a) const { return in(a) && keyPressed[a]; }
    bool GamepadJustPressed(GameAction a) const { return in(a) && gpPressed[a]; }
    bool Held(GameAction a) const { return in(a) && (keyHeld[a] || gpHeld[a]); }
    bool KeyHeld(GameAction a) const { return in(a) && keyHeld[a]; }
    bool GamepadHeld(GameAction a) const { return in(a) && gpHeld[a]; }
    ResolvedBinding GetResolvedBinding(GameAction a) const { return in(a) ? bindings[a] : ResolvedBinding{}; }

    std::string ActionKeyLabel(GameAction a) const;
    std::string ActionButtonLabel(GameAction a, ControllerFamily f) const;

    // The lowest key that went down this tick.
    std::pair<int, bool> ListenForKey();
    // The lowest standard button 0 to 15 that went down this tick on that pad.
    std::pair<StandardButton, bool> ListenForButton(PadID pad);

private:
    static bool in(GameAction a) { return a >= 0 && a < ActionCount; }
    bool padActive() const;

    Gamepad* gamepad;
    Engine& engine;
    ResolvedBindings bindings;
    BindingData data;
    std::array<bool, ActionCount> keyPressed{}, gpPressed{}, keyHeld{}, gpHeld{};
    std::vector<int> justKeys;
};

// Bound to the pad (which may be null) and reset to the defaults; the pad's
// engine, or the process engine without a pad.
std::unique_ptr<Actions> NewActions(Gamepad* pad);
std::unique_ptr<Actions> NewActions(Gamepad* pad, Engine& engine);

}  // namespace hw::input
