// The screen half of the saved run, and the resume of a saved run with the
// rewind of a fight that never reported back.

#include <algorithm>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

// Stores the screen a run stands on in the save record and brings run and screen back from it.
// saveSceneState fills the fields of the one screen it names; restoreSceneState copies the fields
// back, prepares that screen and tells whether it has enough to be shown. resumeSavedRun drives
// the resume: it rebuilds runState first, because the restore and the rewind both read it, then
// goes to the results, the briefing, the stored screen or the map. rewindUnfinishedCombat undoes
// the commit to a node, so that an unfinished fight begins again from its briefing.
void Scene::saveSceneState(save::RogueSaveData& rec) const {
    // A screen change under way is stored as its target, so the resume opens where the player was
    // heading. A target outside 1 to 9, 11 and 12, such as 10, is passed over and the current
    // state is stored.
    int64_t s = state;
    if (transitioning && ((transitionTo >= 1 && transitionTo <= 9) || transitionTo == 11 || transitionTo == 12))
        s = transitionTo;
    rec.SceneState = s;
    rec.EncounterInProgress = encounterEngaged;
    switch (s) {
        case StateStarterDraft:
        case StateDraft: {
            auto& list = rec.DraftChoices.emplace();
            for (const rogue::DraftChoice& c : draftChoices) {
                save::SavedDraftChoice d{c.TowerID, c.SkillID, {}};
                // The list stays unset when there are no synergies; restoreSceneState turns an
                // unset list back into an empty one.
                if (!c.SynergyIDs.empty()) d.SynergyIDs = c.SynergyIDs;
                list.push_back(std::move(d));
            }
            break;
        }
        case StatePreCombat:
            rec.PreviousNodeID = preCombatPrevNodeID;
            rec.PreCombatNodeID = preCombatNodeID;
            rec.PreCombatContractAccepted = preCombatContractAccepted;
            // The heal matters only while a fight is engaged: it is the amount
            // rewindUnfinishedCombat takes back.
            if (encounterEngaged) rec.PreCombatHealApplied = preCombatHealApplied;
            break;
        case StatePostCombatReward: {
            auto& list = rec.RewardChoices.emplace();
            for (const RewardChoice& c : rewardChoices)
                list.push_back({c.Type, c.Amount, c.RelicID, c.CardID, c.TowerID, c.SkillID, c.Label, c.Desc});
            rec.UpgradeFallbackReward = upgradeFallbackReward;
            break;
        }
        case StateShop: {
            auto& list = rec.ShopItems.emplace();
            for (const ShopItem& i : shopItems)
                list.push_back({i.Type, i.TowerID, i.SkillID, i.RelicID, i.HealAmount, i.Cost, i.Sold, i.Label, i.Desc});
            rec.ShopRerollCost = shopRerollCost;
            rec.ShopRerollNum = shopRerollNum;
            rec.ShopFreeRerolls = shopFreeRerolls;
            break;
        }
        case StateRest:
            rec.RestHealAmount = restHealAmount;
            rec.RestOldLives = restOldLives;
            rec.RestComplete = restComplete;
            break;
        case StateEvent:
            if (activeEvent != nullptr) rec.ActiveEventID = activeEvent->ID;
            rec.EventOutcome = eventOutcome;
            break;
        case StateMutationDraft: {
            rec.MutationTowerID = mutationTowerID;
            std::vector<save::SavedMutationChoice> list;
            // Slots without a name are empty and are left out, so the named ones move to the front
            // when they are restored.
            for (const rogue::TowerMutation& m : mutationChoices)
                if (!m.Name.empty()) list.push_back({m.Type, m.Name, m.Desc});
            if (!list.empty()) rec.MutationChoices = std::move(list);
            rec.MutationPickTower = mutationPickTower;
            break;
        }
        default: break;
    }
}

