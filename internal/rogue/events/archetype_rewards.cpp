// The archetype reward events: three per archetype, met only in its runs,
// offering its two event relics, its favourite modifiers and a plain option.

#include "internal/rogue/events/catalogue.hpp"
#include "internal/rogue/events/helpers.hpp"

namespace hw::rogue::events {
namespace {

using namespace table;

// Applies the factor and hands back the caller's wording. The text is not worked out from f, so
// the two must change together: 1.1 goes with "+10%".
std::string mod(R& r, Stat s, double f, std::string text) {
    multiply(r, s, f);
    return text;
}

// A card loop with a modifier applied first and named after the loop.
auto loopWith(Stat s, double f, int64_t n, std::string text) {
    // Everything is captured by copy because the handler is kept with the choice and runs after
    // loopWith has returned; references to the parameters would dangle.
    return [=](R& r, G& g) {
        multiply(r, s, f);
        // The modifier is already in place and is kept however the loop ends; its text merely
        // follows the loop's report.
        return eventCombine({eventEscalatingCardLoop(r, g, n), text});
    };
}

}  // namespace

// Registers fifteen events, three per archetype, with Builder's third argument running 0, 1, 2.
// Numbers 0 and 2 each offer an event relic and at least one choice that costs nothing. Number 1
// is a TRAP with no free way out: one choice runs the escalating card loop, one pays core life for
// a gain, and one just spends credits. Each handler changes the run and returns the text of what
// happened. The figures in the descriptions are typed separately from those in the handlers, so a
// change to one needs the other.
void registerArchetypeRewardEvents(EventRegistry& reg) {
    // OVERTURE
    reg.Register(
        Builder("overture_scar_battery", "SCAR BATTERY", 0, C::GAMBLE,
                "A scorched battery still holds a charge from an old assault test. ARIA recognizes the weld. 'I "
                "built this to keep firing. The power is still in there.'")
            .only(A::OVERTURE)
            .choice("Prime Fuse", "Feed the scar a card, or core life if there is none.", "Event relic, card/life cost",
                    [](R& r, G& g) {
                        // The cost is settled in its own statement before the relic is granted.
                        // The flag is true just where the choice text takes the best card, and
                        // those calls pass 5; the choices that take an ordinary card pass false
                        // with 3 or 4.
                        std::string cost = eventCardOrLifeCost(r, g, 3, false);
                        return eventCombine({cost, eventGrantRelic(r, g, "event_overture_last_word")});
                    })
            .choice("Hot Route", "Run the charge hot through the lanes, at a cost to the core.",
                    "+12% dmg, +6% fire rate, -2 lives",
                    [](R& r, G&) {
                        // Factors are 1 plus the percentage: 1.12 is the +12% and 1.06 the +6% in
                        // the report below.
                        multiply(r, Stat::Damage, 1.12);
                        multiply(r, Stat::FireRate, 1.06);
                        return eventCombine({"+12% Damage this act", "+6% Fire Rate this act", eventLoseLives(r, 2)});
                    })
            .choice("Sell Shrapnel", "Sell the casing for scrap.", creditDesc(90), [](R& r, G&) { return creditGain(r, 63); })
            .build());

    // The loop is run with 4 and gives +10% damage, holding it open trades 4 lives for +15%, and
    // cutting the signal spends 90 credits for no gain.
    reg.Register(Builder("overture_zizidu_loop", "ZIZIDU LOOP", 1, C::TRAP,
                         "A simulation replays the assault that levelled its own shelters. ARIA starts the old "
                         "commands, then stops. 'There is another way through this. It costs something.'")
                     .only(A::OVERTURE)
                     .choice("Break With Memory", "Break the loop; each cycle it resists takes life.",
                             "Escalating life, lose card, +10% dmg this act",
                             loopWith(Stat::Damage, 1.1, 4, "+10% Damage this act"))
                     .choice("Pay Strain", "Hold the loop open with the core's own shielding.",
                             "-4 lives, +15% dmg this act",
                             [](R& r, G&) {
                                 multiply(r, Stat::Damage, 1.15);
                                 return eventCombine({eventLoseLives(r, 4), "+15% Damage this act"});
                             })
                     .choice("Cut Signal", "Pay to cut the replay off.", "-90 Credits",
                             [](R& r, G&) { return eventSpendCredits(r, 90); })
                     .build());

    reg.Register(
        Builder("overture_war_drum_blackbox", "WAR DRUM BLACKBOX", 2, C::GAMBLE,
                "The assault shell's recorder still beats out a firing order for a target long gone. ARIA listens. "
                "'It never learned to stop. It could still drive the guns.'")
            .only(A::OVERTURE)
            .choice("Install Drum", "Wire it in; it takes your best card and core life.", "Event relic, high cost",
                    [](R& r, G& g) {
                        std::string cost = eventCardOrLifeCost(r, g, 5, true);
                        // Charged on top of the line above, which may itself fall on core life
                        // when there is no card to take.
                        std::string lives = eventLoseLives(r, 3);
                        return eventCombine({cost, lives, eventGrantRelic(r, g, "event_overture_war_drum")});
                    })
            .choice("Burn Deck Slot", "Let the drum burn a card for tempo.", "Lose card, +20% dmg/rate",
                    [](R& r, G& g) {
                        multiply(r, Stat::Damage, 1.2);
                        multiply(r, Stat::FireRate, 1.2);
                        // Both boosts are in before the cost is settled and do not depend on it,
                        // so the +20% holds even if life is paid in place of a card.
                        return eventCombine({eventCardOrLifeCost(r, g, 4, false), "+20% Damage and Fire Rate this act"});
                    })
            .choice("Scrap Case", "Sell the recorder's case.", creditDesc(160), [](R& r, G&) { return creditGain(r, 112); })
            .build());

    // ADAGIO
    reg.Register(
        Builder("adagio_still_water_archive", "STILL WATER ARCHIVE", 0, C::BLESSING,
                "A quiet archive lies beneath the lane noise. ARIA reads an old lunch-schedule complaint before she "
                "looks at the hardware. 'Someone cared about this place.'")
            .only(A::ADAGIO)
            .choice("Catalog Ledger", "Keep the archive's ledger; it asks nothing back.", "Event relic",
                    [](R& r, G& g) { return eventGrantRelic(r, g, "event_adagio_stillness_ledger"); })
            .choice("Map Currents", "Copy the archive's current maps into a card.", "Rare+ card",
                    [](R& r, G& g) { return eventGrantCard(r, g, true); })
            .choice("Seal Zizidu", "Seal the archive and let it shield the core.", "+4 max lives",
                    [](R& r, G&) {
                        // Raises max lives, where healLives in the glacier event gives lives back.
                        // The report is wrapped in std::string so that the handler returns a
                        // string and not a pointer to the literal.
                        gainMaxLives(r, 4);
                        return std::string("+4 Max Lives");
                    })
            .build());

    // The loop buys range here, 1.18 for +18%. Of the other two ways out, one trades 3 lives for a
    // reprise use and the other spends 80 credits for nothing in return.
    reg.Register(
        Builder("adagio_frost_recursion", "FROST RECURSION", 1, C::TRAP,
                "Stasis spreads across ARIA's diagnostic panel. She halts it at the edge of a file she never "
                "finished. 'Letting it complete would cost us. So would stopping it.'")
            .only(A::ADAGIO)
            .choice("Let It Finish", "Let the frost finish; each cycle costs life.",
                    "Escalating life, lose card, +18% range this act",
                    loopWith(Stat::Range, 1.18, 4, "+18% Range this act"))
            .choice("Pay Strain", "Hold the frost back with core shielding.", "-3 lives, +1 reprise",
                    [](R& r, G&) {
                        // Added to, not set, so an extra reprise gained from an earlier event is
                        // kept.
                        r.EventMods.ExtraReprise += 1;
                        return eventCombine({eventLoseLives(r, 3), "+1 Reprise Use this act"});
                    })
            .choice("Break Ice", "Pay to break the stasis.", "-80 Credits", [](R& r, G&) { return eventSpendCredits(r, 80); })
            .build());

    reg.Register(
        Builder("adagio_glacier_core", "GLACIER CORE", 2, C::GAMBLE,
                "An older ADAGIO reconstruction has frozen every exit shut. ARIA studies the ice. 'It protected "
                "everything here by stopping it. Taking the core will cost us.'")
            .only(A::ADAGIO)
            .choice("Install Core", "Take the core; it claims a card and core life.", "Event relic, card/life cost",
                    [](R& r, G& g) {
                        std::string cost = eventCardOrLifeCost(r, g, 4, false);
                        std::string lives = eventLoseLives(r, 2);
                        return eventCombine({cost, lives, eventGrantRelic(r, g, "event_adagio_glacier_core")});
                    })
            .choice("Preserve Sample", "Keep a sample, chipping the core as you do.", "Rare+ card, -1 life",
                    [](R& r, G& g) {
                        // The card is granted before the life is taken, so the report reads in the
                        // order of the choice text, "Rare+ card, -1 life".
                        std::string card = eventGrantCard(r, g, true);
                        return eventCombine({card, eventLoseLives(r, 1)});
                    })
            .choice("Melt Coolant", "Melt the ice into the core's coolant.", "+5 lives",
                    [](R& r, G&) { return healLives(r, 5); })
            .build());

    // STACCATO
    reg.Register(
        Builder("staccato_perfect_frame", "PERFECT FRAME", 0, C::GAMBLE,
                "A test lines up one clean shot. ARIA keeps count and saves the frame beside the earlier attempts. "
                "'I keep all of them. The misses too.'")
            .only(A::STACCATO)
            .choice("Take Frame", "Cut the frame free; the edge draws core life.", "Event relic, -2 lives",
                    [](R& r, G& g) {
                        // A fixed toll with no card involved, so the relic costs the same 2 lives
                        // whatever the deck holds.
                        std::string lives = eventLoseLives(r, 2);
                        return eventCombine({lives, eventGrantRelic(r, g, "event_staccato_perfect_frame")});
                    })
            .choice("Count Safe", "Keep the count steady this act.", "+10% fire rate this act",
                    [](R& r, G&) { return mod(r, Stat::FireRate, 1.1, "+10% Fire Rate this act"); })
            .choice("Pocket Shards", "Pocket the frame's shards.", creditDesc(85), [](R& r, G&) { return creditGain(r, 59); })
            .build());

    // The loop's reward is fire rate, 1.15 for +15%, on the same count of 4 as the other two
    // events that go through loopWith.
    reg.Register(
        Builder("staccato_missed_beat", "MISSED BEAT", 1, C::TRAP,
                "A skipped beat repeats in the run log, again and again. ARIA wants to know why it came late. "
                "'Recovering it will cost. So will skipping it.'")
            .only(A::STACCATO)
            .choice("Recover On One", "Catch the beat; each cycle it slips costs life.",
                    "Escalating life, lose card, +15% fire rate this act",
                    loopWith(Stat::FireRate, 1.15, 4, "+15% Fire Rate this act"))
            .choice("Skip Measure", "Skip ahead at the core's expense.", "-3 lives, rare+ card",
                    [](R& r, G& g) {
                        std::string lives = eventLoseLives(r, 3);
                        return eventCombine({lives, eventGrantCard(r, g, true)});
                    })
            .choice("Mute Channel", "Pay to mute the log.", "-80 Credits", [](R& r, G&) { return eventSpendCredits(r, 80); })
            .build());

    reg.Register(
        Builder("staccato_zero_latency", "ZERO LATENCY", 2, C::GAMBLE,
                "A metronome predicts every tick before it lands. Tested on a music lesson, it lost the children "
                "when they stopped to argue. ARIA weighs it anyway.")
            .only(A::STACCATO)
            .choice("Sync Metronome", "Sync it; it takes your best card and core life.", "Event relic, high cost",
                    [](R& r, G& g) {
                        std::string cost = eventCardOrLifeCost(r, g, 5, true);
                        std::string lives = eventLoseLives(r, 2);
                        return eventCombine({cost, lives, eventGrantRelic(r, g, "event_staccato_metronome")});
                    })
            .choice("Tap Twice", "Tap it twice and see which beat answers.", "50% rare+ card / 50% -4 lives",
                    [](R& r, G& g) {
                        // One roll picks one outcome, and the early return keeps them apart: a
                        // roll that wins the card does not cost the 4 lives. The true asks for a
                        // rare+ card, as in each choice that promises one.
                        if (chance(g, 0.5)) return eventGrantCard(r, g, true);
                        return eventLoseLives(r, 4);
                    })
            .choice("Sell Timing", "Sell its timing tables.", creditDesc(160), [](R& r, G&) { return creditGain(r, 112); })
            .build());

    // CRESCENDO
    reg.Register(
        Builder("crescendo_compound_seed", "COMPOUND SEED", 0, C::GAMBLE,
                "A small growth routine turns up beside an old planter log. ARIA reads its request. 'It needs "
                "credits to keep going, and it will pay them back with interest.'")
            .only(A::CRESCENDO)
            .choice("Buy Seed", "Pay for the seed; short of credits, the core pays.", "Event relic, credit/life cost",
                    [](R& r, G& g) {
                        // Must be read before the credits are spent. With 120 credits this is
                        // false, the spend leaves 30, and no life is lost; tested afterwards, 30 <
                        // 90 would charge 2 lives to a player who had paid in full. Exactly 90
                        // counts as enough, and 50 makes it true, so the core pays as well.
                        bool shortOf = r.Currency < 90;
                        std::string paid = eventSpendCredits(r, 90);
                        // The conditional runs just the arm it picks, so eventLoseLives is not
                        // called when the credits sufficed.
                        std::string lives = shortOf ? eventLoseLives(r, 2) : std::string();
                        return eventCombine({paid, lives, eventGrantRelic(r, g, "event_crescendo_interest_engine")});
                    })
            .choice("Pledge Future", "Pledge a weak card for a better one.", "Lose card, rare+ card",
                    [](R& r, G& g) {
                        // The cost has to come before the new card. Granted first, the rare+ card
                        // would already be in the deck when the cost looks for one and could be
                        // taken straight back.
                        std::string cost = eventCardOrLifeCost(r, g, 3, false);
                        return eventCombine({cost, eventGrantCard(r, g, true)});
                    })
            .choice("Take Dividend", "Take the routine's first dividend.", creditDesc(90), [](R& r, G&) { return creditGain(r, 63); })
            .build());

    // Here the credits way out comes second and the life way out third. Its 110 credits are the
    // dearest of the five such exits, which start at 70.
    reg.Register(
        Builder("crescendo_debt_spiral", "DEBT SPIRAL", 1, C::TRAP,
                "The growth routine asks for more than before. ARIA keeps the figure you can spare visible beside "
                "the request. 'It will take something either way.'")
            .only(A::CRESCENDO)
            .choice("Let Compound", "Let it compound; each cycle costs life.",
                    "Escalating life, lose card, +60 start Cr this act",
                    [](R& r, G& g) {
                        // loopWith can just scale a Stat, and this reward is a flat sum, so the
                        // handler spells out the same order by hand: reward, loop, text. Adding
                        // keeps an earlier bonus, so 60 on top of 60 makes 120. The loop gets 5
                        // here, not the 4 of the loopWith events.
                        r.EventMods.BonusCurrency += 60;
                        return eventCombine(
                            {eventEscalatingCardLoop(r, g, 5), "+60 Starting Credits each encounter this act"});
                    })
            .choice("Pay Interest", "Pay the interest in credits.", "-110 Credits",
                    [](R& r, G&) { return eventSpendCredits(r, 110); })
            .choice("Pay In Core", "Pay in core life for a damage boost.", "-3 lives, +14% dmg this act",
                    [](R& r, G&) {
                        multiply(r, Stat::Damage, 1.14);
                        return eventCombine({eventLoseLives(r, 3), "+14% Damage this act"});
                    })
            .build());

    // The choices run from dearest to free: the best card and 4 max lives for the relic, 2 lives
    // for a rare+ card, or 119 credits at no cost.
    reg.Register(
        Builder("crescendo_final_measure_seed", "FINAL MEASURE SEED", 2, C::GAMBLE,
                "A projected melody plays over the present one. ARIA turns it down while she explains the cost of "
                "bringing the ending forward. 'It is strong. It is also early.'")
            .only(A::CRESCENDO)
            .choice("Plant Ending", "Plant it; it takes your best card and core ceiling.",
                    "Event relic, card/max lives cost",
                    [](R& r, G& g) {
                        std::string cost = eventCardOrLifeCost(r, g, 5, true);
                        // This toll is on max lives, where the other relic choices in the table
                        // that charge life use eventLoseLives.
                        std::string maxLives = eventLoseMaxLives(r, 4);
                        return eventCombine({cost, maxLives, eventGrantRelic(r, g, "event_crescendo_final_measure")});
                    })
            .choice("Delay Peak", "Hold the peak back for a card, at a small cost.", "Rare+ card, -2 lives",
                    [](R& r, G& g) {
                        std::string card = eventGrantCard(r, g, true);
                        return eventCombine({card, eventLoseLives(r, 2)});
                    })
            .choice("Harvest Early", "Harvest the melody now.", creditDesc(170), [](R& r, G&) { return creditGain(r, 119); })
            .build());

    // CACOPHONY
    reg.Register(
        Builder("cacophony_button_bag", "BUTTONS BUTTONS BUTTONS", 0, C::GAMBLE,
                "A bag of buttons opens on the console. ARIA recognizes a small moon painted on one. 'The dimmer. "
                "They needed to find it in the dark.'")
            .only(A::CACOPHONY)
            .choice("Big Red", "Press the big red one; something will break.", "Event relic, random cost",
                    [](R& r, G& g) {
                        std::string first = eventLoseLives(r, 3);
                        if (chance(g, 0.5)) {
                            if (auto card = eventRemoveRandomCard(r, g)) first = "Lost card: " + card->Name;
                        }
                        return eventCombine({first, eventGrantRelic(r, g, "event_cacophony_buttons")});
                    })
            .choice("Small Blue", "Press the small blue one and hope.", "Random benefit",
                    [](R& r, G& g) {
                        // A single roll gives 84 credits or 4 lives. Both outcomes are gains,
                        // which makes this the one choice of the event without a cost.
                        if (chance(g, 0.5)) return creditGain(r, 84);
                        return healLives(r, 4);
                    })
            .choice("All Buttons", "Press all of them; a card falls out.", "Lose card, +8% all stats",
                    [](R& r, G& g) {
                        // multiply takes one Stat at a time, and "all stats" in the choice text
                        // means these three. A further stat would need its own line and a change
                        // to the report.
                        multiply(r, Stat::Damage, 1.08);
                        multiply(r, Stat::Range, 1.08);
                        multiply(r, Stat::FireRate, 1.08);
                        return eventCombine(
                            {eventCardOrLifeCost(r, g, 3, false), "+8% Damage, Range, Fire Rate this act"});
                    })
            .build());

    reg.Register(
        Builder("cacophony_receipt_maelstrom", "MAELSTROM RECEIPT", 1, C::TRAP,
                "A repair receipt lists three cupboard latches, a shuttle relay and a spoon. ARIA would rather not "
                "explain the spoon. 'Reading it will cost something.'")
            .only(A::CACOPHONY)
            .choice("Read Receipt", "Read it through; each line costs life.", "Escalating life, trade a card for a new one",
                    [](R& r, G& g) {
                        // The loop finishes before the new card is granted, so the card given in
                        // trade cannot be one that the loop takes.
                        std::string loop = eventEscalatingCardLoop(r, g, 5);
                        return eventCombine({loop, eventGrantCard(r, g, false)});
                    })
            .choice("Eat Receipt", "Eat it; it pays, and it hurts.", "-3 lives, " + creditDesc(110),
                    [](R& r, G&) {
                        // 77 is 70% of the 110 passed to creditDesc. The other payouts sold this
                        // way follow the same rule, rounded down: 90 gives 63, and 85 gives 59
                        // from 59.5. The report below repeats the 77, so all three places change
                        // together.
                        gainCredits(r, 77);
                        return eventCombine({eventLoseLives(r, 3), fmt("+%d Credits", 77)});
                    })
            .choice("Refund Nothing", "Pay the bill and move on.", "-70 Credits",
                    [](R& r, G&) { return eventSpendCredits(r, 70); })
            .build());

    reg.Register(
        Builder("cacophony_safety_off", "SAFETY OFF", 2, C::GAMBLE,
                "A switch marked SAFETY OFF waits behind three locks. ARIA recognizes the warning label as her own "
                "handwriting. 'I locked it for a reason. I forget which.'")
            .only(A::CACOPHONY)
            .choice("Flip Switch", "Flip it; it takes your best card and core life.", "Event relic, high cost",
                    [](R& r, G& g) {
                        std::string cost = eventCardOrLifeCost(r, g, 5, true);
                        // Five lives on top of the best card is the largest fixed life toll on a
                        // relic choice here; the others that charge lives take 2 or 3.
                        std::string lives = eventLoseLives(r, 5);
                        return eventCombine({cost, lives, eventGrantRelic(r, g, "event_cacophony_safety_off")});
                    })
            .choice("Ask Nicely", "Ask the switch nicely; it may bite.", "50% relic / 50% heavy cost",
                    [](R& r, G& g) {
                        // The same relic as Flip Switch, here for nothing on a winning roll. The
                        // return ends the handler, so the 5 lives and 100 credits below fall on
                        // the losing roll alone.
                        if (chance(g, 0.5)) return eventGrantRelic(r, g, "event_cacophony_safety_off");
                        std::string lives = eventLoseLives(r, 5);
                        return eventCombine({lives, eventSpendCredits(r, 100)});
                    })
            .choice("Sell Label", "Sell the label and keep a souvenir.", creditDesc(170) + ", card",
                    [](R& r, G& g) {
                        // 70% of the 170 in the choice text, repeated in the report below. The
                        // false there asks for a plain card, in keeping with a description that
                        // says "card" and not "rare+ card".
                        gainCredits(r, 119);
                        return eventCombine({fmt("+%d Credits", 119), eventGrantCard(r, g, false)});
                    })
            .build());
}

}  // namespace hw::rogue::events
