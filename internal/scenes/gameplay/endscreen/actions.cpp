// The end screen's footer actions for every mode and outcome, and the
// stage re-entry that retry and next use.

#include <string>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/data/levels.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

namespace {

// "STAGE n" and "MAZE n" for every number up to the level count + 1, made
// once: the footer's labels are views, so drawing composes nothing.
struct nextLabels {
    std::vector<std::string> stage, maze;
    nextLabels() {
        const int64_t n = data::TotalLevels() + 1;
        for (int64_t i = 0; i <= n; ++i) stage.push_back(Sprintf("STAGE %d", i)), maze.push_back(Sprintf("MAZE %d", i));
    }
};

const nextLabels& labels() {
    static const nextLabels l;
    return l;
}

// Maze maps join with maze mode; until then no maze has a successor.
constexpr int64_t mazeMapCount = 0;

}  // namespace

void prepareEndScreenLabels() { (void)labels(); }

bool Scene::endScreenVictory() const { return state == StateVictory || endScreen.victoryDelayTimer > 0; }
bool Scene::endScreenDefeat() const { return state == StateDefeat || endScreen.defeatDelayTimer > 0; }

bool Scene::endScreenHasNextLevel() const {
    if (gameMode == ModeCampaign) return levelNum + 1 <= data::TotalLevels();
    if (gameMode == ModeMaze) return levelNum + 1 <= mazeMapCount;
    return false;
}

bool Scene::endScreenHasNextGauntletLevel() const {
    return gauntletDef && gauntletLevelIndex + 1 < int64_t(gauntletDef->Levels.size());
}

std::string_view Scene::endScreenExitLabel() const {
    if (gameMode == ModeCustom) return "EDITOR";
    if (gameMode == ModeCampaign && levelNum == 75 && endScreenVictory()) return "CREDITS";
    return "MENU";
}

SceneID Scene::endScreenExitScene() const {
    // The map editor does not exist yet: its exit leads to the hub.
    if (gameMode == ModeCampaign && levelNum == 75 && endScreenVictory()) return 7;
    return 2;
}

std::span<const endScreenAction> Scene::endScreenAvailableActions() {
    auto& b = endScreen.actionBuf;
    size_t n = 0;
    auto add = [&](endScreenActionID id, std::string_view label, std::string_view key, endScreenActionAccent accent,
                   bool primary) { b[n++] = {id, label, key, accent, primary}; };
    const bool victory = endScreenVictory(), defeat = endScreenDefeat();
    if (!victory && !defeat) return {};
    if (training.active) {
        add(endActionLeave, "BACK TO TRAINING", "[ENTER]", 1, true);
    } else if (gameMode == ModeTutorial && victory) {
        add(endActionLeave, "CONTINUE", "[ENTER]", 1, true);
    } else if (gameMode == ModeRoguelike && rogue.hasEncounterCfg) {
        add(endActionLeave, "CONTINUE", "[ENTER]", 4, true);
    } else if (gameMode == ModeCoop) {
        add(endActionLeave, "LEAVE SESSION", "[ESC]", 0, false);
        add(endActionRetry, "RETRY TOGETHER", "[R]", 2, false);
    } else if (gameMode == ModeVersus) {
        add(endActionLeave, "LEAVE MATCH", "[ENTER]", 0, false);
        if (mp.versusBotDifficulty >= 1 && mp.versusBotDifficulty <= 5) add(endActionRetry, "REMATCH BOT", "[R]", 2, true);
    } else if (gameMode == ModeGauntlet) {
        if (victory) add(endActionNext, endScreenHasNextGauntletLevel() ? "NEXT" : "COMPLETE", "[N]", 1, true);
        else add(endActionRetry, "RETRY", "[R]", 2, false);
        add(endActionAbandon, "ABANDON", "[ESC]", 0, false);
    } else if (defeat || (gameMode != ModeCampaign && gameMode != ModeCustom && gameMode != ModeMaze)) {
        if (defeat) {
            add(endActionLeave, endScreenExitLabel(), "[ENTER]", 0, false);
            add(endActionRetry, "RETRY", "[R]", 2, false);
        } else {
            add(endActionLeave, "CONTINUE", "[ENTER]", 1, true);
        }
    } else {
        add(endActionLeave, endScreenExitLabel(), "[ENTER]", 0, false);
        add(endActionRetry, "RETRY", "[R]", 2, false);
        if (endScreenHasNextLevel()) {
            const auto& l = labels();
            const auto& table = gameMode == ModeMaze ? l.maze : l.stage;
            const size_t j = size_t(levelNum + 1);
            add(endActionNext, j < table.size() ? std::string_view(table[j]) : std::string_view("NEXT"), "[N]", 1,
                true);
        }
    }
    return {b.data(), n};
}

bool Scene::performEndScreenAction(endScreenActionID id) {
    bool found = false;
    for (const endScreenAction& a : endScreenAvailableActions()) found = found || a.ID == id;
    if (!found) return false;
    auto go = [&](SceneID to) {
        if (game != nullptr) game->SetScene(to);
    };
    const bool victory = endScreenVictory();
    if (training.active) {
        go(2);
    } else if (gameMode == ModeTutorial && victory) {
        if (saveManager != nullptr) saveManager->SetTutorialCompleted(true);
        go(2);
    } else if (gameMode == ModeRoguelike && rogue.hasEncounterCfg) {
        go(9);
    } else if (gameMode == ModeCoop) {
        if (id == endActionLeave) go(2);
        else reenterStage();
    } else if (gameMode == ModeGauntlet) {
        if (id == endActionRetry) restartGauntlet();
        else if (id == endActionNext && endScreenHasNextGauntletLevel()) startNextGauntletLevel();
        else go(2);
    } else if (id == endActionRetry) {
        restartLevel();
    } else if (id == endActionNext) {
        startNextLevel();
    } else {
        go(endScreenExitScene());
    }
    return true;
}

void Scene::reenterStage() {
    if (devConsolePerfTest) perfTestPending = true;
    if (mp.conn != nullptr) mp.preserveConnection = true;  // the session goes on into the new encounter
    // A training lesson keeps its practice profile across the restart.
    training.restarting = training.lesson != nullptr;
    OnExit();
    OnEnter();
    training.restarting = false;
    ++stageReentries;
}

void Scene::restartLevel() {
    skipTowerShowcase = true;
    if (gameMode == ModeEndless && saveManager != nullptr) saveManager->ClearActiveEndlessRun();
    reenterStage();
}

void Scene::startNextLevel() {
    const int64_t bound = gameMode == ModeMaze ? mazeMapCount : data::TotalLevels();
    if (levelNum + 1 > bound) return;
    ++levelNum;
    reenterStage();
}

void Scene::restartGauntlet() {
    if (!gauntletDef || gauntletDef->Levels.empty()) {
        restartLevel();
        return;
    }
    gauntletLevelIndex = 0;
    levelNum = gauntletDef->Levels.front();
    reenterStage();
}

void Scene::startNextGauntletLevel() {
    if (!gauntletDef) return;
    ++gauntletLevelIndex;
    if (gauntletLevelIndex < int64_t(gauntletDef->Levels.size())) {
        levelNum = gauntletDef->Levels[size_t(gauntletLevelIndex)];
        reenterStage();
    }
}

}  // namespace hw::gameplay
