// The mutation draft: the tower picker when the run has two or more towers,
// then up to three mutation cards for the chosen tower.

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/rogue/hud.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {


struct pickerLayout {
    double px, py, pw, ph;
    int64_t columns;
    double cw, ch, gap, gx, gy, maxScroll;
};

// The picker's title: below the run HUD's stats panel, which, drawn over the
// screen, covered it at 40; the grid keeps below the title.
double pickerTitleY(const rogue::RunState* run) {
    const double half = ui::TextHeight(24) / 2;
    const double t = currentRogueScreen().T;
    return std::max(t + 40, run ? runHUDStatsBottom(*run) + 12 + half : t + 40);
}

pickerLayout mutationTowerPickerLayout(size_t n, double titleY) {
    pickerLayout l{};
    const rogueScreen sc = currentRogueScreen();
    const double sw = sc.usableW(), sh = sc.A();
    const double top = std::max(sc.T + 100, titleY + ui::TextHeight(24) / 2 + 12);
    // 220 wide at 100 %; a larger UI scale widens the cells with their names.
    const double cw0 = std::min(220.0 * std::max(1.0, ui::EffectiveTextSize(18) / 18), sc.W - 40);
    l.ch = std::max(60.0, sc.touch);
    l.gap = 10;
    l.px = sc.L + 20, l.py = top, l.pw = std::max(0.0, sw - 40), l.ph = std::max(0.0, sc.T + sh - 20 - top);
    l.columns = std::max<int64_t>(1, std::min<int64_t>(int64_t((10 + l.pw) / (10 + cw0)), std::max<int64_t>(1, int64_t(n))));
    l.cw = std::min(cw0, std::max(0.0, (l.pw - double(l.columns - 1) * 10) / double(l.columns)));
    const int64_t rows = (int64_t(n) + l.columns - 1) / l.columns;
    const double content = std::max(0.0, double(rows) * (l.ch + 10) - 10);
    l.gx = sc.L + (sw - ((l.cw + 10) * double(l.columns) - 10)) / 2;
    l.gy = top + std::max(0.0, (l.ph - content) / 2);
    l.maxScroll = std::max(0.0, content - l.ph);
    return l;
}

rs::screenRect pickerCell(const pickerLayout& l, size_t i, double scroll) {
    const double col = double(int64_t(i) % l.columns), row = double(int64_t(i) / l.columns);
    return {l.gx + (l.cw + 10) * col, l.gy + (l.ch + 10) * row - scroll, l.cw, l.ch};
}

struct mutationCardRow {
    double cw, ch, gap, x0, y0;
};

mutationCardRow mutationCardLayout(double s, const std::array<rogue::TowerMutation, 3>& choices, size_t n) {
    const rogueScreen sc = currentRogueScreen();
    const double sw = sc.usableW();
    const double count = double(std::max<size_t>(1, n));
    // 220 wide at 100 %; at a larger UI scale as much wider as its widest name grows.
    double grow = 0;
    for (size_t k = 0; k < std::max<size_t>(1, n) && k < choices.size(); ++k)
        grow = std::max(grow, ui::TextWidthGrowth(choices[k].Name, s));
    const double base = 220 + grow;
    const double total = count * base + (count - 1) * 20, avail = sw - 40;
    const double scale = total > avail ? avail / total : 1;
    mutationCardRow r{};
    r.cw = base * scale, r.gap = 20 * scale;
    r.x0 = sc.L + (sw - (count * r.cw + (count - 1) * r.gap)) / 2;
    const double he = 14 + ui::TextHeight(s - 2) + 8, c = ui::TextHeight(s - 3), d = r.cw - 20;
    double f = 220;
    for (size_t k = 0; k < std::max<size_t>(1, n) && k < choices.size(); ++k) {
        const double ns = rs::fitTextSize(choices[k].Name, d, s);
        const double dh = ui::MeasureUITextWrapped(choices[k].Desc, d, s - 3);
        // The painter's header band and name move down by what their text grows (0 at 100 %).
        const double grown = ui::TextGrowth(ns) / 2 + ui::TextGrowth(s - 2);
        f = std::max(f, ui::TextHeight(ns) + grown + he + 10 + dh + 12 + c + 12);
        // The painter fits the description into what is left; where that would take
        // it below the least readable size, which the floor lifts back, the card
        // grows to hold it there.
        f = std::max(f, rs::rogueMutationCardHeight(choices[k].Name, choices[k].Desc, r.cw, s,
                                                    std::min(s - 3, ui::ReadableBaseSize(7))));
    }
    const double o = sc.cy() - 60, band = std::max(120.0, sc.H - o - (30 + sc.B));
    r.ch = std::min(f, band);
    r.y0 = o + std::max(0.0, (band - r.ch) / 2);
    return r;
}

size_t offeredCount(const std::array<rogue::TowerMutation, 3>& c) {
    size_t n = 0;
    for (const auto& m : c) n += m.Name.empty() ? 0 : 1;
    return n;
}


}  // namespace

