/*
 * Applies event outcomes to a RunState and, for most of them, returns the line of text that
 * reports the result. State lives in the run and the random source passed in, so each call takes
 * effect at once and the order of calls matters. Amounts of zero or less generally leave the run
 * alone, and many helpers then return an empty string, which eventCombine drops when it joins the
 * parts. Card costs build on one another: a rarity or random pick chooses an index, and
 * eventRemoveCardAt does the removal.
 */
#include "internal/rogue/events/helpers.hpp"

#include <array>
#include <cmath>
#include <vector>

namespace hw::rogue::events {

// Every %d receives the same n and %% becomes a single percent sign. Any other percent sign,
// including one at the very end, is copied unchanged.
std::string fmt(std::string_view pattern, int64_t n) {
    std::string out;
    out.reserve(pattern.size() + 8);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            char c = pattern[i + 1];
            if (c == 'd') {
                out += std::to_string(n);
                ++i;
                continue;
            }
            if (c == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// Rounds to the nearest whole credit, with halves going away from zero: 190 gives 133, and 5 gives
// 3.5 and so 4.
int64_t scaledCredits(int64_t base) { return int64_t(std::llround(double(base) * 0.7)); }

std::string creditDesc(int64_t base) { return fmt("+%d Credits", scaledCredits(base)); }

// The views are read only during the call and the result is a new string, so temporaries from
// other helpers can be passed directly in the braces.
std::string eventCombine(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += "; ";
        out += p;
    }
    return out;
}

// Never leaves the run below 1 life, and reports the loss after that floor: 3 lives minus 5 ends
// at 1 and reads "-2 Lives".
std::string eventLoseLives(RunState& run, int64_t n) {
    if (n <= 0) return {};
    int64_t old = run.Lives;
    run.Lives -= n;
    if (run.Lives <= 0) run.Lives = 1;
    int64_t lost = old - run.Lives;
    if (lost <= 0) return "Core held at 1 life";
    if (lost == 1) return "-1 Life";
    return fmt("-%d Lives", lost);
}

std::string eventLoseMaxLives(RunState& run, int64_t n) {
    if (n <= 0) return {};
    int64_t old = run.MaxLives;
    run.MaxLives -= n;
    if (run.MaxLives <= 0) run.MaxLives = 1;
    // Current lives are trimmed to the lowered cap, but the returned text mentions only the change
    // in the cap.
    if (run.Lives > run.MaxLives) run.Lives = run.MaxLives;
    int64_t lost = old - run.MaxLives;
    if (lost <= 0) return "Max lives held at 1";
    if (lost == 1) return "-1 Max Life";
    return fmt("-%d Max Lives", lost);
}

std::string eventSpendCredits(RunState& run, int64_t cost) {
    if (cost <= 0) return {};
    // A negative balance counts as nothing to pay, so it is never pushed lower. Holding 50 against
    // a cost of 80 pays 50.
    int64_t paid = std::min(std::max<int64_t>(run.Currency, 0), cost);
    run.Currency -= paid;
    if (paid == cost) return fmt("-%d Credits", paid);
    if (paid > 0) return fmt("-%d Credits (remainder waived)", paid);
    return fmt("Credits short. The cost of %d credits is waived", cost);
}

std::string eventGrantRelic(RunState& run, data::RandomSource& rng, std::string_view relicID) {
    const Relic* r = FindRelic(relicID);
    if (!r) return "Relic signal lost";
    // A duplicate relic turns into a rare-or-better card draft, which may itself fall back to
    // credits.
    if (run.HasRelic(relicID)) {
        return "Already held " + std::string(r->Name) + "; " + eventGrantCard(run, rng, true);
    }
    run.AddRelic(relicID);
    return "Acquired event relic: " + std::string(r->Name);
}

std::string eventGrantCard(RunState& run, data::RandomSource& rng, bool rareOrBetter) {
    std::vector<std::string> draft = GenerateCardDraftWithOptions(&rng, &run, 1, rareOrBetter, false);
    const RogueCard* card = draft.empty() ? nullptr : FindCard(draft.front());
    // An empty draft or an unknown ID ends here. The 56 credits are added as they stand, without
    // passing through scaledCredits.
    if (!card) {
        run.Currency += 56;
        return fmt("+%d Credits (deck exhausted)", 56);
    }
    run.AddCard(card->ID);
    return (rareOrBetter ? "Added rare+ card: " : "Added card: ") + std::string(card->Name);
}

std::optional<eventRemovedCard> eventRemoveCardAt(RunState& run, int64_t index) {
    if (index < 0 || index >= int64_t(run.Cards.size())) return std::nullopt;
    eventRemovedCard rec;
    rec.ID = run.Cards[size_t(index)];
    // The ID serves as the name when the card lookup fails, so callers always have something to
    // print.
    rec.Name = rec.ID;
    if (const RogueCard* c = FindCard(rec.ID)) {
        rec.Name = std::string(c->Name);
        rec.Rarity = c->Rarity;
    }
    // Erases the first copy of the ID, which may sit before index. Removing index 2 from A, B, A
    // leaves B, A: the same cards, in a different order.
    for (auto it = run.Cards.begin(); it != run.Cards.end(); ++it) {
        if (*it == rec.ID) {
            run.Cards.erase(it);
            break;
        }
    }
    return rec;
}

std::optional<eventRemovedCard> eventRemoveRandomCard(RunState& run, data::RandomSource& rng) {
    if (run.Cards.empty()) return std::nullopt;
    return eventRemoveCardAt(run, rng.Intn(int64_t(run.Cards.size())));
}

std::optional<eventRemovedCard> eventRemoveCardByRarity(RunState& run, data::RandomSource& rng, bool highest) {
    if (run.Cards.empty()) return std::nullopt;
    std::vector<int64_t> picks;
    int64_t best = 0;
    for (size_t i = 0; i < run.Cards.size(); ++i) {
        const RogueCard* c = FindCard(run.Cards[i]);
        if (!c) continue;
        int64_t r = int64_t(c->Rarity);
        // The first known card always sets the mark; a strictly better one restarts the list, and
        // ties join it. For rarities 2, 1, 1 with highest false, picks goes from {0} to {1} to {1,
        // 2}.
        bool better = picks.empty() || (highest ? r > best : r < best);
        if (better) {
            picks.clear();
            best = r;
        }
        if (r == best) picks.push_back(int64_t(i));
    }
    // Reached with cards in hand only when none of their IDs could be looked up.
    if (picks.empty()) return eventRemoveRandomCard(run, rng);
    return eventRemoveCardAt(run, picks[size_t(rng.Intn(int64_t(picks.size())))]);
}

std::string eventCardOrLifeCost(RunState& run, data::RandomSource& rng, int64_t lives, bool highest) {
    // Removal yields nothing only for an empty deck, so lives are the fallback price and never an
    // extra one.
    if (auto card = eventRemoveCardByRarity(run, rng, highest)) return "Lost card: " + card->Name;
    return eventLoseLives(run, lives);
}

std::string eventEscalatingCardLoop(RunState& run, data::RandomSource& rng, int64_t n) {
    n = std::max<int64_t>(n, 2);
    if (run.Cards.empty()) {
        std::string lives = eventLoseLives(run, n + 2);
        return eventCombine({"No card to surrender", lives});
    }
    // k is drawn before the card, and swapping the two draws would change the outcome for a given
    // random sequence.
    int64_t k = rng.Intn(n);
    auto card = eventRemoveRandomCard(run, rng);
    std::string lost = "Lost card: " + card->Name;
    // The cost is the sum 1 + 2 + ... + k: k = 3 costs 6 lives, while k = 0 costs only the card.
    int64_t cost = k * (k + 1) / 2;
    if (cost > 0) {
        std::string lives = eventLoseLives(run, cost);
        return eventCombine({fmt("Loop resisted %d cycles", k), lives, lost});
    }
    return lost;
}

std::string eventAddHeat(RunState& run, int64_t n) {
    if (n <= 0) return {};
    // The text uses the amount AddHeat returns, which can differ from the n requested.
    int64_t d = run.AddHeat(n);
    if (d == 0) return "Heat already at maximum";
    return fmt("+%d Heat", d);
}

std::string eventVentHeat(RunState& run, int64_t n) {
    if (n <= 0) return {};
    int64_t d = run.VentHeat(n);
    if (d == 0) return "Heat already stable";
    return fmt("-%d Heat", d);
}

void gainCredits(RunState& run, int64_t n) {
    if (n > 0) run.Currency += n;
}

std::string creditGain(RunState& run, int64_t n) {
    gainCredits(run, n);
    return fmt("+%d Credits", n);
}

std::string healLives(RunState& run, int64_t n) {
    if (n <= 0) return {};
    // The outer max keeps a run already above MaxLives from losing lives by healing.
    run.Lives = std::max(run.Lives, std::min(run.Lives + n, run.MaxLives));
    return n == 1 ? std::string("+1 Life") : fmt("+%d Lives", n);
}

std::string creditLoss(RunState& run, int64_t n) {
    if (n <= 0) return {};
    run.Currency = std::max<int64_t>(run.Currency - n, 0);
    return fmt("-%d Credits", n);
}

std::string lifeLoss(RunState& run, int64_t n) {
    if (n <= 0) return {};
    run.Lives = std::max<int64_t>(run.Lives - n, 1);
    return n == 1 ? std::string("-1 Life") : fmt("-%d Lives", n);
}

void gainMaxLives(RunState& run, int64_t n) {
    if (n <= 0) return;
    run.MaxLives += n;
    // Current lives rise with the cap, so 3 of 5 plus 2 becomes 5 of 7.
    run.Lives += n;
}

bool chance(data::RandomSource& rng, double p) { return rng.Float64() < p; }

void multiply(RunState& run, Stat s, double factor) {
    switch (s) {
        case Stat::Damage: run.EventMods.DamageMult *= factor; break;
        case Stat::Range: run.EventMods.RangeMult *= factor; break;
        case Stat::FireRate: run.EventMods.FireRateMult *= factor; break;
        case Stat::Cooldown: run.EventMods.CooldownMult *= factor; break;
    }
}

std::string fixedRelic(RunState& run, std::string_view relicID, std::string granted, int64_t heldCredits,
                       std::string heldText) {
    // Holding the relic already pays heldCredits instead, and heldText is a fmt pattern whose %d
    // receives that sum. The granted text is returned unformatted.
    if (run.HasRelic(relicID)) {
        gainCredits(run, heldCredits);
        return fmt(heldText, heldCredits);
    }
    run.AddRelic(relicID);
    return granted;
}

// Returns null, with the run unchanged, when the draft is empty or its relic can't be found, so
// callers need to check.
const Relic* draftRelic(RunState& run, data::RandomSource& rng, bool rareOrBetter) {
    std::vector<std::string> draft = GenerateRelicDraft(rng, run.Act, run.Relics, rareOrBetter, 0, run.Archetype);
    const Relic* r = draft.empty() ? nullptr : FindRelic(draft.front());
    if (r) run.AddRelic(r->ID);
    return r;
}

const Relic* legendaryPick(RunState& run, data::RandomSource& rng) {
    static constexpr std::array<std::string_view, 3> trio = {"quantum_core", "infinite_loop", "commanders_sigil"};
    std::array<std::string_view, 3> left{};
    int64_t n = 0;
    for (std::string_view id : trio) {
        // Packs the relics not yet held at the front of left, so a draw below n always lands on a
        // filled slot. Holding only infinite_loop leaves n at 2.
        if (!run.HasRelic(id)) left[size_t(n++)] = id;
    }
    if (n == 0) return nullptr;
    std::string_view id = left[size_t(rng.Intn(n))];
    run.AddRelic(id);
    return FindRelic(id);
}

}  // namespace hw::rogue::events
