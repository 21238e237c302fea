#include <algorithm>
#include <cmath>

#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone_shell.hpp"

namespace hw::stageselect {
namespace {

const std::array<tabGroupDef, 7> groupTable = {{
    {"PLAY",
     {0, 255, 255, 255},
     {{TabStages, 0, "CAMPAIGN"},
      {TabStages, 1, "GAUNTLET"},
      {TabEndless, -1, "ENDLESS"},
      {TabDaily, -1, "DAILY"},
      {TabRogue, -1, "ROGUE"},
      {TabCustom, -1, "CUSTOM"},
      {TabMultiplayer, -1, "MULTIPLAYER"}}},
    {"ARSENAL", {255, 0, 255, 255}, {{TabTowers, -1, "TOWERS"}, {TabUpgrades, -1, "UPGRADES"}, {TabHeroes, -1, "HEROES"}}},
    {"CODEX",
     {0, 255, 100, 255},
     {{TabGlossary, -1, "GLOSSARY"},
      {TabTraining, -1, "TRAINING"},
      {TabARIA, -1, "ARIA"},
      {TabAchievements, -1, "ACHIEVEMENTS"},
      {TabStats, -1, "STATS"},
      {TabReplays, -1, "REPLAYS"}}},
    {"MUSIC", {180, 100, 255, 255}, {{TabMusic, -1, "MUSIC"}}},
    {"EXPERIMENTAL",
     {255, 50, 200, 255},
     {{TabEscalation, -1, "ESCALATION"}, {TabMaze, -1, "MAZE"}, {TabSynesthesia, -1, "SYNESTHESIA"}}},
    {"OPTIONS",
     {255, 80, 80, 255},
     {{TabOptions, 0, "VIDEO"},
      {TabOptions, 1, "GRAPHICS"},
      {TabOptions, 2, "AUDIO"},
      {TabOptions, 3, "GAME"},
      {TabOptions, 4, "ACCESS"},
      {TabOptions, 5, "SYSTEM"}}},
    {"CREDITS", {255, 100, 200, 255}, {{TabCredits, -1, "CREDITS"}}},
}};

// Tabs 19 to 21 have no accent of their own.
constexpr std::array<RGBA, tabCount> accents = {{
    {0, 255, 255, 255},  {255, 0, 255, 255},  {255, 190, 60, 255}, {255, 150, 0, 255},  {255, 80, 80, 255},
    {0, 255, 100, 255},  {80, 180, 255, 255}, {180, 100, 255, 255}, {255, 215, 0, 255}, {100, 255, 180, 255},
    {0, 200, 255, 255},  {255, 100, 200, 255}, {200, 50, 255, 255}, {0, 200, 180, 255}, {0, 150, 255, 255},
    {255, 100, 80, 255}, {80, 180, 255, 255}, {255, 50, 200, 255}, {255, 150, 50, 255}, {},
    {},                  {},
}};

}  // namespace

const std::array<tabGroupDef, 7>& tabGroups() {
    static const std::array<tabGroupDef, 7> groups = [] {
        auto g = groupTable;
        g[0].color = palette::cyan;
        g[1].color = palette::magenta;
        g[2].color = palette::green;
        g[3].color = palette::violet;
        g[6].color = palette::pink;
        return g;
    }();
    return groups;
}

RGBA tabAccentColor(Tab t) { return t >= 0 && t < tabCount ? accents[size_t(t)] : RGBA{}; }

int Scene::tabKey(Tab tab, int sub) const { return (tab == TabStages || tab == TabOptions) && sub >= 0 ? tab * 10 + sub : tab * 10; }

int Scene::currentKey() const {
    if (activeTab == TabStages) return tabKey(activeTab, stagesSubTab);
    if (activeTab == TabOptions) return tabKey(activeTab, optionsSubTab);
    return tabKey(activeTab, -1);
}

void Scene::saveScroll() { lists.saved[currentKey()] = lists.offset; }

double Scene::restoreScroll(int key) const {
    auto it = lists.saved.find(key);
    return it == lists.saved.end() ? 0 : it->second;
}

TabGroup Scene::activeGroup() const {
    if (activeTab == TabEvolution) return GroupArsenal;
    for (size_t g = 0; g < tabGroups().size(); ++g) {
        for (const auto& e : tabGroups()[g].entries) {
            if (e.tab != activeTab) continue;
            if (activeTab == TabStages && e.sub != stagesSubTab) continue;
            return TabGroup(g);
        }
    }
    return GroupPlay;
}

void Scene::activateSubTabInternal(Tab tab, int sub, std::string_view, bool silent) {
    int key = tabKey(tab, sub);
    bool hasSubs = (tab == TabStages || tab == TabOptions) && sub >= 0;
    if (!hasSubs) {
        if (activeTab == tab) return;
        if (!silent) playSound(SoundConfirm);
        saveScroll();
        activeTab = tab;
    } else {
        int& subField = tab == TabStages ? stagesSubTab : optionsSubTab;
        if (activeTab == tab && subField == sub) return;
        if (!silent) playSound(SoundConfirm);
        saveScroll();
        if (activeTab == tab) {
            subField = sub;
            if (tab == TabOptions) optionsTab.pageChanged(optionsSubTab);
            closePhoneDetails();
            listTop = contentTop + groupSubTabBarHeight(activeGroup());
            lists.offset = restoreScroll(key);
            lists.velocity = 0;
            tabFadeAlpha = 0;
            footer.refresh();
            return;
        }
        activeTab = tab;
        subField = sub;
        if (tab == TabOptions) optionsTab.pageChanged(optionsSubTab);
    }
    tabFadeAlpha = 0;
    listTop = contentTop + groupSubTabBarHeight(activeGroup());
    lists.offset = restoreScroll(key);
    closePhoneDetails();
    footer.refresh();
    resetTabTransientState(tab);
}

void Scene::resetTabTransientState(Tab t) {
    // The other pages' own state belongs to them; of the hub's pages only
    // DAILY keeps something to reset here.
    if (t == TabDaily) dailyTab.setArmed(false);
    if (t == TabReplays) replaysTab.enter();
    if (t == TabMusic) musicTab.enter();
}

std::vector<TabGroup> Scene::availableGroups() const {
    std::vector<TabGroup> out;
    out.reserve(7);
    for (TabGroup g = 0; g < 7; ++g) {
        if (g == GroupCredits && !creditsUnlocked(saveManager)) continue;
        out.push_back(g);
    }
    return out;
}

TabGroup Scene::cycleGroup(TabGroup current, int step) const {
    auto av = availableGroups();
    int n = int(av.size());
    int idx = 0;
    for (int i = 0; i < n; ++i) {
        if (av[size_t(i)] == current) idx = i;
    }
    return av[size_t(((idx + step) % n + n) % n)];
}

double groupSubTabBarHeight(TabGroup g) {
    if (g != GroupExperimental && g != GroupOptions) return 0;
    return stageSelectUsesPhoneLayout() ? 48 + 5 : 35 + 5;
}

bool Scene::topLevelGridVisible() const {
    switch (activeGroup()) {
    case GroupPlay: return playGridMode;
    case GroupArsenal: return armoryGridMode;
    case GroupCodex: return codexGridMode;
    case GroupExperimental: return experimentalGridMode;
    case GroupOptions: return optionsGridMode;
    default: return false;
    }
}

int Scene::currentSubTabIndex() const {
    const auto& entries = tabGroups()[size_t(activeGroup())].entries;
    int sub = activeTab == TabStages ? stagesSubTab : activeTab == TabOptions ? optionsSubTab : -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].tab == activeTab && (sub == -1 || entries[i].sub == sub)) return int(i);
    }
    return 0;
}