bool Scene::restoreSceneState(const save::RogueSaveData* rec) {
    // A SceneState of 0 means that no screen was stored. Nothing has been changed yet at this
    // point, and the caller falls back to the map.
    if (rec == nullptr || rec->SceneState == 0) return false;
    preCombatNodeID = rec->PreCombatNodeID;
    preCombatPrevNodeID = rec->PreviousNodeID;
    preCombatContractAccepted = rec->PreCombatContractAccepted;
    // The value comes from a file and is later subtracted from the lives, so it is held between 0
    // and the cap.
    preCombatHealApplied = std::clamp<int64_t>(rec->PreCombatHealApplied, 0, rogue::savedCounterCap);
    rewardChoices.clear();
    if (rec->RewardChoices) {
        // The reward screen lays out six at most; a damaged save keeps the first
        // six, as data from a save never stops the program.
        for (const save::SavedRewardChoice& c : *rec->RewardChoices) {
            if (rewardChoices.size() >= maxRewardChoices) {
                log::Print("rogue: reward layout choice capacity exceeded");
                break;
            }
            rewardChoices.push_back({c.Type, c.Amount, c.RelicID, c.CardID, c.TowerID, c.SkillID, c.Label, c.Desc});
        }
    }
    draftChoices.clear();
    if (rec->DraftChoices)
        for (const save::SavedDraftChoice& c : *rec->DraftChoices)
            draftChoices.push_back({c.TowerID, c.SkillID, c.SynergyIDs.value_or(std::vector<std::string>{})});
    shopItems.clear();
    // The false after Sold fills a shop item field that the save does not carry.
    if (rec->ShopItems)
        for (const save::SavedShopItem& i : *rec->ShopItems)
            shopItems.push_back({i.Type, i.TowerID, i.SkillID, i.RelicID, i.HealAmount, i.Cost, i.Sold, false, i.Label,
                                 i.Desc});
    shopRerollCost = rec->ShopRerollCost;
    shopRerollNum = rec->ShopRerollNum;
    shopFreeRerolls = rec->ShopFreeRerolls;
    upgradeFallbackReward = rec->UpgradeFallbackReward;
    mutationTowerID = rec->MutationTowerID;
    // All slots are emptied first, then at most as many are filled as the array has, so a longer
    // list in the save cannot write past its end.
    mutationChoices = {};
    if (rec->MutationChoices)
        for (size_t i = 0; i < rec->MutationChoices->size() && i < mutationChoices.size(); ++i) {
            const save::SavedMutationChoice& m = (*rec->MutationChoices)[i];
            mutationChoices[i] = {m.Type, m.Name, m.Desc};
        }
    mutationPickTower = rec->MutationPickTower;
    restHealAmount = rec->RestHealAmount;
    restOldLives = rec->RestOldLives;
    restComplete = rec->RestComplete;
    // A null event is caught in the StateEvent case below, which then refuses the screen.
    activeEvent = rec->ActiveEventID.empty() ? nullptr : rogue::events::Registry().Find(rec->ActiveEventID);
    eventOutcome = rec->EventOutcome;

    // Each case returns whether the screen has what it needs. A refusal can come after state was
    // set, as for a shop without items; resumeSavedRun then replaces the state itself.
    switch (rec->SceneState) {
        case StateStarterDraft:
        case StateDraft:
            state = rec->SceneState;
            draftHover = draftSelected = -1;
            cardAnimTimer = 0;
            return !draftChoices.empty();
        case StateMap:
            state = StateMap;
            mapSelectedNode = mapHoverNode = -1;
            return true;
        case StatePreCombat:
            state = StatePreCombat;
            if (preCombatNodeID < 0) return false;
            // The result is ignored on purpose: a briefing saved before the fight began has
            // nothing to rewind and is still valid. Only the node has to exist on the map.
            rewindUnfinishedCombat(rec->PreviousNodeID);
            return runState->Map && runState->Map->Find(preCombatNodeID) != nullptr;
        case StatePostCombat:
            state = StatePostCombat;
            resultTimer = 0;
            initPostCombatCounters();
            return true;
        case StatePostCombatReward:
            state = StatePostCombatReward;
            rewardHover = rewardSelected = -1;
            cardAnimTimer = 0;
            return !rewardChoices.empty();
        case StateShop:
            state = StateShop;
            shopHover = shopSelected = -1;
            cardAnimTimer = 0;
            return !shopItems.empty();
        case StateRest:
            state = StateRest;
            // A finished rest resumes at 2 seconds, the point where updateRest leaves for the map
            // by itself. An unfinished one starts over at 0 and heals after half a second.
            restTimer = restComplete ? 2 : 0;
            return restHealAmount > 0;
        case StateEvent:
            if (activeEvent == nullptr) return false;
            state = StateEvent;
            // The visible choices are not stored, so they are worked out again now that the event
            // and the run are both in place.
            eventVisibleChoices = visibleEventChoices();
            eventHover = eventSelected = -1;
            return true;
        case StateMutationDraft:
            state = StateMutationDraft;
            mutationHover = mutationSelected = -1;
            cardAnimTimer = 0;
            // The tower picker needs only a tower to pick. The card view needs the chosen tower
            // and at least one named mutation.
            if (mutationPickTower) return !runState->Towers.empty();
            return !mutationTowerID.empty() &&
                   std::any_of(mutationChoices.begin(), mutationChoices.end(),
                               [](const rogue::TowerMutation& m) { return !m.Name.empty(); });
        case StateActTransition:
            state = StateActTransition;
            actTransitionTimer = 0;
            actTransitionToAct = runState->Act;
            // Act 2 shows a change from 1 to 2; the floor keeps act 0 from showing -1.
            actTransitionFromAct = std::max<int64_t>(runState->Act - 1, 0);
            return true;
        default: return false;
    }
}

