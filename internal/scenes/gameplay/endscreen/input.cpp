// The end screen's input step: visible tabs, tab cycling, footer focus,
// per-tab selections and scrolling, shortcut keys and the pointer.

#include <algorithm>
#include <cmath>

#include "internal/game/screen_class.hpp"
#include "internal/scenes/gameplay/endscreen/hero_moment.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/parts/coop_result_view.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/ui/pointer/claims.hpp"

namespace hw::gameplay {

namespace {

// Each of these lists starts with the overview, so tabs[0] is a tab that can be shown in every
// mode. They have static storage, which keeps the spans handed out by endScreenVisibleTabs valid.
constexpr endScreenTab allTabs[] = {endTabOverview, endTabTowers, endTabTimeline, endTabZizidues, endTabProgress};
constexpr endScreenTab overviewOnly[] = {endTabOverview};
constexpr endScreenTab guestCoopTabs[] = {endTabOverview, endTabProgress};

// Keeps row r of height h inside a list of height L scrolled by s.
void scrollIntoView(double& s, int64_t r, double h, double L) {
    // Moves the scroll by the least amount that shows the row. With h = 44, L = 100 and s = 0, row
    // 3 spans 132 to 176, so s becomes 76; a row already in view leaves s alone.
    double top = double(r) * h;
    if (s > top) s = top;
    else if (top + h > s + L) s = top + h - L;
}

// Moves a selection within n rows; false when it cannot move.
bool stepWithin(int64_t& sel, int64_t n, int step) {
    // An empty list cannot be stepped. The false result matters to the caller: at the end of a
    // list it lets nav_down pass the focus on to the footer.
    if (n <= 0) return false;
    int64_t next = sel + step;
    if (next < 0 || next >= n) return false;
    sel = std::clamp<int64_t>(next, 0, n - 1);
    return true;
}

}  // namespace

// Without an input service the class comes from the host and the size and insets keep their
// defaults.
endScreenViewport endScreenView(endOfLevelRoomView room) {
    const sceneHostServices& host = room.host();
    endScreenViewport v;
    v.screenClass = host.screenClass;
    if (host.input != nullptr) {
        const layoutMetrics m = host.input->Layout();
        v.screenClass = m.screenClass;
        v.revision = m.revision;
        v.width = m.screenW, v.height = m.screenH;
        // The phone's safe area as the tablet's; the desktop has none.
        if (m.tablet() || m.phone()) v.left = m.insetLeft, v.top = m.insetTop, v.right = m.insetRight, v.bottom = m.insetBottom;
    }
    return v;
}

// The answer depends on the mode and the live connection, so it can change while the screen is
// open; callers ask again instead of keeping the list.
std::span<const endScreenTab> endScreenVisibleTabs(endOfLevelRoomView room) {
    const World& w = room.world();
    const sceneModeStates& m = room.modes();
    const bool connected = m.mp.conn != nullptr;
    // A linked versus scene is a live pair's root or its guest: only the overview compares both arenas.
    if (w.gameMode == ModeVersus && connected && !w.versusArenaChild) return overviewOnly;
    // A co-op guest gets no towers, timeline or zizidues tab, while the host sees them all.
    if (w.gameMode == ModeCoop && connected && !m.mp.isHost) return guestCoopTabs;
    return allTabs;
}

// Sets the defaults on the first opening only; later calls keep the tab and selections the player
// left.
void endOfLevelRoom::openEndScreenTabs() const {
    endScreenTabbedState& t = endPart->run.endScreen.tabs;
    if (!t.initialized) {
        t.initialized = true;
        t.activeTab = endTabOverview;
        t.focusedAction = 0;
        t.selectedTowerType = t.selectedTowerRow = t.selectedTimelineType = t.selectedZizidu = t.selectedZiziduRow = 0;
    }
}

// Stores the offset as given, without a clamp; the key and wheel paths in this file do their own
// limiting against the content height.
void endOfLevelRoom::setEndLedgerScroll(endLedgerScroll list, double scroll) const {
    endScreenTabbedState& t = endPart->run.endScreen.tabs;
    switch (list) {
        case endLedgerScroll::towerTypes: t.towerTypeScroll = scroll; return;
        case endLedgerScroll::towerResults: t.towerResultScroll = scroll; return;
        case endLedgerScroll::ziziduTypes: t.ziziduTypeScroll = scroll; return;
        case endLedgerScroll::ziziduEvents: t.ziziduEventScroll = scroll; return;
        case endLedgerScroll::timelineTypes: t.timelineTypeScroll = scroll; return;
    }
}

void normalizeEndScreenTab(endOfLevelRoom room) {
    sceneEndOfLevelState& end = room.endOfLevel();
    // A tab that was active can drop out of the list, for instance when a connection makes this
    // player a guest; the first visible tab then takes over.
    auto tabs = endScreenVisibleTabs(room);
    if (std::find(tabs.begin(), tabs.end(), end.endScreen.tabs.activeTab) == tabs.end())
        end.endScreen.tabs.activeTab = tabs[0];
}

void cycleEndScreenTab(endOfLevelRoom room, int step) {
    sceneEndOfLevelState& end = room.endOfLevel();
    auto tabs = endScreenVisibleTabs(room);
    const int64_t n = int64_t(tabs.size());
    auto it = std::find(tabs.begin(), tabs.end(), end.endScreen.tabs.activeTab);
    // An active tab that is not in the list counts as the first one.
    int64_t at = it == tabs.end() ? 0 : int64_t(it - tabs.begin());
    // The % operator keeps the sign of its left side, so n is added before a second %. From tab 0
    // of 5 with step -1: (-1 % 5 + 5) % 5 = 4, the last tab.
    end.endScreen.tabs.activeTab = tabs[size_t(((at + step) % n + n) % n)];
}

// Capacity, not size, tells whether a final list was stored: one that has storage but no rows
// gives 0, and one without storage falls back to the live tower types.
int64_t endScreenTimelineRowCount(endOfLevelRoom room) {
    const auto& t = room.endOfLevel().endScreen.finalTimelineTypeStats;
    return t.capacity() > 0 ? int64_t(t.size()) : int64_t(room.getTowerStatsByType().size());
}

int64_t endScreenZiziduRowCount(endOfLevelRoom room) {
    sceneEndOfLevelState& end = room.endOfLevel();
    if (end.endScreen.finalZiziduStats.capacity() > 0) return int64_t(end.endScreen.finalZiziduStats.size());
    // The live figures go into a local list and are thrown away after counting, so the end state
    // is untouched but each call pays for the computation.
    std::vector<ziziduStat> fresh;
    room.computeZiziduStats(fresh);
    return int64_t(fresh.size());
}

// The rows of the selected type, shared by the pane sizing, the keys, the click and the wheel so
// that they agree on the row count. The span does not own the rows.
std::span<const endTowerResult> selectedEndTowerResults(endOfLevelRoom room) {
    const auto& types = room.getTowerStatsByType();
    if (types.empty()) return {};
    int64_t i = room.endOfLevel().endScreen.tabs.selectedTowerType;
    // A selection outside the list reads as the first type; the stored index itself is not
    // corrected here.
    if (i < 0 || i >= int64_t(types.size())) i = 0;
    return room.endTowerResultsForType(types[size_t(i)].TowerID);
}

// Counts the log entries whose EnemyID matches the selected row, so the result is the number of
// rows in the detail list.
int64_t selectedEndZiziduEventCount(endOfLevelRoomView room) {
    const sceneEndOfLevelState& end = room.endOfLevel();
    const auto& zs = end.endScreen.finalZiziduStats;
    if (zs.empty()) return 0;
    int64_t i = end.endScreen.tabs.selectedZizidu;
    if (i < 0 || i >= int64_t(zs.size())) i = 0;
    // Once the figures are final the kept log is counted, before that the world's live one.
    const auto& log = end.endScreen.statsFinalized ? end.endScreen.finalCoreZizidues : room.world().coreZizidues;
    return std::count_if(log.begin(), log.end(), [&](const coreZizidu& z) { return z.EnemyID == zs[size_t(i)].EnemyID; });
}

// Keys, clicks and the wheel all take their tower panes from here, so the rectangles they test are
// the same.
endScreenTabPanes endScreenTowerPanes(endOfLevelRoom room, const endScreenLayout& l) {
    endScreenTabPanes p = computeEndScreenTabPanes(endTabTowers, room.host().screenClass == game::ScreenClassPhone, l);
    // An empty detail list is sized as two rows. The 42 is the master list's header height, which
    // the hit tests and scrolling below use as well.
    int64_t detail = int64_t(selectedEndTowerResults(room).size());
    adaptiveEndScreenMasterDetailPanes(int64_t(room.getTowerStatsByType().size()), detail > 0 ? detail : 2, 42,
                                       endScreenTypeRowHeight(), endScreenTowerResultHeader(),
                                       endScreenTowerResultRowHeight(), p);
    return p;
}

// The counterpart of endScreenTowerPanes. The event rows are 44 high here, and the same 44 has to
// be used wherever this detail list is scrolled or hit.
endScreenTabPanes endScreenZiziduPanes(endOfLevelRoom room, const endScreenLayout& l) {
    endScreenTabPanes p = computeEndScreenTabPanes(endTabZizidues,
                                                   room.host().screenClass == game::ScreenClassPhone, l);
    int64_t detail = selectedEndZiziduEventCount(room);
    adaptiveEndScreenMasterDetailPanes(int64_t(room.endOfLevel().endScreen.finalZiziduStats.size()),
                                       detail > 0 ? detail : 2, 42, endScreenTypeRowHeight(), endScreenZiziduDetailHeader(), 44, p);
    return p;
}

endScreenOverviewOptions endScreenOverviewLayoutOptions(endOfLevelRoomView room) {
    const World& w = room.world();
    const sceneEndOfLevelState& end = room.endOfLevel();
    endScreenOverviewOptions o;
    const endScreenState& e = end.endScreen;
    const endScreenSnapshotCounts snap = endScreenOverviewSnapshot(w, e);
    // The flags are 0 or 1, and valid stands for one more tile. Towers placed and types shown but
    // nothing upgraded gives 1 + 1 + 0 + 1 = 3.
    o.snapshotTiles = snap.hasTowersPlaced + snap.hasTowerTypes + snap.hasFullyUpgraded + snap.valid;
    o.nextPreview = endScreenVictory(room) && endScreenHasNextLevel(room);
    // The delay before the defeat state counts as defeat already, so the layout has room for the
    // transmission from the start.
    const bool defeat = room.shell().state == StateDefeat || e.defeatDelayTimer > 0;
    o.defeatTransmission = defeat && endScreenText(room, "aria_defeat").find_first_not_of(" \t\n") != std::string_view::npos;
    // A quote of nothing but white space takes no room, and a won run shows one only in co-op or
    // on campaign level 75.
    o.victoryQuote = endScreenVictory(room) && end.victoryQuote.find_first_not_of(" \t\n") != std::string::npos &&
                     ((w.gameMode == ModeCampaign && w.levelNum == 75) || w.gameMode == ModeCoop);
    // Turns a percentage into a factor: 125 becomes 1.25.
    o.uiScale = double(pauseLayoutMetrics(room).uiScalePercent) / 100;
    o.tileGrow = endScreenTileCaptionGrowth(o.uiScale);
    // The co-op card's seats' line stands at y + 63, past a 72-high card's foot: the card holds it.
    if (w.gameMode == ModeCoop) o.contextLeast = coopEndScreenContextLeastHeight();
    return o;
}

// Says which blocks and how many rows the progress tab must hold; the width w decides between one
// and two columns, and a phone stays with one.
endScreenProgressOptions endScreenProgressLayoutOptions(endOfLevelRoomView room, double w) {
    const sceneModeStates& m = room.modes();
    const sceneEndOfLevelState& end = room.endOfLevel();
    endScreenProgressOptions o;
    o.twoColumn = room.host().screenClass != game::ScreenClassPhone && w >= 920;
    // Outside the roguelike mode the reward needs at least one crystal; there it needs an
    // encounter configuration and a victory instead.
    o.reward = room.world().gameMode != ModeRoguelike ? end.crystalsAwarded >= 1
                                                      : m.rogue.hasEncounterCfg && endScreenVictory(room);
    o.coop = room.world().gameMode == ModeCoop;
    o.mastery = room.world().gameMode == ModeCampaign;
    o.bonusRows = int(room.world().scoreSkill.endBreakdown.size());
    o.synergyRows = int(end.endScreen.finalSynergyProgress.size());
    o.challenge = room.world().gameMode == ModeChallenge && m.challenge.def.has_value();
    // The definition is optional and is read only once o.challenge has confirmed that it is
    // present.
    o.objectiveRows = o.challenge ? int(m.challenge.def->Objectives.size()) : 0;
    o.heroXP = room.world().heroTower != nullptr && room.world().gameMode != ModeCoop;
    return o;
}

namespace {

// The options with the co-op card's rows, as the drawing lays them out: the
// scroll and the wheel must see the same content height.
endScreenProgressOptions progressOptionsWithCoop(endOfLevelRoom room, double w) {
    // The co-op feedback may be absent, and then coopRows keeps its default.
    endScreenProgressOptions o = endScreenProgressLayoutOptions(room, w);
    if (o.coop)
        if (auto f = coopProgressFeedback(coopResultInputsOf(room.stage().view()))) o.coopRows = int(f->unlocked.size());
    return o;
}

}  // namespace

// Moves the selection or the scroll of the active tab by one step and returns false when nothing
// could move. updateTabbedEndScreen relies on that result to hand the focus to the footer.
bool moveEndScreenSelection(endOfLevelRoom room, int step, const endScreenLayout& l) {
    const sceneHostServices& host = room.host();
    sceneEndOfLevelState& end = room.endOfLevel();
    endScreenTabbedState& t = end.endScreen.tabs;
    // For the tabs without rows to select. With content 500 and viewport 400 the scroll goes 0,
    // 44, 88, 100, and the next step down returns false.
    auto scrollWhole = [&](double& scroll, double content, double viewport) {
        double maxS = std::max(0.0, content - viewport);
        if (step > 0 && scroll >= maxS) return false;
        if (step < 0 && scroll <= 0) return false;
        scroll = std::clamp(scroll + 44.0 * step, 0.0, maxS);
        return true;
    };
    switch (t.activeTab) {
        case endTabOverview: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabOverview,
                                                           host.screenClass == game::ScreenClassPhone, l);
            auto o = computeEndScreenOverviewLayout(endScreenOverviewLayoutOptions(room), p.master.x, p.master.y,
                                                    p.master.w, p.master.h, 0);
            return scrollWhole(t.overviewScroll, o.contentHeight, p.master.h);
        }
        case endTabProgress: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabProgress,
                                                           host.screenClass == game::ScreenClassPhone, l);
            auto o = computeEndScreenProgressLayout(p.master.x, p.master.y, p.master.w, p.master.h, 0,
                                                    progressOptionsWithCoop(room, p.master.w));
            return scrollWhole(t.progressScroll, o.contentHeight, p.master.h);
        }
        case endTabTowers: {
            endScreenTabPanes p = endScreenTowerPanes(room, l);
            // While the detail has the focus the step moves through the results of one type;
            // otherwise it changes the type itself.
            if (t.detailFocused) {
                if (!stepWithin(t.selectedTowerRow, int64_t(selectedEndTowerResults(room).size()), step)) return false;
                scrollIntoView(t.towerResultScroll, t.selectedTowerRow, endScreenTowerResultRowHeight(),
                               p.detail.h - endScreenTowerResultHeader());
                return true;
            }
            if (!stepWithin(t.selectedTowerType, int64_t(room.getTowerStatsByType().size()), step)) return false;
            // The old row and offset belonged to another type's list, so both start again from the
            // top.
            t.selectedTowerRow = 0, t.towerResultScroll = 0;
            // The visible list height is the pane less its header; without the subtraction the
            // last row would end up below the pane's edge.
            scrollIntoView(t.towerTypeScroll, t.selectedTowerType, endScreenTypeRowHeight(), p.master.h - 42);
            return true;
        }
        case endTabTimeline: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabTimeline,
                                                           host.screenClass == game::ScreenClassPhone, l);
            // The timeline has one list only, so detailFocused plays no part.
            if (!stepWithin(t.selectedTimelineType, endScreenTimelineRowCount(room), step)) return false;
            scrollIntoView(t.timelineTypeScroll, t.selectedTimelineType, endScreenTypeRowHeight(), p.master.h - 42);
            return true;
        }
        case endTabZizidues: {
            endScreenTabPanes p = endScreenZiziduPanes(room, l);
            if (t.detailFocused) {
                if (!stepWithin(t.selectedZiziduRow, selectedEndZiziduEventCount(room), step)) return false;
                scrollIntoView(t.ziziduEventScroll, t.selectedZiziduRow, 44, p.detail.h - endScreenZiziduDetailHeader());
                return true;
            }
            if (!stepWithin(t.selectedZizidu, int64_t(end.endScreen.finalZiziduStats.size()), step)) return false;
            // As with the towers, another zizidu means another event list, so its row and offset
            // are reset.
            t.selectedZiziduRow = 0, t.ziziduEventScroll = 0;
            scrollIntoView(t.ziziduTypeScroll, t.selectedZizidu, endScreenTypeRowHeight(), p.master.h - 42);
            return true;
        }
        default: return false;
    }
}

