/*
 * Builds a description of the hub's screen as named items with rectangles given as fractions of
 * the screen. It starts from the navigation state, adds the sidebar groups and the active group's
 * entries, then the skills panel and LAN lobby when they apply. The pages append their own items
 * last. View and Focus begin as the group's name and are refined by the entry in focus, so the
 * order of the steps matters.
 */
#include "internal/scenes/stageselect/hub_pages.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"

namespace hw::stageselect {

// The hub's screen as the development server reads it: each group where
// its sidebar row is drawn, and each entry where its landing card is drawn
// while the grid shows (elsewhere the entries are reached by keys, and keep
// a row along the content's top).
game::MCPUIState Scene::MCPUIState() {
    double W = screenW(), H = screenH();
    game::MCPUIState s;
    s.Scene = "stage_select";
    TabGroup active = nav.group();
    const auto& g = tabGroups()[size_t(active)];
    s.View = g.name;
    s.Focus = g.name;
    auto groupsShown = hubNav::groups(creditsUnlocked(saveManager));
    for (TabGroup id : groupsShown) {
        // Positions are divided by the screen size: a row at x 480 on a 1920 wide screen is
        // reported as 0.25.
        UIRect r = hubSidebar::groupRow(id, creditsUnlocked(saveManager));
        s.Items.push_back({tabGroups()[size_t(id)].name, "group_tab", r.X / W, r.Y / H, r.W / W, r.H / H, id == active});
    }
    // A group with a single entry gets no sub items; its own row already stands for it.
    if (g.entries.size() > 1) {
        const std::vector<gridCardDef>* cards = nullptr;
        if (topLevelGridVisible()) {
            cards = active == GroupPlay           ? &playGridCards()
                    : active == GroupExperimental ? &experimentalGridCards()
                    : active == GroupArsenal      ? &armoryGridCards()
                    : active == GroupCodex        ? &codexGridCards()
                    : active == GroupOptions      ? &optionsCards()
                                                  : nullptr;
        }
        // Static, so the reference bound below stays valid when no cards are showing.
        static const std::vector<gridCardRect> none;
        const auto& rects = cards != nullptr ? grids.laidOut(pageHub(), *cards) : none;
        // The fallback row splits the width, less 50 at each side, evenly. With 4 entries on 1920,
        // a slot is 455 wide and the second starts at 505.
        double slot = (W - 100) / double(g.entries.size());
        for (size_t i = 0; i < g.entries.size(); ++i) {
            const auto& e = g.entries[i];
            // Several entries can share the stages or options tab, so those two need their sub
            // index to match as well. For other tabs the tab alone decides.
            bool focused = e.tab == nav.tab() && (e.tab == TabStages    ? e.sub == nav.stagesSub()
                                                  : e.tab == TabOptions ? e.sub == nav.optionsSub()
                                                                        : true);
            if (focused) {
                s.View = std::string(g.name) + "/" + e.label;
                s.Focus = e.label;
            }
            game::MCPUIItem item{e.label, "sub_tab", (slot * double(i) + 50) / W, contentTop / H, slot / W,
                                 (stageSelectUsesPhoneLayout() ? 48 : 35) / H, focused};
            // Without cards the loop does not run and the item keeps its fallback rectangle. The
            // check on rects stops at the last card that was laid out.
            for (size_t c = 0; cards != nullptr && c < cards->size() && c < rects.size(); ++c) {
                const auto& card = (*cards)[c];
                if (card.Tab != e.tab || ((e.tab == TabStages || e.tab == TabOptions) && card.SubIndex != e.sub)) continue;
                const auto& r = rects[c];
                item.X = r.x / W, item.Y = r.y / H, item.W = r.w / W, item.H = r.h / H;
                break;
            }
            s.Items.push_back(std::move(item));
        }
    }
    // Appended after the loop above, which overwrites View when it finds the entry in focus.
    if (pages->skillsTab.isOpen()) s.View += "/SKILLS/" + pages->skillsTab.tower();
    // The LAN lobby's status line at the screen's foot (the host's address and join code).
    const lanLobby* lobby = pages->lobbyTab.existing();
    // The zero rectangle marks text to be read, with no place to click.
    if (lobby && nav.tab() == TabMultiplayer && !lobby->st.status.empty())
        s.Items.push_back({lobby->st.status, "status", 0, 0, 0, 0, false});
    // The LAN search's rows, one a listed host, and its manual address entry.
    if (lobby && nav.tab() == TabMultiplayer && !stageSelectUsesPhoneLayout()) {
        const auto& ls = lobby->st;
        // The host list is reported just while the search itself is showing, not while an address
        // is typed, a connection is being made or another lobby step is open.
        if (ls.joining && !ls.inputFocus && !ls.mpClient && !ls.dialing && !ls.hosting && !ls.selectingIP &&
            !ls.selectingDuetSuite && !ls.selectingVersusTraining && !ls.reviewingVersus && !ls.selectingDuetActivity) {
            const auto l = pages->lobbyTab.multiplayerLayout(pageHub());
            const auto hosts = lobby->hosts();
            const double k = l.k;  // the list grows with the text above 100 %
            for (size_t i = 0; i < hosts.size(); ++i)
                s.Items.push_back({hosts[i].Addr, "lan_host", (l.cx - 170 * k) / W, (l.y1 + 68 * k * double(i)) / H,
                                   340 * k / W, 60 * k / H, false});
            // The button sits below the rows: two hosts put it 68 * 2 + 8 = 144 below the list's
            // top at scale 1, and an empty list puts it 38 below.
            const double b = l.y1 + (hosts.empty() ? 38 : 68 * double(hosts.size()) + 8) * k;
            s.Items.push_back(
                {"ENTER IP MANUALLY", "button", (l.cx - 120 * k) / W, b / H, 240 * k / W, 44 * k / H, false});
        }
    }
    s.Hint = "tab cycles groups, q/e cycle sub-tabs, arrows + enter drive tab content (grids/rows); use screenshot "
             "for content cards";
    pages->reportUpgrades(pageHub(), tutorialPages(), s);
    return s;
}

}  // namespace hw::stageselect
