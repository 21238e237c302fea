/*
 * Turns the bytes of a replay file into a running encounter. The bytes wait in the room's replay
 * state until beginReplayPlayback has them parsed; watchReplay then takes hero, seed and mode data
 * from the header and swaps in a copy of the profile, and applyReplayStarMods puts the recorded
 * upgrades in force. After that the start of a tick feeds the due records through the encounter's
 * commands, with one index marking how far the list has been played, and a refused command counts
 * as a desync. End screen and overlay take their figures from the summary where it has them.
 * Leaving undoes the profile swap and clears the playback.
 */
#include <algorithm>
#include <chrono>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/rogue/encounter/record.hpp"
#include "internal/save/decode.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/commands/check.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/commands/wire.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

void traceReplayAction(replayRoomView s, const replay::ActionRecord& r) {
    const World& w = s.world();
    log::Printf("[REPLAY] tick=%d action type=%d tower=%s pos=(%.1f,%.1f) towerID=%d currency=%d", w.replayTick,
                r.Type, r.TowerDefID, r.PosX, r.PosY, r.TowerID, w.currency);
}

// Called after the command has run, so the level and the currency it prints are the new ones.
void traceReplayUpgrade(replayRoomView s, uint32_t id, const Tower& t, int64_t cost) {
    log::Printf("[REPLAY] upgrade: tower %d (%s) to level %d, cost %d, currency now %d", id,
                t.Def != nullptr ? std::string_view(t.Def->ID) : std::string_view(), t.Level, cost, s.world().currency);
}

void traceReplayUpgradeMissing(replayRoomView s, uint32_t id) {
    log::Printf("[REPLAY] upgrade: tower ID %d not found (have %d towers)", id, int64_t(s.world().towers.size()));
}

// Watching is not playing: the encounter settles into a copy of the profile
// (its reads stay the player's) and grants no achievements.
void watchOnProfileCopy(replayRoom s) {
    sceneReplayState& rp = s.run();
    sceneHostServices& host = s.host();
    rp.watching = true;
    // The player's own pointers are put aside before anything below overwrites them; endWatch has
    // no other source to restore them from.
    rp.watchedProfile = host.saveManager;
    rp.watchedAchievements = host.achievements;
    rp.watchedMatchAchievements = s.world().match.achievements;
    if (auto* source = dynamic_cast<profileCopySource*>(host.saveManager); source != nullptr)
        rp.watchCopy = source->NewProfileCopy();
    if (rp.watchCopy) useSaveManager(host, rp.watchCopy.get());
    // The match keeps an achievements pointer of its own, so both have to be cleared, and endWatch
    // has to restore both.
    host.achievements = nullptr;
    s.world().match.achievements = nullptr;
}

// Does nothing unless a watch is on, so entry and leaving can both call it without pairing the
// calls.
void endWatch(replayRoom s) {
    sceneReplayState& rp = s.run();
    if (!rp.watching) return;
    sceneHostServices& host = s.host();
    // The host gets the player's profile back before the copy is destroyed below; in the other
    // order it would for a moment point at a freed object.
    useSaveManager(host, rp.watchedProfile);
    host.achievements = rp.watchedAchievements;
    s.world().match.achievements = rp.watchedMatchAchievements;
    rp.watchCopy.reset();
    rp.watching = false;
    rp.watchedProfile = nullptr, rp.watchedAchievements = nullptr, rp.watchedMatchAchievements = nullptr;
}

}  // namespace

// Only stores the bytes, replacing any stored before; parsing and its errors wait for
// setupReplayPlayback.
void SetReplayData(replayRoom s, std::vector<uint8_t> bytes) { s.run().replayData = std::move(bytes); }

