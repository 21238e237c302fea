// Synergy levels, XP and announcements. The profile is read when the
// encounter is built and after each award, into lists by definition index,
// so that formation during play never asks the profile anything.

#include <algorithm>
#include <array>
#include <utility>

#include "internal/data/evolution.hpp"
#include "internal/data/synergies.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/evolution.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// Without a profile store each definition counts as level 1.
int64_t savedLevel(synergyState& st, const data::SynergyDef* d) {
    return st.rules.store != nullptr ? synergyLevelFromXP(st.rules.store->GetSynergyXP(d->ID)) : 1;
}
// Reads the list the last refreshSynergyLevels filled, so it costs no profile call; an index past
// its end counts as level 1.
int64_t cachedLevel(const synergyState& st, size_t i) { return i < st.savedLevels.size() ? st.savedLevels[i] : 1; }

// The level bonus and the upgrade of every definition, from the rules.
void refreshSynergyLevels(World& s) {
    // Fills three lists that share the definition index. savedLevels follows the profile even in a
    // replay, while levelBonus and isPlus may take their levels from the replay's header. st.rules
    // must be set beforehand, as everything here is decided from it.
    synergyState& st = s.towerSide.synergy;
    const synergyEncounterRules& r = st.rules;
    const auto& defs = data::SynergyDefs();
    // The neutral values come first because a networked encounter with no header entry for a
    // definition leaves its isPlus untouched below.
    st.levelBonus.assign(defs.size(), 1);
    st.isPlus.assign(defs.size(), 0);
    st.savedLevels.assign(defs.size(), 1);
    for (size_t i = 0; i < defs.size(); ++i) {
        const data::SynergyDef* d = defs[i];
        const int64_t saved = savedLevel(st, d);
        st.savedLevels[i] = saved;
        const std::map<std::string, int64_t>* header = r.replay ? r.replayLevels : nullptr;
        // Networked play and a missing store both give the flat bonus of 1, whatever a replay
        // header holds.
        if (r.networked || r.store == nullptr) {
            st.levelBonus[i] = 1;
        } else if (header != nullptr && r.replayLevelsDecideBonus) {
            // A definition absent from the header is scored as level 0, not as the profile's
            // level.
            auto it = header->find(d->ID);
            st.levelBonus[i] = synergyLevelBonusFor(it != header->end() ? it->second : 0);
        } else {
            st.levelBonus[i] = synergyLevelBonusFor(saved);
        }
        // A header entry outranks the profile and the networked rule. Plus begins at level 5: a
        // header level of 4 gives 0, and 5 gives 1. Without an entry, a game that is not networked
        // falls back to the saved level.
        if (header != nullptr && header->contains(d->ID)) {
            st.isPlus[i] = header->at(d->ID) > 4;
        } else if (!r.networked) {
            st.isPlus[i] = r.store != nullptr && saved > 4;
        }
    }
}

void addXPToRecords(World& s, bool perWave, int64_t bossAmount) {
    // Pays each active record once, so two records of one definition pay it twice. With perWave
    // set, bossAmount is overwritten; otherwise each record gets bossAmount as it stands.
    synergyState& st = s.towerSide.synergy;
    if (!st.rules.earnsXP || st.rules.store == nullptr) return;
    for (const activeSynergy& r : st.records) {
        int64_t amount = bossAmount;
        if (perWave) {
            // The full 4 XP needs damage from every tower of the record since the snapshot. One
            // that stood idle, or that has no snapshot entry because it came later, lowers the
            // award to 1.
            bool all = true;
            for (int64_t k = 0; k < r.count && all; ++k) {
                const Tower* t = st.arena[size_t(r.first + k)];
                auto it = st.waveDmgSnapshot.find(t->ID);
                all = it != st.waveDmgSnapshot.end() && t->TotalDamage > it->second;
            }
            amount = all ? 4 : 1;
        }
        st.rules.store->AddSynergyXP(r.Def->ID, amount);
    }
    // Refreshed once after the last award, so that a level gained here reaches the cached bonus
    // and plus lists.
    refreshSynergyLevels(s);
}

}  // namespace

int64_t synergyLevelFromXP(int64_t xp) {
    // Counts thresholds reached, starting at entry 2 because level 1 is free: XP that reaches
    // entries 2 and 3 but not 4 gives level 3. The highest level is the table's size less one.
    int64_t level = 1;
    for (size_t i = 2; i < data::SynergyXPByLevel.size(); ++i)
        if (xp >= data::SynergyXPByLevel[i]) ++level;
    return level;
}

