// The developer console's scenarios: a run staged on a screen and shown.

#include <algorithm>
#include <cctype>
#include <memory>

#include "internal/core/format.hpp"
#include "internal/data/skills.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/rogue/dialogue.hpp"
#include "internal/rogue/drafts.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_shared.hpp"

namespace hw::roguescene {

namespace {

// Stages a run on a chosen screen for the developer console. LaunchRogueScenario matches the typed
// name and calls the staging method for it, and devShowRogueScenario then switches the game to the
// rogue scene. Most stages build on the same chain: devStartRun starts a run from a fixed replay,
// devStageMapRun picks the first starter tower and goes to the map, and devAddStressBuild fills
// the run up. The stage then sets its own fields, after the chain, because the chain resets the
// screen state. Staging replaces the scene's current run, and devStartRun marks the new one as
// unsaved when the profile already holds a run.
std::string normalise(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    std::string out(s);
    for (char& c : out) c = c == '-' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Accepts a name, a short form or a number from 0 to 4, in any letter case. Empty text means
// STACCATO. A lone c is CRESCENDO, so CACOPHONY needs at least cac.
Result<rogue::ArchetypeID> parseRogueDevArchetype(const std::string& text) {
    const std::string t = normalise(text);
    if (t.empty()) return rogue::ArchetypeID::STACCATO;
    if (t == "overture" || t == "ov" || t == "o" || t == "0") return rogue::ArchetypeID::OVERTURE;
    if (t == "adagio" || t == "a" || t == "1") return rogue::ArchetypeID::ADAGIO;
    if (t == "staccato" || t == "s" || t == "2") return rogue::ArchetypeID::STACCATO;
    if (t == "crescendo" || t == "c" || t == "3") return rogue::ArchetypeID::CRESCENDO;
    if (t == "cacophony" || t == "cac" || t == "4") return rogue::ArchetypeID::CACOPHONY;
    if (t.find_first_not_of("0123456789") == std::string::npos) {
        // Leading zeros are dropped but one digit is kept: 003 becomes 3, and 000 becomes 0, where
        // the search finds nothing and the minimum picks the last digit. 007 and 12 fall through
        // to the error.
        const size_t lead = std::min(t.find_first_not_of('0'), t.size() - 1);
        const std::string_view digits = std::string_view(t).substr(lead);
        if (digits.size() == 1 && digits[0] <= '4') return rogue::ArchetypeID(digits[0] - '0');
    }
    return Fail(Errorf("unknown rogue archetype %q", t));
}

// The order counts: devAddStressBuild gives the first six towers four skills each and the others
// two.
constexpr std::array<std::string_view, 12> stressTowers = {"pulse",  "beam",  "rapid", "splash",   "slowing", "poison",
                                                           "sniper", "missile", "tesla", "gravity", "nexus", "disruptor"};
// The first five are the relics that archetypes start with, so a staged run already holds one of
// them.
constexpr std::array<std::string_view, 10> stressRelics = {"signal_amp",  "extended_antenna", "rapid_clock", "reserve_fund",
                                                           "bargain_chip", "patch_kit",       "shield_gen",  "wider_net",
                                                           "quantum_core", "glass_cannon"};

// The modifiers a staged node shows, where the map gave it none.
void fillStagedModifiers(rogue::Node& n) {
    // Only an elite node gets a directive, so a node that is to be shown as elite must have its
    // type set before this call.
    if (n.Type == rogue::NodeType::ELITE && !n.EliteDirective) n.EliteDirective = rogue::EliteDirectiveInstance{"command_stack", 0.22};
    if (n.Anomalies.empty()) n.Anomalies.push_back({"surge_pricing", 0.3});
    // The last number grows with the act: 55 in act 0 and 115 in act 3. After this call Contracts
    // is never empty, and devStagePostCombat relies on that when it takes the front one.
    if (n.Contracts.empty()) n.Contracts.push_back({"hardened_shell", 0.22, 20 * n.Act + 55});
}

}  // namespace

// The list and the name checks in LaunchRogueScenario are kept by hand: the word after rogue has
// to be one that method accepts, or the list offers a scenario that ends in an error.
std::vector<devconsole::TutorialEntry> Scene::AvailableRogueScenarios() {
    return {
        {"rogue archetypes", "archetype select", "run picker / ascension controls"},
        {"rogue briefing [arch]", "run briefing", "opening ARIA briefing overlay"},
        {"rogue starter [arch]", "starter draft", "initial tower draft cards"},
        {"rogue map [arch]", "map", "branching map, heat and node badges"},
        {"rogue inventory [arch]", "inventory", "large build with many towers, skills, relics, cards"},
        {"rogue precombat [arch]", "pre-combat", "tower list overflow, anomalies and contracts"},
        {"rogue combat [arch]", "combat", "initial encounter; verify hero is affordable"},
        {"rogue boss [arch]", "boss preview", "final boss pre-combat surface"},
        {"rogue postcombat [arch]", "post-combat", "results counters and Heat reason text"},
        {"rogue reward [arch]", "reward draft", "cards, relic, mutation reward cards"},
        {"rogue draft [arch]", "upgrade draft", "mixed tower / skill upgrade cards"},
        {"rogue shop [arch]", "shop", "purchases, reroll, locked/affordable states"},
        {"rogue event [arch]", "event", "event narrative and choice cards"},
        {"rogue rest [arch]", "rest", "heal animation/results screen"},
        {"rogue mutation [arch]", "mutation cards", "tower mutation choice cards"},
        {"rogue mutation_pick [arch]", "mutation tower picker", "multi-tower mutation selection"},
        {"rogue act [arch]", "act transition", "act-clear celebration"},
        {"rogue complete [arch]", "run complete", "victory summary with shards, mastery and seed"},
        {"rogue hub", "stage-select rogue tab", "dashboard/history/compendium entry point"},
    };
}

// Clears what earlier screens left behind: selections, timers, overlays, the active event and the
// recovery flags. The run itself and its draft choices are untouched, so it can be called right
// after startRun.
void Scene::devResetTransientUI() {
    transitioning = false;
    inventoryOpen = false;
    inventoryScrollY = 0;
    tooltipHitRects.Reset();
    tooltipLongPressTimer = 0;
    tooltipLongPressActive = false;
    tooltipLongPressID.clear();
    mapSelectedNode = mapHoverNode = -1;
    mapKeyFocus = false;
    pendingMapIntro = false;
    mapIntroTimer = 0;
    mapScrollY = 0;
    // In these fields -1 means that nothing is hovered or selected.
    rewardHover = rewardSelected = shopHover = shopSelected = eventHover = eventSelected = -1;
    eventOutcome.clear();
    eventOutcomeTimer = eventOutcomeFlash = 0;
    activeEvent = nullptr;
    eventVisibleChoices.clear();
    preCombatNodeID = preCombatPrevNodeID = -1;
    preCombatContractAccepted = false;
    preCombatFirstInset = 0;
    resultTimer = 0;
    // Stages begin at 1 where the regular screens begin at 0, so the cards appear with their
    // animation already under way.
    cardAnimTimer = 1;
    floatingNumbers.clear();
    recoveredFromCrash = recoveredFromMidEncounter = false;
    crashRecoveryTimer = 0;
    encounterEngaged = false;
    dialogueText.clear();
    dialogueTimer = dialogueDuration = 0;
    runEndDialogue.clear();
    upgradeFallbackReward = false;
    // This also hides the briefing that startRun may have opened; the briefing scenario has to
    // raise it again.
    briefingVisible = briefingFraming = false;
}

// Passes the seed on as a replay, which startRun takes up in place of the clock. The seed moves by
// 1009 per archetype, so archetype 2 is 2018 past the base. Without a save manager there is no
// replay, and the seed comes from the clock.
void Scene::devStartRun(rogue::ArchetypeID a) {
    // Has to be read before startRun: that call persists the new run, after which the answer could
    // be about the staged run instead of the player's.
    const bool playersRunSaved = saveManager != nullptr && saveManager->GetActiveRogueRun().has_value();
    // A fixed seed per archetype, so a scenario shows the same run every time.
    if (saveManager != nullptr) saveManager->StageRogueReplay(20260518 + 1009 * int64_t(a), int64_t(a), 0);
    nextRunStagedUnsaved = playersRunSaved;
    startRun(a);
    // Must follow startRun, which sets some of the same fields, such as the briefing and the card
    // timer.
    devResetTransientUI();
    state = StateStarterDraft;
    cardAnimTimer = 1;
}

void Scene::devSelectFirstStarter() {
    if (!runState) return;
    // A second draw is made only if the first gave no cards; if that is empty too, the run goes on
    // without a starter tower.
    if (draftChoices.empty()) draftChoices = rogue::GenerateStarterTowerDraft(*runState->RNG);
    if (draftChoices.empty()) return;
    selectStarterTower(draftChoices.front().TowerID);
    // Undoes the map intro and scroll position that selectStarterTower prepares for a player, so
    // the staged map stands still.
    transitioning = false;
    pendingMapIntro = false;
    mapScrollY = 0;
}

// The common base for the later stages: a run with its starter tower, on the map, with no briefing
// or intro on top. It starts a new run each time, so anything a stage sets must come after it.
void Scene::devStageMapRun(rogue::ArchetypeID a) {
    devStartRun(a);
    briefingVisible = briefingFraming = false;
    devSelectFirstStarter();
    state = StateMap;
    pendingMapIntro = false;
    mapIntroTimer = 0;
    mapScrollY = 0;
}

// Fills the run with towers, skills, relics and cards so that lists overflow and long layouts can
// be seen. It also sets currency, XP and heat, so a stage that wants other values has to set them
// afterwards.
void Scene::devAddStressBuild() {
    if (!runState) return;
    rogue::RunState& run = *runState;
    for (std::string_view t : stressTowers)
        if (!run.HasTower(t)) run.Towers.emplace_back(t);
    for (size_t i = 0; i < stressTowers.size(); ++i) {
        // Four skills for the first six towers and two for the rest, as far as a tower has that
        // many. Null entries are passed over without counting.
        const size_t want = i < 6 ? 4 : 2;
        size_t added = 0;
        for (const data::SkillDef* sk : data::GetSkillsForTower(stressTowers[i])) {
            if (added == want) break;
            if (sk == nullptr) continue;
            run.AddSkill(stressTowers[i], sk->ID);
            ++added;
        }
    }
    for (std::string_view r : stressRelics) run.AddRelic(r);
    // Asks for six cards, but empty IDs and cards already held are dropped, so fewer may be added.
    for (const std::string& id : rogue::GenerateCardDraftWithOptions(run.RNG.get(), &run, 6, true, false))
        if (!id.empty() && std::find(run.Cards.begin(), run.Cards.end(), id) == run.Cards.end()) run.Cards.push_back(id);
    run.Currency = 520;
    run.HeroXP = 900;
    // The peak is set along with the heat, so it is not below the current value.
    run.Heat = run.HeatPeak = 12;
}

// Returns the first match in act and row order, or null, so the same map gives the same node. IDs
// the map cannot find are skipped. The pointer leads into the map of the current run and must not
// be used after another run has been started.
rogue::Node* Scene::devFindNode(const std::function<bool(const rogue::Node&)>& test) {
    if (!runState || !runState->Map) return nullptr;
    rogue::NodeMap& m = *runState->Map;
    for (const auto& act : m.Acts)
        for (const auto& row : act.Rows)
            for (int64_t id : row)
                if (rogue::Node* n = m.Find(id); n != nullptr && test(*n)) return n;
    return nullptr;
}

rogue::Node* Scene::devPickCombatNode(bool preferElite, bool boss) {
    if (!runState || !runState->Map) return nullptr;
    auto of = [](int64_t act, rogue::NodeType t) {
        return [act, t](const rogue::Node& n) { return n.Act == act && n.Type == t; };
    };
    // A boss request looks only at act 3 and ignores preferElite; there is no fallback if that act
    // has no boss.
    if (boss) return devFindNode(of(3, rogue::NodeType::BOSS));
    // An elite of act 0 is taken if there is one, otherwise the search goes on to a plain combat
    // node of the same act.
    if (preferElite)
        if (rogue::Node* n = devFindNode(of(0, rogue::NodeType::ELITE))) return n;
    return devFindNode(of(0, rogue::NodeType::COMBAT));
}

// The stress flag does two things: it adds the large build and makes the node choice prefer an
// elite. The combat scenario passes false for both, so its fight starts from the plain starter
// build.
Result<rogue::Node*> Scene::devStagePreCombat(rogue::ArchetypeID a, bool stress, bool boss) {
    devStageMapRun(a);
    if (stress) devAddStressBuild();
    rogue::Node* n = devPickCombatNode(stress, boss);
    if (n == nullptr) return Fail(Error("no combat node available"));
    // The run moves to the act of the node, so the boss preview is shown as act 3 and not as the
    // act 0 the search started from.
    runState->Act = n->Act;
    fillStagedModifiers(*n);
    // Taken before anything moves the run, so it still names the node the player would return to
    // if the fight is rewound.
    preCombatPrevNodeID = runState->CurrentNodeID;
    preCombatNodeID = n->ID;
    preCombatContractAccepted = false;
    state = StatePreCombat;
    transitioning = false;
    cardAnimTimer = 1;
    return n;
}

Result<void> Scene::devStagePostCombat(rogue::ArchetypeID a) {
    devStageMapRun(a);
    devAddStressBuild();
    rogue::Node* n = devFindNode([](const rogue::Node& x) { return x.Act == 0 && x.Type == rogue::NodeType::ELITE; });
    if (n == nullptr) n = devFindNode([](const rogue::Node& x) { return x.Act == 0 && x.Type == rogue::NodeType::COMBAT; });
    if (n == nullptr) return Fail(Error("no result node available"));
    // The fallback may be a plain combat node. Making it an elite before fillStagedModifiers gives
    // it a directive too.
    n->Type = rogue::NodeType::ELITE;
    fillStagedModifiers(*n);
    // The node is committed before a result is put on the run, in the order a real fight follows.
    commitNode(n->ID);
    rogue::RunState& run = *runState;
    run.ActiveContract = n->Contracts.front();
    // A won fight with made-up figures; the lives are the run's own, so the result takes none
    // away.
    run.LastResult = rogue::EncounterResult{true, run.Lives, 90, 18420, 96, 18};
    // The counters are set up before the result is applied, in the same order as in
    // resumeSavedRun.
    initPostCombatCounters();
    applyEncounterResult();
    // The counters already at their targets: the screen as it rests.
    resultTimer = 2.05;
    state = StatePostCombat;
    return {};
}

void Scene::devStageReward(rogue::ArchetypeID a) {
    devStageMapRun(a);
    devAddStressBuild();
    rogue::RunState& run = *runState;
    rewardChoices.clear();
    // Two cards are asked for. An ID that names no card becomes a credits reward, so its place is
    // not left blank.
    for (const std::string& id : rogue::GenerateCardDraftWithOptions(run.RNG.get(), &run, 2, true, false)) {
        RewardChoice c;
        if (const rogue::RogueCard* card = rogue::FindCard(id)) {
            c.Type = 6;
            c.CardID = id;
            c.Label = "[" + std::string(cardRarityName(card->Rarity)) + "] " + std::string(card->Name);
            c.Desc = std::string(card->Description);
        } else {
            c.Type = 0, c.Amount = 20, c.Label = "+20 Credits", c.Desc = "Salvage bonus";
        }
        rewardChoices.push_back(std::move(c));
    }
    RewardChoice relic;
    relic.Type = 2, relic.RelicID = "quantum_core", relic.Label = "[LEGENDARY] Quantum Core";
    relic.Desc = "Powerful relic with a long enough description to exercise reward card wrapping and tooltip fallback.";
    rewardChoices.push_back(std::move(relic));
    RewardChoice mutation;
    mutation.Type = 5, mutation.Label = "TOWER MUTATION", mutation.Desc = "Choose a permanent mutation for one of your towers";
    rewardChoices.push_back(std::move(mutation));
    // Two cards, the relic and the mutation already make four, and the loop adds nothing. If no
    // cards came back, two credit rewards fill the gap.
    while (rewardChoices.size() < 4) {
        RewardChoice credits;
        credits.Type = 0, credits.Amount = 40, credits.Label = "+40 Credits";
        credits.Desc = "Bank credits for shops and combat starts";
        rewardChoices.push_back(std::move(credits));
    }
    rewardHover = rewardSelected = -1;
    upgradeFallbackReward = false;
    state = StatePostCombatReward;
    cardAnimTimer = 1;
}

Result<void> Scene::devStageUpgradeDraft(rogue::ArchetypeID a) {
    devStageMapRun(a);
    // One reroll, so the control can be tried. The reroll goes through generateUpgradeDraft and
    // follows the profile's upgrade levels, so it may show fewer cards than the staged draft.
    runState->DraftRerollsLeft = 1;
    if (!draftPool) draftPool = std::make_unique<rogue::DraftPool>(rogue::DefaultDraftPool());
    // One choice, one tower slot and two skill tiers more than a node would give: every kind of card shows.
    draftChoices = draftPool->GenerateUpgradeDraft(*runState->RNG, runState->Act, *runState, 1, 1, 2);
    if (draftChoices.empty()) return Fail(Error("no upgrade draft choices generated"));
    draftHover = draftSelected = -1;
    state = StateDraft;
    cardAnimTimer = 1;
    return {};
}

void Scene::devStageShop(rogue::ArchetypeID a) {
    devStageMapRun(a);
    devAddStressBuild();
    runState->Currency = 520;
    // A real shop node of act 0 is entered if the map has one, so the items come from the regular
    // path.
    if (const rogue::Node* shop =
            devFindNode([](const rogue::Node& n) { return n.Act == 0 && n.Type == rogue::NodeType::SHOP; }))
        enterNode(shop->ID);
    // Covers a map without such a node and an entry that has not reached the shop state yet: the
    // items are made directly and the screen is set.
    if (state != StateShop) {
        generateShopItems();
        state = StateShop;
    }
    // Entering the node may have started a screen change, which would otherwise run on over the
    // staged shop.
    transitioning = false;
    shopHover = shopSelected = -1;
    cardAnimTimer = 1;
}

void Scene::devStageEvent(rogue::ArchetypeID a) {
    devStageMapRun(a);
    // Currency and lives are set before showEvent, so whatever it reads from the run sees these
    // values.
    runState->Currency = 180;
    runState->Lives = 10;
    const rogue::events::EventDef* e = rogue::events::Registry().Find("abandoned_cache");
    // If the named event is not in the registry, the regular event selection supplies one.
    showEvent(e != nullptr ? e : selectProgressionEvent());
    eventHover = eventSelected = -1;
    eventOutcome.clear();
    eventOutcomeTimer = eventOutcomeFlash = 0;
    state = StateEvent;
    cardAnimTimer = 1;
}

void Scene::devStageRest(rogue::ArchetypeID a) {
    devStageMapRun(a);
    runState->MaxLives = 18;
    runState->Lives = 12;
    // The heal already shown: the results, not the animation's first frame.
    restHealAmount = 5;
    // 7 old lives and a heal of 5 make the 12 lives set above, so the figures on the screen agree.
    restOldLives = 7;
    // Past the half second at which updateRest heals, and with restComplete set no second heal
    // follows. Without input the screen leaves for the map about 1.15 seconds later.
    restTimer = 0.85;
    restComplete = true;
    state = StateRest;
}

void Scene::devStageMutation(rogue::ArchetypeID a, bool pickTower) {
    devStageMapRun(a);
    devAddStressBuild();
    mutationHover = mutationSelected = -1;
    mutationPickTower = pickTower;
    // The picker starts with no tower and no cards; the towers to choose from come from the stress
    // build.
    if (pickTower) {
        mutationTowerID.clear();
        mutationChoices = {};
    } else {
        // This tower is in stressTowers, so the run is sure to own it.
        mutationTowerID = "pulse";
        mutationChoices = rogue::GenerateMutationDraft(*runState->RNG, mutationTowerID, runState->Mutations);
    }
    state = StateMutationDraft;
    cardAnimTimer = 1;
}

void Scene::devStageActTransition(rogue::ArchetypeID a) {
    devStageMapRun(a);
    devAddStressBuild();
    runState->Act = 1;
    actTransitionFromAct = 0;
    actTransitionToAct = 1;
    // Beyond the 0.5 seconds updateActTransition waits for, so the first input already closes the
    // screen.
    actTransitionTimer = 0.8;
    state = StateActTransition;
}

// The summary a won run ends on, as the last boss leaves it, its totals and
// mastery worked out here: the profile's records, shards and mastery stay
// as they are.
void Scene::devStageRunComplete(rogue::ArchetypeID a) {
    devStageMapRun(a);
    devAddStressBuild();
    rogue::RunState& run = *runState;
    run.Act = 4;  // past the third act's boss
    run.Score = 18420;
    run.EnemiesKilled = 1260;
    run.NodesCompleted = 15;
    run.ElitesDefeated = 3;
    run.BossesDefeated = 3;
    runEndShards = rogue::CalculateShards(run.Score, run.Act, true, upgradeLevel("shard_bonus"), run.AscensionLevel);
    // Without a save manager the mastery is counted from 0.
    const int64_t before = saveManager != nullptr ? saveManager->GetRogueArchetypeMastery(int64_t(a)) : 0;
    // With the act at 4 this is 15 * 4 + 50 = 110 XP. The levels before and after come from the
    // same function, so a level gain shows only if the 110 XP cross a threshold.
    runEndMasteryXPEarned = 15 * run.Act + 50;
    runEndMasteryXPAfter = before + runEndMasteryXPEarned;
    runEndMasteryLevelBefore = rogue::MasteryLevelForXP(before);
    runEndMasteryLevelAfter = rogue::MasteryLevelForXP(runEndMasteryXPAfter);
    runEndMasteryPulse = seedCopiedTimer = 0;
    ouroborosAvailable = false;
    runEndDialogue = std::string(rogue::PickDialogue(rogue::DialogueTrigger::TriggerVictory, run.Archetype, run.Act, *run.RNG));
    state = StateRunComplete;
}

Result<void> Scene::devShowRogueScenario(bool persist) {
    if (game == nullptr) return Fail(Error("scene setter unavailable"));
    if (persist) persistRun();
    // Raised before the scene change, so it is already set when the rogue scene is entered.
    devConsolePreserveState = true;
    game->SetScene(game::SceneRogue);
    return {};
}

// Stages the named scenario and shows it, or returns an error. The archetype is parsed before the
// name is looked at, so a bad one fails even for scenarios that do not use it, such as hub.
Result<void> Scene::LaunchRogueScenario(const std::string& id, const std::string& archetype) {
    // Spaces at the ends, letter case and hyphens make no difference: Pre-Combat is matched as
    // pre_combat.
    const std::string name = normalise(id);
    auto arch = parseRogueDevArchetype(archetype);
    if (!arch) return Fail(arch.error());
    const rogue::ArchetypeID a = *arch;
    auto is = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (is({"archetypes", "archetype", "select"})) {
        devResetTransientUI();
        resetRunPresentationState();
        // The archetype picker comes before a run, so the run and its draft pool are dropped and
        // nothing is persisted when it is shown.
        runState.reset();
        stagedRunUnsaved = false;
        draftPool.reset();
        state = StateArchetypeSelect;
        archetypeSelected = int64_t(a);
        archetypeCarousel = ui::NewCarousel(5);
        archetypeCarousel.SelectedIndex = int(a);
        maxAscension = saveManager != nullptr ? saveManager->GetRogueAscensionLevel() : 0;
        selectedAscension = saveManager != nullptr ? saveManager->GetRogueSelectedAscension() : 0;
        return devShowRogueScenario(false);
    }
    if (is({"briefing"})) {
        devStartRun(a);
        // devStartRun has just hidden the briefing, so it is raised again, if the archetype has
        // one. The framing part stays off.
        briefingVisible = rogue::ArchetypeBriefing(a) != nullptr;
        return devShowRogueScenario(true);
    }
    if (is({"starter", "starter_draft"})) {
        devStartRun(a);
        briefingVisible = briefingFraming = false;
        return devShowRogueScenario(true);
    }
    if (is({"map"})) {
        devStageMapRun(a);
        return devShowRogueScenario(true);
    }
    if (is({"inventory", "inv"})) {
        devStageMapRun(a);
        devAddStressBuild();
        openInventory();
        return devShowRogueScenario(true);
    }
    if (is({"precombat", "pre_combat", "pre"})) {
        if (auto n = devStagePreCombat(a, true, false); !n) return Fail(n.error());
        return devShowRogueScenario(true);
    }
    if (is({"combat", "fight"})) {
        auto n = devStagePreCombat(a, false, false);
        if (!n) return Fail(n.error());
        if (game == nullptr || gameplayScene == nullptr) return Fail(Error("gameplay scene unavailable"));
        // The first star opens the Result and the second follows the node pointer, which is not
        // null because devStagePreCombat reports a missing node as an error. startCombat takes
        // over from here, so devShowRogueScenario is not called.
        startCombat(**n);
        return {};
    }
    if (is({"boss", "final_boss"})) {
        // With the boss flag set, the stress flag only adds the large build; the node is the boss
        // in either case.
        if (auto n = devStagePreCombat(a, true, true); !n) return Fail(n.error());
        return devShowRogueScenario(true);
    }
    if (is({"postcombat", "post_combat", "results"})) {
        if (auto r = devStagePostCombat(a); !r) return r;
        return devShowRogueScenario(true);
    }
    if (is({"reward", "rewards"})) {
        devStageReward(a);
        return devShowRogueScenario(true);
    }
    if (is({"draft", "upgrade"})) {
        if (auto r = devStageUpgradeDraft(a); !r) return r;
        return devShowRogueScenario(true);
    }
    if (is({"shop"})) {
        devStageShop(a);
        return devShowRogueScenario(true);
    }
    if (is({"event"})) {
        devStageEvent(a);
        return devShowRogueScenario(true);
    }
    if (is({"rest"})) {
        devStageRest(a);
        return devShowRogueScenario(true);
    }
    if (is({"mutation", "mut"})) {
        devStageMutation(a, false);
        return devShowRogueScenario(true);
    }
    if (is({"mutation_pick", "mut_pick", "mutpick"})) {
        devStageMutation(a, true);
        return devShowRogueScenario(true);
    }
    if (is({"act", "act_transition"})) {
        devStageActTransition(a);
        return devShowRogueScenario(true);
    }
    if (is({"complete", "run_complete", "victory"})) {
        devStageRunComplete(a);
        // The finished run is shown without persisting it in this state.
        return devShowRogueScenario(false);
    }
    // Stages no run and leaves the current one alone; it only opens the stage select, with the
    // return to rogue requested before the scene changes.
    if (is({"hub", "dashboard", "history"})) {
        if (game == nullptr) return Fail(Error("scene setter unavailable"));
        game->SetReturnToRogue();
        game->SetScene(game::SceneStageSelect);
        return {};
    }
    // The message repeats the name as it was typed, not the normalised form.
    return Fail(Errorf("unknown rogue scenario %q; run 'rogues' for IDs", id));
}

}  // namespace hw::roguescene