// Everything that can fail happens on locals first: parsing, the version and name checks, and
// decoding the roguelike fight and the endless snapshot. The room's state is written only once all
// of it has succeeded, so a bad file never leaves half of its contents behind.
Result<void> setupReplayPlayback(replayRoom s) {
    sceneReplayState& rp = s.run();
    if (rp.replayData.empty()) return Fail(Error("no replay data"));
    auto parsed = replay::ParseReplay(rp.replayData);
    if (!parsed) return Fail(Wrap(parsed.error(), "parse replay"));
    // A versus match plays in the versus replay viewer, which the hub and the
    // tools hand it to; this encounter has no viewer and would play another game.
    if (parsed->Header.FormatVersion == replay::formatVersionVersus &&
        parsed->Header.ReplayKind == replay::replayKindVersusLockstep)
        return Fail(Error("a versus lockstep replay plays in the versus replay viewer"));
    if (auto names = replay::CheckHeaderNames(parsed->Header); !names) return Fail(names.error());
    // A roguelike fight that names its configuration plays that one or none.
    std::shared_ptr<rogue::RogueEncounterConfig> fight;
    // An empty text is no error: the fight stays null and playback goes on without a recorded
    // configuration. A text that is there but does not decode fails the whole setup.
    if (parsed->Header.GameMode == ModeRoguelike && !parsed->Header.RogueEncounter.Text.empty()) {
        auto cfg = rogue::DecodeEncounterRecord(parsed->Header.RogueEncounter.Text);
        if (!cfg) return Fail(Wrap(cfg.error(), "parse replay"));
        fight = std::move(*cfg);
    }
    std::optional<save::EndlessSaveData> resume;
    if (parsed->Header.GameMode == ModeEndless && !parsed->Header.EndlessResume.Text.empty()) {
        auto run = save::DecodeEndlessRunJSON(parsed->Header.EndlessResume.Text);
        if (!run) return Fail(Wrap(run.error(), "parse replay"));
        resume = std::move(*run);
    }
    // Nothing below can return an error, so the playback state is replaced as a whole.
    rp.replayMode = true;
    rp.replayHeader = std::move(parsed->Header);
    // The loadout holds a reference to the header rather than a copy, so it is built again from
    // the header now stored in the room, not from the parsed one that was moved away.
    rp.replayLoadout.reset();
    // Older files carry no loadout: their towers take the watching profile's.
    if (rp.replayHeader->FormatVersion >= 2) rp.replayLoadout = std::make_unique<replayHeaderLoadout>(*rp.replayHeader);
    rp.replayActions = std::move(parsed->Actions);
    rp.replaySummary = std::move(parsed->Summary);
    rp.replayMusic = std::move(parsed->Music);
    rp.replayNextIdx = 0;
    rp.replayRogueEncounter = std::move(fight);
    rp.replayEndlessResume = std::move(resume);
    // One pick or purge anywhere in the file is enough to set this.
    rp.replayPicksRecorded = std::any_of(rp.replayActions.begin(), rp.replayActions.end(), [](const replay::ActionRecord& r) {
        return r.Type == replay::ActionEscalationPick || r.Type == replay::ActionEscalationPurge;
    });
    rp.replaySpeed = 1;
    // The bytes are spent: a later entry finds none, and starts no playback from them, unless a
    // file is armed again.
    rp.replayData.clear();
    return Ok();
}

// The pointer returned looks into the room's own state, so it is good only until
// leaveReplayPlayback or the next setup.
const replay::Header* beginReplayPlayback(replayRoom s) {
    sceneReplayState& rp = s.run();
    // An entry can follow a watch that was never left. Without this, the next watchOnProfileCopy
    // would put the old copy aside as if it were the player's profile.
    endWatch(s);
    rp.replayDesyncs = 0;
    rp.replayFirstDesync.clear();
    // A replay the development tools armed plays at this entry.
    s.agents().takePendingReplay(rp.replayData);
    if (rp.replayData.empty()) return nullptr;
    if (auto r = setupReplayPlayback(s); !r) {
        log::Printf("[REPLAY] playback setup failed: %v", r.error());
        rp.replayMode = false;
        rp.replayData.clear();
        return nullptr;
    }
    return &*rp.replayHeader;
}

