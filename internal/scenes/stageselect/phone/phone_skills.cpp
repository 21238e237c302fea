// The phone skills page's layout, its cache and its input. The rows of the
// shown branch are written into the tree layout's node rectangles, so code
// that hit-tests nodes finds the phone rows; purchases go through the
// panel's own buy-or-refund rule.

#include <algorithm>
#include <optional>

#include "fmt/format.h"
#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"
#include "internal/scenes/stageselect/phone/phone_stages.hpp"
#include "internal/scenes/stageselect/phone/phone_skills.hpp"
#include "internal/scenes/stageselect/armory/skills_page.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {
namespace {

// Both edges count as inside. A rectangle with no width or height is never hit, so a mode button
// that was not laid out cannot take a tap even at its default position.
bool phoneSkillsHit(const UIRect& r, double x, double y) {
    return r.W > 0 && r.H > 0 && x >= r.X && x <= r.X + r.W && y >= r.Y && y <= r.Y + r.H;
}

// Applies the UI scale percentage to a font size, so 15 at 120 percent gives 18. Zero and negative
// sizes pass through unscaled.
double phoneSkillsScaled(double s) { return s > 0 ? s * ui::UIScalePercent() / 100 : s; }

// Measures text after wrapping to w. Empty text takes no height, and the width is raised to at
// least 1 so a very narrow column still gives the layout call a positive width.
double wrapH(std::string_view text, double w, double size) {
    if (text.empty()) return 0;
    return ui::getWrappedTextLayout(text, std::max(1.0, w), size).totalHeight;
}

// Linear search over the tower's skills. Returns null when the tower has no skill at that path and
// tier, so callers test the result before using it.
const data::SkillDef* skillOfPath(std::string_view tower, std::string_view path, int64_t tier) {
    for (const data::SkillDef* s : data::GetSkillsForTower(tower))
        if (s->Path == path && s->Tier == tier) return s;
    return nullptr;
}

const data::SkillDef* ultimateOf(std::string_view tower) { return skillOfPath(tower, "ultimate", 5); }

}  // namespace

