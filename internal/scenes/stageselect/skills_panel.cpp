/*
 * Keeps a cached view of each tower's skills and runs the panel where they are bought, refunded
 * and switched between firing modes. openSkillsPanel must come first, since it sets the tower and
 * builds the tree that node states, purchases and input rely on. Keys and taps move one shared
 * selection, and changes go to the progression store rather than into the view. skillsOf picks
 * them up again once the profile's revision has moved.
 */
#include <algorithm>

#include "fork/drovik/keys.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {
namespace {

constexpr int skillsPanelKeyArrowLeft = int(drovik::KeyArrowLeft), skillsPanelKeyArrowRight = int(drovik::KeyArrowRight),
              keyM = int(drovik::KeyM);
// The order matters: selectedPath indexes this array when the stats preview looks up a skill.
constexpr std::string_view pathIDs[3] = {"damage", "utility", "speed"};

}  // namespace

// Null both without a save manager and when the manager does not implement the store, so callers
// test the result before using it.
progressionStore* Scene::progress() const { return dynamic_cast<progressionStore*>(saveManager); }

bool towerSkillsView::owns(std::string_view skill) const {
    return std::find(owned.begin(), owned.end(), skill) != owned.end();
}

// The profile is read again only when its revision moved, so that a frame of
// the panel or the TOWERS list takes no copies of it.
const towerSkillsView& Scene::skillsOf(std::string_view tower) {
    progressionStore* p = progress();
    uint64_t rev = modeRevisionReader != nullptr ? modeRevisionReader->PresentationRevision() : 0;
    auto it = std::find_if(skillViews.begin(), skillViews.end(), [&](const auto& v) { return v.tower == tower; });
    if (it == skillViews.end()) {
        skillViews.emplace_back().tower = tower;
        it = std::prev(skillViews.end());
    }
    towerSkillsView& v = *it;
    // Without a revision reader nothing can prove the view fresh, so it is then rebuilt on every
    // call.
    if (v.valid && modeRevisionReader != nullptr && v.revision == rev) return v;
    v.valid = true, v.revision = rev;
    // The entry is reused, so everything is emptied before the early return below; without a store
    // the tower then shows no skills, modes or investment.
    v.owned.clear(), v.modes.clear(), v.mode.clear(), v.synergies.clear(), v.investment = 0;
    if (saveManager != nullptr) {
        for (const data::SynergyDef* s : data::SynergyDefs()) {
            bool member = std::find(s->TowerTypes.begin(), s->TowerTypes.end(), tower) != s->TowerTypes.end();
            // Only synergies the profile has already seen are listed for the tower.
            if (member && saveManager->IsSynergySeen(s->ID)) v.synergies.push_back(s);
        }
    }
    if (p == nullptr) return v;
    // Kept in the tree's order, whatever order the profile bought them in.
    auto owned = p->GetUnlockedSkillsForTower(tower);
    for (const data::SkillDef* s : data::GetSkillsForTower(tower)) {
        if (std::find(owned.begin(), owned.end(), s->ID) != owned.end()) v.owned.push_back(s->ID);
    }
    v.mode = p->GetActiveMode(tower);
    v.modes = p->GetUnlockedModes(tower);
    v.investment = p->GetTotalSkillInvestment(tower);
    return v;
}

// The span points into a buffer shared with skillsWith, so the next call to either overwrites it.
// Use the result up before asking for another.
std::span<const std::string> Scene::getUnlockedSkillIDs(std::string_view tower) {
    const auto& v = skillsOf(tower);
    previewIDsBuf.resize(v.owned.size());
    for (size_t i = 0; i < v.owned.size(); ++i) previewIDsBuf[i].assign(v.owned[i]);
    return previewIDsBuf;
}

// Gives the owned skills plus one more, for a what-if calculation. Duplicates are not checked, so
// the caller first makes sure the extra skill is not owned.
std::span<const std::string> Scene::skillsWith(std::string_view tower, std::string_view extra) {
    getUnlockedSkillIDs(tower);
    previewIDsBuf.emplace_back().assign(extra);
    return previewIDsBuf;
}