void prepareSynergyEncounter(World& s, const synergyEncounterRules& rules) {
    synergyState& st = s.towerSide.synergy;
    // The rules go in first, since the refresh and the run-start snapshot below read them from the
    // state and not from the argument.
    st.rules = rules;
    const auto& defs = data::SynergyDefs();
    // Everything starts as seen, so without a store nothing counts as a new discovery.
    st.seen.assign(defs.size(), 1);
    st.plusSeen.assign(defs.size(), 1);
    if (rules.store != nullptr) {
        for (size_t i = 0; i < defs.size(); ++i) {
            st.seen[i] = rules.store->IsSynergySeen(defs[i]->ID);
            st.plusSeen[i] = rules.store->IsSynergyPlusSeen(defs[i]->ID);
        }
    }
    st.firstEvolutionTutorialSeen = rules.store == nullptr || rules.store->IsFirstEvolutionTutorialSeen();
    refreshSynergyLevels(s);
    // The card, the waiting announcements and the damage snapshot hold pointers or tower IDs from
    // the encounter before, so none may carry over.
    st.badge.active = false;
    st.badge.synergy = nullptr;
    st.badge.towers.clear();
    st.pending.clear();
    st.evolutionTutorialTimer = 0;
    st.waveDmgSnapshot.clear();
    loadActiveEvolutionPaths(s);
    snapshotSynergyRunStartXP(s);
}

void snapshotSynergyRunStartXP(World& s) {
    synergyState& st = s.towerSide.synergy;
    st.runStartXP.clear();
    // The flag tells a missing snapshot from a real one. Missing entries count as 0 at the end of
    // the run, so without it the whole saved XP would show as gained.
    st.runStartTaken = false;
    if (!st.rules.earnsXP || st.rules.store == nullptr) return;
    for (const data::SynergyDef* d : data::SynergyDefs()) st.runStartXP.push_back(st.rules.store->GetSynergyXP(d->ID));
    st.runStartTaken = true;
}

void snapshotSynergyWaveDamage(World& s) {
    // Sets the baseline that awardSynergyXP compares against, so it must run before the damage
    // that is to count. A tower in several records writes the same value again.
    synergyState& st = s.towerSide.synergy;
    if (!st.rules.earnsXP) return;
    st.waveDmgSnapshot.clear();
    // Once capacity is frozen, an entry is written only while the map has fewer entries than
    // buckets, which avoids a rehash at the standard load factor of 1. A tower left out has no
    // baseline, so its records earn 1 and not 4.
    for (const Tower* t : st.arena)
        if (t != nullptr && (st.waveDmgSnapshot.size() < st.waveDmgSnapshot.bucket_count() || !s.capacityFrozen))
            st.waveDmgSnapshot[t->ID] = t->TotalDamage;
}

void awardSynergyXP(World& s) { addXPToRecords(s, true, 0); }
// A flat 10 per record, with no look at the damage snapshot.
void awardSynergyBossXP(World& s) { addXPToRecords(s, false, 10); }

namespace {

void addProgressRow(std::vector<endSynergyProgress>& rows, size_t i, int64_t start, int64_t end) {
    // A synergy that gained nothing gets no row.
    if (end - start <= 0) return;
    const data::SynergyDef* d = data::SynergyDefs()[i];
    endSynergyProgress r;
    r.ID = d->ID;
    r.Name = d->Name;
    r.XPDelta = end - start;
    r.LevelBefore = synergyLevelFromXP(start);
    r.LevelAfter = synergyLevelFromXP(end);
    r.Color = {d->Color.R, d->Color.G, d->Color.B, d->Color.A};
    // True only when this run crossed level 5: 4 to 5 and 3 to 6 count, 5 to 6 does not.
    r.PlusUnlocked = r.LevelBefore < 5 && r.LevelAfter >= 5;
    rows.push_back(r);
}

// Best first. An insertion sort: stable, and it takes no scratch storage on
// the settling tick (a row per synergy at most).
void sortProgressRows(std::vector<endSynergyProgress>& rows) {
    // Higher final level first, then the larger gain, then the name in ascending order.
    auto before = [](const endSynergyProgress& a, const endSynergyProgress& b) {
        if (a.LevelAfter != b.LevelAfter) return a.LevelAfter > b.LevelAfter;
        if (a.XPDelta != b.XPDelta) return a.XPDelta > b.XPDelta;
        return a.Name < b.Name;
    };
    for (size_t i = 1; i < rows.size(); ++i)
        for (size_t j = i; j > 0 && before(rows[j], rows[j - 1]); --j) std::swap(rows[j], rows[j - 1]);
}

}  // namespace

void computeEndSynergyProgress(World& s, std::vector<endSynergyProgress>& rows) {
    // Cleared ahead of the checks, so an early return leaves the caller an empty list and not the
    // rows of an earlier run.
    rows.clear();
    synergyState& st = s.towerSide.synergy;
    if (!st.rules.earnsXP || st.rules.store == nullptr || !st.runStartTaken) return;
    const auto& defs = data::SynergyDefs();
    for (size_t i = 0; i < defs.size(); ++i)
        addProgressRow(rows, i, i < st.runStartXP.size() ? st.runStartXP[i] : 0, st.rules.store->GetSynergyXP(defs[i]->ID));
    sortProgressRows(rows);
}

