// Starting a run, the starter pick and the draft choices.

#include <algorithm>
#include <utility>

#include "internal/data/skills.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/contracts.hpp"
#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/dialogue.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

namespace {

// Sets up a new run from a seed and an archetype and handles the draft picks and rerolls. startRun
// builds the RunState, adds what the profile has earned, generates the map and offers the starter
// draft; selectStarterTower turns the pick into a tower and opens the map. These steps draw from
// the run's own RNG, so their order is part of what a seed means: moving one changes the draws
// after it. ouroborosContinue also goes through startRun, then lays the build of the cleared run
// over the fresh one.
constexpr std::array<std::string_view, 5> startingRelics = {"signal_amp", "extended_antenna", "rapid_clock",
                                                            "reserve_fund", "bargain_chip"};

}  // namespace

void Scene::startRun(rogue::ArchetypeID a) {
    resetRunPresentationState();
    // The flag holds for one start only: it is read and cleared together, so the next run is an
    // ordinary one again.
    stagedRunUnsaved = std::exchange(nextRunStagedUnsaved, false);
    int64_t seed = clockNanos();
    seedMemoryReplayClears = 0;
    // A waiting replay overrides both the clock seed and the archetype passed in. Its archetype is
    // clamped to 0 to 4, so a stored 7 becomes 4.
    if (saveManager != nullptr) {
        if (auto replay = saveManager->ConsumeRogueReplay()) {
            seed = replay->Seed;
            a = rogue::ArchetypeID(std::clamp<int64_t>(replay->Archetype, 0, 4));
            seedMemoryReplayClears = replay->ClearCount;
        }
    }
    runState = std::make_unique<rogue::RunState>(rogue::NewRunState(seed, a));
    ++runSerial;
    runProfileSlot = activeProfileSlot();
    rogue::RunState& run = *runState;
    run.StartTime = clockSeconds();
    draftPool = std::make_unique<rogue::DraftPool>(rogue::DefaultDraftPool());
    runEndShards = 0;
    archetypeShopFreeRerollBonus = 0;
    dialogueText.clear();
    preCombatNodeID = preCombatPrevNodeID = -1;
    preCombatContractAccepted = false;
    syncDerivedRunBonuses();
    if (saveManager != nullptr) {
        // Lives and maximum rise together, so the run still starts with the same gap between them;
        // level 2 adds 2 to both.
        int64_t l = upgradeLevel("bonus_life");
        run.Lives += l;
        run.MaxLives += l;
        // Level 3 gives 60 more currency.
        run.Currency += 20 * upgradeLevel("starting_currency");
        run.StarterRerollsLeft = upgradeLevel("starter_reroll");
        run.AscensionLevel = selectedAscension;
        int64_t m = rogue::MasteryLevelForXP(saveManager->GetRogueArchetypeMastery(int64_t(a)));
        if (m >= 1) {
            rogue::MasteryMods mm = rogue::GetMasteryMods(a, m);
            run.Lives += mm.BonusLives;
            run.MaxLives += mm.BonusLives;
            run.Currency += mm.BonusCredits;
        }
    }
    refreshActScopedResources();
    // The order of these three grants matters: the library leaves out relics the run already
    // holds, and the inherited relic is skipped if either step before it gave the same one.
    applyArchetypeStartBonus();
    applyRelicLibraryUpgrade();
    applyRedundantSystemsInheritance();
    showDialogue(rogue::DialogueTrigger::TriggerRunStart);
    // The map has to exist before directives, anomalies and contracts can be put on its nodes. All
    // three draw from the same RNG, so swapping them would change what a seed produces.
    run.Map = rogue::GenerateMap(*run.RNG);
    rogue::AssignEliteDirectives(&*run.Map, run.RNG.get(), a);
    rogue::AssignAnomalies(&*run.Map, run.RNG.get(), a);
    rogue::AssignContracts(&*run.Map, run.RNG.get(), a);
    run.AddTower(rogue::ArchetypeHeroTower(a));
    state = StateStarterDraft;
    draftChoices = rogue::GenerateStarterTowerDraft(*run.RNG);
    draftHover = draftSelected = -1;
    cardAnimTimer = 0;
    if (rogue::ArchetypeBriefing(a) != nullptr) {
        briefingVisible = true;
        briefingPulse = 0;
        briefingViewport = {};
        briefingFraming = saveManager != nullptr && !saveManager->IsTransmissionSeen("rogue_framing_intro");
    }
    // Comes last, so the stored run already has its map, relics and starter cards.
    persistRun();
}

