// The phone encounter page as a stack of cards in one or two columns, and
// the footer row of the encounter, market and results pages with the bark
// button at its right end.

#include <algorithm>

#include "internal/game/layout.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/rogue/encounter/previews.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace {

namespace rs = roguescreens;

// Sizes and paints the encounter cards through one routine run in two modes. phoneEncounterCards
// calls phoneEncounterCard without drawing to learn the heights, stacks the results and stores the
// rectangles in phone.encounterCards. drawPhoneEncounter then shifts those rectangles by the
// scroll offset and calls the same routine with drawing on. phoneBriefingFooter sets the body
// rectangle that both of them read, so it has to run before the cards are measured.
constexpr ui::RGBA phoneEncounterWhite{255, 255, 255, 255}, phoneEncounterGreen{0, 255, 100, 255}, phoneEncounterCyan{0, 255, 255, 255},
    phoneEncounterAmber{255, 190, 60, 255}, phoneEncounterRed{255, 50, 50, 255};

// Empty text takes no height, and the width is kept at 1 or more so a very narrow card never wraps
// against zero or a negative width.
double wrappedH(std::string_view text, double width, double size) {
    return text.empty() ? 0 : ui::MeasureUITextWrapped(text, std::max(width, 1.0), size);
}

ui::RGBA ratingColor(std::string_view r) {
    if (r == "Easy") return phoneEncounterGreen;
    if (r == "Medium") return phoneEncounterCyan;
    if (r == "Hard") return phoneEncounterAmber;
    if (r == "Extreme" || r == "Lethal") return phoneEncounterRed;
    return phoneEncounterWhite;
}

}  // namespace

// The returned pointer refers to the scene's own vector, which the next call overwrites. The
// second value is how far the list can scroll, 0 when everything fits.
std::pair<const std::vector<phoneRunRect>*, double> Scene::phoneEncounterCards(const phoneRunGeometry& g) {
    const double u = phoneRunUnit(), gap = 8 * u;
    const std::vector<phoneRunEntry>& entries = phone.page.entries;
    std::vector<phoneRunRect>& out = phone.encounterCards;
    out.assign(entries.size(), {});
    // The threshold grows with the UI scale: at 100 percent two columns need 500 units of body
    // width, at 150 percent 750.
    const int cols = g.body.w / u >= 500.0 * ui::UIScalePercent() / 100 ? 2 : 1;
    const double cw = (g.body.w - double(cols - 1) * gap) / cols;
    double cursor[2] = {g.body.y, g.body.y};
    const rogue::Node* n = runState && runState->Map ? runState->Map->Find(preCombatNodeID) : nullptr;
    // In a single column, a node with contracts shows entry 1 above entry 0. Only the placing
    // order changes: rectangles stay indexed by entry, so out[i] still belongs to entries[i].
    const bool swap = cols == 1 && entries.size() > 1 && n != nullptr && !n->Contracts.empty();
    for (size_t k = 0; k < entries.size(); ++k) {
        const size_t i = swap && k < 2 ? 1 - k : k;
        int col = 0;
        // The first two cards are pinned left and right. Later ones go to the shorter column, with
        // ties going left: cursors at 300 and 200 send the third card right.
        if (cols == 2) col = k == 0 ? 0 : k == 1 ? 1 : cursor[1] < cursor[0] ? 1 : 0;
        const double h = phoneEncounterCard(nullptr, i == 0, false, 0, 0, cw, 0, entries[i]);
        out[i] = {g.body.x + col * (cw + gap), cursor[col], cw, h};
        cursor[col] += h + gap;
    }
    const double lowest = std::max(cursor[0], cursor[1]);
    // Each cursor ends one gap below its last card, so that gap is taken off. With a body from 100
    // to 500, a gap of 8 and a cursor at 628, the range is 120.
    return {&out, std::max(0.0, lowest - gap - (g.body.y + g.body.h))};
}

