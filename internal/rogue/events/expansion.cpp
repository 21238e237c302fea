// The expansion events: 45 ordinary events across all four acts, written
// as effect steps.

#include <algorithm>

#include "internal/rogue/events/catalogue.hpp"
#include "internal/rogue/events/steps.hpp"

namespace hw::rogue::events {
namespace {

using namespace steps;
using namespace table;

// Builds the credit text for a choice from its base amount. The step beside it takes seven tenths
// of that base, already worked out: cr(80) goes with gain(56), cr(150) with gain(105). Both
// numbers must change together. Costs are not scaled this way, so a text of -60 goes with pay(60).
std::string cr(int64_t base) { return creditDesc(base); }

// Teaches one random tower a random skill, or pays credits when that is not possible. Like the
// other three functions here, it returns a function that runs when the choice is made, so it sees
// the run as it is then and not as it was at registration.
Step harvestCode() {
    return [](R& r, G& g) -> std::string {
        // With no towers there is nothing to draw from, and indexing the empty list would be out
        // of range.
        if (!r.Towers.empty()) {
            const std::string tower = r.Towers[size_t(g.Intn(int64_t(r.Towers.size())))];
            std::string skill = randomT1Skill(g, tower, r);
            // An empty name means this tower has no skill to offer. No other tower is tried;
            // control drops to the credits below.
            if (!skill.empty()) {
                r.AddSkill(tower, skill);
                return "Learned a new technique";
            }
        }
        // Both failures end here, with no tower or with no skill for the tower drawn. The 42 is
        // seven tenths of a base of 60.
        gainCredits(r, 42);
        return fmt("+%d Credits (no skills available)", 42);
    };
}

// A single roll with two outcomes. It is written by hand because the winning side joins a relic
// and credits in one line of text. The odds and amounts are repeated in the Black ICE choice and
// must match it.
Step crackIce() {
    return [](R& r, G& g) -> std::string {
        if (chance(g, 0.4)) {
            // The credits are paid before the relic is granted, although the text names the relic
            // first.
            gainCredits(r, 105);
            return grantLegendaryRelic(r, g) + fmt(", +%d Credits", 105);
        }
        return lifeLoss(r, 7) + " (ICE burned you)";
    };
}

// Trades a random relic for a legendary one. A run with no relics gets a small sum of credits
// instead, so the choice still does something.
Step sacrificeRelic() {
    return [](R& r, G& g) -> std::string {
        if (r.Relics.empty()) {
            gainCredits(r, 35);
            return fmt("No relics to sacrifice. +%d Credits", 35);
        }
        // The list is known to hold at least one relic here, so the draw has a valid range and the
        // index is in bounds.
        size_t i = size_t(g.Intn(int64_t(r.Relics.size())));
        // The ID is copied because the erase on the next line destroys the element, and the name
        // is still needed for the text.
        std::string id = r.Relics[i];
        r.Relics.erase(r.Relics.begin() + std::ptrdiff_t(i));
        const Relic* rel = FindRelic(id);
        // FindRelic can return null for an ID it does not know. The raw ID then stands in for the
        // name.
        std::string name = rel ? std::string(rel->Name) : id;
        // By now the old relic has left the list, so the grant works on the run without it.
        return "Sacrificed " + name + ". " + grantLegendaryRelic(r, g);
    };
}

// The removed skill is named by its display name (its ID when the content
// has none), so the player reads what was lost.
Step sacrificeSkill() {
    // Removes one random skill from the run and pays 70 credits. The payment is the same when
    // there is no skill to lose; only the text differs.
    return [](R& r, G& g) -> std::string {
        std::vector<std::string> towers;
        for (const auto& [tower, skills] : r.Skills) {
            // A tower can have an entry with no skills left, since the erase further down keeps
            // the entry. Skipping those means the second draw never faces an empty list.
            if (!skills.empty()) towers.push_back(tower);
        }
        // Sorting gives the draw a fixed order that does not depend on how the map walks its keys,
        // so the same random number picks the same tower.
        std::sort(towers.begin(), towers.end());
        if (towers.empty()) {
            gainCredits(r, 70);
            return fmt("No skills to sacrifice. +%d Credits", 70);
        }
        // A reference, so the erase changes the run itself and not a copy. The key came from the
        // map, so the lookup adds no new entry.
        std::vector<std::string>& list = r.Skills[towers[size_t(g.Intn(int64_t(towers.size())))]];
        // The tower is drawn first and the skill second, so skills are not equally likely. With
        // one tower holding one skill and another holding three, the lone skill goes half the time
        // and each of the others one time in six.
        size_t k = size_t(g.Intn(int64_t(list.size())));
        // Copied before the erase, because the text below still needs it.
        std::string id = list[k];
        list.erase(list.begin() + std::ptrdiff_t(k));
        gainCredits(r, 70);
        return "Lost skill: " + id + fmt(". +%d Credits", 70);
    };
}

}  // namespace

// Builds and registers the events act by act. The choices only store their steps here, and no
// effect touches a run until a player picks one. Labels, previews and steps are written side by
// side by hand, so a change to an amount or to odds has to be made in the preview, in the step
// and, where there is one, in the txt.
void registerExpansionEvents(EventRegistry& reg) {
    // Takes the finished builder and registers what it builds. It has to be the last call in each
    // block: a choice added after it would miss the event, and a block without it would register
    // nothing.
    auto add = [&reg](Builder& b) { reg.Register(b.build()); };
    // Fills the second branch of a chanceOf when the roll should change nothing. It is used where
    // a choice has a sure part and a risk on top.
    const Step none = txt("");

    // Act 0.
    {
        // Each event has its own block, so the name b can be used again and no choice can end up
        // on the previous event's builder. The number after the title is the act.
        Builder b("signal_sanctuary", "SIGNAL SANCTUARY", 0, C::BLESSING,
                  "A shielded relay hums with power to spare. ARIA spots a maintenance mark on its housing and "
                  "pauses. 'I stamped that. A long time ago, for someone who kept it running.'");
        // Multipliers come with a txt that tells the player the result, as in the third choice,
        // and its percentage must agree with the factor: 1.08 is +8%. The last choice ends with an
        // archetype, which ties that one choice to Overture while the event stays general.
        b.choice("Absorb Shields", "Draw on the relay's shields", "+4 Max Lives", maxLives(4))
            .choice("Download Signals", "Copy its signal logs", cr(80), gain(56))
            .choice("Tap Frequency", "Tune into its carrier", "+8% fire rate this act",
                    seq({mul(Stat::FireRate, 1.08), txt("+8% Fire Rate this act")}))
            .choice("Fortify Position", "Dig in behind the relay", "+6 Max Lives", maxLives(6), A::OVERTURE);
        add(b);
    }
    {
        Builder b("diagnostic_beacon", "DIAGNOSTIC BEACON", 0, C::BLESSING,
                  "A beacon sweeps the run's systems and waits for an acknowledgement. ARIA supplies it before you "
                  "ask. 'It only wants to help. Let it finish and it will.'");
        // The first choice pairs cr(50) with gain(35). For cooldowns the benefit is a factor below
        // one, so 0.9 is shown as -10%.
        b.choice("Accept Scan", "Let it finish the scan", "+3 Lives, " + cr(50), seq({heal(3), gain(35)}))
            .choice("Deep Scan", "Ask for the full report", "Random relic", relic(false))
            .choice("Redirect Power", "Feed its power to ARIA", "-10% ARIA cooldowns this act",
                    seq({mul(Stat::Cooldown, 0.9), txt("-10% ARIA Cooldowns this act")}))
            .choice("Compound Analysis", "Reinvest the scan's findings", "+10% dmg this act, " + cr(30),
                    seq({mul(Stat::Damage, 1.1), txt("+10% Damage this act"), gain(21)}), A::CRESCENDO);
        add(b);
    }
    {
        Builder b("orphan_process", "ORPHAN PROCESS", 0, C::BLESSING,
                  "A small subroutine keeps asking for somewhere to attach itself, never raising its priority. "
                  "ARIA answers it gently. 'It is lost. It could be useful.'");
        // Harvest Code needs its own function because its result depends on the towers and skills
        // of the run, which the plain steps do not look at.
        b.choice("Recruit", "Give it a home in the core", "+2 Max Lives, " + cr(40), seq({maxLives(2), gain(28)}))
            .choice("Harvest Code", "Take what it knows", "Random T1 skill", harvestCode())
            .choice("Release to Grid", "Let it go on its way", "+1 Reprise use",
                    seq({reprise(), txt("+1 Reprise Use this act")}));
        add(b);
    }
    {
        Builder b("memory_defrag", "MEMORY DEFRAG", 0, C::BLESSING,
                  "A defragmentation routine offers to sort the run's scattered data. ARIA checks its settings first. "
                  "'Fine. It is thorough, and it does not delete anything.'");
        // Deep Defrag heals lives and does not raise the maximum; that is a separate step,
        // maxLives, with its own wording. The relic flag is false where the preview promises just
        // a random relic and true where it promises a rare one.
        b.choice("Quick Defrag", "Sort the surface", cr(70), gain(49))
            .choice("Deep Defrag", "Sort everything", "+3 Lives, " + cr(50), seq({heal(3), gain(35)}))
            .choice("Pattern Recovery", "Rebuild a lost pattern", "Random relic", relic(false));
        add(b);
    }
    {
        Builder b("protocol_handshake", "PROTOCOL HANDSHAKE", 0, C::GAMBLE,
                  "An unidentified signal, strong enough to shake the lanes, asks for a handshake. ARIA cannot read "
                  "its origin. 'It could pay well. It could also bill us.'");
        // One roll picks one of the two steps. Accept gives 84 credits six times in ten and costs
        // 60 otherwise, an average of 50.4 - 24 = 26.4. Forced Sync pays a sure 56 but takes two
        // lives.
        b.choice("Accept", "Answer the handshake", "60%: " + cr(120) + " / 40%: -60 Cr", chanceOf(0.6, gain(84), pay(60)))
            .choice("Forced Sync", "Force the connection", cr(80) + ", -2 Lives", seq({gain(56), lose(2)}))
            .choice("Refuse", "Close the port", "Nothing", txt("Connection terminated."))
            .choice("Jam Signal", "Scream back at it", "70%: +10% dmg / 30%: -3 Lives",
                    chanceOf(0.7, seq({mul(Stat::Damage, 1.1), txt("+10% Damage this act")}), lose(3)), A::CACOPHONY);
        add(b);
    }
    {
        Builder b("stranded_courier", "STRANDED COURIER", 0, C::GAMBLE,
                  "A courier drone drifts off its route, cargo bay intact, a delivery reminder still flashing. ARIA "
                  "reads the manifest. 'Someone is still waiting for this.'");
        // Rescue pays 70 credits and Loot Cargo 42, so the two lives lost in the rescue buy 28
        // more credits.
        b.choice("Rescue", "Tow it to safety", cr(100) + ", -2 Lives", seq({gain(70), lose(2)}))
            .choice("Loot Cargo", "Take the cargo", cr(60), gain(42))
            .choice("Escort", "Fly it home", "+3 Lives, " + cr(40), seq({heal(3), gain(28)}))
            .choice("Cold Extract", "Freeze it and keep the cells", "+5 Max Lives", maxLives(5), A::ADAGIO);
        add(b);
    }
    {
        Builder b("runtime_error", "RUNTIME ERROR", 0, C::GAMBLE,
                  "An old fault has thrown a runtime error, and the crash has exposed something useful underneath. "
                  "ARIA leans in. 'Errors are just doors nobody meant to leave open.'");
        // Route Around has only a text step: it changes nothing in the run but still gives the
        // player a line to read.
        b.choice("Patch Error", "Close the fault", "+3 Lives", heal(3))
            .choice("Exploit", "Use the opening", cr(100) + ", -1 Life", seq({gain(70), lose(1)}))
            .choice("Route Around", "Leave it be", "Nothing", txt("Error bypassed."));
        add(b);
    }
    {
        Builder b("entropy_tax", "ENTROPY TAX", 0, C::TRAP,
                  "The grid sends the run a bill for every resource it used, including the time spent reading the "
                  "bill. ARIA checks the sums. 'Annoyingly, they are correct.'");
        // Each way out of this trap costs something. The last one pays 80 now for 40 extra
        // starting credits per encounter, so it takes two encounters in the act to earn the price
        // back.
        b.choice("Pay Credits", "Pay the bill", "-60 Credits", pay(60))
            .choice("Pay in Data", "Pay in shielding and credits", "-2 Lives, -30 Credits", seq({lose(2), pay(30)}))
            .choice("Bribe Guard", "Pay the collector off", "-80 Cr, +40 start Cr/encounter this act",
                    seq({pay(80), bonus(40), txt("+40 Starting Credits each encounter (this act)")}));
        add(b);
    }
    {
        Builder b("overture_redline", "REDLINE OVERCLOCK", 0, C::GAMBLE,
                  "The weapon systems run close to overheating, and an override waits on the panel. ARIA knows it too "
                  "well. 'I wrote that. It works, and it burns.'");
        // This ties the whole event to one archetype, so its choices need no archetype of their
        // own. The events that call only all follow this pattern.
        b.only(A::OVERTURE)
            .choice("Push Redline", "Throw the override", "+15% dmg this act, -3 Lives",
                    seq({mul(Stat::Damage, 1.15), txt("+15% Damage this act"), lose(3)}))
            .choice("Sustained Burn", "Hold it just below the line", "+10% dmg, +8% fire rate this act",
                    seq({mul(Stat::Damage, 1.1), mul(Stat::FireRate, 1.08), txt("+10% Damage, +8% Fire Rate this act")}))
            .choice("Cool Down", "Vent and sell the heat", cr(100), gain(70));
        add(b);
    }
    {
        Builder b("adagio_permafrost", "PERMAFROST LAYER", 0, C::BLESSING,
                  "A layer of old code holds its shape under the grid like ice under soil. ARIA tests it. 'It has not "
                  "moved in years. It could hold our line too.'");
        // Range is raised by a factor of 1.15 with no cost attached, while the other two choices
        // turn the same find into max lives or credits.
        b.only(A::ADAGIO)
            .choice("Deep Freeze", "Spread the cold along the lanes", "+15% range this act",
                    seq({mul(Stat::Range, 1.15), txt("+15% Range this act")}))
            .choice("Cryo Reserve", "Store the cold in the core", "+5 Max Lives", maxLives(5))
            .choice("Thaw Data", "Melt it and sell the data", cr(100), gain(70));
        add(b);
    }
    {
        Builder b("staccato_timing_window", "TIMING WINDOW", 0, C::GAMBLE,
                  "A narrow window opens in the data stream. ARIA keeps count while you read the options. It won't "
                  "stay available for long.");
        // The steps are listed in the order the preview names them: the boost and its text, then
        // the lives. Keeping them in step makes the result read like the preview.
        b.only(A::STACCATO)
            .choice("Perfect Timing", "Hit it dead on", "+12% fire rate this act, -2 Lives",
                    seq({mul(Stat::FireRate, 1.12), txt("+12% Fire Rate this act"), lose(2)}))
            .choice("Quick Burst", "Take a short burst", cr(80) + ", +8% fire rate this act",
                    seq({gain(56), mul(Stat::FireRate, 1.08), txt("+8% Fire Rate this act")}))
            .choice("Miss Window", "Let it close", cr(60), gain(42));
        add(b);
    }
    {
        Builder b("crescendo_seed_investment", "SEED INVESTMENT", 0, C::GAMBLE,
                  "A small data structure sits with room to grow, its projection shown beside its cost. ARIA reads "
                  "both. 'The curve is real. So is the price of entry.'");
        // The big stake pays 80 credits for +15%, the small one earns 42 and still gives +8%. The
        // extra seven points of damage therefore cost 122 credits.
        b.only(A::CRESCENDO)
            .choice("Invest Heavy", "Buy a large stake", "-80 Cr, +15% dmg this act",
                    seq({pay(80), mul(Stat::Damage, 1.15), txt("+15% Damage this act")}))
            .choice("Modest Stake", "Buy a small stake", cr(60) + ", +8% dmg this act",
                    seq({gain(42), mul(Stat::Damage, 1.08), txt("+8% Damage this act")}))
            .choice("Cash Position", "Stay liquid", cr(100), gain(70));
        add(b);
    }
    {
        Builder b("cacophony_dice_roll", "LOADED DICE", 0, C::GAMBLE,
                  "A damaged randomizer offers another roll, and someone has made its odds adjustable. ARIA turns the "
                  "dial twice. 'I am not saying I did this. I am not saying I did not.'");
        // Loaded Roll averages 0.8 * 84 - 0.2 * 80 = 51.2 credits and one life lost, close to the
        // sure 49 of Roll Safe. Its losing side is a single fixed step, so one roll brings both
        // the lives and the credits down, with one text for the pair.
        b.only(A::CACOPHONY)
            .choice("Roll High", "Turn the odds up", "60%: " + cr(150) + " +3 Lives / 40%: -4 Lives",
                    chanceOf(0.6, seq({gain(105), heal(3)}), lose(4)))
            .choice("Roll Safe", "Roll the plain dice", cr(70), gain(49))
            .choice("Loaded Roll", "Weight the dice", "80%: " + cr(120) + " / 20%: -5 Lives, -80 Cr",
                    chanceOf(0.8, gain(84), fixed({lose(5), pay(80)}, "-5 Lives, -80 Credits")));
        add(b);
    }

    // Act 1.
    {
        Builder b("compile_cache", "COMPILE CACHE", 1, C::BLESSING,
                  "An optimization cache waits, ready to install, with a note taped to it: test before lunch. ARIA "
                  "reads the note twice. 'Good advice. Pick one target.'");
        // The first three choices give the same 1.1 to different stats, so the player picks a
        // direction and not a size. The Staccato choice beats the first outright, with 1.12 damage
        // and fire rate on top.
        b.choice("Optimize Damage", "Compile for damage", "+10% dmg this act",
                 seq({mul(Stat::Damage, 1.1), txt("+10% Damage this act")}))
            .choice("Optimize Range", "Compile for range", "+10% range this act",
                    seq({mul(Stat::Range, 1.1), txt("+10% Range this act")}))
            .choice("Optimize Speed", "Compile for speed", "+10% fire rate this act",
                    seq({mul(Stat::FireRate, 1.1), txt("+10% Fire Rate this act")}))
            .choice("Focus Compile", "Compile on the beat", "+12% dmg, +8% fire rate this act",
                    seq({mul(Stat::Damage, 1.12), mul(Stat::FireRate, 1.08), txt("+12% Damage, +8% Fire Rate this act")}),
                    A::STACCATO);
        add(b);
    }
    {
        Builder b("allied_firewall", "ALLIED FIREWALL", 1, C::BLESSING,
                  "A friendly firewall node offers its help with a greeting. ARIA goes quiet. 'I wrote that greeting "
                  "for visitors. It is still using it.'");
        // Share Intel shows its credits through cr(100) and grants 70. The other two choices give
        // max lives or a relic and carry no cost.
        b.choice("Install Firewall", "Let it guard the core", "+4 Max Lives", maxLives(4))
            .choice("Share Intel", "Trade maps with it", cr(100), gain(70))
            .choice("Copy Protocol", "Copy its protocol", "Random relic", relic(false));
        add(b);
    }
    {
        Builder b("bandwidth_surplus", "BANDWIDTH SURPLUS", 1, C::BLESSING,
                  "A block of reserved bandwidth sits idle; nobody renewed the reservation. ARIA claims it before the "
                  "grid notices. 'Finders keepers, within reason.'");
        // mulAll stands for damage, range and fire rate together, as its text says. Cooldown is
        // not named there and is changed through its own mul elsewhere.
        b.choice("Absorb", "Sell the bandwidth", cr(120), gain(84))
            .choice("Cache Overflow", "Buffer it for a Reprise", "+1 Reprise use",
                    seq({reprise(), txt("+1 Reprise Use this act")}))
            .choice("Distribute Load", "Spread it across the array", "+8% all stats this act",
                    seq({mulAll(1.08), txt("+8% Damage, Range, Fire Rate this act")}));
        add(b);
    }
    {
        Builder b("memory_leak", "MEMORY LEAK", 1, C::GAMBLE,
                  "Data escapes through a leak and pools across the lane. ARIA watches it spread. 'We can patch it, "
                  "or wade in and salvage what spilled.'");
        // The heal stands outside the roll, so Plug Leak restores four lives either way. Only the
        // 100 credits are at risk, at 30%, which averages 30 credits. The other 70% runs none.
        b.choice("Plug Leak", "Patch the leak", "+4 Lives, 30%: -100 Cr",
                 seq({heal(4), chanceOf(0.3, suffix(pay(100), " (leak sprayed you)"), none)}))
            .choice("Siphon Data", "Salvage the spill", "50%: " + cr(150) + " / 50%: -3 Lives",
                    chanceOf(0.5, gain(105), suffix(lose(3), " (data corrupted your systems)")))
            .choice("Ignore", "Walk past it", "-2 Lives", suffix(lose(2), " (leak spreads)"));
        add(b);
    }
    {
        Builder b("stack_trace", "STACK TRACE", 1, C::GAMBLE,
                  "A stack trace winds down through corrupted memory toward something buried at the bottom. ARIA "
                  "follows it a few frames. 'There is an artifact down there.'");
        // The relic and the lost lives are the two sides of one roll, so the player never gets
        // both. Trace and Strike has no roll and gives both its credits and its cost.
        b.choice("Follow Trace", "Follow it all the way", "50%: Rare relic / 50%: -4 Lives",
                 chanceOf(0.5, relic(true), suffix(lose(4), " (stack corrupted)")))
            .choice("Partial Trace", "Follow it partway", cr(80), gain(56))
            .choice("Trace and Strike", "Strike at the bottom frame", cr(120) + ", -3 Lives", seq({gain(84), lose(3)}),
                    A::STACCATO);
        add(b);
    }
    {
        Builder b("recursive_loop", "RECURSIVE LOOP", 1, C::GAMBLE,
                  "A loop grows the run's resources on every pass, with a little more strain each time round. ARIA "
                  "counts the cycles. 'Get off before it gets heavy.'");
        // Four cycles average 0.5 * 140 - 0.5 * 80 = 30 credits and two lives lost, well under the
        // sure 70 of two cycles. The suffix wraps only the payment, the last step, so the remark
        // lands at the end of the line.
        b.choice("Ride 2 Cycles", "Ride two passes", cr(100), gain(70))
            .choice("Ride 4 Cycles", "Ride four passes", "50%: " + cr(200) + " / 50%: -4 Lives, -80 Cr",
                    chanceOf(0.5, gain(140), seq({lose(4), suffix(pay(80), " (stack overflow!)")})))
            .choice("Exit Safely", "Step off now", cr(40), gain(28))
            .choice("Recursive Scaling", "Let it grow the guns", "+12% dmg this act, -2 Lives",
                    seq({mul(Stat::Damage, 1.12), txt("+12% Damage this act"), lose(2)}), A::CRESCENDO);
        add(b);
    }
    {
        Builder b("null_pointer", "NULL POINTER", 1, C::GAMBLE,
                  "A reference points into unallocated memory, and something there might answer. ARIA hesitates. "
                  "'Reading it is usually a crash. Usually.'");
        // Quick Grab averages 0.7 * 91 = 63.7 credits against a sure 56, with three lives at risk
        // for the difference. Dereference takes its two lives before it grants the relic.
        b.choice("Collect Safely", "Read around it", cr(80), gain(56))
            .choice("Quick Grab", "Snatch and pull back", "70%: " + cr(130) + " / 30%: -3 Lives",
                    chanceOf(0.7, gain(91), suffix(lose(3), " (segfault!)")))
            .choice("Dereference", "Follow the pointer", "Random relic, -2 Lives", seq({lose(2), relic(false)}));
        add(b);
    }
    {
        Builder b("firewall_zizidu", "FIREWALL ZIZIDU", 1, C::TRAP,
                  "A sector firewall slams shut behind the run. ARIA tries every route she knows. 'All of them cost "
                  "something. Pick the one we can afford.'");
        // The archetype choice is the better version of the first: Blitz Through costs three lives
        // for +15%, Brute Force four for +10%.
        b.choice("Brute Force", "Break through it", "-4 Lives, +10% dmg this act",
                 seq({lose(4), mul(Stat::Damage, 1.1), txt("+10% Damage this act")}))
            .choice("Negotiate", "Pay the gatekeeper", "-100 Credits", pay(100))
            .choice("Evade", "Slip around the edge", "-2 Lives, -60 Credits", seq({lose(2), pay(60)}))
            .choice("Blitz Through", "Charge it at full speed", "-3 Lives, +15% dmg this act",
                    seq({lose(3), mul(Stat::Damage, 1.15), txt("+15% Damage this act")}), A::OVERTURE);
        add(b);
    }
    {
        Builder b("kernel_panic", "KERNEL PANIC", 1, C::TRAP,
                  "The local kernel crashes and drags part of the run's systems down with it. ARIA starts recovery. "
                  "'Every path back loses something. I am sorry.'");
        // A factor of 0.95 is a penalty here, so Absorb Instability costs lives and fire rate
        // together. Overture turns it around: the same two lives buy a factor of 1.1.
        b.choice("Reboot", "Restart cold", "-3 Lives", lose(3))
            .choice("Patch", "Buy a hotfix", "-120 Credits", pay(120))
            .choice("Absorb Instability", "Run on unstable", "-2 Lives, -5% fire rate this act",
                    seq({lose(2), mul(Stat::FireRate, 0.95), txt("-5% Fire Rate this act")}))
            .choice("Weaponize Chaos", "Point the crash outward", "-2 Lives, +10% fire rate this act",
                    seq({lose(2), mul(Stat::FireRate, 1.1), txt("+10% Fire Rate this act")}), A::OVERTURE);
        add(b);
    }
    {
        Builder b("deadlock", "DEADLOCK", 1, C::TRAP,
                  "Two processes each wait for the other's resources, and neither moves. ARIA sighs. 'Shuttle "
                  "scheduling did this to me once. Someone has to give way.'");
        // Starve Resources uses one fixed text for both of its steps. The amounts in that text are
        // typed by hand and must be changed along with pay(100) and heal(2).
        b.choice("Force Kill", "Kill one of them", "-3 Lives, " + cr(60), seq({lose(3), gain(42)}))
            .choice("Starve Resources", "Buy them both off", "-100 Cr, +2 Lives", fixed({pay(100), heal(2)}, "-100 Credits, +2 Lives"))
            .choice("Timeout", "Wait it out", "-4 Lives", lose(4))
            .choice("Freeze Both", "Freeze them in place", "-2 Lives, +10% range this act",
                    seq({lose(2), mul(Stat::Range, 1.1), txt("+10% Range this act")}), A::ADAGIO);
        add(b);
    }

    // Act 2.
    {
        Builder b("ancient_protocol", "ANCIENT PROTOCOL", 2, C::BLESSING,
                  "An early protocol, simple enough to read without a translator, floats in the stream. ARIA knows "
                  "the annotation in its margin. 'That was mine.'");
        // The Reprise text sits right after the reprise step and before the credits, so the result
        // lists the gains in the order of the preview.
        b.choice("Execute", "Run it once", "+1 Reprise, " + cr(60), seq({reprise(), txt("+1 Reprise Use"), gain(42)}))
            .choice("Archive", "Keep it intact", "Random rare relic", relic(true))
            .choice("Transcribe", "Rewrite it for the guns", "+12% dmg this act",
                    seq({mul(Stat::Damage, 1.12), txt("+12% Damage this act")}));
        add(b);
    }
    {
        Builder b("quantum_cache", "QUANTUM CACHE", 2, C::BLESSING,
                  "A cache reports several possible contents at once and settles only when opened. ARIA reads all of "
                  "them. 'Each one is real until we look.'");
        // Observe rolls between two gains, so the roll decides what the player gets and not
        // whether there is a gain. In Collapse the five lives are still lost; silent wraps that
        // step so that the relic is what the result reports.
        b.choice("Observe", "Open it and look", cr(150) + " or +5 Lives (random)", chanceOf(0.5, gain(105), heal(5)))
            .choice("Entangle", "Link it to the array", "+10% all stats this act",
                    seq({mulAll(1.1), txt("+10% Damage, Range, Fire Rate this act")}))
            .choice("Collapse", "Force one outcome", "Legendary relic, -5 Lives", seq({silent(lose(5)), legendary()}));
        add(b);
    }
    {
        Builder b("buffer_overflow", "BUFFER OVERFLOW", 2, C::GAMBLE,
                  "A buffer spills its data across the local grid, and useful fragments glint in the mess. ARIA wades "
                  "in. 'Careful. Some of this is still moving.'");
        // The two gambles have different shapes. Let Cascade wins 140 credits and a Reprise half
        // the time, or costs six lives. Ride Chaos wins a legendary relic at 70%, and its losing
        // side runs two steps, lives and then credits.
        b.choice("Controlled", "Drain it slowly", cr(120) + ", -2 Lives", seq({gain(84), lose(2)}))
            .choice("Targeted", "Pull one fragment out", "Random relic", relic(false))
            .choice("Let Cascade", "Let it all pour out", "50%: " + cr(200) + " +1 Reprise / 50%: -6 Lives",
                    chanceOf(0.5, seq({gain(140), reprise(), txt("+1 Reprise Use")}),
                             suffix(lose(6), " (cascade failure!)")))
            .choice("Ride Chaos", "Surf the spill", "70%: Legendary / 30%: -5 Lives, -100 Cr",
                    chanceOf(0.7, legendary(), seq({lose(5), suffix(pay(100), " (chaos backfired)")})), A::CACOPHONY);
        add(b);
    }
    {
        Builder b("fork_bomb", "FORK BOMB", 2, C::GAMBLE,
                  "A process copies itself faster than the grid can contain it. ARIA watches the count double. 'There "
                  "is profit in this until there is not.'");
        // Waiting averages 0.5 * 140 = 70 credits, the same as Siphon Early pays for sure, but it
        // puts five lives at risk. For the same three lives, Compound Growth pays 35 credits more
        // than Detonate.
        b.choice("Siphon Early", "Take a little now", cr(100), gain(70))
            .choice("Wait and Siphon", "Let it grow first", "50%: " + cr(200) + " / 50%: -5 Lives",
                    chanceOf(0.5, gain(140), suffix(lose(5), " (bomb overwhelmed your defenses)")))
            .choice("Detonate", "Blow it up and sell the debris", cr(150) + ", -3 Lives", seq({gain(105), lose(3)}))
            .choice("Compound Growth", "Ride the doubling", cr(200) + ", -3 Lives", seq({gain(140), lose(3)}),
                    A::CRESCENDO);
        add(b);
    }
    {
        Builder b("race_condition", "RACE CONDITION", 2, C::GAMBLE,
                  "Two data threads race for one resource and neither will take turns. ARIA picks a favourite. 'One of "
                  "them will win. One of them will crash.'");
        // In both bets the reward comes before the roll and is kept whatever happens. The crash is
        // a separate 40% risk, about 1.2 lives on average for thread A and 0.8 for thread B.
        b.choice("Back Thread A", "Bet on the first thread", cr(120) + ", 40%: -3 Lives",
                 seq({gain(84), chanceOf(0.4, suffix(lose(3), " (thread A crashed)"), none)}))
            .choice("Back Thread B", "Bet on the second thread", "Random relic, 40%: -2 Lives",
                    seq({relic(false), chanceOf(0.4, suffix(lose(2), " (thread B crashed)"), none)}))
            .choice("Let Race", "Let them sort it out", cr(60), gain(42));
        add(b);
    }
    {
        Builder b("zero_day", "ZERO DAY", 2, C::GAMBLE,
                  "An unpatched gap in the grid's defences lies open, and the grid may notice at any moment. ARIA "
                  "moves fast. 'Decide now. It will not stay open.'");
        // Sell Intel uses a factor below one on damage, which is a cost here: -10% for the act in
        // return for 140 credits. Precision Strike gives the same kind of relic as Deep Exploit,
        // with a damage boost in place of the three lives.
        b.choice("Quick Exploit", "Take what is in reach", cr(150), gain(105))
            .choice("Deep Exploit", "Go deep", "Rare relic, -3 Lives", seq({lose(3), relic(true)}))
            .choice("Sell Intel", "Sell the gap to a broker", "-10% dmg this act, " + cr(200),
                    seq({mul(Stat::Damage, 0.9), txt("-10% Damage this act"), gain(140)}))
            .choice("Precision Strike", "Strike through the gap",
                    "Rare relic, +10% dmg this act",
                    seq({mul(Stat::Damage, 1.1), txt("+10% Damage this act"), relic(true)}), A::CRESCENDO);
        add(b);
    }
    {
        Builder b("segfault", "SEGFAULT", 2, C::GAMBLE,
                  "A fault tears the local address space open, and data glints beyond the damaged boundary. ARIA "
                  "measures the gap. 'It may widen if we step in.'");
        // Step Through averages 70 credits, just what Peer Carefully pays without risk, so the
        // gamble is about reaching 140 and not about a better average.
        b.choice("Step Through", "Step into the fault", "50%: " + cr(200) + " / 50%: -5 Lives",
                 chanceOf(0.5, gain(140), suffix(lose(5), " (fault expanded)")))
            .choice("Peer Carefully", "Reach in carefully", cr(100), gain(70))
            .choice("Slam Shut", "Seal the fault", "-2 Lives, " + cr(80), seq({lose(2), gain(56)}))
            .choice("Ride Fault", "Ride the fault line", "+1 Reprise, -3 Lives",
                    seq({reprise(), txt("+1 Reprise Use"), lose(3)}), A::CACOPHONY);
        add(b);
    }
    {
        Builder b("malware_injection", "MALWARE INJECTION", 2, C::TRAP,
                  "Injected code spreads through the stream faster than ARIA can map it. 'Every way of removing this "
                  "costs us something. Pick the cheapest wound.'");
        // Adapt and Cold Quarantine both cost three lives. The first adds a damage factor of 0.92,
        // shown as -8%, while the Adagio choice adds range instead.
        b.choice("Purge", "Purge the system", "-5 Lives", suffix(lose(5), " (system purged)"))
            .choice("Quarantine", "Pay for quarantine", "-150 Credits", suffix(pay(150), " (malware quarantined)"))
            .choice("Adapt", "Live with it", "-3 Lives, -8% dmg this act",
                    seq({lose(3), mul(Stat::Damage, 0.92), txt("-8% Damage this act")}))
            .choice("Cold Quarantine", "Freeze it out", "-3 Lives, +10% range this act",
                    seq({lose(3), mul(Stat::Range, 1.1), txt("+10% Range this act")}), A::ADAGIO);
        add(b);
    }
    {
        Builder b("cascade_failure", "CASCADE FAILURE", 2, C::TRAP,
                  "Systems fail one after another across the grid, each failure tripping the next. ARIA reroutes what "
                  "she can. 'We will not get out of this whole.'");
        // The first choice reports both costs in one fixed text. The other two let each step
        // report itself, and only the fire rate boost needs its own txt.
        b.choice("Emergency Shutdown", "Shut everything down", "-120 Cr, -2 Lives", fixed({pay(120), lose(2)}, "-120 Credits, -2 Lives"))
            .choice("Controlled Burn", "Burn out the weak links", "-5 Lives, " + cr(80), seq({lose(5), gain(56)}))
            .choice("Reroute", "Reroute through the guns", "-4 Lives, +8% fire rate this act",
                    seq({lose(4), mul(Stat::FireRate, 1.08), txt("+8% Fire Rate this act")}));
        add(b);
    }
    {
        Builder b("overture_killchain", "KILL CHAIN", 2, C::BLESSING,
                  "A chain of linked vulnerabilities runs through the enemy grid. ARIA highlights the first link. "
                  "'Start here. Everything after falls in order.'");
        // One txt covers the damage boost and the Reprise together, so it comes after both steps.
        // If either is changed or dropped, this shared text has to follow.
        b.only(A::OVERTURE)
            .choice("Chain Lightning", "Hit the whole chain", "+15% dmg this act, +1 Reprise",
                    seq({mul(Stat::Damage, 1.15), reprise(), txt("+15% Damage this act, +1 Reprise Use")}))
            .choice("Sustained Fire", "Hit it link by link", "+12% fire rate, +10% dmg this act",
                    seq({mul(Stat::FireRate, 1.12), mul(Stat::Damage, 1.1), txt("+12% Fire Rate, +10% Damage this act")}))
            .choice("Cash Out", "Sell the map", cr(180), gain(126));
        add(b);
    }
    {
        Builder b("adagio_stasis_well", "STASIS WELL", 2, C::BLESSING,
                  "A pocket of slowed time sits beside the lane, quiet as held breath. ARIA steps into its edge. "
                  "'There is room in here to mend things.'");
        // The 0.8 is the strongest cooldown factor in these events, twice the cut that 0.9 gives
        // elsewhere.
        b.only(A::ADAGIO)
            .choice("Enter Stasis", "Rest inside the well", "+8 Lives", heal(8))
            .choice("Time Dilation", "Borrow its slow time", "-20% ARIA cooldowns this act",
                    seq({mul(Stat::Cooldown, 0.8), txt("-20% ARIA Cooldowns this act")}))
            .choice("Harvest Crystals", "Take its crystals", "Rare relic", relic(true));
        add(b);
    }
    {
        Builder b("staccato_double_tap", "DOUBLE TAP", 2, C::BLESSING,
                  "A timing glitch slips extra shots between the beats of the firing sequence. ARIA counts them. "
                  "'Two where there should be one. I can keep that.'");
        // Burst Protocol mixes directions: above one raises damage, below one shortens cooldowns,
        // and both are good for the player. The single txt after them describes both.
        b.only(A::STACCATO)
            .choice("Double Strike", "Keep the extra shot", "+15% fire rate this act, +1 Reprise",
                    seq({mul(Stat::FireRate, 1.15), reprise(), txt("+15% Fire Rate this act, +1 Reprise Use")}))
            .choice("Burst Protocol", "Fold it into a burst", "+12% dmg, -10% ARIA CD this act",
                    seq({mul(Stat::Damage, 1.12), mul(Stat::Cooldown, 0.9),
                         txt("+12% Damage, -10% ARIA Cooldowns this act")}))
            .choice("Sell Technique", "Sell the timing", cr(180), gain(126));
        add(b);
    }
    {
        Builder b("crescendo_harmonic_stack", "HARMONIC STACK", 2, C::BLESSING,
                  "Harmonics meet at a relay and strengthen one another, each layer louder than the last. ARIA leans "
                  "into the sound. 'It keeps building. Let it.'");
        // Full Stack gives 1.15 damage and 1.1 range, Balanced Stack 1.1 on three stats. The
        // choice is five points of damage against ten of fire rate.
        b.only(A::CRESCENDO)
            .choice("Full Stack", "Stack every harmonic", "+15% dmg, +10% range this act",
                    seq({mul(Stat::Damage, 1.15), mul(Stat::Range, 1.1), txt("+15% Damage, +10% Range this act")}))
            .choice("Balanced Stack", "Stack them evenly", "+10% all stats this act",
                    seq({mulAll(1.1), txt("+10% Damage, Range, Fire Rate this act")}))
            .choice("Liquidate", "Sell the relay", cr(200), gain(140));
        add(b);
    }
    {
        Builder b("cacophony_entropy_well", "ENTROPY WELL", 2, C::GAMBLE,
                  "Unstable data churns at the grid's edge; something valuable surfaces and sinks again in the noise. "
                  "ARIA grins. 'I want to put my hand in it.'");
        // All three winning steps of Drink Deep sit inside one seq, so a single roll gives the
        // Reprise and the credits together or takes six lives.
        b.only(A::CACOPHONY)
            .choice("Drink Deep", "Plunge in", "50%: +1 Reprise, " + cr(150) + " / 50%: -6 Lives",
                    chanceOf(0.5, seq({reprise(), txt("+1 Reprise Use"), gain(105)}),
                             suffix(lose(6), " (entropy overwhelmed you)")))
            .choice("Sip Carefully", "Skim the surface", "Random relic", relic(false))
            .choice("Chaos Dip", "Dip the guns in", "+12% dmg this act, -3 Lives",
                    seq({mul(Stat::Damage, 1.12), txt("+12% Damage this act"), lose(3)}));
        add(b);
    }

    // Act 3.
    {
        Builder b("core_access", "CORE ACCESS", 3, C::BLESSING,
                  "The reconstruction opens its central systems to the run. ARIA checks the permissions twice. "
                  "'They are real. Take what we need before that changes.'");
        // The largest sure credit gains in these events are 140, as here, and this one adds a
        // Reprise at no cost. A bigger sum appears only behind a roll.
        b.choice("Full Access", "Take the whole vault", cr(200) + ", +1 Reprise",
                 seq({gain(140), reprise(), txt("+1 Reprise Use")}))
            .choice("Root Privileges", "Take control of the guns", "+15% dmg this act",
                    seq({mul(Stat::Damage, 1.15), txt("+15% Damage this act")}))
            .choice("System Restore", "Restore the core", "+8 Lives", heal(8));
        add(b);
    }
    {
        Builder b("black_ice", "BLACK ICE", 3, C::GAMBLE,
                  "Black ICE blocks the route, coiled around a store of exceptional equipment. ARIA keeps well back. "
                  "'It bites. What it guards is worth the bite.'");
        // Two choices use their own functions. The 40% and cr(150) shown here belong to the roll
        // and the 105 credits inside crackIce, so they must be changed in both places. Sacrifice
        // Relic stays open to a run without relics, which then gets credits.
        b.choice("Crack ICE", "Break through it", "40%: Legendary + " + cr(150) + " / 60%: -7 Lives", crackIce())
            .choice("Bypass", "Go around it", cr(100), gain(70))
            .choice("Sacrifice Relic", "Feed it a relic", "Remove random relic, gain Legendary", sacrificeRelic());
        add(b);
    }
    {
        Builder b("final_gambit", "FINAL GAMBIT", 3, C::GAMBLE,
                  "One more opportunity waits before the end, the reward laid out beside the resources at risk. ARIA "
                  "says nothing for once. The choice is plainly yours.");
        // All In averages 0.5 * 210 - 0.5 * 100 = 55 credits and four lives lost, plus the Reprise
        // half the time. Let it Ride averages 98 credits and 1.5 lives lost, against a sure 84
        // from Conservative.
        b.choice("All In", "Stake everything", "50%: " + cr(300) + " +1 Reprise / 50%: -8 Lives, -100 Cr",
                 chanceOf(0.5, seq({gain(210), reprise(), txt("+1 Reprise Use")}),
                          seq({lose(8), suffix(pay(100), " (gambit failed)")})))
            .choice("Conservative", "Take the safe share", cr(120), gain(84))
            .choice("Let it Ride", "Let the winnings ride", "70%: " + cr(200) + " / 30%: -5 Lives",
                    chanceOf(0.7, gain(140), lose(5)));
        add(b);
    }
    {
        Builder b("encryption_lock", "ENCRYPTION LOCK", 3, C::GAMBLE,
                  "An encrypted vault holds data gathered over a very long time. ARIA maps the locks. 'Every way in "
                  "has a price. None of them is free.'");
        // In Side Channel the payment runs before the relic although the preview names the relic
        // first. Key Exchange likewise takes its lives before it grants the rare relic.
        b.choice("Brute Decrypt", "Force the lock", "-4 Lives, " + cr(200), seq({lose(4), gain(140)}))
            .choice("Side Channel", "Buy a side channel", "Random relic, -120 Cr", seq({pay(120), relic(false)}))
            .choice("Key Exchange", "Trade for the key", "-5 Lives, Rare relic", seq({lose(5), relic(true)}));
        add(b);
    }
    {
        Builder b("hostile_subnet", "HOSTILE SUBNET", 3, C::TRAP,
                  "The subnet flags the run's signal as hostile and closes in. ARIA plots the exits. 'Getting out of "
                  "here will hurt. Choose how.'");
        // The three exits trade lives against credits: six lives with 84 credits gained, no lives
        // for 180 paid, or four lives and 80 paid.
        b.choice("Fight Through", "Fight your way out", "-6 Lives, " + cr(120), seq({lose(6), gain(84)}))
            .choice("Pay Passage", "Buy safe passage", "-180 Credits", pay(180))
            .choice("Sneak", "Slip out quietly", "-4 Lives, -80 Credits", seq({lose(4), pay(80)}));
        add(b);
    }
    {
        Builder b("core_zizidu", "CORE ZIZIDU", 3, C::TRAP,
                  "Containment fails around the grid's core, and the blast front rolls outward. ARIA is already "
                  "running. 'Clear the radius. Everything else can wait.'");
        // Contain and Evacuate differ by one life and 20 credits. Redirect spares the credits but
        // takes seven lives, and only it gives something back.
        b.choice("Contain", "Hold the blast in", "-5 Lives, -100 Credits", seq({lose(5), pay(100)}))
            .choice("Redirect", "Turn the blast on them", "-7 Lives, +10% dmg this act",
                    seq({lose(7), mul(Stat::Damage, 1.1), txt("+10% Damage this act")}))
            .choice("Evacuate", "Run for it", "-4 Lives, -120 Credits", seq({lose(4), pay(120)}));
        add(b);
    }
    {
        Builder b("checksum_failure", "CHECKSUM FAILURE", 3, C::TRAP,
                  "A checksum fails and part of the system locks itself out until something is given up. ARIA runs "
                  "the numbers. 'It wants a sacrifice. It is quite firm.'");
        // The cr(100) shown for the second choice matches the 70 credits inside sacrificeSkill,
        // which are paid even when the run has no skill to give up.
        b.choice("Rebuild Module", "Rebuild from scratch", "-150 Credits", pay(150))
            .choice("Sacrifice Component", "Give up a skill", "Remove random skill, " + cr(100), sacrificeSkill())
            .choice("System Restore", "Restore at the core's cost", "-6 Lives", lose(6));
        add(b);
    }
    {
        Builder b("critical_exception", "CRITICAL EXCEPTION", 3, C::TRAP,
                  "An exception drives the system to the edge of a crash. ARIA holds it there. 'No recovery leaves "
                  "everything standing. Tell me what to let go.'");
        // Hard Reset has the largest mulAll factor in these events, 1.15, and takes seven lives
        // before applying it. Stack Unwind keeps its two costs under one fixed text.
        b.choice("Exception Handler", "Catch it", "-5 Lives, " + cr(80), seq({lose(5), gain(56)}))
            .choice("Stack Unwind", "Unwind the stack", "-120 Cr, -3 Lives", fixed({pay(120), lose(3)}, "-120 Credits, -3 Lives"))
            .choice("Hard Reset", "Reset everything", "-7 Lives, +15% all stats this act",
                    seq({lose(7), mulAll(1.15), txt("+15% Damage, Range, Fire Rate this act")}));
        add(b);
    }
}

}  // namespace hw::rogue::events