std::string_view Scene::modeDisplayName(std::string_view tower, std::string_view mode) const {
    for (const data::SkillDef* s : data::GetSkillsForTower(tower)) {
        if (s->ModeID != mode) continue;
        std::string_view n = s->Name;
        // Drops the five characters of " Mode", so "Rapid Mode" becomes "Rapid"; the length test
        // keeps the name from ending up empty. With no matching skill the caller's own view is
        // returned, so its text must outlive the result.
        if (n.size() >= 6 && n.ends_with(" Mode")) n.remove_suffix(5);
        return n;
    }
    return mode;
}

bool Scene::padConfirmIsTap() const {
    return gamepad != nullptr && gamepad->Connected && gamepad->CursorActive && gamepad->Confirm && actions != nullptr &&
           actions->JustPressed(ActionConfirm);
}

void Scene::openSkillsPanel(std::string_view tower) {
    showSkillsPanel = true;
    skillsPanelTower.assign(tower);
    skillsPanelScroll = 0;
    selectedPath = selectedTier = 0;
    skillSelectedNode = skillHoveredNode = -1;
    skillDetailOpen = false;
    skillTree = computeSkillTreeLayout(tower);
    ++skillTreeBuilds;
}

void Scene::closeSkillsPanel() {
    showSkillsPanel = false;
    skillTree.reset();
    skillDetailOpen = false;
}

// Null means no panel has been opened since the last close. A change of screen size, UI scale or
// panel kind rebuilds the tree in place; the metrics revision counts only for the phone-style
// panel.
const skillTreeLayout* Scene::currentSkillsTreeLayout() {
    if (!skillTree) return nullptr;
    const auto& l = *skillTree;
    auto& g = game::Layout();
    bool phonePanel = g.screenClass == game::ScreenClassPhone ||
                      (g.screenClass == game::ScreenClassTablet && stageSelectUsesPhoneLayout());
    bool stale = l.ScreenW != g.ScreenWidth || l.ScreenH != g.ScreenHeight || l.UIScale != ui::UIScalePercent() ||
                 l.PhonePanel != phonePanel ||
                 (phonePanel && l.PanelRevision != game::CurrentLayoutMetrics().Revision);
    if (stale) skillTree = computeSkillTreeLayout(skillsPanelTower), ++skillTreeBuilds;
    return &*skillTree;
}

// Returns 3 for an owned skill, 2 for one that is open and affordable, 1 for one that is open but
// too expensive, and 0 for a locked or invalid node. Without a store, a node with a known skill
// gives 1, so it can never be bought.
int Scene::getNodeVisualState(int node) {
    if (!skillTree || node < 0 || node > 12) return 0;
    const skillNodeLayout& n = skillTree->Nodes[size_t(node)];
    if (n.SkillID.empty()) return 0;
    bool store = progress() != nullptr;
    const towerSkillsView* v = store ? &skillsOf(skillsPanelTower) : nullptr;
    if (v != nullptr && v->owns(n.SkillID)) return 3;
    const data::SkillDef* def = data::GetSkillDef(n.SkillID);
    if (def == nullptr) return 0;
    if (v == nullptr) return 1;
    // Tier 1 has no prerequisite; tier 3 needs tier 2 of the same path. A predecessor that is not
    // defined does not block the node.
    if (!n.IsUltimate && def->Tier >= 2) {
        const data::SkillDef* pre = data::GetSkillByTowerPathTier(def->TowerID, def->Path, def->Tier - 1);
        if (pre != nullptr && !v->owns(pre->ID)) return 0;
    }
    if (n.IsUltimate) {
        // One owned tier 4 skill, on whichever path, is enough to open the ultimate.
        bool any = false;
        for (auto path : pathIDs) {
            const data::SkillDef* t4 = data::GetSkillByTowerPathTier(skillsPanelTower, path, 4);
            if (t4 != nullptr && v->owns(t4->ID)) any = true;
        }
        if (!any) return 0;
    }
    // The save manager cannot be null here, because a view exists only when the store was cast
    // from it.
    return saveManager->GetCrystals() >= def->Cost ? 2 : 1;
}

