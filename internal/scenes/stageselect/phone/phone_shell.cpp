// The phone shell around the pages: the layout watch that puts the hub back
// into a consistent state after a resize, which tabs show as declarative
// pages, the modal layers' input, the mode page engine and the chrome.

#include "internal/scenes/stageselect/codex/achievements_page.hpp"
#include "internal/scenes/stageselect/play/daily_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/scenes/stageselect/codex/transmissions_page.hpp"

namespace hw::stageselect {

// The overlays work on the shell's own layout watch, and the codex tab on the same runner that
// measure, update and draw use. Codex and mode pages therefore share one kept layout, and
// measuring a page of either kind replaces the other's.
phoneShell::phoneShell(hubServices& hub, stageServices& stages, const phoneShellPages& p)
    : hub(hub),
      stages(stages),
      desktopDaily(p.daily),
      achievements(p.achievements),
      transmissions(p.transmissions),
      overlays(layoutWatch, p.gauntlet),
      codexTab(runner, p.glossary, p.transmissions, p.achievements, p.replays, p.evolution),
      skillsTab(p.skills),
      armoryOverlays(p.towers, p.heroes),
      dailyTab(p.daily, p.dailyClock),
      rogueTab(p.rogue),
      multiplayerTab(p.lobby),
      modeTabs(p.maze, p.synesthesia, p.gauntlet, p.endless, p.escalation) {}

// ---- The layout watch ----

bool phoneShell::watchLayout(bool compact) {
    // Returns true only on a call that finds the layout changed. The pending tap, the drag and the
    // scroll offset belong to the old layout, so they are dropped before anything is reopened on
    // the new one.
    const auto seen = layoutWatch.at(compact);
    if (!seen.changed) return false;
    hub.forgetTap();
    overlays.stageDetail().closeChooser();
    hub.endDrag();
    overlays.scrollRef() = 0;
    armoryOverlays.layoutChanged();
    if (seen.enteredCompact && !hub.landingGridShown() && hub.activeTab() == TabStages) {
        const int sub = hub.stagesSubTab();
        const bool challenge = !stages.challenge().empty();
        // A challenge takes precedence over a selected stage. On sub-tab 0 with level 3 selected
        // and no challenge this passes (true, false, false); with a challenge set it passes
        // (false, true, false). Sub-tab 1 asks for the gauntlet.
        overlays.reopen(sub == 0 && !challenge && stages.selectedLevel() >= 0, challenge, sub == 1);
    }
    if (seen.enteredCompact && !hub.landingGridShown() && hub.activeTab() == TabTowers) armoryOverlays.enteredCompact();
    return true;
}

// Holds input back while a press from before the layout change is still down. The call that sees
// the release also returns true, so the end of that old press is not taken as a tap on the new
// layout.
bool phoneShell::awaitingRelease(bool held) {
    if (!layoutWatch.awaitingRelease()) return false;
    if (!held) layoutWatch.released();
    return true;
}

// ---- Which tabs are pages ----

bool phoneShell::modesPageActive() const {
    if (hub.landingGridShown()) return false;
    const Tab tab = hub.activeTab();
    // Escalation is decided before the screen class test because it follows the wider phone layout
    // rule; the other mode pages need the phone screen class itself.
    if (tab == TabEscalation) return stageSelectUsesPhoneLayout();
    if (game::Layout().screenClass != game::ScreenClassPhone) return false;
    switch (tab) {
    case TabStages: return hub.stagesSubTab() == 1;
    case TabDaily:
    case TabCustom:
    case TabMultiplayer:
    case TabMaze:
    case TabSynesthesia:
    case TabEndless: return true;
    default: return false;
    }
}

// Tells whether the mode page covers the navigation bar. Daily does so whenever it is shown, the
// gauntlet only with its detail open, and custom with its detail or the delete question open.
bool phoneShell::modesFocused() const {
    if (!modesPageActive()) return false;
    const Tab tab = hub.activeTab();
    switch (tab) {
    case TabStages: return overlays.gauntletOpen();
    case TabDaily: return true;
    case TabCustom: return modeTabs.detailOpen(TabCustom) || modesModalOpen();
    // These pages say themselves whether they cover the bar.
    case TabSynesthesia: return modeTabs.synesthesiaFocused();
    case TabMultiplayer: return multiplayerTab.focused();
    case TabMaze:
    case TabEscalation:
    case TabEndless: return modeTabs.detailOpen(tab);
    default: return false;
    }
}

bool phoneShell::modesModalOpen() const {
    if (game::Layout().screenClass != game::ScreenClassPhone) return false;
    return hub.activeTab() == TabCustom && !hub.landingGridShown() && hub.customDeleteAsked();
}

bool phoneShell::modernPageActive() const {
    if (hub.landingGridShown() || hub.sectionGridShown()) return false;
    // Asked ahead of the screen class test, since Escalation can be a page on a screen that is not
    // of the phone class.
    if (modesPageActive()) return true;
    if (game::Layout().screenClass != game::ScreenClassPhone) return false;
    switch (hub.activeTab()) {
    case TabGlossary:
    case TabARIA:
    case TabAchievements:
    case TabRogue:
    case TabStats:
    case TabReplays:
    case TabTraining: return true;
    default: return false;
    }
}

// While this is true drawChrome draws neither header nor navigation bar, so a page counted here
// has to offer its own way back.
bool phoneShell::focusedPageOpen() const {
    if (!modernPageActive() || hub.landingGridShown()) return false;
    if (hub.activeTab() == TabRogue && game::IsPhone() && rogueTab.pageOpen()) return true;
    if (codexPageActive() && codexSubViewOpen()) return true;
    return modesFocused();
}

namespace {

bool isCodexTab(Tab t) {
    return t == TabGlossary || t == TabARIA || t == TabAchievements || t == TabStats || t == TabReplays;
}

}  // namespace

// On a codex tab the only section grid is the glossary's.
bool phoneShell::codexPageActive() const {
    if (game::Layout().screenClass != game::ScreenClassPhone || hub.landingGridShown()) return false;
    return isCodexTab(hub.activeTab()) && !hub.sectionGridShown();
}

bool phoneShell::codexSubViewOpen() const {
    const Tab tab = hub.activeTab();
    // A glossary view left open beneath the section grid is not on screen, so it does not count as
    // open.
    if (tab == TabGlossary && hub.sectionGridShown()) return false;
    return codexTab.subViewOpen(tab);
}

// True when an open detail is to take the focus from the page under it. Details that a phone page
// shows as part of itself are left out, since focusedPageOpen already covers them; counting them
// here would send their input to the overlays as well.
bool phoneShell::detailFocusOpen() const {
    if (!stageSelectUsesPhoneLayout()) return false;
    if (game::Layout().screenClass == game::ScreenClassPhone && (hub.landingGridShown() || hub.sectionGridShown()))
        return false;
    // The phone GAUNTLET page shows its detail itself.
    bool gauntlet =
        overlays.gauntletOpen() && !(hub.activeTab() == TabStages && hub.stagesSubTab() == 1 && modesPageActive());
    // The phone codex page shows its achievement and transmission details itself.
    bool codex = (achievements.detailOpen() || transmissions.detailOpen()) && !codexPageActive();
    // The tower preview and hero detail take their page's input (modalInput).
    const bool armory = (armoryOverlays.towerOpen() && hub.activeTab() == TabTowers) ||
                        (armoryOverlays.heroOpen() && hub.activeTab() == TabHeroes);
    return overlays.stageOpen() || overlays.challengeOpen() || gauntlet || codex || armory;
}

// Goes from the armory overlays to the act chooser to the open details, and the first that takes
// the frame ends the search. The result none means nothing is open, took means the frame is used
// up, and codex means the cancel is claimed but the rest of the input is left to the caller.
phoneShell::modal phoneShell::modalInput() {
    const Tab tab = hub.activeTab();
    if (tab == TabTowers && armoryOverlays.updateTower(hub)) return modal::took;
    if (tab == TabHeroes && armoryOverlays.updateHero(hub, 5)) return modal::took;
    // The open act chooser takes the frame, its cancel too.
    if (stageListPage.actOpen() && stageListShown()) {
        // Claimed before the list reads its input, so the cancel that closes the chooser does not
        // also count as a step back in the hub.
        hub.claimCancel();
        stageListInput();
        return modal::took;
    }
    if (!detailFocusOpen()) return modal::none;
    hub.claimCancel();
    if (overlays.stageOpen() || overlays.challengeOpen() || (overlays.gauntletOpen() && !modesPageActive())) {
        overlays.input(hub, stages);
        return modal::took;
    }
    return modal::codex;
}

// ---- The campaign list ----

bool phoneShell::stageListActive() const {
    return game::Layout().screenClass == game::ScreenClassPhone && hub.activeTab() == TabStages &&
           hub.stagesSubTab() == 0;
}

// The stages tab is PLAY's: its landing grid is the one shown over it.
bool phoneShell::stageListShown() const { return stageListActive() && !hub.landingGridShown() && !overlays.anyOpen(); }

// The return value says whether the list owns the frame, not whether anything was pressed. When
// sync returns true the page's input is left out for that frame, yet the frame still counts as
// taken.
bool phoneShell::stageListInput() {
    if (!stageListShown()) return false;
    if (!stageListPage.sync(hub, stages)) stageListPage.input(hub, stages);
    return true;
}

// ---- The mode page runner ----

phonePageState& phoneShell::modePageState(std::string_view page) {
    // The lookup works on the view, and a string is built only on the first visit to a page. The
    // state stays stored under that name, so the page finds its scroll and focus again when it is
    // reopened.
    auto it = modeStates.pages.find(page);
    if (it == modeStates.pages.end()) it = modeStates.pages.emplace(std::string(page), phonePageState{}).first;
    return it->second;
}

// Goes back one layer per call: first the gauntlet detail, then the tab's own detail, and only
// with neither open out to the mode grid. The daily page is disarmed on that last step alone.
void phoneShell::modeBack() {
    hub.claimCancel();
    if (hub.activeTab() == TabStages && overlays.gauntletOpen()) {
        overlays.hideGauntlet();
        return;
    }
    if (modeTabs.closeDetail(hub.activeTab())) return;
    desktopDaily.setArmed(false);
    hub.modeGridDrillOut();
}

// The reference leads to the runner's single kept layout, so use it for update and draw before
// another page is measured.
const phonePageLayout& phoneShell::measure(const phonePageSpec& spec, const phonePageState& state) {
    return runner.measure(spec, state);
}

std::string phoneShell::update(phonePageState& state, const phonePageLayout& layout) {
    return runner.update(hub, state, layout);
}

void phoneShell::draw(drovik::Image* dst, const phonePageLayout& layout) { runner.draw(hub, dst, layout); }

void phoneShell::drawCodex(drovik::Image* dst) {
    hub.dropPortrait();
    codexTab.draw(hub, dst);
}

// ---- The chrome ----

void phoneShell::drawChrome(drovik::Image* dst) {
    bool focused = focusedPageOpen();
    const int sel = stages.selectedLevel();
    // An index of -1 or one past the end of the levels counts as no stage open, so the chrome is
    // still drawn instead of giving way to a detail with no level behind it.
    bool stageOpen = overlays.stageOpen() && sel >= 0 && sel < int(stages.levels().size());
    bool list = stageListShown();
    if (list && !stageOpen && !focused) {
        stageListPage.drawHeader(dst, hub, stages);
    } else if (!modernPageActive() && !focused && !overlays.detailActive(stages)) {
        header.draw(hub, dst);
    }
    // Leaves before the hover setting is touched, so there is nothing to restore on this path.
    if (stageOpen || focused) return;
    // Not focused here: the chrome is covered only by a modal dialog.
    bool before = ui::SetHoverInteractionsSuppressed(hub.chromeCovered() || (list && stageListPage.actOpen()));
    // The same test as stageListShown without the phone screen class, so the bar also learns of a
    // bare list on other screens.
    const bool bareList =
        hub.activeTab() == TabStages && hub.stagesSubTab() == 0 && !hub.landingGridShown() && !overlays.anyOpen();
    navBar.draw(hub, dst, bareList);
    navBar.drawMore(hub, dst);
    ui::SetHoverInteractionsSuppressed(before);
    // Drawn last to lie over the navigation bar, and after the hover setting is restored, so the
    // chooser itself still reacts to hovering while the bar beneath it did not.
    if (list) stageListPage.drawActChooser(dst, hub, stages);
}

}  // namespace hw::stageselect
