#pragma once

// The enemy phase's movement on the workers. The in-order walk over the
// enemies stays the one order of every effect; ahead of it, the workers move
// the leading enemies whose movement touches only their own record, up to
// the first enemy whose in-order step may act on another enemy, the routes
// or what movement reads. The walk then skips those enemies' movement, so
// the outcome is the same on any number of workers.

#include <cstddef>
#include <cstdint>

namespace hw::gameplay {

struct World;
struct Enemy;
class workQueue;

// Moves the enemies it can ahead of the walk; returns how many leading
// enemies the survey covered (0 when the phase runs in order alone).
int64_t moveEnemiesAhead(World& s, double dt);

// What an enemy's step still owes the walk once it has moved.
enum : uint8_t { dueStatusText = 1, dueMinions = 2, dueCore = 4, dueCredit = 8 };

// Runs the countdowns that follow movement on e's own record and says what
// is due: a status text to show, minions to spawn, the core reached.
uint8_t settleAfterMovement(const World& s, Enemy* e, double dt);

// For enemy i moved ahead, what it owes the walk; -1 when the walk moves it.
// With dueCredit, its damage over time waits in the workers' credits.
int aheadDue(const World& s, size_t i, int64_t covered);
// The step byte (workers.enemySteps) of an enemy moved ahead that owes the
// walk nothing: the walk keeps it and takes its roles and cell from the
// workers' arrays without reading its record.
inline constexpr uint8_t stepSettled = 1;

// The first index from i on, before end, whose step is not settled.
size_t nextUnsettled(const uint8_t* steps, size_t i, size_t end);
// The same over the leading `covered` enemies of the last movement pass,
// passing over its blocks that moved ahead whole owing nothing.
size_t nextUnsettledAhead(const World& s, size_t i, size_t covered);
// The union of workers.enemyRoles over the leading `covered` enemies, once
// the walk has written the roles of those it stepped.
uint8_t aheadRolesUnion(const World& s, size_t covered);
// Writes the kept enemies of the leading `covered` ones, in order, to `to`
// (and their cells to cellsTo, unless null) on the workers: every settled one
// and every other the walk did not list in workers.walkDropped, whose roles
// and cells the walk has put in the workers' arrays. `kept` of them remain.
// Returns the kept ones' roles.
uint8_t keepMovedAhead(World& s, int64_t covered, int64_t kept, Enemy** to, int* cellsTo, double dt);

// Runs q's per-enemy body over every enemy on the workers when the pool is
// up and the field is large enough; false when the caller runs it in order.
bool spreadOverEnemies(World& s, workQueue& q, double dt, const char* phase);
// The same in two halves: the helpers start on the pass at once, and the game
// thread may do work the body neither reads nor writes before
// finishOverEnemies takes its share and waits. False when nothing was opened.
bool openOverEnemies(World& s, workQueue& q, double dt);
void finishOverEnemies(World& s, const char* phase);

}  // namespace hw::gameplay