void Scene::buyOrRefundSelectedNode() {
    progressionStore* p = progress();
    if (skillSelectedNode < 0 || skillSelectedNode > 12 || p == nullptr || !skillTree) return;
    const std::string& id = skillTree->Nodes[size_t(skillSelectedNode)].SkillID;
    if (data::GetSkillDef(id) == nullptr) return;
    // During a skills tutorial only its target can be bought, and never refunded.
    std::string_view target = upgradeTutorialTargetSkill();
    if (!target.empty() && target != id) return;
    if (p->IsSkillUnlocked(skillsPanelTower, id)) {
        if (target.empty()) p->RefundSkill(skillsPanelTower, id);
        return;
    }
    if (p->CanUnlockSkill(skillsPanelTower, id)) {
        p->UnlockSkill(skillsPanelTower, id);
        if (!target.empty()) upgradeTutorialTargetBought();
    }
}

void Scene::moveSkillSelection(int dx, int dy) {
    int& n = skillSelectedNode;
    // With nothing selected, the first arrow key picks node 0 whatever its direction.
    if (n < 0 || n > 12) {
        n = 0;
        return;
    }
    if (n == skillUltimateNode) {
        // Leaving the ultimate always lands on the middle path: up goes to its tier 4, down to its
        // tier 1. Left and right do nothing here.
        if (dy < 0) n = 7;
        if (dy > 0) n = 4;
        return;
    }
    // Nodes 0 to 11 are three paths of four tiers. Node 6 is path 1, tier 3: right gives 2 * 4 + 3
    // - 1 = 10, and down gives 7. Adding 3 before the modulo wraps path 0 to path 2 on a left
    // move.
    int p = n / 4, t = n % 4 + 1;
    int np = dx != 0 ? (p + dx + 3) % 3 : p;
    if (dy != 0) {
        // Stepping past either end of a path, above tier 1 or below tier 4, reaches the ultimate.
        n = t + dy < 1 || t + dy > 4 ? skillUltimateNode : np * 4 + t + dy - 1;
    } else {
        n = np * 4 + t - 1;
    }
}

void Scene::cycleFiringMode() {
    progressionStore* p = progress();
    if (p == nullptr) return;
    const auto& v = skillsOf(skillsPanelTower);
    if (v.modes.empty()) return;
    // Slot 0 is the default mode, stored as an empty string, and the unlocked modes follow it.
    // With two modes the count is 3, so from the second one (2 + 1) % 3 returns to the default. An
    // active mode missing from the list counts as slot 0.
    size_t count = v.modes.size() + 1, idx = 0;
    for (size_t i = 0; i < v.modes.size(); ++i) {
        if (v.modes[i] == v.mode) idx = i + 1;
    }
    size_t next = (idx + 1) % count;
    // Copied first: the store's change moves the view's revision.
    std::string mode = next == 0 ? std::string() : v.modes[next - 1];
    p->SetActiveMode(skillsPanelTower, mode);
}

UIRect Scene::skillsBackButton(const skillTreeLayout& l) const {
    std::string_view label = l.IsPhone ? "BACK" : "[ESC] BACK";
    return {l.PanelX + 10, l.PanelY + l.PanelH - 34 - 5, 24 + ui::MeasureVaveText(label, 14), 34};
}

