// The crossover picker: one ARIA ability of any archetype, kept in the
// profile for the runs to come.

#include <algorithm>
#include <cmath>

#include "internal/rogue/archetypes.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/rogue_tab.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {

// Centres the panel with at least 40 pixels around it until it reaches its 1280 by 820 cap. A
// 1280x720 screen gives 1200x640 at (40, 40); a 1920x1080 one gives 1280x820 at (320, 130).
rogueRect rogueCrossoverPanel(double sw, double sh) {
    const double w = std::min(sw - 80, 1280.0), h = std::min(sh - 80, 820.0);
    return {(sw - w) / 2, (sh - h) / 2, w, h};
}

// Both the tap handler and the drawing take their cards from here with the same panel, so what is
// hit is what is shown.
std::vector<rogueCrossoverCard> rogueCrossoverPickerLayout(const rogueRect& p) {
    std::vector<rogueCrossoverCard> cards;
    // The 80 is 20 at each side plus four gaps of 10; the 164 is 108 above the cards, two gaps of
    // 8 and 40 below. A 1280 wide panel gets columns of 240.
    const double colW = (p.w - 80) / 5, cardH = (p.h - 164) / 3;
    for (int j = 0; j < 5 && cards.size() < 15; ++j) {
        const auto& a = rogue::GetArchetype(rogue::ArchetypeID(j));
        if (a.Name.empty()) continue;
        int k = 0;
        // i is the ability's index and k the row, so a skipped ability leaves no gap. If index 1
        // is skipped, abilities 0, 2 and 3 fill rows 0, 1 and 2, and each card still carries its
        // real index.
        for (int i = 0; i < 4 && k < 3 && cards.size() < 15; ++i) {
            if (a.Abilities[size_t(i)].Type == 4) continue;  // the rewind is every archetype's own
            cards.push_back({{p.x + 20 + j * (colW + 10), p.y + 108 + k * (cardH + 8), colW, cardH}, j, i});
            ++k;
        }
    }
    return cards;
}

void Scene::updateRogueCrossoverPicker() {
    if (in->KeyJustPressed(keyEscape) || (actions != nullptr && actions->JustPressed(ActionCancel))) {
        rogueTab.crossoverOpen = false;
        cancelClaimedThisFrame = true;
        return;
    }
    const tap t = justTapped();
    if (!t.happened) return;
    const rogueRect panel = rogueCrossoverPanel(screenW(), screenH());
    // A tap outside closes the picker with the earlier choice kept, and claims the cancel just as
    // the key does.
    if (!panel.contains(t.x, t.y)) {
        rogueTab.crossoverOpen = false;
        cancelClaimedThisFrame = true;
        return;
    }
    // Taps on the title band or the bottom margin do nothing and leave the picker open. Cards
    // start at 108 and end 40 above the bottom, so none loses any area to this.
    if (t.y < panel.y + 70 || t.y > panel.y + panel.h - 40) return;
    for (const auto& c : rogueCrossoverPickerLayout(panel)) {
        if (!c.rect.contains(t.x, t.y)) continue;
        rogueTab.crossover = {c.archetype, c.ability};
        // Without a store the choice still holds in the tab's own state, but is not handed on to
        // be saved.
        if (auto* store = rogueStore()) store->SetRogueCrossover(rogueTab.crossover);
        rogueTab.crossoverOpen = false;
        return;
    }
}

void Scene::drawRogueCrossoverPicker(drovik::Image* dst) {
    if (!rogueTab.crossoverOpen) return;
    using namespace palette;
    const rogueRect p = rogueCrossoverPanel(screenW(), screenH());
    ui::FlushReadableLayer(dst);
    shapes::DrawRect(dst, {1, 3, 8, 218}, 0, 0, screenW(), screenH());
    ui::SurfaceStyle ps;
    ps.Accent = cyan, ps.Fill = {6, 10, 20, 246}, ps.Elevation = ui::SurfaceFloating, ps.Depth = 6, ps.Time = time;
    ui::DrawSurface(dst, p.x, p.y, p.w, p.h, ps);
    ui::DrawVaveText(dst, "ARCHETYPE CROSSOVER", cyan, std::trunc(p.x + 20), std::trunc(p.y + 18), 22, 1.5);
    for (const auto& c : rogueCrossoverPickerLayout(p)) {
        const auto& a = rogue::GetArchetype(rogue::ArchetypeID(c.archetype));
        const RGBA k{a.Color.R, a.Color.G, a.Color.B, 255};
        // Both numbers must match, as the same ability index occurs under several archetypes.
        const bool chosen = rogueTab.crossover == std::pair<int64_t, int64_t>{c.archetype, c.ability};
        ui::SurfaceStyle cs;
        cs.Accent = chosen ? k : divided(k, 3, 255), cs.Fill = divided(k, chosen ? 5 : 10, 190);
        cs.Elevation = ui::SurfaceRaised, cs.Depth = 3, cs.Time = time;
        cs.State = chosen ? ui::StateSelected : ui::IsHovered(c.rect.x, c.rect.y, c.rect.w, c.rect.h) ? ui::StateHover
                                                                                                       : ui::StateIdle;
        // Text is placed from the rectangle the surface returns, not from the card's own, and cut
        // to whole pixels.
        const auto f = ui::DrawSurface(dst, c.rect.x, c.rect.y, c.rect.w, c.rect.h, cs);
        const auto& ab = a.Abilities[size_t(c.ability)];
        ui::drawUITextTwinned(dst, a.Name, k, std::trunc(f.X + 10), std::trunc(f.Y + 8), 14);
        ui::drawUITextTwinned(dst, ab.Name, text, std::trunc(f.X + 10), std::trunc(f.Y + 28),
                              ui::FitUIFontSize(ab.Name, f.W - 20, 17, 9));
        ui::DrawUITextWrapped(dst, ab.Description, divided(text, 1, 200), std::trunc(f.X + 10), std::trunc(f.Y + 54),
                              f.W - 20, 14);
    }
}

}  // namespace hw::stageselect