void Scene::applyArchetypeStartBonus() {
    if (!runState) return;
    // The archetype is the index into startingRelics, 0 for signal_amp up to 4 for bargain_chip;
    // the clamp keeps an odd value inside the array.
    const size_t i = size_t(std::clamp<int64_t>(int64_t(runState->Archetype), 0, 4));
    runState->AddRelic(startingRelics[i]);
    if (runState->Archetype == rogue::ArchetypeID::CACOPHONY) archetypeShopFreeRerollBonus = 1;
}

void Scene::applyRelicLibraryUpgrade() {
    if (!runState || saveManager == nullptr) return;
    const int64_t l = upgradeLevel("relic_library");
    if (l <= 0) return;
    auto discovered = saveManager->GetRogueRelicsDiscovered();
    if (!discovered || discovered->empty()) return;
    // Sorted by ID, so one seed grants the same relics in every build.
    std::vector<std::string> c =
        rogue::RelicLibraryCandidates(&*discovered, runState->Relics, startingRelics, runState->Archetype);
    const int64_t k = int64_t(c.size());
    // A Fisher-Yates shuffle from the back: with 4 candidates i runs 3, 2, 1 and takes three
    // draws. The whole list is shuffled before it is cut, so each candidate has a chance.
    for (int64_t i = k - 1; i >= 1; --i) std::swap(c[size_t(i)], c[size_t(runState->RNG->Intn(i + 1))]);
    // Two relics per level, as far as the candidates reach: level 2 with 3 candidates grants 3.
    for (int64_t i = 0; i < std::min(k, 2 * l); ++i) runState->AddRelic(c[size_t(i)]);
}

void Scene::applyRedundantSystemsInheritance() {
    if (!runState || saveManager == nullptr || upgradeLevel("redundant_systems") <= 0) return;
    std::string id = saveManager->GetRogueInheritedRelicID();
    // An ID that no longer names a relic is ignored, like one the run already has.
    if (id.empty() || runState->HasRelic(id) || rogue::FindRelic(id) == nullptr) return;
    runState->AddRelic(id);
}

void Scene::selectDraftChoice(int64_t index) {
    if (!runState || index < 0 || index >= int64_t(draftChoices.size())) return;
    // Copied, so the pick does not depend on draftChoices staying unchanged during the calls
    // below.
    const rogue::DraftChoice c = draftChoices[size_t(index)];
    if (state == StateStarterDraft) {
        selectStarterTower(c.TowerID);
        return;
    }
    // A card with a skill counts as a skill card. A tower the run already has adds nothing, but
    // the pick is still spent.
    if (!c.SkillID.empty()) runState->AddSkill(c.TowerID, c.SkillID);
    else if (!runState->HasTower(c.TowerID)) runState->AddTower(c.TowerID);
    enterMapView();
}