// Selects the row under the pointer and moves the keyboard focus to its list; false means the
// click hit no row.
bool handleEndScreenContentClick(endOfLevelRoom room, double x, double y, const endScreenLayout& l) {
    endScreenTabbedState& t = room.endOfLevel().endScreen.tabs;
    // Only rows wholly visible under the header can be hit.
    auto rowAt = [&](endScreenRect pane, double header, double h, double s, int64_t n) -> int64_t {
        endScreenRect area = endScreenRectBelowHeader(pane, header);
        if (!area.contains(x, y)) return -1;
        // Rounds up, so a row cut off by the header is left out. With h = 44, s = 50 and an area
        // 200 high, first is 2 and last is floor(250 / 44) = 5, which leaves rows 2, 3 and 4.
        int64_t first = std::max<int64_t>(0, int64_t(std::ceil(s / h)));
        int64_t last = std::min<int64_t>(n, std::max<int64_t>(first, int64_t(std::floor((s + area.h) / h))));
        // In that example a click 20 below the header gives row 1, which is partly hidden and so
        // returns -1.
        int64_t row = int64_t((y - area.y + s) / h);
        return row >= first && row < last ? row : -1;
    };
    switch (t.activeTab) {
        case endTabTowers: {
            endScreenTabPanes p = endScreenTowerPanes(room, l);
            if (int64_t r = rowAt(p.master, 42, endScreenTypeRowHeight(), t.towerTypeScroll, int64_t(room.getTowerStatsByType().size()));
                r >= 0) {
                // A new type clears its old detail state, and focus returns to the master list so
                // the arrow keys go on from the clicked row.
                t.selectedTowerType = r, t.selectedTowerRow = 0, t.towerResultScroll = 0;
                t.footerFocused = t.detailFocused = false;
                return true;
            }
            if (int64_t r = rowAt(p.detail, endScreenTowerResultHeader(), endScreenTowerResultRowHeight(), t.towerResultScroll, int64_t(selectedEndTowerResults(room).size()));
                r >= 0) {
                // Focus follows the click into the detail, so nav_up and nav_down then walk these
                // rows.
                t.selectedTowerRow = r, t.detailFocused = true, t.footerFocused = false;
                return true;
            }
            return false;
        }
        case endTabTimeline: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabTimeline,
                                                           room.host().screenClass == game::ScreenClassPhone, l);
            if (int64_t r = rowAt(p.master, 42, endScreenTypeRowHeight(), t.timelineTypeScroll, endScreenTimelineRowCount(room)); r >= 0) {
                t.selectedTimelineType = r, t.footerFocused = false;
                return true;
            }
            return false;
        }
        case endTabZizidues: {
            endScreenTabPanes p = endScreenZiziduPanes(room, l);
            // The master list is tested before the detail, and a hit there returns before the
            // detail count is taken for the new selection.
            if (int64_t r = rowAt(p.master, 42, endScreenTypeRowHeight(), t.ziziduTypeScroll, endScreenZiziduRowCount(room)); r >= 0) {
                t.selectedZizidu = r, t.selectedZiziduRow = 0, t.ziziduEventScroll = 0;
                t.footerFocused = t.detailFocused = false;
                return true;
            }
            if (int64_t r = rowAt(p.detail, endScreenZiziduDetailHeader(), 44, t.ziziduEventScroll, selectedEndZiziduEventCount(room)); r >= 0) {
                t.selectedZiziduRow = r, t.detailFocused = true, t.footerFocused = false;
                return true;
            }
            return false;
        }
        default: return false;
    }
}

