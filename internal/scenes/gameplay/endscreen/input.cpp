// The end screen's input step: visible tabs, tab cycling, footer focus,
// per-tab selections and scrolling, shortcut keys and the pointer.

#include <algorithm>
#include <cmath>

#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

namespace {

constexpr endScreenTab allTabs[] = {endTabOverview, endTabTowers, endTabTimeline, endTabZizidues, endTabProgress};
constexpr endScreenTab overviewOnly[] = {endTabOverview};
constexpr endScreenTab guestCoopTabs[] = {endTabOverview, endTabProgress};

// Keeps row r of height h inside a list of height L scrolled by s.
void scrollIntoView(double& s, int64_t r, double h, double L) {
    double top = double(r) * h;
    if (s > top) s = top;
    else if (top + h > s + L) s = top + h - L;
}

// Moves a selection within n rows; false when it cannot move.
bool stepWithin(int64_t& sel, int64_t n, int step) {
    if (n <= 0) return false;
    int64_t next = sel + step;
    if (next < 0 || next >= n) return false;
    sel = std::clamp<int64_t>(next, 0, n - 1);
    return true;
}

}  // namespace

endScreenViewport Scene::endScreenView() const {
    endScreenViewport v;
    v.screenClass = screenClass;
    if (input != nullptr) {
        const layoutMetrics m = input->Layout();
        v.screenClass = m.screenClass;
        v.width = m.screenW, v.height = m.screenH;
        v.left = m.left(), v.top = m.top(), v.right = m.screenW - m.rightEdge(), v.bottom = m.tablet() ? m.insetBottom : 0;
    }
    return v;
}

std::span<const endScreenTab> Scene::endScreenVisibleTabs() const {
    const bool connected = mp.conn != nullptr;
    if (gameMode == ModeVersus && (connected ? !mp.isHost : true)) return overviewOnly;
    if (gameMode == ModeCoop && connected && !mp.isHost) return guestCoopTabs;
    return allTabs;
}

void Scene::normalizeEndScreenTab() {
    auto tabs = endScreenVisibleTabs();
    if (std::find(tabs.begin(), tabs.end(), endScreen.tabs.activeTab) == tabs.end()) endScreen.tabs.activeTab = tabs[0];
}

void Scene::cycleEndScreenTab(int step) {
    auto tabs = endScreenVisibleTabs();
    const int64_t n = int64_t(tabs.size());
    auto it = std::find(tabs.begin(), tabs.end(), endScreen.tabs.activeTab);
    int64_t at = it == tabs.end() ? 0 : int64_t(it - tabs.begin());
    endScreen.tabs.activeTab = tabs[size_t(((at + step) % n + n) % n)];
}

int64_t Scene::endScreenTimelineRowCount() {
    const auto& t = endScreen.finalTimelineTypeStats;
    return t.capacity() > 0 ? int64_t(t.size()) : int64_t(getTowerStatsByType().size());
}

int64_t Scene::endScreenZiziduRowCount() {
    if (endScreen.finalZiziduStats.capacity() > 0) return int64_t(endScreen.finalZiziduStats.size());
    std::vector<ziziduStat> fresh;
    computeZiziduStats(fresh);
    return int64_t(fresh.size());
}

std::span<const endTowerResult> Scene::selectedEndTowerResults() {
    const auto& types = getTowerStatsByType();
    if (types.empty()) return {};
    int64_t i = endScreen.tabs.selectedTowerType;
    if (i < 0 || i >= int64_t(types.size())) i = 0;
    return endTowerResultsForType(types[size_t(i)].TowerID);
}

int64_t Scene::selectedEndZiziduEventCount() const {
    const auto& zs = endScreen.finalZiziduStats;
    if (zs.empty()) return 0;
    int64_t i = endScreen.tabs.selectedZizidu;
    if (i < 0 || i >= int64_t(zs.size())) i = 0;
    const auto& log = endScreen.statsFinalized ? endScreen.finalCoreZizidues : coreZizidues;
    return std::count_if(log.begin(), log.end(), [&](const coreZizidu& z) { return z.EnemyID == zs[size_t(i)].EnemyID; });
}

