#pragma once

// The scene's side of the end of level's port: the re-entry, the endless
// snapshot and the leave as the shell takes them, and the rooms' handles.

#include "internal/scenes/gameplay/endscreen/stage.hpp"

namespace hw::gameplay {

class Scene;

class sceneEndOfLevelStage final : public endOfLevelStage {
public:
    explicit sceneEndOfLevelStage(Scene& s) : s(s) {}
    sceneEndOfLevelStage(const sceneEndOfLevelStage&) = delete;
    sceneEndOfLevelStage& operator=(const sceneEndOfLevelStage&) = delete;

    void reenterStage() override;
    void flushEndlessSnapshot() override;
    void leaveMultiplayerGame() override;
    void showCompanionDeck() override;
    void endPlacementPreview() override;

    commandRoom commands() override;
    coopRoom coopOperation() override;
    versusRoom versusMatch() override;
    netRoom net() override;
    rogueEncounterRoom rogueFight() override;
    sceneView view() const override;

private:
    Scene& s;
};

}  // namespace hw::gameplay