// Tests the tab bar, then the footer buttons, then the content; the first hit takes the click.
// True means it was used up and the caller must not read more input in this update.
bool activateEndScreenPointer(endOfLevelRoom room, std::span<const endScreenAction> actions, double x, double y,
                              const endScreenLayout& l) {
    endScreenTabbedState& t = room.endOfLevel().endScreen.tabs;
    auto tabs = endScreenVisibleTabs(room);
    if (l.tabBar.contains(x, y) && !tabs.empty()) {
        // The bar is split evenly: 500 wide with 5 tabs, a point 250 from its left is index 2. The
        // min keeps a point on the right edge from giving index 5.
        size_t i = std::min(tabs.size() - 1, size_t((x - l.tabBar.x) / (l.tabBar.w / double(tabs.size()))));
        t.activeTab = tabs[i];
        t.footerFocused = false;
        return true;
    }
    // Both limits are needed, because the index reads the rectangles and the actions alike.
    for (int i = 0; i < l.buttonCount && size_t(i) < actions.size(); ++i) {
        const endScreenRect& b = l.buttonRects[size_t(i)];
        // A button without an area is not on screen and cannot be pressed.
        if (b.w > 0 && b.h > 0 && b.contains(x, y)) {
            // The focus is set before the action runs, so the keyboard continues from the clicked
            // button if the screen stays open.
            t.focusedAction = i, t.footerFocused = true;
            performEndScreenAction(room, actions[size_t(i)].ID);
            return true;
        }
    }
    return handleEndScreenContentClick(room, x, y, l);
}

