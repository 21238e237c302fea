#pragma once

// Everything that leaves the World for the shell and the presentation, as
// plain records in one buffer in the order posted: the effects the picture
// shows (rings, arcs, flashes, particles, impacts, muzzle flashes), the
// floating numbers, the simulation's reports (sounds, notices, development
// events, the bosses' lines) and what the tick tells the shell (its sounds,
// notices, the shake and the encounter's end).
//
// Each family has its own taker, which drains it where it acts: the
// presentation takes effects and numbers once a frame, the shell takes
// reports whenever it takes control back and the tick's records once the
// tick is over. A drain hands on only its own family, so what another family
// posted in between waits in its place. The storage is taken once, so
// posting in play allocates nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "internal/scenes/gameplay/world/combat_visuals.hpp"
#include "internal/scenes/gameplay/world/tick_events.hpp"

namespace hw::data {
struct WaveDef;
}

namespace hw::gameplay {

// What the simulation reports as it goes, for the shell to act on.
enum class worldReportKind : uint8_t {
    sound,             // id: the sound
    notice,            // notice, tower
    devEvent,          // kind, text: the detail
    crescendoDue,      // the World has begun the last boss's finale; the shell's part follows
    hiveSplit,         // the dread swarm split into its clones
    narrativeOverlay,  // text: the overlay line's id
    omegaPhaseLine,    // id: the last boss's phase
    // The wave director's, taken when its call returns: nothing the director
    // does after posting reads what the shell makes of them.
    waveStarted,       // wave: the wave that started, in storage kept until the reports are taken
    bossEntering,      // a boss's entrance began
    bossArrived,       // the boss's entrance ended and it is on the field
    buildRosterStale,  // the first flyers came: the build list follows them
    flyerSurprise,     // the level's Reprise surprise takes the first flyers' alert
};

struct worldReport {
    worldReportKind kind = worldReportKind::sound;
    playNotice notice = playNotice::place;
    uint32_t textAt = 0, textLength = 0;  // into the buffer's text
    int64_t id = 0;
    const data::TowerDef* tower = nullptr;
    std::string_view devKind;  // a literal
    const data::WaveDef* wave = nullptr;
};

// The families, numbered as the record's alternatives.
enum class postedFamily : uint8_t { visual = 1, number, report, tick };

class postedEvents {
public:
    // How many of a family may wait at once; past it a post is dropped and
    // counted. Room for the largest field dying in one tick: for each of its
    // 8,192 enemies a burst, a ring, an impact and its impulse. At most 30
    // numbers live at once and none leaves before the posts are taken, so a
    // number past its room would find the list full anyway. Reports have no
    // limit, only the room reserved.
    static constexpr size_t visualRoom = 32768;
    static constexpr size_t numberRoom = 64;
    static constexpr size_t tickRoom = 256;
    static constexpr size_t reportRoom = 1024;

    postedEvents() {
        records.reserve(visualRoom + numberRoom + tickRoom + reportRoom);
        text.reserve(4096);
    }

    // Off, reports are dropped: a World nobody reads keeps none.
    bool kept = false;

    // Effects and numbers. False, and counted, past the family's room.
    bool visual(const combatVisual& v) { return post(postedFamily::visual, visualRoom, v); }
    bool number(const damageNumberPost& p) { return post(postedFamily::number, numberRoom, p); }

    // Reports.
    void sound(int64_t id) {
        if (kept) postReport(worldReportKind::sound).id = id;
    }
    void notice(playNotice n, const data::TowerDef* tower) {
        if (!kept) return;
        worldReport& r = postReport(worldReportKind::notice);
        r.notice = n;
        r.tower = tower;
    }
    void devEvent(std::string_view kind, std::string_view detail) {
        if (!kept) return;
        worldReport& r = postReport(worldReportKind::devEvent);
        r.devKind = kind;
        keep(r, detail);
    }
    void crescendoDue() {
        if (kept) postReport(worldReportKind::crescendoDue);
    }
    void hiveSplit() {
        if (kept) postReport(worldReportKind::hiveSplit);
    }
    void narrativeOverlay(std::string_view id) {
        if (kept) keep(postReport(worldReportKind::narrativeOverlay), id);
    }
    void omegaPhaseLine(int64_t phase) {
        if (kept) postReport(worldReportKind::omegaPhaseLine).id = phase;
    }
    void waveStarted(const data::WaveDef& def) {
        if (kept) postReport(worldReportKind::waveStarted).wave = &def;
    }
    void bossEntering() {
        if (kept) postReport(worldReportKind::bossEntering);
    }
    void bossArrived() {
        if (kept) postReport(worldReportKind::bossArrived);
    }
    void buildRosterStale() {
        if (kept) postReport(worldReportKind::buildRosterStale);
    }
    void flyerSurprise() {
        if (kept) postReport(worldReportKind::flyerSurprise);
    }
    std::string_view textOf(const worldReport& r) const { return std::string_view(text).substr(r.textAt, r.textLength); }

