/*
 * Scores a finished versus match as career XP, places an XP total on the rank ladder and looks up
 * the cosmetic unlocks that ranks bring. The functions read two constant tables and store no
 * progress, so a running XP total is the caller's to keep. Bad match input returns an error, while
 * the rank and unlock lookups answer with a fixed fallback or an empty result.
 */
#include "internal/versusrules/career.hpp"

#include <algorithm>
#include <array>

#include "internal/core/format.hpp"

namespace hw::versus {

namespace {

// Kept in ascending rank order. VersusCareerUnlocksThroughRank copies in this order, so its last
// element is the highest unlock reached. Rank 1 has no entry.
const std::vector<VersusCareerUnlock> unlockTable = {
    {2, "loadout_delta", "Delta Deck Insignia"},
    {3, "waveform_phase", "Phase Waveform"},
    {4, "banner_first_zizidu", "First Zizidu Banner"},
    {5, "arena_resonant", "Resonant Arena Frame"},
    {6, "deploy_echo", "Echo Deployment"},
    {7, "waveform_spectral", "Spectral Waveform"},
    {8, "title_signal_runner", "Signal Runner Title"},
    {9, "ultimate_prismatic", "Prismatic Ultimate Flare"},
    {10, "announcer_zizidu", "Zizidu Verdict Glow"},
    {11, "arena_sudden_death", "Sudden Death Frame"},
    {12, "banner_countermeasure", "Countermeasure Banner"},
    {13, "waveform_dual_phase", "Dual-Phase Waveform"},
    {14, "title_zizidu_architect", "Zizidu Architect Title"},
    {15, "arena_mirror_master", "Mirror Master Frame"},
};

// Indexed by rank - 1. The values must ascend for the search in VersusCareerRankFromXP, and the
// length must keep up with VersusMaxCareerRank or the lookups would read past the end.
constexpr std::array<int64_t, 15> rankXP = {0,     1000,  2200,  3600,  5200,  7000,  9000, 11200,
                                            13600, 16200, 19000, 22000, 25300, 29000, 33000};

}  // namespace

std::string VersusBotDifficulty::String() const {
    static constexpr const char* names[] = {"Easy", "Medium", "Hard", "Expert", "Impossible"};
    return Valid() ? names[Value - 1] : "Unknown";
}

std::string VersusBotDifficulty::Description() const {
    static constexpr const char* texts[] = {
        "Learning opponent. Slow reactions and simple placements.",
        "Steady fundamentals with limited advance planning.",
        "Fast counters, a protected pair synergy, and purposeful upgrades.",
        "Overlapping complex synergies, sharp targeting, and tight economy.",
        "Full Omega synergy planning and ruthless execution under the same rules.",
    };
    return Valid() ? texts[Value - 1] : "";
}

bool Valid(VersusCareerOutcome o) {
    const auto v = static_cast<uint8_t>(o);
    return v >= 1 && v <= 3;
}

Result<int64_t> VersusCareerMatchXP(VersusCareerOutcome outcome, int64_t wavesSurvived, VersusBotDifficulty bot,
                                    bool noAward) {
    if (!Valid(outcome)) return Fail(Errorf("invalid VS career outcome %d", static_cast<int>(outcome)));
    if (wavesSurvived < 0 || wavesSurvived > 10000) return Fail(Errorf("invalid VS waves survived %d", wavesSurvived));
    // Comes after the checks, so a match without an award still reports a bad outcome or wave
    // count.
    if (noAward) return 0;
    static constexpr int64_t outcomeBase[] = {500, 750, 1000};
    static constexpr int64_t multiplier[] = {5000, 6500, 8000, 10000, 11000};
    const int64_t base = std::min<int64_t>(wavesSurvived, 25) * 60 + outcomeBase[static_cast<int>(outcome) - 1];
    const int64_t m = bot.Valid() ? multiplier[bot.Value - 1] : 10000;
    // Adding 5000 rounds to the nearest XP, halves up. A draw after 40 waves against Medium counts
    // 25 waves: 25 * 60 + 750 = 2250, times 0.65 is 1462.5, which gives 1463.
    return (base * m + 5000) / 10000;
}

int64_t VersusCareerXPForRank(int rank) {
    if (rank < 1 || rank > VersusMaxCareerRank) return 0;
    return rankXP[static_cast<size_t>(rank - 1)];
}

int VersusCareerRankFromXP(int64_t xp) {
    if (xp <= 0) return 1;
    // Searches from the top, so the first threshold met is the highest: 32999 misses rank 15 at
    // 33000 and returns 14.
    for (int rank = VersusMaxCareerRank; rank >= 2; --rank) {
        if (xp >= rankXP[static_cast<size_t>(rank - 1)]) return rank;
    }
    return 1;
}

const std::vector<VersusCareerUnlock>& VersusCareerUnlocks() { return unlockTable; }

std::optional<VersusCareerUnlock> VersusCareerUnlockForRank(int rank) {
    for (const auto& u : unlockTable) {
        if (u.Rank == rank) return u;
    }
    return std::nullopt;
}

std::vector<VersusCareerUnlock> VersusCareerUnlocksThroughRank(int rank) {
    std::vector<VersusCareerUnlock> out;
    if (rank <= 0) return out;
    rank = std::min(rank, VersusMaxCareerRank);
    for (const auto& u : unlockTable) {
        if (u.Rank <= rank) out.push_back(u);
    }
    return out;
}

std::optional<VersusCareerUnlock> VersusCareerUnlockByID(std::string_view id) {
    for (const auto& u : unlockTable) {
        if (u.ID == id) return u;
    }
    return std::nullopt;
}

}  // namespace hw::versus