// Finds the one scrollable area under the pointer, then moves its offset; selections and focus
// stay as they are.
void updateEndScreenPointerScroll(endOfLevelRoom room, double x, double y, const endScreenLayout& l, double wheel) {
    const sceneHostServices& host = room.host();
    sceneEndOfLevelState& end = room.endOfLevel();
    if (wheel == 0) return;
    endScreenTabbedState& t = end.endScreen.tabs;
    double* target = nullptr;
    double viewport = 0, content = 0;
    // Takes the list if the pointer is below its header and no earlier list has matched, and
    // records the sizes needed for the clamp.
    auto region = [&](endScreenRect pane, double header, double* s, double rows, double h) {
        endScreenRect a = endScreenRectBelowHeader(pane, header);
        if (target != nullptr || !a.contains(x, y)) return;
        target = s, viewport = a.h, content = rows * h;
    };
    switch (t.activeTab) {
        case endTabOverview: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabOverview,
                                                           host.screenClass == game::ScreenClassPhone, l);
            auto o = computeEndScreenOverviewLayout(endScreenOverviewLayoutOptions(room), p.master.x, p.master.y,
                                                    p.master.w, p.master.h, 0);
            // Only the main part of the overview scrolls under the wheel, whereas the progress tab
            // takes the whole master pane.
            if (o.main.contains(x, y)) target = &t.overviewScroll, viewport = o.main.h, content = o.contentHeight;
            break;
        }
        case endTabProgress: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabProgress,
                                                           host.screenClass == game::ScreenClassPhone, l);
            auto o = computeEndScreenProgressLayout(p.master.x, p.master.y, p.master.w, p.master.h, 0,
                                                    progressOptionsWithCoop(room, p.master.w));
            if (p.master.contains(x, y)) target = &t.progressScroll, viewport = p.master.h, content = o.contentHeight;
            break;
        }
        case endTabTowers: {
            endScreenTabPanes p = endScreenTowerPanes(room, l);
            region(p.master, 42, &t.towerTypeScroll, double(room.getTowerStatsByType().size()), endScreenTypeRowHeight());
            region(p.detail, endScreenTowerResultHeader(), &t.towerResultScroll, double(selectedEndTowerResults(room).size()),
                   endScreenTowerResultRowHeight());
            break;
        }
        case endTabTimeline: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabTimeline,
                                                           host.screenClass == game::ScreenClassPhone, l);
            region(p.master, 42, &t.timelineTypeScroll, double(endScreenTimelineRowCount(room)), endScreenTypeRowHeight());
            break;
        }
        case endTabZizidues: {
            endScreenTabPanes p = endScreenZiziduPanes(room, l);
            region(p.master, 42, &t.ziziduTypeScroll, double(end.endScreen.finalZiziduStats.size()), endScreenTypeRowHeight());
            region(p.detail, endScreenZiziduDetailHeader(), &t.ziziduEventScroll, double(selectedEndZiziduEventCount(room)), 44);
            break;
        }
        default: break;
    }
    // Over no list the wheel does nothing. Otherwise a positive wheel moves towards the top:
    // offset 100 with wheel 1 becomes 56. Content shorter than the viewport has an upper limit of
    // 0 and stays put.
    if (target == nullptr) return;
    *target = std::clamp(*target - 44 * wheel, 0.0, std::max(0.0, content - viewport));
}

