// The end screen's footer actions for every mode and outcome, and the
// stage re-entry that retry and next use.

#include <string>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/data/levels.hpp"
#include "internal/coop/rules.hpp"
#include "internal/maze/maps.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/aria_scene_state.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"

namespace hw::gameplay {

namespace {

int64_t mazeMapCount() { return int64_t(maze::MazeMaps().size()); }

}  // namespace

bool endScreenVictory(endOfLevelRoomView room) { return endScreenVictory(room.shell(), room.endOfLevel()); }
// Already true while the defeat delay counts down, whatever the state says by then.
bool endScreenDefeat(endOfLevelRoomView room) {
    return room.shell().state == StateDefeat || room.endOfLevel().endScreen.defeatDelayTimer > 0;
}

bool endScreenHasNextLevel(endOfLevelRoomView room) {
    const World& w = room.world();
    if (w.gameMode == ModeCampaign) return w.levelNum + 1 <= data::TotalLevels();
    if (w.gameMode == ModeMaze) return w.levelNum + 1 <= mazeMapCount();
    return false;
}

// The index counts from zero: in a gauntlet of three levels, index 1 has a next one (2 < 3) and
// index 2 has none.
bool endScreenHasNextGauntletLevel(endOfLevelRoomView room) {
    const sceneModeStates& m = room.modes();
    return m.gauntletDef && m.gauntletLevelIndex + 1 < int64_t(m.gauntletDef->Levels.size());
}

// The credits follow a won final campaign level: level 75, or the last
// level this build has a layout for (the hub opens its CREDITS group there too).
bool endScreenLeadsToCredits(endOfLevelRoomView room) {
    const World& w = room.world();
    return w.gameMode == ModeCampaign && (w.levelNum == 75 || w.levelNum == data::TotalLevels()) &&
           endScreenVictory(room);
}

std::string_view endScreenExitLabel(endOfLevelRoomView room) {
    const World& w = room.world();
    if (w.gameMode == ModeCustom) return "EDITOR";
    if (endScreenLeadsToCredits(room)) return "CREDITS";
    return "MENU";
}

SceneID endScreenExitScene(endOfLevelRoomView room) {
    // No map-editor scene is registered: asking for it would leave the host with no scene to run.
    if (endScreenLeadsToCredits(room)) return 7;
    return 2;
}

namespace {

// Zero means no first press was made. The deadline tick itself still counts: armed at tick 1000
// with a deadline of 1300, a press at 1300 confirms and one at 1301 asks again.
bool coopAbandonArmed(endOfLevelRoom& room) {
    const uint64_t until = room.endOfLevel().endScreen.coopAbandonConfirmUntil;
    return until != 0 && until >= room.stage().coopControlTick();
}

}  // namespace

// The span looks into the scene's actionBuf, so the next call overwrites what an earlier one
// returned. The first matching branch decides alone, and performEndScreenAction tests the special
// cases in the same order; a new case has to go into both chains at the same place.
std::span<const endScreenAction> endScreenAvailableActions(endOfLevelRoom room) {
    World& w = room.world();
    sceneModeStates& m = room.modes();
    auto& b = room.endOfLevel().endScreen.actionBuf;
    size_t n = 0;
    // Writes at n without a check of its own: the longest branches add three entries, so actionBuf
    // must hold at least that many.
    auto add = [&](endScreenActionID id, std::string_view label, std::string_view key, endScreenActionAccent accent,
                   bool primary) { b[n++] = {id, label, key, accent, primary}; };
    const bool victory = endScreenVictory(room), defeat = endScreenDefeat(room);
    // Before an ending there is nothing to offer, and performEndScreenAction therefore refuses
    // every id.
    if (!victory && !defeat) return {};
    if (room.aria().training.active) {
        add(endActionLeave, "BACK TO TRAINING", "[ENTER]", 1, true);
    } else if (w.gameMode == ModeTutorial && victory) {
        add(endActionLeave, "CONTINUE", "[ENTER]", 1, true);
    } else if (w.gameMode == ModeRoguelike && m.rogue.hasEncounterCfg) {
        add(endActionLeave, "CONTINUE", "[ENTER]", 4, true);
    } else if (w.gameMode == ModeCoop && room.stage().coopEndResultsPending()) {
        // While results are pending this is the sole choice, so no vote can be cast. The label is
        // chosen anew on each call and falls back by itself once the confirmation runs out.
        add(endActionLeave, coopAbandonArmed(room) ? "CONFIRM: END UNSYNCED SESSION" : "ABANDON RESULT SYNC", "[ESC]", 3,
            false);
    } else if (w.gameMode == ModeCoop) {
        // A partner that left can never agree: its votes would be buttons that wait forever.
        add(endActionLeave, "LEAVE SESSION", "[ESC]", 0, room.stage().coopPartnerLeft());
        if (!room.stage().coopPartnerLeft()) {
            add(endActionRetry, room.stage().coopVoteLabel(1), "[R]", 2, false);
            if (victory && coop::hasAuthoredNextOperation(w.levelNum))
                add(endActionNext, room.stage().coopVoteLabel(2), "[N]", 1, true);
        }
    } else if (w.gameMode == ModeVersus) {
        add(endActionLeave, "LEAVE MATCH", "[ENTER]", 0, false);
        // A rematch is offered for bot difficulties 1 to 5; with any other value, leaving is the
        // only choice.
        if (m.mp.versusBotDifficulty >= 1 && m.mp.versusBotDifficulty <= 5)
            add(endActionRetry, "REMATCH BOT", "[R]", 2, true);
    } else if (w.gameMode == ModeGauntlet) {
        // The won last level keeps the same action under another label; performEndScreenAction
        // finds no next level for it and leaves for scene 2.
        if (victory) add(endActionNext, endScreenHasNextGauntletLevel(room) ? "NEXT" : "COMPLETE", "[N]", 1, true);
        else add(endActionRetry, "RETRY", "[R]", 2, false);
        add(endActionAbandon, "ABANDON", "[ESC]", 0, false);
    } else if (defeat || (w.gameMode != ModeCampaign && w.gameMode != ModeCustom && w.gameMode != ModeMaze)) {
        // Tutorial defeats and roguelike fights without an encounter config come here too, since
        // their branches above did not match.
        if (defeat) {
            add(endActionLeave, endScreenExitLabel(room), "[ENTER]", 0, false);
            add(endActionRetry, "RETRY", "[R]", 2, false);
        } else {
            add(endActionLeave, "CONTINUE", "[ENTER]", 1, true);
        }
    } else {
        // Only wins in campaign, custom and maze reach this branch.
        add(endActionLeave, endScreenExitLabel(room), "[ENTER]", 0, false);
        add(endActionRetry, "RETRY", "[R]", 2, false);
        if (endScreenHasNextLevel(room)) {
            // Views into the start-up tables: drawing composes nothing.
            const auto& table = w.gameMode == ModeMaze ? tables().mazeLabels : tables().stageLabels;
            // The tables are indexed by the level number itself: after level 4 the label is
            // table[5]. A number past the table's end gets the plain NEXT.
            const size_t j = size_t(w.levelNum + 1);
            add(endActionNext, j < table.size() ? std::string_view(table[j]) : std::string_view("NEXT"), "[N]", 1,
                true);
        }
    }
    return {b.data(), n};
}

// Lowers the letters, keeps the digits and turns each run of other characters into one underscore:
// "CONFIRM: END UNSYNCED SESSION" becomes "confirm_end_unsynced_session", the colon and the space
// after it giving a single one. A label without letters or digits gives an empty string.
std::string endScreenChoiceName(std::string_view label) {
    std::string out;
    for (char c : label) {
        if (c >= 'A' && c <= 'Z') out += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
        else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

// False means the action is not on offer now or, for a co-op vote, is what casting the vote
// returned.
bool performEndScreenAction(endOfLevelRoom room, endScreenActionID id) {
    World& w = room.world();
    const sceneHostServices& host = room.host();
    sceneModeStates& m = room.modes();
    bool found = false;
    // The list is built again at the press, so a button drawn earlier no longer works once its
    // offer is gone, such as a retry vote after the partner left.
    for (const endScreenAction& a : endScreenAvailableActions(room)) found = found || a.ID == id;
    if (!found) return false;
    auto go = [&](SceneID to) {
        if (host.game != nullptr) host.game->SetScene(to);
    };
    const bool victory = endScreenVictory(room);
    if (room.aria().training.active) {
        go(2);
    } else if (w.gameMode == ModeTutorial && victory) {
        if (host.saveManager != nullptr) host.saveManager->SetTutorialCompleted(true);
        go(2);
    } else if (w.gameMode == ModeRoguelike && m.rogue.hasEncounterCfg) {
        prepareRogueEndResult(room.stage().rogueFight());
        // A watched fight hands the run nothing (its result would overwrite the live run);
        // it ends where leaving any replay does.
        go(m.rogue.watched ? 2 : 9);
    } else if (w.gameMode == ModeCoop) {
        // The vote numbers are those coopVoteLabel is asked for above: 1 for retry, 2 for next.
        if (id != endActionLeave) return room.stage().castCoopEndScreenVote(id == endActionNext ? 2 : 1);
        // Unsynced, the first press only asks for a confirmation.
        if (room.stage().coopEndResultsPending() && !coopAbandonArmed(room)) {
            // The confirmation stays open for 300 control ticks. The press counts as handled,
            // though the scene does not change.
            room.endOfLevel().endScreen.coopAbandonConfirmUntil = room.stage().coopControlTick() + 300;
            return true;
        }
        if (m.mp.conn != nullptr) room.stage().leaveMultiplayerGame();
        else go(2);
    } else if (w.gameMode == ModeGauntlet) {
        // A retry goes back to the gauntlet's first level, not to the one just lost.
        if (id == endActionRetry) restartGauntlet(room);
        else if (id == endActionNext && endScreenHasNextGauntletLevel(room)) startNextGauntletLevel(room);
        else go(2);
    } else if (id == endActionRetry) {
        restartLevel(room);
    } else if (id == endActionNext) {
        startNextLevel(room);
    } else if (w.gameMode == ModeCampaign && room.stage().upgradeTutorialPending()) {
        go(2);  // the upgrade tutorial seen and not done waits in the hub, before any credits
    } else {
        go(endScreenExitScene(room));
    }
    return true;
}

// Enters whatever level the World names at that moment, so callers set levelNum, and the
// gauntlet's index, first.
void reenterStage(endOfLevelRoom room) {
    sceneModeStates& m = room.modes();
    room.agents().keepPerfTestForReentry();
    if (m.mp.conn != nullptr) m.mp.preserveConnection = true;  // the session goes on into the new encounter
    room.stage().reenterStage();
    ++room.endOfLevel().stageReentries;
}

void restartLevel(endOfLevelRoom room) {
    const sceneHostServices& host = room.host();
    room.agents().skipNextTowerShowcase();
    // The stored run is cleared before the stage is entered again, as the retry is a new run.
    if (room.world().gameMode == ModeEndless && host.saveManager != nullptr) host.saveManager->ClearActiveEndlessRun();
    reenterStage(room);
}

void startNextLevel(endOfLevelRoom room) {
    World& w = room.world();
    const int64_t bound = w.gameMode == ModeMaze ? mazeMapCount() : data::TotalLevels();
    // At the last level nothing happens: neither the number nor the stage changes.
    if (w.levelNum + 1 > bound) return;
    ++w.levelNum;
    reenterStage(room);
}

void restartGauntlet(endOfLevelRoom room) {
    sceneModeStates& m = room.modes();
    // Without a level list there is no first level to take, so the current one is restarted.
    if (!m.gauntletDef || m.gauntletDef->Levels.empty()) {
        restartLevel(room);
        return;
    }
    m.gauntletLevelIndex = 0;
    room.world().levelNum = m.gauntletDef->Levels.front();
    reenterStage(room);
}

void startNextGauntletLevel(endOfLevelRoom room) {
    sceneModeStates& m = room.modes();
    if (!m.gauntletDef) return;
    // The index moves before the bound is tested: from the last of three levels it goes from 2 to
    // 3 and no stage is entered. performEndScreenAction asks endScreenHasNextGauntletLevel before
    // calling.
    ++m.gauntletLevelIndex;
    if (m.gauntletLevelIndex < int64_t(m.gauntletDef->Levels.size())) {
        room.world().levelNum = m.gauntletDef->Levels[size_t(m.gauntletLevelIndex)];
        reenterStage(room);
    }
}

}  // namespace hw::gameplay

namespace hw::gameplay {

// Takes back an ending whose delay is still running and tells whether there was one. With both
// timers at zero nothing is touched, so an ending past its delay stands.
bool cancelSettlingOutcome(endOfLevelRoom room) {
    sceneEndOfLevelState& end = room.run();
    endScreenState& e = end.endScreen;
    const bool cancelled = e.victoryDelayTimer > 0 || e.defeatDelayTimer > 0;
    if (e.victoryDelayTimer > 0) {
        e.victoryDelayTimer = 0;
        e.victoryStableCount = 0;
        end.rewardGiven = false;
        e.statsFinalized = false;
    }
    if (e.defeatDelayTimer > 0) {
        e.defeatDelayTimer = 0;
        end.rewardGiven = false;
        e.statsFinalized = false;
    }
    // The ending reached after the rewind is processed in full again.
    if (cancelled) e.settled = e.settledDefeat = false;
    return cancelled;
}

// Marks the rewards as given without giving any. cancelSettlingOutcome clears the same flag, so a
// waiver does not outlast a cancelled ending.
void waiveLevelRewards(endOfLevelRoom room) { room.run().rewardGiven = true; }

// The steady clock never runs backwards, so a change of the system time does not distort the
// level's duration.
void restartLevelClock(endOfLevelRoom room) { room.run().levelStartTime = std::chrono::steady_clock::now(); }

}  // namespace hw::gameplay
