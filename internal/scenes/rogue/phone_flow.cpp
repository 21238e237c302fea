// The phone pages' tick: screen timers, the pointer, the wheel, keys and
// actions, and the commands every page button runs.

#include <algorithm>

#include "internal/input/actions.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

namespace {

// Runs one tick of the phone pages and the commands behind their buttons. updatePhoneRun advances
// the timers of the current state, measures the page, then handles the pointer, the wheel and the
// keys in that order. Keys either move the selection or scroll through phoneNavigate, or become
// actions for phoneRunActivate, which applies them to the entry selected in phoneCursor(). Code
// that changes what a page shows calls phone.invalidate(), and later steps measure again before
// they rely on positions. Once phoneExitPending is set, ticks and actions are ignored.
constexpr double dt = 1.0 / 60;
constexpr int64_t soundConfirm = 11;

// A button that is present but disabled counts the same as one that is absent.
bool hasEnabled(const phoneRunPage& p, phoneRunAction a) {
    return std::any_of(p.actions.begin(), p.actions.end(),
                       [a](const phoneRunButton& b) { return b.action == a && b.enabled; });
}

// Slots without a name are empty offers. The count also serves as the upper bound for a selection,
// so named offers are expected to come first.
int64_t namedMutations(const std::array<rogue::TowerMutation, 3>& m) {
    return std::count_if(m.begin(), m.end(), [](const rogue::TowerMutation& t) { return !t.Name.empty(); });
}

}  // namespace

