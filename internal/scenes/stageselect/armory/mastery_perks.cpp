// MASTERY PERKS, the third section of the UPGRADES tab: one row of perk
// nodes per category, bought and refunded with mastery stars.

#include "internal/scenes/stageselect/armory/mastery_perks.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/mastery.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/armory/evolution.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/upgrades_page.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/toast.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// Node edges and fills, category labels, connector lines and the tooltip all derive from this
// accent, so changing it recolours the whole section together.
constexpr RGBA purple{180, 130, 255, 255};

// Height of one text line at the current UI scale, taking 1.2 times the font size: size 18 gives
// 21.6 at 100 % and 32.4 at 150 %. The row metrics below are built on it, so they grow with the
// text.
double masteryPerksScaled(double size) { return 1.2 * size * ui::UIScalePercent() / 100; }

}  // namespace

// The panel ends gap short of the screen's right edge. The content starts below a 44 high header
// band and a space of 8, and its bottom coincides with the panel's. With margin 100, screenW 1280
// and gap 20 the panel is 1160 wide and the content 1136.
masteryPanelLayout masteryPanelLayoutFor(double margin, double contentTop, double screenW, double gap, double listHeight) {
    masteryPanelLayout l;
    l.panelX = margin, l.panelY = contentTop, l.panelW = screenW - margin - gap, l.panelH = listHeight;
    l.contentX = l.panelX + 12, l.contentY = l.panelY + 44 + 8, l.contentW = l.panelW - 24, l.contentH = l.panelH - 44 - 8;
    return l;
}

// At 100 % the label needs 21.6 + 8 = 29.6, so the floor of 30 applies; at 150 % the text decides,
// with 40.4.
double masteryCategoryHeaderHeight() { return std::max(30.0, masteryPerksScaled(18) + 8); }
// Room for a name line, two description lines and the padding around them. At 100 % that sums to
// 81 and the floor of 90 wins; at 150 % it is 111.
double masteryNodeHeight() { return std::max(90.0, 7 + masteryPerksScaled(18) + 4 + 2 * masteryPerksScaled(16) + 10); }
// Distance from one category's header to the next, 136 at 100 %. Drawing and hit testing both step
// by it.
double masteryCategoryStride() { return masteryNodeHeight() + masteryCategoryHeaderHeight() + 16; }

// Top of category i's nodes, below its header. Unscrolled at 100 % with contentY 152, category 1
// starts at 152 + 136 + 30 = 318.
double masteryCategoryTrackY(int i, const masteryPanelLayout& l, double scroll) {
    return l.contentY - scroll + i * masteryCategoryStride() + masteryCategoryHeaderHeight();
}

// The n nodes share the width with gaps of 8, and the group is centred once the cap of 500 leaves
// space over. In a content width of 1136, three nodes get 373.3 each; two would get 564, are
// capped to 500, and start 64 in from the left. An index outside the row yields a default
// rectangle.
UIRect masteryNodeBounds(int i, int j, int n, const masteryPanelLayout& l, double scroll) {
    if (n <= 0 || j < 0 || j >= n) return {};
    const double w = std::min(500.0, (l.contentW - 8.0 * (n - 1)) / n);
    const double x = l.contentX + (l.contentW - (n * w + 8.0 * (n - 1))) / 2 + j * (w + 8);
    return {x, masteryCategoryTrackY(i, l, scroll), w, masteryNodeHeight()};
}

// The description starts below the taller of the name and the cost, because the name may have been
// shrunk to fit. Sizes 18 and 17 at 100 % give 7 + 21.6 + 4 = 32.6; sizes that are not positive
// count as 0, leaving the floor of 30.
double masteryDescriptionY(double nameSize, double costSize) {
    const double p = ui::UIScalePercent() / 100.0;
    const double a = nameSize > 0 ? nameSize * p : 0, b = costSize > 0 ? costSize * p : 0;
    return std::max(30.0, 7 + 1.2 * std::max(a, b) + 4);
}

// Unlocked takes precedence over canUnlock. Only a perk that can be bought pulses, its fill alpha
// running from 150 to 185; the clamp keeps the cast to uint8_t within that range.
masteryNodeColors masteryNodeColorsFor(bool unlocked, bool canUnlock, double pulse) {
    if (unlocked) return {divided(purple, 5, 220), purple, white};
    if (canUnlock)
        return {divided(purple, 7, uint8_t(150 + 35 * std::clamp(pulse, 0.0, 1.0))), purple, white};
    return {{15, 25, 40, 225}, {40, 60, 90, 170}, white};
}

