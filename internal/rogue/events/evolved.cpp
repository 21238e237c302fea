// The evolved archetype events: five per archetype, opened by story
// progress and wins, all built from one table; their amounts grow with the
// row's story step.

#include <array>
#include <cmath>

#include "internal/rogue/events/catalogue.hpp"
#include "internal/rogue/events/helpers.hpp"

namespace hw::rogue::events {
namespace {

using namespace table;

struct evolvedEventSpec {
    std::string_view ID, Title;
    A Arch;
    int64_t MinStory, MinWins, MinAct;
    C Category;
    std::string_view Desc;
    std::string_view Primary, PrimaryFx, Secondary, SecondFx, Tertiary, ThirdFx;
};

constexpr std::array<evolvedEventSpec, 25> specs = {{
    {"overture_ash_channel", "ASH CHANNEL", A::OVERTURE, 2, 1, 0, C::GAMBLE,
     "Ash drifts down a firing channel ARIA once cut through a shelter wall. She reads the burn marks twice and checks "
     "what the channel would cost before opening it.",
     "Ignite Channel", "Damage/rate, life cost", "Bind Fuse", "Event relic, card/life cost", "Sell Ash", "Credits"},
    {"overture_friendly_fire_audit", "FRIENDLY FIRE AUDIT", A::OVERTURE, 5, 4, 1, C::TRAP,
     "An audit log lists every shot that hit the wrong side of the line. ARIA reads it to the end this time, then "
     "counts what acting on it would cost.",
     "Use Audit", "Damage/rate, life cost", "Burn a Card", "Event relic, card cost", "Close Ledger", "Credits"},
    {"overture_limiter_funeral", "LIMITER FUNERAL", A::OVERTURE, 7, 6, 1, C::GAMBLE,
     "A broken limiter drifts through the lane data. ARIA remembers removing it to make the shell faster. She checks "
     "the damage before suggesting what to do with the parts.",
     "Overrun", "Damage/rate, life cost", "Keep Fragment", "Event relic", "Recycle", "Credits"},
    {"overture_last_word_trial", "LAST WORD TRIAL", A::OVERTURE, 10, 9, 2, C::GAMBLE,
     "The reconstruction puts ARIA's last firing order on trial. She does not argue the verdict. She weighs what a "
     "retrial would cost before she offers one.",
     "Prove It", "High damage/rate", "Bind War Drum", "Legendary event relic", "Delay Verdict", "Credits"},
    {"overture_redline_wake", "REDLINE WAKE", A::OVERTURE, 12, 12, 2, C::GAMBLE,
     "The wake of the old redline protocol still burns across the grid. ARIA walks it slowly, limiter fitted, and "
     "names the price of riding it once more.",
     "Ride Wake", "Major offense", "Bind Remnant", "Legendary event relic", "Harvest Burn", "Credits"},
    {"adagio_quiet_cost", "QUIET COST", A::ADAGIO, 2, 1, 0, C::BLESSING,
     "A frozen classroom holds a lesson that never finished. ARIA remembers choosing the freeze. She checks what "
     "thawing a corner of it would cost the core.",
     "Hold Pattern", "Range/cooldown", "Bind Ledger", "Event relic", "Patch Core", "Max lives"},
    {"adagio_patient_shore", "PATIENT SHORE", A::ADAGIO, 5, 4, 1, C::BLESSING,
     "Still water laps at a shore in the archive where nothing has moved in years. ARIA waits with it, then measures "
     "the cost of letting the tide back in.",
     "Erode", "Range/cooldown", "Bind Stillness", "Event relic", "Fortify", "Max lives"},
    {"adagio_thaw_line", "THAW LINE", A::ADAGIO, 7, 6, 1, C::GAMBLE,
     "A thaw line creeps across the archive, and the calendar on the wall starts ticking again. ARIA watches it and "
     "checks what holding it back would take.",
     "Refreeze", "Range/cooldown", "Bind Glacier", "Event relic", "Rebuild", "Max lives"},
    {"adagio_control_release", "CONTROL RELEASE", A::ADAGIO, 10, 9, 2, C::GAMBLE,
     "ARIA's hand rests on the last stasis control. Releasing it would let the whole archive move. She counts the "
     "cost aloud before she decides anything.",
     "Release", "Strong control", "Bind Glacier Core", "Legendary event relic", "Brace", "Max lives"},
    {"adagio_still_signal", "STILL SIGNAL", A::ADAGIO, 12, 12, 2, C::BLESSING,
     "A still signal rises from the thawed archive: a school bell, on time at last. ARIA listens to the end and "
     "checks the core before she answers it.",
     "Deep Calm", "Major control", "Preserve Core", "Legendary event relic", "Harden", "Max lives"},
    {"staccato_latency_confession", "LATENCY CONFESSION", A::STACCATO, 2, 1, 0, C::GAMBLE,
     "A timing log admits that the warning went out one frame late. ARIA reads her own timestamp on it and checks "
     "the cost of setting the record straight.",
     "Cut Delay", "Fire rate/cooldown", "Bind Frame", "Event relic", "Practice Count", "Card"},
    {"staccato_countback", "COUNTBACK", A::STACCATO, 5, 4, 1, C::GAMBLE,
     "A countdown runs backwards through the lane data, one beat at a time. ARIA counts along, then works out what "
     "stopping it on the right beat would cost.",
     "Hit Zero", "Fire rate/cooldown", "Bind Glass", "Event relic", "Study", "Card"},
    {"staccato_afterimage", "AFTERIMAGE STRIKE", A::STACCATO, 7, 6, 1, C::BLESSING,
     "A strike's afterimage hangs in the grid a frame after the shot. ARIA studies both images, late and on time, and "
     "checks what keeping either would cost.",
     "Double Tap", "Fire rate/cooldown", "Bind Metronome", "Event relic", "Capture Pattern", "Card"},
    {"staccato_no_second_beat", "NO SECOND BEAT", A::STACCATO, 10, 9, 2, C::GAMBLE,
     "A firing pattern allows one beat and never a second. ARIA remembers writing the rule for a nervous operator. "
     "She weighs what breaking it would cost.",
     "First Hit", "Major burst", "Bind Metronome", "Legendary event relic", "Keep Count", "Rare+ card"},
    {"staccato_clean_count", "CLEAN COUNT", A::STACCATO, 12, 12, 2, C::BLESSING,
     "Both records sit side by side at last, the failed strike and the corrected one. ARIA reads the clean count "
     "through and checks its cost before offering it.",
     "Perfect Count", "Major timing", "Bind Last Frame", "Legendary event relic", "Archive Count", "Rare+ card"},
    {"crescendo_first_dividend", "FIRST DIVIDEND", A::CRESCENDO, 2, 1, 0, C::GAMBLE,
     "The growth routine pays out its first dividend, smaller than promised. ARIA remembers what she spent to get "
     "here, and checks the cost of the next round.",
     "Reinvest", "Economy/damage", "Bind Engine", "Event relic, credit cost", "Take Profit", "Card, life cost"},
    {"crescendo_future_chorus", "FUTURE CHORUS", A::CRESCENDO, 5, 4, 1, C::GAMBLE,
     "A chorus from a future that has not happened yet sings over the lanes. ARIA turns it down a little and names "
     "the price of bringing it closer.",
     "Let It Build", "Economy/damage", "Bind Engine", "Event relic", "Draft Phrase", "Card, life cost"},
    {"crescendo_bankrupt_star", "BANKRUPT STAR", A::CRESCENDO, 7, 6, 1, C::TRAP,
     "A star that spent every photon on tomorrow hangs dark over the grid. ARIA recognizes her old ledger in it, and "
     "checks the cost of a restructure.",
     "Restructure", "Economy/damage", "Buy Seed", "Event relic", "Issue Stock", "Card, life cost"},
    {"crescendo_peak_instability", "PEAK INSTABILITY", A::CRESCENDO, 10, 9, 2, C::GAMBLE,
     "The growth curve peaks and shivers, ready to break either way. ARIA holds it steady for a moment and reads out "
     "what containing it would cost.",
     "Contain Peak", "Major scaling", "Plant Ending", "Legendary event relic", "Delay Peak", "Rare+ card"},
    {"crescendo_long_signal", "LONG SIGNAL", A::CRESCENDO, 12, 12, 2, C::BLESSING,
     "A long signal carries today and tomorrow in the same note. ARIA keeps enough back for now, and checks the cost "
     "before she invests the rest.",
     "Hold Note", "Major economy/damage", "Bind Last Seed", "Legendary event relic", "Harvest Phrase", "Rare+ card"},
    {"cacophony_wrong_lever_museum", "WRONG LEVER MUSEUM", A::CACOPHONY, 2, 1, 0, C::GAMBLE,
     "A museum of wrong levers, each labelled in ARIA's hurried hand. Most of them worked anyway. She checks the "
     "price tag before pulling one.",
     "Pull Lever", "Volatile act boost", "Steal Lever", "Event relic, cost", "Gift Shop", "Card or credits"},
    {"cacophony_probability_court", "PROBABILITY COURT", A::CACOPHONY, 5, 4, 1, C::GAMBLE,
     "A court of dice convenes to judge ARIA's improvised repairs. The verdict is random. She checks what losing the "
     "case would cost before she pleads.",
     "Make Your Case", "Volatile act boost", "Steal Evidence", "Event relic", "Settle", "Card or credits"},
    {"cacophony_recursive_prank", "RECURSIVE PRANK WAR", A::CACOPHONY, 7, 6, 1, C::TRAP,
     "A prank ARIA once played on a maintenance crew has been answering itself ever since. She follows the loop and "
     "counts what ending it would cost.",
     "Escalate", "Volatile act boost", "Pocket Joke", "Event relic", "Laugh Anyway", "Card or credits"},
    {"cacophony_nonsense_engine", "NONSENSE ENGINE", A::CACOPHONY, 10, 9, 2, C::GAMBLE,
     "An engine built from mislabelled parts runs perfectly, and nobody knows why. ARIA admires it openly, then "
     "checks the cost of starting it up.",
     "Start Engine", "Volatile major boost", "Install Switch", "Legendary event relic", "Read Manual",
     "Rare+ card or credits"},
    {"cacophony_maelstrom_heart", "MAELSTROM HEART", A::CACOPHONY, 12, 12, 2, C::GAMBLE,
     "At the centre of the noise a heart beats in no time signature at all. ARIA finds it steady enough. She names "
     "the cost of touching it first.",
     "Spin Heart", "Volatile major boost", "Bind Switch", "Legendary event relic", "Keep Notes",
     "Rare+ card or credits"},
}};

// One sentence per archetype and choice position.
constexpr std::array<std::array<std::string_view, 3>, archetypeCount> choiceDescs = {{
    {"Push the burn through the weapons grid.", "Bind the memory into a fuse relic.", "Sell what is left for scrap."},
    {"Widen the still field across the lanes.", "Keep the memory as a quiet relic.", "Lay the cold over the core."},
    {"Strike on the first beat, no later.", "Bind the frame into a timing relic.", "Write the count down as a card."},
    {"Reinvest the signal in this act.", "Buy the growth engine outright.", "Take a card now and pay in life."},
    {"Pull it and see what happens.", "Pocket the strange part as a relic.", "Take whatever falls out of it."},
}};

std::string_view storyRelicID(A a, int64_t s) {
    static constexpr std::array<std::array<std::string_view, 2>, archetypeCount> ids = {{
        {"event_overture_last_word", "event_overture_war_drum"},
        {"event_adagio_stillness_ledger", "event_adagio_glacier_core"},
        {"event_staccato_perfect_frame", "event_staccato_metronome"},
        {"event_crescendo_interest_engine", "event_crescendo_final_measure"},
        {"event_cacophony_buttons", "event_cacophony_safety_off"},
    }};
    return ids[size_t(a)][s >= 8 ? 1 : 0];
}

int64_t rounded(double v) { return int64_t(std::llround(v)); }

std::string relicChoice(R& r, G& g, A a, int64_t s, int64_t cost, bool strongest) {
    std::string c = eventCardOrLifeCost(r, g, cost, strongest);
    return eventCombine({c, eventGrantRelic(r, g, storyRelicID(a, s))});
}

std::string applyEvolved(R& r, G& g, int64_t index, const evolvedEventSpec& spec) {
    const int64_t s = spec.MinStory;
    const double ds = double(s);
    const bool strongest = s > 7;
    switch (spec.Arch) {
        case A::OVERTURE:
            if (index == 0) {
                multiply(r, Stat::Damage, 1.14 + 0.006 * ds);
                multiply(r, Stat::FireRate, 1.07);
                return eventCombine({"+Overture assault tempo this act", eventLoseLives(r, std::max<int64_t>(1, s / 4))});
            }
            if (index == 1) return relicChoice(r, g, spec.Arch, s, s / 4 + 3, strongest);
            return creditGain(r, rounded(double(12 * s + 90) * 0.7));
        case A::ADAGIO:
            if (index == 0) {
                multiply(r, Stat::Range, 1.12 + 0.004 * ds);
                multiply(r, Stat::Cooldown, 0.93);
                return "+Adagio control field this act";
            }
            if (index == 1) return relicChoice(r, g, spec.Arch, s, s / 5 + 2, false);
            gainMaxLives(r, s / 4 + 3);
            return fmt("+%d Max Lives", s / 4 + 3);
        case A::STACCATO:
            if (index == 0) {
                multiply(r, Stat::FireRate, 1.14 + 0.004 * ds);
                multiply(r, Stat::Cooldown, 0.95);
                return "+Staccato timing window this act";
            }
            if (index == 1) return relicChoice(r, g, spec.Arch, s, s / 5 + 3, strongest);
            return eventGrantCard(r, g, s > 3);
        case A::CRESCENDO:
            if (index == 0) {
                r.EventMods.BonusCurrency += 8 * s + 50;
                multiply(r, Stat::Damage, 1.08 + 0.005 * ds);
                return "+Crescendo investment this act";
            }
            if (index == 1) {
                std::string paid = eventSpendCredits(r, 8 * s + 80);
                std::string cost = s > 7 ? eventCardOrLifeCost(r, g, 4, true) : std::string();
                return eventCombine({paid, cost, eventGrantRelic(r, g, storyRelicID(spec.Arch, s))});
            } else {
                std::string card = eventGrantCard(r, g, s > 3);
                return eventCombine({card, eventLoseLives(r, std::max<int64_t>(1, s / 5))});
            }
        case A::CACOPHONY:
            if (index == 0) {
                if (chance(g, 0.68)) {
                    multiply(r, Stat::Damage, 1.18);
                    multiply(r, Stat::FireRate, 1.12);
                    return "+Cacophony surge this act";
                }
                std::string lives = eventLoseLives(r, 3);
                return eventCombine({lives, eventGrantCard(r, g, false)});
            }
            if (index == 1) return relicChoice(r, g, spec.Arch, s, s / 4 + 4, strongest);
            if (chance(g, 0.5)) return eventGrantCard(r, g, true);
            return creditGain(r, rounded(double(10 * s + 140) * 0.7));
    }
    return {};
}

}  // namespace

void registerEvolvedEvents(EventRegistry& reg) {
    for (const evolvedEventSpec& spec : specs) {
        EventDef def;
        def.ID = std::string(spec.ID);
        def.Title = std::string(spec.Title);
        def.Desc = std::string(spec.Desc);
        def.MinAct = spec.MinAct;
        def.MinStoryStep = spec.MinStory;
        def.MinArchetypeWins = spec.MinWins;
        def.Category = spec.Category;
        def.ExclusiveArchetype = spec.Arch;
        const auto& descs = choiceDescs[size_t(spec.Arch)];
        def.Choices = {{std::string(spec.Primary), std::string(descs[0]), std::string(spec.PrimaryFx), {}},
                       {std::string(spec.Secondary), std::string(descs[1]), std::string(spec.SecondFx), {}},
                       {std::string(spec.Tertiary), std::string(descs[2]), std::string(spec.ThirdFx), {}}};
        def.Apply = [spec](R& r, G& g, int64_t index) -> std::string {
            if (index < 0 || index > 2) return {};
            return applyEvolved(r, g, index, spec);
        };
        reg.Register(std::move(def));
    }
}

}  // namespace hw::rogue::events