// Needs the header that beginReplayPlayback stored; call it only when that returned one.
void watchReplay(replayRoom s) {
    sceneReplayState& rp = s.run();
    const replay::Header& h = *rp.replayHeader;
    s.modes().selectedHeroID = h.HeroID;
    rp.replayHeaderSeed = h.Seed;
    // A daily trial plays its recorded day; a file without the day plays today's.
    if (h.GameMode == ModeDaily)
        if (auto day = replay::ParseDailyDate(h.DailyDate)) s.modes().pendingDailyConfig = data::GetDailyTrialConfigForDate(*day);
    // A resumed endless run resumes its recorded snapshot, never one the hub left.
    sceneModeStates& m = s.modes();
    // The pending snapshot is overwritten even when the file has none, which clears one left from
    // elsewhere. The tower count tells the cases apart: -1 without a snapshot, 0 for a snapshot
    // with no tower list, and 7 for one that lists seven towers.
    if (h.GameMode == ModeEndless) {
        m.pendingEndlessSnapshot = rp.replayEndlessResume;
        m.pendingEndlessSnapshotTowers = -1;
        if (const auto& run = m.pendingEndlessSnapshot; run)
            m.pendingEndlessSnapshotTowers = run->Towers ? int64_t(run->Towers->size()) : 0;
    }
    watchOnProfileCopy(s);
}

void leaveReplayPlayback(replayRoom s) {
    sceneReplayState& rp = s.run();
    endWatch(s);
    rp.replayMode = false;
    rp.replaySpeed = 0;
    rp.replayActions.clear();
    rp.replayMusic.clear();
    rp.replayLoadout.reset();
    rp.replayHeader.reset();
    rp.replaySummary.reset();
    rp.replayData.clear();
    rp.replayNextIdx = 0;
    rp.replayRogueEncounter.reset();
    rp.replayEndlessResume.reset();
    rp.replayPicksRecorded = false;
}

// Rebuilds the star figures from the header's list alone, so an empty list gives the figures of a
// player with no upgrades. The companion is handed the same set, which keeps it in step with the
// towers.
void applyReplayStarMods(replayRoom s) {
    const sceneReplayState& rp = s.run();
    if (!rp.replayMode || !rp.replayHeader) return;
    // A roguelike fight's figures come from its run, rebuilt for playback as
    // it was recorded; the header's profile upgrades would play another fight.
    if (s.world().gameMode == ModeRoguelike && s.modes().rogue.hasEncounterCfg) return;
    data::StarUpgradeSet owned;
    // A set keyed by name: an upgrade the file lists twice still counts once.
    for (const std::string& id : rp.replayHeader->StarUpgrades) owned[id] = true;
    sceneModeStates& m = s.modes();
    m.starMods = data::ComputeTowerStarMods(owned);
    s.companion().takeStarUpgrades(owned);
    log::Printf("[REPLAY] applied %d star upgrades from replay header, startCurrencyMul=%.2f costMul=%.2f",
                int64_t(owned.size()), m.starMods.StartCurrencyMul, m.starMods.CostMult);
}

void replayTickStarted(replayRoom s) {
    const sceneShellState& sh = s.shell();
    sceneReplayState& rp = s.run();
    // Compared with the last speed written, so a steady speed adds no records, and several changes
    // between two ticks leave only the last.
    if (!rp.replayMode && rp.recorder && !(sh.gameSpeed == rp.recordedSimSpeed)) {
        rp.recorder->RecordSimSpeed(uint32_t(s.world().replayTick), sh.gameSpeed);
        rp.recordedSimSpeed = sh.gameSpeed;
    }
    if (!rp.replayMode && rp.recorder && rp.recorder->MusicEnabled())
        rp.recorder->RecordMusic(uint32_t(s.world().replayTick), s.presentation().musicReact.Reading());
    injectReplayActions(s);
}

