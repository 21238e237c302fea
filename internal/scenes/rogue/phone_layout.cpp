// The phone page measured into one geometry (drawing, taps, keys and the
// agent all read it) and drawn from it.

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/render/rogueicons/rogueicons.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace {

constexpr ui::RGBA backdrop{5, 10, 20, 200}, cardFace{10, 15, 25, 255}, phoneLayoutCyan{0, 255, 255, 255},
    phoneLayoutMagenta{255, 0, 255, 255}, phoneLayoutAmber{255, 190, 60, 255}, phoneLayoutWhite{255, 255, 255, 255};

// Empty text takes no height, and the width is kept at 1 or more so that a very narrow pane never
// asks for wrapping at zero or less.
double phoneLayoutWrappedH(std::string_view text, double width, double size) {
    return text.empty() ? 0 : ui::MeasureUITextWrapped(text, std::max(width, 1.0), size);
}

}  // namespace

void phoneRunSurface(drovik::Image* dst, ui::RGBA accent, bool selected, const phoneRunRect& r, double time) {
    // Panes that a page does not use stay zero-sized in the geometry, and they draw nothing here.
    if (r.w <= 0 || r.h <= 0) return;
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = cardFace, st.Elevation = ui::SurfaceRaised;
    st.State = selected ? ui::StateSelected : ui::StateIdle;
    st.AccentSide = ui::AccentLeft, st.Depth = 4, st.Time = time, st.Fixed = true;
    ui::DrawSurface(dst, r.x, r.y, r.w, r.h, st);
}

void phoneRunButtonDraw(drovik::Image* dst, std::string_view label, bool enabled, ui::RGBA c, const phoneRunRect& r,
                        double time) {
    const double u = phoneRunUnit();
    const ui::RGBA col = enabled ? c : phoneLayoutWhite;
    ui::SurfaceStyle st;
    st.Accent = col, st.Elevation = ui::SurfaceRaised, st.State = enabled ? ui::StateIdle : ui::StateDisabled;
    st.AccentSide = ui::AccentBottom, st.Depth = 4, st.Time = time;
    ui::DrawSurface(dst, r.x, r.y, r.w, r.h, st);
    // The label is measured first so that it can be centred vertically. Its 8-unit side margins
    // match the width used when the footer height is worked out, so a label wraps the same way in
    // both places.
    const double th = phoneLayoutWrappedH(label, r.w - 16 * u, 15 * u);
    ui::DrawUITextWrapped(dst, label, col, r.x + 8 * u, r.y + (r.h - th) / 2, std::max(r.w - 16 * u, 1.0), 15 * u);
}

void phoneRunScrollbar(drovik::Image* dst, const phoneRunRect& r, double scroll, double max) {
    // A maximum of zero means that everything fits, so no bar is drawn. Otherwise the content
    // height is the view plus the maximum: a view of 300 with a maximum of 200 stands for 500.
    if (r.w <= 0 || max <= 0) return;
    const double u = phoneRunUnit();
    ui::DrawScrollbar(dst, r.x + r.w - 4 * u, r.y, 3 * u, r.h, scroll, max, r.h + max, r.h);
}

// Sizes on the phone pages are multiples of this unit. It is never below 1, and it is 1 while the
// native scale is not valid.
double phoneRunUnit() {
    const game::UILayoutMetrics m = game::CurrentLayoutMetrics();
    return std::max(1.0, m.NativeScaleValid ? m.NativeScale : 1.0);
}

// The larger of the configured minimum and 44 units is used, so at a unit of 2.5 it is at least
// 110.
double phoneRunTouchHeight() { return std::max(double(game::Layout().MinTouchSize), 44 * phoneRunUnit()); }

// Fills each line with as many words as fit. Words are not split, so one wider than maxWidth gets
// a line of its own and overruns it; an empty title gives no lines.
std::vector<std::string> phoneRunHeadingLines(std::string_view title, double maxWidth) {
    std::vector<std::string> lines;
    const double size = 20 * phoneRunUnit();
    std::string cur;
    size_t i = 0;
    while (i < title.size()) {
        while (i < title.size() && std::isspace(static_cast<unsigned char>(title[i]))) ++i;
        size_t j = i;
        while (j < title.size() && !std::isspace(static_cast<unsigned char>(title[j]))) ++j;
        // No word is left, only trailing spaces; without this stop an empty word would be added.
        if (j == i) break;
        const std::string_view word = title.substr(i, j - i);
        i = j;
        if (cur.empty()) {
            cur = word;
            continue;
        }
        std::string cand = cur + " ";
        cand += word;
        if (ui::MeasureVaveText(cand, size) > maxWidth) {
            lines.push_back(std::move(cur));
            cur = word;
        } else {
            cur = std::move(cand);
        }
    }
    if (!cur.empty()) lines.push_back(std::move(cur));
    return lines;
}

