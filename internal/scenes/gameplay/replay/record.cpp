/*
 * Records a live encounter and turns it into a replay file. initReplayRecorder captures the
 * starting state in a header and creates the recorder; during play, actions are added to it with
 * the tick they take effect on. At the end the summary is read from the end screen and the world,
 * the recorder produces the bytes, and the sink saves them in the background. The recorder's
 * presence is the shared switch: without one, the recording functions do nothing or return an
 * error, and a successful save drops it.
 */
#include "internal/scenes/gameplay/replay/record.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/replay/floatkernel.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/save/encoder.hpp"
#include "internal/rogue/encounter/record.hpp"
#include "internal/scenes/gameplay/replay/loadout.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/parts/end_state.hpp"
#include "internal/scenes/gameplay/parts/input_state.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"

namespace hw::gameplay {

namespace {

// Reads the encounter as it stands at the call. The currency, seed, waves and active synergies
// must therefore be set up already, and no tick may have spent or changed them, or the file would
// start from the wrong state.
replay::Header headerOf(replayRoomView s) {
    const World& w = s.world();
    const sceneReplayState& rp = s.run();
    const sceneModeStates& m = s.modes();
    replay::Header h;
    std::string_view v = replayGameVersion;
    // The header stores the version without its leading letter: "v0.0.182-demo" becomes
    // "0.0.182-demo".
    if (v.starts_with('v')) v.remove_prefix(1);
    h.GameVersion = std::string(v);
    h.PlayerName = rp.replayPlayerName;
    h.PlayerID = rp.replayPlayerID;
    h.Platform = "windows";
    h.LevelNum = w.levelNum;
    // An endless maze is played back as one: the mode carries the endless flag.
    h.GameMode = int64_t(w.gameMode == ModeMaze && w.mazeEndless ? ModeEndlessMaze : w.gameMode);
    // Columns come first: 15 columns and 11 rows give "15x11".
    if (const maze::MazeGrid* g = w.enemySide.maze.grid.get(); g != nullptr)
        h.MazeGrid = std::to_string(g->Cols) + "x" + std::to_string(g->Rows);
    h.Difficulty = m.selectedDifficulty;
    h.Seed = w.simRNGSeed;
    h.DailySeed = w.rules.waveSeed;
    h.HeroID = m.selectedHeroID;
    h.StartCurrency = w.currency;
    h.StartLives = w.startingLives;
    h.TotalWaves = int64_t(s.waves().waves.size());
    h.EvolutionSnapshotVersion = 1;
    h.CanonicalFloats = replay::FloatKernel() == replay::canonicalFloatKernel;
    h.NumCPU = int64_t(std::thread::hardware_concurrency());
    h.ScenarioID = s.dev().mcpScenarioID;
    if (w.gameMode == ModeChallenge && m.challenge.def) h.ChallengeID = m.challenge.def->ID;
    // The trial's day, so a watch on another day plays this day's stage and modifiers.
    if (w.gameMode == ModeDaily) h.DailyDate = m.dailyTrialDate;
    // A resumed endless run starts from its snapshot, which playback resumes too.
    if (m.resumedEndlessRun) {
        if (auto run = save::EncodeEndlessRunJSON(*m.resumedEndlessRun); run)
            h.EndlessResume.Text = std::move(*run);
        else
            log::Printf("[REPLAY] endless snapshot not recorded: %v", run.error());
    }
    // What the fight was built from, so playback needs no run.
    if (w.gameMode == ModeRoguelike && m.rogue.encounterCfg)
        h.RogueEncounter.Text = rogue::EncounterRecordJSON(*m.rogue.encounterCfg);
    h.AriaTransmissions = s.host().ariaOverlay != nullptr;
    h.EquippedEvolutionPaths = w.towerSide.synergy.activePathIDs;
    // Sorts the header's own copy, so the same set of paths is written the same way whatever order
    // it was activated in.
    std::sort(h.EquippedEvolutionPaths.begin(), h.EquippedEvolutionPaths.end());
    if (SaveManager* sm = s.host().saveManager; sm != nullptr) {
        // Every type's, as the encounter prepared them: a tower the entry's
        // build list lacks (the first flyer's missile, a pre-placed or
        // console-placed tower) fights with the profile's loadout live too.
        if (auto* profile = dynamic_cast<towerLoadoutSource*>(sm); profile != nullptr)
            writeHeaderLoadout(h, *profile, data::TowerOrder());
        for (const ARIAAbility& a : s.aria().abilities) h.ARIASlots.push_back(int64_t(a.Type));
        // Entries marked as not owned are left out, because applyReplayStarMods takes every name
        // in the list as owned.
        for (const auto& [id, owned] : s.aria().upgrades)
            if (owned) h.StarUpgrades.push_back(id);
        // The store interfaces are optional for a save manager: one that does not implement an
        // interface leaves those header fields as they were.
        if (auto* store = dynamic_cast<synergyProgressStore*>(sm); store != nullptr) writeHeaderSynergyLevels(h, *store);
        if (auto* xp = dynamic_cast<heroXPStore*>(sm); xp != nullptr) writeHeaderHeroXP(h, *xp);
        writeHeaderMastery(h, *sm, w.gameMode, w.levelNum);
        writeHeaderRoster(h, *sm);
    }
    return h;
}

// The score, kills, damage and synergy rows come from the end screen, so they are only as final as
// that screen is at the call. TotalTicks is what replayHUDOf later measures progress against.
replay::Summary summaryOf(replayRoomView s, bool victory) {
    const World& w = s.world();
    const sceneEndOfLevelState& end = s.endOfLevel();
    replay::Summary sum;
    sum.Score = end.endScreen.finalScore;
    sum.WavesCompleted = s.waves().waveMgr.WaveNumber;
    sum.EnemiesKilled = end.endScreen.finalEnemiesKilled;
    sum.DamageDealt = end.endScreen.finalDamageDealt;
    sum.LivesRemaining = w.lives;
    sum.Victory = victory;
    sum.DurationSec = std::chrono::duration<double>(end.levelElapsedTime).count();
    sum.TotalTicks = uint32_t(w.replayTick);
    // Finalized statistics are preferred. Rows are added up, so two rows of one tower type merge
    // into a single entry.
    if (end.endScreen.statsFinalized) {
        for (const TowerTypeStats& t : end.endScreen.finalTowerTypeStats) {
            sum.TowerCounts[std::string(t.TowerID)] += t.Count;
            sum.TowerDamage[std::string(t.TowerID)] += t.TotalDamage;
        }
    } else {
        // Before the statistics are final, only the towers now in the world count: two of one type
        // with 300 and 450 damage give a count of 2 and 750 damage.
        for (const Tower* t : w.towers) {
            const data::TowerDef* d = t != nullptr ? t->Def : nullptr;
            if (d == nullptr) continue;
            ++sum.TowerCounts[d->ID];
            sum.TowerDamage[d->ID] += t->TotalDamage;
        }
    }
    sum.CurrencyUsed = w.match.currencySpent;
    sum.FinalCurrency = w.currency;
    sum.FinalLives = w.lives;
    sum.CrystalsAwarded = end.crystalsAwarded;
    const synergyState& st = w.towerSide.synergy;
    const auto& defs = data::SynergyDefs();
    // Both maps are created even if no row follows. An empty map says the run gained nothing,
    // while an absent one makes recordedSynergyProgress return none.
    sum.SynergyXPBefore.emplace(), sum.SynergyXPGained.emplace();
    for (const endSynergyProgress& row : end.endScreen.finalSynergyProgress) {
        int64_t before = 0;
        // The starting experience is stored by position in the definitions, not by id, so the
        // row's id is first matched to its index. The loop stops at the shorter list, and a
        // synergy without a starting value counts from 0.
        for (size_t i = 0; i < defs.size() && i < st.runStartXP.size(); ++i)
            if (defs[i]->ID == row.ID) before = st.runStartXP[i];
        (*sum.SynergyXPBefore)[std::string(row.ID)] = before;
        (*sum.SynergyXPGained)[std::string(row.ID)] = row.XPDelta;
    }
    return sum;
}

}  // namespace

const sceneDevHooks& replayRoom::dev() const { return agentsPart->view(); }

void replayFolderSink::SaveReplay(std::vector<uint8_t> bytes, int64_t level, int64_t maxReplays) {
    // The job owns all it uses: the folder is copied and the bytes are moved in. The time passed
    // on is read when the job runs, not when the save was queued.
    saves.Queue([dir = dir, bytes = std::move(bytes), level, maxReplays] {
        replay::SaveReplayFile(dir, bytes, level, maxReplays, std::chrono::system_clock::now());
    });
}

void initReplayRecorder(replayRoom s) {
    const sceneShellState& sh = s.shell();
    sceneReplayState& rp = s.run();
    const World& w = s.world();
    // Dropped before the checks below, so an encounter that is not to be recorded cannot go on
    // writing into the recorder of the one before.
    rp.recorder.reset();
    if (rp.replayMode || w.gameMode == ModeCoop || w.gameMode == ModeVersus) return;
    if (w.gameMode == ModeTowerPreview || w.gameMode == ModeTutorial) return;
    // In a connected session only the host records.
    if (s.modes().mp.conn != nullptr && !s.modes().mp.isHost) return;
    // The baseline for replayTickStarted, which writes a speed only once it differs from this.
    rp.recordedSimSpeed = sh.gameSpeed;
    rp.recorder = replay::NewRecorderWithCapacity(replay::sceneActionCapacity, replay::sceneTowerIDCapacity, headerOf(s));
    // Music the towers hear is kept tick by tick, so playback hears the same.
    if (s.presentation().musicReact.Driven()) rp.recorder->EnableMusic(replay::sceneMusicRunCapacity);
}

void recordReplayAction(replayRoom s, const replay::Action& a) {
    const sceneShellState& sh = s.shell();
    sceneReplayState& rp = s.run();
    if (!rp.recorder || a.Type == replay::ActionLivesSync || a.Type == replay::ActionMusicTrack) return;
    const World& w = s.world();
    uint32_t tick = uint32_t(w.replayTick);
    // Commands from outside the tick, and speed changes, act from the next tick.
    if (!sh.inSimTick || a.Type == replay::ActionSpeed) ++tick;
    if (SaveManager* sm = s.host().saveManager; sm != nullptr && sm->IsPerfLoggingEnabled())
        log::Printf("[REPLAY-REC] tick=%d action type=%d tower=%s pos=(%.1f,%.1f) currency=%d", tick, a.Type,
                    a.TowerDefID, a.PosX, a.PosY, w.currency);
    rp.recorder->RecordSentAction(tick, a);
}

void recordStartingHero(replayRoom s) {
    sceneReplayState& rp = s.run();
    // Replaces the hero headerOf wrote when the recorder was created. Once a tick has run, the
    // recorded starting hero no longer changes.
    if (rp.recorder && s.world().replayTick == 0) rp.recorder->SetHeroID(s.modes().selectedHeroID);
}

// Leaves the recorder in place; finalizeReplay is the one that drops it.
Result<std::vector<uint8_t>> buildReplayFile(replayRoomView s, bool victory) {
    const sceneReplayState& rp = s.run();
    if (!rp.recorder) return Fail(Error("no replay is being recorded"));
    return rp.recorder->Finalize(summaryOf(s, victory));
}

void finalizeReplay(replayRoom s, bool victory) {
    sceneReplayState& rp = s.run();
    const World& w = s.world();
    // These early returns, like a failed build below, keep the recorder, so the recording is not
    // lost by them.
    if (!rp.recorder || s.host().saveManager == nullptr || s.dev().devConsolePerfTest) return;
    if (w.gameMode == ModeVersus || w.gameMode == ModeCoop || rp.replaySink == nullptr) return;
    auto bytes = buildReplayFile(s, victory);
    if (!bytes) {
        log::Printf("[REPLAY] finalize error: %v", bytes.error());
        return;
    }
    // The limit on kept replays is read here on the game loop and passed as a number, so the
    // background save never touches the save manager.
    rp.replaySink->SaveReplay(std::move(*bytes), w.levelNum, s.host().saveManager->GetMaxReplays());
    // Makes a second call do nothing: finishSettledReplay, run after a normal end, finds no
    // recorder and writes no second file.
    rp.recorder.reset();
}

void finishSettledReplay(replayRoom s) {
    const endScreenState& e = s.endOfLevel().endScreen;
    if (!s.run().recorder || !e.settled) return;
    // A delay still running shows which way the encounter was settled, and victory is tested
    // first. With both timers at zero or below, nothing is written.
    if (e.victoryDelayTimer > 0) {
        finalizeReplay(s, true);
    } else if (e.defeatDelayTimer > 0) {
        finalizeReplay(s, false);
    }
}

// Blocks until the sink reports its saves done; without a sink it returns at once.
void waitReplaySaves(replayRoom s) {
    if (replayFileSink* sink = s.run().replaySink; sink != nullptr) sink->WaitSaves();
}

}  // namespace hw::gameplay
