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

// One row of the table and everything that sets one event apart from another. Rows are filled by
// position, so the order of the members here must match the order of the values in each row.
// MinStory does double duty: it gates the event and is also the number applyEvolved scales its
// amounts from. The text views point at string literals, which live as long as the program, so a
// row can be copied freely.
struct evolvedEventSpec {
    std::string_view ID, Title;
    // Arch decides who may meet the event and which branch of applyEvolved runs. Two rows with the
    // same Arch and MinStory would therefore behave alike, whatever their texts say.
    A Arch;
    // Each is a lower bound handed to the event definition. Raising MinStory also raises costs and
    // rewards, while MinWins and MinAct change only when the event opens.
    int64_t MinStory, MinWins, MinAct;
    C Category;
    std::string_view Desc;
    // Three texts per choice: label, description and effect summary. They are display text only.
    // The real effect comes from Arch and the choice's position, so a changed summary needs a
    // matching change in applyEvolved, and the other way round.
    std::string_view Primary, PrimaryDesc, PrimaryFx, Secondary, SecondDesc, SecondFx, Tertiary, ThirdDesc, ThirdFx;
};

// Five archetypes with five rows each, and each group climbs the same ladder of story step, wins
// and act: 2/1/0, 5/4/1, 7/6/1, 10/9/2, 12/12/2. The size is written out, so it must be changed
// along with the rows: one row too many fails to compile, while a missing row would leave an empty
// spec that still gets registered.
constexpr std::array<evolvedEventSpec, 25> specs = {{
    {"overture_ash_channel", "ASH CHANNEL", A::OVERTURE, 2, 1, 0, C::GAMBLE,
     "Ash drifts down a firing channel ARIA once cut through a shelter wall. She reads the burn marks twice and checks "
     "what the channel would cost before opening it.",
     "Ignite Channel", "Push the burn through the weapons grid.", "Damage/rate, life cost",
     "Bind Fuse", "Twist the old fuse into a relic.", "Event relic, card/life cost",
     "Sell Ash", "Sell the cold ash to the scrap brokers.", "Credits"},
    {"overture_friendly_fire_audit", "FRIENDLY FIRE AUDIT", A::OVERTURE, 5, 4, 1, C::TRAP,
     "An audit log lists every shot that hit the wrong side of the line. ARIA reads it to the end this time, then "
     "counts what acting on it would cost.",
     "Use Audit", "Read the audit and aim by its notes.", "Damage/rate, life cost",
     "Burn a Card", "Feed one card to the audit's fire.", "Event relic, card cost",
     "Close Ledger", "Close the ledger before it grows.", "Credits"},
    {"overture_limiter_funeral", "LIMITER FUNERAL", A::OVERTURE, 7, 6, 1, C::GAMBLE,
     "A broken limiter drifts through the lane data. ARIA remembers removing it to make the shell faster. She checks "
     "the damage before suggesting what to do with the parts.",
     "Overrun", "Run the shell past its old limits.", "Damage/rate, life cost",
     "Keep Fragment", "Keep a shard of the broken limiter.", "Event relic",
     "Recycle", "Recycle the parts into fresh credits.", "Credits"},
    {"overture_last_word_trial", "LAST WORD TRIAL", A::OVERTURE, 10, 9, 2, C::GAMBLE,
     "The reconstruction puts ARIA's last firing order on trial. She does not argue the verdict. She weighs what a "
     "retrial would cost before she offers one.",
     "Prove It", "Answer the trial with a volley.", "High damage/rate",
     "Bind War Drum", "Bind the war drum's beat into a relic.", "Legendary event relic",
     "Delay Verdict", "Ask the court to wait a little longer.", "Credits"},
    {"overture_redline_wake", "REDLINE WAKE", A::OVERTURE, 12, 12, 2, C::GAMBLE,
     "The wake of the old redline protocol still burns across the grid. ARIA walks it slowly, limiter fitted, and "
     "names the price of riding it once more.",
     "Ride Wake", "Ride the redline wake into the fight.", "Major offense",
     "Bind Remnant", "Bind what the wake left behind.", "Legendary event relic",
     "Harvest Burn", "Harvest the burn for credits to spend.", "Credits"},
    {"adagio_quiet_cost", "QUIET COST", A::ADAGIO, 2, 1, 0, C::BLESSING,
     "A frozen classroom holds a lesson that never finished. ARIA remembers choosing the freeze. She checks what "
     "thawing a corner of it would cost the core.",
     "Hold Pattern", "Hold the lattice steady and wide.", "Range/cooldown",
     "Bind Ledger", "Bind the quiet ledger into a relic.", "Event relic",
     "Patch Core", "Patch the core with what is left.", "Max lives"},
    {"adagio_patient_shore", "PATIENT SHORE", A::ADAGIO, 5, 4, 1, C::BLESSING,
     "Still water laps at a shore in the archive where nothing has moved in years. ARIA waits with it, then measures "
     "the cost of letting the tide back in.",
     "Erode", "Let the tide wear the lanes down.", "Range/cooldown",
     "Bind Stillness", "Keep the shore's stillness as a relic.", "Event relic",
     "Fortify", "Build the shoreline into a wall.", "Max lives"},
    {"adagio_thaw_line", "THAW LINE", A::ADAGIO, 7, 6, 1, C::GAMBLE,
     "A thaw line creeps across the archive, and the calendar on the wall starts ticking again. ARIA watches it and "
     "checks what holding it back would take.",
     "Refreeze", "Freeze the thawing line once more.", "Range/cooldown",
     "Bind Glacier", "Bind the glacier's edge into a relic.", "Event relic",
     "Rebuild", "Rebuild the core from the meltwater.", "Max lives"},
    {"adagio_control_release", "CONTROL RELEASE", A::ADAGIO, 10, 9, 2, C::GAMBLE,
     "ARIA's hand rests on the last stasis control. Releasing it would let the whole archive move. She counts the "
     "cost aloud before she decides anything.",
     "Release", "Let the held field go all at once.", "Strong control",
     "Bind Glacier Core", "Bind the glacier's heart into a relic.", "Legendary event relic",
     "Brace", "Brace the core before the release.", "Max lives"},
    {"adagio_still_signal", "STILL SIGNAL", A::ADAGIO, 12, 12, 2, C::BLESSING,
     "A still signal rises from the thawed archive: a school bell, on time at last. ARIA listens to the end and "
     "checks the core before she answers it.",
     "Deep Calm", "Sink into a deep and patient calm.", "Major control",
     "Preserve Core", "Preserve the still core as a relic.", "Legendary event relic",
     "Harden", "Harden the core against what comes.", "Max lives"},
    {"staccato_latency_confession", "LATENCY CONFESSION", A::STACCATO, 2, 1, 0, C::GAMBLE,
     "A timing log admits that the warning went out one frame late. ARIA reads her own timestamp on it and checks "
     "the cost of setting the record straight.",
     "Cut Delay", "Cut the delay out of every shot.", "Fire rate/cooldown",
     "Bind Frame", "Bind the late frame into a relic.", "Event relic",
     "Practice Count", "Practise the count until it holds.", "Card"},
    {"staccato_countback", "COUNTBACK", A::STACCATO, 5, 4, 1, C::GAMBLE,
     "A countdown runs backwards through the lane data, one beat at a time. ARIA counts along, then works out what "
     "stopping it on the right beat would cost.",
     "Hit Zero", "Count down and strike right on zero.", "Fire rate/cooldown",
     "Bind Glass", "Bind the cracked glass into a relic.", "Event relic",
     "Study", "Study the count and keep what it shows.", "Card"},
    {"staccato_afterimage", "AFTERIMAGE STRIKE", A::STACCATO, 7, 6, 1, C::BLESSING,
     "A strike's afterimage hangs in the grid a frame after the shot. ARIA studies both images, late and on time, and "
     "checks what keeping either would cost.",
     "Double Tap", "Fire twice before the image fades.", "Fire rate/cooldown",
     "Bind Metronome", "Bind the metronome into a timing relic.", "Event relic",
     "Capture Pattern", "Capture the pattern on a fresh card.", "Card"},
    {"staccato_no_second_beat", "NO SECOND BEAT", A::STACCATO, 10, 9, 2, C::GAMBLE,
     "A firing pattern allows one beat and never a second. ARIA remembers writing the rule for a nervous operator. "
     "She weighs what breaking it would cost.",
     "First Hit", "Make the first hit the only one.", "Major burst",
     "Bind Metronome", "Bind the steady metronome to a relic.", "Legendary event relic",
     "Keep Count", "Keep the count written on a card.", "Rare+ card"},
    {"staccato_clean_count", "CLEAN COUNT", A::STACCATO, 12, 12, 2, C::BLESSING,
     "Both records sit side by side at last, the failed strike and the corrected one. ARIA reads the clean count "
     "through and checks its cost before offering it.",
     "Perfect Count", "Land every beat of the perfect count.", "Major timing",
     "Bind Last Frame", "Bind the last clean frame to a relic.", "Legendary event relic",
     "Archive Count", "Archive the count for a rarer card.", "Rare+ card"},
    {"crescendo_first_dividend", "FIRST DIVIDEND", A::CRESCENDO, 2, 1, 0, C::GAMBLE,
     "The growth routine pays out its first dividend, smaller than promised. ARIA remembers what she spent to get "
     "here, and checks the cost of the next round.",
     "Reinvest", "Reinvest the dividend in this act.", "Economy/damage",
     "Bind Engine", "Bind the growth engine into a relic.", "Event relic, credit cost",
     "Take Profit", "Take the profit now and pay in life.", "Card, life cost"},
    {"crescendo_future_chorus", "FUTURE CHORUS", A::CRESCENDO, 5, 4, 1, C::GAMBLE,
     "A chorus from a future that has not happened yet sings over the lanes. ARIA turns it down a little and names "
     "the price of bringing it closer.",
     "Let It Build", "Let the chorus build across the act.", "Economy/damage",
     "Bind Engine", "Bind the engine that sings it closer.", "Event relic",
     "Draft Phrase", "Draft a phrase of it, paid in life.", "Card, life cost"},
    {"crescendo_bankrupt_star", "BANKRUPT STAR", A::CRESCENDO, 7, 6, 1, C::TRAP,
     "A star that spent every photon on tomorrow hangs dark over the grid. ARIA recognizes her old ledger in it, and "
     "checks the cost of a restructure.",
     "Restructure", "Restructure the star's spent ledger.", "Economy/damage",
     "Buy Seed", "Buy a seed of light from the dark star.", "Event relic",
     "Issue Stock", "Issue stock against a life or two.", "Card, life cost"},
    {"crescendo_peak_instability", "PEAK INSTABILITY", A::CRESCENDO, 10, 9, 2, C::GAMBLE,
     "The growth curve peaks and shivers, ready to break either way. ARIA holds it steady for a moment and reads out "
     "what containing it would cost.",
     "Contain Peak", "Contain the peak before it breaks.", "Major scaling",
     "Plant Ending", "Plant an ending in a legendary relic.", "Legendary event relic",
     "Delay Peak", "Delay the peak and keep a rare card.", "Rare+ card"},
    {"crescendo_long_signal", "LONG SIGNAL", A::CRESCENDO, 12, 12, 2, C::BLESSING,
     "A long signal carries today and tomorrow in the same note. ARIA keeps enough back for now, and checks the cost "
     "before she invests the rest.",
     "Hold Note", "Hold the long note through the act.", "Major economy/damage",
     "Bind Last Seed", "Bind the last seed of the signal.", "Legendary event relic",
     "Harvest Phrase", "Harvest the phrase as a rare card.", "Rare+ card"},
    {"cacophony_wrong_lever_museum", "WRONG LEVER MUSEUM", A::CACOPHONY, 2, 1, 0, C::GAMBLE,
     "A museum of wrong levers, each labelled in ARIA's hurried hand. Most of them worked anyway. She checks the "
     "price tag before pulling one.",
     "Pull Lever", "Pull a wrong lever and see what moves.", "Volatile act boost",
     "Steal Lever", "Steal a lever from its glass case.", "Event relic, cost",
     "Gift Shop", "Raid the gift shop on the way out.", "Card or credits"},
    {"cacophony_probability_court", "PROBABILITY COURT", A::CACOPHONY, 5, 4, 1, C::GAMBLE,
     "A court of dice convenes to judge ARIA's improvised repairs. The verdict is random. She checks what losing the "
     "case would cost before she pleads.",
     "Make Your Case", "Plead the case and roll for a verdict.", "Volatile act boost",
     "Steal Evidence", "Slip the evidence into a pocket.", "Event relic",
     "Settle", "Settle out of court for something.", "Card or credits"},
    {"cacophony_recursive_prank", "RECURSIVE PRANK WAR", A::CACOPHONY, 7, 6, 1, C::TRAP,
     "A prank ARIA once played on a maintenance crew has been answering itself ever since. She follows the loop and "
     "counts what ending it would cost.",
     "Escalate", "Escalate the prank one loop further.", "Volatile act boost",
     "Pocket Joke", "Pocket the joke before it answers.", "Event relic",
     "Laugh Anyway", "Laugh anyway and keep what falls out.", "Card or credits"},
    {"cacophony_nonsense_engine", "NONSENSE ENGINE", A::CACOPHONY, 10, 9, 2, C::GAMBLE,
     "An engine built from mislabelled parts runs perfectly, and nobody knows why. ARIA admires it openly, then "
     "checks the cost of starting it up.",
     "Start Engine", "Start the engine and hope it holds.", "Volatile major boost",
     "Install Switch", "Install the switch nobody labelled.", "Legendary event relic",
     "Read Manual", "Read the manual for a rare reward.", "Rare+ card or credits"},
    {"cacophony_maelstrom_heart", "MAELSTROM HEART", A::CACOPHONY, 12, 12, 2, C::GAMBLE,
     "At the centre of the noise a heart beats in no time signature at all. ARIA finds it steady enough. She names "
     "the cost of touching it first.",
     "Spin Heart", "Spin the heart and ride the noise.", "Volatile major boost",
     "Bind Switch", "Bind the wild switch into a relic.", "Legendary event relic",
     "Keep Notes", "Keep notes on the heart's strange beat.", "Rare+ card or credits"},
}};

