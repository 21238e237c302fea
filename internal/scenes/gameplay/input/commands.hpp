#pragma once

// Commands the player's input shares with the network, replay and headless
// paths: placement for the active seat, undo of the last placement, mode cycle
// and the tower hotkeys over the build list.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/commands/sounds.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay {

struct World;
struct Tower;
struct sceneModeStates;
struct seatUndoRecord;

// Places a tower of def at (x, y) for the active seat as a click on the field
// does, through the placement command: the type must be in the build list, a
// hero must not be on the field, the point must be free and the price
// covered. The placement is sent on (a networked guest only sends it; the
// host places). The refusal's reason otherwise (the refusal sound has
// played); nothing changes then.
std::optional<std::string> placeTowerForPlayer(inputRoom s, const data::TowerDef* def, double x, double y);

// A networked guest's own undo slot, its seat's; null on the host, offline
// and for a guest without a seat, which use the scene's slot.
const seatUndoRecord* guestUndoSlot(const sceneModeStates& m);
// Seconds left to take back the local player's last placement; 0 for none.
double localUndoRemaining(inputRoomView s);
// The undo command: takes back the last placement and refunds its price
// while the window lasts, and sends the undo (a networked guest only asks the
// host).
void undoLastPlacement(inputRoom s);

// The local player's switch as a command (sent whether or not it started; a
// guest only sends it), with the haptic pulse; true when it started here.
bool cycleTowerModeForPlayer(inputRoom s, Tower* t);

// The tower hotkeys pressed this tick: H, Digit1..Digit8 and Ctrl.
struct towerHotkeys {
    bool hero = false;
    bool digits[8] = {};
    bool ctrl = false;
    bool any() const;
};

// The build-list index the hotkeys pick, if any.
std::optional<size_t> towerHotkeyPressedIndex(std::span<const std::string> list, const towerHotkeys& keys);
// The number of regular (non-hero) entries before index; none for a hero or an index past the list.
std::optional<size_t> towerRegularOrdinalForIndex(std::span<const std::string> list, size_t index);
// "H", "1".."8", "C1".."C8", or empty.
std::string_view towerHotkeyLabelForIndex(std::span<const std::string> list, size_t index);
// The entry step places away from current (wrapping); a type not in the list counts as index 0.
size_t stepBuildType(std::span<const std::string> list, std::string_view current, int step);

}  // namespace hw::gameplay