void Scene::updateMutationDraft() {
    if (!runState) return;
    if (mutationPickTower) {
        const pickerLayout l = mutationTowerPickerLayout(runState->Towers.size(), pickerTitleY(runState.get()));
        mutationScrollY = std::clamp(mutationScrollY - 30 * wheelY(), 0.0, l.maxScroll);
        const rect panel{l.px, l.py, l.pw, l.ph};
        auto [hx, hy] = hoverPos();
        mutationHover = -1;
        if (panel.contains(hx, hy))
            for (size_t i = 0; i < runState->Towers.size(); ++i)
                if (pickerCell(l, i, mutationScrollY).contains(hx, hy)) mutationHover = int64_t(i);
        int64_t chosen = -1;
        double tx = 0, ty = 0;
        if (justTapped(tx, ty)) {
            for (size_t i = 0; i < runState->Towers.size() && chosen < 0; ++i)
                if (panel.contains(tx, ty) && pickerCell(l, i, mutationScrollY).contains(tx, ty)) chosen = int64_t(i);
            if (chosen < 0) return;
        } else if (const int64_t d = digitPressed(std::min<int64_t>(6, int64_t(runState->Towers.size()))); d >= 0) {
            chosen = d;
        }
        if (chosen < 0) return;
        mutationTowerID = runState->Towers[size_t(chosen)];
        mutationChoices = rogue::GenerateMutationDraft(*runState->RNG, mutationTowerID, runState->Mutations);
        mutationHover = -1;
        mutationPickTower = false;
        persistRun();
        return;
    }
    const size_t n = offeredCount(mutationChoices);
    if (n == 0) return advanceAfterReward();
    const mutationCardRow r = mutationCardLayout(18, mutationChoices, n);
    auto [hx, hy] = hoverPos();
    mutationHover = -1;
    for (size_t k = 0; k < n; ++k)
        if (rect{r.x0 + double(k) * (r.cw + r.gap), r.y0, r.cw, r.ch}.contains(hx, hy)) mutationHover = int64_t(k);
    auto apply = [&](size_t k) {
        applyMutation(mutationTowerID, int64_t(mutationChoices[k].Type));
        advanceAfterReward();
    };
    double tx = 0, ty = 0;
    if (justTapped(tx, ty)) {
        for (size_t k = 0; k < n; ++k)
            if (rect{r.x0 + double(k) * (r.cw + r.gap), r.y0, r.cw, r.ch}.contains(tx, ty)) return apply(k);
    }
    // A tap beside the cards does nothing; the number keys still choose.
    if (const int64_t d = digitPressed(3); d >= 0 && size_t(d) < n) apply(size_t(d));
}

