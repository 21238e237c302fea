// The legacy choices: the three dashboard buttons, the crossover picker (one
// ARIA ability of any archetype) and the inheritance picker (one discovered
// relic), both kept in the profile for the runs to come.

#include <algorithm>
#include <cmath>

#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/toast.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {
using namespace palette;
using namespace roguedraw;

// Both the update and the draw of the crossover picker call this with the same screen size, which
// keeps the tap areas under the drawn cards. The desktop panel is centred, leaves at least 40 on
// each side and stops growing at 1280 by 820: a 1920 by 1080 screen gives x 320, y 130. The phone
// panel takes the screen less 16 on each side, and its size is held at zero or more on a tiny
// screen.
rogueRect rogueCrossoverPanel(double sw, double sh, bool phone) {
    if (phone) return {16, 16, std::max(0.0, sw - 32), std::max(0.0, sh - 32)};
    const double w = std::min(sw - 80, 1280.0), h = std::min(sh - 80, 820.0);
    return {(sw - w) / 2, (sh - h) / 2, w, h};
}

namespace {

// The subtitle is measured as well as drawn: a longer text that wraps to another line pushes the
// picker's list down through crossoverListShift.
const std::string_view crossoverSubtitle =
    "Pick the ARIA ability you want as your 4th slot when you start a run. Takes effect immediately on your next run.";
// rogueInheritanceLayout measures this text to place the top of the relic grid, so its length
// affects the layout too.
const std::string_view inheritanceSubtitle =
    "Pick one discovered relic to keep across every run. Changing now takes effect next run.";

// How far the picker's list moves down for a subtitle that wraps or a larger UI scale.
double crossoverListShift(const rogueRect& p) {
    // The list normally starts 70 below the panel's top. If the header ends 75 below it, 75 + 10 -
    // 70 moves the list down by 15; a header that ends within 60 leaves it where it was.
    return std::max(0.0, rogueModalHeaderLayout(p, crossoverSubtitle).bottom + 10 - (p.y + 70));
}

}  // namespace

// Builds the card rectangles for drawing, tapping and measuring alike, so a change here moves all
// three together. Cards come out archetype by archetype, at most 15. A phone gets one scrolled
// column; the desktop gets a column per archetype and ignores the scroll.
std::vector<rogueCrossoverCard> rogueCrossoverPickerLayout(const rogueRect& p, bool phone, double scroll) {
    std::vector<rogueCrossoverCard> cards;
    const double shift = crossoverListShift(p);
    // Five columns with four gaps of 10 fill the panel less 20 at each side: a width of 1280 gives
    // columns of 240. Three cards with two gaps of 8 start at 108 and end 40 above the panel's
    // bottom: a height of 820 without a shift gives 656 / 3, and 108 + 656 + 16 = 780.
    const double colW = (p.w - 80) / 5, cardH = (p.h - 164 - shift) / 3;
    for (int j = 0; j < 5 && cards.size() < 15; ++j) {
        const auto& a = rogue::GetArchetype(rogue::ArchetypeID(j));
        // An archetype without a name adds no card, but j still counts on, so on the desktop its
        // column stays empty and the later ones keep their places under their headings.
        if (a.Name.empty()) continue;
        // k is the row within this archetype's column and counts only the cards placed, so a
        // skipped ability leaves no hole. The card still stores i, the real index into Abilities,
        // because that is what gets saved.
        int k = 0;
        for (int i = 0; i < 4 && (phone || k < 3) && cards.size() < 15; ++i) {
            if (a.Abilities[size_t(i)].Type == 4) continue;  // the rewind is every archetype's own
            // The phone column runs through all archetypes, so its position comes from the total
            // count. A step is 128, a card of 120 and a gap of 8: the third card has n = 2 and
            // starts 256 below the first.
            const double n = double(cards.size());
            cards.push_back({phone ? rogueRect{p.x + 20, p.y + 70 + shift + 128 * n - scroll, p.w - 40, 120}
                                   : rogueRect{p.x + 20 + j * (colW + 10), p.y + 108 + shift + k * (cardH + 8), colW, cardH},
                             j, i});
            ++k;
        }
    }
    return cards;
}

