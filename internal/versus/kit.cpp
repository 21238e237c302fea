/*
 * Maps mode names to slot numbers through the tower's kit and packs two running timers into one
 * byte each, where 0 means that nothing is running.
 */
#include "internal/versus/kit.hpp"

#include <algorithm>
#include <cmath>

#include "internal/versusrules/content.hpp"

namespace hw::versus {

std::optional<uint8_t> productionVersusModeSlotForString(std::string_view tower, std::string_view mode) {
    if (mode.empty()) return uint8_t(0);
    ProductionVersusTowerKit kit;
    if (!ProductionVersusTowerKitFor(tower, kit)) return std::nullopt;
    for (uint8_t i = 0; i < kit.ModeCount && i < 3; ++i)
        if (kit.ModeIDs[i] == mode) return uint8_t(i + 1);
    return std::nullopt;
}

// The length is compared before any element is read, so an empty list is refused without touching
// modes[0].
bool productionVersusAvailableModeStringsValid(std::string_view tower, std::span<const std::string> modes) {
    ProductionVersusTowerKit kit;
    if (!ProductionVersusTowerKitFor(tower, kit) || modes.size() != size_t(kit.ModeCount) + 1 || !modes[0].empty())
        return false;
    for (uint8_t i = 0; i < kit.ModeCount; ++i)
        if (modes[i + 1] != kit.ModeIDs[i]) return false;
    return true;
}

uint8_t versusReconfigureRemainingPct(bool reconfiguring, double timer) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!reconfiguring || !(timer > 0)) return 0;
    // Clamped before the conversion, so no timer value is out of range.
    const double pct = std::round(std::min(timer, 1.5) / 1.5 * 100);
    return uint8_t(std::clamp(pct, 1.0, 100.0));
}

uint8_t versusUltDurationDeciseconds(bool active, double duration) {
    if (!active || !(duration > 0)) return 0;
    // 25.5 s is 255 tenths, the largest value a byte holds.
    const double deci = std::round(std::min(duration, 25.5) * 10);
    return uint8_t(std::clamp(deci, 1.0, 255.0));
}

}  // namespace hw::versus