// One update of the end screen. Upkeep such as the tab check and the timers comes first and runs
// even when the presses go elsewhere; after that each press is handled by the first branch that
// takes it, most of which return at once.
void updateTabbedEndScreen(endOfLevelRoom room) {
    World& w = room.world();
    const sceneHostServices& host = room.host();
    sceneModeStates& m = room.modes();
    endScreenState& e = room.endOfLevel().endScreen;
    endScreenTabbedState& t = e.tabs;
    // The same defaults as in openEndScreenTabs; the flag lets them be set once, so later updates
    // do not undo the player's choices.
    if (!t.initialized) {
        t.initialized = true;
        t.activeTab = endTabOverview;
        t.focusedAction = 0;
        t.selectedTowerType = t.selectedTowerRow = t.selectedTimelineType = t.selectedZizidu = t.selectedZiziduRow = 0;
    }
    // Has to come before any input, since everything below works on the active tab.
    normalizeEndScreenTab(room);
    // The opponent's view in front of this arena holds the end screen still.
    if (w.gameMode == ModeVersus && room.stage().versusInputBlocked()) return;
    // The stored run holds the latest result on every update.
    if (w.gameMode == ModeRoguelike) prepareRogueEndResult(room.stage().rogueFight());
    // Something drawn over the end screen takes its presses.
    const bool reached = ui::KeysReach(host.pointer, &e);
    if (w.gameMode == ModeTutorial && endScreenVictory(room) && host.saveManager != nullptr && !e.tutorialMarked) {
        // Marked once: the save manager merges repeats, but the call is not free.
        host.saveManager->SetTutorialCompleted(true);
        e.tutorialMarked = true;
    }
    // Adds a sixtieth of a second for each update, so 60 updates make one second. It stands above
    // the press check and keeps running while something covers the screen.
    if (w.gameMode == ModeCampaign && w.levelNum == 75 && room.shell().state == StateVictory)
        e.ariaRevealTimer += 1.0 / 60;
    // A copied seed sets this to 2, which lasts about 120 updates.
    if (e.seedCopiedTimer > 0) e.seedCopiedTimer -= 1.0 / 60;
    // An agent's stepped tick reads no presses: the frame's own update took them.
    if (!reached || room.dev().mcpStepping) return;
    // Both helpers answer false without an input service, so a branch entered through them may use
    // host.input directly.
    auto pressed = [&](std::string_view a) { return host.input != nullptr && host.input->ActionPressed(a); };
    auto key = [&](std::string_view k) { return host.input != nullptr && host.input->KeyJustPressed(k); };
    if (w.gameMode == ModeDaily && w.rules.waveSeed != 0 && host.screenClass != game::ScreenClassPhone && key("C")) {
        // The cast gives null when the game object is no clipboard writer, and the write is then
        // skipped.
        if (auto* clip = dynamic_cast<ClipboardWriter*>(host.game)) {
            // The longest 64-bit decimal has 20 characters with its sign, so 24 bytes hold it and
            // the terminator.
            char buf[24];
            int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(w.rules.waveSeed));
            clip->WriteClipboard({buf, size_t(n)});
        }
        e.seedCopiedTimer = 2;
    }
    auto actions = endScreenAvailableActions(room);
    if (actions.empty()) return;
    // The list of actions can shrink between updates. After the two limits the index is valid for
    // the reads below, since an empty list has already returned.
    if (t.focusedAction >= int64_t(actions.size())) t.focusedAction = int64_t(actions.size()) - 1;
    if (t.focusedAction < 0) t.focusedAction = 0;
    const endScreenLayout l = currentEndScreenLayout(endScreenView(room), int(actions.size()), endScreenButtonLabelGrowth(actions),
                                                     endScreenButtonGlyphLift(actions));
    // The pointer is kept for the wheel at the end as well; without an input service it is the
    // origin.
    auto [px, py] = host.input != nullptr ? host.input->PointerPosition() : std::pair<double, double>{0, 0};
    // The pad's confirm clicks where its virtual cursor points, like the left button.
    const bool cursor = host.input != nullptr && host.input->VirtualCursorActive();
    // A true cursor implies an input service, which is what makes the bare host.input here and at
    // the retry key valid.
    const bool padConfirm = cursor && host.input->GamepadActionPressed("confirm");
    // The update ends only if the click hit something. A pad confirm over empty space goes on and
    // can still act as a plain confirm further down.
    if (host.input != nullptr && (host.input->MouseJustPressed() || padConfirm) &&
        ui::PointerReaches(host.pointer, &e, px, py) && activateEndScreenPointer(room, actions, px, py, l))
        return;
    const bool shift = host.input != nullptr && (host.input->KeyHeld("ShiftLeft") || host.input->KeyHeld("ShiftRight"));
    // Checked before the forward step, so that Tab with Shift held goes back; the !shift below
    // keeps the same press from going forward.
    if (pressed("tab_prev") || (key("Tab") && shift)) {
        cycleEndScreenTab(room, -1), t.footerFocused = false;
        return;
    }
    if ((pressed("tab_next") && !shift) || key("T")) {
        const bool coopGuest = w.gameMode == ModeCoop && m.mp.conn != nullptr && !m.mp.isHost;
        if (key("T")) {
            // A co-op guest has no towers tab, so T leaves the tab alone there, yet the press is
            // still used up and the footer loses the focus.
            if (!coopGuest) t.activeTab = endTabTowers;
        } else {
            cycleEndScreenTab(room, +1);
        }
        t.footerFocused = false;
        return;
    }
    const int64_t n = int64_t(actions.size());
    const bool ledger = t.activeTab == endTabTowers || t.activeTab == endTabZizidues;
    // Left and right have three meanings: between buttons in the footer, between master and detail
    // on a ledger tab, and between tabs elsewhere.
    if (pressed("nav_left")) {
        // Adding n - 1 steps back without going negative: from 0 with 3 actions, (0 + 2) % 3 = 2.
        if (t.footerFocused) t.focusedAction = (t.focusedAction + n - 1) % n;
        else if (ledger) t.detailFocused = false;
        else cycleEndScreenTab(room, -1);
        return;
    }
    if (pressed("nav_right")) {
        if (t.footerFocused) t.focusedAction = (t.focusedAction + 1) % n;
        else if (ledger) t.detailFocused = true;
        else cycleEndScreenTab(room, +1);
        return;
    }
    if (pressed("nav_down")) {
        // Past the last row, or with nothing to scroll, the focus drops to the footer.
        if (!moveEndScreenSelection(room, +1, l)) t.footerFocused = true;
        return;
    }
    if (pressed("nav_up")) {
        // The first press up only leaves the footer; the selection is still where it was and moves
        // with the next press.
        if (t.footerFocused) {
            t.footerFocused = false;
            return;
        }
        // At the top of the list nothing moves, and the remaining keys of this update are still
        // read.
        if (moveEndScreenSelection(room, -1, l)) return;
    }
    if (pressed("confirm")) {
        // The pad's confirm steps into a ledger's detail before it reaches the footer.
        const bool padOnly = host.input->GamepadActionPressed("confirm") && !key("Enter") && !key("Space");
        // Enter and Space skip this step and run the focused action at once, even when the footer
        // is not focused.
        if (padOnly && !t.footerFocused && ledger) {
            t.detailFocused = true;
            return;
        }
        performEndScreenAction(room, actions[size_t(t.focusedAction)].ID);
        return;
    }
    bool acted = false;
    // These actions may be unavailable, so the result is kept: only a performed action holds back
    // the wheel below.
    if (key("R") || (cursor && host.input->PadXPressed())) acted = performEndScreenAction(room, endActionRetry);
    else if (key("N")) acted = performEndScreenAction(room, endActionNext);
    else if (pressed("cancel")) {
        // Searches from the last action to the first. The test compares before it decrements, so
        // the unsigned index ends cleanly after 0.
        for (size_t i = actions.size(); i-- > 0;) {
            if (actions[i].ID == endActionLeave || actions[i].ID == endActionAbandon) {
                acted = performEndScreenAction(room, actions[i].ID);
                break;
            }
        }
    }
    // The wheel comes last and only if no action ran, because the layout l was computed for the
    // state before it.
    if (!acted) updateEndScreenPointerScroll(room, px, py, l, host.input != nullptr ? host.input->WheelY() : 0);
}

}  // namespace hw::gameplay
