#include <algorithm>
#include <cmath>

#include "internal/data/levels.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {

// The CREDITS row and group open once the last level that has a layout is
// completed.
bool creditsUnlocked(SaveManager* m) { return m != nullptr && m->IsLevelCompleted(data::TotalLevels()); }

double Scene::getSidebarW() const { return hubSidebar::width(); }

UIRect Scene::sidebarGroupRow(TabGroup g) const { return hubSidebar::groupRow(g, creditsUnlocked(saveManager)); }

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
            drill.arm([this] { upgradeGridMode = true, upgradeGridHover = -1, tabFadeAlpha = 0; });
        } else {
            armoryGridDrillOut();
        }
        break;
    case GroupCodex:
        if (activeTab == TabGlossary && !glossaryGridMode) {
            drill.arm([this] { glossaryGridMode = true, glossaryGridHover = -1, tabFadeAlpha = 0; });
        } else {
            codexGridDrillOut();
        }
        break;
    case GroupExperimental: experimentalGridDrillOut(); break;
    case GroupOptions:
        playSound(SoundCancel);
        drill.arm([this] { optionsGridMode = true, optionsGridHover = -1, tabFadeAlpha = 0; });
        break;
    default: break;
    }
}

bool Scene::handleSidebarClick(double x, double y) {
    if (stageSelectUsesPhoneLayout()) return false;
    double w = getSidebarW();
    if (x < double(game::Layout().SafeInsetLeft) || x > w) return false;
    if (auto g = hubSidebar::groupAt(y, creditsUnlocked(saveManager))) {
        activateSidebarGroup(*g);
        return true;
    }
    if (needsBackButton()) {
        auto& l = game::Layout();
        double h = hubSidebar::rowHeight();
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
            drill.arm([this, g] {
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
    const TabGroup active = activeGroup();
    sidebar.draw(dst,
                 {active, tabGroups()[size_t(active)].color, creditsUnlocked(saveManager), needsBackButton(),
                  in->LeftDown(), gamepad != nullptr && gamepad->CursorActive, time},
                 saveManager);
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
