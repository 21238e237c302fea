// After a fight: the results, the reward offers and their effects, the
// act change and the end of the run.

#include <algorithm>
#include <cmath>

#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/rogue/dialogue.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_shared.hpp"

namespace hw::roguescene {

// Values outside 0 to 4 read as the neutral "CARD". The views point at string literals, so they
// stay valid for the whole program.
std::string_view cardRarityName(rogue::CardRarity r) {
    switch (int64_t(r)) {
        case 0: return "COMMON";
        case 1: return "UNCOMMON";
        case 2: return "RARE";
        case 3: return "LEGENDARY";
        case 4: return "ARTIFACT";
        default: return "CARD";
    }
}

// Relic tiers have no uncommon step, so the same number reads differently here and in
// cardRarityName: 1 is RARE for a relic but UNCOMMON for a card.
std::string_view relicTierName(rogue::RelicTier t) {
    switch (int64_t(t)) {
        case 0: return "COMMON";
        case 1: return "RARE";
        case 2: return "LEGENDARY";
        case 3: return "ARTIFACT";
        default: return "UNKNOWN";
    }
}

namespace {

// These values go into RewardChoice::Type and select the branch in applyReward. The phone tests
// write 0 directly for a credits offer, so renumbering would change what such offers do.
enum : int64_t {
    rewardCredits = 0,
    rewardLives = 1,
    rewardRelic = 2,
    rewardTower = 3,
    rewardSkill = 4,
    rewardMutation = 5,
    rewardCard = 6,
};

// The label is not derived from the amount. Callers must pass text that matches n, since
// applyReward pays Amount whatever the label says.
RewardChoice credits(int64_t n, std::string label, std::string desc) {
    RewardChoice r;
    r.Type = rewardCredits;
    r.Amount = n;
    r.Label = std::move(label);
    r.Desc = std::move(desc);
    return r;
}

// The prefix brings its own brackets and trailing space, as in "[ARTIFACT] ", because nothing is
// put between it and the name.
RewardChoice relicChoice(const rogue::Relic& r, std::string_view prefix) {
    RewardChoice c;
    c.Type = rewardRelic;
    c.RelicID = std::string(r.ID);
    c.Label = std::string(prefix) + std::string(r.Name);
    c.Desc = std::string(r.Description);
    return c;
}

// An id without a definition gives the plain word "Tower", so labels built from it are never left
// blank for that reason.
std::string towerName(std::string_view id) {
    const data::TowerDef* d = data::GetTower(id);
    return d != nullptr ? d->Name : "Tower";
}

}  // namespace

// Takes the "before" values for the results screen, so it has to run before the fight's results
// reach the run. The counters are zeroed even when there is no run. heatAfter starts equal to
// heatBefore and so shows no change until something sets it.
void Scene::initPostCombatCounters() {
    counters = {};
    if (!runState) return;
    const rogue::RunState& run = *runState;
    counters.livesBefore = run.Lives;
    counters.creditsBefore = run.Currency;
    counters.killsBefore = run.EnemiesKilled;
    counters.heatBefore = counters.heatAfter = run.Heat;
}

// Chooses between defeat, final victory and a set of offers, in that order. The lives are checked
// first, so a run with none left is lost even if the node was a boss.
void Scene::continuePostCombat() {
    if (!runState) return;
    rogue::RunState& run = *runState;
    if (run.Lives <= 0) {
        finalizeRun(false);
        return;
    }
    const rogue::Node* node = run.Map ? run.Map->Find(run.CurrentNodeID) : nullptr;
    if (node != nullptr && node->Type == rogue::NodeType::BOSS && run.Act == 3) {
        // The act is raised before finalizeRun because shards, mastery XP and the run record all
        // use it: a win here earns 15 * 4 + 50 = 110 XP. The act 3 boss ends the run directly and
        // gives no reward offers.
        run.Act = 4;
        if (achievements != nullptr) achievements->Unlock("rogue_act3");
        finalizeRun(true);
        return;
    }
    // A node that cannot be found falls through to the normal rewards, so the player still gets
    // offers and a way onward. The generators draw from the run's random stream, so calling one
    // again would give other offers.
    if (node != nullptr && node->Type == rogue::NodeType::BOSS) rewardChoices = generateBossRewards();
    else if (node != nullptr && node->Type == rogue::NodeType::ELITE) rewardChoices = generateEliteRewards();
    else rewardChoices = generateNormalRewards();
    rewardHover = rewardSelected = -1;
    upgradeFallbackReward = false;
    cardAnimTimer = 0;
    startTransition(StatePostCombatReward);
    // Saving comes last, once the offers are rolled and the selection is cleared.
    persistRun();
}

// Appends to out one entry for each drafted id, which may be fewer than count if the draft comes
// back short. Callers fill the gaps themselves. The run must exist, as it is used without a check.
void Scene::cardChoices(std::vector<RewardChoice>& out, int64_t count, bool preferRare) {
    for (const std::string& id : rogue::GenerateCardDraftWithOptions(runState->RNG.get(), runState.get(), count,
                                                                     preferRare, false)) {
        const rogue::RogueCard* c = rogue::FindCard(id);
        if (c == nullptr) {
            // An id that has no card definition becomes 20 credits, so the player does not lose
            // the slot.
            out.push_back(credits(20, "+20 Credits", "Salvage bonus"));
            continue;
        }
        RewardChoice r;
        r.Type = rewardCard;
        r.CardID = std::string(c->ID);
        r.Label = "[" + std::string(cardRarityName(c->Rarity)) + "] " + std::string(c->Name);
        r.Desc = std::string(c->Description);
        out.push_back(std::move(r));
    }
}

std::vector<RewardChoice> Scene::generateNormalRewards() {
    std::vector<RewardChoice> out;
    rogue::RunState& run = *runState;
    // The pity counter is read before this draft is counted. Starting from 0, four drafts without
    // a rare card raise it to 4, and the fifth is the first to ask for rares.
    cardChoices(out, 2, run.CardRarePity >= 4);
    bool rare = false;
    for (const RewardChoice& r : out)
        if (r.Type == rewardCard)
            if (const rogue::RogueCard* c = rogue::FindCard(r.CardID); c != nullptr && int64_t(c->Rarity) >= 2)
                rare = true;
    // Rarity 2 (RARE) or higher resets the counter, whether or not rares were asked for. If the
    // preferred draft brings none, the counter keeps rising and the next draft asks again.
    run.CardRarePity = rare ? 0 : run.CardRarePity + 1;
    const int64_t act = std::clamp<int64_t>(run.Act, 0, 3);
    // Cards come first and this loop fills up to three offers, so two cards leave one roll and an
    // empty draft leaves three.
    while (out.size() < 3) {
        // The values 65 to 99 give lives, a 35 percent chance; the rest give credits.
        if (run.RNG->Intn(100) >= 65) {
            RewardChoice r;
            r.Type = rewardLives;
            r.Amount = act < 2 ? 1 : 2;
            r.Label = "+" + std::to_string(r.Amount) + " Life";
            r.Desc = "Repair core integrity";
            out.push_back(std::move(r));
        } else {
            // Grows with the act: 20 credits in act 0, 28 in act 1 and 44 in act 3.
            const int64_t n = 8 * act + 20;
            out.push_back(credits(n, "+" + std::to_string(n) + " Credits",
                                  "Bank credits to spend in shops and at combat start"));
        }
    }
    return out;
}

std::vector<RewardChoice> Scene::generateEliteRewards() {
    std::vector<RewardChoice> out;
    rogue::RunState& run = *runState;
    const int64_t mag = upgradeLevel("relic_magnetism");
    // Without the upgrade count stays at its minimum of 2. Level 1 gives extra 4 and count 3,
    // level 2 gives extra 5 and count 4.
    const int64_t extra = mag > 0 ? mag + 3 : 0;
    const int64_t count = std::max<int64_t>(2, extra - 1);
    // The relics are drawn before the card although they are listed after it. Both use the run's
    // random stream, so swapping the calls would change what a given seed offers.
    std::vector<std::string> relics =
        rogue::GenerateRelicDraft(*run.RNG, run.Act, run.Relics, true, count, run.Archetype);
    // Offered only when there is a tower to mutate. startMutationDraft returns at once for a run
    // without towers, and picking the offer would then leave the player on the reward screen.
    if (!run.Towers.empty()) {
        RewardChoice m;
        m.Type = rewardMutation;
        m.Label = "TOWER MUTATION";
        m.Desc = "Choose a permanent mutation for one of your towers";
        out.push_back(std::move(m));
    }
    cardChoices(out, 1, true);
    for (const std::string& id : relics)
        if (const rogue::Relic* r = rogue::FindRelic(id))
            out.push_back(relicChoice(*r, "[" + std::string(relicTierName(r->Tier)) + "] "));
    while (out.size() < 3) out.push_back(credits(40, "+40 Credits", "Emergency salvage"));
    return out;
}

std::vector<RewardChoice> Scene::generateBossRewards() {
    std::vector<RewardChoice> out;
    rogue::RunState& run = *runState;
    // Indexed by act, one relic for each of acts 0 to 2. Other acts offer no artifact, and neither
    // does a run that already holds the one for its act.
    static constexpr std::array<std::string_view, 3> bossRelics = {"helix_remnant", "titan_core", "nexus_shard"};
    if (run.Act >= 0 && run.Act < 3)
        if (const rogue::Relic* r = rogue::FindRelic(bossRelics[size_t(run.Act)]); r != nullptr && !run.HasRelic(r->ID))
            out.push_back(relicChoice(*r, "[ARTIFACT] "));
    cardChoices(out, 1, true);
    // This stands in when there is neither an artifact nor a card. With the two offers added
    // below, the player has at least three to choose from.
    if (out.empty()) out.push_back(credits(40, "+40 Credits", "Nothing left to draft — bonus salvage"));
    // This draws from the random stream before the coin flip below, so the order of the two
    // decides what a seed gives.
    out.push_back(generateBossTowerOrSkill());
    if (run.RNG->Intn(2) == 0) {
        out.push_back(credits(40, "+40 Credits", "Boss data core extraction"));
    } else {
        RewardChoice r;
        r.Type = rewardLives;
        r.Amount = 3;
        r.Label = "+3 Lives";
        r.Desc = "Boss core integrity transfer";
        out.push_back(std::move(r));
    }
    return out;
}

// Tries a new tower first, then a skill, and pays credits when neither is possible, so the caller
// gets a usable offer in every case. Random numbers are drawn only from lists that are not empty.
RewardChoice Scene::generateBossTowerOrSkill() {
    rogue::RunState& run = *runState;
    // The clamp keeps the act within the four entries used for the tower caps and the tower pools
    // below.
    const size_t k = size_t(std::clamp<int64_t>(run.Act, 0, 3));
    const int64_t cap = rogue::towerCapByAct[k] + upgradeLevel("arsenal_expansion");
    // Built on first use and kept for the following drafts; leaveRunComplete drops it together
    // with the run.
    if (!draftPool) draftPool = std::make_unique<rogue::DraftPool>(rogue::DefaultDraftPool());
    if (int64_t(run.Towers.size()) < cap) {
        std::vector<std::string> cand;
        for (const std::string& t : draftPool->ActTowers[k])
            if (!run.HasTower(t)) cand.push_back(t);
        if (!cand.empty()) {
            RewardChoice r;
            r.Type = rewardTower;
            r.TowerID = cand[size_t(run.RNG->Intn(int64_t(cand.size())))];
            r.Label = towerName(r.TowerID);
            r.Desc = "Add a new tower to your arsenal";
            return r;
        }
    }
    std::vector<rogue::DraftChoice> skills;
    // k runs from 0 to 3, so the limit passed on is 1 to 4. Choices without a skill definition are
    // dropped here, which is why the lookup after the random pick can be used without a null
    // check.
    for (rogue::DraftChoice& c : rogue::EligibleSkillChoices(&run, std::min<int64_t>(int64_t(k) + 1, 4)))
        if (data::GetSkillDef(c.SkillID) != nullptr) skills.push_back(std::move(c));
    if (!skills.empty()) {
        const rogue::DraftChoice& c = skills[size_t(run.RNG->Intn(int64_t(skills.size())))];
        const data::SkillDef* s = data::GetSkillDef(c.SkillID);
        RewardChoice r;
        r.Type = rewardSkill;
        r.TowerID = c.TowerID;
        r.SkillID = s->ID;
        r.Label = s->Name;
        r.Desc = towerName(c.TowerID) + ": " + s->Description + (s->IsAlternateMode ? " [FIRING MODE]" : "");
        return r;
    }
    return credits(40, "+40 Credits", "Fully upgraded — bonus salvage");
}

// An index outside the current offers does nothing and does not move the run on. Any valid choice
// except the mutation ends in advanceAfterReward, which leaves the node.
void Scene::applyReward(int64_t index) {
    if (!runState || index < 0 || index >= int64_t(rewardChoices.size())) return;
    // A copy, so the choice stays valid if something called below replaces the list of offers.
    const RewardChoice c = rewardChoices[size_t(index)];
    rogue::RunState& run = *runState;
    switch (c.Type) {
        case rewardCredits:
            run.Currency += c.Amount;
            addFloating("+" + std::to_string(c.Amount) + " CREDITS", {255, 190, 60, 255}, -40);
            break;
        case rewardLives:
            // Lives never end above the maximum: 19 of 20 with a reward of 3 gives 20.
            run.Lives = std::min(run.Lives + c.Amount, run.MaxLives);
            addFloating("+" + std::to_string(c.Amount) + " LIVES", {0, 255, 100, 255}, -40);
            break;
        case rewardRelic:
            run.AddRelic(c.RelicID);
            if (saveManager != nullptr) saveManager->DiscoverRogueRelic(c.RelicID);
            showDialogue(rogue::DialogueTrigger::TriggerRelic);
            break;
        case rewardTower: run.AddTower(c.TowerID); break;
        case rewardSkill: run.AddSkill(c.TowerID, c.SkillID); break;
        // Returns without advancing, because the mutation still has to be picked on its own
        // screen.
        case rewardMutation: startMutationDraft(); return;
        case rewardCard:
            run.AddCard(c.CardID);
            if (saveManager != nullptr) saveManager->DiscoverRogueCard(c.CardID);
            addFloating("CARD ADDED", {0, 255, 255, 255}, -40);
            break;
        // An unknown type grants nothing but still moves on, so the player is not held on the
        // reward screen.
        default: break;
    }
    advanceAfterReward();
}

// With one tower there is nothing to pick, so its mutations are rolled at once. With several, the
// tower is asked for first and the roll has to wait, because the draft depends on the tower.
void Scene::startMutationDraft() {
    if (!runState || runState->Towers.empty()) return;
    mutationHover = mutationSelected = -1;
    if (runState->Towers.size() == 1) {
        mutationTowerID = runState->Towers.front();
        mutationChoices = rogue::GenerateMutationDraft(*runState->RNG, mutationTowerID, runState->Mutations);
        mutationPickTower = false;
    } else {
        mutationPickTower = true;
    }
    state = StateMutationDraft;
    cardAnimTimer = 0;
    persistRun();
}

// Adding the same mutation to the same tower twice has no effect, while another tower may still
// take it. This neither saves nor leaves the screen; the caller has to do both.
void Scene::applyMutation(const std::string& tower, int64_t mutation) {
    if (!runState) return;
    for (const rogue::AppliedMutation& m : runState->Mutations)
        if (m.TowerID == tower && m.Mutation == mutation) return;
    runState->Mutations.push_back({tower, mutation});
    showDialogue(rogue::DialogueTrigger::TriggerMutation);
}

// Leaves the current node. After a boss this raises the act and shows the transition card; after
// other nodes, or when the node is not found, it goes straight back to the map.
void Scene::advanceAfterReward() {
    if (!runState) return;
    rogue::RunState& run = *runState;
    const rogue::Node* node = run.Map ? run.Map->Find(run.CurrentNodeID) : nullptr;
    if (node != nullptr && node->Type == rogue::NodeType::BOSS) {
        // Kept before the increment, since the transition card shows both the act left and the act
        // entered.
        const int64_t from = run.Act;
        ++run.Act;
        run.EventMods = {};
        refreshActScopedResources();
        if (run.Act >= 3 && achievements != nullptr) achievements->Unlock("rogue_act3");
        // continuePostCombat ends the run itself after the act 3 boss. This check covers a run
        // that gets here with its act already at 3 or more.
        if (run.Act >= 4) {
            finalizeRun(true);
            return;
        }
        actTransitionFromAct = from;
        actTransitionToAct = run.Act;
        actTransitionTimer = 0;
        state = StateActTransition;
        persistRun();
        return;
    }
    if (node != nullptr && node->Type == rogue::NodeType::ELITE) showDialogue(rogue::DialogueTrigger::TriggerEliteDown);
    if (run.Lives >= 1 && run.Lives <= 3) showDialogue(rogue::DialogueTrigger::TriggerLowLives);
    startTransition(StateMap);
    persistRun();
}

void Scene::finishActTransition() {
    if (!runState) return;
    showDialogue(rogue::DialogueTrigger::TriggerNewAct);
    // The selection refers to the act just left, so it is cleared before the new map opens.
    mapSelectedNode = mapHoverNode = -1;
    mapScrollY = maxMapScroll();  // the intro scrolls from the boss row to the first
    pendingMapIntro = true;
    startTransition(StateMap);
    persistRun();
}

// Pays out the run, writes its record and fills the fields the results screen shows. Call it once
// per run, because each call adds the shards, mastery XP and record again. The run object stays
// alive for the results screen until leaveRunComplete.
void Scene::finalizeRun(bool victory) {
    if (!runState) return;
    const rogue::RunState& run = *runState;
    const int64_t a = int64_t(run.Archetype);
    if (saveManager != nullptr && !stagedRunUnsaved) saveManager->ClearActiveRogueRun();

    // The shard score: the record and every report keep the raw score.
    int64_t score = run.Score;
    // Each bonus multiplies the truncated result of the one before, so the order matters. A raw
    // score of 1010 at bonus level 2 becomes 1070 (from 1070.6), and one earlier clear of the seed
    // then makes it 1337 (from 1337.5).
    if (const int64_t v = upgradeLevel("veteran_bonus"); v > 0)
        score = int64_t(std::trunc(double(score) * (0.03 * double(v) + 1)));
    if (seedMemoryReplayClears > 0)
        score = int64_t(std::trunc(double(score) * (0.25 * double(seedMemoryReplayClears) + 1)));
    const rogue::HeatMods heat = rogue::GetHeatMods(run.HeatPeak);
    if (heat.Level > 0) score = int64_t(std::trunc(double(score) * heat.ScoreMult));
    int64_t shards = rogue::CalculateShards(score, run.Act, victory, upgradeLevel("shard_bonus"), run.AscensionLevel);
    // Heat counts twice, once through the score and once on the shards themselves. The mastery and
    // first-run bonuses are added afterwards, so heat does not scale them.
    if (heat.Level > 0) shards = int64_t(std::trunc(double(shards) * heat.ShardMult));
    if (saveManager != nullptr) {
        // Both lookups must come before the run is recorded below. Afterwards the archetype would
        // already have a run and the 15 extra shards would not be paid, and the mastery level
        // could include this run's own XP.
        const int64_t level = rogue::MasteryLevelForXP(saveManager->GetRogueArchetypeMastery(a));
        if (level > 0) shards += rogue::GetMasteryMods(run.Archetype, level).BonusShards;
        const auto stat = archetypeStat(a);
        if (!stat || stat->Runs == 0) shards += 15;  // the archetype's first recorded run
    }
    runEndShards = shards;
    if (shards > 0) addFloating("+" + std::to_string(shards) + " SHARDS", {180, 100, 255, 255}, -60);

    if (saveManager != nullptr) {
        saveManager->AddRogueDataShards(shards);
        const int64_t now = clockSeconds();
        const double duration = double(now - run.StartTime);
        save::RogueRunRecord r;
        r.Archetype = a;
        r.Score = run.Score;
        r.Act = run.Act;
        r.Victory = victory;
        r.Shards = shards;
        r.Timestamp = now;
        // Empty collections are skipped, so the matching record fields stay as constructed instead
        // of being set to an empty list.
        if (!run.Relics.empty()) r.RelicsFound = run.Relics;
        if (!run.Cards.empty()) r.CardsFound = run.Cards;
        r.MutationsUsed = int64_t(run.Mutations.size());
        r.NodesCleared = run.NodesCompleted;
        r.Seed = run.Seed;
        if (!run.Towers.empty()) r.Towers = run.Towers;
        if (!run.Skills.empty()) {
            r.Skills.emplace();
            for (const auto& [tower, list] : run.Skills) (*r.Skills)[tower] = list;
        }
        if (!run.TowerModes.empty()) r.TowerModes.emplace(run.TowerModes.begin(), run.TowerModes.end());
        r.EnemiesKilled = run.EnemiesKilled;
        r.ElitesDefeated = run.ElitesDefeated;
        r.BossesDefeated = run.BossesDefeated;
        r.LivesRemaining = run.Lives;
        r.MaxLives = run.MaxLives;
        r.DurationSec = duration;
        r.AscensionLevel = run.AscensionLevel;
        r.HeatPeak = run.HeatPeak;
        saveManager->RecordRogueRun(r);

        save::MatchStatsReport m;
        m.GameMode = "rogue";
        m.Victory = victory;
        m.EnemiesKilled = run.EnemiesKilled;
        m.Score = run.Score;
        m.TimePlayed = duration;
        m.BossesDefeated = run.BossesDefeated;
        saveManager->RecordMatchStats(m);

        const int64_t before = saveManager->GetRogueArchetypeMastery(a);
        const int64_t levelBefore = rogue::MasteryLevelForXP(before);
        // A defeat in act 2 earns 15 * 2 + 20 = 50 XP.
        const int64_t xp = 15 * run.Act + (victory ? 50 : 20);
        saveManager->AddRogueArchetypeMastery(a, xp);
        // The total is read back instead of being added up here, so the results screen shows what
        // the save really holds.
        const int64_t after = saveManager->GetRogueArchetypeMastery(a);
        const int64_t levelAfter = rogue::MasteryLevelForXP(after);
        runEndMasteryXPEarned = xp;
        runEndMasteryLevelBefore = levelBefore;
        runEndMasteryLevelAfter = levelAfter;
        runEndMasteryXPAfter = after;
        if (levelAfter > levelBefore) {
            // An archetype outside 0 to 4 is shown as OVERTURE, which keeps the name and level
            // lookups on a known archetype.
            const rogue::ArchetypeID id = a >= 0 && a <= 4 ? run.Archetype : rogue::ArchetypeID::OVERTURE;
            const std::string name(rogue::GetArchetype(id).Name);
            std::string detail;
            // If the XP lifts the mastery by several levels at once, there is one toast and it
            // describes the highest level reached.
            for (const rogue::MasteryLevel& l : rogue::MasteryLevels(id))
                if (l.Level == levelAfter) detail = std::string(l.Name) + ": " + std::string(l.Desc);
            achievementToasts.push_back({"MASTERY LEVEL UP", name + " — M" + std::to_string(levelAfter), detail, 0});
        }
        if (victory) {
            const int64_t asc = saveManager->GetRogueAscensionLevel();
            // The stored level rises by one per victory and stops at 20. A milestone is matched
            // against the new level, so going from 4 to 5 looks for level 5, and it is claimed and
            // announced only once.
            if (asc < 20) {
                saveManager->SetRogueAscensionLevel(asc + 1);
                for (const rogue::AscensionMilestone& m : rogue::ascensionMilestones)
                    if (m.Level == asc + 1 && !saveManager->HasRogueAscensionMilestone(m.Level)) {
                        saveManager->ClaimRogueAscensionMilestone(m.Level);
                        achievementToasts.push_back(
                            {"ASCENSION MILESTONE", std::string(m.Name), std::string(m.Desc), 0});
                    }
            }
        }
        // applyReward already reports what it grants; this pass also covers relics and cards that
        // joined the run in other ways.
        for (const std::string& id : run.Relics) saveManager->DiscoverRogueRelic(id);
        for (const std::string& id : run.Cards) saveManager->DiscoverRogueCard(id);
        if (victory && upgradeLevel("seed_memory") > 0) recordSeedMemoryVictory();
    }
    ouroborosAvailable = victory && saveManager != nullptr && upgradeLevel("ouroboros") > 0 && run.AscensionLevel < 20;
    runEndDialogue.clear();
    // Without a random stream no line can be picked, and the text stays empty as cleared above.
    if (run.RNG)
        runEndDialogue = std::string(rogue::PickDialogue(
            victory ? rogue::DialogueTrigger::TriggerVictory : rogue::DialogueTrigger::TriggerDefeat, run.Archetype,
            run.Act, *run.RNG));
    // Outside the save block, so achievements are reported even when there is no save manager.
    if (achievements != nullptr) {
        achievement::RogueRunResult x;
        x.Victory = victory;
        x.Archetype = a;
        x.Score = run.Score;
        x.Act = run.Act;
        x.Lives = run.Lives;
        x.MaxLives = run.MaxLives;
        x.Currency = run.Currency;
        x.RelicCount = int64_t(run.Relics.size());
        x.NodesCompleted = run.NodesCompleted;
        x.ElitesDefeated = run.ElitesDefeated;
        x.BossesDefeated = run.BossesDefeated;
        x.RestNodesUsed = run.RestNodesUsed;
        x.RunDurationSec = run.StartTime > 0 ? double(clockSeconds() - run.StartTime) : 0;
        achievements->OnRogueRunCompleted(x);
    }
    // Set last, so the results screen never appears with half its values filled in.
    state = StateRunComplete;
}

void Scene::recordSeedMemoryVictory() {
    if (!runState || saveManager == nullptr) return;
    const rogue::RunState& run = *runState;
    std::vector<save::RogueSavedSeed> seeds = saveManager->GetRogueSavedSeeds();
    const int64_t now = clockSeconds();
    // Entries are matched by seed alone. Clearing a known seed with another archetype or ascension
    // level updates its count, score and time but keeps the archetype and level of the first
    // clear.
    auto it = std::find_if(seeds.begin(), seeds.end(), [&](const save::RogueSavedSeed& s) { return s.Seed == run.Seed; });
    if (it == seeds.end()) {
        seeds.push_back({run.Seed, int64_t(run.Archetype), run.AscensionLevel, run.Score, 1, now});
    } else {
        ++it->ClearCount;
        it->BestScore = std::max(it->BestScore, run.Score);
        it->Timestamp = now;
    }
    // Highest score first; an entry moves ahead only past strictly lower scores.
    for (size_t i = 1; i < seeds.size(); ++i)
        for (size_t j = i; j > 0 && seeds[j].BestScore > seeds[j - 1].BestScore; --j) std::swap(seeds[j], seeds[j - 1]);
    // Cut after sorting, so the lowest score drops out. With 900, 800, 700, 600 and 500 stored, a
    // new 650 pushes out the 500, while a new 500 stays behind its equal and is itself dropped.
    if (seeds.size() > 5) seeds.resize(5);
    saveManager->SetRogueSavedSeeds(seeds);
}

void Scene::leaveRunComplete() {
    // Leaving the summary ends a chain of continued runs.
    if (saveManager != nullptr && saveManager->GetRogueOuroborosAsc() > 0) saveManager->SetRogueOuroborosAsc(0);
    // The presentation state goes first, then the run and its draft pool. Once runState is null,
    // the methods above that check for a run return without effect.
    resetRunPresentationState();
    runState.reset();
    draftPool.reset();
    if (game != nullptr) {
        // The return flag is set before the scene change is requested, so it is in place when the
        // stage select takes over.
        game->SetReturnToRogue();
        game->SetScene(game::SceneStageSelect);
    }
}

}  // namespace hw::roguescene
