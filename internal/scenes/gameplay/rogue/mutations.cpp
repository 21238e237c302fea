// The Reprise's and ARIA's mutations in an encounter.

#include <algorithm>
#include <array>

#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/rogue/run_hooks.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"

namespace hw::gameplay {

namespace {

// Tests the Dead flag and not HP, so an enemy at zero health that isn't flagged yet still passes.
// The null test lets callers hand over a failed lookup directly.
bool rogueMutationsLive(const Enemy* e) { return e != nullptr && !e->Dead; }

data::Color colourOf(const Enemy* e) { return e->Def != nullptr ? e->Def->Color : data::Color{}; }

// A mutation's strike on one enemy, with its kill's experience and burst.
void mutationStrike(World& w, Enemy* e, double amount, std::string_view label) {
    // No tower stands behind this strike, so the damage is traced under the caller's label.
    const damageResult r = e->TakeDamage(amount, 0, 0, 0, 0, 0);
    traceUnattributed(w.damageTrace, label, e, r.Dealt);
    // Either sign counts as a kill. Callers pass only enemies that were live before the strike, so
    // one already dead earns no second award here.
    if (e->HP <= 0 || e->Dead) {
        e->AwardKillXP();
        enemyside::explode(w, e->Pos, 6, colourOf(e));
    }
}

}  // namespace

// Dispatches on MutationID. An unknown ID changes nothing, just like an empty one or a null state.
void applyRepriseMutationEffects(rogueEncounterRoom room, RepriseState* st) {
    if (st == nullptr || st->MutationID.empty()) return;
    if (st->MutationID == "motif") {
        // Each call takes 3 off but stops at 30: 90 becomes 87, while 31 becomes 30 and not 28.
        // Calling it again shortens the cooldown again.
        st->MaxCooldown = std::max(30.0, st->MaxCooldown - 3);
    } else if (st->MutationID == "remix") {
        remixScramble(room);
    } else if (st->MutationID == "encore") {
        firePhantomVolley(room, 0.5);
    }
}

// Each uncorrupted tower hits its nearest live enemy in range, with the damage applied at once.
// With scale 0.5, a tower of Damage 10 and a music multiplier of 1 deals 5.
void firePhantomVolley(rogueEncounterRoom room, double scale) {
    World& w = room.world();
    for (Tower* t : w.towers) {
        if (t == nullptr || t->Def == nullptr || t->CorruptionEffect != corruptionEffect::none) continue;
        Enemy* target = nullptr;
        double best = 0;
        for (int idx : rogueQuery(room, t->Pos, t->Range)) {
            Enemy* e = rogueCandidate(w, idx);
            if (!rogueMutationsLive(e)) continue;
            const double d2 = dist2(e->Pos, t->Pos);
            // The query's results are measured again against RangeSq. The target test lets the
            // first enemy in range through while best is still 0, and equal distances keep the
            // earlier candidate.
            if (d2 > t->RangeSq || (target != nullptr && d2 >= best)) continue;
            target = e, best = d2;
        }
        if (target == nullptr) continue;
        const double amount = getMusicDamageMult(w, t) * t->Def->Damage * scale;
        const damageResult r = target->TakeDamage(amount, 0, 0, 0, 0, 0);
        recordCombatTrace(w.damageTrace, t, target, r.Dealt);
        if (target->HP <= 0 || target->Dead) {
            target->AwardKillXP();
            enemyside::explode(w, target->Pos, 8, colourOf(target));
        }
    }
}

// Shuffles tower positions, then gives each live non-boss enemy a random definition. Both steps
// draw from simRNG in list order, so the order of steps and of skips decides the outcome.
void remixScramble(rogueEncounterRoom room) {
    World& w = room.world();
    rogueRunHooks* hooks = rogueRunHooksOf(room);
    if (hooks == nullptr) return;  // the candidates come with a configured fight
    const size_t n = w.towers.size();
    // With fewer than two towers nothing is drawn, and the first enemy gets the first random
    // number.
    if (n >= 2) {
        // The buffer lives on the hooks and is cleared for each use, so its storage is reused
        // between calls.
        std::vector<geom::Vec2>& pos = hooks->remixPositions;
        pos.clear();
        for (const Tower* t : w.towers) pos.push_back(t->Pos);
        w.simRNG.Shuffle(int64_t(n), [&](int64_t i, int64_t j) { std::swap(pos[size_t(i)], pos[size_t(j)]); });
        for (size_t i = 0; i < n; ++i) w.towers[i]->Pos = pos[i];
    }
    const std::vector<const data::EnemyDef*>& defs = hooks->remixDefs;
    if (w.enemies.empty() || defs.empty()) return;
    for (Enemy* e : w.enemies) {
        // Skipped enemies are passed over before the draw and use up no random number.
        if (!rogueMutationsLive(e) || e->Def == nullptr || e->Def->IsBoss) continue;
        const data::EnemyDef* def = defs[size_t(w.simRNG.Intn(int64_t(defs.size())))];
        // Taken before MaxHP is overwritten below. An enemy at 50 of 100 given a definition with
        // Health 80, at WaveMult 2, ends at 80 of 160.
        const double frac = e->MaxHP > 0 ? e->HP / e->MaxHP : 1;
        setEnemyDef(*e, def);
        noteEnemyMayBar(w, *e);
        e->MaxHP = def->Health * e->WaveMult;
        e->HP = frac * e->MaxHP;
    }
}

// Slows every live enemy, then spends one use and empties the ring. The slow is applied even when
// st is null.
void activateRitardando(rogueEncounterRoom room, RepriseState* st, double amount, double duration) {
    World& w = room.world();
    for (Enemy* e : w.enemies) {
        if (!rogueMutationsLive(e)) continue;
        // Overwrites a running slow, even a longer one: 0.2 for 9 becomes 0.9 for 6.
        e->SlowAmount = amount;
        e->SlowTimer = duration;
    }
    if (st == nullptr) return;
    // A networked match shares one ring: the use is the activating seat's.
    multiplayerState& mp = room.modes().mp;
    if (mp.conn != nullptr && mp.seatsReady && (w.gameMode == ModeCoop || w.gameMode == ModeVersus)) {
        // A seat above 1 spends nothing, yet the ring below is still emptied.
        if (const uint8_t seat = room.repriseActivatingPlayer(); seat <= 1) {
            playerSeat& p = mp.players[seat];
            p.RepriseCooldown = p.RepriseMaxCooldown;
            --p.RepriseUsesRemaining;
        }
    } else {
        st->Cooldown = st->MaxCooldown;
        --st->UsesRemaining;
    }
    st->FlashTimer = 0.5;
    st->Head = st->Count = 0;
    st->LastSnapTime = room.shell().gamePlayTime;
}

// Marks up to three live enemies with the highest HP. A slot without a definition returns before
// anything is spent.
void activateDoubleTime(rogueEncounterRoom room, ARIAAbility& slot) {
    if (slot.Def == nullptr) return;
    World& w = room.world();
    slot.Cooldown = slot.Def->Cooldown;
    std::array<Enemy*, 3> top{};
    std::array<double, 3> hp{};
    for (Enemy* e : w.enemies) {
        if (!rogueMutationsLive(e)) continue;
        for (size_t k = 0; k < 3; ++k) {
            // The strict comparison keeps list order on ties, and the zero start keeps out enemies
            // without health.
            if (!(e->HP > hp[k])) continue;
            // Shifts lower entries down to make room. Healths 10, 90, 30, 70, 50 end as 90, 70,
            // 50.
            for (size_t j = 2; j > k; --j) top[j] = top[j - 1], hp[j] = hp[j - 1];
            top[k] = e, hp[k] = e->HP;
            break;
        }
    }
    for (Enemy* e : top) {
        if (e == nullptr) continue;
        e->ARIAMarkedMult = slot.Def->BonusDmgPct;
        e->ARIAMarkedTimer = slot.Def->Duration;
    }
    ++w.match.abilityUses;
}

void placeImpromptuGates(rogueEncounterRoom room, ARIAAbility& slot) {
    World& w = room.world();
    const std::vector<ARIADaCapoGate>& gates = room.aria().daCapoGates;
    const int64_t have = int64_t(gates.size());
    // Under frozen capacity both gates must fit the plan and the vector's present storage, or
    // nothing is spent. With room for 8 and 7 placed, 6 < 7 refuses the call.
    if (w.capacityFrozen &&
        (w.capacityPlan.RepriseDaCapoGates - 2 < have || int64_t(gates.capacity()) - 2 < have))
        return;
    slot.Cooldown = slot.Def != nullptr ? slot.Def->Cooldown : 0;
    ++w.match.abilityUses;
    for (int k = 0; k < 2; ++k) {
        // Each gate draws its own route, and one that can't be placed is skipped after the
        // cooldown and use are already spent.
        if (w.paths.empty()) continue;
        const int64_t r = w.simRNG.Intn(int64_t(w.paths.size()));
        const std::vector<geom::Vec2>& route = w.paths[size_t(r)];
        if (route.size() < 2) continue;
        // Drawing from size minus one keeps seg + 1 in bounds: 4 points give segments 0 to 2.
        const int64_t seg = w.simRNG.Intn(int64_t(route.size()) - 1);
        const double t = w.randFloat();
        const double u = w.randFloat();
        const geom::Vec2 a = route[size_t(seg)], b = route[size_t(seg) + 1];
        // The first fraction places the gate along the segment and the second sets its time, from
        // 3 up to just under 12.
        room.companion().addDaCapoGate({{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t}, r, 3 + 9 * u, slot.Def, 0});
    }
}

void applySpotlightExplosion(rogueEncounterRoom room, Enemy* dead) {
    // Written as a negated comparison, so NaN is turned away along with zero and negative shares.
    if (dead == nullptr || !dead->SpotlightExplosion || !(dead->SpotlightDmgPct > 0)) return;
    World& w = room.world();
    // The share is of maximum health, so 200 at 0.4 strikes each neighbour for 80.
    const double amount = dead->MaxHP * dead->SpotlightDmgPct;
    const double r = 120 * w.worldScale;
    for (int idx : rogueQuery(room, dead->Pos, r)) {
        Enemy* e = rogueCandidate(w, idx);
        // The source is excluded by pointer, since it may not be flagged Dead yet.
        if (e == dead || !rogueMutationsLive(e) || dist2(e->Pos, dead->Pos) > r * r) continue;
        mutationStrike(w, e, amount, "mutation:spotlight_explosion");
    }
    enemyside::explode(w, dead->Pos, 15, colourOf(dead));
}

// Towers arc in every mode, so the field's own arc does the work.
void applyChainLightning(rogueEncounterRoom room, Enemy* hit, double dealt) { applyChainLightning(room.world(), hit, dealt); }

}  // namespace hw::gameplay
