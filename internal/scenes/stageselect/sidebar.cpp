/*
 * Lays out the desktop list and preview panes and turns clicks on the sidebar column into
 * navigation. A click picks a group row first and is tried against the back button only after
 * that. The button reacts only while needsBackButton holds, and triggerBackButton then chooses
 * which grid to return to from the same grid state.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/levels.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {

// The CREDITS row and group open once the last level that has a layout is
// completed.
bool creditsUnlocked(SaveManager* m) { return m != nullptr && m->IsLevelCompleted(data::TotalLevels()); }

twoPane Scene::computeDesktopTwoPaneLayout(double w) const {
    twoPane t;
    t.margin = desktopContentMargin();
    t.gap = isTablet() ? 16 : 20;
    double h = getLevelListHeight();
    t.list = {t.margin, listTop, w, h};
    double px = t.margin + w + t.gap;
    // The preview takes what the list leaves: with a 1280 wide screen, px 500, gap 20 and no inset
    // it is 760 wide. The clamp keeps a narrow screen from giving a negative width.
    t.preview = {px, listTop, std::max(0.0, screenW() - px - (t.gap + double(game::Layout().SafeInsetRight))), h};
    return t;
}

bool Scene::needsBackButton() const {
    const TabGroup g = nav.group();
    const auto grid = landingGrids::ofGroup(g);
    if (!grid) return false;
    // Tested before the section pages, so on a phone a group grid in front hides the button
    // whatever section lies behind it.
    if (game::IsPhone() && grids.shown(*grid)) return false;
    if (g == GroupArsenal && nav.tab() == TabUpgrades && !grids.shown(landing::upgrade)) return true;
    if (g == GroupCodex && nav.tab() == TabGlossary && !grids.shown(landing::glossary)) return true;
    return !grids.shown(*grid);
}

// A section page goes back to its section grid quietly; any other page to
// its group's grid.
void Scene::triggerBackButton() {
    const TabGroup g = nav.group();
    const auto grid = landingGrids::ofGroup(g);
    if (!grid) return;
    if (g == GroupArsenal && nav.tab() == TabUpgrades && !grids.shown(landing::upgrade)) {
        grids.drillOut(landing::upgrade, pageHub(), false);
    } else if (g == GroupCodex && nav.tab() == TabGlossary && !grids.shown(landing::glossary)) {
        grids.drillOut(landing::glossary, pageHub(), false);
    } else {
        grids.drillOut(*grid, pageHub());
    }
}

// Returns true for a click anywhere in the column, even one that hits nothing, so the result means
// the click was on the sidebar, not that something changed.
bool Scene::handleTabClick(double x, double y) {
    if (stageSelectUsesPhoneLayout()) return false;
    double w = hubSidebar::width();
    if (x < double(game::Layout().SafeInsetLeft) || x > w) return false;
    if (auto g = hubSidebar::groupAt(y, creditsUnlocked(saveManager))) {
        activateSidebarGroup(*g);
        return true;
    }
    if (needsBackButton()) {
        auto& l = game::Layout();
        double h = hubSidebar::rowHeight();
        // Rows up to 70 high start 100 above the bottom inset; a taller one moves up to keep 30
        // below it, so a height of 80 starts at 110.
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
    const auto grid = landingGrids::ofGroup(g);
    if (nav.group() == g) {
        // Choosing the group already active only leads back to its grid, and does nothing when
        // that grid is showing.
        if (!topLevelGridVisible() && grid) grids.drillOut(*grid, pageHub());
        return;
    }
    const auto& e = tabGroups()[size_t(g)].entries.front();
    activateSubTabInternal(e.tab, e.sub, e.label, false);
    if (grid) grids.setShown(*grid, true);
}

}  // namespace hw::stageselect