void Scene::selectStarterTower(const std::string& id) {
    if (!runState) return;
    runState->AddTower(id);
    // Grants up to n random first-tier skills for the new tower: level 2 with three such skills
    // gives two. At level 0 no random number is drawn.
    if (const int64_t n = upgradeLevel("starting_skill"); n >= 1) {
        std::vector<const data::SkillDef*> tier1;
        for (const data::SkillDef* s : data::GetSkillsForTower(id))
            if (s != nullptr && s->Tier == 1) tier1.push_back(s);
        const int64_t k = int64_t(tier1.size());
        for (int64_t i = k - 1; i >= 1; --i) std::swap(tier1[size_t(i)], tier1[size_t(runState->RNG->Intn(i + 1))]);
        for (int64_t i = 0; i < std::min(k, n); ++i) runState->AddSkill(id, tier1[size_t(i)]->ID);
    }
    state = StateMap;
    mapSelectedNode = mapHoverNode = -1;
    mapScrollY = maxMapScroll();  // the intro scrolls from the boss row to the first
    pendingMapIntro = true;
    persistRun();
}

void Scene::ouroborosContinue() {
    if (!runState || saveManager == nullptr) return;
    // The build travels on; everything else of the cleared run is left behind.
    const rogue::RunState& old = *runState;
    // The build is copied out before startRun, which replaces runState and leaves old referring to
    // a destroyed run.
    std::vector<std::string> towers = old.Towers;
    auto skills = old.Skills;
    auto modes = old.TowerModes;
    std::vector<std::string> relics = old.Relics;
    std::vector<rogue::AppliedMutation> mutations = old.Mutations;
    const rogue::ArchetypeID archetype = old.Archetype;
    // One step up, held at 20. It must be set before startRun, which copies selectedAscension into
    // the new run.
    selectedAscension = std::min<int64_t>(old.AscensionLevel + 1, 20);
    saveManager->SetRogueSelectedAscension(selectedAscension);
    saveManager->SetRogueOuroborosAsc(saveManager->GetRogueOuroborosAsc() + 1);
    startRun(archetype);
    rogue::RunState& run = *runState;
    // Towers, skills, modes and mutations replace those of the fresh run, including its hero
    // tower, while the relics are added to the ones startRun granted.
    run.Towers = std::move(towers);
    run.Skills = std::move(skills);
    run.TowerModes = std::move(modes);
    run.Mutations = std::move(mutations);
    for (const std::string& r : relics) run.AddRelic(r);
    ++runSerial;
    state = StateMap;
    // The map opens on the start rows, as after a starter pick.
    mapSelectedNode = mapHoverNode = -1;
    mapScrollY = maxMapScroll();
    ouroborosAvailable = false;
    persistRun();
}

std::vector<rogue::DraftChoice> Scene::generateUpgradeDraft() {
    const int64_t w = upgradeLevel("wider_draft");
    const int64_t extra = rogue::ComputeRelicMods(runState->Relics).ExtraDraftChoice;
    if (!draftPool) draftPool = std::make_unique<rogue::DraftPool>(rogue::DefaultDraftPool());
    // The relic can only widen the draft: w of 1 with 1 extra gives 2, and a negative extra leaves
    // w as it is.
    return draftPool->GenerateUpgradeDraft(*runState->RNG, runState->Act, *runState, extra > 0 ? w + extra : w,
                                           upgradeLevel("arsenal_expansion"), upgradeLevel("skill_draft_pool"));
}

void Scene::rerollStarterDraft() {
    if (!runState || runState->StarterRerollsLeft <= 0) return;
    // The reroll is paid before the new draw and both are stored together below, so a reload
    // neither returns the reroll nor brings back the old cards.
    --runState->StarterRerollsLeft;
    draftChoices = rogue::GenerateStarterTowerDraft(*runState->RNG);
    draftHover = draftSelected = -1;
    cardAnimTimer = 0;
    persistRun();
}

void Scene::rerollUpgradeDraft() {
    if (!runState || runState->DraftRerollsLeft <= 0) return;
    --runState->DraftRerollsLeft;
    // Uses the same generator settings as a regular upgrade draft, so a reroll keeps the width
    // given by upgrades and relics.
    draftChoices = generateUpgradeDraft();
    draftHover = draftSelected = -1;
    cardAnimTimer = 0;
    persistRun();
}

}  // namespace hw::roguescene