void Scene::updatePhoneRun() {
    if (phoneExitPending) return;
    const bool overlay = !phoneNoOverlay();
    // The recovery notice lasts 3 seconds, or 180 ticks, and its clock stands still while the
    // inventory or the briefing is open.
    if (recoveredFromCrash && !inventoryOpen && !briefingVisible) {
        crashRecoveryTimer += dt;
        if (crashRecoveryTimer >= 3) {
            recoveredFromCrash = recoveredFromMidEncounter = false;
            phone.invalidate();
        }
    }
    // A duration of 0 means the line never times out. Otherwise the timer stops once it reaches
    // the duration, so the page is invalidated once and not on every later tick.
    if (!overlay && !dialogueText.empty() && (dialogueTimer < dialogueDuration || dialogueDuration == 0)) {
        dialogueTimer += dt;
        if (dialogueDuration != 0 && dialogueTimer >= dialogueDuration) phone.invalidate();
    }
    if (!overlay) {
        switch (state) {
            case StateStarterDraft:
            case StateDraft:
                // A draft with nothing to pick would leave the player stuck, so it falls through
                // to the map.
                if (draftChoices.empty()) {
                    state = StateMap;
                    phone.invalidate();
                }
                break;
            case StatePostCombat: resultTimer += dt; break;
            case StateShop: refreshShopItemLocks(); break;
            case StateRest:
                restTimer += dt;
                // The rest takes effect half a second in, and restComplete keeps it to one time.
                // Lives stop at the maximum: 18 plus a heal of 5 with a maximum of 20 gives 20.
                if (restTimer > 0.5 && !restComplete && runState) {
                    restComplete = true;
                    runState->Lives = std::min(runState->Lives + restHealAmount, runState->MaxLives);
                    ++runState->RestNodesUsed;
                    runState->VentHeat(3);
                    persistRun();
                    phone.invalidate();
                }
                break;
            case StateEvent:
                if (!eventOutcome.empty()) {
                    eventOutcomeTimer += dt;
                    // Loses 1/30 per tick, so a flash starting at 1 is gone after 30 ticks, half a
                    // second.
                    eventOutcomeFlash = std::max(0.0, eventOutcomeFlash - 1.0 / 30);
                }
                break;
            case StateRunComplete: runEndMasteryPulse += dt; break;
            case StateMutationDraft:
                // Offers exist only after a tower is picked, so an empty set counts as nothing to
                // draft only once that step is done.
                if (!mutationPickTower && namedMutations(mutationChoices) == 0) {
                    advanceAfterReward();
                    phone.invalidate();
                }
                break;
            case StateActTransition: actTransitionTimer += dt; break;
            default: break;
        }
    }
    const phoneRunGeometry* g = &measurePhoneRun();
    // Centring on the current node needs measured geometry and then changes the view, hence a
    // measurement on both sides of it.
    if (state == StateMap && !inventoryOpen && !briefingVisible && pendingMapIntro) {
        pendingMapIntro = false;
        phoneFocusCurrent(*g);
        phone.invalidate();
        g = &measurePhoneRun();
    }
    // A tap can change the state, the run or the page. The remaining input is then dropped for
    // this tick, so a key pressed at the same moment can't act on a page the player hasn't seen.
    const int64_t stateBefore = state;
    const uint64_t runBefore = runState ? runSerial : 0;
    dispatchPhoneRunPointer(pollPhoneRunInput(), *g);
    if (phoneExitPending || state != stateBefore || (runState ? runSerial : 0) != runBefore || !phone.valid) return;

    const double u = phoneRunUnit();
    phoneRunCursor& c = phoneCursor();
    if (const double dy = wheelY(); dy != 0) {
        const double amount = 28 * u * dy;
        // With no key source the cursor is placed far outside the list, which sends the wheel to
        // the detail pane.
        const auto [mx, my] = keys != nullptr ? keys->CursorRef() : std::pair<double, double>{-1e9, -1e9};
        if (!g->list.contains(mx, my)) c.detailScroll = std::clamp(c.detailScroll - amount, 0.0, g->detailMax);
        else if (phone.page.mapView) mapScrollY = std::clamp(mapScrollY - amount, 0.0, phoneMapMaxScroll(*g));
        else c.listScroll = std::clamp(c.listScroll - amount, 0.0, g->listMax);
    }
    // A negative action stands for a key that has no action bound to it.
    auto pressed = [&](int key, int action) {
        return keyPressed(key) || (action >= 0 && actionsJustPressed(action));
    };
    if (pressed(keyCode.escape, input::ActionCancel)) {
        phoneRunActivate(phoneRunActionBack);
        return;
    }
    if (phoneShowsBuild() && keyPressed(keyCode.keyI)) {
        phoneRunActivate(phoneRunActionBuild);
        return;
    }
    if (pressed(keyCode.arrowUp, input::ActionNavUp)) phoneNavigate(-1, phone.layout);
    if (pressed(keyCode.arrowDown, input::ActionNavDown)) phoneNavigate(+1, phone.layout);
    for (const int dir : {-1, +1}) {
        if (!actionsJustPressed(dir < 0 ? input::ActionNavLeft : input::ActionNavRight)) continue;
        // Up or down may have just invalidated the page, so left and right work from a fresh
        // measurement.
        const phoneRunGeometry& l = measurePhoneRun();
        if (phone.page.rewardView || phoneEncounterVisible() || phoneResultsVisible()) {
            phoneNavigate(dir, l);
        } else if (phone.page.mapView && !phoneCursor().detail) {
            phoneNavigateMap(dir, 0, l);
        } else if (!phone.page.mapView || phoneCursor().detail) {
            // On the other pages, and on an open map detail, left and right scroll the detail by
            // 70 percent of its height, which keeps some lines in view.
            phoneRunCursor& cc = phoneCursor();
            cc.detailScroll = std::clamp(cc.detailScroll + dir * 0.7 * l.detail.h, 0.0, l.detailMax);
        }
    }
    // The three inputs share one condition, so pressing several in the same tick still activates
    // once.
    if (keyPressed(keyCode.enter) || keyPressed(keyCode.space) || actionsJustPressed(input::ActionConfirm))
        phoneRunActivate(phoneRunActionPrimary);
    if (keyPressed(keyCode.keyR)) phoneRunActivate(phoneRunActionReroll);
    updateRogueAchievementToasts();
}

// Returns true only when the selection moved. An index out of range changes nothing, while picking
// the same card again still closes its detail and resets the detail scroll.
bool Scene::phoneRewardSelect(int64_t index, const phoneRunGeometry& g) {
    // Six cards at most, whatever the saved offers hold.
    const int64_t n = int64_t(std::min(rewardChoices.size(), maxRewardChoices));
    if (index < 0 || index >= n) return false;
    phoneRunCursor& c = phoneCursor();
    const bool changed = c.selected != index;
    c.selected = index, c.detailScroll = 0, c.detail = false;
    if (!g.rewardOverview.empty()) {
        if (changed) c.listScroll = 0;
    } else if (size_t(index) < g.rows.size()) {
        // The list moves only when the row's top is out of view. With a list at 100 of height 300,
        // a row at 450 and no scroll, the new offset is 350, if listMax allows it.
        const double top = g.rows[size_t(index)].y - c.listScroll;
        if (top < g.list.y || top >= g.list.y + g.list.h)
            c.listScroll = std::clamp(g.rows[size_t(index)].y - g.list.y, 0.0, g.listMax);
    }
    rewardSelected = index;
    phone.invalidate();
    return changed;
}

