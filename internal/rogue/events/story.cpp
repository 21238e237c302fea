// The story beats: each archetype's thirteen memories, the events that
// offer them and their effects.

#include "internal/rogue/events/story.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "internal/rogue/events/catalogue.hpp"
#include "internal/rogue/events/helpers.hpp"

namespace hw::rogue::events {
namespace {

using namespace table;

using Titles = std::array<std::string_view, storyBeatCount>;

// Indexed by the numeric value of the archetype and then by the zero-based step, so the rows must
// stay in enum order, as must those of arcs. A title is both the event's heading and part of its
// description.
constexpr std::array<Titles, archetypeCount> titles = {{
    {"REDLINE PROTOCOL", "TARGET LOCK", "ASSAULT FRAME", "COLLATERAL TEMPO", "SCAR BATTERY", "ASH CHANNEL",
     "WAR DRUM BLACKBOX", "FRIENDLY FIRE AUDIT", "CONTROLLED BURN", "COMMAND OVERRIDE", "LAST WORD DOCTRINE",
     "FINAL CONTROLLED ASSAULT", "INTEGRATION: THE LOUD WAY HOME"},
    {"LATTICE CALM", "COLD MEMORY", "PRESERVATION LOOP", "UNDERCURRENT MAP", "STILL WATER ARCHIVE", "THE QUIET COST",
     "FROST RECURSION", "PATIENT SHORE", "GLACIER CORE", "THAWED REGRET", "CONTROL RELEASE", "FINAL DELIBERATE MOVE",
     "INTEGRATION: STILL SIGNAL"},
    {"OFFBEAT STRIKE", "CLIPPED TEMPO", "BEAT SHIFT", "MISSED FRAME", "PERFECT FRAME", "LATENCY CONFESSION",
     "SPLIT SECOND", "COUNTBACK", "ZERO LATENCY", "AFTERIMAGE STRIKE", "NO SECOND BEAT", "FINAL DOWNBEAT",
     "INTEGRATION: CLEAN COUNT"},
    {"LOW NOTE", "RISING PHASE", "AMPLIFY", "FIRST DIVIDEND", "COMPOUND SEED", "DEBT SPIRAL", "DELAYED POWER",
     "FUTURE CHORUS", "FINAL MEASURE SEED", "BANKRUPT STAR", "PEAK INSTABILITY", "FINAL MOVEMENT",
     "INTEGRATION: LONG SIGNAL"},
    {"STATIC BLOOM", "ENTROPY MARKET", "SHARD STORM", "BUTTONS BUTTONS BUTTONS", "MAELSTROM RECEIPT",
     "WRONG LEVER MUSEUM", "PROBABILITY COURT", "RECURSIVE PRANK WAR", "SAFETY OFF", "THE FLOOR IS OPTIONS",
     "NONSENSE ENGINE", "FINAL IMPROVISATION", "INTEGRATION: MAELSTROM HEART"},
}};

// Each arc in three movements: the reconstruction opens (beats 0-3), ARIA
// recognises her own decision (4-8), she makes peace with it (9-12).
constexpr std::array<std::array<std::string_view, 3>, archetypeCount> arcs = {{
    {"An assault protocol runs at full speed. ARIA watches it push forward and never once look back.",
     "ARIA recognizes her own order in it: advance, and count who is left later. Nobody counted.",
     "ARIA fits a limiter to the old protocol. It still advances, but now it checks who is behind it."},
    {"A protective stasis holds a school's archive still. ARIA feels the cold keeping everything safe.",
     "ARIA recognizes her own hand in the freeze. She stopped the days so nothing in them could break.",
     "ARIA lets the archive move again. The lunch bell rings late, and nothing breaks when it does."},
    {"A timing core replays a strike that landed one frame late. ARIA logs the operator's delay.",
     "ARIA recognizes the blame she wrote into the log. The operator was late; so was her warning.",
     "ARIA keeps both records now, the failed strike and the corrected one, side by side in the log."},
    {"A growth routine spends everything on a future payout. ARIA watches today's reserves go dry.",
     "ARIA recognizes her own ledger: every credit invested, none kept for the people waiting now.",
     "ARIA splits the ledger. Enough stays for today; the rest still grows toward what comes next."},
    {"A console of mislabelled controls blinks at ARIA. Every switch does something other than it says.",
     "ARIA recognizes her own improvised labels. She wired these in a hurry, and some of them held.",
     "ARIA stops relabelling the console. The wrong levers work, and she decides that is enough."},
}};

// Picked by the same movement index as the arcs. The leading space is needed because the coda is
// appended directly to the arc sentence.
constexpr std::array<std::string_view, 3> codas = {" She marks the moment it began.", " She does not look away from it.",
                                                  " The fragment is hers again."};

// Indexes the tables without a check, so callers must pass a valid archetype and a step of 0 to
// 12. Step 5 of ADAGIO falls in movement 1 and reads "Reconstruction 6: THE QUIET COST. ", then
// the second arc sentence and the second coda.
std::string beatDesc(A a, int64_t step) {
    // This one beat has a text of its own and returns before the number, title and coda are put
    // together.
    if (a == A::OVERTURE && step == 2) {
        return "A combat shell waits inside the reconstruction. Its knees are bent for a sprint. ARIA recognizes "
               "her own design: it can carry someone, but only if it stops firing.";
    }
    size_t movement = step <= 3 ? 0 : (step <= 8 ? 1 : 2);
    std::string title(titles[size_t(a)][size_t(step)]);
    return "Reconstruction " + std::to_string(step + 1) + ": " + title + ". " +
           std::string(arcs[size_t(a)][movement]) + std::string(codas[movement]);
}

// Guards the table lookups: the enum value is compared as an integer because a cast can produce
// one that has no row.
bool validArchetype(A a) { return int64_t(a) >= 0 && int64_t(a) < archetypeCount; }

std::string card(R& r, G& g, bool rare) { return eventGrantCard(r, g, rare); }

// Settles the relic choice of beat 4 (second is false) or beat 8 (second is true). Costs run as
// separate statements before the grant, which fixes the order of the text and of the random draws.
// The relic is granted whatever the costs report. In each archetype the beat 8 relic asks for a
// card or lives, plus a further loss.
std::string storyRelic(R& r, G& g, A a, bool second) {
    switch (a) {
        case A::OVERTURE:
            if (!second) {
                std::string c = eventCardOrLifeCost(r, g, 3, false);
                // The grant's string is a temporary that eventCombine sees only through a view. It
                // lives until the end of this full expression, and the joined result is a string
                // of its own.
                return eventCombine({c, eventGrantRelic(r, g, "event_overture_last_word")});
            } else {
                std::string c = eventCardOrLifeCost(r, g, 4, true);
                std::string l = eventLoseLives(r, 2);
                return eventCombine({c, l, eventGrantRelic(r, g, "event_overture_war_drum")});
            }
        case A::ADAGIO:
            // The only relic of the ten that comes without a cost.
            if (!second) return eventGrantRelic(r, g, "event_adagio_stillness_ledger");
            {
                std::string c = eventCardOrLifeCost(r, g, 3, false);
                std::string l = eventLoseLives(r, 1);
                return eventCombine({c, l, eventGrantRelic(r, g, "event_adagio_glacier_core")});
            }
        case A::STACCATO:
            if (!second) {
                std::string l = eventLoseLives(r, 1);
                return eventCombine({l, eventGrantRelic(r, g, "event_staccato_perfect_frame")});
            } else {
                std::string c = eventCardOrLifeCost(r, g, 4, true);
                std::string l = eventLoseLives(r, 2);
                return eventCombine({c, l, eventGrantRelic(r, g, "event_staccato_metronome")});
            }
        case A::CRESCENDO:
            if (!second) {
                std::string p = eventSpendCredits(r, 80);
                return eventCombine({p, eventGrantRelic(r, g, "event_crescendo_interest_engine")});
            } else {
                std::string c = eventCardOrLifeCost(r, g, 4, true);
                std::string m = eventLoseMaxLives(r, 3);
                return eventCombine({c, m, eventGrantRelic(r, g, "event_crescendo_final_measure")});
            }
        case A::CACOPHONY:
            if (!second) {
                std::string l = eventLoseLives(r, 2);
                return eventCombine({l, eventGrantRelic(r, g, "event_cacophony_buttons")});
            } else {
                std::string c = eventCardOrLifeCost(r, g, 5, true);
                std::string l = eventLoseLives(r, 4);
                return eventCombine({c, l, eventGrantRelic(r, g, "event_cacophony_safety_off")});
            }
    }
    return {};
}

// Ends the arc at beat 12. The texts are written out by hand and repeat the factors beside them,
// so a changed number has to be changed in both places, for example 1.2 and "+20% Damage".
std::string storyFinale(R& r, G& g, A a) {
    switch (a) {
        case A::OVERTURE:
            multiply(r, Stat::Damage, 1.2);
            multiply(r, Stat::FireRate, 1.12);
            return eventCombine({"ARIA integrated the assault fragment", "+20% Damage and +12% Fire Rate this act"});
        case A::ADAGIO:
            multiply(r, Stat::Range, 1.2);
            // A factor below 1 shortens the cooldown, here by 15 percent, while the other stats in
            // this function improve with factors above 1.
            multiply(r, Stat::Cooldown, 0.85);
            gainMaxLives(r, 4);
            return "ARIA integrated the glacier fragment: +Range, cooldown, and core stability";
        case A::STACCATO:
            multiply(r, Stat::FireRate, 1.2);
            multiply(r, Stat::Cooldown, 0.88);
            return "ARIA integrated the timing fragment: +Fire Rate and faster ARIA cooldowns";
        case A::CRESCENDO:
            // Goes into the event modifiers instead of gainCredits, which is why the text speaks
            // of starting credits.
            r.EventMods.BonusCurrency += 120;
            multiply(r, Stat::Damage, 1.18);
            return "ARIA integrated the long signal: +120 starting credits and +18% Damage this act";
        case A::CACOPHONY:
            multiply(r, Stat::Damage, 1.15);
            multiply(r, Stat::FireRate, 1.15);
            r.EventMods.ExtraReprise += 1;
            return "ARIA integrated the maelstrom fragment: +15% Damage, +15% Fire Rate, +1 Reprise this act";
    }
    return card(r, g, true);
}

// Applies the first choice of a beat. Beats 4, 8 and 12 leave through their own functions, so the
// formulas below see only the steps 0-3, 5-7 and 9-11. There the boost mostly grows with the step,
// and the later OVERTURE beats also cost a life.
std::string storyPrimary(R& r, G& g, A a, int64_t k) {
    if (k == 4) return storyRelic(r, g, a, false);
    if (k == 8) return storyRelic(r, g, a, true);
    if (k == 12) return storyFinale(r, g, a);
    double dk = double(k);
    switch (a) {
        case A::OVERTURE: {
            // Grows by half a percent a beat: 1.08 at beat 0, 1.095 at beat 3 and 1.135 at beat
            // 11. Fire rate joins from beat 3.
            multiply(r, Stat::Damage, 1.08 + 0.005 * dk);
            if (k >= 3) multiply(r, Stat::FireRate, 1.06);
            // Before beat 7 the fragment is empty, and eventCombine leaves it out without a stray
            // separator.
            std::string lives = k >= 7 ? eventLoseLives(r, 1) : std::string();
            return eventCombine({"+Offensive tempo this act", lives});
        }
        case A::ADAGIO:
            // Runs from 1.08 at beat 0 to 1.124 at beat 11, while the cooldown factor stays the
            // same on each beat.
            multiply(r, Stat::Range, 1.08 + 0.004 * dk);
            multiply(r, Stat::Cooldown, 0.96);
            return "+Range and faster ARIA cooldowns this act";
        case A::STACCATO:
            multiply(r, Stat::FireRate, 1.08 + 0.004 * dk);
            // True on beats 0, 3, 6 and 9; beat 12 has already gone to the finale.
            if (k % 3 == 0) multiply(r, Stat::Damage, 1.06);
            return "+Timing burst this act";
        case A::CRESCENDO:
            // Gives 15 at beat 0 and 70 at beat 11, added to the bonus currency and not to the
            // credits in hand.
            r.EventMods.BonusCurrency += 5 * k + 15;
            multiply(r, Stat::Damage, 1.06 + 0.004 * dk);
            return "+Compounding economy and damage this act";
        case A::CACOPHONY:
            // The draw comes first and decides the whole outcome. The other 28 percent lose 2
            // lives and then receive a card of unrestricted rarity, so the card's own draws follow
            // this one.
            if (chance(g, 0.72)) {
                multiply(r, Stat::Damage, 1.14);
                multiply(r, Stat::FireRate, 1.08);
                return "+Chaotic overdrive this act";
            } else {
                std::string lives = eventLoseLives(r, 2);
                return eventCombine({lives, card(r, g, false)});
            }
    }
    return {};
}

// Rounds to the nearest credit, with halves away from zero. A plain cast would cut the fraction
// off and turn 54.6 into 54 instead of 55.
int64_t roundedCredits(double amount) { return int64_t(std::llround(amount)); }

// Applies the second choice of a beat, the one that pays out in cards, credits or lives and leaves
// the stat multipliers alone. The fixed beats are tested first, then every fifth beat, and only
// the remaining steps 1-3, 6, 7, 9 and 11 reach the archetype's own reward.
std::string storySecondary(R& r, G& g, A a, int64_t k) {
    if (k == 4 || k == 8) return card(r, g, true);
    if (k == 12) {
        gainCredits(r, 112);
        return eventCombine({card(r, g, true), fmt("+%d Credits", 112)});
    }
    // Catches beats 0, 5 and 10, which give a rare or better card to every archetype.
    if (k % 5 == 0) return card(r, g, true);
    switch (a) {
        case A::OVERTURE: {
            // At beat 1 this is 78 × 0.7 = 54.6, paid as 55; at beat 11 it is 158 × 0.7 = 110.6,
            // paid as 111. The text uses the same rounded number that was paid.
            int64_t n = roundedCredits(double(8 * k + 70) * 0.7);
            gainCredits(r, n);
            return fmt("+%d Credits", n);
        }
        case A::ADAGIO:
            gainMaxLives(r, 2);
            return "+2 Max Lives";
        case A::STACCATO: return card(r, g, false);
        case A::CRESCENDO: {
            // Mathematically a whole number, 70 at beat 1 and 140 at beat 11; rounding keeps a
            // tiny floating-point error from costing a credit.
            int64_t n = roundedCredits(double(10 * k + 90) * 0.7);
            gainCredits(r, n);
            return fmt("+%d Credits", n);
        }
        case A::CACOPHONY:
            // One draw splits the reward evenly between a card and 84 credits.
            if (chance(g, 0.5)) return card(r, g, false);
            gainCredits(r, 84);
            return fmt("+%d Credits", 84);
    }
    return {};
}

struct ChoiceText {
    std::string_view label, desc, effect;
};

// Supplies only the wording; the effects live in storyPrimary and storySecondary. The first entry
// must describe the primary effect and the second the secondary one, because the event's Apply
// tells them apart by position. The beats 4, 8 and 12 singled out here are the same ones singled
// out there.
std::vector<EventChoice> storyChoices(A a, int64_t step) {
    auto make = [](std::initializer_list<ChoiceText> list) {
        std::vector<EventChoice> out;
        // The views are copied into owning strings, and the trailing braces leave the last member
        // at its default.
        for (const ChoiceText& c : list) out.push_back({std::string(c.label), std::string(c.desc), std::string(c.effect), {}});
        return out;
    };
    if (step == 4 || step == 8) {
        return make({{"Bind Relic", "Give the memory a place in a relic.", "Event relic, cost"},
                     {"Translate", "Turn the memory into something I can use.", "Rare+ card"}});
    }
    if (step == 12) {
        return make({{"Integrate", "Take the whole fragment back into myself.", "Major act boost"},
                     {"Preserve Echo", "Keep the echo apart and spend what it left.", "Rare+ card, resources"}});
    }
    switch (a) {
        case A::OVERTURE:
            return make({{"Push Forward", "Let the old protocol drive the guns a while.", "Damage/rate this act"},
                         {"Bank Burn", "Store the heat of it somewhere safe for later.", "Credits or life"}});
        case A::ADAGIO:
            return make({{"Hold Pattern", "Keep the lattice still and wide this act.", "Range/cooldown this act"},
                         {"Stabilize Core", "Lay the cold over the core instead.", "Life or card"}});
        case A::STACCATO:
            return make({{"Hit On One", "Take the first beat and strike on it.", "Fire rate/damage this act"},
                         {"Keep Count", "Write the count down before it fades.", "Card or credits"}});
        case A::CRESCENDO:
            return make({{"Invest Signal", "Let the signal grow across this act.", "Scaling/economy this act"},
                         {"Take Dividend", "Take what the signal has grown so far, today.", "Credits or life"}});
        case A::CACOPHONY:
            return make({{"Press It", "Press it and find out what it does.", "Volatile reward"},
                         {"Shake Console", "Shake the console until something falls out.", "Card or credits"}});
    }
    // Reached only by a value outside the five archetypes; it has a single choice, which Apply's
    // count check allows for.
    return make({{"Accept", "Take what the memory offers.", "Benefit"}});
}

}  // namespace

// These names go into the event ids, so changing one changes the id of every beat of that
// archetype.
std::string_view storyArchetypeName(A a) {
    switch (a) {
        case A::OVERTURE: return "overture";
        case A::ADAGIO: return "adagio";
        case A::STACCATO: return "staccato";
        case A::CRESCENDO: return "crescendo";
        case A::CACOPHONY: return "cacophony";
    }
    return "unknown";
}

// The step in the id is zero-based, so "story_adagio_0" is the beat whose description begins
// "Reconstruction 1".
std::string storyEventID(A a, int64_t step) {
    return "story_" + std::string(storyArchetypeName(a)) + "_" + std::to_string(step);
}

// Returns the beats in step order, so an entry's index equals its Step. An invalid archetype gives
// an empty list, and the check has to come before the table lookup.
std::vector<RogueStoryBeat> RogueStoryBeats(A a) {
    std::vector<RogueStoryBeat> out;
    if (!validArchetype(a)) return out;
    for (int64_t n = 0; n < storyBeatCount; ++n) {
        out.push_back({n, storyEventID(a, n), std::string(titles[size_t(a)][size_t(n)]), beatDesc(a, n)});
    }
    return out;
}

// Here step is a count and not the last index: 3 returns beats 0, 1 and 2, a negative value
// returns none, and 20 returns all thirteen.
std::vector<RogueStoryBeat> RogueDiscoveredStoryBeats(A a, int64_t step) {
    std::vector<RogueStoryBeat> all = RogueStoryBeats(a);
    size_t k = size_t(std::clamp<int64_t>(step, 0, storyBeatCount));
    // Only ever shrinks the list. For an invalid archetype it is empty, and an unconditional
    // resize would fill it with blank beats.
    if (all.size() > k) all.resize(k);
    return all;
}

// Takes step as the next beat to be seen, which needs as many wins as its number. With step 3, one
// win gives "NEXT: 3 WINS" and three wins give "NEXT: START RUN". The test for 1 only picks the
// singular, and is reached only with fewer wins than that.
std::string RogueStoryNextUnlockText(int64_t step, int64_t wins) {
    if (step > 12) return "COMPLETE";
    if (step <= 0 || wins >= step) return "NEXT: START RUN";
    if (step == 1) return "NEXT: 1 WIN";
    return fmt("NEXT: %d WINS", step);
}

// Registers thirteen events for each archetype, in step order, all built from the same tables and
// functions that the read-only views use, so ids, titles and descriptions agree between them.
void registerLongStoryEvents(EventRegistry& reg) {
    for (int64_t ai = 0; ai < archetypeCount; ++ai) {
        A a = A(ai);
        for (int64_t n = 0; n < storyBeatCount; ++n) {
            EventDef def;
            def.ID = storyEventID(a, n);
            def.Title = std::string(titles[size_t(ai)][size_t(n)]);
            def.Desc = beatDesc(a, n);
            // The step doubles as the number of wins required, here and in StoryMinWins: beat 0 is
            // open from the start and beat 12 needs twelve wins. RogueStoryNextUnlockText relies
            // on the same rule.
            def.MinArchetypeWins = n;
            def.Category = a == A::ADAGIO ? EventCategory::BLESSING : EventCategory::GAMBLE;
            def.ExclusiveArchetype = a;
            def.IsStory = true;
            def.StoryStep = n;
            def.StoryMinWins = n;
            def.Choices = storyChoices(a, n);
            // Everything is captured by value because the callback outlives this loop, and count
            // is read before def is moved into the registry. An index outside the choices changes
            // nothing and returns an empty text; 0 is the primary effect and 1 the secondary.
            def.Apply = [a, n, count = int64_t(def.Choices.size())](R& r, G& g, int64_t index) -> std::string {
                if (index < 0 || index >= count) return {};
                return index == 0 ? storyPrimary(r, g, a, n) : storySecondary(r, g, a, n);
            };
            reg.Register(std::move(def));
        }
    }
}

}  // namespace hw::rogue::events
