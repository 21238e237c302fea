// The phone skills page's drawing: the whole screen, the branch tabs, the
// skill rows, the detail column and the footer with its buttons.

#include <span>

#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"
#include "internal/scenes/stageselect/phone/phone_skills.hpp"
#include "internal/scenes/stageselect/armory/skills_page.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr RGBA phoneSkillsDrawBackdrop{10, 15, 25, 255}, phoneSkillsDrawPanelFace{10, 15, 25, 230}, actionGreen{0, 255, 100, 255}, confirmYellow{255, 255, 0, 255}, wellAccent{60, 100, 140, 255}, wellFace{30, 25, 20, 150};
// Indexed by branch tab, 0 to 3, together with branchLabels, so the two must keep the same order.
// drawRows() also reads it by path and uses the last entry for paths outside 0 to 2.
constexpr RGBA branchColors[4] = {{255, 80, 80, 255}, {0, 200, 255, 255}, {80, 255, 120, 255}, {255, 255, 0, 255}};
constexpr std::string_view branchLabels[4] = {"DAMAGE", "UTILITY", "SPEED", "ULTIMATE"};

void surfaceOn(drovik::Image* dst, const UIRect& r, uint8_t elevation, RGBA accent, RGBA face, uint8_t side,
               double depth, double time) {
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = face, st.Elevation = elevation, st.AccentSide = side, st.Depth = depth, st.Time = time;
    ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
}

}  // namespace

// Paints back to front from the layout that current() gives and measures nothing itself. Nothing
// at all is drawn while there is no layout or the tower is not known.
void phoneSkillsPage::draw(hubServices& hub, drovik::Image* dst) {
    skillsPanelState& sp = panel.state();
    const phoneSkillsLayout* lp = current(hub);
    const data::TowerDef* td = data::GetTower(sp.tower);
    if (lp == nullptr || td == nullptr) return;
    const phoneSkillsLayout& l = *lp;
    const auto& ps = sk;
    const double W = screenW(), H = screenH(), u = l.unit;
    const RGBA tc = toRGBA(td->Color);
    // The flush covers the same full screen rectangle as the fill after it. The footer below
    // repeats the pair, so keep each flush ahead of its fill.
    ui::ReadableRect all{0, 0, W, H};
    ui::FlushReadableRegions(dst, std::span(&all, 1));
    shapes::DrawRect(dst, phoneSkillsDrawBackdrop, 0, 0, W, H);
    surfaceOn(dst, l.panel, ui::SurfaceRaised, tc, phoneSkillsDrawPanelFace, ui::AccentTop, 4, hub.clock());
    drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), "BACK", cyanC, true, l.back, l.buttonFont, 4,
                           phoneSkillsDrawBackdrop, false, false);
    drawPhoneStageDetailWrappedText(dst, l.titleText, tc, l.title, l.titleFont);
    drawPhoneStageDetailCenteredText(dst, l.crystalText, crystalText, l.crystals, l.labelFont);
    for (int i = 0; i < 4; ++i)
        drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), branchLabels[i], branchColors[i], true,
                               l.branches[size_t(i)], l.labelFont, 4, phoneSkillsDrawBackdrop, i == ps.branch, false);
    drawRows(hub, dst, l);
    surfaceOn(dst, l.detail, ui::SurfaceRecessed, wellAccent, wellFace, ui::AccentLeft, 2, 0);
    // The clip reuses the view member that drawRows() also clips into, so the rows must be
    // finished before this call. A null clip skips the text only.
    if (drovik::Image* v = clipPhoneContent(dst, l.detail, view)) {
        for (const auto& t : l.texts) drawPhoneStageDetailWrappedText(v, t.text, t.heading ? tc : white, t.rect, t.size);
    }
    // The bar shows only when there is something to scroll. Its content height is the visible
    // height plus the scroll range: a list 300 high with listMax 120 passes 420 and 300.
    if (l.listMax > 0)
        ui::DrawScrollbar(dst, l.list.X + l.list.W - 4 * u, l.list.Y, 3 * u, l.list.H, sp.scroll, l.listMax,
                          l.list.H + l.listMax, l.list.H);
    if (l.detailMax > 0)
        ui::DrawScrollbar(dst, l.detail.X + l.detail.W - 4 * u, l.detail.Y, 3 * u, l.detail.H, ps.detailScroll,
                          l.detailMax, l.detail.H + l.detailMax, l.detail.H);
    // The footer covers detail text scrolled under the cost line and buttons.
    const UIRect foot{l.cost.X, l.cost.Y, l.cost.W, l.panel.Y + l.panel.H - l.cost.Y};
    ui::FlushReadableRegion(dst, foot.X, foot.Y, foot.W, foot.H);
    shapes::DrawRect(dst, phoneSkillsDrawBackdrop, foot.X, foot.Y, foot.W, foot.H);
    drawPhoneStageDetailCenteredText(dst, l.costText, crystalText, l.cost, l.labelFont);
    // Yellow means a refund is armed and the next press carries it out. Focus 1 marks this button
    // and focus 2 the mode button.
    drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), l.actionText,
                           ps.refundConfirm.empty() ? actionGreen : confirmYellow, l.actionEnabled, l.action,
                           l.buttonFont, 4, phoneSkillsDrawBackdrop, false, ps.focus == 1);
    // A zero width is how the layout says that the selected skill has no mode button.
    if (l.mode.W > 0)
        drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), l.modeText, cyanC, true, l.mode, l.buttonFont, 4,
                               phoneSkillsDrawBackdrop, false, ps.focus == 2);
}

// Draws the rows of the open branch into a clip of the list, so a row half outside is cut at the
// edge. It needs the tree as well, because a row holds only a node index.
void phoneSkillsPage::drawRows(hubServices& hub, drovik::Image* dst, const phoneSkillsLayout& l) {
    skillsPanelState& sp = panel.state();
    drovik::Image* v = clipPhoneContent(dst, l.list, view);
    if (v == nullptr || !sp.tree) return;
    const double top = l.list.Y, bottom = l.list.Y + l.list.H;
    for (const auto& r : l.rows) {
        // Rows that merely touch an edge are skipped too. With a list from 100 to 300, a row at 60
        // that is 40 high ends at 100 and is left out, while one at 80 is drawn in part.
        if (top >= r.rect.Y + r.rect.H || r.rect.Y >= bottom) continue;
        const int path = sp.tree->Nodes[size_t(r.node)].PathIdx;
        const RGBA c = path >= 0 && path <= 2 ? branchColors[path] : branchColors[3];
        const int state = panel.nodeState(hub, r.node);
        // Selection wins over state: a selected row gets style 2 even when its state is 0, which
        // otherwise gives style 3.
        const int style = r.node == sp.selectedNode ? 2 : state == 0 ? 3 : 0;
        ui::DrawCardAnimated(v, r.rect.X, r.rect.Y, r.rect.W, r.rect.H, c, style, hub.clock());
        drawPhoneStageDetailWrappedText(v, r.titleText, white, r.title, l.bodyFont);
        drawPhoneStageDetailWrappedText(v, r.metaText, state == 3 ? actionGreen : white, r.meta, l.labelFont);
    }
}

}  // namespace hw::stageselect
