// The development agent's view of a phone page, from the geometry that
// drawing and taps use.

#include <algorithm>

#include "internal/game/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

// Turns the current phone page into a list of labelled items with positions, plus the focused
// entry's title and a usage hint. The page's kind decides which items follow the common buttons:
// map nodes, reward cards or list rows. Positions are fractions of the screen, and parts hidden by
// scrolling are clipped or left out.
game::MCPUIState Scene::phoneMCPUIState() {
    const phoneRunGeometry& g = measurePhoneRun();
    const phoneRunPage& p = phone.page;
    const phoneRunCursor& c = phoneCursor();
    const game::UILayoutMetrics m = game::CurrentLayoutMetrics();
    // A screen size of zero or less is replaced by 1 to keep the divisions below valid.
    const double rw = m.ScreenWidth > 0 ? m.ScreenWidth : 1, rh = m.ScreenHeight > 0 ? m.ScreenHeight : 1;
    game::MCPUIState s;
    s.Scene = "rogue";
    s.View = p.title;
    // The cursor may point past the end of the list: selected 7 among 3 entries focuses the last.
    // An empty page leaves the focus unset.
    if (!p.entries.empty()) s.Focus = p.entries[size_t(std::clamp<int64_t>(c.selected, 0, int64_t(p.entries.size()) - 1))].title;
    auto add = [&](std::string label, std::string kind, phoneRunRect r, bool focused) {
        // Rectangles without area are dropped here, which also discards rows whose clipped height
        // comes out negative.
        if (r.w <= 0 || r.h <= 0) return;
        s.Items.push_back({std::move(label), std::move(kind), r.x / rw, r.y / rh, r.w / rw, r.h / rh, focused});
    };
    add("Back", "button", g.back, false);
    if (phoneShowsBuild()) add("Build", "button", g.build, false);
    for (const phoneRunButton& b : g.buttons) add(b.label, b.enabled ? "button" : "disabled", b.rect, false);
    if (g.bark.h > 0) add("Read ARIA message", "button", g.bark, false);
    if (p.mapView) {
        if (const auto* rows = g.list.w > 0 ? phoneMapRows() : nullptr) {
            // Half the tap square's side: 24 units, or more if the minimum touch size demands it.
            const double half = std::max(24 * phoneRunUnit(), double(game::Layout().MinTouchSize) / 2);
            for (const auto& row : *rows)
                for (const int64_t id : row) {
                    const rogue::Node* n = runState->Map->Find(id);
                    if (n == nullptr) continue;
                    const auto [cx, cy] = phoneMapNodePos(id, g);
                    // A node counts as visible while its centre lies inside the map area; its
                    // square is then cut at the top and bottom edges.
                    if (!g.list.contains(cx, cy)) continue;
                    const double top = std::max(cy - half, g.list.y), bottom = std::min(cy + half, g.list.y + g.list.h);
                    add(std::string(roguescreens::nodeTypeLabel(n->Type)), "node", {cx - half, top, 2 * half, bottom - top},
                        id == mapSelectedNode);
                }
        }
    } else if (!g.rewardOverview.empty()) {
        for (size_t i = 0; i < g.rewardOverview.size() && i < p.entries.size(); ++i)
            add(p.entries[i].title, "reward", g.rewardOverview[i], int64_t(i) == c.selected);
    } else if (!p.mapView && g.list.w > 0) {
        for (size_t i = 0; i < g.rows.size() && i < p.entries.size(); ++i) {
            // Rows are stored unscrolled, so the scroll is taken off before clipping. A row at
            // 500, 80 high, scrolled by 120 in a list starting at 400 spans 400 to 460. Scrolled
            // by 200 it would end at 380, giving a height of -20.
            const double top = std::max(g.rows[i].y - c.listScroll, g.list.y);
            const double bottom = std::min(g.rows[i].y + g.rows[i].h - c.listScroll, g.list.y + g.list.h);
            add(p.entries[i].title, "inspect", {g.rows[i].x, top, g.rows[i].w, bottom - top}, int64_t(i) == c.selected);
        }
    }
    if (p.mapView) {
        s.Hint = "Drag the full map to explore routes. Tap a node to select it, Details to read its encounter, and Enter to commit.";
    } else if (p.rewardView) {
        s.Hint = "All offered rewards are on this screen. Tap a card or its overview to select it, then Claim to take it. "
                 "Drag vertically to read long effects.";
    } else if (phoneEncounterVisible()) {
        s.Hint = "Read the encounter and contract terms by scrolling. Accept or decline the optional contract, then "
                 "Engage. Map returns to the route.";
    } else if (phoneResultsVisible()) {
        s.Hint = "Scroll through the completed run. Choose Rogue menu or Title screen to leave, or continue Ouroboros "
                 "when available.";
    } else {
        s.Hint = "Tap a visible entry to inspect; use its named action to commit. Drag the list or detail to scroll.";
    }
    s.Transitioning = transitioning;
    return s;
}

}  // namespace hw::roguescene
