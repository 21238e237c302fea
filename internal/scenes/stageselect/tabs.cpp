/*
 * Holds the hub's navigation: which tabs form a group, how one moves between them, and which page
 * is updated and drawn. Clicks and keys end in activateSubTabInternal, which lets hubNav record
 * the new page and then refreshes the scroll, fade, footer and page state that depend on it. A
 * landing grid, while shown, stands in front of its group's pages and takes both input and
 * drawing. The group table sets the order for cycling and for the first page of a group, and the
 * update and draw dispatchers have to agree on which page a tab means.
 */
#include <algorithm>
#include <cmath>

#include "internal/scenes/stageselect/hub_pages.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"
#include "internal/scenes/stageselect/text_pages.hpp"

namespace hw::stageselect {
namespace {

// The position in this table is the group's number, since the code casts between index and
// TabGroup, so the order must follow that enum. A sub of -1 marks a tab without sub-pages. The
// first entry is the one opened when cycling into the group.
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

// Copies the table on the first call and puts palette colours over five of its entries;
// EXPERIMENTAL and OPTIONS keep the colours written in the table. The copy is made once, so the
// palette is not read again later.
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

// A value outside the enum gets the default colour instead of reading past the array.
RGBA tabAccentColor(Tab t) { return t >= 0 && t < tabCount ? accents[size_t(t)] : RGBA{}; }

// Key under which a page's scroll position is kept. Tab 3 with sub-page 2 would give 32, which
// leaves room for ten sub-pages per tab before keys collide. Tabs without sub-pages ignore sub and
// use the plain multiple of ten.
int hubNav::keyOf(Tab tab, int sub) {
    return (tab == TabStages || tab == TabOptions) && sub >= 0 ? tab * 10 + sub : tab * 10;
}

int hubNav::key() const {
    if (active == TabStages) return keyOf(active, stagesPage);
    if (active == TabOptions) return keyOf(active, optionsPage);
    return keyOf(active, -1);
}

// A page that has no saved position starts at the top.
double hubNav::savedScroll(int key) const {
    auto it = saved.find(key);
    return it == saved.end() ? 0 : it->second;
}

void hubNav::stepFade() {
    // Adds a fifteenth per call, so a restarted fade is complete after about 15 updates; the min
    // keeps it from passing 1.
    if (fadeIn < 1) fadeIn = std::min(1.0, fadeIn + 1.0 / 15);
}

TabGroup hubNav::group() const {
    // The evolution page is in no group's entries, so its group is set here; without this line it
    // would fall through to PLAY.
    if (active == TabEvolution) return GroupArsenal;
    for (size_t g = 0; g < tabGroups().size(); ++g) {
        for (const auto& e : tabGroups()[g].entries) {
            if (e.tab != active) continue;
            // Only the stage tab compares the sub-page. For options the tab alone is enough, since
            // all of its entries sit in one group.
            if (active == TabStages && e.sub != stagesPage) continue;
            return TabGroup(g);
        }
    }
    return GroupPlay;
}

// Moves to a page and tells the caller how far it went: nowhere, to another sub-page of the same
// tab, or to another tab. The caller uses this to decide how much to reset.
hubNav::moved hubNav::select(Tab tab, int sub, double offset) {
    // Without a sub-page only the tab changes, and the stage and options tabs come back on the
    // sub-page they last had.
    if (!((tab == TabStages || tab == TabOptions) && sub >= 0)) {
        if (active == tab) return moved::none;
        saveScroll(offset);
        active = tab;
        return moved::page;
    }
    int& page = tab == TabStages ? stagesPage : optionsPage;
    if (active == tab && page == sub) return moved::none;
    // The old page's offset must be saved before page or active changes, because key() is built
    // from both and would otherwise name the new page.
    saveScroll(offset);
    page = sub;
    if (active == tab) return moved::sub;
    active = tab;
    return moved::page;
}

// The single way to change page. The steps depend on their order: hubNav moves first, as the bar
// height, the saved scroll and the footer are all taken from the new page. If nothing changed it
// returns before the sound, so choosing the current page again is silent and keeps the scroll.
void Scene::activateSubTabInternal(Tab tab, int sub, std::string_view, bool silent) {
    const auto m = nav.select(tab, sub, lists.offset);
    if (m == hubNav::moved::none) return;
    if (!silent) playSound(SoundConfirm);
    if (tab == TabOptions && sub >= 0) pages->optionsTab.pageChanged(nav.optionsSub());
    nav.restartFade();
    // Only some groups have a bar of sub-tabs, so the list's top has to be set again on each move.
    listTop = contentTop + groupSubTabBarHeight(nav.group());
    lists.offset = nav.savedScroll(hubNav::keyOf(tab, sub));
    // The escalation's detail shows the stage selected on any stage list: its card is brought into view.
    if (tab == TabEscalation) ensureSelectedVisible();
    // A glide begun on the previous sub-page would otherwise run on in the list now shown.
    if (m == hubNav::moved::sub) lists.velocity = 0;
    closePhoneDetails();
    chrome.footer().refresh();
    // What follows is for entering another tab; a change of sub-page keeps the tab's other state.
    if (m != hubNav::moved::page) return;
    pages->upgradesTab.setScroll(0);
    resetTabTransientState(tab);
}

// The pages entered afresh drop what they held for the last visit.
void Scene::resetTabTransientState(Tab tab) {
    // Tabs not named here keep what they held between visits.
    switch (tab) {
    case TabDaily: pages->dailyTab.setArmed(false); break;
    case TabOptions:
        // The first option of the page shown, not option 0 of another page.
        pages->optionsTab.opened();
        pages->optionsTab.pageChanged(nav.optionsSub());
        break;
    case TabGlossary: pages->glossaryTab.opened(); break;
    case TabARIA: pages->transmissionsTab.opened(); break;
    case TabMusic: pages->musicTab.enter(); break;
    case TabCustom: customTab.deleteConfirm = -1; break;
    case TabStats: pages->statsTab.opened(); break;
    case TabReplays: pages->replaysTab.enter(); break;
    default: break;
    }
}

// Groups in table order, with CREDITS left out until it is unlocked, so cycling cannot land on it
// early.
std::vector<TabGroup> hubNav::groups(bool credits) {
    std::vector<TabGroup> out;
    out.reserve(7);
    for (int g = 0; g < 7; ++g) {
        if (g == GroupCredits && !credits) continue;
        out.push_back(TabGroup(g));
    }
    return out;
}

TabGroup hubNav::cycle(TabGroup current, int step, bool credits) {
    auto av = groups(credits);
    int n = int(av.size());
    int idx = 0;
    for (int i = 0; i < n; ++i) {
        if (av[size_t(i)] == current) idx = i;
    }
    // The double modulo copes with negative steps: with six groups, one step back from 0 is -1,
    // then 5. A current group that is not in the list counts as index 0.
    return av[size_t(((idx + step) % n + n) % n)];
}

// Height of the bar plus 5 units of space below: 53 on a phone layout and 40 elsewhere. Groups
// without a bar give 0, and the list then begins at contentTop.
double groupSubTabBarHeight(TabGroup g) {
    if (g != GroupExperimental && g != GroupOptions) return 0;
    return stageSelectUsesPhoneLayout() ? 48 + 5 : 35 + 5;
}

bool Scene::topLevelGridVisible() const {
    // Not every group has a landing grid, so the lookup may come back empty and must be tested
    // before it is read.
    const auto g = landingGrids::ofGroup(nav.group());
    return g && grids.shown(*g);
}

// Position of the current page in its group's entries. Where no entry matches, as on the evolution
// page, the answer is 0, so the result can be used as an index without a further check.
int hubNav::entryIndex() const {
    const auto& entries = tabGroups()[size_t(group())].entries;
    int sub = active == TabStages ? stagesPage : active == TabOptions ? optionsPage : -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].tab == active && (sub == -1 || entries[i].sub == sub)) return int(i);
    }
    return 0;
}