void masteryPerkCostLabel(const data::MasteryPerkDef* perk, std::string& buf) {
    buf.clear();
    if (perk != nullptr) AppendSprintf(buf, "%d ★", perk->Cost);
}

// The cases are tested in order, so the prerequisite is looked up only for a perk that is neither
// owned nor available. An id that finds no perk falls through to the line about earning stars.
void masteryPerkTooltipFooter(const data::MasteryPerkDef* perk, bool unlocked, bool canUnlock, std::string& buf) {
    buf.clear();
    if (perk == nullptr) return;
    if (unlocked) {
        buf = "SELECT TO REFUND";
    } else if (canUnlock) {
        AppendSprintf(buf, "UNLOCK FOR %d MASTERY STARS", perk->Cost);
    } else if (const auto* pre = perk->Prerequisite.empty() ? nullptr : data::GetMasteryPerk(perk->Prerequisite)) {
        buf = "REQUIRES " + pre->Name;
    } else {
        buf = "EARN MASTERY STARS TO UNLOCK";
    }
}

// The current state picks the direction: an unlocked perk is only ever refunded, any other only
// bought. A refusal by the store at either step comes back as 0, so callers can treat it as no
// change.
int toggleMasteryPerkStore(masteryPerkStore* store, const data::MasteryPerkDef* perk) {
    if (store == nullptr || perk == nullptr) return 0;
    if (store->IsMasteryPerkUnlocked(perk->ID)) return store->RefundMasteryPerk(perk->ID) ? 2 : 0;
    return store->CanUnlockMasteryPerk(perk->ID) && store->UnlockMasteryPerk(perk->ID) ? 1 : 0;
}

// The cast yields null both when there is no save and when the save does not implement the store,
// so callers need just one null check.
masteryPerkStore* upgradesPage::masteryStore(hubServices& hub) {
    return dynamic_cast<masteryPerkStore*>(hub.save());
}

// Drawing and tapping both take their geometry from here, which keeps the hit areas on the drawn
// nodes. The width follows from the screen, not from the content panel's own width.
masteryPanelLayout upgradesPage::masteryLayout(hubServices& hub) {
    const UIRect panel = hub.contentPanel();
    return masteryPanelLayoutFor(panel.X, panel.Y, screenW(), isTablet() ? 16 : 20, panel.H);
}

// Refunding may leave equipped evolutions without room: the evolution view
// opens to say so, and the perk stays.
bool upgradesPage::evolutionCapacityAllowsRefund(hubServices& hub, std::string_view perk) {
    // A save without this interface sets no limit on refunds.
    auto* checker = dynamic_cast<masteryRefundChecker*>(hub.save());
    if (checker == nullptr) return true;
    const auto r = checker->MasteryRefundEvolutionStatus(perk);
    if (r.OK) return true;
    hub.openEvolutionNotice(r.Reason + " Review your equipped evolutions, or go Back to keep this mastery perk.");
    return false;
}

int upgradesPage::toggleMasteryPerk(hubServices& hub, const data::MasteryPerkDef* perk) {
    auto* store = masteryStore(hub);
    if (perk == nullptr || store == nullptr) return 0;
    // This must come before the toggle, since afterwards the perk would already be refunded.
    // Purchases skip the check.
    if (store->IsMasteryPerkUnlocked(perk->ID) && !evolutionCapacityAllowsRefund(hub, perk->ID)) return 0;
    const int r = toggleMasteryPerkStore(store, perk);
    if (r == 1) {
        hub.playSound(SoundConfirm);
        hub.masteryPerkBought(perk->ID);
    } else if (r == 2) {
        hub.playSound(SoundCancel);
    }
    return r;
}