void Scene::updateSkillsTreePanel() {
    if (phoneSkillsActive()) {
        updatePhoneSkillsPanel();
        return;
    }
    const skillTreeLayout* l = currentSkillsTreeLayout();
    if (l == nullptr) return;
    // Claimed on every frame this panel handles, whether or not cancel was pressed.
    cancelClaimedThisFrame = true;
    if (actions != nullptr && actions->JustPressed(ActionCancel)) {
        // The first cancel only drops the selection; the next one closes the panel.
        if (skillSelectedNode >= 0) {
            skillSelectedNode = -1;
        } else {
            closeSkillsPanel();
        }
        return;
    }
    if (in->KeyJustPressed(skillsPanelKeyArrowLeft)) moveSkillSelection(-1, 0);
    if (in->KeyJustPressed(skillsPanelKeyArrowRight)) moveSkillSelection(1, 0);
    if (in->KeyJustPressed(keyArrowUp)) moveSkillSelection(0, -1);
    if (in->KeyJustPressed(keyArrowDown)) moveSkillSelection(0, 1);
    // With the pad's cursor shown its confirm is the tap below, and acts once.
    if (actions != nullptr && actions->JustPressed(ActionConfirm) && skillSelectedNode >= 0 && !padConfirmIsTap())
        buyOrRefundSelectedNode();
    if (in->KeyJustPressed(keyM)) cycleFiringMode();
    auto tp = justTapped();
    if (!tp.happened) return;
    double x = tp.x, y = tp.y;
    UIRect b = skillsBackButton(*l);
    if (x >= b.X && x <= b.X + b.W && y >= b.Y && y <= b.Y + b.H) {
        closeSkillsPanel();
        return;
    }
    progressionStore* p = progress();
    if (p != nullptr) {
        const auto& v = skillsOf(skillsPanelTower);
        if (!v.modes.empty()) {
            modeRowLayout row = previewModeRowLayout(l, int(v.modes.size()) + 1);
            if (row.ok && y >= row.y && y <= row.y + row.h) {
                // Chip 0 is the default mode and chip i is modes[i - 1], hence the inclusive
                // bound. A tap between chips falls through to the node test.
                for (int i = 0; i <= int(v.modes.size()); ++i) {
                    UIRect c = row.chip(i);
                    if (x < c.X || x > c.X + c.W) continue;
                    std::string mode = i == 0 ? std::string() : v.modes[size_t(i - 1)];
                    p->SetActiveMode(skillsPanelTower, mode);
                    return;
                }
            }
        }
    }
    int hit = hitTestNode(*l, x, y);
    if (hit < 0) {
        skillSelectedNode = -1;
        return;
    }
    // On a phone the first tap on a node only selects it and a second one acts; elsewhere a single
    // tap does both.
    if (game::IsPhone() && hit != skillSelectedNode) {
        skillSelectedNode = hit;
        return;
    }
    skillSelectedNode = hit;
    const skillNodeLayout& n = l->Nodes[size_t(hit)];
    const data::SkillDef* def = data::GetSkillDef(n.SkillID);
    if (def == nullptr) return;
    int state = getNodeVisualState(hit);
    // Tapping an owned mode skill switches its mode on or off instead of refunding it; the confirm
    // key still goes to the refund.
    if (state == 3 && n.IsMode && p != nullptr) {
        std::string mode = skillsOf(skillsPanelTower).mode == def->ModeID ? std::string() : def->ModeID;
        p->SetActiveMode(skillsPanelTower, mode);
        return;
    }
    if (state == 2 || state == 3) buyOrRefundSelectedNode();
}

// The first string holds the current stats, the second those with the picked skill added. The
// second stays empty when nothing is picked, the skill is owned or the text would not change.
std::pair<std::string, std::string> Scene::buildSkillsStatsText(const data::TowerDef& def) {
    std::pair<std::string, std::string> out;
    if (progress() == nullptr) {
        out.first = formatSkillStats(def, def.Damage, def.Range, def.FireRate, {});
        return out;
    }
    const auto& v = skillsOf(skillsPanelTower);
    // Copied because the later skillsOf calls may refresh the view behind v.
    std::string mode = v.mode;
    out.first = formatSkillStats(def, def.Damage, def.Range, def.FireRate,
                                 calculateAllSkillBonuses(getUnlockedSkillIDs(skillsPanelTower), mode));
    // selectedTier counts from 0, so 2 looks up tier 3, while 4 means the ultimate, which is filed
    // under its own path as tier 5.
    const data::SkillDef* pick =
        selectedTier == 4 ? data::GetSkillByTowerPathTier(skillsPanelTower, "ultimate", 5)
        : selectedPath >= 0 && selectedPath < 3
            ? data::GetSkillByTowerPathTier(skillsPanelTower, pathIDs[selectedPath], selectedTier + 1)
            : nullptr;
    if (pick == nullptr || skillsOf(skillsPanelTower).owns(pick->ID)) return out;
    auto ids = skillsWith(skillsPanelTower, pick->ID);
    // A skill that brings an alternate mode is previewed in that mode, any other in the mode now
    // active.
    std::string preview = formatSkillStats(def, def.Damage, def.Range, def.FireRate,
                                           calculateAllSkillBonuses(ids, pick->IsAlternateMode ? pick->ModeID : mode));
    if (preview != out.first) out.second = std::move(preview);
    return out;
}

}  // namespace hw::stageselect