// Walks the text once, trying each abbreviation at the current position and copying one character
// when none fits. "DMG: 12 RNG: 80" becomes "Damage: 12 Range: 80". Replaced text is not scanned
// again, and the colon is part of the match, so a bare "DMG" stays as it is.
std::string phoneSkillStatsLabel(std::string_view text) {
    static constexpr std::pair<std::string_view, std::string_view> words[] = {
        {"DMG:", "Damage:"}, {"RNG:", "Range:"}, {"RATE:", "Fire rate:"}, {"DPS:", "Damage/sec:"}};
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (auto [from, to] : words) {
            if (text.substr(i).starts_with(from)) {
                out += to, i += from.size(), replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

bool phoneSkillsPage::active() {
    const auto& g = game::Layout();
    return g.screenClass == game::ScreenClassPhone ||
           (g.screenClass == game::ScreenClassTablet && stageSelectUsesPhoneLayout());
}

// Works out a refund without changing anything: owned skills on the same path at s's tier or above
// go with it, and the ultimate follows if no owned tier 4 would remain. With damage tiers 1 to 4
// and the ultimate owned and no other tier 4, refunding damage tier 2 counts tiers 2, 3 and 4 plus
// the ultimate, so 4. Gives {0, 0} without a save that is also a progressionStore.
std::pair<int64_t, int64_t> phoneSkillsPage::refundSummary(hubServices& hub, const data::SkillDef& s) {
    skillsPanelState& sp = panel.state();
    if (hub.save() == nullptr || dynamic_cast<progressionStore*>(hub.save()) == nullptr) return {0, 0};
    const auto& v = hub.towerSkills(sp.tower);
    int64_t count = 0, sum = 0;
    std::vector<std::string_view> gone;
    for (const data::SkillDef* k : data::GetSkillsForTower(sp.tower)) {
        if (k->Path == s.Path && k->Tier >= s.Tier && v.owns(k->ID)) ++count, sum += k->Cost, gone.push_back(k->ID);
    }
    // The ultimate needs no separate step when it is absent, not owned, or already counted because
    // it is itself the skill being refunded.
    const data::SkillDef* ult = ultimateOf(sp.tower);
    if (ult == nullptr || std::find(gone.begin(), gone.end(), ult->ID) != gone.end() || !v.owns(ult->ID))
        return {count, sum};
    // One owned tier 4 outside the removed set is enough to keep the ultimate.
    for (std::string_view path : {"damage", "utility", "speed"}) {
        const data::SkillDef* t4 = skillOfPath(sp.tower, path, 4);
        if (t4 != nullptr && v.owns(t4->ID) && std::find(gone.begin(), gone.end(), t4->ID) == gone.end())
            return {count, sum};
    }
    return {count + 1, sum + ult->Cost};
}

// Lays the page out and also writes shared state: node rectangles in the tree, the clamped scroll
// offsets, and the panel's selected node, path and tier. Callers go through current(), which
// decides when this has to run. The tree must hold at least 13 nodes, since nodes 0 to 12 are
// indexed directly.
phoneSkillsLayout phoneSkillsPage::build(hubServices& hub, skillTreeLayout& tree) {
    skillsPanelState& sp = panel.state();
    ++buildCount;
    phoneSkillsLayout o;
    const double u = phoneStageDetailUnit();
    o.unit = u, o.titleFont = 18 * u, o.bodyFont = 15 * u, o.labelFont = 12 * u, o.buttonFont = 15 * u;
    o.panel = game::PanelRect();
    const UIRect& P = o.panel;
    const double pad = 10 * u, margin = 6 * u, gap = 8 * u;
    // Common height of the buttons and minimum height of a row: the largest of 44 units, one
    // scaled text line plus padding, and the minimum touch size.
    const double E = std::max({44 * u, 16 * u + 1.2 * phoneSkillsScaled(o.buttonFont), minTouch()});
    o.back = {P.X + pad, P.Y + margin, std::max(64 * u, 20 * u + ui::MeasureVaveText("BACK", o.buttonFont)), E};
    const data::TowerDef* td = data::GetTower(sp.tower);
    if (td != nullptr) o.titleText = td->Name + " SKILLS";
    o.crystalText = fmt::format("{} crystals", hub.save() != nullptr ? hub.save()->GetCrystals() : 0);
    const double cw = ui::MeasureText(o.crystalText, o.labelFont).first, right = P.X + P.W - pad;
    o.crystals = {right - cw, P.Y + margin, cw, E};
    // The title takes what is left between the back button and the right-aligned crystal count. It
    // may wrap, so the header ends at the lower of the title and the button.
    o.title.X = o.back.X + o.back.W + gap, o.title.Y = P.Y + margin;
    o.title.W = std::max(1.0, o.crystals.X - gap - o.title.X);
    o.title.H = wrapH(o.titleText, o.title.W, o.titleFont);
    const double headerBottom = std::max(o.title.Y + o.title.H, o.back.Y + o.back.H), L = P.W - 2 * pad;
    const double bw = 0.25 * (L - 3 * gap);
    for (int i = 0; i < 4; ++i) o.branches[size_t(i)] = {P.X + pad + i * (bw + gap), headerBottom + margin, bw, E};
    const double top = headerBottom + margin + E + gap, bottom = P.Y + P.H - pad;
    o.list = {P.X + pad, top, 0.4 * (L - gap), std::max(1.0, bottom - top)};
    const double ax = o.list.X + o.list.W + gap;
    // The right column is placed from the bottom up: the action button, the cost line above it,
    // then the detail pane in the remaining height.
    o.action = {ax, bottom - E, right - ax, E};
    const double lineL = 1.2 * phoneSkillsScaled(o.labelFont);
    o.cost = {ax, o.action.Y - lineL - margin, o.action.W, lineL};
    o.detail = {ax, top, o.action.W, std::max(1.0, o.cost.Y - gap - top)};

    auto& ps = sk;
    // Branches 0 to 2 own four consecutive nodes each and branch 3 owns node 12 alone, so branch 2
    // covers 8 to 11 and branch 3 covers 12 to 12.
    const int b = std::clamp(ps.branch, 0, 3), f = 4 * b, end = b == 3 ? 13 : f + 4;
    double y = o.list.Y;
    for (int n = f; n < end; ++n) {
        const data::SkillDef* s = data::GetSkillDef(tree.Nodes[size_t(n)].SkillID);
        if (s == nullptr) continue;
        phoneSkillRow r;
        r.node = n, r.titleText = s->Name;
        // Node states as used here: 0 locked, 1 available but too expensive, 2 can be bought, 3
        // owned.
        const int st = panel.nodeState(hub, n);
        r.metaText = st == 0   ? fmt::format("Tier {}  /  LOCKED", s->Tier)
                     : st == 3 ? fmt::format("Tier {}  /  OWNED", s->Tier)
                               : fmt::format("Tier {}  /  {} crystals", s->Tier, s->Cost);
        // Rows are first placed without scrolling, because the scroll limit is known only after
        // their wrapped heights have been added up.
        const double tw = o.list.W - 24 * u;
        r.title = {o.list.X + pad, y + gap, tw, wrapH(r.titleText, tw, o.bodyFont)};
        r.meta = {r.title.X, r.title.Y + r.title.H + 4 * u, tw, wrapH(r.metaText, tw, o.labelFont)};
        r.rect = {o.list.X, y, o.list.W - margin, std::max(E, r.meta.Y + r.meta.H + gap - y)};
        y = r.rect.Y + r.rect.H + gap;
        o.rows.push_back(std::move(r));
    }
    // y has already moved past the last row's gap, so that gap is taken off before comparing with
    // the bottom of the list.
    o.listMax = std::max(0.0, y - gap - (o.list.Y + o.list.H));
    sp.scroll = std::clamp(sp.scroll, 0.0, o.listMax);
    // Nodes of the other branches must end up with empty rectangles; otherwise positions from an
    // earlier build would remain beside the rows shown now.
    for (auto& n : tree.Nodes) n.X = n.Y = n.W = n.H = 0;
    for (auto& r : o.rows) {
        r.rect.Y -= sp.scroll, r.title.Y -= sp.scroll, r.meta.Y -= sp.scroll;
        auto& n = tree.Nodes[size_t(r.node)];
        n.X = r.rect.X, n.Y = r.rect.Y, n.W = r.rect.W, n.H = r.rect.H;
    }
    tree.PanelX = P.X, tree.PanelY = P.Y, tree.PanelW = P.W, tree.PanelH = P.H;

    // A selection outside the shown branch moves to the branch's first node. This is why current()
    // records the selected node after the build.
    if (sp.selectedNode < f || sp.selectedNode >= end) sp.selectedNode = f;
    const data::SkillDef* s = data::GetSkillDef(tree.Nodes[size_t(sp.selectedNode)].SkillID);
    // Without a skill definition the header, branches and rows are still returned, with no detail
    // text and the action disabled.
    if (s == nullptr) return o;

    y = o.detail.Y + gap;
    // Appends one block at y and moves y below it. Empty strings add neither a block nor a gap.
    // Positions stay unscrolled until the end of the build.
    auto text = [&](std::string t, double size, bool heading) {
        if (t.empty()) return;
        phoneSkillText x;
        x.rect = {o.detail.X + pad, y, o.detail.W - 24 * u, wrapH(t, o.detail.W - 24 * u, size)};
        x.text = std::move(t), x.size = size, x.heading = heading;
        y += x.rect.H + gap;
        o.texts.push_back(std::move(x));
    };
    text(s->Name, o.titleFont, true);
    text(s->Description, o.bodyFont, false);
    text(std::string(data::SkillTypeLabel(s->Type)), o.labelFont, true);
    text(s->IsAlternateMode ? "A firing mode changes this tower's behavior. Owning it unlocks the choice; USE equips "
                              "it instead of the current mode."
                            : "Permanent upgrade. Applies automatically in stages that allow skills.",
         o.bodyFont, false);

    const int st = panel.nodeState(hub, sp.selectedNode);
    o.costText = fmt::format("Cost: {} crystals", s->Cost);
    o.actionText = "UNLOCK", o.actionEnabled = st == 2;
    if (st == 0) {
        o.actionText = "LOCKED";
        // The default reason fits the ultimate. In the other branches a locked tier 3 skill, for
        // example, names the tier 2 skill on the same path.
        std::string why = "Unlock tier 4 in any branch first.";
        if (s->Tier >= 2 && b != 3) {
            if (const data::SkillDef* pre = skillOfPath(sp.tower, s->Path, s->Tier - 1))
                why = "Requires " + pre->Name + " in this branch.";
        }
        text(std::move(why), o.bodyFont, false);
    } else if (st == 1) {
        o.actionText = "NEED CRYSTALS";
        const int64_t have = hub.save() != nullptr ? hub.save()->GetCrystals() : 0;
        text(fmt::format("Earn {} more crystals from stages to unlock this upgrade.", s->Cost - have), o.bodyFont,
             false);
    } else if (st == 3) {
        o.actionText = "REFUND", o.actionEnabled = true;
        auto [k, c] = refundSummary(hub, *s);
        o.costText = fmt::format("Refund: {} crystals", c);
        // k includes the selected upgrade, so a count of 3 reads as this upgrade and 2 dependent
        // upgrades.
        text(k < 2 ? fmt::format("Refund returns all {} crystals and removes this upgrade.", c)
                   : fmt::format("Refunding removes this upgrade and {} dependent upgrades. All {} crystals are "
                                 "returned.",
                                 k - 1, c),
             o.bodyFont, false);
        // The armed refund is matched by skill ID. Its question replaces the text gathered so far,
        // so y returns to the top of the pane.
        if (ps.refundConfirm == s->ID) {
            o.actionText = "CONFIRM";
            o.texts.clear();
            y = o.detail.Y + gap;
            text("REFUND " + s->Name + "?", o.titleFont, true);
            text(fmt::format("Remove {} upgrades and return {} crystals. Choose another skill or Back to cancel.", k, c),
                 o.bodyFont, false);
        }
        if (progressionStore* p = dynamic_cast<progressionStore*>(hub.save());
            s->IsAlternateMode && hub.save() != nullptr && p != nullptr) {
            o.modeText = "USE";
            if (p->GetActiveMode(sp.tower) == s->ModeID) {
                o.modeText = "DEFAULT";
                text("This firing mode is active. DEFAULT returns to the original firing mode.", o.bodyFont, false);
            }
            // The mode button shares the action's space: a 208 wide column with a gap of 8 gives
            // two buttons of 100. When this branch is not taken, mode keeps zero width, which hit
            // tests, focus and toggleMode read as no button.
            o.action.W = (right - ax - gap) * 0.5;
            o.mode = {o.action.X + o.action.W + gap, o.action.Y, o.action.W, E};
        }
    }
    // While the tutorial names a target, the action works for that skill alone, and not once it is
    // owned, so the target cannot be refunded at that point.
    if (auto target = hub.tutorialTargetSkill(); !target.empty() && (target != s->ID || st == 3))
        o.actionEnabled = false;
    // Tested last so that it overrides the label and state chosen above. Heroes are exempt from
    // the tower unlock check.
    if (hub.save() != nullptr && (td == nullptr || !td->IsHero) && !hub.save()->IsTowerUnlocked(sp.tower))
        o.actionEnabled = false, o.actionText = "TOWER LOCKED";
    // Keeps the panel's path and tier in step with the node. Tiers become zero-based, and the
    // ultimate branch shares path 2: a tier 5 ultimate gives path 2, tier 4.
    sp.selectedPath = std::min(b, 2), sp.selectedTier = int(s->Tier) - 1;
    if (td != nullptr && hub.save() != nullptr && ps.refundConfirm.empty()) {
        auto [now, with] = panel.statsText(hub, *td);
        text("CURRENT TOWER", o.labelFont, true);
        text(phoneSkillStatsLabel(now), o.bodyFont, false);
        if (!with.empty()) {
            text("WITH THIS UPGRADE", o.labelFont, true);
            text(phoneSkillStatsLabel(with), o.bodyFont, false);
        }
    }
    // Unlike the list, the last gap is kept here, leaving space below the final block when
    // scrolled to the end.
    o.detailMax = std::max(0.0, y - (o.detail.Y + o.detail.H));
    ps.detailScroll = std::clamp(ps.detailScroll, 0.0, o.detailMax);
    for (auto& t : o.texts) t.rect.Y -= ps.detailScroll;
    return o;
}

// Returns the layout held in the page's state, or null when the panel has no tree. The pointer
// stays usable, but a later call can rebuild or shift the layout behind it, so references to its
// rows or texts must not be kept across calls.
const phoneSkillsLayout* phoneSkillsPage::current(hubServices& hub) {
    skillsPanelState& sp = panel.state();
    if (panel.currentTree() == nullptr) return nullptr;
    skillTreeLayout& tree = *sp.tree;
    const std::optional<uint64_t> revision = hub.phonePageRevision();
    auto& c = sk.presentation;
    // With no revision to compare, every call rebuilds, and the cache is marked invalid so that a
    // later revision cannot match an old key.
    if (!revision) {
        c.valid = false;
        c.layout = build(hub, tree);
        return &c.layout;
    }
    const uint64_t rev = *revision;
    const std::string_view tutorial = hub.tutorialTargetSkill();
    // Compared in place: an idle frame copies no text.
    const auto& ck = c.key;
    // Scroll offsets are left out of the key because they only move rectangles. Whatever else
    // build() reads, such as the crystal count or the panel rectangle, has to be covered by the
    // revision, or the old layout stays on screen.
    if (c.valid && ck.layout == &tree && ck.build == sp.treeBuilds && ck.tower == sp.tower &&
        ck.branch == sk.branch && ck.selected == sp.selectedNode && ck.refund == sk.refundConfirm &&
        ck.tutorial == tutorial && ck.revision == rev) {
        auto& o = c.layout;
        sp.scroll = std::clamp(sp.scroll, 0.0, o.listMax);
        sk.detailScroll = std::clamp(sk.detailScroll, 0.0, o.detailMax);
        // Scrolling shifts the cached rectangles by the difference: going from offset 40 to 100
        // gives d = -60 and moves the rows up by 60. The tree nodes move with them so both keep
        // the same positions.
        if (sp.scroll != c.listScroll) {
            const double d = c.listScroll - sp.scroll;
            for (auto& r : o.rows) {
                r.rect.Y += d, r.title.Y += d, r.meta.Y += d;
                tree.Nodes[size_t(r.node)].Y += d;
            }
        }
        if (sk.detailScroll != c.detailScroll) {
            const double d = c.detailScroll - sk.detailScroll;
            for (auto& t : o.texts) t.rect.Y += d;
        }
        c.listScroll = sp.scroll, c.detailScroll = sk.detailScroll;
        return &o;
    }
    phoneSkillsPresentationKey k;
    k.layout = &tree, k.build = sp.treeBuilds, k.tower = sp.tower, k.branch = sk.branch;
    k.refund = sk.refundConfirm, k.tutorial = std::string(tutorial), k.revision = rev;
    c.layout = build(hub, tree);
    // Taken after the build, which may have replaced the selection. The earlier value would make
    // the next comparison fail and force another build.
    k.selected = sp.selectedNode;
    c.valid = true, c.key = std::move(k), c.listScroll = sp.scroll, c.detailScroll = sk.detailScroll;
    return &c.layout;
}

// Selects a node from 0 to 12 and ignores other values. The node also fixes the branch, as node /
// 4, and focus returns to the list.
void phoneSkillsPage::select(hubServices& hub, int node) {
    skillsPanelState& sp = panel.state();
    if (node < 0 || node > 12) return;
    auto& ps = sk;
    // These comparisons need the old branch and node, so they come before the assignments.
    // Choosing a different node disarms a pending refund; choosing the same one leaves it armed.
    if (node / 4 != ps.branch) sp.scroll = 0;
    if (node != sp.selectedNode) ps.detailScroll = 0, ps.refundConfirm.clear();
    sp.selectedNode = node, ps.branch = node / 4, ps.focus = 0;
    current(hub);
    reveal(hub, node);
}

// Scrolls by the smallest amount that brings the row into the list: a row ending at 430 in a list
// ending at 400 adds 30. The last call to current() applies the new offset to the rectangles.
void phoneSkillsPage::reveal(hubServices& hub, int node) {
    skillsPanelState& sp = panel.state();
    const phoneSkillsLayout* l = current(hub);
    if (l == nullptr) return;
    for (const auto& r : l->rows) {
        if (r.node != node) continue;
        if (r.rect.Y < l->list.Y) {
            sp.scroll -= l->list.Y - r.rect.Y;
        } else if (r.rect.Y + r.rect.H > l->list.Y + l->list.H) {
            sp.scroll += r.rect.Y + r.rect.H - (l->list.Y + l->list.H);
        }
        sp.scroll = std::clamp(sp.scroll, 0.0, l->listMax);
        break;
    }
    current(hub);
}

// Buys at once, but refunds in two presses: the first stores the skill's ID, the second finds it
// there and goes on to the panel. A disabled action returns before either step.
void phoneSkillsPage::activate(hubServices& hub, const phoneSkillsLayout& l) {
    skillsPanelState& sp = panel.state();
    if (!l.actionEnabled || !sp.tree || sp.selectedNode < 0 || sp.selectedNode > 12) return;
    const std::string& id = sp.tree->Nodes[size_t(sp.selectedNode)].SkillID;
    if (panel.nodeState(hub, sp.selectedNode) == 3 && sk.refundConfirm != id) {
        // The first press only arms the refund.
        sk.refundConfirm = id, sk.detailScroll = 0;
        return;
    }
    panel.buyOrRefundSelected(hub);
    sk.refundConfirm.clear();
}

// Needs a laid out mode button and an owned skill, and tests ownership again against the current
// state rather than relying on l.
void phoneSkillsPage::toggleMode(hubServices& hub, const phoneSkillsLayout& l) {
    skillsPanelState& sp = panel.state();
    progressionStore* p = dynamic_cast<progressionStore*>(hub.save());
    if (l.mode.W <= 0 || hub.save() == nullptr || p == nullptr || !sp.tree || sp.selectedNode < 0 ||
        sp.selectedNode > 12)
        return;
    const data::SkillDef* s = data::GetSkillDef(sp.tree->Nodes[size_t(sp.selectedNode)].SkillID);
    if (s == nullptr || panel.nodeState(hub, sp.selectedNode) != 3) return;
    // Copied first: the store's change moves the view's revision.
    std::string mode = p->GetActiveMode(sp.tower) == s->ModeID ? std::string() : s->ModeID;
    // The mode is empty when this skill's mode was already active, so the same button switches
    // back to the default.
    p->SetActiveMode(sp.tower, mode);
    sk.refundConfirm.clear();
}

// Returns true for every tap, including one that hits nothing. Back first cancels an armed refund
// and closes the panel only when none is armed.
bool phoneSkillsPage::tap(hubServices& hub, const phoneSkillsLayout& l, double x, double y) {
    if (phoneSkillsHit(l.back, x, y)) {
        if (!sk.refundConfirm.empty()) {
            sk.refundConfirm.clear();
        } else {
            panel.close();
        }
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        if (phoneSkillsHit(l.branches[size_t(i)], x, y)) {
            select(hub, 4 * i);
            return true;
        }
    }
    if (phoneSkillsHit(l.action, x, y)) {
        activate(hub, l);
    } else if (phoneSkillsHit(l.mode, x, y)) {
        toggleMode(hub, l);
    } else if (phoneSkillsHit(l.list, x, y)) {
        // Reached only for points inside the list, so the part of a row scrolled beyond its edge
        // cannot be tapped.
        for (const auto& r : l.rows) {
            if (phoneSkillsHit(r.rect, x, y)) {
                // select() may rebuild the layout that l refers to and replace its rows, so the
                // loop must end right after it.
                select(hub, r.node);
                break;
            }
        }
    }
    return true;
}

// Handles one frame of input, calling current() again after changes so that later steps see
// clamped offsets and moved rectangles. Cancel, Confirm and the cursor tap each end the frame
// early.
void phoneSkillsPage::update(hubServices& hub) {
    skillsPanelState& sp = panel.state();
    const phoneSkillsLayout* l = current(hub);
    if (l == nullptr) return;
    hub.claimCancel();
    auto& ps = sk;
    auto act = [&hub](int a) { return hub.justPressed(a); };
    if (act(ActionCancel)) {
        if (!ps.refundConfirm.empty()) {
            ps.refundConfirm.clear();
        } else {
            panel.close();
        }
        return;
    }
    const int h = int(act(ActionNavRight)) - int(act(ActionNavLeft));
    const int v = int(act(ActionNavDown)) - int(act(ActionNavUp));
    if (h != 0) {
        // Wraps in both directions: left from branch 0 gives 3. The position within the branch is
        // kept, so node 6 goes right to node 10, while the last branch has just node 12.
        const int nb = ((ps.branch + h) % 4 + 4) % 4;
        select(hub, 4 * nb + (nb == 3 ? 0 : ((sp.selectedNode % 4) + 4) % 4));
    }
    if (v != 0) {
        l = current(hub);
        // With focus on a button, up and down scroll the detail text. On the list they move the
        // selection and wrap inside the branch: down from node 7 gives (4 + 1 + 3) % 4 = 0, hence
        // node 4.
        if (ps.focus != 0) {
            ps.detailScroll += 36 * v * l->unit;
        } else {
            const int c = 4 * std::clamp(ps.branch, 0, 3), d = c == 12 ? 1 : 4;
            select(hub, c + (((d + v + sp.selectedNode - c) % d) + d) % d);
        }
    }
    l = current(hub);
    if (act(ActionTabNext) || act(ActionTabPrev)) {
        // The mode button is a focus stop only when it is laid out. With three stops, going back
        // from 0 gives 2.
        const int n = l->mode.W > 0 ? 3 : 2;
        ps.focus = ((ps.focus + (act(ActionTabPrev) ? -1 : 1) + n) % n + n) % n;
    }
    // A page step is 80 percent of the pane, which keeps some lines in view. Overshoot is clamped
    // by the next current().
    if (hub.keyJustPressed(keyPageDown)) ps.detailScroll += 0.8 * l->detail.H;
    if (hub.keyJustPressed(keyPageUp)) ps.detailScroll -= 0.8 * l->detail.H;
    l = current(hub);
    const input::Gamepad* pad = hub.gamepad();
    const bool padCursor = pad != nullptr && pad->Connected && pad->CursorActive;
    // With a free gamepad cursor, Confirm acts where the cursor points, not on the focused button.
    if (padCursor && !pad->NavMode && pad->Confirm && act(ActionConfirm)) {
        tap(hub, *l, pad->CursorX, pad->CursorY);
        return;
    }
    // Confirm on the list only moves focus to the action button, so from the list a purchase takes
    // two presses and a refund three.
    if (act(ActionConfirm)) {
        if (ps.focus == 0) {
            ps.focus = 1;
        } else if (ps.focus == 1) {
            activate(hub, *l);
        } else {
            toggleMode(hub, *l);
        }
        return;
    }
    auto [px, py] = hub.cursor();
    // While the pointer is held, its position picks which column is dragged. stopScrolling() is
    // called on a change, before the other offset is handed to dragScroll().
    if (hub.leftJustPressed() || hub.leftDown()) {
        const bool pane = phoneSkillsHit(l->detail, px, py);
        if (pane != ps.scrollPane) ps.scrollPane = pane, hub.stopScrolling();
    }
    if (double dy = hub.wheelY(); dy != 0) {
        if (phoneSkillsHit(l->list, px, py)) {
            sp.scroll -= dy * 36 * l->unit;
        } else if (phoneSkillsHit(l->detail, px, py)) {
            ps.detailScroll -= dy * 36 * l->unit;
        }
    }
    if (ps.scrollPane) {
        hub.dragScroll(ps.detailScroll, l->detailMax, l->detail.X, l->detail.Y, l->detail.X + l->detail.W,
                       l->detail.Y + l->detail.H);
    } else {
        hub.dragScroll(sp.scroll, l->listMax, l->list.X, l->list.Y, l->list.X + l->list.W, l->list.Y + l->list.H);
    }
    // A stick value of 1 moves the text by 10 per update.
    if (padCursor && pad->RightY != 0) ps.detailScroll += 600 * pad->RightY / 60;
    // Refreshed so that the tap is tested against the positions after this frame's scrolling. The
    // tap comes last because it can close the panel.
    l = current(hub);
    if (auto t = hub.overlayTap(nullptr); t.happened) tap(hub, *l, t.x, t.y);
}

}  // namespace hw::stageselect
