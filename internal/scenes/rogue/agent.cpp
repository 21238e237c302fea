// The development agent's view of the run and its four actions; every
// effect goes through the scene's own operations.

#include <nlohmann/json.hpp>

#include "internal/core/format.hpp"
#include "internal/game/layout.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/render/roguescreens/tooltips.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"

namespace hw::roguescene {

namespace {

using json = nlohmann::ordered_json;

// Indexed by the numeric value of rogue::NodeType, so the order here must follow that enum, and
// the literal 7 in nodeTypeName must follow the length of this array.
constexpr std::array<const char*, 7> nodeTypeNames = {"COMBAT", "ELITE", "BOSS", "SHOP", "REST", "EVENT", "UPGRADE"};

// The value is widened to a signed integer before the range check, so -1 or 7 falls back to
// "COMBAT" instead of reading outside the array; 3 gives "SHOP".
const char* nodeTypeName(rogue::NodeType t) {
    const int64_t i = int64_t(t);
    return i >= 0 && i < 7 ? nodeTypeNames[size_t(i)] : "COMBAT";
}

// An empty result means there is no advice for the view, and MCPRogueStateJSON then leaves the
// hint key out. Archetype selection points to click or enter because MCPRogueChoose has no case
// for that view.
const char* viewHint(int64_t view) {
    switch (view) {
        case StateArchetypeSelect:
            return "select an archetype: click a card or press enter to confirm the highlighted one";
        case StateStarterDraft:
        case StateDraft:
        case StatePostCombatReward:
        case StateMutationDraft:
            return "pick with rogue_choose (1-based index); rogue_reroll spends a reroll charge in drafts";
        case StateMap: return "enter a reachable unvisited node with rogue_enter_node";
        case StateShop: return "buy with rogue_shop_buy (1-based index); rogue_reroll restocks";
        case StateEvent: return "pick with rogue_choose; rogue_reroll swaps the event if charges remain";
        default: return "";
    }
}

}  // namespace

// The cards are listed whenever draftChoices holds something, whatever the view is; the map and
// the general hint are reached only with no draft choices. Phones have their own layout and leave
// at the top.
game::MCPUIState Scene::MCPUIState() {
    if (game::IsPhone()) return phoneMCPUIState();
    game::MCPUIState s;
    s.Scene = "rogue";
    s.View = std::string(SceneStateName(state));
    if (const size_t n = draftChoices.size(); n > 0) {
        // Where the draft draws and takes its cards, as fractions of the layout's own screen.
        const draftCardMetrics l = draftCardLayout(n);
        const rogueScreen sc = currentRogueScreen();
        const double W = sc.W, H = sc.H, top = draftRowTop(l);
        for (size_t i = 0; i < n; ++i) {
            const rogue::DraftChoice& c = draftChoices[i];
            // Labels count from 1, so choice_1 is the card that key 1 picks and the one
            // MCPRogueChoose takes as 1.
            const int64_t k = int64_t(i + 1);
            // The skill is tested first because a skill choice names its tower as well; with the
            // tower tested first, it would read as a plain tower card.
            std::string label = !c.SkillID.empty()   ? Sprintf("choice_%d: %s skill %s", k, c.TowerID, c.SkillID)
                                : !c.TowerID.empty() ? Sprintf("choice_%d: tower %s", k, c.TowerID)
                                                     : Sprintf("choice_%d", k);
            const bool focused = int64_t(i) == draftSelected;
            // Focus takes its copy here, before the label is moved into the item below; after the
            // move the string could be empty.
            if (focused) s.Focus = label;
            // Position and size are divided by the same screen's width and height, so the item
            // holds fractions: a card whose left edge is at 480 on a screen 1920 wide gets 0.25.
            s.Items.push_back({std::move(label), "card", draftCardLeft(n, i, l) / W, top / H, l.w / W, l.h / H, focused});
        }
        s.Hint = Sprintf("press_key 1-%d picks a card directly; left/right + enter also works", int64_t(n));
    } else if (state == StateMap) {
        s.Hint = "map nodes and reachability: use get_state; enter nodes with rogue_enter_node";
    } else {
        s.Hint = "drive with press_key/click; structured run state via get_state";
    }
    return s;
}

// Builds the structured state that the rogue actions are chosen from. The JSON type keeps
// insertion order, so the order of the assignments is the order of the keys. Lists that take an
// action count from 1, the same numbers the actions accept, while map nodes carry their own ids.
std::string Scene::MCPRogueStateJSON() {
    json j;
    j["scene"] = "rogue";
    j["view"] = SceneStateName(state);
    // While either holds, the screen takes no input and the actions wait.
    if (transitioning) j["transitioning"] = true;
    if (briefingVisible) j["briefing"] = true;
    // A borrowed pointer that may be null. Without a run the basic figures are still written, as
    // 0, so a reader finds those keys either way; the other run details are left out.
    const rogue::RunState* run = runState.get();
    if (run != nullptr) j["archetype"] = std::string(rogue::GetArchetype(run->Archetype).Name);
    j["act"] = run ? run->Act : 0;
    j["lives"] = run ? run->Lives : 0;
    j["max_lives"] = run ? run->MaxLives : 0;
    j["currency"] = run ? run->Currency : 0;
    j["meta_shards"] = run ? run->MetaShards : 0;
    // Leaves a zero out, so for the keys written through this helper a missing key in an active
    // run means 0.
    auto some = [&](const char* key, int64_t v) {
        if (v != 0) j[key] = v;
    };
    if (run != nullptr) {
        some("ascension", run->AscensionLevel);
        some("heat", run->Heat);
        some("heat_peak", run->HeatPeak);
        some("hero_xp", run->HeroXP);
    }
    // -1 stands for no run here, where the other basic figures use 0.
    j["current_node_id"] = run ? run->CurrentNodeID : -1;
    if (run != nullptr) {
        if (!run->Towers.empty()) j["towers"] = run->Towers;
        // Copied into a sorted map to drop towers without skills: with an empty list for one tower
        // and one skill for another, only the second is written, and the key itself goes when
        // nothing is left.
        std::map<std::string, std::vector<std::string>> skills;
        for (const auto& [t, list] : run->Skills)
            if (!list.empty()) skills[t] = list;
        if (!skills.empty()) j["skills"] = skills;
        if (!run->Relics.empty()) j["relics"] = run->Relics;
        if (!run->Cards.empty()) j["cards"] = run->Cards;
        if (!run->Mutations.empty()) {
            json m = json::array();
            // The mutation is written as its number in text, so a tower "x" with value 2 reads "x:
            // 2".
            for (const auto& a : run->Mutations) m.push_back(a.TowerID + ": " + std::to_string(a.Mutation));
            j["mutations"] = m;
        }
        if (run->ActiveContract && !run->ActiveContract->ID.empty()) j["active_contract"] = run->ActiveContract->ID;
        some("nodes_completed", run->NodesCompleted);
        // Written even when all three are zero, unlike the figures above, so a run with no charges
        // left says so plainly.
        j["rerolls_left"] = json{{"draft", run->DraftRerollsLeft},
                                 {"event", run->EventRerollsLeft},
                                 {"starter", run->StarterRerollsLeft}};
    }
    if (!draftChoices.empty()) {
        json d = json::array();
        for (size_t i = 0; i < draftChoices.size(); ++i) {
            json c;
            c["index"] = i + 1;
            if (!draftChoices[i].TowerID.empty()) c["tower"] = draftChoices[i].TowerID;
            if (!draftChoices[i].SkillID.empty()) c["skill"] = draftChoices[i].SkillID;
            d.push_back(std::move(c));
        }
        j["draft_choices"] = d;
    }
    if (state == StateEvent && activeEvent != nullptr) {
        j["event_id"] = activeEvent->ID;
        json d = json::array();
        // eventVisibleChoices holds positions in the event's full list. The index written is the
        // place among the visible ones: with {0, 2} visible, the second is written as 2 and leads
        // to Choices[2]. An entry out of range is skipped without renumbering the rest, which
        // keeps the numbers in step with MCPRogueChoose.
        for (size_t p = 0; p < eventVisibleChoices.size(); ++p) {
            const int64_t k = eventVisibleChoices[p];
            if (k < 0 || k >= int64_t(activeEvent->Choices.size())) continue;
            const rogue::events::EventChoice& c = activeEvent->Choices[size_t(k)];
            json e;
            e["index"] = p + 1;
            e["label"] = c.Label;
            if (!c.Desc.empty()) e["desc"] = c.Desc;
            if (!c.EffectDesc.empty()) e["effect_desc"] = c.EffectDesc;
            d.push_back(std::move(e));
        }
        if (!d.empty()) j["event_choices"] = d;
        // What the applied choice did, while it shows.
        if (!eventOutcome.empty()) j["event_outcome"] = eventOutcome;
    }
    if (state == StateShop) {
        json d = json::array();
        for (size_t i = 0; i < shopItems.size(); ++i) {
            const ShopItem& it = shopItems[i];
            json c;
            c["index"] = i + 1;
            c["type"] = std::to_string(it.Type);
            if (!it.TowerID.empty()) c["tower"] = it.TowerID;
            if (!it.SkillID.empty()) c["skill"] = it.SkillID;
            if (!it.RelicID.empty()) c["relic"] = it.RelicID;
            if (it.HealAmount != 0) c["heal_amount"] = it.HealAmount;
            c["cost"] = it.Cost;
            if (it.Sold) c["sold"] = true;
            if (it.Locked) c["locked"] = true;
            // Compares the price alone, and an exact match is enough: 50 currency affords a cost
            // of 50. A sold or locked item can still read as affordable, and MCPRogueShopBuy
            // refuses those on their own grounds.
            c["affordable"] = run != nullptr && run->Currency >= it.Cost;
            d.push_back(std::move(c));
        }
        if (!d.empty()) j["shop_items"] = d;
        // The price is given only once the free rerolls are used up and it is not zero.
        if (shopFreeRerolls <= 0 && shopRerollCost != 0) j["shop_reroll_cost"] = shopRerollCost;
    }
    if (state == StatePostCombatReward && !rewardChoices.empty()) {
        json d = json::array();
        for (size_t i = 0; i < rewardChoices.size(); ++i) {
            json c;
            c["index"] = i + 1;
            c["type"] = std::to_string(rewardChoices[i].Type);
            c["label"] = rewardChoices[i].Label;
            if (!rewardChoices[i].Desc.empty()) c["desc"] = rewardChoices[i].Desc;
            d.push_back(std::move(c));
        }
        j["reward_choices"] = d;
    }
    if (state == StateMutationDraft) {
        json d = json::array();
        // A slot with an empty name is listed too, so later slots keep their numbers;
        // MCPRogueChoose refuses the empty one.
        for (size_t i = 0; i < mutationChoices.size(); ++i) {
            json c;
            c["index"] = i + 1;
            c["name"] = mutationChoices[i].Name;
            if (!mutationChoices[i].Desc.empty()) c["desc"] = mutationChoices[i].Desc;
            d.push_back(std::move(c));
        }
        j["mutation_choices"] = d;
    }
    if (state == StateMap && run != nullptr && run->Map) {
        json d = json::array();
        for (const rogue::Node& n : run->Map->AllNodes()) {
            // A visited node is written as not reachable, in line with MCPRogueEnterNode, which
            // refuses it before asking about reachability.
            const bool r = !n.Visited && agentReachable(n);
            d.push_back(json{{"id", n.ID},
                             {"type", nodeTypeName(n.Type)},
                             {"act", n.Act},
                             {"row", n.Row},
                             {"col", n.Col},
                             {"visited", n.Visited},
                             {"reachable", r}});
        }
        if (!d.empty()) j["map_nodes"] = d;
    }
    if (std::string_view b = RecoveryBanner(); !b.empty()) j["recovery_banner"] = b;
    if (std::string_view h = viewHint(state); !h.empty()) j["hint"] = h;
    // dump throws when a string is not valid UTF-8. The caller then still gets a small valid
    // object with the error text instead of an exception.
    try {
        return j.dump();
    } catch (const std::exception& e) {
        return json{{"scene", "rogue"}, {"error", e.what()}}.dump();
    }
}

// During a fade the switch to its target would overwrite what the action set
// (a node entered, its screen lost). An open briefing or inventory stays over
// the new view and closes as usual.
std::optional<Error> Scene::mcpInputRefusal() const {
    // The actions ask this before they look at the view, because during a fade state still names
    // the screen being left.
    if (transitioning)
        return Errorf("the view is fading to %s; act once it has ended", SceneStateName(transitionTo));
    return std::nullopt;
}

// The checks run from the view to the map, the node, its visited mark and its reachability, each
// with its own message. Nothing in the run is changed until enterNode, so a refusal leaves it as
// it was.
devbridge::Text Scene::MCPRogueEnterNode(int64_t id) {
    if (auto why = mcpInputRefusal()) return Fail(*why);
    if (state != StateMap) return Fail(Errorf("not on the map (current view: %s)", SceneStateName(state)));
    if (!runState || !runState->Map) return Fail(Error("no active run"));
    const rogue::Node* n = runState->Map->Find(id);
    if (n == nullptr) return Fail(Errorf("no node %d (see get_state map_nodes)", id));
    if (n->Visited) return Fail(Errorf("node %d already visited", id));
    if (!agentReachable(*n))
        return Fail(Errorf("node %d is not reachable from the current position (node %d)", id,
                           runState->CurrentNodeID));
    // Taken before the entry, so the reply does not read the node again after enterNode has run.
    // The pointer leads to a string literal and stays valid.
    const char* type = nodeTypeName(n->Type);
    enterNode(id);
    // A faded entry names the screen it fades to.
    const int64_t view = transitioning ? transitionTo : state;
    return Sprintf("entered node %d (%s) — view is now %s", id, type, SceneStateName(view));
}

// Takes the 1-based index from the state JSON and sends it to the operation of the current view.
// Each case checks the range before subtracting 1, so 0 and negative values are refused rather
// than used as an index.
devbridge::Text Scene::MCPRogueChoose(int64_t n) {
    // Evaluated when called, after the operation has run, so the reply names the new view, or the
    // fade's target if one has begun.
    auto viewAfter = [&] { return SceneStateName(transitioning ? transitionTo : state); };
    if (auto why = mcpInputRefusal()) return Fail(*why);
    switch (state) {
        case StateStarterDraft:
        case StateDraft: {
            const int64_t c = int64_t(draftChoices.size());
            if (n < 1 || n > c) return Fail(Errorf("draft has %d choices, got %d", c, n));
            selectDraftChoice(n - 1);
            return Sprintf("draft choice %d selected — view is now %s", n, viewAfter());
        }
        case StatePostCombatReward: {
            const int64_t c = int64_t(rewardChoices.size());
            if (n < 1 || n > c) return Fail(Errorf("reward view has %d choices, got %d", c, n));
            // Copied before the reward is applied, since applying it may change the list the label
            // lives in.
            const std::string label = rewardChoices[size_t(n - 1)].Label;
            applyReward(n - 1);
            return Sprintf("reward %q taken — view is now %s", label, viewAfter());
        }
        case StateEvent: {
            const int64_t c = int64_t(eventVisibleChoices.size());
            if (n < 1 || n > c) return Fail(Errorf("event has %d visible choices, got %d", c, n));
            // One choice per event: a second one while the outcome shows
            // would apply the event's effect again.
            if (!eventOutcome.empty())
                return Fail(Errorf("event choice already applied (current view: %s)", SceneStateName(state)));
            applyEventChoice(eventVisibleChoices[size_t(n - 1)]);
            return Sprintf("event choice %d applied — view is now %s", n, viewAfter());
        }
        case StateMutationDraft: {
            // The bound is a literal 3, so it must stay in step with the number of slots in
            // mutationChoices.
            if (n < 1 || n > 3) return Fail(Errorf("mutation draft has %d choices, got %d", 3, n));
            // A copy, because the name is still needed for the reply after the mutation is applied
            // and the run has moved on.
            const rogue::TowerMutation m = mutationChoices[size_t(n - 1)];
            // An empty slot, or the tower-picking step, holds no mutation to record.
            if (m.Name.empty() || mutationTowerID.empty())
                return Fail(Errorf("mutation choice %d is empty (current view: %s)", n, SceneStateName(state)));
            applyMutation(mutationTowerID, m.Type);
            advanceAfterReward();
            return Sprintf("mutation %q applied — view is now %s", m.Name, viewAfter());
        }
        default: return Fail(Errorf("no choose-able view active (current: %s)", SceneStateName(state)));
    }
}

devbridge::Text Scene::MCPRogueShopBuy(int64_t n) {
    if (auto why = mcpInputRefusal()) return Fail(*why);
    if (state != StateShop) return Fail(Errorf("not in a shop (current view: %s)", SceneStateName(state)));
    if (n < 1 || n > int64_t(shopItems.size()))
        return Fail(Errorf("shop has %d items, got %d", int64_t(shopItems.size()), n));
    const ShopItem& it = shopItems[size_t(n - 1)];
    if (it.Sold) return Fail(Errorf("item %d is already sold", n));
    if (it.Locked) return Fail(Errorf("item %d is locked (firing-mode conflict)", n));
    if (runState && runState->Currency < it.Cost)
        return Fail(Errorf("insufficient currency: item costs %d, have %d", it.Cost, runState->Currency));
    // The item is a reference into the shop's list, so its cost is kept apart before the purchase
    // can alter that list.
    const int64_t cost = it.Cost;
    purchaseShopItem(n - 1);
    return Sprintf("purchased shop item %d for %d — %d currency remains", n, cost,
                   runState ? runState->Currency : 0);
}

// The starter draft, the later drafts and events each have their own counter. With 0 starter and 2
// draft charges, a reroll in the starter draft is refused.
devbridge::Text Scene::MCPRogueReroll() {
    if (auto why = mcpInputRefusal()) return Fail(*why);
    switch (state) {
        case StateStarterDraft:
            if (!runState || runState->StarterRerollsLeft <= 0) return Fail(Error("no starter reroll charges left"));
            rerollStarterDraft();
            return std::string("starter draft rerolled");
        case StateDraft:
            if (!runState || runState->DraftRerollsLeft <= 0) return Fail(Error("no draft reroll charges left"));
            rerollUpgradeDraft();
            return std::string("draft rerolled");
        case StateShop: rerollShop(); return std::string("shop rerolled");
        case StateEvent:
            if (!runState || runState->EventRerollsLeft <= 0) return Fail(Error("no event reroll charges left"));
            rerollEvent();
            return std::string("event rerolled");
        // Reward and mutation views end here too: MCPRogueChoose serves them, but they have
        // nothing to reroll.
        default: return Fail(Errorf("nothing to reroll in view %s", SceneStateName(state)));
    }
}

}  // namespace hw::roguescene