// Opening a group by cycling: its first entry, and its landing grid.
void Scene::enterGroup(TabGroup g) {
    const auto& e = tabGroups()[size_t(g)].entries.front();
    activateSubTabInternal(e.tab, e.sub, e.label, false);
    switch (g) {
    case GroupPlay: playGridMode = true, playGridHover = -1; break;
    case GroupArsenal:
        armoryGridMode = true, armoryGridHover = -1;
        upgradeGridMode = true, upgradeGridHover = -1;
        break;
    case GroupCodex:
        codexGridMode = true, codexGridHover = -1;
        glossaryGridMode = true, glossaryGridHover = -1;
        break;
    case GroupOptions: optionsGridMode = true, optionsGridHover = -1; break;
    default: break;
    }
    // EXPERIMENTAL keeps its flag: a page it would show must be open.
    leaveLockedPage();
}

void Scene::cycleInput() {
    if (actions == nullptr) return;
    bool shift = in->KeyPressed(keyShift) || in->KeyPressed(keyShiftLeft) || in->KeyPressed(keyShiftRight);
    int step = 0;
    if (actions->JustPressed(ActionTabPrev) || (shift && actions->JustPressed(ActionTabNext))) {
        step = -1;
    } else if (actions->JustPressed(ActionTabNext)) {
        step = 1;
    }
    if (step != 0) enterGroup(cycleGroup(activeGroup(), step));

    bool next = actions->JustPressed(ActionSubtabNext), prev = actions->JustPressed(ActionSubtabPrev);
    if (!next && !prev) return;
    TabGroup g = activeGroup();
    const auto& entries = tabGroups()[size_t(g)].entries;
    int count = int(entries.size());
    if (count <= 1) return;
    // The keys step over the entries still locked; with none open besides
    // the current one they do nothing.
    int dir = prev ? count - 1 : 1, idx = currentSubTabIndex();
    for (int tries = 1; tries < count; ++tries) {
        int k = (idx + dir * tries) % count;
        const auto& c = entries[size_t(k)];
        if (saveManager != nullptr && isModeUnlocked(c.tab, c.tab == TabStages ? c.sub : -1)) {
            idx = k;
            break;
        }
        if (tries == count - 1) return;
    }
    const auto& e = entries[size_t(idx)];
    activateSubTabInternal(e.tab, e.sub, e.label, false);
    switch (g) {
    case GroupPlay:
        playGridMode = false;
        playDrilledTab = e.tab, playDrilledSub = e.sub;
        break;
    case GroupArsenal: armoryGridMode = false; break;
    case GroupCodex: codexGridMode = false; break;
    case GroupOptions: optionsGridMode = false; break;
    default: break;
    }
}

