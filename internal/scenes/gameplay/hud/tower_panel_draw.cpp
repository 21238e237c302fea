#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/world/combat_rules.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/phone_sheet_draw.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;

// The selected cell's spin: a quick eased turn at the start of each 3-second
// beat, then a slow drift, continuous across beats.
double selectedSpin(double towerTime) {
    const double k = std::floor(towerTime / 3), u = std::fmod(towerTime, 3);
    return k * (0.45 + (8.0 / 3) * (1 - std::exp(-9.0))) + (8.0 / 3) * (1 - std::exp(-3 * u)) + 0.15 * u;
}

// Hotkey labels and the pointer on touch screens: with a pad cursor or
// keyboard hints; always on the desktop.
bool keyHintsShown(const sceneView& s, const hudInputs& in) {
    const auto c = game::Layout().screenClass;
    return c == game::ScreenClassDesktop || in.padCursor || s.presentation().pause.keyboardHints;
}

}  // namespace

void gameplayHUD::prepareEncounter() {
    const size_t n = data::TowerDefs().size() + 5;
    for (auto* v : {&towerSidebarIDs, &towerSidebarCosts, &towerSidebarStats}) {
        v->clear();
        v->reserve(n);
    }
    towerSidebarDirty = true;
    for (auto* m : {&towerSidebarCostByID, &towerSidebarStatByID}) {
        m->clear();
        m->reserve(n);
    }
    preview.prepare(data::EnemyDefs().size());
    threats.prepare(data::EnemyDefs().size());
    multiTypeCounts.clear(), multiPrices.clear();
    multiTypeCounts.reserve(data::TowerDefs().size() + 5);
    multiPrices.reserve(4096);  // beyond any encounter's towers
    panelScroll = 0;
    hoveredPanelIndex = -1;
    text.reserve(4096);
    // The chip and tooltip texts come from the content tables once; an
    // encounter's tooltip never outlives it.
    if (!infoText.built) {
        infoText.synergy = buildTowerInfoSynergyTextCache();
        infoText.perks = buildTowerInfoPerkCopyCache();
        infoText.built = true;
    }
    towerInfoTip.clear();
    ensureUpgradePanelBuf();
}

void gameplayHUD::releaseEncounter() {
    for (auto* v : {&towerSidebarIDs, &towerSidebarCosts, &towerSidebarStats}) v->clear();
    towerSidebarCostByID.clear(), towerSidebarStatByID.clear();
    towerSidebarDirty = true;
    preview.prepare(data::EnemyDefs().size());
    threats.prepare(data::EnemyDefs().size());
    multiTypeCounts.clear(), multiPrices.clear();
    (void)text.begin();  // the byte buffer emptied, its room kept
    towerInfoTip.clear();
}

void gameplayHUD::ensureUpgradePanelBuf() {
    const double k = shapes::LayoutScale() > 0 ? shapes::LayoutScale() : 1;
    const int w = int(600 * k), h = int(900 * k);
    if (upgradePanelBuf) {
        if (const auto [bw, bh] = upgradePanelBuf->Size(); bw >= w && bh >= h) return;
        upgradePanelBuf->Deallocate();
    }
    upgradePanelBuf = drovik::NewImage(w, h);
}

void gameplayHUD::formatTowerSidebarLabels(const sceneView& s, const std::string& id, const data::TowerDef& def,
                                           std::string& cost, std::string& stat) {
    cost.clear(), stat.clear();
    cost.push_back('$');
    appendInt(cost, s.modifiedTowerCost(&def));
    // The skills and mode placement gives the type: a roguelike fight's
    // from its run, every other encounter's from the profile.
    double dmg = 1, rate = 1;
    const auto& run = s.world().towerSide.runLoadouts;
    const auto& loadouts = s.world().towerSide.towerLoadouts;
    if (s.world().gameMode == ModeRoguelike && run.inForce) {
        if (auto it = run.skills.find(id); it != run.skills.end() && !it->second.empty()) {
            const auto m = run.modes.find(id);
            const auto [d, r, f] = calculateSkillBonuses(
                it->second, m != run.modes.end() ? TowerModeString(ParseTowerMode(m->second).first) : "");
            dmg = d, rate = f;
            (void)r;
        }
    } else if (auto it = loadouts.find(id);
               s.world().gameMode != ModeVersus && it != loadouts.end() && !it->second.skills.empty()) {
        const auto [d, r, f] =
            calculateSkillBonuses(it->second.skills, TowerModeString(TowerMode(it->second.activeMode)));
        dmg = d, rate = f;
        (void)r;
    }
    appendTowerStatLine(stat, id, def, dmg, rate);
}

