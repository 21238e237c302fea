#pragma once

// What guided play frames on screen each frame: the tower showcase's towers,
// the missile tutorial's next marker, the tutorial step's place to act and
// the ability lesson's slot, with the hint text worded for the input device.
// Pure choices over the scene; the drawing hands them to the spotlight.

#include <optional>
#include <string>
#include <string_view>

#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

class Scene;
struct Tower;

// The input the hint texts are worded for.
enum class hintDevice { mouse, touch, gamepad };
hintDevice tutorialHintDevice(ariaRoomView s);

// Optional ability of the input view: the pad's own name of the
// button bound to an action ("A", "Cross"); empty without a pad or a label.
class padButtonNames {
public:
    virtual ~padButtonNames() = default;
    virtual std::string_view PadButtonLabel(std::string_view action) = 0;
    // The display names of the keys bound to the action joined by "/"; empty: none.
    virtual std::string_view ActionKeyLabel(std::string_view) { return {}; }
};
// Optional ability of the input view: some keyboard key went down this tick.
class keyActivity {
public:
    virtual ~keyActivity() = default;
    virtual bool AnyKeyJustPressed() = 0;
};

// Appends the pad's label of the action (a modifier's label and " + " before
// the button's when it has one), or the fallback; returns out. The pad need
// not be connected: a bound button is named whenever the scene has a pad.
std::string& appendGamepadActionLabel(ariaRoomView s, std::string& out, std::string_view action,
                                      std::string_view fallback);
// The same label in square brackets, or the fallback as it stands.
void appendPadLabel(ariaRoomView s, std::string& out, std::string_view action, std::string_view fallback);
// "[" + the keys bound to the action joined by "/" + "]", or the fallback.
void appendKeyLabel(ariaRoomView s, std::string& out, std::string_view action, std::string_view fallback);
// A connected pad's virtual cursor is in use.
bool gamepadCursorInUse(ariaRoomView s);

// The tutorial step's hint; empty when the step shows none.
void tutorialHintText(ariaRoomView s, std::string& out);

// The HUD's rectangles the tutorial frames, from the HUD's own layouts (the
// drawing fills it each frame); an absent one frames nothing.
struct tutorialHudRects {
    std::optional<guidedRect> towerPanel;      // the tower selection grid
    std::optional<guidedRect> waveTelemetry;   // the wave information in the top bar
    std::optional<guidedRect> wavePreviewTip;  // the wave preview tooltip while it shows
    std::optional<guidedRect> waveButton, autoButton;
    std::optional<guidedRect> speedSlower, speedFaster, speedArea;
    std::optional<guidedRect> upgradeButton;   // the open panel's UPGRADE button
    std::optional<guidedRect> upgradeAll;      // the multi-selection's UPGRADE ALL
    std::optional<guidedRect> deckSlot0;       // ARIA's first deck card
    // The phone has no deck: its action bar's ARIA button opens a fan of the abilities.
    bool phone = false;
    std::optional<guidedRect> phoneAriaButton;
    std::optional<guidedRect> ariaFanFirst;    // the open fan's first button
    bool waveInfoVisible = false;              // the cursor rests on the wave information
};

// Empties the plan: nothing shown, no frames, texts or captions.
void beginHighlight(guidedHighlight& out);

// Each fills out and returns whether its pass draws this frame.
bool towerShowcaseHighlight(ariaRoomView s, guidedHighlight& out);
bool missileTutorialHighlight(ariaRoomView s, guidedHighlight& out);
bool tutorialHighlight(ariaRoomView s, const tutorialHudRects& hud, guidedHighlight& out);
bool trainingAbilityHighlight(ariaRoomView s, const tutorialHudRects& hud, guidedHighlight& out);

}  // namespace hw::gameplay