void upgradesPage::masteryPerkTapAt(hubServices& hub, double x, double y) {
    if (hub.save() == nullptr) return;
    const auto l = masteryLayout(hub);
    // Nodes scrolled partly under the header must not react there, so a tap has to land inside the
    // viewport first.
    if (!(y >= l.contentY && y < l.contentY + l.contentH)) return;
    for (int i = 0; i < int(masteryCategories.size()); ++i) {
        const auto& perks = data::GetMasteryPerksByCategory(masteryCategories[size_t(i)]);
        const int n = int(perks.size());
        for (int j = 0; j < n; ++j) {
            const UIRect r = masteryNodeBounds(i, j, n, l, tab.scrollOffset);
            if (r.Bottom() <= l.contentY || r.Y >= l.contentY + l.contentH) continue;
            if (x >= r.X && x < r.Right() && y >= r.Y && y < r.Bottom()) {
                toggleMasteryPerk(hub, perks[size_t(j)]);
                return;
            }
        }
    }
}

upgradesPage::masteryNodeResult upgradesPage::drawMasteryPerkNode(drovik::Image* dst, hubServices& hub,
                                                                  const data::MasteryPerkDef* perk, bool focused,
                                                                  const UIRect& r, const masteryPanelLayout& l) {
    auto& upg = tab;
    auto* store = masteryStore(hub);
    if (store == nullptr || perk == nullptr || r.Bottom() <= l.contentY || r.Y >= l.contentY + l.contentH) return {};
    masteryNodeResult res;
    res.unlocked = store->IsMasteryPerkUnlocked(perk->ID);
    res.canUnlock = store->CanUnlockMasteryPerk(perk->ID);
    const double top = l.contentY, bottom = l.contentY + l.contentH;
    res.hovered = controlHovered(hub, r.X, r.Y, r.W, r.H, top, bottom);
    const bool pressed = controlPressed(hub, res.hovered, r.X, r.Y, r.W, r.H, top, bottom);
    const double time = hub.clock();
    // The first match wins: pressed hides focus, focus hides hover, and the unlock states show
    // only on a node nobody is interacting with.
    const uint8_t state = pressed           ? ui::StatePressed
                          : focused         ? ui::StateFocused
                          : res.hovered     ? ui::StateHover
                          : res.unlocked    ? ui::StateSelected
                          : res.canUnlock   ? ui::StateIdle
                                            : ui::StateLocked;
    // The sine is mapped from -1..1 to 0..1, giving a pulse of about 2.1 seconds.
    const auto c = masteryNodeColorsFor(res.unlocked, res.canUnlock, std::sin(3 * time) * 0.5 + 0.5);
    const auto in = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, {c.accent, c.fill, ui::SurfaceRaised, state, ui::AccentNone, 0, time});
    if (res.unlocked) {
        upg.textBuf = "UNLOCKED";
    } else {
        masteryPerkCostLabel(perk, upg.textBuf);
    }
    // The right-hand label is measured first because the name gets what remains. With an inner
    // width of 360 and a label of 60, the name has 270, leaving 10 at each side and 10 between; it
    // never gets less than 24.
    const double lw = ui::MeasureText(upg.textBuf, 17).first;
    // A locked node's accent is a dim blue, so its cost is written in white to stay readable.
    const RGBA lc = !res.unlocked && !res.canUnlock ? white : c.accent;
    ui::DrawUITextSized(dst, upg.textBuf, int(in.X + in.W - 10 - lw), int(in.Y + 7), 17, lc);
    const double d = std::max(24.0, in.W - 30 - lw);
    // The name shrinks from 18 to no less than 9 before it is truncated.
    const double ns = ui::FitUIFontSize(perk->Name, d, 18, 9);
    ui::DrawUITextSized(dst, ui::TruncateUIText(perk->Name, d, ns), int(in.X + 10), int(in.Y + 7), ns, c.text);
    const double dy = masteryDescriptionY(ns, 17), k = in.H - 10 - dy;
    if (k > 0) {
        const double w = in.W - 20;
        const double ds = ui::FitWrappedUIFontSize(perk->Description, w, k, 16, 8);
        ui::DrawUITextWrappedMaxLines(dst, perk->Description, res.unlocked ? RGBA{180, 180, 200, 180} : white, 2, in.X + 10,
                                      in.Y + dy, w, ds);
    }
    return res;
}