void gameplayHUD::syncTowerSidebarCache(const sceneView& s, std::span<const std::string> roster) {
    // Every tower's labels are made once under its id. A roguelike fight
    // keeps its first, so a rebuild during a surge keeps the price the fight
    // began with. Elsewhere a price changes only with its rule (a seat's
    // stars replacing the profile's), and the scene's request for new labels
    // follows it.
    const bool entryLabels = s.world().gameMode == ModeRoguelike;
    if (towerSidebarCostByID.empty()) {
        towerSidebarStatByID.clear();
        for (const auto& [id, def] : data::TowerDefs()) {
            if (def == nullptr) continue;
            const std::string key(id);
            formatTowerSidebarLabels(s, key, *def, towerSidebarCostByID[key], towerSidebarStatByID[key]);
        }
    }
    const uint64_t revision = s.presentation().uiAnim.towerSidebarRevision;
    if (!towerSidebarDirty && revision == seenSidebarRevision &&
        std::equal(roster.begin(), roster.end(), towerSidebarIDs.begin(), towerSidebarIDs.end()))
        return;
    towerSidebarDirty = false;
    seenSidebarRevision = revision;
    panelScroll = 0;
    towerSidebarIDs.resize(roster.size());
    towerSidebarCosts.resize(roster.size());
    towerSidebarStats.resize(roster.size());
    for (size_t i = 0; i < roster.size(); ++i) {
        towerSidebarIDs[i] = roster[i];
        towerSidebarCosts[i].clear();
        towerSidebarStats[i].clear();
        const auto cost = towerSidebarCostByID.find(roster[i]);
        const auto stat = towerSidebarStatByID.find(roster[i]);
        if (entryLabels && cost != towerSidebarCostByID.end() && stat != towerSidebarStatByID.end()) {
            towerSidebarCosts[i] = cost->second;
            towerSidebarStats[i] = stat->second;
            continue;
        }
        if (const auto* def = data::GetTower(roster[i])) {
            formatTowerSidebarLabels(s, roster[i], *def, towerSidebarCosts[i], towerSidebarStats[i]);
            if (cost != towerSidebarCostByID.end() && stat != towerSidebarStatByID.end())
                cost->second = towerSidebarCosts[i], stat->second = towerSidebarStats[i];
        }
    }
}

