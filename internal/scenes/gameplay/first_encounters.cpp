// The scene's side of first encounters: the profile's codex, the level-8
// Reprise surprise and the first-flyer onboarding.

#include <algorithm>

#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

namespace {

bool seated(const Scene& s) {
    const int64_t mode = SceneDoor::world(s).gameMode;
    return mode == ModeCoop || mode == ModeVersus;
}

}  // namespace

enemyCodexFlags sceneCombatEvents::EnemyReleased(const data::EnemyDef& def) {
    SaveManager* saves = scene.saveManager;
    if (saves == nullptr) return {};
    enemyCodexFlags f;
    f.seen = saves->IsEnemySeen(def.ID);
    // Read before this kind is marked: the flyer being released must not count.
    f.firstFlyer = def.IsFlying && !seated(scene) && !saves->HasSeenFlyingEnemies();
    if (!scene.devRun().devConsolePerfTest && !seated(scene)) saves->MarkEnemySeen(def.ID);
    return f;
}

bool sceneCombatEvents::FlyerSurpriseDue() {
    return scene.levelNum == 8 && scene.reprisePart.active() != nullptr && scene.reprisePart.introState() == 0 &&
           scene.mp.conn == nullptr;
}

void sceneCombatEvents::StartFlyerSurprise() {
    getUnlockedTowers(scene, scene.inputRun().sel.cachedUnlocked);
    scene.reprisePart.beginIntro();
    if (const data::Transmission* t = data::GetRepriseTransmission("reprise_surprise"); t != nullptr) {
        scene.ariaRun().aria.overlayNoFade = true;
        queueAriaOverlay(scene, t->ID, t->Text, t->Emotion);
    }
}

void sceneCombatEvents::RefreshBuildRoster() { getUnlockedTowers(scene, scene.inputRun().sel.cachedUnlocked); }

void sceneCombatEvents::FirstFlyerOnboarding() {
    const auto& roster = scene.inputRun().sel.cachedUnlocked;
    const bool available = std::find(roster.begin(), roster.end(), "missile") != roster.end();
    if (available) {
        if (const data::TowerDef* missile = data::GetTower("missile"); missile != nullptr)
            scene.currency += missile->Cost + 200;
    }
    getUnlockedTowers(scene, scene.inputRun().sel.cachedUnlocked);
    queueNarrativeOverlay(scene, available ? "first_flyer_onboarding" : "first_flyer_onboarding_locked");
}

}  // namespace hw::gameplay