// Orders by tier first and by ID within a tier. Unlike sortRelicIDsForGrid it drops nothing: an ID
// without a known relic stays in the list, at its end.
void sortRogueInheritanceRelics(std::vector<std::string>& ids) {
    const auto rank = [](const std::string& id) {
        const auto* r = rogue::FindRelic(id);
        const auto t = r != nullptr ? int64_t(r->Tier) : 4;
        // Unknown relics and tiers outside 0 to 3 share rank 4, which puts them behind the four
        // known tiers.
        return t >= 0 && t < 4 ? t : 4;
    };
    std::stable_sort(ids.begin(), ids.end(), [&](const std::string& a, const std::string& b) {
        const auto ra = rank(a), rb = rank(b);
        // The ID breaks ties between equal ranks, so the order doesn't depend on the order the IDs
        // arrived in.
        return ra != rb ? ra < rb : a < b;
    });
}

// Works out the panel, the cell size and the visible band of the list. Update and draw both start
// from it, and cellAt and maxScroll read the values set here.
rogueInheritanceGeometry rogueInheritanceLayout(double sw, double sh) {
    rogueInheritanceGeometry g;
    const double w = std::min(sw - 60, 880.0), h = std::min(sh - 80, 560.0);
    g.panel = {(sw - w) / 2, (sh - h) / 2, w, h};
    // Fourteen cells share the width left by 24 at each side (48) and thirteen gaps of 6 (78). A
    // panel 700 wide gives 574 / 14 = 41; at the full 880 the result would be about 53.9 and is
    // held at 50.
    g.cell = std::min((w - 48 - 78) / 14, 50.0);
    // The grid starts 80 below the panel's top, or 14 below the header when a wrapped or larger
    // subtitle reaches further down.
    g.listTop = std::max(g.panel.y + 80, rogueModalHeaderLayout(g.panel, inheritanceSubtitle).bottom + 14);
    g.listBottom = g.panel.y + h - 40;
    return g;
}

rogueRect rogueInheritanceGeometry::cellAt(size_t i, double scroll) const {
    // The integer division gives the row and the remainder the column. Index 17 lands in row 1,
    // column 3; with cells of 50 that is 24 + 3 * 56 = 192 from the panel's left and 56 below the
    // list's top, less the scroll. The 14 must match the one in maxScroll and in the cell width.
    const double row = double(i / 14), col = double(i % 14);
    return {panel.x + 24 + col * (cell + 6), listTop + row * (cell + 6) - scroll, cell, cell};
}

double rogueInheritanceGeometry::maxScroll(size_t relics) const {
    // Adding 13 rounds a started row up: 14 relics need one row, 15 need two, none need zero. With
    // cells of 50 and a band of 440, ten rows take 560 and allow a scroll of 120; a list that fits
    // gives 0.
    const double rows = double((relics + 13) / 14);
    return std::max(0.0, rows * (cell + 6) - (listBottom - listTop));
}

// ---- The dashboard's three buttons ----

