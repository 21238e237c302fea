/*
 * Turns a seat's suite into effects on towers: output and uptime factors for its own hero,
 * progress figures for display, a bonus for linked towers and the hero actions that follow a
 * handoff. The relay and the progress lookup share one ownership test, and a tower that fails it
 * is left alone or gets an empty result. The link bonus asks only for a valid owner suite, because
 * it also reaches towers that are not heroes.
 */
#include "internal/scenes/gameplay/coop/heroes.hpp"

#include <algorithm>

#include "internal/coop/rules.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// The owner's valid suite whose hero this tower is, in the co-op mode.
const coop::coopCommandRuntimeState* ownSuiteHero(const World& w, const sceneCoop& c, const Tower& t) {
    // The seat is checked before the cast below, as a negative owner would become a huge index.
    if (w.gameMode != ModeCoop || !t.IsHero || t.Def == nullptr || !coop::validSeat(t.OwnerID)) return nullptr;
    const coop::coopCommandRuntimeState& s = c.suite(size_t(t.OwnerID));
    return s.Valid && s.HeroID == t.Def->ID ? &s : nullptr;
}

}  // namespace

void applyCoopHeroRelay(coopRoom room, Tower& t) {
    const coop::coopCommandRuntimeState* s = ownSuiteHero(room.world(), room.state(), t);
    if (s == nullptr) return;
    // Basis points become a factor: 12500 gives 1.25. It is assigned, so a repeated call does not
    // compound.
    t.CoopHeroOutputMult = double(s->HeroOutputBPS) / 10000;
    t.CoopHeroUptimeMult = double(s->HeroUptimeBPS) / 10000;
}

coopSuiteProgress coopSuiteProgressForTower(coopRoom room, const Tower& t) {
    const coop::coopCommandRuntimeState* s = ownSuiteHero(room.world(), room.state(), t);
    if (s == nullptr) return {};
    return {s->Rank, s->ClaimedXP, true};
}

void applyCoopCommandLinkTechnique(const sceneCoop& c, Tower& t, bool linked) {
    if (t.Def == nullptr || t.CoopMissionReserve || !linked || !coop::validSeat(t.OwnerID)) return;
    const coop::coopCommandRuntimeState& s = c.suite(size_t(t.OwnerID));
    if (!s.Valid) return;
    // One bonus at most per call: a pulse whose suite has both modifiers gains fire rate and no
    // range. The factors multiply in, so two calls without a reset between them give 1.1025.
    if (s.hasModifier("overture_passing_tone") && (t.Def->ID == "pulse" || t.Def->ID == "drone"))
        t.CoopLinkFireRateMult *= 1.05;
    else if (s.hasModifier("adagio_cold_conduction"))
        t.CoopLinkRangeMult *= 1.05;
}

void applyCoopHandoffHeroSystems(coopRoom room, int64_t setupSeat, int64_t finishSeat, coop::CoopSetupKind kind) {
    World& w = room.world();
    if (w.gameMode != ModeCoop || !coop::validSeat(setupSeat) || !coop::validSeat(finishSeat) || setupSeat == finishSeat)
        return;
    for (size_t seat = 0; seat < 2; ++seat) {
        const coop::coopCommandRuntimeState& s = room.state().suite(seat);
        Tower* hero = w.coopHeroTowers[seat];
        if (!s.Valid || hero == nullptr || hero->Def == nullptr) continue;
        if (hero->Def->ID == "hero_overture" && s.hasModifier("overture_orbit_relay")) {
            (void)launchCoopOvertureOrbitRelay(w, hero);
        } else if (hero->Def->ID == "hero_adagio" && s.hasModifier("adagio_shared_permafrost") &&
                   kind == coop::CoopSetupKind::Reserved && int64_t(seat) != setupSeat) {
            (void)refreshOldestCoopAdagioFrost(w, hero);
        }
    }
}

}  // namespace hw::gameplay