// Must add up the same sizes and gaps that drawPhoneEntry uses, because the detail scroll range
// comes from it. The 24 units are the top and bottom padding. At a unit of 1, a title 20 high with
// a body 40 high gives 20 + 8 + 24 + 40 + 12 = 104.
double Scene::phoneEntryHeight(double w, const phoneRunEntry& e) const {
    const double u = phoneRunUnit(), k = std::max(w - 24 * u, u);
    double h = phoneLayoutWrappedH(e.title, k, 19 * u) + 8 * u + 24 * u;
    if (!e.subtitle.empty()) h += phoneLayoutWrappedH(e.subtitle, k, 14 * u) + 8 * u;
    if (e.hasVisual()) h += 68 * u;
    if (!e.body.empty()) h += phoneLayoutWrappedH(e.body, k, 17 * u) + 12 * u;
    for (const phoneRunSection& s : e.sections) {
        if (!s.title.empty()) h += phoneLayoutWrappedH(s.title, k, 15 * u) + 6 * u;
        h += phoneLayoutWrappedH(s.body, k, 17 * u) + 14 * u;
    }
    return h;
}

// Applies what can change without a new measurement: scroll limits and button labels.
// measurePhoneRun calls it for cached geometry too.
void Scene::finishPhoneGeometry(phoneRunGeometry& g) {
    phoneRunCursor& c = phoneCursor();
    c.listScroll = std::clamp(c.listScroll, 0.0, std::max(0.0, g.listMax));
    c.detailScroll = std::clamp(c.detailScroll, 0.0, std::max(0.0, g.detailMax));
    const phoneRunPage& p = phone.page;
    // Reward pages are left out, so their buttons stay as measurePhoneRewards set them.
    if (!p.rewardView) {
        for (size_t i = 0; i < g.buttons.size() && i < p.actions.size(); ++i) {
            phoneRunButton& b = g.buttons[i];
            const phoneRunButton& a = p.actions[i];
            // Assigning equal labels keeps their storage: a cached page allocates nothing here.
            b.label = a.label, b.action = a.action, b.enabled = a.enabled;
            // The main button depends on the cursor. On a compact list with several entries it
            // opens the detail, and in a briefing it reads Next until the text is scrolled to its
            // end. The page's own label is copied back first on each call, so an override ends
            // with its cause.
            if (b.action != phoneRunActionPrimary) continue;
            if (!p.mapView && g.compact && !c.detail && p.entries.size() > 1)
                b.label = "Inspect", b.action = phoneRunActionInspect, b.enabled = true;
            else if (briefingVisible && c.detailScroll < g.detailMax - 0.5)
                b.label = "Next";
        }
    }
    // Geometry held elsewhere is copied into the shared one; the address test avoids copying it
    // onto itself.
    if (&g != &phone.layout) phone.layout = g;
}