void roguePage::drawRogueLegacyPickerButtons(drovik::Image* dst, hubServices& hub, double cx, double cy,
                                             const rogueDesktopTabLayout& L) {
    // Without a profile store there are no upgrade levels to read, so none of the three buttons is
    // drawn.
    auto* store = rogueStore(hub);
    if (store == nullptr) return;
    const RGBA locked = faint(text);
    // Draws one button with its label on the left and its value on the right. The two share the
    // face's width, so the label's final size has to be known before the value can be fitted.
    auto button = [&](std::string_view label, std::string_view value, RGBA c, bool enabled, const rogueRect& r) {
        // A locked button never counts as hovered, so it keeps its disabled look under the cursor.
        const bool over = enabled && r.contains(cx, cy);
        RGBA accent = c, face = divided(c, 6, 190);
        uint8_t state = ui::StateIdle;
        if (!enabled) {
            accent = divided(c, 3, c.A), face = divided(c, 10, 120), state = ui::StateDisabled;
        } else if (over) {
            accent = raised(c, 40), face = divided(c, 3, 230), state = ui::StateHover;
        }
        const auto f = surface(dst, r, ui::SurfaceRaised, ui::AccentBottom, 3, accent, face, state, hub.clock());
        const RGBA tc = enabled ? text : dim(text);
        // At a larger UI scale the label keeps its size past its share; the value gives way below.
        // Both keep 6 from the face's sides, more in a small window (4 window pixels).
        const double pad = labelInset(6);
        // The label may use 44 % of the face less the padding. On a face 200 wide with a padding
        // of 6 it runs from 6 to at most 88, and the value gets 200 - 88 - 12 = 100, from 94 to
        // 194, which leaves a gap of 6 between them.
        const double share = 0.44 * f.W - pad;
        // On a row of their own the texts grow from what they read at 100 %.
        const double base = L.legacyOwnRow ? ui::ReadableBaseSize(11) : 11;
        // While the texts are enlarged the label may claim its full measured width; otherwise it
        // must shrink into its share.
        const double labelRoom = ui::TextGrowth(11) > 0 ? std::max(share, ui::MeasureText(label, base).first) : share;
        const double ls = ui::FitUIFontSize(label, labelRoom, base, 8);
        textAt(dst, label, tc, f.X + pad, f.Y + (f.H - ui::MeasureText(label, ls).second) / 2, ls);
        // Above 100 % a label at its least size can pass its share; the value's
        // room gives up that much (never more than the label grew), so the two
        // keep the gap they have at 100 %.
        const double labelOver = std::min(ui::TextWidthGrowth(label, ls), ui::MeasureText(label, ls).first - share);
        // A label that stays within its share makes labelOver negative. The maximum with 0 keeps
        // that from handing the value extra room, so the value's width only ever shrinks.
        const double vs = ui::FitUIFontSize(value, f.W - 0.44 * f.W - 2 * pad - std::max(0.0, labelOver),
                                            L.legacyOwnRow ? ui::ReadableBaseSize(10) : 10, 7);
        textRight(dst, value, tc, f.X + f.W - pad, f.Y + (f.H - ui::MeasureText(value, vs).second) / 2, vs);
    };
    if (store->GetRogueUpgradeLevel("archetype_crossover") >= 1) {
        // The choice comes from the cached pair in st, which the picker changes together with the
        // store, so a new pick or a clear shows here without another read of the profile.
        const auto [arch, ab] = st.crossover;
        std::string_view value = "NOT SET";
        RGBA c = cyan;
        // A negative index means no choice is set, and the ability must lie in 0 to 3 before it is
        // used to index Abilities. A pair that fails the test keeps NOT SET in cyan.
        if (arch >= 0 && ab >= 0 && ab <= 3) {
            value = rogue::GetArchetype(rogue::ArchetypeID(arch > 4 ? 0 : arch)).Abilities[size_t(ab)].Name;
            c = archetypeColor(arch);
        }
        button("CROSSOVER", value, c, true, L.crossoverRect);
    } else {
        button("CROSSOVER", "LOCKED", locked, false, L.crossoverRect);
    }
    if (store->GetRogueUpgradeLevel("redundant_systems") >= 1) {
        const std::string id = store->GetRogueInheritedRelicID();
        // An inherited ID that no longer resolves to a relic is shown like an unset one, as NONE
        // in violet.
        const auto* r = id.empty() ? nullptr : rogue::FindRelic(id);
        button("INHERITANCE", r != nullptr ? r->Name : "NONE", r != nullptr ? relicTierAccent(id) : violet, true,
               L.inheritanceRect);
    } else {
        button("INHERITANCE", "LOCKED", locked, false, L.inheritanceRect);
    }
    if (store->GetRogueUpgradeLevel("seed_memory") >= 1) {
        // The replay line comes from the dashboard cache, so the cache has to be filled before the
        // button reads it.
        if (!st.dashboardReady) refreshRogueDashboardCache(hub);
        button("REPLAY", st.dashboard.seedReplayLine, gold, true, L.seedMemoryRect);
    } else {
        button("REPLAY", "LOCKED", locked, false, L.seedMemoryRect);
    }
}