const std::string& Scene::footerText() {
    bool grid = topLevelGridVisible();
    // The footer offers D and E only where they act: D once DAILY is open and
    // not shown, E on a completed stage of the campaign list.
    const bool daily = !grid && activeTab != TabDaily && isModeUnlocked(TabDaily, -1);
    const bool endless = !grid && activeTab == TabStages && stagesSubTab == 0 && campaign.selected >= 0 &&
                         campaign.selected < int(campaign.levels.size()) &&
                         campaign.levels[size_t(campaign.selected)].Unlocked &&
                         campaign.levels[size_t(campaign.selected)].Completed;
    return footer.hints(grid, activeTab, tabGroups()[size_t(activeGroup())].entries.size() < 2, daily, endless);
}

double Scene::getLevelListHeight() const {
    auto& l = game::Layout();
    double H = double(l.ScreenHeight), bottom = double(l.SafeInsetBottom);
    if (stageSelectUsesPhoneLayout()) return H - bottom - listTop - phoneNavigationHeight() - 10;
    return std::max(0.0, H - bottom - listTop - 50);
}

double Scene::getActualCardHeight() const {
    auto& l = game::Layout();
    double m = double(l.MinTouchSize);
    if (stageSelectUsesPhoneLayout()) return std::max(118.0, std::ceil(1.5 * m));
    double p = ui::UIScalePercent();
    double b = l.screenClass == game::ScreenClassTablet ? std::max(40.0, 16 + m) : 40;
    return p * 18 / 100 * 1.2 * 2 + 20 + 20 + b;
}

double Scene::getActualTowerCardHeight() const { return ui::UIScalePercent() * 18.0 / 100 * 1.2 * 3 + 20 + 30; }

void Scene::updateCurrentView() {
    if (topLevelGridVisible()) {
        switch (activeGroup()) {
        case GroupPlay: updatePlayGrid(); return;
        case GroupExperimental: updateExperimentalGrid(); return;
        case GroupArsenal: updateArmoryGrid(); return;
        case GroupCodex: updateCodexGrid(); return;
        case GroupOptions: updateOptionsGrid(); return;
        default: updateTextPage(); return;  // the options grid is not part of this build
        }
    }
    updateActiveTab();
}