// Returns the geometry for the current page, measuring only when geometryValid is false. The order
// inside matters: the header and footer are placed first, the body gets what is left, and the
// panes divide the body.
const phoneRunGeometry& Scene::measurePhoneRun() {
    ensurePhoneRunPage();
    phoneRunGeometry& g = phone.layout;
    // Scrolling leaves the geometry valid, so the cached path still has to finish it with the
    // current cursor.
    if (phone.geometryValid) {
        finishPhoneGeometry(g);
        return g;
    }
    const phoneRunPage& page = phone.page;
    if (page.rewardView) {
        measurePhoneRewards(g);
        phone.geometryValid = true;
        finishPhoneGeometry(g);
        return g;
    }
    // Rows and buttons are appended below, so old ones must go first. Clearing also gives unused
    // panes zero width, which the drawing code reads as absent.
    g = {};
    const phoneRunCursor& c = phoneCursor();
    const double u = phoneRunUnit(), T = phoneRunTouchHeight();
    const game::UILayoutMetrics m = game::CurrentLayoutMetrics();
    g.panel = {m.PanelX, m.PanelY, m.PanelWidth, m.PanelHeight};
    const double x = g.panel.x + 8 * u, y = g.panel.y + 8 * u;
    const double w = std::max(0.0, g.panel.w - 16 * u), h = std::max(0.0, g.panel.h - 16 * u);
    g.back = {x, y, 76 * u, T};
    double buildW = 76 * u;
    if (page.mapView) buildW = std::max(76 * u, ui::MeasureText("BUILD", 15 * u).first + 16 * u);
    g.build = {x + w - buildW, y, buildW, T};
    // Room for the heading is what BACK, BUILD and the gaps leave. At a unit of 1 and a width of
    // 800, with a BUILD button 76 wide, that is 800 - 92 - 84 = 624.
    double q = w - 76 * u - 16 * u;
    if (phoneShowsBuild()) q -= g.build.w + 8 * u;
    g.titleLines = phoneRunHeadingLines(page.title, q);
    g.statusText = page.status;
    // A market heading that needs more than one line is shortened to one word, and the credits go
    // to the status line so they remain visible.
    if (phoneMarketVisible() && g.titleLines.size() > 1) {
        g.titleLines = phoneRunHeadingLines("MARKET", q);
        g.statusText = std::to_string(runState->Currency) + " CREDITS";
    }
    const double f = ui::EffectiveTextSize(20 * u), pitch = ui::VaveTextHeight(20 * u) + 4 * u;
    (void)f;
    // The title area is at least one touch height, so the header always encloses the BACK button
    // beside it.
    g.titleAreaH = std::max(T, double(g.titleLines.size()) * pitch + 8 * u);
    double headerH = g.titleAreaH;
    if (!g.statusText.empty()) headerH += phoneLayoutWrappedH(g.statusText, w - 20 * u, 14 * u) + 8 * u;
    g.header = {x, y, w, headerH};

    const size_t n = page.actions.size();
    double footerH = 0;
    if (n > 0) {
        // Buttons share the width equally and all take the height of the tallest wrapped label.
        // Three buttons in a width of 800 at a unit of 1 get (800 - 16) / 3, about 261 each.
        const double s = (w - double(n - 1) * 8 * u) / double(n);
        footerH = T;
        for (const phoneRunButton& b : page.actions)
            footerH = std::max(footerH, phoneLayoutWrappedH(b.label, s - 16 * u, 15 * u) + 12 * u);
        for (size_t i = 0; i < n; ++i) {
            phoneRunButton b = page.actions[i];
            b.rect = {x + double(i) * (s + 8 * u), y + h - footerH, s, footerH};
            g.buttons.push_back(std::move(b));
        }
    }
    g.footer = {x, y + h - footerH, w, footerH};
    // This comes before the bark and the body because both are placed from g.footer.
    if (page.mapView) measurePhoneMapDock(g, x, y, w, h, T);
    double barkSpace = 0;
    if (phoneHasBark()) {
        // At a unit of 1 with a touch height of 44, a footer at 600 and a header ending at 80, the
        // bark covers 550 to 594. The body runs from 88 to 548, so they stay 2 apart.
        g.bark = {x, g.footer.y - T - 6 * u, w, T};
        barkSpace = T;
    }
    const double headerBottom = g.header.y + g.header.h;
    g.body = {x, headerBottom + 8 * u, w, std::max(0.0, g.footer.y - headerBottom - 16 * u - barkSpace)};
    phoneBriefingFooter(g, x, y, w, h, T);
    const int scale = ui::UIScalePercent();
    // Compact pages show one pane at a time. A width of 1200 at a unit of 2 is 600 units, which is
    // compact only when the text scale is 150% or more.
    g.compact = w / u < 560 || (w / u < 660 && scale >= 150);

    const size_t entries = page.entries.size();
    phoneRunRect rowArea;
    const bool cards = phoneEncounterVisible(), results = phoneResultsVisible();
    if (cards) {
        // The cards fill the body as one scrolling list. Clearing compact keeps the Inspect button
        // and the LIST label, which belong to pages with separate panes, off this page.
        g.compact = false;
        g.list = g.body;
        g.listMax = phoneEncounterCards(g).second;
    } else if (results) {
        g.compact = false;
        g.detail = g.body;
        // Called with no image, the drawing routine only supplies the content height, so measuring
        // and drawing follow the same code.
        g.detailMax = std::max(0.0, phoneResultsContent(nullptr, false, 0, g) - g.body.h);
    } else if (page.mapView) {
        if (c.detail) g.detail = g.body;
        else g.list = g.body;
    } else if (entries > 1) {
        if (g.compact) {
            if (c.detail) g.detail = g.body;
            else g.list = g.body;
        } else {
            // The list takes 32% of the body, kept between 180 and 250 units. At a unit of 1, a
            // body of 1000 gives 320, cut to 250, and one of 500 gives 160, raised to 180.
            const double l = std::clamp(0.32 * g.body.w, 180 * u, 250 * u);
            g.list = {g.body.x, g.body.y, l, g.body.h};
            g.detail = {g.body.x + l + 8 * u, g.body.y, g.body.w - l - 8 * u, g.body.h};
        }
    } else {
        // With one entry or none there is nothing to choose from, so the detail takes the whole
        // body.
        g.detail = g.body;
    }
    if (!page.mapView && !cards && !results) {
        // On an open compact detail the list pane is empty, so the rows are measured against the
        // body and keep their usual size.
        rowArea = (g.compact && c.detail) ? g.body : g.list;
        const double k = std::max(rowArea.w - 20 * u, u);
        double ry = rowArea.y;
        for (const phoneRunEntry& e : page.entries) {
            // The 16 units are the padding above and below the text. These sizes have to agree
            // with the row drawing in drawPhoneRun, or text would leave its row.
            double content = phoneLayoutWrappedH(e.title, k, 15 * u) + 16 * u;
            if (!e.subtitle.empty()) content += phoneLayoutWrappedH(e.subtitle, k, 14 * u) + 4 * u;
            const double rh = std::max(T, content);
            g.rows.push_back({rowArea.x, ry, rowArea.w, rh});
            ry += rh + 6 * u;
        }
        // The range is the full height of the rows minus the pane. Ten rows of 44 with gaps of 6
        // are 494 high, so a pane of 300 scrolls by 194, and rows that fit give 0.
        if (!g.rows.empty())
            g.listMax = std::max(0.0, g.rows.back().y + g.rows.back().h - g.rows.front().y - rowArea.h);
    }
    if (entries > 0 && g.detail.w > 0 && !results) {
        // The selection may point past the end of a list that has become shorter, so it is clamped
        // before use. Drawing applies the same clamp and so shows the entry measured here.
        const size_t sel = size_t(std::clamp<int64_t>(c.selected, 0, int64_t(entries) - 1));
        g.detailMax = std::max(0.0, phoneEntryHeight(g.detail.w, page.entries[sel]) - g.detail.h);
    }
    phone.geometryValid = true;
    finishPhoneGeometry(g);
    return g;
}

