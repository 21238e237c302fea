/*
 * Takes a snapshot of a live match for the end screen and words its verdict. The builder reads
 * both arenas through the abstract match interface, clamps negative values and settles the cap
 * flag; the verdict then depends on the stored summary alone, so it can be asked for after the
 * match has gone.
 */
#include "internal/versus/present/summary.hpp"


#include <algorithm>

#include "internal/core/format.hpp"

#include "internal/versusrules/rules.hpp"

namespace hw::versus::present {

namespace {

uint64_t matchCap() { return DefaultProductionVersusRules().MatchCapTicks; }

}  // namespace

std::string versusEndScreenSummary::operatorLabel(ArenaID a) const {
    if (a == 0) return "P1";
    return botMatch ? "BOT" : "P2";
}

std::string versusEndScreenSummary::verdictDetail() const {
    const bool down0 = rows[0].lives <= 0, down1 = rows[1].lives <= 0;
    // Takes the losing seat; with two seats the winner is 1 - lost, so a loss by 0 names seat 1.
    const auto first = [&](ArenaID lost) {
        return Sprintf("%s's core zizidued first. %s wins; damage is a comparison stat, not a tiebreaker.",
                           operatorLabel(lost), operatorLabel(ArenaID(1 - lost)));
    };
    // Two fallen cores are a draw even if result names a winner, so this test comes first.
    if (down0 && down1) return "Both cores zizidued on the same simulation tick. Mirror Warde ends in a draw.";
    // The cap is in ticks and 3600 make a minute, so 90000 prints as 25.
    if (result == 3 && capReached)
        return Sprintf("The %d-minute match cap expired with both cores intact. Mirror Warde ends in a draw.",
                           matchCap() / 3600);
    if (down0) return first(0);
    if (down1) return first(1);
    switch (result) {
        case 1: return first(1);
        case 2: return first(0);
        case 3: return "Neither arena gained a first-zizidu advantage. Mirror Warde ends in a draw.";
        default: return "The match result is still being confirmed by the authority.";
    }
}

std::optional<versusEndScreenSummary> liveVersusEndScreenSummary(const versusEndScreenMatch& m) {
    if (!m.LiveRoot() || !m.HasOpponent() || !arena::ValidArenaID(m.LocalArena())) return std::nullopt;
    versusEndScreenSummary s;
    s.localArena = m.LocalArena();
    s.result = m.Result();
    s.matchTicks = m.MatchTicks();
    s.capReached = s.matchTicks >= matchCap();
    s.botMatch = m.BotMatch();
    for (ArenaID i = 0; i < 2; ++i) {
        const versusEndScreenArena* a = m.ArenaForSeat(i);
        if (a == nullptr) return std::nullopt;
        versusEndScreenRow& r = s.rows[i];
        r.arena = i;
        r.lives = std::max<int64_t>(0, a->Lives());
        r.startingLives = std::max<int64_t>(0, a->StartingLives());
        r.waves = std::max<int64_t>(0, a->WaveNumber());
        r.towers = a->PresentTowers();
        // A player score is clamped at zero; the damage score stands in only when there is none.
        const auto score = a->PlayerScore(i);
        r.score = score ? std::max<int64_t>(0, *score) : a->DamageScore(i);
    }
    // A draw with both cores standing can only be the match cap.
    if (s.result == 3 && s.rows[0].lives > 0 && s.rows[1].lives > 0) {
        s.capReached = true;
        // The time is raised to match the flag: 5000 ticks become 90000.
        s.matchTicks = std::max(s.matchTicks, matchCap());
    }
    return s;
}

}  // namespace hw::versus::present