void gameplayHUD::drawTowerGridCell(drovik::Image* dst, const sceneView& s, const hudInputs& in, int64_t index,
                                    bool heroCell, const UIRect& r) {
    const auto& roster = s.inputView().sel.cachedUnlocked;
    const auto& id = roster[size_t(index)];
    const auto* def = data::GetTower(id);
    if (def == nullptr) return;
    const bool selected = id == s.inputView().sel.tower;
    const int64_t price = s.modifiedTowerCost(def);
    const bool affordable = s.world().currency >= price;
    const bool hov = hovered(in, r);
    const auto c = def->Color;
    ui::SurfaceStyle st;
    st.Accent = rgba(c, selected ? 255 : affordable ? 140 : 60);
    st.Fill = {uint8_t(c.R / 6), uint8_t(c.G / 6), uint8_t(c.B / 6), uint8_t(selected ? 180 : 70)};
    st.Elevation = ui::SurfaceRaised;
    st.State = towerControlSurfaceState(true, selected, hov, in.leftHeld);
    st.AccentSide = ui::AccentBottom;
    st.Depth = 4;
    st.Time = s.world().time;
    auto inner = ui::DrawSurface(dst, r.X + 2, r.Y + 2, std::max(0.0, r.W - 4), std::max(0.0, r.H - 4), st);
    drawTowerSelectionOutline(dst, rgba(c, 255), selected, in.photosensitive, inner.X, inner.Y, inner.W, inner.H, 2,
                              s.world().time);

    const double t = in.photosensitive ? 0 : s.world().time;
    double size = heroCell ? 28 : 22;
    if (selected) size += 3 + 2 * (2 * ui::GlowPulse(s.world().time, 3) - 1);
    double rot = 0.3 * t + double(index);
    if (selected && !in.photosensitive) rot = selectedSpin(s.inputView().sel.towerTime);
    const RGBA icon = affordable ? rgba(c, 255) : grey;
    // The price below grows upward with the text scale: the icon rises with
    // it as far as the cell holds the icon (the hero's short cell does not).
    // It rises no higher than keeps its turning reach clear of the hotkey
    // label in the corner, which grows with the scale too.
    const double grow = ui::TextGrowth(15);
    const double iy0 = inner.Y + inner.H / 2 - 8;
    const double ix = inner.X + inner.W / 2;
    const double reach = heroCell ? std::max(shapes::HeroWireframeHalfWidth(120), 28 + 5.0) : 22 + 5.0;
    const std::string_view key =
        keyHintsShown(s, in) ? towerHotkeyLabelForIndex(roster, size_t(index)) : std::string_view();
    const double keyX = whole(inner.X) + 4, keyY = whole(inner.Y) + 3;
    const auto [keyW, keyH] = key.empty() ? std::pair<double, double>{} : ui::MeasureText(key, 14);
    double ceiling = inner.Y + size;
    if (!key.empty()) {
        const double dx = std::max(0.0, ix - (keyX + keyW));
        if (dx < reach) ceiling = std::max(ceiling, keyY + ui::TextHeight(14) + std::sqrt(reach * reach - dx * dx));
    }
    const double iy = iy0 - std::clamp(iy0 - ceiling, 0.0, grow);
    drawTowerBuildIcon(dst, *def, icon, ix, iy, t, 120, size, rot);
    // The hotkey: always on the desktop; on touch screens only for a pad cursor or keyboard hints.
    if (!key.empty()) {
        // Where the icon rose toward the label, a dark ground under the label
        // keeps a turning icon's stroke out of its letters.
        if (iy < iy0)
            shapes::DrawRect(dst, {uint8_t(c.R / 8), uint8_t(c.G / 8), uint8_t(c.B / 8), 220}, keyX - 2, keyY - 1,
                             keyW + 4, keyH + 2);
        ui::drawUITextTwinned(dst, key, {255, 255, 255, 180}, keyX, keyY, 14);
    }

    const auto& cost = towerSidebarCosts[size_t(index)];
    const double cw = ui::MeasureText(cost, 15).first;
    const double costY = whole(inner.Y + inner.H) - whole(ui::UIScalePercent() * 15.0 / 100 * 1.2) - 3;
    // Where the icon could not rise by the price's growth, the price stands
    // beside it, centred on it, if the cell is wide enough: clear of the
    // widest the icon reaches (a hero's wireframe, or the shape at its
    // fullest breath), so it keeps its place while the icon breathes.
    const double px = ix + reach + 12;
    if (grow > 0 && iy > iy0 - grow && px + cw <= inner.X + inner.W - 4) {
        ui::drawUITextTwinned(dst, cost, affordable ? green : red, whole(px), whole(iy - ui::TextHeight(15) / 2), 15);
        return;
    }
    ui::drawUITextTwinned(dst, cost, affordable ? green : red, whole(inner.X + (inner.W - cw) / 2), costY, 15);
}

