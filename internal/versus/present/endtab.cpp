/*
 * Turns a match result and the career state into the end screen's words, bar fraction and choice
 * of rows. The functions keep no state and can be called in any order, also while the career write
 * is still pending.
 */
#include "internal/versus/present/endtab.hpp"

#include <algorithm>
#include <cctype>

#include "internal/core/format.hpp"
#include "internal/versusrules/career.hpp"

namespace hw::versus::present {

tonedText versusVerdictWord(uint8_t result, arena::ArenaID localSeat) {
    if (result == 0) return {"RESULT PENDING", endTone::accent};
    if (result == 3) return {"DRAW", endTone::draw};
    // Both comparisons must agree: result 2 seen from seat 1, or a result other than 2 seen from
    // another seat. Result 1 at seat 1 gives false against true, hence a defeat.
    if ((result == 2) == (localSeat == 1)) return {"VICTORY", endTone::victory};
    return {"DEFEAT", endTone::defeat};
}

tonedText versusCareerStatusLine(const live::VersusCareerMatchState& c) {
    if (!c.persisted) {
        if (!c.errorText.empty()) return {"CAREER SAVE PENDING", endTone::defeat};
        return {"CAREER RESULT PENDING", endTone::muted};
    }
    const int64_t rank = std::max<int64_t>(1, c.newRank);
    if (c.previousRank < c.newRank) return {Sprintf("RANK %d ACHIEVED   +%d XP", rank, c.xpAwarded), endTone::magenta};
    return {Sprintf("RANK %d   +%d XP", rank, c.xpAwarded), endTone::cyan};
}

double versusCareerProgressFraction(const live::VersusCareerMatchState& c) {
    if (!c.persisted) return 0;
    // Clamping keeps the rank lookups in range and measures rank 0 from rank 1. With bounds of
    // 3600 and 5200, 4400 XP gives 800 / 1600 = 0.5.
    const int r = int(std::clamp<int64_t>(c.newRank, 1, 15));
    if (r > 14) return 1;
    const int64_t lo = VersusCareerXPForRank(r), hi = VersusCareerXPForRank(r + 1);
    if (hi <= lo) return 1;
    return std::clamp(double(c.newXP - lo) / double(hi - lo), 0.0, 1.0);
}

std::string versusCareerNextLine(const live::VersusCareerMatchState& c) {
    if (!c.unlockLabel.empty()) return c.unlockLabel;
    if (!c.persisted) return {};
    // Rank 15 asks for rank 16, which has no unlock, so the line stays empty.
    const auto next = VersusCareerUnlockForRank(int(std::clamp<int64_t>(c.newRank, 0, 15)) + 1);
    if (!next) return {};
    std::string name = next->Name;
    for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return Sprintf("NEXT // RANK %d \xC2\xB7 %s", next->Rank, name);
}

careerBlockFit versusCareerBlockFit(double cardBottom, double u) {
    if (cardBottom - u < 72) return careerBlockFit::none;
    if (cardBottom - u < 86) return careerBlockFit::withoutNextLine;
    return careerBlockFit::whole;
}

}  // namespace hw::versus::present