void upgradesPage::drawMasteryPerks(drovik::Image* dst, hubServices& hub) {
    const auto& upg = tab;
    auto* store = masteryStore(hub);
    if (store == nullptr) return;
    const double time = hub.clock();
    const int64_t total = store->GetTotalMasteryStars(), available = store->GetAvailableMasteryStars(),
                  spent = store->GetSpentMasteryStars();
    const auto l = masteryLayout(hub);
    drawHeader(dst, hub, "MASTERY PERKS", spent, total, available, spent > 0, l.panelX, l.panelY, l.panelW, purple,
                      available > 0 ? purple : white);
    const UIRect well{l.panelX, l.contentY, l.panelW, l.contentH};
    ui::DrawSurface(dst, well.X, well.Y, well.W, well.H,
                    {rgb(purple, 105), {10, 15, 25, 150}, ui::SurfaceRecessed, ui::StateIdle, ui::AccentNone, 3, time});
    drovik::Image* view = upgradeViewportTarget(dst, well);
    const double limit = scrollLimit(hub);
    ui::DrawScrollbar(dst, l.panelX + l.panelW + 4, l.contentY, 6, l.contentH, upg.scrollOffset, limit, l.contentH + limit,
                      l.contentH);
    const bool focusShown = focusVisible(hub);
    const double hh = masteryCategoryHeaderHeight(), nh = masteryNodeHeight(), stride = masteryCategoryStride();
    // Remembers the node whose tooltip is due. If one node is focused and another hovered, the
    // later in drawing order wins.
    struct {
        const data::MasteryPerkDef* perk = nullptr;
        UIRect r;
        bool unlocked = false, canUnlock = false;
    } tip;
    for (int i = 0; i < int(masteryCategories.size()); ++i) {
        const double c = l.contentY - upg.scrollOffset + i * stride;
        // Skips categories whose header and nodes both lie outside the viewport.
        if (!(c + hh + nh > l.contentY && c < l.contentY + l.contentH)) continue;
        const auto label = data::GetMasteryCategoryName(masteryCategories[size_t(i)]);
        ui::DrawUITextSized(view, label, int(l.contentX + 4), int(c + (hh - masteryPerksScaled(18)) / 2), 18, purple);
        const double lx = l.contentX + 8 + ui::MeasureText(label, 18).first;
        shapes::DrawLine(view, rgb(purple, 55), lx, c + hh / 2, l.contentX + l.contentW, c + hh / 2, 1);
        const auto& perks = data::GetMasteryPerksByCategory(masteryCategories[size_t(i)]);
        const int n = int(perks.size());
        for (int j = 0; j < n; ++j) {
            const auto* perk = perks[size_t(j)];
            const UIRect r = masteryNodeBounds(i, j, n, l, upg.scrollOffset);
            // The link crosses the gap from the left neighbour and is brighter once that neighbour
            // is unlocked.
            if (j > 0 && !perk->Prerequisite.empty()) {
                const UIRect p = masteryNodeBounds(i, j - 1, n, l, upg.scrollOffset);
                const bool prev = store->IsMasteryPerkUnlocked(perks[size_t(j - 1)]->ID);
                shapes::DrawLine(view, rgb(purple, prev ? 150 : 60), p.Right(), r.Y + r.H / 2, r.X, r.Y + r.H / 2, 2);
            }
            const bool focused = focusShown && upg.focusCat == i && upg.focusNode == j;
            const auto res = drawMasteryPerkNode(view, hub, perk, focused, r, l);
            // A focused node may be scrolled out of view, where its draw call returns an empty
            // result; the bounds test keeps it from raising a tooltip.
            if ((focused || res.hovered) && r.Bottom() > l.contentY && r.Y < l.contentY + l.contentH)
                tip = {perk, r, res.unlocked, res.canUnlock};
        }
    }
    // Drawn after all rows, and on dst instead of view, so that no later node covers it.
    if (tip.perk != nullptr) {
        std::string footer;
        masteryPerkTooltipFooter(tip.perk, tip.unlocked, tip.canUnlock, footer);
        ui::TooltipContent tc{tip.perk->Name, tip.perk->Description, footer, purple, std::min(360.0, 0.45 * l.contentW), 17};
        ui::DrawTooltipWithin(dst, hub.pointerClaims(), tip.r.X + tip.r.W / 2, tip.r.Y, l.contentX, l.contentY,
                              l.contentW, l.contentH, tc);
    }
}

}  // namespace hw::stageselect
