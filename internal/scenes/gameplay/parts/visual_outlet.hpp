#pragma once

// Where the World's posted visuals go on screen: the rings, arcs, flashes,
// impact effects and floating numbers into the presentation's lists, the
// particles and warp impulses to the effect sinks the presentation holds
// for the tower and enemy sides. The particles share one visual generator with
// what the shell shows itself, so everything goes through the World's buffers
// and is taken in the order posted, before anything ages and before a frame
// is drawn.

#include <cstddef>
#include <vector>

#include "internal/scenes/gameplay/parts/effect_sinks.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/combat_visuals.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"

namespace hw::gameplay {

struct World;
struct EncounterCapacityPlan;
class Rand;

inline constexpr size_t damageNumberPoolCap = 512;
inline constexpr size_t impactEffectPoolCap = 512;

// The rings, arcs, floating numbers and impact effects on screen, with the
// free lists of the last two. Whatever it holds is deleted with it.
struct combatMarks {
    combatMarks() = default;
    ~combatMarks();
    combatMarks(const combatMarks&) = delete;
    combatMarks& operator=(const combatMarks&) = delete;

    std::vector<splashRing> rings;  // a ring whose time is up stays as a free slot
    std::vector<chainArc> arcs;
    std::vector<DamageNumber*> numbers;
    std::vector<ImpactEffect*> impacts;
    std::vector<DamageNumber*> freeNumbers;
    std::vector<ImpactEffect*> freeImpacts;

    // The live lists sized for the plan and the free lists filled to it.
    void prepare(const EncounterCapacityPlan& plan);
    // The two halves, as the encounter's preparation runs them: the lists, later the pools.
    void reserveLists(const EncounterCapacityPlan& plan);
    void fillPools(const EncounterCapacityPlan& plan);
    // The live numbers and impacts back to the free lists; rings and arcs stay.
    void clear();
    // The free lists cut to their caps.
    void trim();
};

// One particle record through the side's sink; nothing without one, and
// nothing for the other kinds.
void showCombatParticle(const combatEffectSinks& fx, const combatVisual& v);
// A ring, arc or impact record into the marks, refused past the limits
// (the plan's once the World is frozen); false, doing nothing, for the other kinds.
bool placeCombatMark(const World& w, combatMarks& marks, const combatVisual& v);
// Takes the posted numbers in order: jittered from the visual generator (the
// preview's hits from preview, and none without it), refused at 30 live.
void takeDamageNumbers(World& w, combatMarks& marks, Rand* preview = nullptr);
// Takes every posted record in order: flashes, rings, arcs, impacts and
// numbers into the presentation's lists, particles to the sinks.
void showCombatVisuals(World& w, const combatEffectSinks& fx, explosionPool& flashes, combatMarks& marks);

// One tick of the rings and arcs with the game-speed-scaled step.
void ageCombatMarks(combatMarks& marks, double s);
// Moves, animates and retires the live numbers, keeping the order of the rest.
void updateDamageNumbers(combatMarks& marks, double dt);
// Retires the impact effects whose time has run out on the encounter clock
// at now, keeping the order of the rest.
void updateImpactEffects(combatMarks& marks, double now);

}  // namespace hw::gameplay