// ---- Crossover ----

void roguePage::refreshRogueCrossoverPickerCache(hubServices& hub) {
    // Each cache rebuild raises the counter behind revision(), which is how pages built from these
    // caches notice that they are stale.
    ++rebuilds;
    st.crossoverReady = true;
    auto* store = rogueStore(hub);
    // The pair {-1, -1} stands for no choice, both when there is no store and after CLEAR.
    st.crossover = store != nullptr ? store->GetRogueCrossover() : std::pair<int64_t, int64_t>{-1, -1};
}

// Counts the cards by building the phone layout, so skipped abilities and nameless archetypes add
// no height. Fifteen cards take 15 * 128 = 1920; in a panel 800 high the list counts as 690, which
// gives 1230. A list that fits gives 0.
double roguePage::rogueCrossoverMaxScroll(const rogueRect& p) const {
    const double listH = p.h - 110;
    return std::max(0.0, 128 * double(rogueCrossoverPickerLayout(p, true).size()) - listH);
}

// Handles one tick in a fixed order: cancel, then the wheel, then at most one tap. The scroll must
// be settled before the tap, because the card rectangles are computed from it.
void roguePage::updateRogueCrossoverPicker(hubServices& hub) {
    if (!st.crossoverReady) refreshRogueCrossoverPickerCache(hub);
    if (rogueCancelPressed(hub)) {
        st.crossoverOpen = false;
        hub.claimCancel();
        return;
    }
    const bool phone = stageSelectUsesPhoneLayout();
    const rogueRect panel = rogueCrossoverPanel(screenW(), screenH(), phone);
    double& scroll = st.crossoverScroll;
    if (phone) {
        const auto [cx, cy] = hub.cursor();
        const rogueRect list{panel.x + 20, panel.y + 70, panel.w - 40, panel.h - 110};
        if (const double wy = hub.wheelY(); wy != 0 && hovered(list, cx, cy)) scroll -= 40 * wy;
        // The clamp runs on every phone tick, not only after the wheel moved, so a scroll left
        // over from a smaller window is pulled back into range.
        scroll = std::clamp(scroll, 0.0, rogueCrossoverMaxScroll(panel));
    }
    const auto t = hub.overlayTap(nullptr);
    if (!t.happened) return;
    const auto h = rogueHeaderControlsFor(true, panel);
    // A tap outside the panel or on the X closes the picker and leaves the stored choice alone. It
    // claims the cancel just as the cancel press above does, so every way of leaving without a
    // pick does the same.
    if (!panel.contains(t.x, t.y) || h.close().contains(t.x, t.y)) {
        st.crossoverOpen = false;
        hub.claimCancel();
        return;
    }
    auto* store = rogueStore(hub);
    // CLEAR unsets the store and the cached pair together and keeps the picker open, so the player
    // sees the highlight go and can pick again.
    if (h.second().contains(t.x, t.y)) {
        if (store != nullptr) store->SetRogueCrossover({-1, -1});
        st.crossover = {-1, -1};
        return;
    }
    if (t.y < panel.y + 70 || t.y > panel.y + panel.h - 40) return;
    // The layout gets the same scroll as in the draw, so the card hit is the one on screen. A tap
    // in a gap between cards matches nothing and the picker stays open.
    for (const auto& c : rogueCrossoverPickerLayout(panel, phone, phone ? scroll : 0)) {
        if (!c.rect.contains(t.x, t.y)) continue;
        // The cached pair is set even without a store; the choice then lasts only until the next
        // rebuild of the cache.
        st.crossover = {c.archetype, c.ability};
        if (store != nullptr) store->SetRogueCrossover(st.crossover);
        st.crossoverOpen = false;
        return;
    }
}