endScreenTabPanes Scene::endScreenTowerPanes(const endScreenLayout& l) {
    endScreenTabPanes p = computeEndScreenTabPanes(endTabTowers, screenClass == 2, l);
    int64_t detail = int64_t(selectedEndTowerResults().size());
    adaptiveEndScreenMasterDetailPanes(int64_t(getTowerStatsByType().size()), detail > 0 ? detail : 2, 42, 48, 92,
                                       52, p);
    return p;
}

endScreenTabPanes Scene::endScreenZiziduPanes(const endScreenLayout& l) {
    endScreenTabPanes p = computeEndScreenTabPanes(endTabZizidues, screenClass == 2, l);
    int64_t detail = selectedEndZiziduEventCount();
    adaptiveEndScreenMasterDetailPanes(int64_t(endScreen.finalZiziduStats.size()), detail > 0 ? detail : 2, 42, 48,
                                       62, 44, p);
    return p;
}

endScreenOverviewOptions Scene::endScreenOverviewLayoutOptions() const {
    endScreenOverviewOptions o;
    const endScreenState& e = endScreen;
    int tiles = int(e.finalTotalTowers > 0) + int(!e.finalTowerTypeStats.empty()) + int(e.finalFullyUpgraded > 0);
    o.snapshotTiles = tiles > 0 ? tiles + 1 : 0;
    o.nextPreview = endScreenVictory() && endScreenHasNextLevel();
    o.victoryQuote = endScreenVictory() && !victoryQuote.empty() && ((gameMode == ModeCampaign && levelNum == 75) || gameMode == ModeCoop);
    o.uiScale = 1;
    return o;
}

endScreenProgressOptions Scene::endScreenProgressLayoutOptions(double w) const {
    endScreenProgressOptions o;
    o.twoColumn = screenClass != 2 && w >= 920;
    o.reward = gameMode != ModeRoguelike ? crystalsAwarded >= 1 : rogue.hasEncounterCfg && endScreenVictory();
    o.coop = gameMode == ModeCoop;
    o.mastery = gameMode == ModeCampaign;
    o.synergyRows = int(endScreen.finalSynergyProgress.size());
    o.challenge = gameMode == ModeChallenge && challenge.def.has_value();
    o.objectiveRows = o.challenge ? int(challenge.def->Objectives.size()) : 0;
    o.heroXP = heroTower != nullptr && gameMode != ModeCoop;
    return o;
}