// Changes nothing and returns false unless the briefed node is both visited and the current one,
// which is the mark a commit leaves. A second call therefore does nothing, since the first one
// cleared Visited.
bool Scene::rewindUnfinishedCombat(int64_t previousNodeID) {
    if (!runState || preCombatNodeID < 0 || !runState->Map) return false;
    rogue::Node* n = runState->Map->Find(preCombatNodeID);
    if (n == nullptr || !n->Visited || runState->CurrentNodeID != preCombatNodeID) return false;
    n->Visited = false;
    runState->CurrentNodeID = previousNodeID;
    runState->ActiveContract.reset();
    // Only the heal the commit gave is taken back (it was capped at the maximum lives).
    if (preCombatHealApplied > 0) {
        // Lives lost before the save can make the heal larger than what is left: 4 lives less a
        // heal of 5 gives -1, which is raised to 1 so that the rewind cannot end the run.
        runState->Lives -= preCombatHealApplied;
        if (runState->Lives <= 0) runState->Lives = 1;
    }
    // Cleared so that the same heal is not taken back twice.
    preCombatHealApplied = 0;
    return true;
}

// Needs runState rebuilt from the same record, as it looks the node up on that map. Parents are
// tried in their stored order and the first visited one wins; -1 stands for no node.
int64_t Scene::engagedPreviousNode(const save::RogueSaveData& rec) const {
    if (rec.SceneState == StatePreCombat) return rec.PreviousNodeID;
    // A save without its screen half: the node stood on before is the
    // engaged node's visited parent, none on a first row.
    const rogue::Node* n = runState->Map ? runState->Map->Find(rec.CurrentNodeID) : nullptr;
    if (n == nullptr) return -1;
    for (int64_t p : n->Parents)
        if (const rogue::Node* pn = runState->Map->Find(p); pn != nullptr && pn->Visited) return p;
    return -1;
}

// Replaces the current run with the saved one. The branches are tried in order of weight: a
// reported result beats an engaged fight, which beats the stored screen, and the map is the last
// resort.
void Scene::resumeSavedRun(const save::RogueSaveData& rec) {
    // The profile file the run is kept in, named for the log of what it held wrongly.
    const std::string source = Sprintf("profile_%d.json", activeProfileSlot() + 1);
    runState = std::make_unique<rogue::RunState>(rogue::FromSaveData(rec, source));
    stagedRunUnsaved = false;
    ++runSerial;
    runProfileSlot = activeProfileSlot();
    draftPool = std::make_unique<rogue::DraftPool>(rogue::DefaultDraftPool());
    syncDerivedRunBonuses();
    recoveredFromCrash = true;
    crashRecoveryTimer = 0;
    // A stored result means the fight did report back, so the engaged flag in the record no longer
    // counts.
    const bool midEncounter = rec.EncounterInProgress && !runState->LastResult;
    recoveredFromMidEncounter = midEncounter;
    encounterEngaged = false;
    if (runState->LastResult) {
        state = StatePostCombat;
        resultTimer = 0;
        initPostCombatCounters();
        applyEncounterResult();
    } else if (midEncounter && rec.SceneState != StatePreCombat) {
        // A save written during the fight without the screen half: the
        // engaged node is the current one; rewind it to its briefing.
        preCombatNodeID = rec.CurrentNodeID;
        // Has to follow the rebuilding of runState and come before the rewind, which makes this
        // node the current one again.
        preCombatPrevNodeID = engagedPreviousNode(rec);
        preCombatContractAccepted = false;
        preCombatHealApplied = std::clamp<int64_t>(rec.PreCombatHealApplied, 0, rogue::savedCounterCap);
        const bool rewound = rewindUnfinishedCombat(preCombatPrevNodeID);
        state = rewound ? StatePreCombat : StateMap;
        // No fight was undone, so the run is not presented as one recovered from the middle of an
        // encounter.
        if (!rewound) recoveredFromMidEncounter = false;
    } else if (restoreSceneState(&rec)) {
        // Of the restored screens only the map may give way to a story event; the others still
        // have a choice or a display to finish.
        if (state == StateMap) tryStartStoryEvent();
    } else {
        // Only a run that was not fighting can stand on a boss it has beaten.
        if (!midEncounter) recoverStuckBossState();
        // The boss recovery may have ended the run, and that state must not be replaced by the
        // map.
        if (state != StateRunComplete) {
            state = StateMap;
            tryStartStoryEvent();
        }
    }
    // Stores the outcome of the resume, with the engaged flag cleared and any rewind done, so that
    // the next load starts from here.
    persistRun();
}

}  // namespace hw::roguescene