void roguePage::drawRogueCrossoverPicker(drovik::Image* dst, hubServices& hub) {
    if (!st.crossoverOpen) return;
    if (!st.crossoverReady) refreshRogueCrossoverPickerCache(hub);
    const bool phone = stageSelectUsesPhoneLayout();
    const rogueRect p = rogueCrossoverPanel(screenW(), screenH(), phone);
    drawModalPlane(dst, cyan, p, hub.clock());
    ui::DrawVaveText(dst, "ARCHETYPE CROSSOVER", cyan, std::trunc(p.x + 20), std::trunc(p.y + 14), 22, 2);
    ui::DrawUITextWrapped(dst, crossoverSubtitle, dim(text), std::trunc(p.x + 20),
                          std::trunc(rogueModalHeaderLayout(p, crossoverSubtitle).subtitleTop), p.w - 40, 16);
    // The controls come from the same call as in the update, so what is drawn is also what reacts
    // to a tap.
    const auto h = rogueHeaderControlsFor(true, p);
    drawRoguePickerControl(dst, hub, "CLEAR", red, h.second(), 16);
    drawRoguePickerControl(dst, hub, "X", cyan, h.close(), 17);
    const double shift = crossoverListShift(p);
    const double listTop = p.y + 70 + shift, listH = p.y + p.h - 40 - listTop;
    drawModalViewport(dst, cyan, {p.x + 12, listTop - 3, p.w - 24, listH + 6});
    const rogueRect clipR{p.x + 14, listTop, p.w - 28, listH};
    drovik::ImageView view;
    drovik::Image* list = clipImage(dst, clipR, view);
    const double colW = (p.w - 80) / 5;
    // The headings exist only on the desktop, where a column belongs to one archetype. Column
    // width and step repeat those of rogueCrossoverPickerLayout and must change with them; the
    // rule at 100 sits just above the first card at 108.
    for (int j = 0; j < 5 && !phone; ++j) {
        const auto& a = rogue::GetArchetype(rogue::ArchetypeID(j));
        if (a.Name.empty()) continue;
        const RGBA k = archetypeColor(j);
        const double colX = p.x + 20 + j * (colW + 10);
        textCentred(list, a.Name, k, colX + colW / 2, p.y + 80 + shift, ui::FitUIFontSize(a.Name, colW - 10, 18, 9));
        shapes::DrawLine(list, divided(k, 3, 255), colX + 6, p.y + 100 + shift, colX + colW - 6, p.y + 100 + shift, 1);
    }
    const auto [cx, cy] = hub.cursor();
    const double scale = double(ui::UIScalePercent()) / 100;
    for (const auto& c : rogueCrossoverPickerLayout(p, phone, phone ? st.crossoverScroll : 0)) {
        // Phone cards scrolled wholly out of the list are skipped; one that is partly visible is
        // drawn and cut by the clipped image.
        if (phone && (c.rect.y + c.rect.h < listTop || c.rect.y > listTop + listH)) continue;
        const auto& a = rogue::GetArchetype(rogue::ArchetypeID(c.archetype));
        const RGBA k = archetypeColor(c.archetype);
        const bool chosen = st.crossover == std::pair<int64_t, int64_t>{c.archetype, c.ability};
        // The cursor must be inside the clipped list as well as on the card, or the hidden part of
        // a half-scrolled card would light up under the header or the footer.
        const bool over = hovered(clipR, cx, cy) && hovered(c.rect, cx, cy);
        // For the surface state a press beats hover and hover beats the selection. The face colour
        // below ranks them differently: the chosen card keeps its stronger colour even under the
        // cursor.
        const uint8_t state = pressed(hub, over) ? ui::StatePressed
                              : over                    ? ui::StateHover
                              : chosen                  ? ui::StateSelected
                                                        : ui::StateIdle;
        const RGBA face = chosen ? divided(k, 3, 220) : over ? divided(k, 5, 190) : divided(k, 10, 140);
        const auto f = surface(list, c.rect, ui::SurfaceRaised, ui::AccentBottom, 4, k, face, state, hub.clock());
        const auto& ab = a.Abilities[size_t(c.ability)];
        const double ns = ui::FitUIFontSize(ab.Name, f.W - 10, 17, 8);
        textAt(list, ab.Name, k, f.X + 6, f.Y + 4, ns);
        // With a single column there are no headings, so the archetype's name goes on each card
        // instead.
        if (phone) textRight(list, a.Name, k, f.X + f.W - 8, f.Y + 6, 16);
        if (ab.Description.empty()) continue;
        const double top = f.Y + 4 + 1.2 * ns * scale + 2;
        // A line takes 1.2 times the font size of 15, or 18 at 100 %. On a face 120 high with a
        // name of size 17 the text starts 26.4 down, and 89.6 / 18 leaves room for 4 whole lines.
        // At least one line is drawn, however low the card is.
        const int lines = std::max(1, int((f.H - (top - f.Y) - 4) / (1.2 * 15 * scale)));
        ui::DrawUITextWrappedMaxLines(list, ab.Description, text, lines, std::trunc(f.X + 6), std::trunc(top),
                                      f.W - 12, 15);
    }
    drawModalFooter(dst,
                    phone ? "Tap a card to assign • CLEAR to unset"
                          : "Click a card to assign • CLEAR to unset • ESC to close",
                    dim(text), p);
}

