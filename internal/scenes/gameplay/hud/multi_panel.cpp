/*
 * Draws the panel for a selection of several towers: a count of each type, three command buttons
 * with their totals, and rings around the towers on the map. One pass over the selection counts
 * types, a second gathers prices, ready ultimates and sell value, and multiUpgradeTotalsFor then
 * sets the prices against the player's currency. The results decide each button's label, colour
 * and enabled state. Nothing is bought or sold here.
 */
#include "internal/scenes/gameplay/hud/multi_panel.hpp"

#include <algorithm>

#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
bool upgradeEligible(const sceneView& s, const Tower& t) {
    // A negative cap means no limit. A cap of 2 lets a level 1 tower upgrade but not a level 2
    // one, and a cap of 0 rules out towers of level 0 and above.
    const int64_t cap = s.modeStates().custom.maxUpgrade;
    return t.Level < 3 && t.CorruptionEffect == corruptionEffect::none && (cap < 0 || t.Level < cap);
}

}  // namespace

// Spends the budget in the order given and passes over a price it cannot meet, so a cheaper one
// later may still fit. Prices 100, 300, -1, 50 with a budget of 200 give 3 eligible for 450 in
// total, and 2 affordable for 150.
multiUpgradeTotals multiUpgradeTotalsFor(std::span<const int64_t> prices, int64_t budget) {
    multiUpgradeTotals r;
    for (int64_t p : prices) {
        if (p < 0) continue;
        ++r.eligible, r.total += p;
        // The commas make this one statement, so all three updates depend on the condition.
        if (budget >= p) budget -= p, ++r.affordable, r.affordableSum += p;
    }
    return r;
}