void Scene::phoneRewardNavigate(int delta, const phoneRunGeometry& g) {
    const int64_t n = int64_t(std::min(rewardChoices.size(), maxRewardChoices));
    // Without this the clamp below would have an upper bound of -1, under its lower bound of 0.
    if (n == 0) return;
    phoneRewardSelect(std::clamp<int64_t>(phoneCursor().selected + delta, 0, n - 1), g);
}

// One step means different things by page: another reward, a scroll of the encounter list or the
// detail, a move on the map, or the next entry in a plain list. Selections stop at the ends and
// don't wrap.
void Scene::phoneNavigate(int delta, const phoneRunGeometry& g) {
    phoneRunCursor& c = phoneCursor();
    if (phone.page.rewardView) {
        phoneRewardNavigate(delta, g);
        return;
    }
    if (phoneEncounterVisible()) {
        c.listScroll = std::clamp(c.listScroll + delta * 0.7 * g.list.h, 0.0, g.listMax);
        return;
    }
    if (phoneResultsVisible() || (phone.page.mapView && c.detail)) {
        c.detailScroll = std::clamp(c.detailScroll + delta * 0.7 * g.detail.h, 0.0, g.detailMax);
        return;
    }
    if (phone.page.mapView) {
        phoneNavigateMap(0, delta, g);
        return;
    }
    const int64_t n = int64_t(phone.page.entries.size());
    if (n == 0) return;
    c.selected = std::clamp<int64_t>(c.selected + delta, 0, n - 1);
    // Keeps the scene's own archetype choice in step with the cursor.
    if (state == StateArchetypeSelect && phoneNoOverlay()) archetypeSelected = c.selected;
    c.detailScroll = 0;
    if (size_t(c.selected) < g.rows.size()) {
        const phoneRunRect& r = g.rows[size_t(c.selected)];
        // Scrolls just enough to show the whole row. With a list from 100 to 400, a row at 380 of
        // height 60 gives an offset of 40. The bottom check runs second, so it wins for a row
        // taller than the list.
        if (r.y - c.listScroll < g.list.y) c.listScroll = r.y - g.list.y;
        if (r.y + r.h - c.listScroll > g.list.y + g.list.h) c.listScroll = r.y + r.h - (g.list.y + g.list.h);
    }
    phone.invalidate();
}

// Works only from the finished run and only once, since phoneExitPending blocks a second call.
void Scene::phoneExitRun(game::SceneID to) {
    if (state != StateRunComplete || phoneExitPending) return;
    if (saveManager != nullptr && saveManager->GetRogueOuroborosAsc() > 0) saveManager->SetRogueOuroborosAsc(0);
    // The finished run is over: nothing of it survives the way out.
    resetRunPresentationState();
    runState.reset();
    draftPool.reset();
    // Set before the scene change, so no further tick or action touches the run that was just
    // released.
    phoneExitPending = true;
    phone.gesture = {};
    if (game == nullptr) return;
    if (to == game::SceneStageSelect) game->SetReturnToRogue();
    game->SetScene(to);
}

