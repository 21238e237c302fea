#pragma once

// The competitive kit's mode slots as the wire names them (slot 0 the base
// mode "", slot i the kit's i-th mode), the check of a peer's mode list, and
// the two tower timers a state frame carries as small integers.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hw::versus {

// The slot of the mode text in the tower's kit; none when the kit lacks it.
std::optional<uint8_t> productionVersusModeSlotForString(std::string_view tower, std::string_view mode);
// The base mode "" first, then exactly the kit's modes in kit order.
bool productionVersusAvailableModeStringsValid(std::string_view tower, std::span<const std::string> modes);

// Percent of the 1.5 s mode change still to go, 1 to 100 while one runs.
uint8_t versusReconfigureRemainingPct(bool reconfiguring, double timerSeconds);
// Tenths of a second of a running ultimate still to go, 1 to 255.
uint8_t versusUltDurationDeciseconds(bool active, double durationSeconds);

}  // namespace hw::versus