bool Scene::moveEndScreenSelection(int step, const endScreenLayout& l) {
    endScreenTabbedState& t = endScreen.tabs;
    auto scrollWhole = [&](double& scroll, double content, double viewport) {
        double maxS = std::max(0.0, content - viewport);
        if (step > 0 && scroll >= maxS) return false;
        if (step < 0 && scroll <= 0) return false;
        scroll = std::clamp(scroll + 44.0 * step, 0.0, maxS);
        return true;
    };
    switch (t.activeTab) {
        case endTabOverview: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabOverview, screenClass == 2, l);
            auto o = computeEndScreenOverviewLayout(endScreenOverviewLayoutOptions(), p.master.x, p.master.y,
                                                    p.master.w, p.master.h, 0);
            return scrollWhole(t.overviewScroll, o.contentHeight, p.master.h);
        }
        case endTabProgress: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabProgress, screenClass == 2, l);
            auto o = computeEndScreenProgressLayout(p.master.x, p.master.y, p.master.w, p.master.h, 0,
                                                    endScreenProgressLayoutOptions(p.master.w));
            return scrollWhole(t.progressScroll, o.contentHeight, p.master.h);
        }
        case endTabTowers: {
            endScreenTabPanes p = endScreenTowerPanes(l);
            if (t.detailFocused) {
                if (!stepWithin(t.selectedTowerRow, int64_t(selectedEndTowerResults().size()), step)) return false;
                scrollIntoView(t.towerResultScroll, t.selectedTowerRow, 52, p.detail.h - 92);
                return true;
            }
            if (!stepWithin(t.selectedTowerType, int64_t(getTowerStatsByType().size()), step)) return false;
            t.selectedTowerRow = 0, t.towerResultScroll = 0;
            scrollIntoView(t.towerTypeScroll, t.selectedTowerType, 48, p.master.h - 42);
            return true;
        }
        case endTabTimeline: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabTimeline, screenClass == 2, l);
            if (!stepWithin(t.selectedTimelineType, endScreenTimelineRowCount(), step)) return false;
            scrollIntoView(t.timelineTypeScroll, t.selectedTimelineType, 48, p.master.h - 42);
            return true;
        }
        case endTabZizidues: {
            endScreenTabPanes p = endScreenZiziduPanes(l);
            if (t.detailFocused) {
                if (!stepWithin(t.selectedZiziduRow, selectedEndZiziduEventCount(), step)) return false;
                scrollIntoView(t.ziziduEventScroll, t.selectedZiziduRow, 44, p.detail.h - 62);
                return true;
            }
            if (!stepWithin(t.selectedZizidu, int64_t(endScreen.finalZiziduStats.size()), step)) return false;
            t.selectedZiziduRow = 0, t.ziziduEventScroll = 0;
            scrollIntoView(t.ziziduTypeScroll, t.selectedZizidu, 48, p.master.h - 42);
            return true;
        }
        default: return false;
    }
}

bool Scene::handleEndScreenContentClick(double x, double y, const endScreenLayout& l) {
    endScreenTabbedState& t = endScreen.tabs;
    // Only rows wholly visible under the header can be hit.
    auto rowAt = [&](endScreenRect pane, double header, double h, double s, int64_t n) -> int64_t {
        endScreenRect area = endScreenRectBelowHeader(pane, header);
        if (!area.contains(x, y)) return -1;
        int64_t first = std::max<int64_t>(0, int64_t(std::ceil(s / h)));
        int64_t last = std::min<int64_t>(n, std::max<int64_t>(first, int64_t(std::floor((s + area.h) / h))));
        int64_t row = int64_t((y - area.y + s) / h);
        return row >= first && row < last ? row : -1;
    };
    switch (t.activeTab) {
        case endTabTowers: {
            endScreenTabPanes p = endScreenTowerPanes(l);
            if (int64_t r = rowAt(p.master, 42, 48, t.towerTypeScroll, int64_t(getTowerStatsByType().size())); r >= 0) {
                t.selectedTowerType = r, t.selectedTowerRow = 0, t.towerResultScroll = 0;
                t.footerFocused = t.detailFocused = false;
                return true;
            }
            if (int64_t r = rowAt(p.detail, 92, 52, t.towerResultScroll, int64_t(selectedEndTowerResults().size()));
                r >= 0) {
                t.selectedTowerRow = r, t.detailFocused = true, t.footerFocused = false;
                return true;
            }
            return false;
        }
        case endTabTimeline: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabTimeline, screenClass == 2, l);
            if (int64_t r = rowAt(p.master, 42, 48, t.timelineTypeScroll, endScreenTimelineRowCount()); r >= 0) {
                t.selectedTimelineType = r, t.footerFocused = false;
                return true;
            }
            return false;
        }
        case endTabZizidues: {
            endScreenTabPanes p = endScreenZiziduPanes(l);
            if (int64_t r = rowAt(p.master, 42, 48, t.ziziduTypeScroll, endScreenZiziduRowCount()); r >= 0) {
                t.selectedZizidu = r, t.selectedZiziduRow = 0, t.ziziduEventScroll = 0;
                t.footerFocused = t.detailFocused = false;
                return true;
            }
            if (int64_t r = rowAt(p.detail, 62, 44, t.ziziduEventScroll, selectedEndZiziduEventCount()); r >= 0) {
                t.selectedZiziduRow = r, t.detailFocused = true, t.footerFocused = false;
                return true;
            }
            return false;
        }
        default: return false;
    }
}

