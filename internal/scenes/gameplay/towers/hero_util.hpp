#pragma once

// What the hero steps share: the hero's identifier, grid candidates, the
// damage pipeline of a hero's own hits and the effects they leave.

#include <algorithm>
#include <string_view>
#include <tuple>

#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

inline std::string_view heroID(const Tower* t) {
    const data::TowerDef* D = towerDef(t);
    return D != nullptr ? std::string_view(D->ID) : std::string_view();
}

// The live enemy with a definition behind a grid index, or none.
inline Enemy* heroCandidate(const World& s, int idx) {
    if (idx < 0 || size_t(idx) >= s.enemies.size()) return nullptr;
    Enemy* e = s.enemies[size_t(idx)];
    return e != nullptr && !e->Dead && e->Def != nullptr ? e : nullptr;
}

inline bool heroRogueRun(const World& s) { return s.gameMode == ModeRoguelike && s.towerSide.run != nullptr; }
inline double heroRogueModifier(World& s, const Enemy* e) {
    return heroRogueRun(s) ? s.towerSide.run->DamageModifier(e) : 1;
}

struct heroHit {
    bool crit = false;
    bool armored = false;
    double dealt = 0;
};

inline void heroPostDamage(World& s, Enemy* e, double dealt) {
    if (heroRogueRun(s)) s.towerSide.run->PostDamageEffects(e, dealt);
}

// effectsThenCredit: the relics' after-effects, then the damage credit.
// creditFirst: only the credit; the caller runs heroPostDamage after its number.
enum class heroHitOrder { effectsThenCredit, creditFirst };

// The run's modifier and first-hit relics, the hit itself, then what follows
// a dealt hit in the given order.
inline heroHit heroDealDamage(World& s, Tower* h, Enemy* e, double amount, double slow, double slowDur,
                              heroHitOrder order = heroHitOrder::effectsThenCredit) {
    double d = amount * heroRogueModifier(s, e);
    bool crit = false;
    if (heroRogueRun(s)) std::tie(crit, d) = s.towerSide.run->FirstHitEffects(h, e, crit, d);
    damageResult r = e->TakeDamage(d, slow, slowDur, 0, 0, 0);
    if (r.Dealt > 0) {
        if (order == heroHitOrder::effectsThenCredit) heroPostDamage(s, e, r.Dealt);
        e->TrackDamageSource(h, r.Dealt);
    }
    return {crit, r.Armored, r.Dealt};
}

inline void heroSplashRing(World& s, data::Color c, geom::Vec2 at, double radius) {
    spawnSplashRing(s, c, at.X, at.Y, radius);
}

// An upgrade's ring: twice the tower's size, its colour lightened by 60 a channel.
inline void spawnUpgradeRing(World& s, const Tower& t) {
    const data::TowerDef* d = t.Def;
    if (d == nullptr) return;
    auto up = [](uint8_t v) { return uint8_t(std::min(255, int(v) + 60)); };
    const data::Color c{up(d->Color.R), up(d->Color.G), up(d->Color.B), d->Color.A};
    spawnSplashRing(s, c, t.Pos.X, t.Pos.Y, 2 * d->Size);
}

// A shockwave in the hero's colour.
inline void heroImpact(World& s, data::Color c, geom::Vec2 at, double radius, double duration) {
    spawnImpactEffect(s, c, 0, at.X, at.Y, radius, duration);
}

void bankHeroXP(World& s, const Tower* t);

}  // namespace hw::gameplay
