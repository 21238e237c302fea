// The developer console's scenarios: a run staged on a screen and shown.

#include <algorithm>
#include <cctype>
#include <memory>

#include "internal/core/format.hpp"
#include "internal/rogue/drafts.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

namespace {

std::string normalise(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    std::string out(s);
    for (char& c : out) c = c == '-' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Result<rogue::ArchetypeID> parseRogueDevArchetype(const std::string& text) {
    const std::string t = normalise(text);
    if (t.empty()) return rogue::ArchetypeID::STACCATO;
    if (t == "overture" || t == "ov" || t == "o" || t == "0") return rogue::ArchetypeID::OVERTURE;
    if (t == "adagio" || t == "a" || t == "1") return rogue::ArchetypeID::ADAGIO;
    if (t == "staccato" || t == "s" || t == "2") return rogue::ArchetypeID::STACCATO;
    if (t == "crescendo" || t == "c" || t == "3") return rogue::ArchetypeID::CRESCENDO;
    if (t == "cacophony" || t == "cac" || t == "4") return rogue::ArchetypeID::CACOPHONY;
    if (t.find_first_not_of("0123456789") == std::string::npos) {
        const size_t lead = std::min(t.find_first_not_of('0'), t.size() - 1);
        const std::string_view digits = std::string_view(t).substr(lead);
        if (digits.size() == 1 && digits[0] <= '4') return rogue::ArchetypeID(digits[0] - '0');
    }
    return Fail(Errorf("unknown rogue archetype %q", t));
}

}  // namespace

std::vector<devconsole::TutorialEntry> Scene::AvailableRogueScenarios() {
    return {
        {"rogue archetypes", "archetype select", "run picker / ascension controls"},
        {"rogue starter [arch]", "starter draft", "initial tower draft cards"},
        {"rogue map [arch]", "map", "branching map, heat and node badges"},
        {"rogue precombat [arch]", "pre-combat", "tower list overflow, anomalies and contracts"},
        {"rogue draft [arch]", "upgrade draft", "mixed tower / skill upgrade cards"},
        {"rogue shop [arch]", "shop", "purchases, reroll, locked/affordable states"},
        {"rogue event [arch]", "event", "event narrative and choice cards"},
        {"rogue rest [arch]", "rest", "heal animation/results screen"},
    };
}

void Scene::devStartRun(rogue::ArchetypeID a) {
    // A fixed seed per archetype, so a scenario shows the same run every time.
    if (saveManager != nullptr) saveManager->StageRogueReplay(20260518 + 1009 * int64_t(a), int64_t(a), 0);
    startRun(a);
    state = StateStarterDraft;
    cardAnimTimer = 1;
}

void Scene::devStageMapRun(rogue::ArchetypeID a) {
    devStartRun(a);
    briefingVisible = briefingFraming = false;
    if (!draftChoices.empty()) selectStarterTower(draftChoices.front().TowerID);
    state = StateMap;
    pendingMapIntro = false;
    mapScrollY = 0;
}

Result<void> Scene::devShowRogueScenario(bool persist) {
    if (game == nullptr) return Fail(Error("scene setter unavailable"));
    if (persist) persistRun();
    devConsolePreserveState = true;
    game->SetScene(game::SceneRogue);
    return {};
}

Result<void> Scene::LaunchRogueScenario(const std::string& id, const std::string& archetype) {
    const std::string name = normalise(id);
    auto arch = parseRogueDevArchetype(archetype);
    if (!arch) return Fail(arch.error());
    if (name == "archetypes" || name == "archetype" || name == "select") {
        resetRunPresentationState();
        runState.reset();
        draftPool.reset();
        state = StateArchetypeSelect;
        archetypeSelected = int64_t(*arch);
        maxAscension = saveManager != nullptr ? saveManager->GetRogueAscensionLevel() : 0;
        selectedAscension = saveManager != nullptr ? saveManager->GetRogueSelectedAscension() : 0;
        return devShowRogueScenario(false);
    }
    if (name == "starter" || name == "starter_draft") {
        devStartRun(*arch);
        briefingVisible = briefingFraming = false;
        return devShowRogueScenario(true);
    }
    if (name == "map") {
        devStageMapRun(*arch);
        return devShowRogueScenario(true);
    }
    if (name == "precombat" || name == "pre_combat") {
        devStageMapRun(*arch);
        const rogue::Node* pick = nullptr;
        for (int64_t nid : ReachableNodes())
            if (const rogue::Node* n = runState->Map->Find(nid); n != nullptr && n->Type == rogue::NodeType::COMBAT) {
                pick = n;
                break;
            }
        if (pick == nullptr) return Fail(Error("no combat node available"));
        preCombatPrevNodeID = runState->CurrentNodeID;
        preCombatNodeID = pick->ID;
        preCombatContractAccepted = false;
        state = StatePreCombat;
        cardAnimTimer = 1;
        return devShowRogueScenario(true);
    }
    if (name == "draft" || name == "upgrade") {
        devStageMapRun(*arch);
        runState->DraftRerollsLeft = 1;
        if (!draftPool) draftPool = std::make_unique<rogue::DraftPool>(rogue::DefaultDraftPool());
        // One choice, one tower slot and two skill tiers more than a node would give: every kind of card shows.
        draftChoices = draftPool->GenerateUpgradeDraft(*runState->RNG, runState->Act, *runState, 1, 1, 2);
        if (draftChoices.empty()) return Fail(Error("no upgrade draft choices generated"));
        draftHover = draftSelected = -1;
        state = StateDraft;
        cardAnimTimer = 1;
        return devShowRogueScenario(true);
    }
    if (name == "rest") {
        devStageMapRun(*arch);
        runState->MaxLives = 18;
        runState->Lives = 12;
        // The heal already shown: the results, not the animation's first frame.
        restHealAmount = 5;
        restOldLives = 7;
        restTimer = 0.85;
        restComplete = true;
        state = StateRest;
        return devShowRogueScenario(true);
    }
    if (name == "shop") {
        devStageMapRun(*arch);
        runState->Currency = 520;
        const rogue::Node* shop = nullptr;
        for (const auto& row : runState->Map->Acts[0].Rows)
            for (int64_t nid : row)
                if (const rogue::Node* n = runState->Map->Find(nid);
                    shop == nullptr && n != nullptr && n->Type == rogue::NodeType::SHOP)
                    shop = n;
        if (shop != nullptr) enterNode(shop->ID);
        if (state != StateShop) {
            generateShopItems();
            state = StateShop;
        }
        transitioning = false;
        shopHover = shopSelected = -1;
        cardAnimTimer = 1;
        return devShowRogueScenario(true);
    }
    if (name == "event") {
        devStageMapRun(*arch);
        runState->Currency = 180;
        runState->Lives = 10;
        const rogue::events::EventDef* e = rogue::events::Registry().Find("abandoned_cache");
        showEvent(e != nullptr ? e : selectProgressionEvent());
        state = StateEvent;
        cardAnimTimer = 1;
        return devShowRogueScenario(true);
    }
    return Fail(Errorf("unknown rogue scenario %q; run 'rogues' for IDs", id));
}

}  // namespace hw::roguescene