// Picks the relic for an archetype and story step. The rows are indexed by the enum's numeric
// value, so they must stay in the enum's order, and a must be one of the archetypes, since the
// index is not checked.
std::string_view storyRelicID(A a, int64_t s) {
    static constexpr std::array<std::array<std::string_view, 2>, archetypeCount> ids = {{
        {"event_overture_last_word", "event_overture_war_drum"},
        {"event_adagio_stillness_ledger", "event_adagio_glacier_core"},
        {"event_staccato_perfect_frame", "event_staccato_metronome"},
        {"event_crescendo_interest_engine", "event_crescendo_final_measure"},
        {"event_cacophony_buttons", "event_cacophony_safety_off"},
    }};
    // Steps below 8 take the first column and the rest take the second. With the table's steps, 2,
    // 5 and 7 share one relic while 10 and 12 share the other, the same split that applyEvolved
    // makes with s > 7.
    return ids[size_t(a)][s >= 8 ? 1 : 0];
}

// Rounds to the nearest whole number, where a plain cast would cut the fraction off: 114 * 0.7 =
// 79.8 becomes 80, not 79.
int64_t rounded(double v) { return int64_t(std::llround(v)); }

// The shared second choice of four archetypes: charge a cost, then hand over the story relic.
// Crescendo builds its own version because it charges credits as well. The strongest flag is only
// passed through to the cost helper.
std::string relicChoice(R& r, G& g, A a, int64_t s, int64_t cost, bool strongest) {
    // The cost is settled in its own statement before the relic is granted, so the new relic plays
    // no part in the payment and the cost is reported first.
    std::string c = eventCardOrLifeCost(r, g, cost, strongest);
    return eventCombine({c, eventGrantRelic(r, g, storyRelicID(a, s))});
}