// Opening a group by cycling: its first entry, and its landing grid.
void Scene::enterGroup(TabGroup g) {
    const auto& e = tabGroups()[size_t(g)].entries.front();
    // Does nothing when that entry is already the current page, yet the grids below are still
    // shown, so the group opens on its overview either way.
    activateSubTabInternal(e.tab, e.sub, e.label, false);
    switch (g) {
    case GroupPlay: grids.show(landing::play); break;
    // Two grids are raised: the group's own, and the one inside the upgrades page that shows once
    // that page is reached. The codex and its glossary work the same way.
    case GroupArsenal: grids.show(landing::armory), grids.show(landing::upgrade); break;
    case GroupCodex: grids.show(landing::codex), grids.show(landing::glossary); break;
    case GroupOptions: grids.show(landing::options); break;
    default: break;
    }
    // EXPERIMENTAL keeps its flag: a page it would show must be open.
    leaveLockedPage();
}

void Scene::cycleInput() {
    if (actions == nullptr) return;
    // Shift turns the next-tab action into the previous one, so one bound key serves both
    // directions.
    bool shift = in->KeyPressed(keyShift) || in->KeyPressed(keyShiftLeft) || in->KeyPressed(keyShiftRight);
    int step = 0;
    if (actions->JustPressed(ActionTabPrev) || (shift && actions->JustPressed(ActionTabNext))) {
        step = -1;
    } else if (actions->JustPressed(ActionTabNext)) {
        step = 1;
    }
    // May change the group, which is why the sub-tab part below asks nav for it again.
    if (step != 0) enterGroup(hubNav::cycle(nav.group(), step, creditsUnlocked(saveManager)));

    bool next = actions->JustPressed(ActionSubtabNext), prev = actions->JustPressed(ActionSubtabPrev);
    if (!next && !prev) return;
    TabGroup g = nav.group();
    const auto& entries = tabGroups()[size_t(g)].entries;
    int count = int(entries.size());
    if (count <= 1) return;
    // The keys step over the entries still locked; with none open besides
    // the current one they do nothing.
    int dir = prev ? count - 1 : 1, idx = nav.entryIndex();
    // Stepping back is written as adding count - 1, which keeps the sum positive: with 7 entries,
    // from 2 the tries give 8 % 7 = 1, then 14 % 7 = 0. idx stays at the start until an open entry
    // is found, and the loop ends before coming back to it.
    for (int tries = 1; tries < count; ++tries) {
        int k = (idx + dir * tries) % count;
        const auto& c = entries[size_t(k)];
        // Without a save manager no entry counts as open, so the keys do nothing. Only stage
        // entries are looked up by sub-page; the others are gated as whole tabs.
        if (saveManager != nullptr && gates.unlocked(c.tab, c.tab == TabStages ? c.sub : -1)) {
            idx = k;
            break;
        }
        if (tries == count - 1) return;
    }
    const auto& e = entries[size_t(idx)];
    activateSubTabInternal(e.tab, e.sub, e.label, false);
    // Stepping to a page means its grid must give way, or topLevelGridVisible() would keep
    // covering the page just opened. PLAY also records which entry was entered.
    if (g == GroupPlay) grids.setPlayDrilled(e.tab, e.sub);
    // EXPERIMENTAL keeps its flag.
    if (auto k = landingGrids::ofGroup(g); k && g != GroupExperimental) grids.setShown(*k, false);
}