// Returns the card's height. With draw false, dst may be null and h is ignored. Every advance of
// cur must happen in both modes, or the drawn content no longer fits the measured rectangle.
double Scene::phoneEncounterCard(drovik::Image* dst, bool first, bool draw, double x, double y, double w, double h,
                                 const phoneRunEntry& e) {
    const double u = phoneRunUnit(), pad = 12 * u;
    const double left = x + pad, cw = std::max(w - 2 * pad, 1.0);
    double cur = y + pad;
    if (draw) {
        ui::SurfaceStyle st;
        st.Accent = e.color, st.Fill = ui::DimColorAlpha(e.color, 12, 245);
        st.Elevation = 2, st.State = 0, st.AccentSide = 1, st.Depth = 3, st.Time = time;
        ui::DrawSurface(dst, x, y, w, h, st);
    }
    // Empty text is skipped along with its 6-unit gap, so absent fields leave no hole in the card.
    auto block = [&](std::string_view text, ui::RGBA c, double size) {
        if (text.empty()) return;
        const double th = ui::MeasureUITextWrapped(text, cw, size * u);
        if (draw) ui::DrawUITextWrapped(dst, text, c, left, cur, cw, size * u);
        cur += th + 6 * u;
    };
    const rogue::Node* n = runState && runState->Map ? runState->Map->Find(preCombatNodeID) : nullptr;
    // The icon and the estimate come from the node, so when it isn't found the first card holds
    // only its sections.
    if (first && n != nullptr) {
        // Keeps 58 units free at the right: a 46-unit box for the icon and 12 units of space.
        const double tw = std::max(cw - 58 * u, 1.0);
        const double t1 = wrappedH(e.title, tw, 22 * u), t2 = wrappedH(e.subtitle, tw, 14 * u);
        // The icon sets the minimum height. At u = 1, texts of 26 and 18 need 50, while a lone
        // title of 26 needs 32 and is raised to 46.
        const double H = std::max(46 * u, t1 + t2 + 6 * u);
        if (draw) {
            const double ix = left + cw - 23 * u, iy = cur + 23 * u;
            shapes::DrawCircleOutline(dst, e.color, ix, iy, 22 * u, 2 * u);
            rs::drawNodeIconSized(dst, n->Type, e.color, ix, iy, 20 * u);
            ui::DrawUITextWrapped(dst, e.title, e.color, left, cur, tw, 22 * u);
            if (!e.subtitle.empty()) ui::DrawUITextWrapped(dst, e.subtitle, phoneEncounterWhite, left, cur + t1 + 6 * u, tw, 14 * u);
        }
        cur += H + 8 * u;
        block(e.body, phoneEncounterWhite, 17);
        if (draw) {
            // The estimate builds a whole level scaling: once per page, not per frame.
            phoneRunUI::estimate& est = phone.encounterEstimate;
            // A new node or a new reward generation makes the cached value stale. The check sits
            // under draw, so measuring never pays for an estimate.
            if (est.node != n->ID || est.generation != phone.rewardGeneration) {
                std::string role;
                if (n->Type == rogue::NodeType::COMBAT) role = rs::NormalizeNodePathRole(*n);
                else if (n->Type == rogue::NodeType::ELITE || n->Type == rogue::NodeType::BOSS) role = "elite";
                est = {n->ID, phone.rewardGeneration,
                       rogue::encounter::EstimateDifficultyForPathRole(n->Act, n->Type, role, n->Progress)};
            }
            // The bar is half full at an estimate of 1 and full from 2 upwards.
            ui::DrawProgressBar(dst, ratingColor(rs::DifficultyRating(est.value)), left, cur, cw, 8 * u,
                                std::min(1.0, est.value / 2));
        }
        // Covers the 8-unit bar and 12 units below it, outside the draw branch so that measuring
        // counts them too.
        cur += 20 * u;
    } else if (!first) {
        block(e.title, e.color, 19);
        block(e.subtitle, e.color, 14);
        block(e.body, phoneEncounterWhite, 17);
    }
    for (const phoneRunSection& s : e.sections) {
        cur += 6 * u;
        block(s.title, s.color, 15);
        block(s.body, phoneEncounterWhite, 17);
    }
    return cur + pad - y;
}

void Scene::drawPhoneEncounter(drovik::Image* dst, const phoneRunGeometry& g) {
    drovik::Image* clip = clipView.Clip(dst, g.body.x, g.body.y, g.body.w, g.body.h, 1);
    const phoneRunCursor& c = phoneCursor();
    if (clip != nullptr) {
        const std::vector<phoneRunRect>& cards = *phoneEncounterCards(g).first;
        for (size_t i = 0; i < cards.size() && i < phone.page.entries.size(); ++i) {
            const phoneRunRect& r = cards[i];
            // Stored rectangles are unscrolled, so scrolling moves the cards without changing the
            // layout.
            const double y = r.y - c.listScroll;
            if (y + r.h < g.body.y || y > g.body.y + g.body.h) continue;
            phoneEncounterCard(clip, i == 0, true, r.x, y, r.w, r.h, phone.page.entries[i]);
        }
    }
    phoneRunScrollbar(dst, g.list, c.listScroll, g.listMax);
}

// Expects g.header and g.buttons to be filled in already. A positive g.bark.h is read as a request
// for the bark button, and its rectangle is then replaced.
void Scene::phoneBriefingFooter(phoneRunGeometry& g, double x, double y, double w, double h, double minH) const {
    if (!phoneEncounterVisible() && !phoneResultsVisible() && !phoneMarketVisible()) return;
    const double u = phoneRunUnit(), gap = 8 * u;
    double b = 0, shared = w;
    if (g.bark.h > 0) {
        b = std::max(76 * u, double(game::Layout().MinTouchSize));
        shared = w - (gap + b);
    }
    const size_t n = g.buttons.size();
    // Buttons share the remaining width equally. With w = 616, u = 1 and a bark width of 76, 532
    // is left, so three buttons get 172 each.
    const double bw = (shared - double(n > 0 ? n - 1 : 0) * gap) / double(std::max<size_t>(1, n));
    double fh = minH;
    // The label that wraps tallest sets the height for the whole row, so buttons stay level.
    for (const phoneRunButton& btn : g.buttons) fh = std::max(fh, wrappedH(btn.label, bw - 16 * u, 15 * u) + 12 * u);
    g.footer = {x, y + h - fh, w, fh};
    for (size_t i = 0; i < n; ++i) g.buttons[i].rect = {x + (bw + gap) * double(i), g.footer.y, bw, fh};
    if (b > 0) g.bark = {x + w - b, g.footer.y, b, fh};
    const double headerBottom = g.header.y + g.header.h;
    g.body = {x, headerBottom + gap, w, std::max(0.0, g.footer.y - headerBottom - 2 * gap)};
}

}  // namespace hw::roguescene