void Scene::updateActiveTab() {
    switch (activeTab) {
    case TabStages: updateStagesTab(); break;
    case TabDaily: phone().modesPageActive() ? phone().daily().update(pageHub(), stages()) : dailyTab.update(pageHub(), stages()); break;
    case TabEndless: phone().modesPageActive() ? phone().modes().update(TabEndless, pageHub(), stages()) : endlessTab.update(pageHub()); break;
    case TabEscalation: phone().modesPageActive() ? phone().modes().update(TabEscalation, pageHub(), stages()) : escalationTab.update(pageHub(), stages()); break;
    case TabTraining: trainingTab.update(pageHub()); break;
    case TabMaze: game::IsPhone() ? phone().modes().update(TabMaze, pageHub(), stages()) : mazeTab.update(pageHub()); break;
    case TabSynesthesia: game::IsPhone() ? phone().modes().update(TabSynesthesia, pageHub(), stages()) : synesthesiaTab.update(pageHub()); break;
    case TabAchievements: updateAchievementsTab(); break;
    case TabUpgrades: updateUpgradesTab(); break;
    case TabTowers: towersTab.update(pageHub()); break;
    case TabHeroes: heroesTab.update(pageHub()); break;
    case TabCredits: updateCreditsTab(); break;
    case TabGlossary: updateGlossaryTab(); break;
    case TabStats: updateStatsTab(); break;
    case TabARIA: updateTransmissionsTab(); break;
    case TabMusic: musicTab.update(pageHub()); break;
    case TabReplays: updateReplaysTab(); break;
    case TabOptions:
        if (optionsTab.update(pageHub(), optionsSubTab) == optionsRequest::bindings) bindingsTab.open();
        break;
    case TabMultiplayer: updateMultiplayerTab(); break;
    case TabRogue: updateRogueTab(); break;
    default: updateTextPage(); break;
    }
}

void Scene::drawCurrentView(drovik::Image* dst) {
    if (topLevelGridVisible()) {
        switch (activeGroup()) {
        case GroupPlay: drawPlayGrid(dst); break;
        case GroupExperimental: drawExperimentalGrid(dst); break;
        case GroupArsenal: drawArmoryGrid(dst); break;
        case GroupCodex: drawCodexGrid(dst); break;
        case GroupOptions: drawOptionsGrid(dst); break;
        default: drawPlaceholderPage(dst); break;
        }
    } else if (activeTab == TabStages && stagesSubTab == 1 && phone().modesPageActive()) {
        phone().modes().draw(TabStages, dst, pageHub(), stages());
    } else if (activeTab == TabStages) {
        drawStagesContent(dst);
        if (stagesSubTab == 1) {
            drawGauntletPreview(dst);
        } else {
            drawStagePreview(dst);
        }
    } else if (activeTab == TabDaily) {
        if (phone().modesPageActive()) {
            phone().daily().draw(dst, pageHub(), stages());
        } else {
            dailyTab.draw(dst, pageHub(), stages());
        }
    } else if (activeTab == TabEndless) {
        phone().modesPageActive() ? phone().modes().draw(TabEndless, dst, pageHub(), stages()) : endlessTab.draw(dst, pageHub());
    } else if (activeTab == TabEscalation) {
        phone().modesPageActive() ? phone().modes().draw(TabEscalation, dst, pageHub(), stages()) : escalationTab.draw(dst, pageHub(), stages());
    } else if (activeTab == TabTraining) {
        trainingTab.draw(dst, pageHub());
    } else if (activeTab == TabMaze) {
        game::IsPhone() ? phone().modes().draw(TabMaze, dst, pageHub(), stages()) : mazeTab.draw(dst, pageHub());
    } else if (activeTab == TabSynesthesia) {
        game::IsPhone() ? phone().modes().draw(TabSynesthesia, dst, pageHub(), stages()) : synesthesiaTab.draw(dst, pageHub());
    } else if (activeTab == TabAchievements) {
        drawAchievementsContent(dst);
    } else if (activeTab == TabUpgrades) {
        drawUpgradesContent(dst);
    } else if (activeTab == TabTowers) {
        drawTowersContent(dst);
    } else if (activeTab == TabHeroes) {
        drawHeroesContent(dst);
    } else if (activeTab == TabCredits) {
        drawCreditsContent(dst);
    } else if (activeTab == TabGlossary) {
        drawGlossaryContent(dst);
    } else if (activeTab == TabStats) {
        drawStatsContent(dst);
    } else if (activeTab == TabARIA) {
        drawTransmissionsContent(dst);
    } else if (activeTab == TabMusic) {
        musicTab.draw(dst, pageHub());
    } else if (activeTab == TabReplays) {
        drawReplaysContent(dst);
    } else if (activeTab == TabOptions) {
        optionsTab.draw(dst, pageHub(), optionsSubTab);
        optionsTab.drawResetConfirm(dst, pageHub());
    } else if (activeTab == TabRogue) {
        drawRogueContent(dst);
    } else if (activeTab == TabMultiplayer) {
        drawMultiplayerContent(dst);
    } else {
        drawPlaceholderPage(dst);
    }
    drawEvolutionEntryControl(dst);
    drill.draw(dst, stageSelectUsesPhoneLayout() ? 0 : getSidebarW());
}

}  // namespace hw::stageselect
