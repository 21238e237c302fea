/*
 * Runs one tower's skill tree panel: it opens and closes the tree, moves a selection over its
 * nodes, buys and refunds skills and switches firing modes. Each update fetches the current
 * layout, then handles cancel, then keys, then a tap, which is tested against the back button, the
 * mode chips and the nodes in that order. What a tower owns is read through a cached view, while
 * changes go to the progression store and show once the view is refilled. Opening must come first,
 * as update does nothing without a tree.
 */
#include <algorithm>

#include "fork/drovik/keys.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/skills_page.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {
namespace {

constexpr int skillsPanelKeyArrowLeft = int(drovik::KeyArrowLeft), skillsPanelKeyArrowRight = int(drovik::KeyArrowRight),
              keyM = int(drovik::KeyM);
constexpr std::string_view pathIDs[3] = {"damage", "utility", "speed"};

}  // namespace

bool towerSkillsView::owns(std::string_view skill) const {
    return std::find(owned.begin(), owned.end(), skill) != owned.end();
}

// The profile is read again only when its revision moved, so that a frame of
// the panel or the TOWERS list takes no copies of it.
const towerSkillsView& skillsPage::of(hubServices& hub, std::string_view tower) {
    progressionStore* p = progressionOf(hub);
    const std::optional<uint64_t> counted = hub.presentationRevision();
    uint64_t rev = counted.value_or(0);
    auto it = std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.tower == tower; });
    if (it == views.end()) {
        views.emplace_back().tower = tower;
        it = std::prev(views.end());
    }
    towerSkillsView& v = *it;
    // Reuse needs a revision from the hub as well as an equal one; when none is reported the view
    // is refilled on each call, even within one frame.
    if (v.valid && counted && v.revision == rev) return v;
    v.valid = true, v.revision = rev;
    // Emptied before the early return below, so that without a save or a store the view reads as
    // nothing owned, not as the last state.
    v.owned.clear(), v.modes.clear(), v.mode.clear(), v.synergies.clear(), v.investment = 0;
    if (hub.save() != nullptr) {
        for (const data::SynergyDef* s : data::SynergyDefs()) {
            bool member = std::find(s->TowerTypes.begin(), s->TowerTypes.end(), tower) != s->TowerTypes.end();
            if (member && hub.discovered(hubServices::codexFind::synergy, s->ID)) v.synergies.push_back(s);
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

// Fills the shared previewIDs buffer and returns a span over it. The next call here or to
// ownedWith overwrites it, so use the result before then.
std::span<const std::string> skillsPage::ownedIDs(hubServices& hub, std::string_view tower) {
    const auto& v = of(hub, tower);
    previewIDs.resize(v.owned.size());
    for (size_t i = 0; i < v.owned.size(); ++i) previewIDs[i].assign(v.owned[i]);
    return previewIDs;
}

// Adds one skill to the owned ids for a what-if sum. It does not check whether extra is already
// among them; the caller must, since a repeated id would have its multipliers applied twice.
std::span<const std::string> skillsPage::ownedWith(hubServices& hub, std::string_view tower, std::string_view extra) {
    ownedIDs(hub, tower);
    previewIDs.emplace_back().assign(extra);
    return previewIDs;
}

// The first skill with this mode id gives the name, less a trailing " Mode", so "Rapid Mode" reads
// "Rapid". A mode that no skill of the tower has comes back as the argument itself, and lives as
// long as that text does.
std::string_view skillsPage::modeDisplayName(std::string_view tower, std::string_view mode) {
    for (const data::SkillDef* s : data::GetSkillsForTower(tower)) {
        if (s->ModeID != mode) continue;
        std::string_view n = s->Name;
        if (n.size() >= 6 && n.ends_with(" Mode")) n.remove_suffix(5);
        return n;
    }
    return mode;
}

void skillsPage::open(std::string_view tower) {
    st.shown = true;
    st.tower.assign(tower);
    st.scroll = 0;
    st.selectedPath = st.selectedTier = 0;
    st.selectedNode = st.hoveredNode = -1;
    // The compact page acts on a selected node, so it opens on the first.
    if (stageSelectUsesPhoneLayout()) st.selectedNode = 0;
    st.detailOpen = false;
    st.tree = computeSkillTreeLayout(tower);
    ++st.treeBuilds;
}

void skillsPage::close() {
    st.shown = false;
    st.tree.reset();
    st.detailOpen = false;
}

const skillTreeLayout* skillsPage::currentTree() {
    if (!st.tree) return nullptr;
    const auto& l = *st.tree;
    auto& g = game::Layout();
    bool phonePanel = g.screenClass == game::ScreenClassPhone ||
                      (g.screenClass == game::ScreenClassTablet && stageSelectUsesPhoneLayout());
    // The phone panel also depends on the layout metrics, so their revision counts for it alone. A
    // rebuild replaces the layout and leaves the selection as it was.
    bool stale = l.ScreenW != g.ScreenWidth || l.ScreenH != g.ScreenHeight || l.UIScale != ui::UIScalePercent() ||
                 l.PhonePanel != phonePanel ||
                 (phonePanel && l.PanelRevision != game::CurrentLayoutMetrics().Revision);
    if (stale) st.tree = computeSkillTreeLayout(st.tower), ++st.treeBuilds;
    return &*st.tree;
}

// Grades a node: 0 is locked or unknown, 1 open but too dear, 2 open and affordable, 3 owned.
// Without a store a known skill gives 1, so a tap on it buys nothing.
int skillsPage::nodeState(hubServices& hub, int node) {
    if (!st.tree || node < 0 || node > 12) return 0;
    const skillNodeLayout& n = st.tree->Nodes[size_t(node)];
    if (n.SkillID.empty()) return 0;
    bool store = progressionOf(hub) != nullptr;
    const towerSkillsView* v = store ? &of(hub, st.tower) : nullptr;
    if (v != nullptr && v->owns(n.SkillID)) return 3;
    const data::SkillDef* def = data::GetSkillDef(n.SkillID);
    if (def == nullptr) return 0;
    if (v == nullptr) return 1;
    // From tier 2 up, a path skill needs the tier just below it on the same path: tier 3 asks for
    // tier 2. Where the data has no such skill, nothing blocks it.
    if (!n.IsUltimate && def->Tier >= 2) {
        const data::SkillDef* pre = data::GetSkillByTowerPathTier(def->TowerID, def->Path, def->Tier - 1);
        if (pre != nullptr && !v->owns(pre->ID)) return 0;
    }
    if (n.IsUltimate) {
        bool any = false;
        for (auto path : pathIDs) {
            const data::SkillDef* t4 = data::GetSkillByTowerPathTier(st.tower, path, 4);
            if (t4 != nullptr && v->owns(t4->ID)) any = true;
        }
        if (!any) return 0;
    }
    return hub.save()->GetCrystals() >= def->Cost ? 2 : 1;
}

// Refunds the selected skill when it is owned, else buys it if the store agrees. The store decides
// here, not nodeState, as the confirm key comes straight to this method.
void skillsPage::buyOrRefundSelected(hubServices& hub) {
    progressionStore* p = progressionOf(hub);
    if (st.selectedNode < 0 || st.selectedNode > 12 || p == nullptr || !st.tree) return;
    const std::string& id = st.tree->Nodes[size_t(st.selectedNode)].SkillID;
    if (data::GetSkillDef(id) == nullptr) return;
    // During a skills tutorial only its target can be bought, and never refunded.
    std::string_view target = hub.tutorialTargetSkill();
    if (!target.empty() && target != id) return;
    if (p->IsSkillUnlocked(st.tower, id)) {
        if (target.empty()) p->RefundSkill(st.tower, id);
        return;
    }
    if (p->CanUnlockSkill(st.tower, id)) {
        p->UnlockSkill(st.tower, id);
        if (!target.empty()) hub.tutorialTargetBought();
    }
}

// Nodes 0 to 11 are numbered path * 4 + tier - 1, so node 5 is path 1, tier 2. Right from there
// gives 9, down gives 6, and left from path 0 wraps to path 2. With nothing selected, the first
// press just picks node 0.
void skillsPage::moveSelection(int dx, int dy) {
    int& n = st.selectedNode;
    if (n < 0 || n > 12) {
        n = 0;
        return;
    }
    // Stepping up from tier 1 or down from tier 4 of a path lands on the ultimate. From it, up
    // goes to tier 4 and down to tier 1 of the middle path; sideways keys do nothing.
    if (n == skillUltimateNode) {
        if (dy < 0) n = 7;
        if (dy > 0) n = 4;
        return;
    }
    int p = n / 4, t = n % 4 + 1;
    int np = dx != 0 ? (p + dx + 3) % 3 : p;
    if (dy != 0) {
        n = t + dy < 1 || t + dy > 4 ? skillUltimateNode : np * 4 + t + dy - 1;
    } else {
        n = np * 4 + t - 1;
    }
}

void skillsPage::cycleFiringMode(hubServices& hub) {
    progressionStore* p = progressionOf(hub);
    if (p == nullptr) return;
    const auto& v = of(hub, st.tower);
    if (v.modes.empty()) return;
    // Slot 0 is the empty mode and slot i + 1 is modes[i]. With two modes and the second active,
    // idx is 2 and next wraps to 0. An active mode missing from the list counts as slot 0.
    size_t count = v.modes.size() + 1, idx = 0;
    for (size_t i = 0; i < v.modes.size(); ++i) {
        if (v.modes[i] == v.mode) idx = i + 1;
    }
    size_t next = (idx + 1) % count;
    // Copied first: the store's change moves the view's revision.
    std::string mode = next == 0 ? std::string() : v.modes[next - 1];
    p->SetActiveMode(st.tower, mode);
}

UIRect skillsPage::backButton(const skillTreeLayout& l) {
    std::string_view label = l.IsPhone ? "BACK" : "[ESC] BACK";
    return {l.PanelX + 10, l.PanelY + l.PanelH - 34 - 5, 24 + ui::MeasureVaveText(label, 14), 34};
}

void skillsPage::update(hubServices& hub) {
    const skillTreeLayout* l = currentTree();
    if (l == nullptr) return;
    hub.claimCancel();
    if (hub.justPressed(ActionCancel)) {
        if (st.selectedNode >= 0) {
            st.selectedNode = -1;
        } else {
            close();
        }
        return;
    }
    if (hub.keyJustPressed(skillsPanelKeyArrowLeft)) moveSelection(-1, 0);
    if (hub.keyJustPressed(skillsPanelKeyArrowRight)) moveSelection(1, 0);
    if (hub.keyJustPressed(keyArrowUp)) moveSelection(0, -1);
    if (hub.keyJustPressed(keyArrowDown)) moveSelection(0, 1);
    // With the pad's cursor shown its confirm is the tap below, and acts once:
    // on what the cursor hits, else on the selected node.
    const bool padTap = hub.padConfirmIsTap();
    if (hub.justPressed(ActionConfirm) && st.selectedNode >= 0 && !padTap) buyOrRefundSelected(hub);
    if (hub.keyJustPressed(keyM)) cycleFiringMode(hub);
    auto tp = hub.overlayTap(nullptr);
    if (!tp.happened) return;
    double x = tp.x, y = tp.y;
    UIRect b = backButton(*l);
    if (x >= b.X && x <= b.X + b.W && y >= b.Y && y <= b.Y + b.H) {
        // close destroys the tree that l points into, so nothing may read l after it.
        close();
        return;
    }
    progressionStore* p = progressionOf(hub);
    if (p != nullptr) {
        const auto& v = of(hub, st.tower);
        if (!v.modes.empty()) {
            // There is one chip more than there are modes: chip 0 clears the mode, chip i picks
            // modes[i - 1]. A tap in the row that misses the chips goes on to the node test.
            modeRowLayout row = previewModeRowLayout(l, int(v.modes.size()) + 1);
            if (row.ok && y >= row.y && y <= row.y + row.h) {
                for (int i = 0; i <= int(v.modes.size()); ++i) {
                    UIRect c = row.chip(i);
                    if (x < c.X || x > c.X + c.W) continue;
                    std::string mode = i == 0 ? std::string() : v.modes[size_t(i - 1)];
                    p->SetActiveMode(st.tower, mode);
                    return;
                }
            }
        }
    }
    int hit = hitTestNode(*l, x, y);
    if (hit < 0) {
        if (padTap && st.selectedNode >= 0) {
            buyOrRefundSelected(hub);
            return;
        }
        st.selectedNode = -1;
        return;
    }
    if (game::IsPhone() && hit != st.selectedNode) {
        st.selectedNode = hit;
        return;
    }
    st.selectedNode = hit;
    const skillNodeLayout& n = l->Nodes[size_t(hit)];
    const data::SkillDef* def = data::GetSkillDef(n.SkillID);
    if (def == nullptr) return;
    int state = nodeState(hub, hit);
    // A tap on an owned mode skill switches its mode on or off; the confirm key refunds the skill
    // instead.
    if (state == 3 && n.IsMode && p != nullptr) {
        std::string mode = of(hub, st.tower).mode == def->ModeID ? std::string() : def->ModeID;
        p->SetActiveMode(st.tower, mode);
        return;
    }
    if (state == 2 || state == 3) buyOrRefundSelected(hub);
}

// The first string holds the present stats, the second the stats with the picked skill added. The
// second stays empty when nothing is picked, the pick is owned already or the text would not
// differ.
std::pair<std::string, std::string> skillsPage::statsText(hubServices& hub, const data::TowerDef& def) {
    std::pair<std::string, std::string> out;
    if (progressionOf(hub) == nullptr) {
        out.first = formatSkillStats(def, def.Damage, def.Range, def.FireRate, {});
        return out;
    }
    const auto& v = of(hub, st.tower);
    // Copied because ownedIDs calls of again, which clears and refills v when the hub gives no
    // revision.
    std::string mode = v.mode;
    out.first = formatSkillStats(def, def.Damage, def.Range, def.FireRate,
                                 calculateAllSkillBonuses(ownedIDs(hub, st.tower), mode));
    // selectedTier counts from 0, so path 1 with tier 2 looks up "utility" tier 3. The value 4
    // means the ultimate, whatever the path.
    const data::SkillDef* pick =
        st.selectedTier == 4 ? data::GetSkillByTowerPathTier(st.tower, "ultimate", 5)
        : st.selectedPath >= 0 && st.selectedPath < 3
            ? data::GetSkillByTowerPathTier(st.tower, pathIDs[st.selectedPath], st.selectedTier + 1)
            : nullptr;
    if (pick == nullptr || of(hub, st.tower).owns(pick->ID)) return out;
    // This overwrites the ids behind the first string, which is finished text by now and no longer
    // needs them.
    auto ids = ownedWith(hub, st.tower, pick->ID);
    std::string preview = formatSkillStats(def, def.Damage, def.Range, def.FireRate,
                                           calculateAllSkillBonuses(ids, pick->IsAlternateMode ? pick->ModeID : mode));
    if (preview != out.first) out.second = std::move(preview);
    return out;
}

}  // namespace hw::stageselect