void gameplayHUD::drawTowerPanel(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m) {
    const auto& roster = s.inputView().sel.cachedUnlocked;
    hoveredPanelIndex = -1;
    if (roster.empty()) return;
    const auto g = currentTowerGridLayout(m, roster);
    panelScroll = clampTowerPanelScroll(g, panelScroll);
    drawHUDPanel(dst, cyan, 224, g.panel.X, g.panel.Y, g.panel.W, g.panel.H, s.world().time, false);
    const double tw = ui::MeasureText("TOWERS", 18).first;
    ui::drawUITextTwinned(dst, "TOWERS", cyan, whole(g.panel.X + (g.panel.W - tw) / 2), whole(g.panel.Y) + 8, 18);
    syncTowerSidebarCache(s, roster);

    // The clip is in the image's pixels: the layout's units scaled.
    if (drovik::Image* clip = g.clip.W > 0 && g.clip.H > 0 ? phoneControlClip(dst, clipView, g.clip) : nullptr) {
        for (int64_t i = 0; i < int64_t(roster.size()); ++i) {
            auto c = g.cell(i, panelScroll);
            if (!c || c->Y + c->H <= g.clip.Y || c->Y >= g.clip.Y + g.clip.H) continue;
            drawTowerGridCell(clip, s, in, i, i == g.heroIndex, uiRect(*c));
        }
        clipView.Reset();
        if (g.contentH - g.clip.H > 0)
            ui::DrawScrollbar(dst, g.panel.X + g.panel.W - 4, g.clip.Y, 3, g.clip.H, panelScroll, g.maxScroll(),
                              g.contentH, g.clip.H);
    }
    // On the tablet the pointer counts only for a pad cursor or keyboard hints,
    // and a still touch held 0.4 s on the panel counts as one.
    double px = in.cursorX, py = in.cursorY;
    bool pointer = !m.tablet() || keyHintsShown(s, in);
    if (const auto& touch = s.inputView().sel.panelTouch;
        m.tablet() && touch.touchActive && !touch.dragging && touch.holdTimer >= 0.4) {
        px = touch.pressX, py = touch.dragStartY, pointer = true;
    }
    if (auto hit = pointer ? g.towerAt(px, py, panelScroll) : towerGridLayout::hit{}; hit.index >= 0) {
        hoveredPanelIndex = hit.index;
        hoveredPanelY = hit.cell.Y;
    }
    drawTowerHoverTooltip(dst, s, m, g);
}

void gameplayHUD::drawTowerHoverTooltip(drovik::Image* dst, const sceneView& s, const hudMetrics& m,
                                        const towerGridLayout& g) {
    if (m.phone() || hoveredPanelIndex < 0 || hoveredPanelIndex >= int64_t(towerSidebarCosts.size())) return;
    const auto& id = s.inputView().sel.cachedUnlocked[size_t(hoveredPanelIndex)];
    const auto* def = data::GetTower(id);
    if (def == nullptr) return;
    const size_t i = size_t(hoveredPanelIndex);
    const double l20 = lineHeight(20), l18 = lineHeight(18);
    auto& b = text.begin();
    b.append("Cost: ");
    b.append(towerSidebarCosts[i]);
    const auto priceLine = text.finish();
    const double x = g.panel.X + g.panel.W + 8;
    const double width = std::max(180.0, std::min(320.0, m.screenW - m.insetRight - x - 10));
    const double d = def->Description.empty() ? 0 : ui::getWrappedTextLayout(def->Description, width - 24, 18).totalHeight;
    const double height = 12 + l20 + 2 * l18 + d + 12;
    const double footer = m.tablet() ? std::max(m.footerHeight, m.minTouchTarget) : m.footerHeight;
    const double limit = m.screenH - m.insetBottom - footer - 10;
    double y = hoveredPanelY;
    if (y + height > limit) y = limit - height;
    const ui::ReadableRect flush{x - 5, y - 5, width + 15, height + 15};
    ui::FlushReadableRegions(dst, {&flush, 1});
    ui::SurfaceStyle st;
    st.Accent = rgba(def->Color, 255);
    st.Fill = {10, 15, 25, 230};
    st.Elevation = ui::SurfaceFloating;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Time = s.world().time;
    ui::DrawSurface(dst, x, y, width, height, st);
    const int tx = whole(x + 12);
    const double ty = y + 12;
    ui::drawUITextTwinned(dst, def->Name, rgba(def->Color, 255), tx, whole(ty), 20);
    const bool affordable = s.world().currency >= s.modifiedTowerCost(def);
    ui::drawUITextTwinned(dst, priceLine, affordable ? green : red, tx, whole(ty + l20), 18);
    ui::drawUITextTwinned(dst, towerSidebarStats[i], white, tx, whole(ty + l20 + l18), 18);
    if (!def->Description.empty())
        ui::DrawUITextWrapped(dst, def->Description, white, x + 12, ty + l20 + 2 * l18, width - 24, 18);
}

}  // namespace hw::gameplay::hud