bool Scene::activateEndScreenPointer(std::span<const endScreenAction> actions, double x, double y,
                                     const endScreenLayout& l) {
    endScreenTabbedState& t = endScreen.tabs;
    auto tabs = endScreenVisibleTabs();
    if (l.tabBar.contains(x, y) && !tabs.empty()) {
        size_t i = std::min(tabs.size() - 1, size_t((x - l.tabBar.x) / (l.tabBar.w / double(tabs.size()))));
        t.activeTab = tabs[i];
        t.footerFocused = false;
        return true;
    }
    for (int i = 0; i < l.buttonCount && size_t(i) < actions.size(); ++i) {
        const endScreenRect& b = l.buttonRects[size_t(i)];
        if (b.w > 0 && b.h > 0 && b.contains(x, y)) {
            t.focusedAction = i, t.footerFocused = true;
            performEndScreenAction(actions[size_t(i)].ID);
            return true;
        }
    }
    return handleEndScreenContentClick(x, y, l);
}

void Scene::updateEndScreenPointerScroll(double x, double y, const endScreenLayout& l, double wheel) {
    if (wheel == 0) return;
    endScreenTabbedState& t = endScreen.tabs;
    double* target = nullptr;
    double viewport = 0, content = 0;
    auto region = [&](endScreenRect pane, double header, double* s, double rows, double h) {
        endScreenRect a = endScreenRectBelowHeader(pane, header);
        if (target != nullptr || !a.contains(x, y)) return;
        target = s, viewport = a.h, content = rows * h;
    };
    switch (t.activeTab) {
        case endTabOverview: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabOverview, screenClass == 2, l);
            auto o = computeEndScreenOverviewLayout(endScreenOverviewLayoutOptions(), p.master.x, p.master.y,
                                                    p.master.w, p.master.h, 0);
            if (o.main.contains(x, y)) target = &t.overviewScroll, viewport = o.main.h, content = o.contentHeight;
            break;
        }
        case endTabProgress: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabProgress, screenClass == 2, l);
            auto o = computeEndScreenProgressLayout(p.master.x, p.master.y, p.master.w, p.master.h, 0,
                                                    endScreenProgressLayoutOptions(p.master.w));
            if (p.master.contains(x, y)) target = &t.progressScroll, viewport = p.master.h, content = o.contentHeight;
            break;
        }
        case endTabTowers: {
            endScreenTabPanes p = endScreenTowerPanes(l);
            region(p.master, 42, &t.towerTypeScroll, double(getTowerStatsByType().size()), 48);
            region(p.detail, 92, &t.towerResultScroll, double(selectedEndTowerResults().size()), 52);
            break;
        }
        case endTabTimeline: {
            endScreenTabPanes p = computeEndScreenTabPanes(endTabTimeline, screenClass == 2, l);
            region(p.master, 42, &t.timelineTypeScroll, double(endScreenTimelineRowCount()), 48);
            break;
        }
        case endTabZizidues: {
            endScreenTabPanes p = endScreenZiziduPanes(l);
            region(p.master, 42, &t.ziziduTypeScroll, double(endScreen.finalZiziduStats.size()), 48);
            region(p.detail, 62, &t.ziziduEventScroll, double(selectedEndZiziduEventCount()), 44);
            break;
        }
        default: break;
    }
    if (target == nullptr) return;
    *target = std::clamp(*target - 44 * wheel, 0.0, std::max(0.0, content - viewport));
}

