#pragma once

// The scene's side of the end of level's and the Reprise's ports: the
// re-entry, the endless snapshot and the leave as the shell takes them, the
// other rooms' records they touch, and the rooms' handles.

#include "internal/scenes/gameplay/endscreen/stage.hpp"
#include "internal/scenes/gameplay/reprise/stage.hpp"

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

class sceneRepriseStage final : public repriseStage {
public:
    explicit sceneRepriseStage(Scene& s) : s(s) {}
    sceneRepriseStage(const sceneRepriseStage&) = delete;
    sceneRepriseStage& operator=(const sceneRepriseStage&) = delete;

    void refreshUnlockedTowers() override;
    void queueAriaOverlay(std::string_view id, std::string_view text, data::AriaEmotion emotion) override;
    bool mayMarkTransmissionSeen() const override;
    void initMissileTutorial() override;
    void keepNextOverlayUnfaded() override;
    void dropCompanionTargeting() override;
    void restoreCompanionSlots(const std::array<double, 4>& cooldowns, std::span<const ARIAFirewall> firewalls,
                               std::span<const ARIADaCapoGate> gates) override;

private:
    Scene& s;
};

}  // namespace hw::gameplay
