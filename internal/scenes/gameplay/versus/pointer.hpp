#pragma once

// The live pair's pointer: the view controls of one tick (the view keys, the
// mouse and pad cursor, touches), the layout they leave, and the mapping
// that hands the local arena its own reference coordinates wherever it is
// shown. The local arena's update reads the player's input through
// versusLocalPointerInput, so every reader of the cursor or a touch gets the
// mapped position without knowing about the pair.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/versus/pair.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/versus/present/touch.hpp"

namespace hw::gameplay {

// Where a blocked pointer reads: no rectangle on screen holds it.
inline constexpr double versusBlockedPosition = -1e9;

// The host's input as the local arena reads it during its update: the
// cursor and touches mapped into the arena, everything else as it is.
class versusLocalPointerInput final : public InputView, public padButtonNames, public keyActivity {
public:
    explicit versusLocalPointerInput(Scene& root) : root(root) {}
    InputView* inner = nullptr;

    bool Focused() override { return inner->Focused(); }
    bool ActionPressed(std::string_view a) override { return inner->ActionPressed(a); }
    bool GamepadActionPressed(std::string_view a) override { return inner->GamepadActionPressed(a); }
    bool ActionHeld(std::string_view a) override { return inner->ActionHeld(a); }
    bool GamepadActionHeld(std::string_view a) override { return inner->GamepadActionHeld(a); }
    bool KeyJustPressed(std::string_view k) override { return inner->KeyJustPressed(k); }
    bool MouseJustPressed() override { return inner->MouseJustPressed(); }
    bool MouseHeld() override { return inner->MouseHeld(); }
    bool MouseJustReleased() override { return inner->MouseJustReleased(); }
    std::pair<double, double> PointerPosition() override;
    bool CtrlHeld() override { return inner->CtrlHeld(); }
    bool KeyHeld(std::string_view k) override { return inner->KeyHeld(k); }
    bool RightMouseJustPressed() override { return inner->RightMouseJustPressed(); }
    bool RightMouseJustReleased() override { return inner->RightMouseJustReleased(); }
    double WheelY() override { return inner->WheelY(); }
    bool VirtualCursorActive() override { return inner->VirtualCursorActive(); }
    int PadFamily() override { return inner->PadFamily(); }
    bool PadXPressed() override { return inner->PadXPressed(); }
    int StickNavStep(bool vertical) override { return inner->StickNavStep(vertical); }
    int64_t TouchCount() override { return inner->TouchCount(); }
    void TouchIDs(std::vector<int64_t>& out) override { inner->TouchIDs(out); }
    void JustPressedTouchIDs(std::vector<int64_t>& out) override { inner->JustPressedTouchIDs(out); }
    void JustReleasedTouchIDs(std::vector<int64_t>& out) override { inner->JustReleasedTouchIDs(out); }
    bool RightMouseHeld() override { return inner->RightMouseHeld(); }
    bool TouchPosition(int64_t id, double& x, double& y) override;
    bool PreviousTouchPosition(int64_t id, double& x, double& y) override;
    layoutMetrics Layout() override { return inner->Layout(); }
    // The host input's optional abilities, when it has them.
    std::string_view PadButtonLabel(std::string_view a) override;
    std::string_view ActionKeyLabel(std::string_view a) override;
    bool AnyKeyJustPressed() override;

private:
    Scene& root;
};

// What the view controls keep of the pointer between ticks, and this tick's
// touches with their storage kept.
struct versusViewPointers {
    explicit versusViewPointers(Scene& root) : localInput(root) {}
    versus::present::versusMouseViewPointer mouse;
    versus::present::versusTouchViewPointer touch;
    versus::present::versusTouchViewInput touchIn;
    std::vector<int64_t> ids;
    bool mouseConsumed = false, touchConsumed = false;
    versusLocalPointerInput localInput;
};

// The presentation's metrics of the scene's screen values.
versus::present::versusPresentationMetrics versusPresentationMetricsOf(const layoutMetrics& m);

// A screen point mapped into the local arena of a built layout: blocked
// while the opponent fills the screen and over the opponent's card or
// inset; through the local viewport in split view; as it is otherwise.
versusLocalPoint mapVersusLocalLayoutPoint(const versus::present::VersusPresentationLayout& l, double x, double y,
                                           int64_t renderW, int64_t renderH, double renderScale);

// One tick of the view controls on a versus root: keys, mouse and pad
// cursor, touches; sets the pointers' consumed flags. While only the local
// arena shows they let go of every gesture and the peek.
void updateVersusViewControls(versusRoom room);
// The layout of the current view on the scene's screen.
void updateVersusProductionLayout(versusRoom room);
// The director panel's area, whose presses are its own; none while it is not shown.
std::optional<arena::ArenaViewportRect> versusDirectorViewControlExclusion(versusRoom room);

// The scene's pointer mapping: unchanged outside a live pair; blocked while
// the view holds the pointer or off the local arena.
versusLocalPoint mapVersusLocalSurfacePoint(versusRoom room, double x, double y);
versusLocalPoint mapLocalPointerPosRefChecked(versusRoom room, double x, double y);
std::pair<double, double> mapLocalPointerPosRef(versusRoom room, double x, double y);

// The peek's return hint: which press lets go of it, and the view it returns to.
std::string versusOpponentReturnHint(sceneView root, std::string_view peekLabel);

// The pointer as the composition's labels, card and buttons read it: the
// pad's cursor and its held confirm while the cursor drives, else the mouse;
// screen positions, unmapped.
struct versusPointerState {
    bool pressed = false;
    bool gamepadCursor = false;
    double x = versusBlockedPosition, y = versusBlockedPosition;
};
versusPointerState versusPresentationPointerState(InputView* in);
// A surface's state under that pointer: idle off it, pressed while held,
// focused under the pad's cursor, hovered otherwise.
uint8_t versusSurfaceState(const versusPointerState& p, const arena::ArenaViewportRect& r);

// The texts of a pane's label and of the opponent's status card (lives
// below 0 read 0); the card's key hint is left off on the phone.
void appendVersusPaneLabelText(std::string& out, std::string_view title, int64_t lives, int64_t wave,
                               int64_t currency);
void appendVersusStatusCardText(std::string& out, int64_t lives, int64_t wave, bool phone,
                                std::string_view showLabel);

}  // namespace hw::gameplay
