#pragma once

// What a tower asks of a target, read once for a whole search instead of
// once per candidate: the same answer as towerCanTargetEnemy.

#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// What the rule and the search weigh of an enemy, as bits.
enum : uint8_t {
    candLive = 1,  // a definition, neither dead nor blinking
    candPhased = 2,
    candPoisoned = 4,
    candFlying = 8,
    candMarked = 16,  // ARIA's mark, which puts the enemy first
    candSpeedKnown = 32,  // a copied entry holds its speed
};

// poison: whether to read the poison bit, which lies on a line of its own.
inline uint8_t targetFlagsOf(const Enemy* e, bool poison) {
    if (e == nullptr || e->Def == nullptr) return 0;
    uint8_t f = 0;
    if (!e->Dead && !e->Blinking) f |= candLive;
    if (e->Phased) f |= candPhased;
    if (poison && e->PoisonTimer > 0) f |= candPoisoned;
    if (e->Def->IsFlying) f |= candFlying;
    if (e->ARIAMarkedTimer > 0 && e->ARIAMarkedMult > 0) f |= candMarked;
    return f;
}

struct targetRule {
    bool armed = false;  // the tower has a definition
    bool allowPhased = false;
    bool skipPoisoned = false;
    bool flyingOK = false;
    bool groundOK = false;

    targetRule(const World& s, const Tower* t, bool phased) {
        const data::TowerDef* D = towerDef(t);
        if (D == nullptr) return;
        armed = true;
        allowPhased = phased;
        skipPoisoned = D->OnlyTargetUnpoisoned && !t->CanTargetPoisoned;
        flyingOK = s.gameMode == ModeRoguelike || D->CanTargetFlying || t->SynergyCanTargetFlying;
        groundOK = !(D->OnlyTargetFlying && !t->SynergyCanTargetGround);
    }
    bool accepts(const Enemy* e) const { return acceptsFlags(targetFlagsOf(e, skipPoisoned)); }
    bool acceptsFlags(uint8_t f) const {
        if (!armed || !(f & candLive)) return false;
        if ((f & candPhased) && !allowPhased) return false;
        if (skipPoisoned && (f & candPoisoned)) return false;
        return (f & candFlying) ? flyingOK : groundOK;
    }
};

// A rule's answers as bits, to tell whether a search made earlier asked the same.
inline uint8_t ruleBits(const targetRule& r) {
    return uint8_t(r.armed) | uint8_t(r.allowPhased) << 1 | uint8_t(r.skipPoisoned) << 2 | uint8_t(r.flyingOK) << 3 |
           uint8_t(r.groundOK) << 4;
}

// What a search for t under rule reads of t, to tell later whether it still holds.
inline searchInputs searchInputsOf(const Tower* t, const targetRule& rule) {
    return {t->Pos, t->Range, t->TargetFilter, uint8_t(EffectiveTargetMode(*t)), ruleBits(rule)};
}

// The modes that score by place, which no damage, slow or kill changes.
inline bool placeMode(data::TargetMode m) {
    using M = data::TargetMode;
    return m == M::Nearest || m == M::First || m == M::Last || m == M::Farthest;
}

// The tower pass's cell bounds (targetBounds): whether a search around at
// within radius may walk the cells best first (taking the bounds once the
// pass has searched enough, or at once for a search over most of the grid),
// and the cells under a query around at, best first for mode (Nearest,
// First or Last) into the bounds' order; returns how many.
bool targetBoundsHold(const World& s, std::vector<int>& buf, geom::Vec2 at, double radius);
size_t orderTargetCells(const World& s, geom::Vec2 at, double radius, data::TargetMode mode, cellOrder& order);

// How many searches of a pass run the whole sweep before the bounds are
// taken: taking them reads every enemy once, as one wide search does.
inline constexpr int sweepsBeforeBounds = 2;
// A search over most of the grid, which reads about what taking the bounds
// reads: it takes them at once instead of sweeping first.
bool wideTargetSearch(const World& s, geom::Vec2 at, double radius);

// Takes the tower pass's bounds now if it has not yet (game thread), over
// the workers where there are enough cells; the worker body takes cells
// [start, end).
void takeTargetBounds(World& s);
void targetBoundsRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);

// Whether t may fire once the pass's preamble has run its cooldown down; a
// guess only, for searches made ahead.
inline bool readyAfterPreamble(const Tower* t, double dt) {
    const double c = t->CoolDown - t->ARIABoostRate * dt;
    return !t->Disabled && !t->Reconfiguring && (!(c > 0) || c > 30);
}

// The teslas' searches ahead of the tower pass (see teslaGuess): marks the
// teslas that may fire; true when enough may for their searches to go to
// the workers, which the caller then runs over the bounds with
// teslaGuessRange over guesses [start, end), and which hold from then on.
bool markTeslaGuesses(World& s, double dt);
void teslaGuessRange(World& s, int64_t worker, int64_t start, int64_t end, double dt);

// findCorruptionAwareTarget with a walk's cells in `order`.
Enemy* findCorruptionAwareTargetInOrder(const World& s, Tower* t, std::vector<int>& buf, cellOrder& order);

// The search findTargetWithBufferRange makes, with the walk's cells in
// `order` (a worker slot's own, or the bounds' on the game thread).
Enemy* findTargetInOrder(const World& s, const Tower* t, std::vector<int>& buf, bool allowPhased, double radius,
                         cellOrder& order);

}  // namespace hw::gameplay