void Scene::updateTabbedEndScreen() {
    endScreenState& e = endScreen;
    endScreenTabbedState& t = e.tabs;
    if (!t.initialized) {
        t.initialized = true;
        t.activeTab = endTabOverview;
        t.focusedAction = 0;
        t.selectedTowerType = t.selectedTowerRow = t.selectedTimelineType = t.selectedZizidu = t.selectedZiziduRow = 0;
    }
    normalizeEndScreenTab();
    if (gameMode == ModeTutorial && endScreenVictory() && saveManager != nullptr && !e.tutorialMarked) {
        // Marked once: the save manager merges repeats, but the call is not free.
        saveManager->SetTutorialCompleted(true);
        e.tutorialMarked = true;
    }
    if (gameMode == ModeCampaign && levelNum == 75 && state == StateVictory) e.ariaRevealTimer += 1.0 / 60;
    if (e.seedCopiedTimer > 0) e.seedCopiedTimer -= 1.0 / 60;
    auto pressed = [&](std::string_view a) { return input != nullptr && input->ActionPressed(a); };
    auto key = [&](std::string_view k) { return input != nullptr && input->KeyJustPressed(k); };
    if (gameMode == ModeDaily && dailySeed != 0 && screenClass != 2 && key("C")) {
        if (auto* clip = dynamic_cast<ClipboardWriter*>(game)) {
            char buf[24];
            int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(dailySeed));
            clip->WriteClipboard({buf, size_t(n)});
        }
        e.seedCopiedTimer = 2;
    }
    auto actions = endScreenAvailableActions();
    if (actions.empty()) return;
    if (t.focusedAction >= int64_t(actions.size())) t.focusedAction = int64_t(actions.size()) - 1;
    if (t.focusedAction < 0) t.focusedAction = 0;
    const endScreenLayout l = currentEndScreenLayout(endScreenView(), int(actions.size()));
    auto [px, py] = input != nullptr ? input->PointerPosition() : std::pair<double, double>{0, 0};
    if (input != nullptr && input->MouseJustPressed() && activateEndScreenPointer(actions, px, py, l)) return;
    const bool shift = input != nullptr && (input->KeyHeld("ShiftLeft") || input->KeyHeld("ShiftRight"));
    if (pressed("tab_prev") || (key("Tab") && shift)) {
        cycleEndScreenTab(-1), t.footerFocused = false;
        return;
    }
    if ((pressed("tab_next") && !shift) || key("T")) {
        const bool coopGuest = gameMode == ModeCoop && mp.conn != nullptr && !mp.isHost;
        if (key("T")) {
            if (!coopGuest) t.activeTab = endTabTowers;
        } else {
            cycleEndScreenTab(+1);
        }
        t.footerFocused = false;
        return;
    }
    const int64_t n = int64_t(actions.size());
    const bool ledger = t.activeTab == endTabTowers || t.activeTab == endTabZizidues;
    if (pressed("nav_left")) {
        if (t.footerFocused) t.focusedAction = (t.focusedAction + n - 1) % n;
        else if (ledger) t.detailFocused = false;
        else cycleEndScreenTab(-1);
        return;
    }
    if (pressed("nav_right")) {
        if (t.footerFocused) t.focusedAction = (t.focusedAction + 1) % n;
        else if (ledger) t.detailFocused = true;
        else cycleEndScreenTab(+1);
        return;
    }
    if (pressed("nav_down")) {
        if (!moveEndScreenSelection(+1, l)) t.footerFocused = true;
        return;
    }
    if (pressed("nav_up")) {
        if (t.footerFocused) {
            t.footerFocused = false;
            return;
        }
        if (moveEndScreenSelection(-1, l)) return;
    }
    if (pressed("confirm")) {
        performEndScreenAction(actions[size_t(t.focusedAction)].ID);
        return;
    }
    bool acted = false;
    if (key("R")) acted = performEndScreenAction(endActionRetry);
    else if (key("N")) acted = performEndScreenAction(endActionNext);
    else if (pressed("cancel")) {
        for (size_t i = actions.size(); i-- > 0;) {
            if (actions[i].ID == endActionLeave || actions[i].ID == endActionAbandon) {
                acted = performEndScreenAction(actions[i].ID);
                break;
            }
        }
    }
    if (!acted) updateEndScreenPointerScroll(px, py, l, input != nullptr ? input->WheelY() : 0);
}

}  // namespace hw::gameplay
