#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "internal/data/levels.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {
namespace {

struct sidebarItem {
    TabGroup Group;
    const char* Label;
    RGBA Color;
};
constexpr sidebarItem topItems[] = {
    {GroupPlay, "PLAY", {0, 255, 255, 255}},
    {GroupArsenal, "ARMORY", {255, 0, 255, 255}},
    {GroupCodex, "CODEX", {0, 255, 100, 255}},
    {GroupMusic, "MUSIC", {180, 100, 255, 255}},
    {GroupExperimental, "EXPERIMENTAL", {255, 50, 200, 255}},
};
constexpr sidebarItem bottomItems[] = {
    {GroupOptions, "OPTIONS", {255, 80, 80, 255}},
    {GroupCredits, "CREDITS", {255, 100, 200, 255}},
};

double rowHeight() { return isTablet() ? std::max(44.0, minTouch()) : 44; }

}  // namespace

// The CREDITS row and group open once the last level that has a layout is
// completed.
bool creditsUnlocked(SaveManager* m) { return m != nullptr && m->IsLevelCompleted(data::TotalLevels()); }

double sidebarBaseWidth() {
    double w = isTablet() ? 140 : 188;
    for (const auto& i : topItems) w = std::max(w, ui::MeasureText(i.Label, 18).first + 38 + 14);
    for (const auto& i : bottomItems) w = std::max(w, ui::MeasureText(i.Label, 18).first + 38 + 14);
    return w;
}

double Scene::getSidebarW() const { return sidebarBaseWidth() + double(game::Layout().SafeInsetLeft); }

double Scene::sidebarCenteredOffsetY() const {
    auto& l = game::Layout();
    double h = rowHeight();
    int n = 5 + (creditsUnlocked(saveManager) ? 2 : 1);
    double rows = (h + 4) * n - 4 + 12;
    double back = std::max(60.0, 40 + h);
    double top = double(l.SafeInsetTop);
    return top + std::max(0.0, ((screenH() - double(l.SafeInsetBottom)) - top - back - rows) / 2);
}

// Rows 0 to 4 are the top list, 5 and 6 the bottom one below its gap.
double Scene::sidebarRowY(int row) const { return sidebarCenteredOffsetY() + (rowHeight() + 4) * row + (row >= 5 ? 12 : 0); }

UIRect Scene::sidebarGroupRow(TabGroup g) const {
    double x = double(game::Layout().SafeInsetLeft);
    for (int i = 0; i < 5; ++i) {
        if (topItems[i].Group == g) return {x, sidebarRowY(i), getSidebarW() - x, rowHeight()};
    }
    for (int k = 0; k < 2; ++k) {
        if (bottomItems[k].Group == g) return {x, sidebarRowY(5 + k), getSidebarW() - x, rowHeight()};
    }
    return {};
}

double Scene::desktopContentMargin() const {
    if (stageSelectUsesPhoneLayout()) return double(game::Layout().SafeInsetLeft) + 20;
    return getSidebarW() + 12;
}

Scene::twoPane Scene::computeDesktopTwoPaneLayout(double w) const {
    twoPane t;
    t.margin = desktopContentMargin();
    t.gap = isTablet() ? 16 : 20;
    double h = getLevelListHeight();
    t.list = {t.margin, listTop, w, h};
    double px = t.margin + w + t.gap;
    t.preview = {px, listTop, std::max(0.0, screenW() - px - (t.gap + double(game::Layout().SafeInsetRight))), h};
    return t;
}

bool Scene::needsBackButton() const {
    switch (activeGroup()) {
    case GroupPlay: return !playGridMode;
    case GroupArsenal: return !armoryGridMode || (activeTab == TabUpgrades && !upgradeGridMode);
    case GroupCodex: return !codexGridMode || (activeTab == TabGlossary && !glossaryGridMode);
    case GroupExperimental: return !experimentalGridMode;
    case GroupOptions: return !optionsGridMode;
    default: return false;
    }
}

