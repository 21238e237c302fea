#pragma once

// The shell's one-way outlet of combat events: the World's reports and the
// shell's own steps reach presentation and the host through it, which decide
// what to show or play. Nothing reads an answer back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/world/tick_events.hpp"

namespace hw::data {
struct WaveDef;
}

namespace hw::gameplay {

struct Enemy;
struct Tower;

class combatEvents {
public:
    virtual ~combatEvents() = default;
    virtual void Sound(int64_t sound) = 0;
    // A notice for the modes that watch play (tutorial challenge objectives);
    // tower: the tower placed, for a placement.
    virtual void Notice(playNotice n, const data::TowerDef* tower) = 0;
    // The World began the campaign's scripted finale: the shell's part of its start.
    virtual void CrescendoDue() {}
    // The dread swarm split into its clones: the HUD warns of the second swarm.
    virtual void HiveSplit() {}
    // A development event for agents following play ("tower_place", "wave_start", ...).
    virtual void DevEvent(std::string_view kind, std::string_view detail) { (void)kind, (void)detail; }
    // A line for ARIA from the overlay table (the bosses' mid-fight lines), by its id.
    virtual void NarrativeOverlay(std::string_view id) { (void)id; }
    // The last boss entered a phase ARIA speaks about.
    virtual void OmegaPhaseLine(int64_t phase) { (void)phase; }
    // The wave director's steps the shell follows: the modes score a started
    // wave, the screen flashes a boss's entrance and takes its arrival, the
    // build list follows the first flyers or the level's surprise takes them.
    virtual void WaveStarted(const data::WaveDef& def) { (void)def; }
    virtual void BossEntering() {}
    virtual void BossArrived() {}
    virtual void RefreshBuildRoster() {}
    virtual void StartFlyerSurprise() {}
};

// The profile's skills for a tower type without a prepared loadout, filtered
// by the encounter's rules, as the scene answers them. A World without one
// gives such towers no skills on a mode switch.
class towerSkillFallback {
public:
    virtual ~towerSkillFallback() = default;
    // False when there is no answer (no profile source).
    virtual bool SkillsFor(std::string_view type, std::vector<data::SkillID>& out) = 0;
};

// The competitive kit a versus encounter builds with, which the shell owns:
// whether a tower type has one, and the kit's skills for a mode with the
// kit's modes on a tower. A World without one has no kits.
class towerKitRules {
public:
    virtual ~towerKitRules() = default;
    virtual bool HasKit(std::string_view type) const = 0;
    // False, the tower unchanged, without a kit or for a mode not in it.
    virtual bool ApplyKit(Tower* t, int64_t mode) const = 0;
};

// What the wave pips read of the wave director. A World without one shows
// no wave as running and none as ready.
class waveDirectorView {
public:
    virtual ~waveDirectorView() = default;
    virtual bool WaveActive() const = 0;
    virtual bool CanSpawnNextWave() const = 0;
};

// Drops every event: for worlds without a presentation (tests, tools).
class silentEvents final : public combatEvents {
public:
    void Sound(int64_t) override {}
    void Notice(playNotice, const data::TowerDef*) override {}
};

// A shared outlet that keeps nothing; the default of every World.
inline combatEvents& silentCombatEvents() {
    static silentEvents none;
    return none;
}

}  // namespace hw::gameplay