    // The tick's records. False, and counted, past the family's room.
    bool tick(const tickEvent& e) { return post(postedFamily::tick, tickRoom, e); }
    // Overwrites the waiting tick record of e's kind, else posts: for kinds
    // of which only the latest counts, so they never take more than one slot.
    bool latestTick(const tickEvent& e) {
        for (size_t i = from[at(postedFamily::tick)]; i < records.size(); ++i)
            if (tickEvent* t = std::get_if<tickEvent>(&records[i]); t != nullptr && t->kind == e.kind) {
                *t = e;
                return true;
            }
        return tick(e);
    }
    // For an ending, the shake or a notice: when the tick's room is full,
    // its sounds play now rather than crowd it out.
    template <class F>
    bool tickMakingRoom(const tickEvent& e, F&& play) {
        if (tickFull()) drainTickSounds(play);
        return e.kind == tickEventKind::shake ? latestTick(e) : tick(e);
    }
    bool tickFull() const { return waiting[at(postedFamily::tick)] == tickRoom; }
    // Hands the tick's waiting sounds to play(id) in their order, the ones
    // posted meanwhile too; its other records wait on.
    template <class F>
    void drainTickSounds(F&& play) {
        const size_t f = at(postedFamily::tick);
        for (size_t i = from[f]; i < records.size() && waiting[f] > 0; ++i) {
            const tickEvent* t = std::get_if<tickEvent>(&records[i]);
            if (t == nullptr || t->kind != tickEventKind::sound) continue;
            const int64_t id = t->id;
            take(i, f);
            play(id);
        }
        while (from[f] < records.size() && records[from[f]].index() != f) ++from[f];
        settle();
    }
    // Hands the tick's records waiting now to take(e) in their order; what
    // is posted to the tick meanwhile is dropped with them.
    template <class F>
    void drainTick(F&& take) {
        const size_t f = at(postedFamily::tick);
        const size_t end = records.size();
        draining[f] = true;
        for (size_t i = from[f]; i < end && waiting[f] > 0; ++i) {
            if (records[i].index() != f) continue;
            const tickEvent e = std::get<tickEvent>(records[i]);
            this->take(i, f);
            take(e);
        }
        draining[f] = false;
        clear(postedFamily::tick);
    }

    // Hand every waiting record of the family to take(v) in the order
    // posted; what take posts of it meanwhile is handed on in turn. A drain
    // of a family started inside its own drain does nothing.
    template <class F>
    void drainVisuals(F&& take) {
        drainFamily<combatVisual>(postedFamily::visual, take);
    }
    template <class F>
    void drainNumbers(F&& take) {
        drainFamily<damageNumberPost>(postedFamily::number, take);
    }
    template <class F>
    void drainReports(F&& take) {
        drainFamily<worldReport>(postedFamily::report, take);
    }

    // Drops the waiting effects drop(v) answers true for; the rest keep their order.
    template <class F>
    void dropVisuals(F&& drop) {
        const size_t f = at(postedFamily::visual);
        for (size_t i = from[f]; i < records.size(); ++i)
            if (const combatVisual* v = std::get_if<combatVisual>(&records[i]); v != nullptr && drop(*v)) take(i, f);
        settle();
    }
    // Drops every waiting record of the family.
    void clear(postedFamily family) {
        const size_t f = at(family);
        for (size_t i = from[f]; i < records.size() && waiting[f] > 0; ++i)
            if (records[i].index() == f) take(i, f);
        from[f] = records.size();
        settle();
    }

    bool empty(postedFamily f) const { return waiting[at(f)] == 0; }
    size_t size(postedFamily f) const { return waiting[at(f)]; }
    uint64_t dropped(postedFamily f) const { return lost[at(f)]; }

private:
    using record = std::variant<std::monostate, combatVisual, damageNumberPost, worldReport, tickEvent>;
    static constexpr size_t families = std::variant_size_v<record>;
    static constexpr size_t at(postedFamily f) { return size_t(f); }

    template <class T>
    bool post(postedFamily family, size_t room, const T& v) {
        const size_t f = at(family);
        if (waiting[f] == room) {
            ++lost[f];
            return false;
        }
        makeRoom();
        records.emplace_back(v);
        ++waiting[f];
        return true;
    }
    worldReport& postReport(worldReportKind k) {
        makeRoom();
        worldReport& r = std::get<worldReport>(records.emplace_back(worldReport{}));
        r.kind = k;
        ++waiting[at(postedFamily::report)];
        return r;
    }
    void keep(worldReport& r, std::string_view s) {
        r.textAt = uint32_t(text.size());
        r.textLength = uint32_t(s.size());
        text.append(s);
    }
    void take(size_t i, size_t f) {
        records[i].emplace<std::monostate>();
        --waiting[f];
    }
    template <class T, class F>
    void drainFamily(postedFamily family, F& take) {
        const size_t f = at(family);
        if (draining[f] || waiting[f] == 0) return;
        draining[f] = true;
        for (size_t i = from[f]; i < records.size() && waiting[f] > 0; ++i) {
            if (records[i].index() != f) continue;
            const T v = std::get<T>(records[i]);
            this->take(i, f);
            take(v);
        }
        from[f] = records.size();
        draining[f] = false;
        settle();
    }
    bool anyDraining() const {
        for (bool d : draining)
            if (d) return true;
        return false;
    }
    // Once every family is taken the buffer starts over; the reports' text
    // goes as soon as no report waits.
    void settle() {
        if (waiting[at(postedFamily::report)] == 0 && !draining[at(postedFamily::report)]) text.clear();
        if (anyDraining()) return;
        for (size_t w : waiting)
            if (w != 0) return;
        records.clear();
        from.fill(0);
    }
    // A buffer whose families are drained at different points may fill with
    // taken records: they are dropped before the storage would grow, never
    // while a drain walks it.
    void makeRoom() {
        if (records.size() < records.capacity() || anyDraining()) return;
        std::erase_if(records, [](const record& r) { return r.index() == 0; });
        from.fill(0);
    }

    std::vector<record> records;
    std::string text;
    std::array<size_t, families> waiting{};
    std::array<size_t, families> from{};  // no record of the family waits before this
    std::array<uint64_t, families> lost{};
    std::array<bool, families> draining{};
};

}  // namespace hw::gameplay