void injectReplayActions(replayRoom s) {
    sceneReplayState& rp = s.run();
    if (!rp.replayMode) return;
    const uint64_t tick = s.world().replayTick;
    // Takes every record that is due, late ones included. At tick 100, with records for ticks 98,
    // 100, 100 and 101 next, the first three are applied and the index stops at the fourth. The
    // list has to be in tick order, since a later record holds back whatever stands behind it.
    while (rp.replayNextIdx < int64_t(rp.replayActions.size()) &&
           rp.replayActions[size_t(rp.replayNextIdx)].Tick <= tick) {
        // Applying may not touch the list, but take the record by value all the same.
        const replay::ActionRecord& r = rp.replayActions[size_t(rp.replayNextIdx)];
        // The index moves on before the record is applied, so anything that looks at the list
        // during the call sees this one as already played.
        ++rp.replayNextIdx;
        applyReplayAction(s, r);
    }
}

bool playRecordedCrescendoAnswer(replayRoom s) {
    sceneReplayState& rp = s.run();
    if (!rp.replayMode) return false;
    // The question holds the tick, so the answer was recorded for the next one.
    const uint64_t due = s.world().replayTick + 1;
    const int64_t n = int64_t(rp.replayActions.size());
    // Looks ahead with an index of its own, so that finding no answer leaves the playback position
    // untouched. With the game held at tick 500 and an upgrade, the answer and a placement all
    // recorded for 501, the search ends just past the answer: the upgrade and the answer are
    // applied here, and the placement waits for tick 501.
    int64_t end = rp.replayNextIdx;
    bool answered = false;
    while (!answered && end < n && rp.replayActions[size_t(end)].Tick <= due)
        answered = rp.replayActions[size_t(end++)].Type == replay::ActionCrescendoAnswer;
    if (!answered) return false;
    while (rp.replayNextIdx < end) {
        const replay::ActionRecord& r = rp.replayActions[size_t(rp.replayNextIdx)];
        ++rp.replayNextIdx;
        applyReplayAction(s, r);
    }
    return true;
}

void noteReplayDesync(replayRoom s, std::string_view message) {
    sceneReplayState& rp = s.run();
    ++rp.replayDesyncs;
    const uint64_t tick = s.world().replayTick;
    // Only the first message is kept, as later desyncs often just follow from it; the count goes
    // on.
    if (rp.replayFirstDesync.empty()) rp.replayFirstDesync = Sprintf("tick %d: %s", tick, message);
    log::Printf("[REPLAY] DESYNC #%d tick=%d: %s", rp.replayDesyncs, tick, message);
}

void applyReplayAction(replayRoom s, const replay::ActionRecord& r) {
    traceReplayAction(s, r);
    // Only the player's own pause is recorded, and it lost the play its "No pauses".
    if (r.Type == replay::ActionPause) s.world().scoreSkill.paused = true;
    World& w = s.world();
    // One record may unfold into several commands. The return for a tower that is not found leaves
    // only this callback, so the commands after it still run, and it is logged without being
    // counted as a desync.
    commandsOf(r, [&](const encounterCommand& c) {
        const Tower* t = c.kind == commandKind::upgrade ? towerNumbered(w, c.tower) : nullptr;
        if (c.kind == commandKind::upgrade && t == nullptr) {
            traceReplayUpgradeMissing(s, c.tower);
            return;
        }
        // The cost in the log is measured, not looked up: 500 before the command and 380 after it
        // is logged as 120.
        const int64_t before = w.currency;
        const commandOutcome out = applyRecordedCommand(s.commands(), c);
        if (out.refusal) noteReplayDesync(s, *out.refusal);
        else if (t != nullptr) traceReplayUpgrade(s, c.tower, *t, before - w.currency);
        if (!out.note.empty()) log::Printf("[REPLAY] %s", out.note);
    });
    // One sound for the whole record, as the press made it, whatever it raised.
    if (r.Type == replay::ActionUpgrade) s.host().outlet->Sound(soundUpgrade);
}