// Draws downwards from a pen that starts above the pane by the scroll amount. Each text call
// returns its height, which moves the pen by the same steps that phoneEntryHeight adds up.
void Scene::drawPhoneEntry(drovik::Image* dst, double x, double y, double w, double h, double scroll,
                           const phoneRunEntry& e) {
    if (w <= 0 || h <= 0) return;
    const double u = phoneRunUnit();
    phoneRunSurface(dst, e.color, false, {x, y, w, h}, time);
    // Clipping cuts off what is scrolled past the edges. The surface is drawn before it and does
    // not scroll.
    drovik::Image* clip = clipView.Clip(dst, x, y, w, h, 1);
    if (clip == nullptr) return;
    const double cx = x + 12 * u, cw = std::max(w - 24 * u, 1.0);
    double pen = y + 12 * u - scroll;
    pen += ui::DrawUITextWrapped(clip, e.title, e.color, cx, pen, cw, 19 * u) + 8 * u;
    if (!e.subtitle.empty()) pen += ui::DrawUITextWrapped(clip, e.subtitle, phoneLayoutCyan, cx, pen, cw, 14 * u) + 8 * u;
    if (e.hasVisual()) {
        const double r = std::min(140 * u, cw);
        // The first id that is set picks the picture, in the order tower, card, relic. An entry
        // with none of them gets the crossed lines.
        if (!e.tower.empty()) {
            if (const data::TowerDef* t = data::GetTower(e.tower))
                shapes::DrawShape(clip, shapetype::ShapeType(t->Shape), roguescreens::toRGBA(t->Color), true,
                                  x + r / 2, pen + 28 * u, 24 * u, 0.2 * time, 2 * u);
        } else if (!e.card.empty()) {
            if (const rogue::RogueCard* card = rogue::FindCard(e.card)) {
                roguescreens::drawRogueDeckCardFrame(clip, card, false, cx, pen, r, 56 * u, 1);
                // The colour is packed with red in the lowest byte and alpha in the highest, so
                // this amber becomes 0xFF3CBEFF.
                const uint32_t second = uint32_t(phoneLayoutAmber.R) | uint32_t(phoneLayoutAmber.G) << 8 | uint32_t(phoneLayoutAmber.B) << 16 |
                                        uint32_t(phoneLayoutAmber.A) << 24;
                rogueicons::DrawCardIcon(clip, card, e.color, cx + 5 * u, pen + 5 * u, r - 10 * u, 46 * u, 1, second);
            }
        } else if (!e.relic.empty()) {
            if (const rogue::Relic* rel = rogue::FindRelic(e.relic)) {
                roguescreens::drawRogueRelicSDShape(clip, backdrop, cx, pen, r, 56 * u, 12 * u);
                roguescreens::drawRogueRelicSDOutline(clip, roguescreens::rogueRelicTierColor(rel), cx, pen, r,
                                                      56 * u, 12 * u, 2);
                for (int i = 0; i < 5; ++i)
                    shapes::DrawRect(clip, phoneLayoutAmber, x + 8 * u + 12 * u * i, pen + 5 * u, 9 * u, 6 * u);
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                const double lx = x + 24 * u * i;
                shapes::DrawLine(clip, phoneLayoutMagenta, lx, pen + 8 * u, lx + 24 * u, pen + 42 * u, 2);
                shapes::DrawLine(clip, phoneLayoutCyan, lx, pen + 42 * u, lx + 24 * u, pen + 8 * u, 2);
            }
        }
        // The pen moves on even when an id was not found and nothing was drawn, because the
        // measured height reserves this space for any entry with a visual.
        pen += 68 * u;
    }
    if (!e.body.empty()) pen += ui::DrawUITextWrapped(clip, e.body, phoneLayoutWhite, cx, pen, cw, 17 * u) + 12 * u;
    for (const phoneRunSection& s : e.sections) {
        if (!s.title.empty()) pen += ui::DrawUITextWrapped(clip, s.title, s.color, cx, pen, cw, 15 * u) + 6 * u;
        pen += ui::DrawUITextWrapped(clip, s.body, phoneLayoutWhite, cx, pen, cw, 17 * u) + 14 * u;
    }
}