// The same rows from two plain XP lists in definition order, without a profile or a world. An
// entry missing from either list counts as 0.
std::vector<endSynergyProgress> synergyProgressRows(std::span<const int64_t> before, std::span<const int64_t> after) {
    std::vector<endSynergyProgress> rows;
    for (size_t i = 0; i < data::SynergyDefs().size(); ++i)
        addProgressRow(rows, i, i < before.size() ? before[i] : 0, i < after.size() ? after[i] : 0);
    sortProgressRows(rows);
    return rows;
}

namespace {

// The flag is read through the pointer at each call, so a lesson starting or ending takes effect
// at once; a null pointer means no lesson.
bool lessonHolds(const synergyState& st) { return st.rules.lessonActive != nullptr && *st.rules.lessonActive; }

// Shows one announcement on the free card: the last record of the
// definition lends its towers.
void showAnnouncement(World& s, const synergyAnnouncement& a) {
    synergyBadgeState& b = s.towerSide.synergy.badge;
    const synergyState& st = s.towerSide.synergy;
    b.active = true;
    b.synergy = a.def;
    b.plus = a.plus;
    b.timer = 0;
    b.dismissing = false;
    b.fadeOut = 0;
    // Stays true when there is no speed to change yet, which also means preSpeed has not been
    // stored for this card.
    b.speedPending = true;
    // The old speed is kept before the slowdown overwrites it. A speed of 1 becomes 0.75, and 0.4
    // would become 0.3 but is held at 0.375.
    if (double* speed = st.rules.gameSpeed) {
        b.speedPending = false;
        b.preSpeed = *speed;
        *speed = std::max(0.375, 0.75 * *speed);
    }
    b.towers.clear();
    for (auto it = st.records.rbegin(); it != st.records.rend(); ++it) {
        if (it->Def->ID != a.def->ID) continue;
        // With capacity frozen, the list may not grow: the card still shows, but without towers,
        // and the skip is counted.
        if (s.capacityFrozen && b.towers.capacity() < size_t(it->count)) {
            ++s.towerSide.synergy.admissionSkipped;
            break;
        }
        for (int64_t k = 0; k < it->count; ++k) b.towers.push_back(st.arena[size_t(it->first + k)]);
        break;
    }
}

}  // namespace

void triggerSynergyDiscovery(World& s, const data::SynergyDef* def, bool plus) {
    synergyState& st = s.towerSide.synergy;
    if (def == nullptr || st.rules.twoSeat || st.rules.replay) return;
    // During a boss entrance the discovery is dropped, not queued.
    if (st.rules.bossEntrance != nullptr && *st.rules.bossEntrance) return;
    // A discovery while a card shows is never announced.
    if (st.badge.active) return;
    const synergyAnnouncement a{def, plus};
    if (!lessonHolds(st)) {
        showAnnouncement(s, a);
        return;
    }
    // Shown over the missile lesson the card would hide its panel, and its close
    // would set the speed step back while the lesson holds the game at 0: it waits.
    for (const synergyAnnouncement& p : st.pending)
        if (p.def == def && p.plus == plus) return;
    // Below capacity a push needs no new storage, so it is allowed even when frozen; otherwise the
    // announcement is dropped and counted.
    if (st.pending.size() < st.pending.capacity() || !s.capacityFrozen) {
        st.pending.push_back(a);
    } else {
        ++st.admissionSkipped;
    }
}

void advanceSynergyAnnouncements(World& s) {
    synergyState& st = s.towerSide.synergy;
    if (st.badge.active || st.pending.empty() || lessonHolds(st)) return;
    // The first to wait is shown; the rest came while its card would have shown.
    const synergyAnnouncement next = st.pending.front();
    // next is a copy, so it outlives the clear, and the list keeps its capacity for later
    // announcements.
    st.pending.clear();
    showAnnouncement(s, next);
}

void checkSynergyPlusDiscovery(World& s, size_t defIndex) {
    synergyState& st = s.towerSide.synergy;
    const synergyEncounterRules& r = st.rules;
    if (r.store == nullptr || !r.marksSeen || r.twoSeat || defIndex >= data::SynergyDefs().size()) return;
    const data::SynergyDef* def = data::SynergyDefs()[defIndex];
    // The level is the cached one, so an award must have refreshed the lists before a new level
    // can show here.
    const int64_t level = cachedLevel(st, defIndex);
    if (level > 4 && defIndex < st.plusSeen.size() && st.plusSeen[defIndex] == 0) {
        // Marked before announcing, so forming the synergy again does nothing more. The mark stays
        // even if triggerSynergyDiscovery then declines to show a card.
        st.plusSeen[defIndex] = 1;
        r.store->MarkSynergyPlusSeen(def->ID);
        if (r.achievements != nullptr) r.achievements->OnSynergyPlusUnlocked(def->ID);
        triggerSynergyDiscovery(s, def, true);
    }
    // From level 10, and only where there is more than one path to choose from. A countdown
    // already running is not restarted.
    if (level > 9 && !st.firstEvolutionTutorialSeen) {
        if (data::EvolutionPathsForSynergy(def->ID).size() > 1 && st.evolutionTutorialTimer <= 0)
            st.evolutionTutorialTimer = 10;
    }
}

}  // namespace hw::gameplay
