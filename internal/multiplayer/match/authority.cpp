/*
 * Holds the host's scene-free tests of a guest's command: whether it may be considered, what it
 * costs and whether a versus seat may field the tower. The cost functions return no value instead
 * of a doubtful one, so a caller must handle the empty case before charging anything.
 */
#include "internal/multiplayer/match/authority.hpp"

#include <array>
#include <cmath>

namespace hw::multiplayer::match {

namespace {

bool usableMult(double m) { return std::isfinite(m) && m > 0; }

std::optional<int64_t> validCost(double v) {
    // The range test must precede the cast, since converting a NaN or an out-of-range double to an
    // integer is undefined.
    if (!std::isfinite(v) || v < 0 || v > 1e9) return std::nullopt;
    return static_cast<int64_t>(v);
}

}  // namespace

bool remoteActionAdmissible(const ActionPayload& a, uint8_t seat, bool seatPresent, bool versusDecided) {
    return a.CommittedLevel == 0 && !a.Rejected && seat <= 1 && seatPresent && !versusDecided;
}

std::optional<int64_t> placementCost(double defCost, double dailyCostMult, double starCostMult) {
    // Written as a negated comparison so that a NaN cost is refused too.
    if (!(defCost >= 0) || !usableMult(dailyCostMult) || !usableMult(starCostMult)) return std::nullopt;
    return validCost(defCost * dailyCostMult * starCostMult);
}

std::optional<int64_t> upgradeCost(double levelCost, double towerCostMult, double starUpgradeMult) {
    if (!usableMult(starUpgradeMult)) return std::nullopt;
    const double raw = levelCost * towerCostMult;
    if (!std::isfinite(raw)) return std::nullopt;
    // The inner truncation matters: 75 times 1.25 is 93.75, cut to 93, and times 0.9 gives 83.7,
    // so 83. Truncating only once would give 84.
    return validCost(std::trunc(raw) * starUpgradeMult);
}

bool versusRosterAllows(std::string_view towerID) {
    static constexpr std::array<std::string_view, 16> roster = {
        "pulse", "beam",      "rapid",   "splash", "slowing",  "poison", "sniper", "missile",
        "tesla", "disruptor", "gravity", "drone",  "sentinel", "nexus",  "prism",  "tempo",
    };
    for (auto r : roster) {
        if (r == towerID) return true;
    }
    return false;
}

}  // namespace hw::multiplayer::match