void Scene::drawPhoneRunOverlays(drovik::Image* dst) {
    if (phone.page.mapView || phone.page.rewardView) drawFloatingNumbers(dst);
    if (transitioning && transitionDuration > 0) {
        // Text still waiting in the readable layer has to be drawn before the fade, or it would
        // appear on top of the black.
        ui::FlushReadableLayer(dst);
        const double d = transitionDuration, t = transitionTimer;
        // The black rises to full at half time and falls again. For a duration of 0.6, a timer of
        // 0.15 gives 0.5, 0.3 gives 1 and 0.45 gives 0.5. Toasts are drawn afterwards and stay
        // readable through it.
        const double p = t <= d / 2 ? t / (d / 2) : (d - t) / (d / 2);
        const game::UILayoutMetrics m = game::CurrentLayoutMetrics();
        shapes::DrawRect(dst, {0, 0, 0, uint8_t(255 * std::clamp(p, 0.0, 1.0))}, 0, 0, m.ScreenWidth, m.ScreenHeight);
    }
    drawAchievementToasts(dst);
}

// Measures first and draws from that result, so what is seen matches what phonePointer tests taps
// against. Reward pages draw their own content and share only the backdrop and the overlays.
void Scene::drawPhoneRun(drovik::Image* dst) {
    const phoneRunGeometry& g = measurePhoneRun();
    const phoneRunPage& page = phone.page;
    const phoneRunCursor& c = phoneCursor();
    const double u = phoneRunUnit();
    ui::FlushReadableLayer(dst);
    const game::UILayoutMetrics m = game::CurrentLayoutMetrics();
    shapes::DrawRect(dst, backdrop, 0, 0, m.ScreenWidth, m.ScreenHeight);
    if (page.rewardView) {
        drawPhoneRewards(dst, g);
        drawPhoneRunOverlays(dst);
        return;
    }
    if (page.mapView) drawPhoneMap(dst, g);
    phoneRunSurface(dst, page.accent, false, g.header, time);
    std::string_view back = "BACK";
    if (inventoryOpen) back = "CLOSE";
    else if (phoneEncounterVisible()) back = "MAP";
    else if (phoneResultsVisible()) back = "ROGUE";
    // This second choice overrides the first because going back closes an open detail before it
    // leaves the page. In a compact inventory detail the button therefore reads LIST, not CLOSE.
    if (page.mapView && c.detail) back = "MAP";
    else if (g.compact && c.detail && page.entries.size() > 1) back = "LIST";
    phoneRunButtonDraw(dst, back, true, phoneLayoutCyan, g.back, time);
    if (phoneShowsBuild()) phoneRunButtonDraw(dst, "BUILD", true, phoneLayoutMagenta, g.build, time);
    const double pitch = ui::VaveTextHeight(20 * u) + 4 * u;
    // Centres the heading lines in the title area, so a single line sits level with the BACK
    // button.
    const double top = g.header.y + (g.titleAreaH - double(g.titleLines.size()) * pitch) / 2;
    for (size_t i = 0; i < g.titleLines.size(); ++i)
        ui::DrawVaveText(dst, g.titleLines[i], page.accent, g.back.x + g.back.w + 8 * u, top + double(i) * pitch,
                         20 * u, 1.5 * u);
    if (!g.statusText.empty())
        ui::DrawUITextWrapped(dst, g.statusText, phoneLayoutWhite, g.header.x + 10 * u, g.header.y + g.titleAreaH + 4 * u,
                              std::max(g.header.w - 20 * u, 1.0), 14 * u);
    const bool results = phoneResultsVisible();
    if (phoneEncounterVisible()) {
        drawPhoneEncounter(dst, g);
    } else if (results) {
        drawPhoneResults(dst, g);
    } else if (!page.mapView && g.list.w > 0) {
        if (drovik::Image* clip = clipView.Clip(dst, g.list.x, g.list.y, g.list.w, g.list.h, 1)) {
            for (size_t i = 0; i < g.rows.size() && i < page.entries.size(); ++i) {
                const phoneRunRect& r = g.rows[i];
                const double ry = r.y - c.listScroll;
                // Rows fully outside the pane are skipped, while partly visible ones are drawn and
                // cut by the clip.
                if (ry + r.h < g.list.y || ry > g.list.y + g.list.h) continue;
                const phoneRunEntry& e = page.entries[i];
                phoneRunSurface(clip, e.color, int64_t(i) == c.selected, {r.x, ry, r.w, r.h}, time);
                const double tw = std::max(r.w - 20 * u, 1.0);
                // The title's drawn height places the subtitle, so a title that wraps pushes it
                // down.
                const double th = ui::DrawUITextWrapped(clip, e.title, e.color, r.x + 10 * u, ry + 8 * u, tw, 15 * u);
                if (!e.subtitle.empty())
                    ui::DrawUITextWrapped(clip, e.subtitle, phoneLayoutWhite, r.x + 10 * u, ry + 8 * u + th + 4 * u, tw, 14 * u);
            }
        }
        phoneRunScrollbar(dst, g.list, c.listScroll, g.listMax);
    }
    if (!results && !page.entries.empty() && g.detail.w > 0) {
        const size_t sel = size_t(std::clamp<int64_t>(c.selected, 0, int64_t(page.entries.size()) - 1));
        drawPhoneEntry(dst, g.detail.x, g.detail.y, g.detail.w, g.detail.h, c.detailScroll, page.entries[sel]);
        phoneRunScrollbar(dst, g.detail, c.detailScroll, g.detailMax);
    }
    for (const phoneRunButton& b : g.buttons) phoneRunButtonDraw(dst, b.label, b.enabled, page.accent, b.rect, time);
    if (page.mapView) drawPhoneMapDock(dst, g);
    // A bark placed level with the footer or below it gets the short label. The place
    // measurePhoneRun gives it, above the footer, spans the full width and has room for the long
    // one.
    if (g.bark.h > 0)
        phoneRunButtonDraw(dst, g.bark.y >= g.footer.y ? "ARIA" : "ARIA  /  Read message", true, phoneLayoutCyan, g.bark, time);
    drawPhoneRunOverlays(dst);
}

}  // namespace hw::roguescene
