// The scene's life: entry, exit, the per-tick dispatch with its fades, the
// hub's run check and the reset of a run's screens.

#include <algorithm>
#include <chrono>
#include <utility>

#include "internal/game/layout.hpp"
#include "internal/input/actions.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/text.hpp"

namespace hw::roguescene {

namespace {

int64_t systemNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr const char* stateNames[] = {"archetype_select", "starter_draft",      "map",  "draft", "pre_combat",
                                      "post_combat",      "post_combat_reward", "shop", "rest",  "event",
                                      "run_complete",     "mutation_draft",     "act_transition"};

}  // namespace

std::string SceneStateName(int64_t s) {
    if (s >= 0 && s <= StateActTransition) return stateNames[s];
    return "view_" + std::to_string(s);
}

Scene::Scene(SceneSetter* game, LevelSetter* gameplay)
    : game(game), gameplayScene(gameplay), encounters(&GeneratedEncounters()), clockNanos(systemNanos),
      clockSeconds(systemSeconds) {}

bool Scene::HasActiveRun() {
    dropRunOfOtherProfile();
    if (runState) return true;
    return saveManager != nullptr && saveManager->GetActiveRogueRun().has_value();
}

bool Scene::dropRunOfOtherProfile() {
    if (!runState || runProfileSlot == activeProfileSlot()) return false;
    // Nothing of it is written: its own profile already holds it.
    resetRunPresentationState();
    runState.reset();
    draftPool.reset();
    devConsolePreserveState = false;
    stagedRunUnsaved = false;
    state = StateArchetypeSelect;
    return true;
}

void Scene::AbandonRun() {
    dropRunOfOtherProfile();
    resetRunPresentationState();
    runState.reset();
    draftPool.reset();
    // A staged run goes alone: the player's saved run stays.
    if (saveManager != nullptr && !std::exchange(stagedRunUnsaved, false)) saveManager->ClearActiveRogueRun();
}

void Scene::resetRunPresentationCaches() {
    phone.invalidate();
    inventoryPresentation->ready = false;
    mapHeatDisplay = {};
    synergyHints = {};
    clipView.Clear();
    // Back to the reserved storage: a run's busiest screen must not keep a grown list.
    tooltipHitRects.Restart();
    updateTooltipState(0);
}

void Scene::resetRunPresentationState() {
    phoneExitPending = false;
    phoneInput = {};
    phone.gesture = {};
    resetRunPresentationCaches();
    tabletResultFocus = phoneRunActionRogueMenu;
    tabletResultFocusVisible = false;
    draftChoices.clear();
    rewardChoices.clear();
    shopItems.clear();
    floatingNumbers.clear();
    draftHover = draftSelected = rewardHover = rewardSelected = shopHover = shopSelected = -1;
    mutationHover = mutationSelected = -1;
    shopRerollCost = shopRerollNum = shopFreeRerolls = 0;
    eventVisibleChoices.clear();
    eventHover = eventSelected = -1;
    activeEvent = nullptr;
    eventOutcome.clear();
    eventOutcomeTimer = eventOutcomeFlash = 0;
    mutationTowerID.clear();
    mutationChoices = {};
    mutationPickTower = false;
    counters = {};
    dialogueText.clear();
    dialogueTimer = dialogueDuration = 0;
    briefingVisible = briefingFraming = false;
    briefingPulse = 0;
    briefingViewport = {};
    inventoryOpen = false;
    inventoryScrollY = 0;
    mapSelectedNode = mapHoverNode = -1;
    mapKeyFocus = false;
    mapScrollY = 0;
    pendingMapIntro = false;
    mapIntroTimer = mapIntroFrom = 0;
    preCombatNodeID = preCombatPrevNodeID = -1;
    preCombatContractAccepted = false;
    resultTimer = actTransitionTimer = cardAnimTimer = 0;
    actTransitionFromAct = actTransitionToAct = 0;
    transitionFrom = transitionTo = 0;
    transitionTimer = transitionDuration = 0;
    transitioning = false;
    restHealAmount = restOldLives = 0;
    restTimer = 0;
    restComplete = false;
    runEndShards = 0;
    seedCopiedTimer = runEndMasteryPulse = runCompleteLift = 0;
    runEndMasteryXPEarned = runEndMasteryLevelBefore = runEndMasteryLevelAfter = runEndMasteryXPAfter = 0;
    ouroborosAvailable = false;
    runEndDialogue.clear();
    achievementToasts.clear();
    encounterEngaged = recoveredFromCrash = recoveredFromMidEncounter = upgradeFallbackReward = false;
    crashRecoveryTimer = 0;
}

void Scene::startTransition(int64_t to) {
    transitionFrom = state;
    transitionTo = to;
    transitionTimer = 0;
    transitionDuration = 0.4;
    transitioning = true;
}

void Scene::OnEnter() {
    phoneExitPending = false;
    phoneInput = {};
    phone.invalidate();
    phone.gesture = {};
    if (game::IsPhone() && state == StateArchetypeSelect) phone.cursors[0].selected = archetypeSelected;
    time = 0;
    initMapWaveform();
    dropRunOfOtherProfile();
    if (!runState) resetRunPresentationState();
    tapTracked = isDragging = false;
    scrollVelocity = 0;
    archetypeScrollY = 0;
    if (std::exchange(devConsolePreserveState, false)) {
        if (runState) syncDerivedRunBonuses();
    } else {
        if (runState) {
            ++runSerial;
            syncDerivedRunBonuses();
            if (runState->LastResult) {
                state = StatePostCombat;
                resultTimer = 0;
                initPostCombatCounters();
                applyEncounterResult();
                persistRun();
            } else {
                // A fight that left without a result (the gameplay scene went
                // to the hub): its node stays spent, and nothing is in progress
                // (the save says so too, or a resume would rewind it).
                state = StateMap;
                if (std::exchange(encounterEngaged, false)) persistRun();
                tryStartStoryEvent();
            }
        }
        if (!runState && saveManager != nullptr) {
            if (auto rec = saveManager->GetActiveRogueRun()) resumeSavedRun(*rec);
        }
        if (!runState) {
            state = StateArchetypeSelect;
            archetypeSelected = 0;
            archetypeCarousel = ui::NewCarousel(5);
            maxAscension = saveManager != nullptr ? saveManager->GetRogueAscensionLevel() : 0;
            selectedAscension = saveManager != nullptr ? saveManager->GetRogueSelectedAscension() : 0;
        }
    }
    if (audioManager != nullptr) audioManager->PlayMusic(1);
}

void Scene::SetSaveManager(SaveManager* s) {
    saveManager = s;
    if (auto* p = dynamic_cast<photosensitiveSetting*>(s)) ui::SetReducedMotion(p->IsPhotosensitiveMode());
}

void Scene::OnExit() {
    if (phoneExitPending) {
        resetRunPresentationState();
        runState.reset();
        draftPool.reset();
    }
    // Otherwise the run stays loaded, so that it survives the fight in the gameplay scene.
    phoneInput = {};
    phone.gesture = {};
    resetRunPresentationCaches();
    // The inventory the console staged from this scene is kept for the entry
    // that follows: closed here, its scenario would show the bare map.
    if (!devConsolePreserveState) inventoryOpen = false;
}

bool Scene::keyPressed(int key) const { return keys != nullptr && key != 0 && keys->KeyJustPressed(key); }

int64_t Scene::digitPressed(int64_t upTo) const {
    for (int64_t i = 0; i < upTo && i < int64_t(keyCode.digits.size()); ++i)
        if (keyPressed(keyCode.digits[size_t(i)])) return i;
    return -1;
}

Result<void> Scene::Update() {
    constexpr double dt = 1.0 / 60;
    // The phone layout has ended the run screen; the scene change is queued.
    if (phoneExitPending) return Ok();
    LayoutChanged();
    time += dt;
    cardAnimTimer += dt;
    ageFloatingNumbers();
    const bool phoneClass = game::IsPhone();
    if (transitioning) {
        transitionTimer += dt;
        if (transitionTimer >= transitionDuration / 2 && state != transitionTo) state = transitionTo;
        if (transitionTimer >= transitionDuration) transitioning = false;
        return Ok();
    }
    if (phoneClass) {
        updatePhoneRun();
        return Ok();
    }
    if (briefingVisible) {
        updateBriefingOverlay();
        return Ok();
    }
    if (state == StateMap && !inventoryOpen && runState && (keyPressed(keyCode.keyI) || keyPressed(keyCode.tab))) {
        // The opening press is not seen by the overlay in the same tick.
        openInventory();
        return Ok();
    }
    if (inventoryOpen) {
        updateInventory();
        return Ok();
    }
    // The pad's B is these screens' Escape, as on every other run screen.
    if ((keyPressed(keyCode.escape) || actionsJustPressed(input::ActionCancel)) &&
        (state == StateMap || state == StateArchetypeSelect)) {
        if (state == StateMap) persistRun();
        if (game != nullptr) {
            game->SetReturnToRogue();
            game->SetScene(game::SceneStageSelect);
        }
        return Ok();
    }
    if (state == StateEvent) updateEvent();
    else if (state == StateShop) updateShop();
    else if (state == StateRest) updateRest();
    else updateScreen();
    updateRogueAchievementToasts();
    return Ok();
}

void Scene::updateRogueAchievementToasts() {
    if (achievements == nullptr) return;
    // The run's unlocks toast here, in the run, not later in the hub.
    std::vector<std::string> ids = achievements->PopPending();
    if (achievements->ShowLocalToasts()) {
        for (const std::string& id : ids) {
            std::string name, description;
            if (achievements->Describe(id, name, description))
                achievementToasts.push_back({"ACHIEVEMENT UNLOCKED", std::move(name), std::move(description), 0});
        }
    }
    for (rogueToast& t : achievementToasts) t.timer += 1.0 / 60;
    std::erase_if(achievementToasts, [](const rogueToast& t) { return t.timer >= 3.9; });
}

std::string_view Scene::RecoveryBanner() const {
    if (!recoveredFromCrash || crashRecoveryTimer >= 3) return {};
    return recoveredFromMidEncounter ? "ENCOUNTER REWOUND — RETRY READY" : "RUN RECOVERED";
}

}  // namespace hw::roguescene