// Carries out one choice and returns the text that reports it. Within an archetype, index 0 is the
// boost, 1 the relic, and whatever is left falls to the third choice, so the caller must have
// limited index to 0 through 2. The divisions on s are integer divisions and drop the remainder.
std::string applyEvolved(R& r, G& g, int64_t index, const evolvedEventSpec& spec) {
    const int64_t s = spec.MinStory;
    const double ds = double(s);
    // True for the rows at steps 10 and 12, false for 2, 5 and 7.
    const bool strongest = s > 7;
    switch (spec.Arch) {
        case A::OVERTURE:
            if (index == 0) {
                // The factor grows by 0.006 per story step, from 1.152 at step 2 to 1.212 at step
                // 12. The fire rate factor beside it stays the same for each row.
                multiply(r, Stat::Damage, 1.14 + 0.006 * ds);
                multiply(r, Stat::FireRate, 1.07);
                // The floor of one matters at step 2, where 2 / 4 is 0 and the boost would
                // otherwise be free. The later rows cost 1, 1, 2 and 3 lives.
                return eventCombine({"+Overture assault tempo this act", eventLoseLives(r, std::max<int64_t>(1, s / 4))});
            }
            // The cost passed on is 3, 4, 4, 5 and 6 for the five rows.
            if (index == 1) return relicChoice(r, g, spec.Arch, s, s / 4 + 3, strongest);
            // The base amount is cut to seven tenths before rounding. At step 5 the base is 12 * 5
            // + 90 = 150 and the gain is 105; at step 12 it is 234 and the gain is 164.
            return creditGain(r, rounded(double(12 * s + 90) * 0.7));
        case A::ADAGIO:
            if (index == 0) {
                // Range grows from 1.128 at step 2 to 1.168 at step 12. The cooldown factor is
                // below one because a shorter cooldown is the benefit, and it does not grow with
                // the step.
                multiply(r, Stat::Range, 1.12 + 0.004 * ds);
                multiply(r, Stat::Cooldown, 0.93);
                return "+Adagio control field this act";
            }
            // Adagio passes false for the strongest flag even at steps 10 and 12, and its cost is
            // the lowest of the four that use relicChoice: 2, 3, 3, 4 and 4. The relic itself
            // still changes with s, because storyRelicID tests the step on its own.
            if (index == 1) return relicChoice(r, g, spec.Arch, s, s / 5 + 2, false);
            // Gives 3, 4, 4, 5 and 6 max lives. The same formula is repeated in the returned text,
            // so both must change together.
            gainMaxLives(r, s / 4 + 3);
            return fmt("+%d Max Lives", s / 4 + 3);
        case A::STACCATO:
            if (index == 0) {
                // Fire rate runs from 1.148 at step 2 to 1.188 at step 12, with a fixed cooldown
                // factor.
                multiply(r, Stat::FireRate, 1.14 + 0.004 * ds);
                multiply(r, Stat::Cooldown, 0.95);
                return "+Staccato timing window this act";
            }
            // The cost is 3, 4, 4, 5 and 5, one above Adagio's at each step.
            if (index == 1) return relicChoice(r, g, spec.Arch, s, s / 5 + 3, strongest);
            // The flag is false only for the step 2 row; the other four rows pass true.
            return eventGrantCard(r, g, s > 3);
        case A::CRESCENDO:
            if (index == 0) {
                // Added to what is already there, so the bonus stacks with earlier ones. It is 66
                // at step 2 and 146 at step 12, while the damage factor goes from 1.09 to 1.14.
                r.EventMods.BonusCurrency += 8 * s + 50;
                multiply(r, Stat::Damage, 1.08 + 0.005 * ds);
                return "+Crescendo investment this act";
            }
            if (index == 1) {
                // Credits are taken first: 96, 120, 136, 160 and 176 for the five rows.
                std::string paid = eventSpendCredits(r, 8 * s + 80);
                // Only the rows at steps 10 and 12 pay this second cost on top of the credits. Its
                // size is a fixed 4 and does not grow with s.
                std::string cost = s > 7 ? eventCardOrLifeCost(r, g, 4, true) : std::string();
                return eventCombine({paid, cost, eventGrantRelic(r, g, storyRelicID(spec.Arch, s))});
            } else {
                // The card is granted before the lives are taken, and the result text keeps that
                // order.
                std::string card = eventGrantCard(r, g, s > 3);
                // The floor of one again covers step 2, where 2 / 5 is 0. Steps 5 and 7 also cost
                // one life, and steps 10 and 12 cost two.
                return eventCombine({card, eventLoseLives(r, std::max<int64_t>(1, s / 5))});
            }
        case A::CACOPHONY:
            if (index == 0) {
                // One roll decides the whole outcome: both multipliers, or a loss of three lives
                // softened by a card. Unlike the other archetypes' first choices, nothing here
                // depends on s, so the five Cacophony rows share the same odds and amounts.
                if (chance(g, 0.68)) {
                    multiply(r, Stat::Damage, 1.18);
                    multiply(r, Stat::FireRate, 1.12);
                    return "+Cacophony surge this act";
                }
                std::string lives = eventLoseLives(r, 3);
                return eventCombine({lives, eventGrantCard(r, g, false)});
            }
            // The highest costs of the four that use relicChoice: 4, 5, 5, 6 and 7.
            if (index == 1) return relicChoice(r, g, spec.Arch, s, s / 4 + 4, strongest);
            // An even roll between a card and credits, so the player gets one or the other. The
            // credits on the next line are 112 at step 2, where the base is 160, and 182 at step
            // 12, where it is 260.
            if (chance(g, 0.5)) return eventGrantCard(r, g, true);
            return creditGain(r, rounded(double(10 * s + 140) * 0.7));
    }
    // The cases above return on each path, so this is reached only for an Arch value that has no
    // case.
    return {};
}

}  // namespace

// Turns each table row into an event definition, in table order. The gates and texts are copied
// once here, while the effect is worked out later, when a choice is made.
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
        // The position in this list is the index that Apply later receives, so primary, secondary
        // and tertiary must stay in this order to match the branches in applyEvolved.
        def.Choices = {{std::string(spec.Primary), std::string(spec.PrimaryDesc), std::string(spec.PrimaryFx), {}},
                       {std::string(spec.Secondary), std::string(spec.SecondDesc), std::string(spec.SecondFx), {}},
                       {std::string(spec.Tertiary), std::string(spec.ThirdDesc), std::string(spec.ThirdFx), {}}};
        // The row is captured by value, so the stored function carries its own copy and does not
        // depend on the loop variable.
        def.Apply = [spec](R& r, G& g, int64_t index) -> std::string {
            // An index outside the three choices changes nothing and returns an empty text.
            // Without this test, an index of 3 would run the third choice, because applyEvolved
            // treats whatever is not 0 or 1 that way.
            if (index < 0 || index > 2) return {};
            return applyEvolved(r, g, index, spec);
        };
        reg.Register(std::move(def));
    }
}

}  // namespace hw::rogue::events