// ---- Inheritance ----

void roguePage::refreshRogueInheritancePickerCache(hubServices& hub) {
    ++rebuilds;
    auto& t = st;
    // The flag is set before the store is checked, so without a profile the empty list counts as
    // built and isn't rebuilt on every tick and frame.
    t.inheritanceReady = true;
    t.inheritanceRelicIDs.clear();
    auto* store = rogueStore(hub);
    if (store == nullptr) return;
    // IDs from the profile that the relic table doesn't know are left out, so every cell in the
    // picker has a relic behind its colour, letter and tooltip.
    for (const auto& [id, seen] : store->GetRogueSummary().Relics)
        if (rogue::FindRelic(id) != nullptr) t.inheritanceRelicIDs.push_back(id);
    sortRogueInheritanceRelics(t.inheritanceRelicIDs);
}

// Follows the same order as the crossover picker: cancel, scroll, then one tap. Both window forms
// use this one layout, so the wheel isn't tied to the phone here.
void roguePage::updateRogueInheritancePicker(hubServices& hub) {
    auto& t = st;
    if (!t.inheritanceReady) refreshRogueInheritancePickerCache(hub);
    if (rogueCancelPressed(hub)) {
        t.inheritanceOpen = false;
        hub.claimCancel();
        return;
    }
    const auto g = rogueInheritanceLayout(screenW(), screenH());
    const rogueRect& p = g.panel;
    const auto [cx, cy] = hub.cursor();
    const rogueRect wheelArea{p.x + 24, g.listTop, p.w - 48, g.listBottom - g.listTop};
    if (const double wy = hub.wheelY(); wy != 0 && hovered(wheelArea, cx, cy))
        t.inheritanceScroll -= 30 * wy;
    // Clamping on every tick also covers a resized window or a list that became shorter since the
    // last scroll.
    t.inheritanceScroll = std::clamp(t.inheritanceScroll, 0.0, g.maxScroll(t.inheritanceRelicIDs.size()));
    const auto tp = hub.overlayTap(nullptr);
    if (!tp.happened) return;
    const auto h = rogueHeaderControlsFor(true, p);
    if (!p.contains(tp.x, tp.y) || h.close().contains(tp.x, tp.y)) {
        t.inheritanceOpen = false;
        hub.claimCancel();
        return;
    }
    auto* store = rogueStore(hub);
    // CLEAR only changes the store and leaves the picker open. No copy of the choice is kept in
    // st, so nothing else has to be reset.
    if (h.second().contains(tp.x, tp.y)) {
        if (store != nullptr) store->SetRogueInheritedRelicID("");
        return;
    }
    // Cells scrolled past the edge keep their rectangles outside the band, so without this test a
    // tap on the header or footer could pick a relic that isn't visible.
    if (tp.y < g.listTop || tp.y > g.listBottom) return;
    for (size_t i = 0; i < t.inheritanceRelicIDs.size(); ++i) {
        if (!g.cellAt(i, t.inheritanceScroll).contains(tp.x, tp.y)) continue;
        if (store != nullptr) store->SetRogueInheritedRelicID(t.inheritanceRelicIDs[i]);
        t.inheritanceOpen = false;
        return;
    }
}