bool handleReplaySpeedInput(replayRoom s) {
    sceneReplayState& rp = s.run();
    InputView* in = s.host().input;
    if (!rp.replayMode || in == nullptr) return false;
    constexpr std::pair<std::string_view, double> keys[] = {{"1", 1}, {"2", 2}, {"3", 4}, {"4", 8}};
    // The table is searched in order and the first key pressed wins, so 2 and 4 pressed together
    // give 2x.
    for (auto [key, speed] : keys) {
        if (in->KeyJustPressed(key)) {
            rp.replaySpeed = speed;
            return true;
        }
    }
    return false;
}

std::optional<std::chrono::nanoseconds> recordedLevelTime(replayRoomView s) {
    const sceneReplayState& rp = s.run();
    if (!rp.replayMode) return std::nullopt;
    // The summary is the file's word: a figure no run can have counts the ticks instead.
    constexpr double week = 7 * 24 * 3600;
    double sec = rp.replaySummary ? rp.replaySummary->DurationSec : 0;
    // Written as a negated range so that NaN fails it too, along with zero, negative and infinite
    // figures. The fallback counts 60 ticks to the second: 5400 ticks give 90 seconds. The cap of
    // a week also keeps the conversion to nanoseconds far inside 64 bits.
    if (!(sec > 0 && sec <= week)) sec = std::min(week, double(s.world().replayTick) / 60);
    return std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(sec));
}

std::optional<int64_t> recordedCrystals(replayRoomView s) {
    const sceneReplayState& rp = s.run();
    if (!rp.replayMode || !rp.replaySummary || !rp.replaySummary->CrystalsAwarded) return std::nullopt;
    // A recorded zero is returned as zero, which differs from none; a negative figure is raised to
    // zero.
    return std::max<int64_t>(0, *rp.replaySummary->CrystalsAwarded);
}

std::optional<std::vector<endSynergyProgress>> recordedSynergyProgress(replayRoomView s) {
    const sceneReplayState& rp = s.run();
    if (!rp.replayMode || !rp.replaySummary || !rp.replaySummary->SynergyXPGained) return std::nullopt;
    const replay::Summary& sum = *rp.replaySummary;
    // The file's figures, bounded so that no sum of them overflows.
    auto bounded = [](const std::optional<std::map<std::string, int64_t>>& m, const std::string& id) -> int64_t {
        if (!m) return 0;
        auto it = m->find(id);
        return it == m->end() ? 0 : std::clamp<int64_t>(it->second, 0, int64_t(1) << 40);
    };
    // Both lists follow the order of the synergy definitions, so an id in the file that no
    // definition has is dropped. A synergy with 120 before and 30 gained gives 120 and 150; with
    // both at the bound of 2^40 the sum is 2^41.
    std::vector<int64_t> before, after;
    for (const data::SynergyDef* d : data::SynergyDefs()) {
        before.push_back(bounded(sum.SynergyXPBefore, d->ID));
        after.push_back(before.back() + bounded(sum.SynergyXPGained, d->ID));
    }
    return synergyProgressRows(before, after);
}

replayHUDView replayHUDOf(replayRoomView s) {
    const sceneReplayState& rp = s.run();
    replayHUDView v;
    if (!rp.replayMode) return v;
    v.active = true;
    v.speed = rp.replaySpeed;
    // Ticks measure progress best: 300 of 1200 gives 0.25, capped at 1 for a watch that runs past
    // the recorded end. Without a tick total the share of records already applied stands in, and
    // with neither progress stays 0.
    if (rp.replaySummary && rp.replaySummary->TotalTicks != 0)
        v.progress = std::min(1.0, double(s.world().replayTick) / double(rp.replaySummary->TotalTicks));
    else if (!rp.replayActions.empty())
        v.progress = double(rp.replayNextIdx) / double(rp.replayActions.size());
    // A view into the header's string, so it must not be kept beyond the playback.
    if (rp.replayHeader) v.playerName = rp.replayHeader->PlayerName;
    return v;
}

}  // namespace hw::gameplay
