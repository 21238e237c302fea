// The base events: the first group in the registry, open from act 0 to 2.

#include <array>
#include <vector>

#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/rogue/drafts.hpp"
#include "internal/rogue/events/catalogue.hpp"
#include "internal/rogue/events/helpers.hpp"

namespace hw::rogue::events {
namespace {

using namespace table;

// "Acquired: " + the first relic of a draft, or the fallback credits.
std::string drafted(R& run, G& rng, bool rare, std::string_view prefix, int64_t fallback, std::string_view fallbackText) {
    // A null result means no relic could be drafted, and only then are the credits paid. The
    // prefix is used just for the relic text, so fallbackText has to read as a full message by
    // itself. It is a format string whose %d receives the same amount that is granted: a fallback
    // of 53 with "+%d Credits (no relics available)" reads "+53 Credits (no relics available)".
    if (const Relic* r = draftRelic(run, rng, rare)) return std::string(prefix) + std::string(r->Name);
    gainCredits(run, fallback);
    return fmt(fallbackText, fallback);
}

// The legendary trio, then a rare draft, then the consolation credits.
std::string legendary(R& run, G& rng, const std::string& prefix, int64_t consolation, std::string_view consolationText) {
    // Each step returns as soon as it yields a relic, so one call gives one reward. The order sets
    // the value: legendaryPick comes first, the rare draft only when it returns null, and credits
    // only when both do. The prefix carries costs that were already charged, such as lost lives.
    // It is not added to consolationText, so callers put the cost in that string themselves.
    if (const Relic* r = legendaryPick(run, rng)) return prefix + "Acquired: " + std::string(r->Name) + " [LEGENDARY]";
    if (const Relic* r = draftRelic(run, rng, true)) return prefix + "Acquired: " + std::string(r->Name);
    gainCredits(run, consolation);
    return fmt(consolationText, consolation);
}

// Picks a tower the run does not own yet, with equal weight for each candidate. The (R&, G&)
// signature lets it be passed directly as a choice's effect, so it must stay in that form.
std::string randomTower(R& run, G& rng) {
    static const std::vector<std::string_view> act1 = {"pulse", "beam",   "rapid",   "splash", "slowing",
                                                       "poison", "sniper", "missile", "tesla",  "drone"};
    // The static list is built once and shared by later calls, so the act's additions go into a
    // copy. Inserting into act1 itself would let towers pile up from one call to the next.
    std::vector<std::string_view> list = act1;
    // Acts above 3 use the act 3 list. The two inserts exclude each other, which is why the act 3
    // one names gravity, nexus and sentinel again. Acts 0 and 1 have 10 candidates, act 2 has 13,
    // and act 3 or later has 16. A tower meant for act 2 onwards must be added to both inserts.
    int64_t act = std::min<int64_t>(run.Act, 3);
    if (act == 2) list.insert(list.end(), {"gravity", "nexus", "sentinel"});
    if (act == 3) list.insert(list.end(), {"gravity", "nexus", "disruptor", "prism", "tempo", "sentinel"});
    std::vector<std::string_view> left;
    for (std::string_view id : list) {
        // Owned towers are dropped before the draw, so one roll is enough and no duplicate can
        // come up. The order of the list is kept, which means reordering the names changes which
        // tower a given roll selects.
        if (!run.HasTower(id)) left.push_back(id);
    }
    // This must come before the draw, because an empty list has no valid index to roll. The player
    // gets credits in place of the tower.
    if (left.empty()) return creditGain(run, 70) + " (all towers already owned)";
    std::string_view id = left[size_t(rng.Intn(int64_t(left.size())))];
    run.AddTower(id);
    // The tower is already added at this point, and the definition is needed only for its display
    // name. An id without a definition is still granted and is shown by its raw id.
    const data::TowerDef* t = data::GetTower(id);
    return "Acquired: " + (t ? t->Name : std::string(id)) + " Tower";
}

// Draws one skill from the eligible choices and adds it to the tower that its choice names. Like
// randomTower, it is passed straight to a choice and so keeps the effect signature.
std::string randomSkill(R& run, G& rng) {
    // The second argument runs one ahead of the act and stops at 4: act 0 passes 1, act 2 passes
    // 3, and act 3 or later passes 4.
    std::vector<DraftChoice> pairs = EligibleSkillChoices(&run, std::min<int64_t>(run.Act + 1, 4));
    // Each entry points into pairs instead of copying the choice, so pairs must stay alive and
    // must not grow or be reordered until the pick has been used.
    std::vector<std::pair<const DraftChoice*, const data::SkillDef*>> known;
    for (const DraftChoice& c : pairs) {
        // Choices without a skill definition are left out before the roll. That keeps the odds
        // even among the rest and guarantees that skill is not null when its name is read below.
        if (const data::SkillDef* s = data::GetSkillDef(c.SkillID)) known.push_back({&c, s});
    }
    // Tested on the filtered list, not on pairs, since eligible choices may exist while none of
    // them has a definition. Rolling on an empty list would have no valid index.
    if (known.empty()) return creditGain(run, 70) + " (no skills available)";
    auto [pick, skill] = known[size_t(rng.Intn(int64_t(known.size())))];
    run.AddSkill(pick->TowerID, pick->SkillID);
    return "Acquired: " + skill->Name;
}

// The shared refusal text. Callers return it before they change the run or draw from the
// generator, so a refused choice costs nothing.
std::string notEnough() { return "Not enough credits!"; }

}  // namespace

// Registers the events in the order written here. The choice descriptions, including those built
// with creditDesc and scaledCredits, are computed once during this call, while the lambdas run
// later against the run they are handed. An effect does its work and returns the text that reports
// it, so a changed number usually has to be changed in the description, the effect and the
// message.
void registerBaseEvents(EventRegistry& reg) {
    // The amount given to creditDesc is the base value, and the effect grants about seven tenths
    // of it. The pairs in this function keep that ratio: 100 and 70, 120 and 84, 200 and 140, 50
    // and 35, and 75 with 53, which is 52.5 rounded up. Change both numbers of a pair together.
    reg.Register(
        Builder("abandoned_cache", "ABANDONED CACHE", 0, C::BLESSING,
                "A supply cache sits sealed beside a dead relay, its lock long since drained. ARIA runs a quick "
                "scan. 'Nobody has claimed this in years. It is ours if we want it.'")
            .choice("Take Credits", "Siphon the remaining funds", creditDesc(100), [](R& r, G&) { return creditGain(r, 70); })
            .choice("Salvage Parts", "Patch the core with spare plating", "+3 Lives",
                    [](R& r, G&) { return healLives(r, 3); })
            .choice("Extract Data", "Decrypt the cache's archive", "Random relic",
                    [](R& r, G& g) { return drafted(r, g, false, "Acquired: ", 53, "+%d Credits (no relics available)"); })
            .choice(
                "Weaponize Cache", "Wire the cache into the weapon array", "+10% dmg, +8% fire rate, -2 Lives",
                [](R& r, G&) {
                    // The factors and the percentages in the message are separate literals: 1.10
                    // is the "+10%" and 1.08 the "+8%". Nothing ties them together, so they have
                    // to be edited as a pair.
                    multiply(r, Stat::Damage, 1.10);
                    multiply(r, Stat::FireRate, 1.08);
                    return "+10% Damage, +8% Fire Rate this act, " + lifeLoss(r, 2);
                },
                A::OVERTURE)
            .build());

    reg.Register(
        Builder("friendly_sub", "FRIENDLY SUBROUTINE", 0, C::BLESSING,
                "A small subroutine pings the grid with a friendly handshake. ARIA checks it twice. 'It wants to "
                "help. I cannot find the catch, which is its own kind of suspicious.'")
            .choice("Accept Firewall", "Let it reinforce the core", "+5 Max Lives", [](R& r, G&) {
                gainMaxLives(r, 5);
                return std::string("+5 Max Lives");
            })
            .choice("Accept Overclock", "Let it tune the Reprise buffer", "+1 Reprise use",
                    [](R& r, G&) {
                        // The last two arguments serve the case where the relic is already held:
                        // 70 is the credit amount and the text after it has the %d for it. Echo
                        // Chamber offers the same temporal_cache, so a run can meet this choice
                        // with the relic in hand.
                        return fixedRelic(r, "temporal_cache", "+1 Reprise Use (Temporal Cache)", 70,
                                          "+%d Credits (already have Temporal Cache)");
                    })
            .choice("Accept Intel", "Take its map of the sector", creditDesc(120), [](R& r, G&) { return creditGain(r, 84); })
            .choice(
                "Cryo Stack", "Let it cool the array to a crawl", "+12% range, -10% ARIA CD this act",
                [](R& r, G&) {
                    multiply(r, Stat::Range, 1.12);
                    // For cooldowns a factor below 1 is the improvement: 0.9 leaves nine tenths of
                    // the wait, shown as -10%. Range above it works the other way, with 1.12 as
                    // the gain.
                    multiply(r, Stat::Cooldown, 0.9);
                    return std::string("+12% Range, -10% ARIA Cooldowns this act");
                },
                A::ADAGIO)
            .build());

    reg.Register(
        Builder("resonance_cascade", "RESONANCE CASCADE", 1, C::BLESSING,
                "The lanes hum in a single tone and every tower answers it. ARIA listens. 'I can hold one part of "
                "this resonance. Choose which.'")
            .choice("Amplify Signal", "Hold the loud part", "+8% tower damage",
                    [](R& r, G&) {
                        return fixedRelic(r, "signal_amp", "Acquired: Signal Amplifier (+8% damage)", 70,
                                          "+%d Credits (already have Signal Amplifier)");
                    })
            .choice("Extend Range", "Hold the long part", "+10% tower range",
                    [](R& r, G&) {
                        return fixedRelic(r, "extended_antenna", "Acquired: Extended Antenna (+10% range)", 70,
                                          "+%d Credits (already have Extended Antenna)");
                    })
            .choice("Accelerate Clock", "Hold the quick part", "+8% fire rate",
                    [](R& r, G&) {
                        // The id and the displayed name differ here: rapid_clock is shown as
                        // Overclocked Timer. Glitch Storm grants the same id under the same shown
                        // name, so a rename has to reach both places.
                        return fixedRelic(r, "rapid_clock", "Acquired: Overclocked Timer (+8% fire rate)", 70,
                                          "+%d Credits (already have Overclocked Timer)");
                    })
            .choice(
                "Weaponize Resonance", "Push the whole tone through the guns", "+15% dmg, +8% fire rate this act",
                [](R& r, G&) {
                    multiply(r, Stat::Damage, 1.15);
                    multiply(r, Stat::FireRate, 1.08);
                    return std::string("+15% Damage, +8% Fire Rate this act");
                },
                A::OVERTURE)
            .build());

    // Both effects are the named functions above, not lambdas. Each handles its own empty case by
    // paying credits, so neither choice needs a fallback here.
    reg.Register(Builder("decommissioned_armory", "DECOMMISSIONED ARMORY", 1, C::BLESSING,
                         "Racks of retired hardware line a sealed bay. ARIA reads the inventory tags. 'Most of it "
                         "still works. We have room to carry one thing out.'")
                     .choice("Take Tower", "Wheel out a working tower", "Random tower", randomTower)
                     .choice("Take Skill", "Copy a training module", "Random skill", randomSkill)
                     .build());

    reg.Register(
        Builder("aria_fragment", "ARIA FRAGMENT", 2, C::BLESSING,
                "A shard of code with ARIA's signature drifts in the noise. She goes quiet for a moment. 'That is "
                "me, or was. I would like it back, but it would also sell.'")
            .choice("Absorb Fragment", "Let ARIA take it back", "-15% ARIA cooldowns",
                    [](R& r, G&) {
                        return fixedRelic(r, "protocol_boost", "Acquired: Protocol Boost (-15% ARIA cooldowns)", 105,
                                          "+%d Credits (already have Protocol Boost)");
                    })
            .choice("Sell Fragment", "Trade it to a broker", creditDesc(200), [](R& r, G&) { return creditGain(r, 140); })
            .choice(
                "Infuse Fragment", "Grow it into the weapon grid", "+12% dmg, +15 starting credits this act",
                [](R& r, G&) {
                    multiply(r, Stat::Damage, 1.12);
                    // This is a counter on the run's event modifiers and not an immediate payment,
                    // so Currency does not change here. Because it adds, a bonus from elsewhere is
                    // kept and not overwritten.
                    r.EventMods.BonusCurrency += 15;
                    return std::string("+12% Damage this act, +15 Starting Credits each encounter");
                },
                A::CRESCENDO)
            .build());

    reg.Register(
        Builder("corrupted_relay", "CORRUPTED RELAY", 0, C::GAMBLE,
                "A relay flickers with a corrupted boost routine. ARIA measures the damage. 'It would make us "
                "stronger. It would also cost the core.'")
            .choice("Accept Boost", "+15% dmg/+10% rate relic, but -3 lives", "Risk for power",
                    [](R& r, G&) {
                        // The loss is stored in a local first because C++ does not fix the order
                        // in which the operands of + are evaluated. Written as one expression, the
                        // relic or its fallback credits could be applied before the lives are
                        // taken. The other choices that pair a life loss with a reward use the
                        // same pattern.
                        std::string lives = lifeLoss(r, 3);
                        return lives + ", " +
                               fixedRelic(r, "neural_link", "Acquired: Neural Link (+15% damage, +10% fire rate)", 70,
                                          "+%d Credits (already have Neural Link)");
                    })
            .choice("Purify Carefully", "Clean it and sell the parts", creditDesc(75), [](R& r, G&) { return creditGain(r, 53); })
            .choice("Walk Away", "Leave the relay alone", "Nothing", [](R&, G&) { return std::string("Walked away safely."); })
            .choice(
                "Purify and Absorb", "Cool the relay into the lattice", "+15% range this act",
                [](R& r, G&) {
                    multiply(r, Stat::Range, 1.15);
                    return std::string("+15% Range this act");
                },
                A::ADAGIO)
            .build());

    // Builds the effect for a fixed stake. The returned lambda outlives this call, so it captures
    // by value. lost is copied only as a pointer, so it must refer to text that lives on, as the
    // string literals passed below do.
    auto bet = [](int64_t stake, int64_t win, const char* lost) {
        return [stake, win, lost](R& r, G& g) -> std::string {
            // Checked before the coin is thrown, so a refused bet uses no roll. A balance equal to
            // the stake is accepted, and the subtraction further down can then reach zero but not
            // go below it.
            if (r.Currency < stake) return notEnough();
            if (chance(g, 0.5)) {
                // A win pays on top of the balance, and the stake is not taken first. With 60
                // credits and the 50 bet, a loss leaves 10, while a win adds its 70 to the
                // untouched 60.
                gainCredits(r, win);
                return fmt("Won! +%d Credits", win);
            }
            r.Currency -= stake;
            return std::string(lost);
        };
    };
    reg.Register(
        Builder("the_wager", "THE WAGER", 0, C::GAMBLE,
                "A gambling daemon offers a coin that lands on either face with honest odds. ARIA checks the "
                "physics. 'It is fair. That does not make it wise.'")
            .choice("Bet 50 Credits", "50% chance to double up", "Coin flip", bet(50, 70, "Lost! -50 Credits"))
            .choice("Bet 100 Credits", "50% chance to double up", "Coin flip", bet(100, 140, "Lost! -100 Credits"))
            .choice("Decline", "Keep your credits", "Nothing", [](R&, G&) { return std::string("Walked away."); })
            .choice(
                "All In", "Stake everything on one throw",
                fmt("70%%: +%d Cr / 30%%: -200 Cr, -3 lives", scaledCredits(300)),
                [](R& r, G& g) -> std::string {
                    // Unlike the two bets, this throw has no balance check, so it can be taken
                    // with fewer than 200 credits and the charge is left to creditLoss. The 210 is
                    // seven tenths of the 300 used in the description.
                    if (chance(g, 0.7)) {
                        gainCredits(r, 210);
                        return fmt("Jackpot! +%d Credits", 210);
                    }
                    creditLoss(r, 200);
                    lifeLoss(r, 3);
                    return std::string("Bust! -200 Credits, -3 Lives");
                },
                A::CACOPHONY)
            .build());

    reg.Register(
        Builder("unstable_portal", "UNSTABLE PORTAL", 1, C::GAMBLE,
                "A tear in the grid opens onto somewhere warmer. ARIA cannot see through it. 'Something valuable "
                "is on the other side, or nothing is, and the tear closes on us.'")
            .choice("Enter Portal", "50% rare relic, 50% lose 4 lives", "Unknown",
                    [](R& r, G& g) -> std::string {
                        // The roll decides between two separate outcomes, and no lives are lost on
                        // the winning side. If a win finds no rare relic, it pays 70 credits and
                        // the "The portal yields: " prefix does not appear.
                        if (chance(g, 0.5))
                            return drafted(r, g, true, "The portal yields: ", 70, "+%d Credits (no relics available)");
                        return "The portal collapses! " + lifeLoss(r, 4);
                    })
            .choice("Stabilize", "Seal it and bank the energy", creditDesc(50), [](R& r, G&) { return creditGain(r, 35); })
            .choice(
                "Phase Step", "Step halfway through and back", "+1 Reprise use, -2 Lives",
                [](R& r, G&) {
                    // Raises the counter directly instead of granting a relic, so there is no
                    // ownership test and no credit fallback. It works the same for a run that
                    // already holds temporal_cache.
                    r.EventMods.ExtraReprise += 1;
                    return "+1 Reprise Use, " + lifeLoss(r, 2);
                },
                A::STACCATO)
            .build());

    reg.Register(
        Builder("rogue_merchant", "ROGUE MERCHANT", 1, C::GAMBLE,
                "A trader with no registry number has set up shop in a dead lane. ARIA reads the prices. 'Steep, "
                "but the goods are real.'")
            .choice("Buy Rare Relic", "Costs 150 credits", "Random rare relic",
                    [](R& r, G& g) -> std::string {
                        // The price is taken before the draft, so this test has to come first.
                        // Exactly 150 credits is enough.
                        if (r.Currency < 150) return notEnough();
                        r.Currency -= 150;
                        if (const Relic* rel = draftRelic(r, g, true))
                            return "-150 Credits. Acquired: " + std::string(rel->Name);
                        // With no rare relic left, part of the price goes back: 150 paid less 70
                        // returned is the 80 in the message. That 80 is written by hand, so a new
                        // price or refund means working it out again.
                        gainCredits(r, 70);
                        return fmt("-%d Credits (no rare relics available, partial refund)", 80);
                    })
            .choice("Buy Heal", "Costs 30 credits", "+5 Lives",
                    [](R& r, G&) -> std::string {
                        // The check guards the direct subtraction below it, which would otherwise
                        // push a balance under 30 into the negative.
                        if (r.Currency < 30) return notEnough();
                        r.Currency -= 30;
                        healLives(r, 5);
                        return std::string("-30 Credits, +5 Lives");
                    })
            .choice("Leave", "Walk on", "Nothing", [](R&, G&) { return std::string("Left the merchant."); })
            .build());

    reg.Register(Builder("grid_anomaly", "GRID ANOMALY", 2, C::GAMBLE,
                         "The grid's geometry folds in on itself and every reading disagrees. ARIA adapts faster "
                         "than the sensors. 'Let it in and I will realign around it.'")
                     .choice("Embrace Chaos", "Let the anomaly rewrite the array", "+12% all stats relic",
                             [](R& r, G& g) -> std::string {
                                 // Ownership is tested here instead of through fixedRelic because
                                 // the fallback is another relic and not plain credits. A run
                                 // without adaptive_core gets it, a run that has it gets an
                                 // ordinary draft, and 53 credits follow only if that draft is
                                 // empty. The explicit std::string return type is needed since one
                                 // branch returns a literal and the other a string.
                                 if (!r.HasRelic("adaptive_core")) {
                                     r.AddRelic("adaptive_core");
                                     return "Systems realigned! Acquired: Adaptive Core (+12% all stats)";
                                 }
                                 return drafted(r, g, false, "Chaos yields: ", 53, "+%d Credits (systems already adapted)");
                             })
                     .choice("Resist", "Hold the old geometry", creditDesc(50), [](R& r, G&) { return creditGain(r, 35); })
                     .build());

    reg.Register(
        Builder("echo_chamber", "ECHO CHAMBER", 2, C::GAMBLE,
                "Every signal in this chamber comes back twice, louder the second time. ARIA hears her own voice "
                "returning. 'An echo can be kept. It takes something to keep it.'")
            .choice("Absorb Echo", "+1 Reprise use, but -5 lives", "Power at a cost",
                    [](R& r, G&) {
                        std::string lives = lifeLoss(r, 5);
                        return lives + ", " +
                               fixedRelic(r, "temporal_cache", "Acquired: Temporal Cache (+1 Reprise)", 70,
                                          "+%d Credits (already have Temporal Cache)");
                    })
            .choice("Reflect Echo", "Bounce it into a broker's line", creditDesc(100), [](R& r, G&) { return creditGain(r, 70); })
            .choice("Shatter Echo", "Legendary relic, but -8 lives", "High risk, high reward",
                    [](R& r, G& g) {
                        std::string lives = lifeLoss(r, 8);
                        // The life loss is passed twice because legendary uses either the prefix
                        // or the consolation text, not both. In the second it becomes part of a
                        // format string, so a percent sign in the lifeLoss text would be read as a
                        // format code.
                        return legendary(r, g, lives + ", ", 105, lives + ", +%d Credits (no relics available)");
                    })
            .choice(
                "Recursive Echo", "Feed the echo into itself",
                fmt("-3 lives, +20%% dmg this act, +%d Cr", scaledCredits(100)),
                [](R& r, G&) {
                    std::string lives = lifeLoss(r, 3);
                    multiply(r, Stat::Damage, 1.2);
                    gainCredits(r, 70);
                    // Only the literal goes through fmt, where %% prints one percent sign, giving
                    // ", +20% Damage this act, +70 Credits". The lives text is joined outside, so
                    // its characters are not interpreted.
                    return lives + fmt(", +20%% Damage this act, +%d Credits", 70);
                },
                A::CRESCENDO)
            .build());

    // In this event and the two other C::TRAP events below, every choice takes something. The
    // credit costs go through creditLoss without a "Not enough credits!" refusal, so a player
    // short of credits can still choose them and move on.
    reg.Register(Builder("system_corruption", "SYSTEM CORRUPTION", 1, C::TRAP,
                         "Corruption has crept into the core's memory banks. ARIA isolates it, but the wall will not "
                         "hold. 'Something has to be purged. Tell me what.'")
                     .choice("Purge Memory", "Burn the credit ledger", "-100 Credits",
                             [](R& r, G&) { return creditLoss(r, 100); })
                     .choice("Purge Shields", "Burn the shield buffer", "-4 Lives",
                             [](R& r, G&) { return lifeLoss(r, 4); })
                     .choice("Accept Corruption", "Let it spread thinly", "-2 Lives, -50 Credits",
                             [](R& r, G&) {
                                 // Lives go first and credits second, with the local fixing that
                                 // order, and the message lists them the same way.
                                 std::string lives = lifeLoss(r, 2);
                                 return lives + ", " + creditLoss(r, 50) + " (corruption spreads)";
                             })
                     .build());

    reg.Register(Builder("toll_gate", "TOLL GATE", 0, C::TRAP,
                         "An automated gate blocks the only lane forward and asks for payment. ARIA tries the "
                         "override and gets nowhere. 'It takes credits or it takes shielding.'")
                     .choice("Pay Credits", "Pay the toll", "-75 Credits", [](R& r, G&) { return creditLoss(r, 75); })
                     .choice("Pay in Blood", "Force the gate", "-3 Lives", [](R& r, G&) { return lifeLoss(r, 3); })
                     .build());

    // Ignoring the parasite costs 6 lives against 5 for cutting it out, so doing nothing is the
    // dearer of the two life payments. Keep that gap if the amounts change, as the event text
    // promises it.
    reg.Register(Builder("data_parasite", "DATA PARASITE", 2, C::TRAP,
                         "Something is feeding on the core's data stream. ARIA has found it, and it has found her. "
                         "'Cutting it out will hurt. Leaving it will hurt more.'")
                     .choice("Excise Parasite", "Cut it out of the core", "-5 Lives",
                             [](R& r, G&) { return lifeLoss(r, 5) + " (parasite excised)"; })
                     .choice("Starve It", "Drain the credits it feeds on", "-150 Credits",
                             [](R& r, G&) { return creditLoss(r, 150) + " (parasite starved)"; })
                     .choice("Ignore It", "Let it feed", "-6 Lives (accumulated drain)",
                             [](R& r, G&) { return lifeLoss(r, 6) + " (parasite drains your systems)"; })
                     .build());

    reg.Register(
        Builder("overclock_array", "OVERCLOCK THE ARRAY", 1, C::GAMBLE,
                "The weapon array is running hot. ARIA watches the gauges climb. 'We could push it further, or "
                "sell the surplus before it burns off.'")
            .choice("Safe Overclock", "Raise the clock a little", "+8% damage this act",
                    [](R& r, G&) {
                        multiply(r, Stat::Damage, 1.08);
                        return std::string("+8% Damage this act");
                    })
            .choice("Sell Excess Burn", "Vent the surplus to a buyer", creditDesc(100), [](R& r, G&) { return creditGain(r, 70); })
            .choice(
                "Harmonic Cascade", "Let every tower sing at once", "-3 lives, powerful relic",
                [](R& r, G&) {
                    std::string lives = lifeLoss(r, 3);
                    return lives + ", " +
                           fixedRelic(r, "harmonic_cascade", "Acquired: Harmonic Cascade (+20% dmg, +15% fire rate)",
                                      105, "+%d Credits (already have Harmonic Cascade)");
                },
                A::OVERTURE)
            .build());

    reg.Register(
        Builder("frozen_archive", "FROZEN ARCHIVE", 1, C::GAMBLE,
                "An archive sits locked in ice, its contents intact. ARIA traces the frost. 'Thawed slowly it pays. "
                "Cracked open it might give more, and take a little.'")
            .choice("Thaw Carefully", "Warm it over time", creditDesc(120), [](R& r, G&) { return creditGain(r, 84); })
            .choice("Crack the Ice", "Break it open now", "-2 lives, +10% range relic",
                    [](R& r, G&) {
                        std::string lives = lifeLoss(r, 2);
                        return lives + ", " +
                               fixedRelic(r, "extended_antenna", "Acquired: Extended Antenna (+10% range)", 70,
                                          "+%d Credits (already have Extended Antenna)");
                    })
            .choice(
                "Eternal Stasis", "Keep it frozen and draw on the cold",
                "+20% range this act, +7% to all stats from relic",
                [](R& r, G&) {
                    // The range bonus is applied before the relic is tried, so it holds whether or
                    // not adaptive_matrix is already owned, and both messages have to mention it.
                    // The acquired text is written with a single %, while the fallback is a format
                    // string and needs %%: it reads "+20% Range this act, +70 Credits (already
                    // have Adaptive Matrix)".
                    multiply(r, Stat::Range, 1.2);
                    return fixedRelic(r, "adaptive_matrix", "+20% Range this act, Acquired: Adaptive Matrix (+7% all stats)",
                                      70, "+20%% Range this act, +%d Credits (already have Adaptive Matrix)");
                },
                A::ADAGIO)
            .build());

    reg.Register(
        Builder("resonance_fault", "RESONANCE FAULT", 1, C::GAMBLE,
                "A fault line in the signal grid hums with loose energy. ARIA keeps her distance. 'It can be "
                "tapped, sealed, or split. Each leaves a different mark.'")
            .choice("Siphon Energy", "Tap the fault", creditDesc(100), [](R& r, G&) { return creditGain(r, 70); })
            .choice("Stabilize Fault", "Seal it into the protocol", "-15% ARIA cooldowns relic",
                    [](R& r, G&) {
                        return fixedRelic(r, "protocol_boost", "Acquired: Protocol Boost (-15% ARIA cooldowns)", 70,
                                          "+%d Credits (already have Protocol Boost)");
                    })
            .choice(
                "Split Signal", "Split the fault on the beat",
                fmt("-20%% ARIA CD this act, +%d Cr", scaledCredits(75)),
                [](R& r, G&) {
                    // A factor of 0.8 is the 20% cut named in the text. The 53 credits are granted
                    // and printed from two separate literals, and they match the base of 75 in the
                    // description after rounding.
                    multiply(r, Stat::Cooldown, 0.8);
                    gainCredits(r, 53);
                    return fmt("-20%% ARIA Cooldowns this act, +%d Credits", 53);
                },
                A::STACCATO)
            .build());

    reg.Register(
        Builder("compounding_signal", "COMPOUNDING SIGNAL", 1, C::GAMBLE,
                "A signal grows a little stronger every time it repeats. ARIA charts the curve. 'Take it now, or "
                "let it grow and hope the growth is ours.'")
            .choice("Quick Profit", "Cash it in", creditDesc(100), [](R& r, G&) { return creditGain(r, 70); })
            .choice("Modest Investment", "Let it grow a little", "+7% all stats relic",
                    [](R& r, G&) {
                        return fixedRelic(r, "adaptive_matrix", "Acquired: Adaptive Matrix (+7% all stats)", 70,
                                          "+%d Credits (already have Adaptive Matrix)");
                    })
            .choice(
                "Exponential Loop", "Let it run away with the core", "-4 lives, +15% dmg/+10% rate relic",
                [](R& r, G&) {
                    // The lives are spent even when neural_link is already held, in which case the
                    // player gets 105 credits instead. Corrupted Relay grants the same relic with
                    // a fallback of 70, so the two amounts are set independently.
                    std::string lives = lifeLoss(r, 4);
                    return lives + ", " +
                           fixedRelic(r, "neural_link", "Acquired: Neural Link (+15% dmg, +10% fire rate)", 105,
                                      "+%d Credits (already have Neural Link)");
                },
                A::CRESCENDO)
            .build());

    reg.Register(
        Builder("glitch_storm", "GLITCH STORM", 1, C::GAMBLE,
                "A storm of glitches tears across the sector and every clock skips. ARIA rides it out. 'There is "
                "power loose in this, if we can stand in it.'")
            .choice("Weather the Storm", "Ride it out", "+8% fire rate relic",
                    [](R& r, G&) {
                        return fixedRelic(r, "rapid_clock", "Acquired: Overclocked Timer (+8% fire rate)", 70,
                                          "+%d Credits (already have Overclocked Timer)");
                    })
            .choice("Sell the Chaos", "Sell the storm's readings", creditDesc(120), [](R& r, G&) { return creditGain(r, 84); })
            .choice(
                "Total Collapse", "Let the storm break everything", "-5 lives, -100 Cr, legendary relic",
                [](R& r, G& g) {
                    // Both costs are charged in their own statements before legendary runs. The
                    // 100 credits therefore come out of what the player had on arrival, and not
                    // out of the 140 that legendary may pay when no relic is left.
                    std::string lives = lifeLoss(r, 5);
                    std::string paid = creditLoss(r, 100);
                    return legendary(r, g, lives + ", " + paid + ", ", 140, lives + ", +%d Credits (no relics available)");
                },
                A::CACOPHONY)
            .build());
}

}  // namespace hw::rogue::events