void gameplayHUD::drawMultiUpgradeUI(drovik::Image* dst, const sceneView& s, const hudInputs& in) {
    const hudMetrics m = currentHUDMetrics();
    const auto l = multiUpgradePanelLayout(m);
    const auto& sel = s.inputView().sel;
    const auto& w = s.world();
    const double time = w.time;
    drawHUDPanel(dst, cyan, 230, l.panelX, l.panelY, l.panelW, l.panelH, time, false);
    // The list is rebuilt on each draw and holds just this panel's box afterwards.
    towerPanelRects.clear();
    towerPanelRects.push_back({l.panelX, l.panelY, l.panelW, l.panelH});

    const UIRect close{l.closeX, l.closeY, l.closeSize, l.closeSize};
    const auto ci = drawHUDButton(dst, red, towerControlSurfaceState(true, false, hovered(in, close), in.leftHeld),
                                  close.X, close.Y, close.W, close.H, time, nullptr, 6, 150);
    ui::DrawUITextCenteredSized(dst, "X", whole(ci.X + ci.W / 2), whole(ci.Y + ci.H / 2), red, 14);
    const int cx = whole(l.panelX + l.panelW / 2);
    ui::DrawUITextCenteredSized(dst, text.frameIntText("", int64_t(sel.towers.size()), " TOWERS SELECTED"), cx,
                                whole(l.panelY + 14), white, 13);

    // Types in the order first seen, each with its count.
    multiTypeCounts.clear();
    for (const auto& ref : sel.towers) {
        const Tower* t = ref.get();
        // A reference may no longer lead to a tower, so every pass over the selection makes this
        // check before using one.
        if (t == nullptr || t->Def == nullptr) continue;
        auto it = std::find_if(multiTypeCounts.begin(), multiTypeCounts.end(),
                               [&](const auto& c) { return c.first == t->Def->ID; });
        if (it != multiTypeCounts.end()) {
            ++it->second;
        } else if (multiTypeCounts.size() < multiTypeCounts.capacity()) {
            multiTypeCounts.emplace_back(t->Def->ID, 1);
        }
    }
    auto& b = text.begin();
    for (size_t i = 0; i < multiTypeCounts.size(); ++i) {
        // The separator is a middle dot in UTF-8 bytes and goes before every entry but the first.
        if (i > 0) b.append(" \xc2\xb7 ");
        appendInt(b, multiTypeCounts[i].second);
        b.append("x ");
        if (const auto* d = data::GetTower(multiTypeCounts[i].first)) b.append(d->Name);
    }
    ui::DrawUITextCenteredSized(dst, text.finish(), cx, whole(l.panelY + 34), white, 10);

    // Totals over the selection, in its order.
    multiPrices.clear();
    int64_t ready = 0, sellValue = 0;
    for (const auto& ref : sel.towers) {
        const Tower* t = ref.get();
        if (t == nullptr || t->Def == nullptr) continue;
        ready += t->UltReady ? 1 : 0;
        sellValue += towerSellValue(w, t);
        // -1 marks a tower that cannot be upgraded; multiUpgradeTotalsFor skips negative prices,
        // so it adds to neither the count nor the sum.
        if (multiPrices.size() < multiPrices.capacity())
            multiPrices.push_back(upgradeEligible(s, *t) ? towerUpgradePrice(s, t) : -1);
    }
    const auto up = multiUpgradeTotalsFor(multiPrices, w.currency);

    const double bx = l.buttonX, bw = l.buttonW, bh = l.buttonH;
    auto command = [&](RGBA accent, bool enabled, bool active, double y, const ui::FrameText& label) {
        const UIRect r{bx, y, bw, bh};
        // A disabled button does not react to the pointer, because hover is tested only when it is
        // enabled.
        const bool hov = enabled && hovered(in, r);
        const auto inner =
            drawHUDButton(dst, accent, towerControlSurfaceState(enabled, active, hov, in.leftHeld), bx, y, bw, bh, time);
        ui::DrawUITextInBox(dst, label, white, inner.X, inner.Y, inner.W, inner.H);
    };
    ui::FrameText upLabel;
    // When the money covers some but not all, the label names that part, such as 2 towers for 150.
    // Otherwise it shows the full total, which on the greyed button is the price the player cannot
    // yet start on.
    if (up.affordable > 0 && up.affordable < up.eligible) {
        auto& u = text.begin();
        u.append("UPGRADE ");
        appendInt(u, up.affordable);
        u.append(" TOWERS: ");
        appendInt(u, up.affordableSum);
        upLabel = text.finish();
    } else {
        upLabel = text.frameIntText("UPGRADE ALL: ", up.total, "");
    }
    command(up.affordable > 0 ? green : darkGrey, up.affordable > 0, false, l.upgradeRowY, upLabel);
    command(ready > 0 ? yellow : darkGrey, ready > 0, false, l.ultimateRowY,
            text.frameIntText("ULTIMATE ALL (", ready, " READY)"));
    // The confirmation lasts less than 3 units of world time: armed at 10, it still counts at 12.9
    // and has lapsed at 13.
    const bool armed = sel.sellAllArmed && time - sel.sellArmedAt < 3;
    command(armed ? amber : red, true, armed, l.sellRowY,
            text.frameIntText(armed ? "CLICK AGAIN: +" : "SELL ALL: +", sellValue, ""));
    if (!m.phone())
        ui::DrawUITextCenteredSized(dst, "[U] Upgrade  [X] Ultimate  [S] Sell", cx, whole(l.sellRowY + bh + 6), white,
                                    9);

    const double q = ui::GlowPulse(time, 5);
    // For a pulse q from 0 to 1 the factor runs from 0.4 to 1, so the ring's alpha moves between
    // 60 and 150.
    const RGBA ring{cyan.R, cyan.G, cyan.B, checkedChannel(150 * (0.7 + (2 * q - 1) * 0.3))};
    for (const auto& ref : sel.towers) {
        const Tower* t = ref.get();
        if (t == nullptr || t->Def == nullptr) continue;
        // The thin outline marks the tower's range, the pulsing one sits 5 outside its body. 64
        // sides make both look round.
        shapes::DrawPolygonOutline(dst, {255, 255, 255, 100}, t->Pos.X, t->Pos.Y, t->Range, 64, 0, 1);
        shapes::DrawPolygonOutline(dst, ring, t->Pos.X, t->Pos.Y, t->Def->Size + 5, 64, 0, 2);
    }
}

}  // namespace hw::gameplay::hud