void Scene::triggerBackButton() {
    switch (activeGroup()) {
    case GroupPlay: playGridDrillOut(); break;
    case GroupArsenal:
        if (activeTab == TabUpgrades && !upgradeGridMode) {
            armDrill([this] { upgradeGridMode = true, upgradeGridHover = -1, tabFadeAlpha = 0; });
        } else {
            armoryGridDrillOut();
        }
        break;
    case GroupCodex:
        if (activeTab == TabGlossary && !glossaryGridMode) {
            armDrill([this] { glossaryGridMode = true, glossaryGridHover = -1, tabFadeAlpha = 0; });
        } else {
            codexGridDrillOut();
        }
        break;
    case GroupExperimental: experimentalGridDrillOut(); break;
    case GroupOptions:
        playSound(SoundCancel);
        armDrill([this] { optionsGridMode = true, optionsGridHover = -1, tabFadeAlpha = 0; });
        break;
    default: break;
    }
}

bool Scene::handleSidebarClick(double x, double y) {
    if (stageSelectUsesPhoneLayout()) return false;
    double w = getSidebarW();
    if (x < double(game::Layout().SafeInsetLeft) || x > w) return false;
    double h = rowHeight();
    for (int i = 0; i < 5; ++i) {
        double ry = sidebarRowY(i);
        if (y >= ry && y <= ry + h) {
            activateSidebarGroup(topItems[i].Group);
            return true;
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (bottomItems[k].Group == GroupCredits && !creditsUnlocked(saveManager)) continue;
        double ry = sidebarRowY(5 + k);
        if (y >= ry && y <= ry + h) {
            activateSidebarGroup(bottomItems[k].Group);
            return true;
        }
    }
    if (needsBackButton()) {
        auto& l = game::Layout();
        double by = screenH() - double(l.SafeInsetBottom) - std::max(100.0, 30 + h);
        if (y >= by && y <= by + h && x >= 14 + double(l.SafeInsetLeft) && x <= w - 14) triggerBackButton();
    }
    return true;
}

void Scene::activateSidebarGroup(TabGroup g) {
    if (g == GroupMusic || g == GroupCredits) {
        const auto& e = tabGroups()[size_t(g)].entries.front();
        activateSubTabInternal(e.tab, e.sub, e.label, false);
        return;
    }
    if (activeGroup() == g) {
        if (topLevelGridVisible()) return;
        switch (g) {
        case GroupPlay: playGridDrillOut(); break;
        case GroupExperimental: experimentalGridDrillOut(); break;
        case GroupArsenal: armoryGridDrillOut(); break;
        default:
            playSound(SoundCancel);
            armDrill([this, g] {
                if (g == GroupCodex) codexGridMode = true, codexGridHover = -1;
                if (g == GroupOptions) optionsGridMode = true, optionsGridHover = -1;
                tabFadeAlpha = 0;
            });
            break;
        }
        return;
    }
    const auto& e = tabGroups()[size_t(g)].entries.front();
    activateSubTabInternal(e.tab, e.sub, e.label, false);
    switch (g) {
    case GroupPlay: playGridMode = true; break;
    case GroupArsenal: armoryGridMode = true; break;
    case GroupCodex: codexGridMode = true; break;
    case GroupExperimental: experimentalGridMode = true; break;
    case GroupOptions: optionsGridMode = true; break;
    default: break;
    }
}

void Scene::drawSidebar(drovik::Image* dst) {
    auto& l = game::Layout();
    double w = getSidebarW(), h = rowHeight(), y0 = sidebarCenteredOffsetY();
    ui::SurfaceStyle panel;
    panel.Accent = {40, 60, 90, 200};
    panel.Fill = {8, 12, 20, 255};
    panel.Elevation = ui::SurfaceRaised;
    panel.Time = time;
    ui::DrawSurface(dst, 0, 0, w, screenH(), panel);
    TabGroup active = activeGroup();
    for (int i = 0; i < 5; ++i)
        drawSidebarItem(dst, topItems[i].Group, topItems[i].Label, topItems[i].Color, sidebarRowY(i), w, active);
    shapes::DrawLine(dst, {40, 60, 90, 80}, 14, y0 + 5 * (h + 4) + 6, w - 14, y0 + 5 * (h + 4) + 6, 1);
    for (int k = 0; k < 2; ++k) {
        if (bottomItems[k].Group == GroupCredits && !creditsUnlocked(saveManager)) continue;
        drawSidebarItem(dst, bottomItems[k].Group, bottomItems[k].Label, bottomItems[k].Color, sidebarRowY(5 + k), w,
                        active);
    }
    if (needsBackButton()) {
        double bx = 14 + double(l.SafeInsetLeft), by = screenH() - double(l.SafeInsetBottom) - std::max(100.0, 30 + h);
        double bw = w - double(l.SafeInsetLeft) - 28;
        RGBA gc = tabGroups()[size_t(active)].color;
        bool hov = ui::IsHovered(bx, by, bw, h);
        uint8_t state = hov && in->LeftDown() ? ui::StatePressed : hov ? ui::StateHover : ui::StateIdle;
        auto face = ui::DrawControlSurface(dst, bx, by, bw, h, gc, state, time);
        RGBA lc = hov ? gc : RGBA{uint8_t(gc.R / 2), uint8_t(gc.G / 2), uint8_t(gc.B / 2), gc.A};
        ui::DrawUITextCenteredSized(dst, "BACK", int(face.X + face.W / 2), int(face.Y + face.H / 2), lc, 18);
    }
    crystals.draw(dst, saveManager);
}

void Scene::drawSidebarItem(drovik::Image* dst, TabGroup g, std::string_view label, RGBA c, double y, double w,
                            TabGroup active) {
    double x = double(game::Layout().SafeInsetLeft), h = rowHeight();
    bool hov = ui::IsHovered(x, y, w - x, h);
    bool isActive = g == active;
    uint8_t state = hov && in->LeftDown() ? ui::StatePressed
                    : isActive             ? ui::StateSelected
                    : hov                  ? ui::StateHover
                                           : ui::StateIdle;
    ui::SurfaceStyle st;
    st.Accent = c;
    st.Fill = hov ? RGBA{30, 60, 90, 255} : isActive ? RGBA{uint8_t(c.R / 6), uint8_t(c.G / 6), uint8_t(c.B / 6), 220}
                                                     : RGBA{8, 12, 20, 255};
    st.Elevation = ui::SurfaceRaised;
    st.State = state;
    st.Time = time;
    auto inner = ui::DrawSurface(dst, x, y, w - x, h, st);
    if (isActive && gamepad != nullptr && gamepad->CursorActive) ui::DrawFocusFrame(dst, c, x, y, w - x, h, time);
    bool bright = isActive || hov;
    RGBA sq = bright ? c : RGBA{uint8_t(c.R / 2), uint8_t(c.G / 2), uint8_t(c.B / 2), c.A};
    shapes::DrawRect(dst, sq, inner.X + 18, inner.Y + inner.H / 2 - 4, 8, 8);
    RGBA lc = bright ? RGBA{255, 255, 255, 255} : RGBA{127, 127, 127, 255};
    double th = ui::MeasureText(label, 18).second;
    ui::DrawUITextSized(dst, label, int(inner.X + 38), int(inner.Y + (inner.H - th) / 2), 18, lc);
}

void Scene::drawFooter(drovik::Image* dst) {
    auto& l = game::Layout();
    double sw = getSidebarW(), W = screenW();
    double top = screenH() - double(l.SafeInsetBottom) - 35;
    shapes::DrawRect(dst, {5, 10, 20, 255}, sw, top, W - sw, 35);
    shapes::DrawLine(dst, {40, 60, 90, 200}, sw, top, W, top, 1);
    const auto& text = footerText();
    double maxW = W - double(l.SafeInsetRight) - (sw + 16) - 16;
    auto shown = ui::TruncateUIText(text, maxW, 18);
    double th = ui::MeasureText(shown, 18).second;
    ui::DrawUITextSized(dst, shown, int(sw + 16), int(top + (35 - th) / 2), 18, {255, 255, 255, 255});
}

}  // namespace hw::stageselect
