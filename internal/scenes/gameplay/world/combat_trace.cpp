/*
 * Filters damage events and keeps the newest Capacity of them in a ring. Both record functions
 * decide whether an event counts, the longer store turns it into an entry, and the shorter one
 * places it, overwriting the oldest once the ring is full.
 */
#include "internal/scenes/gameplay/world/combat_trace.hpp"

#include "internal/scenes/gameplay/world/entities.hpp"

namespace hw::gameplay {

void combatTrace::Start(uint32_t tf, uint64_t ef) {
    enabled = true;
    towerFilter = tf;
    enemyFilter = ef;
    // The storage stays for the next trace: it grows to its size once.
    if (ring.capacity() < Capacity) ring.reserve(Capacity);
    ring.clear();
    head = 0;
}

void combatTrace::store(const combatTraceEntry& e) {
    if (ring.size() < Capacity) {
        ring.push_back(e);
        // While the ring fills, head is the next index; the entry that fills it wraps head to 0,
        // so from then on head names the oldest entry, where Visit starts.
        head = ring.size() % Capacity;
    } else {
        ring[head] = e;
        head = (head + 1) % Capacity;
    }
}

void combatTrace::store(std::string_view type, uint32_t towerID, const Enemy* e, double amount) {
    combatTraceEntry x;
    x.Tick = tick;
    x.Seq = ++seq;
    x.TowerID = towerID;
    x.TowerType.set(type);
    x.EnemyID = e->Generation;
    if (e->Def != nullptr) x.EnemyType.set(e->Def->ID);
    x.Amount = amount;
    x.HealthAfter = e->HP;  // the damage has been applied
    store(x);
}

void combatTrace::Record(const Tower* t, const Enemy* e, double amount) {
    if (!enabled || t == nullptr || e == nullptr) return;
    if (towerFilter != 0 && towerFilter != t->ID) return;
    if (enemyFilter != 0 && enemyFilter != e->Generation) return;
    store(t->Def != nullptr ? std::string_view(t->Def->ID) : std::string_view(), t->ID, e, amount);
}

void combatTrace::RecordUnattributed(std::string_view source, const Enemy* e, double amount) {
    // The negated test refuses NaN as well. With a tower filter set, damage without a tower cannot
    // match and is left out.
    if (!enabled || e == nullptr || !(amount > 0) || towerFilter != 0) return;
    if (enemyFilter != 0 && enemyFilter != e->Generation) return;
    store(source, 0, e, amount);
}

}  // namespace hw::gameplay