const std::string& Scene::footerText() const {
    // Fixed texts: D and E are named on every page, as the keys are global.
    const bool runActive = nav.tab() == TabRogue && rogueRunChecker != nullptr && rogueRunChecker->HasActiveRun();
    return chrome.footer().hints(topLevelGridVisible(), nav.tab(), tabGroups()[size_t(nav.group())].entries.size() < 2,
                                 runActive);
}

// Height left for the list under listTop. Off the phone layout a screen 1080 high with no inset,
// listTop 150 and a footer of 50 leaves 1080 - 150 - 15 - 50 = 865. The floor of 0 there guards
// against a tall footer on a low screen.
double Scene::getLevelListHeight() const {
    auto& l = game::Layout();
    double H = double(l.ScreenHeight), bottom = double(l.SafeInsetBottom);
    if (stageSelectUsesPhoneLayout()) return H - bottom - listTop - phoneNavigationHeight() - 10;
    // Above the footer's band, which grows where its hints take more lines.
    return std::max(0.0, H - bottom - listTop - 15 - hubFooterHeight(footerText()));
}

// Sends the frame's input to exactly one place: the landing grid if it is up, otherwise the
// current tab's page. drawCurrentView makes the same choices, so a new tab or a changed phone test
// has to be entered in both.
void Scene::updateCurrentView() {
    if (topLevelGridVisible()) {
        // The optional can be read without a test because topLevelGridVisible() has just found it
        // set.
        grids.update(*landingGrids::ofGroup(nav.group()), pageHub());
        return;
    }
    switch (nav.tab()) {
    case TabStages: updateStagesTab(); break;
    case TabDaily:
        phone().modesPageActive() ? phone().daily().update(pageHub(), stages())
                                  : pages->dailyTab.update(pageHub(), stages());
        break;
    case TabEndless:
        phone().modesPageActive() ? phone().modes().update(TabEndless, pageHub(), stages())
                                  : pages->endlessTab.update(pageHub());
        break;
    case TabEscalation:
        phone().modesPageActive() ? phone().modes().update(TabEscalation, pageHub(), stages())
                                  : pages->escalationTab.update(pageHub(), stages());
        break;
    case TabTraining: pages->trainingTab.update(pageHub()); break;
    case TabMaze:
        // This page and a few others ask whether the device is a phone, while the daily, endless
        // and escalation pages ask whether the phone modes page is active.
        game::IsPhone() ? phone().modes().update(TabMaze, pageHub(), stages()) : pages->mazeTab.update(pageHub());
        break;
    case TabSynesthesia:
        game::IsPhone() ? phone().modes().update(TabSynesthesia, pageHub(), stages())
                        : pages->synesthesiaTab.update(pageHub());
        break;
    case TabAchievements: updateCodexTab(TabAchievements); break;
    case TabUpgrades:
        // This grid lies inside the tab and picks a section. While it is up the page itself gets
        // no input; the callback opens the chosen section.
        if (grids.shown(landing::upgrade)) {
            grids.updateSections(landing::upgrade, pageHub(), [this](int i) { pages->upgradesTab.openSection(i); });
        } else {
            pages->upgradesTab.update(pageHub());
        }
        break;
    case TabTowers: pages->towersTab.update(pageHub()); break;
    case TabHeroes: pages->heroesTab.update(pageHub()); break;
    case TabCredits: textPages::updateCredits(pageHub()); break;
    case TabGlossary:
        if (grids.shown(landing::glossary)) {
            grids.updateSections(landing::glossary, pageHub(), [this](int i) { pages->glossaryTab.openSection(i); });
        } else {
            updateCodexTab(TabGlossary);
        }
        break;
    case TabStats: updateCodexTab(TabStats); break;
    case TabARIA: updateCodexTab(TabARIA); break;
    case TabMusic: pages->musicTab.update(pageHub()); break;
    case TabReplays: updateCodexTab(TabReplays); break;
    case TabOptions:
        // The options page cannot open the key bindings itself; it returns a request and the scene
        // acts on it.
        if (pages->optionsTab.update(pageHub(), nav.optionsSub()) == optionsRequest::bindings)
            pages->bindingsTab.open();
        break;
    case TabMultiplayer:
        // The lobby goes first, and the phone page is updated only when the lobby returns false.
        if (!pages->lobbyTab.update(pageHub())) phone().multiplayer().update(pageHub());
        break;
    case TabRogue: game::IsPhone() ? phone().rogue().update(pageHub()) : pages->rogueTab.update(pageHub()); break;
    default: textPages::update(pageHub()); break;
    }
}

