#pragma once

// The one-way outlet of combat events. The simulation tells what happened;
// presentation and the host decide what to show or play. Nothing reads an
// answer back, so a World runs the same with any outlet.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/world/tick_events.hpp"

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
};

// What the simulation reports as it goes, for the shell to act on: plain
// records in the order posted. The shell hands them to its outlet whenever
// it takes control back (after each step, at the top of every hook it
// answers), so they act where a direct call would have.
enum class worldReportKind : uint8_t {
    sound,             // id: the sound
    notice,            // notice, tower
    devEvent,          // kind, text: the detail
    crescendoDue,      // the World has begun the last boss's finale; the shell's part follows
    hiveSplit,         // the dread swarm split into its clones
    narrativeOverlay,  // text: the overlay line's id
    omegaPhaseLine,    // id: the last boss's phase
};

struct worldReport {
    worldReportKind kind = worldReportKind::sound;
    playNotice notice = playNotice::place;
    uint32_t textAt = 0, textLength = 0;  // into the buffer's text
    int64_t id = 0;
    const data::TowerDef* tower = nullptr;
    std::string_view devKind;  // a literal
};

class worldReports {
public:
    // Storage taken once, so posting in play allocates nothing.
    worldReports() {
        records.reserve(1024);
        text.reserve(4096);
    }

    // Off, posts are dropped: a World nobody reads keeps nothing.
    bool kept = false;

    void sound(int64_t id) {
        if (kept) post(worldReportKind::sound).id = id;
    }
    void notice(playNotice n, const data::TowerDef* tower) {
        if (!kept) return;
        worldReport& r = post(worldReportKind::notice);
        r.notice = n;
        r.tower = tower;
    }
    void devEvent(std::string_view kind, std::string_view detail) {
        if (!kept) return;
        worldReport& r = post(worldReportKind::devEvent);
        r.devKind = kind;
        keep(r, detail);
    }
    void crescendoDue() {
        if (kept) post(worldReportKind::crescendoDue);
    }
    void hiveSplit() {
        if (kept) post(worldReportKind::hiveSplit);
    }
    void narrativeOverlay(std::string_view id) {
        if (kept) keep(post(worldReportKind::narrativeOverlay), id);
    }
    void omegaPhaseLine(int64_t phase) {
        if (kept) post(worldReportKind::omegaPhaseLine).id = phase;
    }

    bool empty() const { return records.empty(); }
    std::string_view textOf(const worldReport& r) const { return std::string_view(text).substr(r.textAt, r.textLength); }
    // Hands every record to take(r) in the order posted, then empties; what
    // take posts meanwhile is handed on in turn. A drain started inside
    // take does nothing.
    template <class F>
    void drain(F&& take) {
        if (draining || records.empty()) return;
        draining = true;
        for (size_t i = 0; i < records.size(); ++i) {
            const worldReport r = records[i];
            take(r);
        }
        records.clear();
        text.clear();
        draining = false;
    }
    void clear() {
        records.clear();
        text.clear();
    }

private:
    worldReport& post(worldReportKind k) {
        worldReport& r = records.emplace_back();
        r.kind = k;
        return r;
    }
    void keep(worldReport& r, std::string_view s) {
        r.textAt = uint32_t(text.size());
        r.textLength = uint32_t(s.size());
        text.append(s);
    }
    std::vector<worldReport> records;
    std::string text;
    bool draining = false;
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