// Works in stages: a general action is first turned into a specific one, then checked against the
// page's buttons. Navigation actions are handled next and return early, then the briefing, then
// the game commands, which end with the confirm sound.
void Scene::phoneRunActivate(phoneRunAction a) {
    if (phoneExitPending) return;
    ensurePhoneRunPage();
    const phoneRunPage& p = phone.page;
    // When closing the message or switching inventory categories is the only button, confirm
    // presses that button.
    if (a == phoneRunActionPrimary && p.actions.size() == 1 && p.actions[0].enabled) {
        const phoneRunAction only = p.actions[0].action;
        if ((only == phoneRunActionBack && phone.messageOpen) || (only == phoneRunActionCategories && inventoryOpen))
            a = only;
    }
    if (a == phoneRunActionPrimary || a == phoneRunActionInspect) {
        const phoneRunGeometry& g = measurePhoneRun();
        phoneRunCursor& c = phoneCursor();
        // On a compact page with two or more entries the first confirm opens the detail and the
        // second one acts, so the player reads an entry before committing to it.
        if (!p.mapView && !p.rewardView && g.compact && !c.detail && p.entries.size() >= 2 &&
            hasEnabled(p, phoneRunActionPrimary)) {
            c.detail = true;
            c.detailScroll = 0;
            phone.invalidate();
            return;
        }
        if (a == phoneRunActionInspect) return;
    }
    // Comes before the enabled check, so confirm on the results page works only while the menu
    // button is enabled.
    if (a == phoneRunActionPrimary && phoneResultsVisible()) a = phoneRunActionRogueMenu;
    // Back, build and message work without an enabled button. Anything else is dropped here, which
    // is why the R key can be sent from any page.
    if (a != phoneRunActionBack && a != phoneRunActionBuild && a != phoneRunActionMessage && !hasEnabled(p, a)) return;
    phoneRunCursor& c = phoneCursor();
    const int64_t sel = c.selected;
    switch (a) {
        case phoneRunActionBack:
            // Back peels off one layer at a time: message, detail, inventory, briefing, and only
            // then the screen itself.
            if (phone.messageOpen) {
                phone.messageOpen = false;
                dialogueText.clear();
            } else if (c.detail && (p.mapView || (phone.layout.compact && !p.rewardView && p.entries.size() > 1))) {
                c.detail = false;
            } else if (inventoryOpen) {
                inventoryOpen = false;
            } else if (briefingVisible) {
                persistRun();
                if (game != nullptr) {
                    game->SetReturnToRogue();
                    game->SetScene(game::SceneStageSelect);
                }
                // These exits return without invalidating, since the scene is being left.
                return;
            } else if (state == StateRunComplete) {
                phoneExitRun(game::SceneStageSelect);
                return;
            } else if (state == StatePreCombat) {
                state = StateMap;
                // Dropped before the save, so a contract picked for this fight isn't stored as
                // active once the player is back on the map.
                if (runState) runState->ActiveContract.reset();
                persistRun();
            } else if (state == StateShop) {
                startTransition(StateMap);
                persistRun();
            } else {
                if (runState) persistRun();
                if (game != nullptr) {
                    game->SetReturnToRogue();
                    game->SetScene(game::SceneStageSelect);
                }
            }
            phone.invalidate();
            return;
        case phoneRunActionBuild:
            openInventory();
            phone.invalidate();
            return;
        case phoneRunActionCategories:
            if (phone.inventoryCategories) {
                // The selection becomes one of six categories, 0 to 5. Pressed again, the same
                // action brings the category list back.
                phone.inventoryCategory = std::clamp<int64_t>(sel, 0, 5);
                phone.inventoryCategories = false;
            } else {
                phone.inventoryCategories = true;
            }
            phone.invalidate();
            return;
        case phoneRunActionMessage:
            phone.messageOpen = true;
            phone.invalidate();
            return;
        default: break;
    }
    if (a == phoneRunActionPrimary && briefingVisible) {
        const phoneRunGeometry& g = phone.layout;
        // Confirm pages through the briefing before closing it. With a range of 500 and a pane of
        // 400, presses scroll to 340 and then 500, and the third dismisses it. The half-pixel
        // margin absorbs rounding.
        if (c.detailScroll < g.detailMax - 0.5) {
            c.detailScroll = std::min(g.detailMax, c.detailScroll + 0.85 * g.detail.h);
            return;
        }
        dismissBriefingOverlay();
        phone.invalidate();
        return;
    }
    switch (a) {
        case phoneRunActionPrimary:
            switch (state) {
                case StateArchetypeSelect:
                    archetypeSelected = std::clamp<int64_t>(sel, 0, 4);
                    startRun(rogue::ArchetypeID(archetypeSelected));
                    break;
                case StateStarterDraft:
                case StateDraft: selectDraftChoice(sel); break;
                case StateMap:
                    if (phoneMapCanEnter()) enterNode(mapSelectedNode);
                    break;
                case StatePreCombat:
                    // Engaging plays the confirm itself: one tap, one sound.
                    engagePreCombat();
                    phone.invalidate();
                    return;
                case StatePostCombat: continuePostCombat(); break;
                case StatePostCombatReward:
                    // The core's claim moves on by itself (a mutation opens its draft).
                    if (sel >= 0 && size_t(sel) < rewardChoices.size()) applyReward(sel);
                    break;
                case StateShop:
                    if (sel >= 0 && size_t(sel) < shopItems.size()) purchaseShopItem(sel);
                    break;
                case StateRest:
                    startTransition(StateMap);
                    persistRun();
                    break;
                case StateEvent:
                    // An event takes two confirms: the first applies the selected choice, and once
                    // an outcome is showing the next one clears the event and returns to the map.
                    if (!eventOutcome.empty()) {
                        activeEvent = nullptr;
                        eventOutcome.clear();
                        startTransition(StateMap);
                        persistRun();
                    } else if (sel >= 0 && size_t(sel) < eventVisibleChoices.size()) {
                        applyEventChoice(eventVisibleChoices[size_t(sel)]);
                    }
                    break;
                case StateMutationDraft:
                    // The mutation draft has two steps on the same state. The first confirm picks
                    // the tower and rolls its offers from the run's own random generator, the
                    // second applies one of them.
                    if (mutationPickTower) {
                        if (runState && sel >= 0 && size_t(sel) < runState->Towers.size()) {
                            mutationTowerID = runState->Towers[size_t(sel)];
                            mutationChoices =
                                rogue::GenerateMutationDraft(*runState->RNG, mutationTowerID, runState->Mutations);
                            mutationPickTower = false;
                            persistRun();
                            // The old index pointed into the tower list, so the cursor starts over
                            // for the offers.
                            c = {};
                        }
                    } else if (sel >= 0 && sel < namedMutations(mutationChoices)) {
                        applyMutation(mutationTowerID, mutationChoices[size_t(sel)].Type);
                        advanceAfterReward();
                    }
                    break;
                case StateActTransition: finishActTransition(); break;
                default: break;
            }
            break;
        case phoneRunActionReroll:
            if (state == StateStarterDraft) rerollStarterDraft();
            else if (state == StateDraft) rerollUpgradeDraft();
            else if (state == StateShop) rerollShop();
            else if (state == StateEvent) rerollEvent();
            // A reroll replaces the entries, so the old selection and scroll offsets no longer
            // apply.
            c = {};
            break;
        case phoneRunActionAscensionDown:
        case phoneRunActionAscensionUp:
            selectedAscension =
                std::clamp<int64_t>(selectedAscension + (a == phoneRunActionAscensionUp ? 1 : -1), 0, maxAscension);
            // Saved on each step, so the choice is kept even if no run is started.
            if (saveManager != nullptr) saveManager->SetRogueSelectedAscension(selectedAscension);
            break;
        case phoneRunActionContract:
            if (state == StatePreCombat && runState && runState->Map)
                togglePreCombatContract(runState->Map->Find(preCombatNodeID));
            break;
        case phoneRunActionOuroboros:
            if (ouroborosAvailable) ouroborosContinue();
            break;
        case phoneRunActionRogueMenu: phoneExitRun(game::SceneStageSelect); break;
        case phoneRunActionTitleScreen: phoneExitRun(game::SceneMainMenu); break;
        case phoneRunActionCurrent:
            c.detail = false;
            // Closing the detail changes the layout, so the geometry is marked stale before the
            // view is centred with it.
            phone.geometryValid = false;
            phoneFocusCurrent(measurePhoneRun());
            break;
        case phoneRunActionDetails:
            c.detail = !c.detail;
            c.detailScroll = 0;
            break;
        case phoneRunActionPrevious:
        case phoneRunActionNext: phoneRewardNavigate(a == phoneRunActionNext ? 1 : -1, phone.layout); break;
        default: break;
    }
    phone.invalidate();
    // Reached even when a case had nothing to do, such as a map node that can't be entered. Cases
    // that return earlier don't play this sound.
    playSound(soundConfirm);
}

}  // namespace hw::roguescene