void roguePage::drawRogueInheritancePicker(drovik::Image* dst, hubServices& hub) {
    auto& t = st;
    if (!t.inheritanceOpen) return;
    if (!t.inheritanceReady) refreshRogueInheritancePickerCache(hub);
    const auto g = rogueInheritanceLayout(screenW(), screenH());
    const rogueRect& p = g.panel;
    drawModalPlane(dst, violet, p, hub.clock());
    ui::DrawVaveText(dst, "REDUNDANT SYSTEMS", violet, std::trunc(p.x + 20), std::trunc(p.y + 14), 22, 2);
    ui::DrawUITextWrapped(dst, inheritanceSubtitle, dim(text), std::trunc(p.x + 20),
                          std::trunc(rogueModalHeaderLayout(p, inheritanceSubtitle).subtitleTop), p.w - 40, 16);
    const auto h = rogueHeaderControlsFor(true, p);
    drawRoguePickerControl(dst, hub, "CLEAR", red, h.second(), 16);
    drawRoguePickerControl(dst, hub, "X", cyan, h.close(), 17);
    const double listH = g.listBottom - g.listTop;
    drawModalViewport(dst, violet, {p.x + 12, g.listTop - 3, p.w - 24, listH + 6});
    const rogueRect clipR{p.x + 14, g.listTop, p.w - 28, listH};
    drovik::ImageView view;
    drovik::Image* list = clipImage(dst, clipR, view);
    if (t.inheritanceRelicIDs.empty())
        drawModalNote(dst, "You haven't discovered any relics yet. Complete some runs to build your library.",
                      dim(text), p);
    auto* store = rogueStore(hub);
    // The choice is read from the store on each draw, so the highlight follows a pick or a clear
    // without a cache rebuild.
    const std::string chosen = store != nullptr ? store->GetRogueInheritedRelicID() : std::string();
    const auto [cx, cy] = hub.cursor();
    int hover = -1;
    for (size_t i = 0; i < t.inheritanceRelicIDs.size(); ++i) {
        const rogueRect cell = g.cellAt(i, t.inheritanceScroll);
        if (cell.y + cell.h < g.listTop || cell.y > g.listBottom) continue;
        const auto& id = t.inheritanceRelicIDs[i];
        const bool over = hovered(clipR, cx, cy) && hovered(cell, cx, cy);
        // Only the index is kept here; the tooltip waits until all cells and the footer are drawn.
        if (over) hover = int(i);
        drawRogueRelicChipCell(list, relicTierAccent(id), relicTierLetter(id), true, over, cell, id == chosen,
                               hub.clock(), &clipR);
    }
    drawModalFooter(dst, "Click a relic to set your inheritance • CLEAR to unset • ESC to close", dim(text), p);
    // The tooltip comes last and goes to dst rather than the clipped list, so it lies over the
    // footer and isn't cut at the list's edge.
    if (hover >= 0)
        drawRogueRelicTooltip(dst, hub.pointerClaims(), t.inheritanceRelicIDs[size_t(hover)], true,
                              g.cellAt(size_t(hover), t.inheritanceScroll), 320, violet);
}

}  // namespace hw::stageselect
