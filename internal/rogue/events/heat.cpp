// The heat events: trade the run's heat against credits, cards and lives.

#include "internal/rogue/events/catalogue.hpp"
#include "internal/rogue/events/helpers.hpp"

namespace hw::rogue::events {

using namespace table;

// Each choice pairs its display strings with a lambda that changes the run and returns the result
// text. The effect summary is written separately from the lambda, so a new amount has to go in
// both: the 4 in "-4 Heat" is also the argument to eventVentHeat.
void registerHeatEvents(EventRegistry& reg) {
    reg.Register(
        Builder("thermal_pressure_valve", "THERMAL PRESSURE VALVE", 1, C::GAMBLE,
                "A pressure valve on the core's heat line reads well past its mark. ARIA knows the model. 'It vents "
                "for a price, or it can be pushed the other way.'")
            .choice("Open Valve", "Pay for a clean pressure dump", "-4 Heat, -80 Credits",
                    [](R& r, G&) {
                        // A short balance doesn't block the vent. With 50 credits the run pays 50,
                        // the rest of the 80 is waived, and 4 heat is still requested.
                        std::string paid = eventSpendCredits(r, 80);
                        return eventCombine({paid, eventVentHeat(r, 4)});
                    })
            .choice("Overload Capacitors", "Store the heat in the guns", "+12% damage this act, +3 Heat",
                    [](R& r, G&) {
                        // The factor compounds with whatever DamageMult already holds: taking 1.12
                        // twice gives 1.2544, not 1.24.
                        multiply(r, Stat::Damage, 1.12);
                        return eventCombine({"+12% Damage this act", eventAddHeat(r, 3)});
                    })
            .choice("Sell Waste Heat", "Sell the surplus to a smelter", "Credits, +2 Heat",
                    [](R& r, G&) {
                        // Pay is worked out from the heat held before this choice adds its own 2,
                        // so this line must stay ahead of eventAddHeat. At 10 heat the base is 190
                        // and the payout 133.
                        int64_t pay = scaledCredits(r.Heat * 7 + 120);
                        gainCredits(r, pay);
                        return eventCombine({fmt("+%d Credits", pay), eventAddHeat(r, 2)});
                    })
            .build());

    reg.Register(
        Builder("redline_market", "REDLINE MARKET", 2, C::GAMBLE,
                "Traders crowd a hot lane selling coolant and loans against the grid's heat. ARIA recognises the "
                "vendors' seals. 'Everything here is priced in temperature.'")
            .choice("Buy Coolant", "Pay for a deep coolant flush", "-6 Heat, -130 Credits",
                    [](R& r, G&) {
                        std::string paid = eventSpendCredits(r, 130);
                        return eventCombine({paid, eventVentHeat(r, 6)});
                    })
            .choice("Take Redline Loan", "Borrow against the heat", creditDesc(210) + ", +4 Heat",
                    [](R& r, G&) {
                        // 147 is scaledCredits(210), the figure creditDesc(210) shows in the
                        // summary above. gainCredits applies no scaling, so a new base means
                        // updating this number and the one in the text.
                        gainCredits(r, 147);
                        return eventCombine({fmt("+%d Credits", 147), eventAddHeat(r, 4)});
                    })
            .choice("Trade a Card", "Swap a weak card for a cold rare one", "Lose card, -3 Heat, rare card",
                    [](R& r, G& g) {
                        // The card leaves before the rare one is granted, so the new card can't be
                        // the one given up. Passing false picks from the lowest rarity held; the 4
                        // lives are charged only when the deck is empty.
                        std::string cost = eventCardOrLifeCost(r, g, 4, false);
                        std::string vent = eventVentHeat(r, 3);
                        return eventCombine({cost, vent, eventGrantCard(r, g, true)});
                    })
            .build());

    reg.Register(
        Builder("cold_start_archive", "COLD START ARCHIVE", 0, C::BLESSING,
                "An archive of cold-start procedures still runs in a shielded vault. ARIA recognises the baseline. "
                "'Everything in here was written to bring a hot system back down.'")
            .choice("Restore Baseline", "Reload the cool baseline", "-2 Heat, +2 Lives",
                    [](R& r, G&) {
                        // Healing stops at MaxLives, so a run one life short gains one.
                        std::string healed = healLives(r, 2);
                        return eventCombine({healed, eventVentHeat(r, 2)});
                    })
            .choice("Study Pattern", "Learn the archive's drills", "Archetype card",
                    [](R& r, G& g) { return eventGrantCard(r, g, false); })
            .choice("Bank Coolant", "Store coolant for the act", "+40 starting credits this act, -1 Heat",
                    [](R& r, G&) {
                        // A flat bonus that adds up with earlier ones, and the current balance is
                        // left alone.
                        r.EventMods.BonusCurrency += 40;
                        return eventCombine({"+40 Starting Credits each encounter this act", eventVentHeat(r, 1)});
                    })
            .build());
}

}  // namespace hw::rogue::events