// Draws the page that updateCurrentView would feed, then the layers that lie over every page.
void Scene::drawCurrentView(drovik::Image* dst) {
    if (topLevelGridVisible()) {
        grids.draw(*landingGrids::ofGroup(nav.group()), dst, pageHub());
    } else if (nav.tab() == TabStages && nav.stagesSub() == 1 && phone().modesPageActive()) {
        // Tested ahead of the general stage branch, which would match as well and draw the list
        // layout.
        phone().modes().draw(TabStages, dst, pageHub(), stages());
    } else if (nav.tab() == TabStages) {
        // The list goes first and the preview over it; on a phone the list draws nothing while a
        // preview is open.
        drawStagesContent(dst);
        if (nav.stagesSub() == 1) {
            drawGauntletPreview(dst);
        } else {
            drawStagePreview(dst);
        }
    } else if (nav.tab() == TabDaily) {
        if (phone().modesPageActive()) {
            phone().daily().draw(dst, pageHub(), stages());
        } else {
            pages->dailyTab.draw(dst, pageHub(), stages());
        }
    } else if (nav.tab() == TabEndless) {
        phone().modesPageActive() ? phone().modes().draw(TabEndless, dst, pageHub(), stages())
                                  : pages->endlessTab.draw(dst, pageHub());
    } else if (nav.tab() == TabEscalation) {
        phone().modesPageActive() ? phone().modes().draw(TabEscalation, dst, pageHub(), stages())
                                  : pages->escalationTab.draw(dst, pageHub(), stages());
    } else if (nav.tab() == TabTraining) {
        pages->trainingTab.draw(dst, pageHub());
    } else if (nav.tab() == TabMaze) {
        game::IsPhone() ? phone().modes().draw(TabMaze, dst, pageHub(), stages()) : pages->mazeTab.draw(dst, pageHub());
    } else if (nav.tab() == TabSynesthesia) {
        game::IsPhone() ? phone().modes().draw(TabSynesthesia, dst, pageHub(), stages())
                        : pages->synesthesiaTab.draw(dst, pageHub());
    } else if (nav.tab() == TabAchievements) {
        drawCodexTab(dst, TabAchievements);
    } else if (nav.tab() == TabUpgrades) {
        grids.shown(landing::upgrade) ? grids.draw(landing::upgrade, dst, pageHub())
                                      : pages->upgradesTab.draw(dst, pageHub());
    } else if (nav.tab() == TabTowers) {
        pages->towersTab.draw(dst, pageHub());
        // Drawn after the page so that it lies on top of the tower list; the heroes below follow
        // the same order.
        phone().armory().drawTower(pageHub(), dst);
    } else if (nav.tab() == TabHeroes) {
        pages->heroesTab.draw(dst, pageHub());
        phone().armory().drawHero(pageHub(), dst,
                                  saveManager != nullptr ? saveManager->GetSelectedHero() : std::string());
    } else if (nav.tab() == TabCredits) {
        textPages::drawCredits(dst, pageHub());
    } else if (nav.tab() == TabGlossary) {
        grids.shown(landing::glossary) ? grids.draw(landing::glossary, dst, pageHub()) : drawCodexTab(dst, TabGlossary);
    } else if (nav.tab() == TabStats) {
        drawCodexTab(dst, TabStats);
    } else if (nav.tab() == TabARIA) {
        drawCodexTab(dst, TabARIA);
    } else if (nav.tab() == TabMusic) {
        pages->musicTab.draw(dst, pageHub());
    } else if (nav.tab() == TabReplays) {
        drawCodexTab(dst, TabReplays);
    } else if (nav.tab() == TabOptions) {
        pages->optionsTab.draw(dst, pageHub(), nav.optionsSub());
    } else if (nav.tab() == TabRogue) {
        game::IsPhone() ? phone().rogue().draw(dst, pageHub()) : pages->rogueTab.draw(dst, pageHub());
    } else if (nav.tab() == TabMultiplayer) {
        game::IsPhone() ? phone().multiplayer().draw(dst, pageHub()) : pages->lobbyTab.draw(dst, pageHub());
    } else if (nav.tab() == TabEvolution) {
        // The evolution screen is a modal of its own, drawn over the hub.
    } else {
        const auto& group = tabGroups()[size_t(nav.group())];
        // Tabs with no drawing of their own get a plain page with their label and their group's
        // colour. entryIndex() falls back to 0, so the lookup stays in range.
        textPages::drawPlaceholder(dst, pageHub(), group.entries[size_t(nav.entryIndex())].label, group.color);
    }
    // Comes after the page so that it covers it. Outside the phone layout it is told the sidebar's
    // width, as the page area begins to the right of that.
    grids.drill().draw(dst, stageSelectUsesPhoneLayout() ? 0 : hubSidebar::width());
    evolutionPage::drawEntry(dst, pageHub(), pages->evolutionEntry(pageHub(), tutorialPages()));
}

}  // namespace hw::stageselect