void Scene::drawMutationDraft(drovik::Image* dst) {
    const rogueScreen sc = currentRogueScreen();
    const double sw = sc.usableW();
    if (!runState) return;
    if (mutationPickTower) {
        ui::DrawUITextCenteredSized(dst, "SELECT TOWER TO MUTATE", int(sc.cx()), int(pickerTitleY(runState.get())), rs::amber, 24);
        const pickerLayout l = mutationTowerPickerLayout(runState->Towers.size(), pickerTitleY(runState.get()));
        mutationScrollY = std::clamp(mutationScrollY, 0.0, l.maxScroll);
        drovik::Image* clip = inventoryClipImage(dst, l.px, l.py, l.pw, l.ph);
        if (clip == nullptr) return;
        for (size_t i = 0; i < runState->Towers.size(); ++i) {
            const rect c = pickerCell(l, i, mutationScrollY);
            if (c.y + c.h < l.py || c.y > l.py + l.ph) continue;
            const data::TowerDef* d = data::GetTower(runState->Towers[i]);
            const ui::RGBA col = d ? rs::toRGBA(d->Color) : rs::cyan;
            const std::string_view label = d ? std::string_view(d->Name) : "Tower";
            ui::SurfaceStyle st;
            st.Accent = col;
            st.Fill = {10, 15, 25, 230};
            st.Elevation = ui::SurfaceRaised;
            st.AccentSide = ui::AccentLeft;
            st.Depth = 4;
            st.State = surfaceState(true, false, int64_t(i) == mutationHover);
            st.Time = time;
            const ui::SurfaceRect in = ui::DrawSurface(clip, c.x, c.y, c.w, c.h, st);
            const std::string key = "[" + std::to_string(i + 1) + "]";
            // The name stays centred; where it would reach the key in the corner,
            // whose "[k]" it was drawn over, it keeps to the width between the
            // key and its mirror on the right.
            // The key stands 5 in from the corner; in a small window, a
            // player's four window pixels and a half, and the pixel its
            // whole-pixel place may give up.
            const double ws = shapes::WindowScale();
            const double keyIn = ws < 1 ? std::max(5.0, 4.5 / std::max(ws, 1e-3) + 1) : 5;
            double nx = in.X, nw = in.W, size = rs::fitTextSize(label, l.cw - 30, 18);
            if (const double clear = ui::MeasureText(key, 15).first + 3 + keyIn;
                i < 6 && (in.W - ui::MeasureText(label, size).first) / 2 < clear)
                nx += clear, nw = std::max(0.0, nw - 2 * clear), size = rs::fitTextSize(label, nw, 18);
            ui::DrawUITextInBoxSized(clip, label, col, nx, in.Y, nw, in.H, size);
            if (i < 6) ui::DrawUITextSized(clip, key, int(in.X + keyIn), int(in.Y + 5), 15, {0, 127, 127, 255});
        }
        if (l.maxScroll > 0)
            ui::DrawScrollbar(dst, l.px + l.pw - 4, l.py, 4, l.ph, mutationScrollY, l.maxScroll, l.ph + l.maxScroll, l.ph);
        return;
    }
    const double ty = sc.cy() - 130;
    ui::DrawUITextCenteredSized(dst, "CHOOSE MUTATION", int(sc.cx()), int(ty), rs::amber, 24);
    const data::TowerDef* d = data::GetTower(mutationTowerID);
    const std::string sub = "for " + (d ? d->Name : std::string("Tower"));
    // Below the title's measured line where a large UI scale makes both taller.
    const double subY = ty + 26 + (ui::TextGrowth(24) + ui::TextGrowth(18)) / 2;
    ui::DrawUITextCenteredSized(dst, sub, int(sc.cx()), int(subY), rs::cyan, ui::FitUIFontSize(sub, std::max(0.0, sw) - 40, 18, 9));
    const size_t n = offeredCount(mutationChoices);
    const mutationCardRow r = mutationCardLayout(18, mutationChoices, n);
    for (size_t k = 0; k < n; ++k) {
        const auto [offset, a] = rs::cardAnimProgress(cardAnimTimer, k);
        if (a <= 0) continue;
        const double x = r.x0 + double(k) * (r.cw + r.gap), y = r.y0 + offset;
        rs::drawRogueMutationCard(dst, mutationChoices[k].Name, mutationChoices[k].Desc, int64_t(k) == mutationHover,
                                  false, x, y, r.cw, r.ch, 18, a, leftHeld());
        ui::DrawUITextCenteredSized(dst, "[" + std::to_string(k + 1) + "]", int(x + r.cw / 2),
                                    int(rs::rogueMutationCardHintY(y, r.ch)), {0, 127, 127, 255}, 15);
    }
}

}  // namespace hw::roguescene
