#include <algorithm>
#include <cmath>
#include <vector>

#include "internal/data/challenges.hpp"
#include "internal/data/heroes.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/armory/heroes_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/progression_controls.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr int heroCount = heroesPage::heroCount;
constexpr double heroCardSpacing = 4;
constexpr RGBA secondary{150, 160, 180, 255}, track{15, 25, 40, 200};
constexpr int64_t ModeHeroShowcase = 14;

RGBA alpha(RGBA c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }

double levelProgress(int64_t xp, int64_t level) {
    if (level >= 20) return 1;
    double a = double(data::HeroXPForLevel(level)), b = double(data::HeroXPForLevel(level + 1));
    return b > a ? (double(xp) - a) / (b - a) : 0;
}

// The buttons' labels are size 12: above 100 % a button grows with its
// label, so the label keeps the room about it it has at 100 %.
// The buttons' labels grow from what they read at 100 %, the readable floor
// where the window lifts them there, and the buttons with them.
double buttonLabel() { return ui::ReadableBaseSize(12); }
double buttonGrowth() { return ui::ReadableBaseGrowth(12); }
double buttonWidthGrowth(std::string_view label) {
    const double own = ui::MeasureText(label, 12).first - ui::TextWidthGrowth(label, 12);
    return std::max(0.0, ui::MeasureText(label, buttonLabel()).first - own);
}

void centred(drovik::Image* dst, std::string_view t, RGBA c, double cx, double y, double size) {
    ui::drawUITextTwinned(dst, t, c, std::trunc(cx - ui::MeasureText(t, size).first / 2), std::trunc(y), size);
}

}  // namespace

UIRect heroesPage::listBounds(hubServices& hub) {
    if (stageSelectUsesPhoneLayout()) return hub.phonePanel();
    return hub.listPane(isTablet() ? 560 : 620);
}
double heroesPage::cardX(hubServices& hub) {
    return stageSelectUsesPhoneLayout() ? hub.phonePanel().X + 6 : hub.contentPanel().X;
}
double heroesPage::cardWidth(hubServices& hub) {
    return stageSelectUsesPhoneLayout() ? hub.phonePanel().W - 12 : isTablet() ? 560 : 620;
}
double heroesPage::cardHeight() { return ui::UIScalePercent() * 18.0 / 100 * 1.2 * 3 + 40; }

UIRect heroesPage::tryAllButton(hubServices& hub) const {
    double H = cardHeight();
    return {cardX(hub), listBounds(hub).Y + 4 + heroCount * (H + heroCardSpacing) - hub.listScroll() + 4,
            cardWidth(hub), 40 + buttonGrowth()};
}

// The limit reaches the TRY ALL HEROES button too: one that stopped at the
// last card would leave the button below a short pane, never reachable.
double heroesPage::scrollLimit(hubServices& hub) {
    double H = cardHeight();
    return std::max(0.0, heroCount * (H + heroCardSpacing) + 56 + buttonGrowth() - listBounds(hub).H);
}

void heroesPage::clampScroll(hubServices& hub) {
    double& scroll = hub.listScroll();
    scroll = std::clamp(scroll, 0.0, scrollLimit(hub));
}

void heroesPage::ensureVisible(hubServices& hub) {
    double& scroll = hub.listScroll();
    double H = cardHeight(), top = selectedHero * (H + heroCardSpacing), ph = listBounds(hub).H;
    if (top - scroll < 0) {
        scroll = top;
    } else if (top + H - scroll > ph - 8) {
        scroll = top + H - (ph - 8);
    }
    clampScroll(hub);
}

// The row's buttons stand 8 apart; above 100 % each is as much wider as the
// row's widest label grows and as much taller as its line does, down into
// the 20 below the row: the perks above have no room to spare.
UIRect heroesPage::actionButton(const UIRect& P, int k) {
    double wg = 0;
    for (std::string_view label : {"SELECTED", "SKILLS", "TUTORIAL ★", "DESELECT"})
        wg = std::max(wg, buttonWidthGrowth(label));
    const double w = 105 + wg, h = 46 + buttonGrowth();
    double x0 = P.X + (P.W - 4 * w - 3 * 8) / 2, y = P.Y + P.H - 46 - 20;
    return {x0 + (w + 8) * k, y, w, h};
}

void heroesPage::update(hubServices& hub) {
    UIRect pane = listBounds(hub);
    double wheel = hub.wheelY();
    if (wheel != 0) {
        hub.listScroll() -= 40 * wheel;
        hub.stopListFling();
        clampScroll(hub);
    }
    hub.dragScroll(hub.listScroll(), scrollLimit(hub), 50, pane.Y, screenW(), pane.Y + pane.H);
    const int stick = hub.stickNavStep();
    if (hub.justPressed(ActionNavUp) || stick < 0) {
        selectedHero = selectedHero <= 0 ? heroCount - 1 : selectedHero - 1;
        ensureVisible(hub);
    } else if (hub.justPressed(ActionNavDown) || stick > 0) {
        selectedHero = selectedHero >= heroCount - 1 ? 0 : selectedHero + 1;
        ensureVisible(hub);
    }
    // The confirm saves the selected hero first; with the pad's cursor shown
    // the same press is then the tap below, on what the cursor hits.
    if (hub.justPressed(ActionConfirm) || hub.keyJustPressed(keyEnter)) confirmSelected(hub);
    auto tp = hub.pageTap();
    if (tp.happened) (void)handleClick(hub, tp.x, tp.y);
}

void heroesPage::confirmSelected(hubServices& hub) {
    progressionStore* p = progressionOf(hub);
    if (stageSelectUsesPhoneLayout()) {
        hub.openHeroOverlay();
    } else if (p != nullptr && selectedHero >= 0 && selectedHero < heroCount) {
        p->SetSelectedHero(hubHeroIDs[selectedHero]);
        hub.refreshFooter();
    }
}

bool heroesPage::handleClick(hubServices& hub, double x, double y) {
    UIRect b = tryAllButton(hub);
    if (x >= b.X && x <= b.X + b.W && y >= b.Y && y <= b.Y + b.H) {
        hub.startLevel(1, ModeHeroShowcase);
        return true;
    }
    UIRect pane = listBounds(hub);
    double H = cardHeight(), cx = cardX(hub), cw = cardWidth(hub);
    bool acted = false;
    for (int i = 0; i < heroCount; ++i) {
        double cy = pane.Y + 4 + i * (H + heroCardSpacing) - hub.listScroll();
        if (pane.Y > cy + H || cy > pane.Y + pane.H) continue;
        if (x >= cx && x <= cx + cw && y >= cy && y <= cy + H) {
            selectedHero = i;
            if (stageSelectUsesPhoneLayout()) hub.openHeroOverlay();
            acted = true;
            break;
        }
    }
    if (!stageSelectUsesPhoneLayout() && handleDesktopButtons(hub, x, y)) acted = true;
    return acted;
}

bool heroesPage::handleDesktopButtons(hubServices& hub, double x, double y) {
    if (selectedHero < 0 || selectedHero >= heroCount || progressionOf(hub) == nullptr) return false;
    const UIRect preview = hub.previewPane(isTablet() ? 560 : 620);
    for (int k = 0; k < 4; ++k) {
        UIRect r = actionButton(preview, k);
        if (x < r.X || x > r.X + r.W || y < r.Y || y > r.Y + r.H) continue;
        runAction(hub, hubHeroIDs[selectedHero], k);
        return true;
    }
    return false;
}

void heroesPage::runAction(hubServices& hub, std::string_view id, int action) {
    progressionStore* p = progressionOf(hub);
    if (action == 0 && p != nullptr && hub.save()->GetSelectedHero() != id) {
        p->SetSelectedHero(id);
        hub.refreshFooter();
    } else if (action == 1) {
        hub.openSkills(id);
    } else if (action == 2) {
        if (auto trial = data::HeroChallengeForHero(id)) hub.startChallenge(trial->ID);
    }
}

void heroesPage::draw(drovik::Image* dst, hubServices& hub) {
    clampScroll(hub);
    SaveManager* save = hub.save();
    std::string saved = save != nullptr ? save->GetSelectedHero() : std::string();
    UIRect pane = listBounds(hub);
    double H = cardHeight(), scroll = hub.listScroll();
    for (int i = 0; i < heroCount; ++i) {
        double cy = pane.Y + 4 + i * (H + heroCardSpacing) - scroll;
        if (pane.Y > cy + H || cy > pane.Y + pane.H) continue;
        const data::TowerDef* d = data::GetTower(hubHeroIDs[i]);
        if (d != nullptr) drawCard(dst, hub, i, hubHeroIDs[i], toRGBA(d->Color), cy, saved);
    }
    UIRect b = tryAllButton(hub);
    if (pane.Y < b.Y + b.H && b.Y < pane.Y + pane.H) drawTryAllButton(dst, hub, b);
    double m = heroCount * (H + heroCardSpacing) + 56 + buttonGrowth() - pane.H;
    if (m > 0)
        ui::DrawScrollbar(dst, cardX(hub) + cardWidth(hub) + 4, pane.Y, 6, pane.H, scroll, m,
                          heroCount * (H + heroCardSpacing), pane.H);
    if (!stageSelectUsesPhoneLayout() && selectedHero >= 0 && selectedHero < heroCount) {
        if (const data::TowerDef* d = data::GetTower(hubHeroIDs[selectedHero]))
            drawDetailPanel(dst, hub, toRGBA(d->Color), saved, hub.previewPane(isTablet() ? 560 : 620));
    }
}

void heroesPage::drawTryAllButton(drovik::Image* dst, hubServices& hub, const UIRect& b) {
    const double time = hub.clock();
    bool hov = ui::IsHovered(b.X, b.Y, b.W, b.H);
    drawProgressionControl(dst, time, alpha(cyan, 140 + int(115 * ui::GlowPulse(time, 3))), divided(cyan, 6, 160), b, buttonLabel(),
                           progressionSurfaceState(hub.leftDown(), true, false, false, false, hov), "TRY ALL HEROES", cyan);
}

void heroesPage::drawCard(drovik::Image* dst, hubServices& hub, int index, std::string_view hero, RGBA c, double y,
                          std::string_view saved) {
    const double time = hub.clock();
    const bool leftDown = hub.leftDown();
    const data::TowerDef* d = data::GetTower(hero);
    const data::HeroDef* h = data::GetHero(hero);
    if (d == nullptr || h == nullptr) return;
    bool isSaved = hero == saved, cursor = index == selectedHero;
    RGBA accent = cursor || isSaved ? c : RGBA{60, 100, 140, 255};
    UIRect r{cardX(hub), y, cardWidth(hub), cardHeight()};
    bool hov = ui::IsHovered(r.X, r.Y, r.W, r.H);
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = divided(accent, 8, 230), st.Elevation = ui::SurfaceRaised, st.Time = time;
    st.State = progressionSurfaceState(leftDown, true, false, isSaved, cursor, hov);
    auto in = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    bool phone = stageSelectUsesPhoneLayout();
    double a = phone ? 78 : 98, t = ui::ReducedMotion() ? 0 : time;
    double icx = in.X + a / 2, icy = in.Y + in.H / 2;
    if (!shapes::TryDrawHero3D(dst, hero, icx, icy, t, c, phone ? 92 : 116)) {
        double size = (phone ? 17 : 20) + (cursor ? 4 * ui::GlowPulse(time, 3) - 2 : 0);
        shapes::DrawGlowShape(dst, int(d->Shape), c, false, icx, icy, size, 0.3 * t, toRGBA(d->GlowColor));
    }
    double nameW = in.W - a - (phone ? 0 : 130), third = in.H / 3;
    ui::DrawUITextInBoxSized(dst, d->Name, white, in.X + a, in.Y, nameW, third, phone ? 17 : 18);
    textBuf = h->ArchetypeLink;
    textBuf += " ARCHETYPE";
    // On a face of the hero's own colour the line is lifted toward white to read.
    const RGBA archetype = cursor || isSaved ? raised(toRGBA(d->Color), 90) : alpha(toRGBA(d->Color), 200);
    ui::DrawUITextInBoxSized(dst, textBuf, archetype, in.X + a, in.Y + third, nameW, third, phone ? 15 : 16);
    progressionStore* p = progressionOf(hub);
    int64_t xp = p != nullptr ? p->GetHeroXP(hero) : 0;
    int64_t level = data::HeroLevelFromXP(xp);
    double s = phone ? 15 : 16;
    double ly = in.Y + 2 * in.H / 3 + (in.H / 3 - ui::TextHeight(s)) / 2;
    textBuf = "LV.";
    appendFixed(textBuf, double(level), 0);
    ui::drawUITextTwinned(dst, textBuf, c, std::trunc(in.X + a), std::trunc(ly), s);
    double tw = ui::MeasureText(textBuf, s).first;
    double ww = std::clamp(nameW - tw - 20, 60.0, 200.0);
    drawProgressWell(dst, time, track, c, {in.X + a + tw + 10, ly + 2, ww, 10}, levelProgress(xp, level));
    if (!phone && isSaved) {
        auto [sw, sh] = ui::MeasureText("SELECTED", s);
        // 12 beside the word; where a smaller window widens the inset for the
        // word's 4 window pixels, 2 more for the surface's own edge.
        const double inset = labelInset(6);
        double cw = sw + 2 * inset + (inset > 6 ? 2 : 0), ch = sh + 12;
        ui::SurfaceStyle cs;
        cs.Accent = c, cs.Fill = divided(c, 4, 200), cs.Elevation = ui::SurfaceRaised, cs.Time = time;
        auto ci = ui::DrawSurface(dst, in.X + in.W - cw - 10, in.Y + (in.H - ch) / 2, cw, ch, cs);
        ui::DrawUITextInBoxSized(dst, "SELECTED", white, ci.X, ci.Y, ci.W, ci.H, s);
    }
}

heroProfileRows heroProfileRowsAtTextScale() {
    heroProfileRows r;
    // Each row keeps its offset while the one above fits, and moves down by what
    // a large text scale makes that one taller.
    r.level = r.title + std::max(24.0, ui::TextHeight(16) + 2);
    r.bar = r.level + std::max(20.0, ui::TextHeight(13) + 4);
    r.xp = r.bar + 16;
    r.sections = r.xp + std::max(22.0, ui::TextHeight(ui::ReadableBaseSize(11)) + 4);
    return r;
}

void heroesPage::drawDetailPanel(drovik::Image* dst, hubServices& hub, RGBA c, std::string_view saved,
                                 const UIRect& P) {
    const double time = hub.clock();
    const bool leftDown = hub.leftDown();
    if (selectedHero < 0 || selectedHero >= heroCount) return;
    std::string_view id = hubHeroIDs[selectedHero];
    const data::TowerDef* d = data::GetTower(id);
    const data::HeroDef* h = data::GetHero(id);
    if (d == nullptr || h == nullptr) return;
    bool active = id == saved;
    double J = P.X + 18, Lw = P.W - 36, mid = J + Lw / 2, t = ui::ReducedMotion() ? 0 : time;
    ui::SurfaceStyle st;
    st.Accent = c, st.Fill = {10, 15, 25, 230}, st.Elevation = ui::SurfaceRaised, st.Time = time;
    ui::DrawSurface(dst, P.X, P.Y, P.W, P.H, st);
    // Above 100 % the heading's box holds it at its size; the name and rule move down by what it grows.
    const double tg = previewTitleGrowth(18);
    ui::DrawUITextInBoxSized(dst, "HERO PROFILE", white, P.X, P.Y + 10, P.W, 20 + tg, 18);
    // The name's box grows with its line at a larger UI scale, the rule below it by as much.
    const double ng = ui::TextGrowth(18) + tg;
    ui::DrawUITextInBoxSized(dst, d->Name, toRGBA(d->Color), P.X, P.Y + 28 + tg, P.W, 24 + ui::TextGrowth(18), 18);
    shapes::DrawLine(dst, alpha(c, 120), J, P.Y + 58 + ng, J + Lw, P.Y + 58 + ng, 1);

    // The size-11 lines grow from what they read at 100 % (a small window
    // lifts them to the readable floor there). Where a larger scale leaves the
    // panel short of room for them, the icon and the rows under it rise into
    // the free band below the name's rule, no further than keeps the icon's
    // glow clear of it; what still does not fit gives way as before: the
    // table's caption, then the grown size, then the last perks.
    const heroProfileRows at = heroProfileRowsAtTextScale();
    const double room = actionButton(P, 0).Y - 4, head = 8 + ui::TextHeight(12) + 2;
    const double body = std::max(32.0, 12 + ui::TextHeight(12) + 2);
    auto pitch = [](double size) { return std::max(18.0, ui::TextHeight(size) + 2); };
    const std::pair<int, const std::string*> perks[4] = {
        {5, &h->Level5Perk}, {10, &h->Level10Perk}, {15, &h->Level15Perk}, {20, &h->Level20Perk}};
    auto perksHeight = [&](double size) {
        double sum = 0;
        for (const auto& [n, perk] : perks)
            if (!perk->empty()) sum += head + ui::MeasureUITextWrapped(*perk, Lw - 20, size) + 8;
        return sum;
    };
    const double mechanic = body + ui::MeasureUITextWrapped(h->UniqueMechanic, Lw - 20, 12) + 14;
    const double grown = ui::ReadableBaseSize(11), maxLift = std::max(0.0, 175 - 50 - (58 + ng) - 6);
    struct fit {
        double size;
        bool caption;
    };
    // Between the grown size and 11 the lines take the largest size the
    // panel holds without the caption, by the face table's halves.
    std::vector<fit> fits{{grown, true}, {grown, false}};
    for (double s = grown - 0.5; s > 11; s -= 0.5) fits.push_back({s, false});
    fits.push_back({11, true}), fits.push_back({11, false});
    fit chosen = fits.back();
    double lift = 0;
    for (const fit& f : fits) {
        const double end = P.Y + at.sections + mechanic + body + (f.caption ? pitch(f.size) : 0) + pitch(f.size) +
                           3 * pitch(12) + 8 + perksHeight(f.size) - 8;
        lift = std::clamp(std::ceil(end - room + 0.25), 0.0, maxLift);  // whole units, clear of the row
        if (end - room <= maxLift || &f == &fits.back()) {
            chosen = f;
            break;
        }
    }
    const double small = chosen.size, origin = P.Y - lift;  // the icon's and the rows' offsets count from here

    double glow = active ? 45 + 10 * ui::GlowPulse(time, 2) : 50;
    if (!shapes::TryDrawHero3D(dst, id, mid, origin + 175, t, c, 200))
        shapes::DrawGlowShape(dst, int(d->Shape), c, false, mid, origin + 175, glow, 0.5 * t, toRGBA(d->GlowColor));
    if (active) centred(dst, "ACTIVE HERO", c, mid, origin + 175 + glow + 22, 13);
    centred(dst, h->Title, white, mid, origin + heroProfileRows{}.title, 16);
    progressionStore* p = progressionOf(hub);
    int64_t xp = p != nullptr ? p->GetHeroXP(id) : 0, level = data::HeroLevelFromXP(xp);
    textBuf = "LEVEL ";
    appendFixed(textBuf, double(level), 0);
    if (level >= 20) textBuf += " (MAX)";
    centred(dst, textBuf, c, mid, origin + at.level, 13);
    double ww = std::min(0.6 * Lw, 300.0);
    drawProgressWell(dst, time, track, c, {mid - ww / 2, origin + at.bar, ww, 12}, levelProgress(xp, level));
    textBuf.clear();
    appendFixed(textBuf, double(xp), 0);
    if (level >= 20) {
        textBuf += " XP (MAX LEVEL)";
    } else {
        textBuf += " / ";
        appendFixed(textBuf, double(data::HeroXPForLevel(level + 1)), 0);
        textBuf += " XP";
    }
    centred(dst, textBuf, white, mid, origin + at.xp, grown);

    double y = origin + at.sections;
    // A section's text and the scaling table's rows keep their offsets while
    // their lines fit, and part by what a larger scale makes the line taller.
    auto section = [&](std::string_view title, int a) {
        shapes::DrawLine(dst, alpha(c, a), J + 10, y, J + Lw - 10, y, 1);
        ui::drawUITextTwinned(dst, title, c, J + 10, y + 12, 12);
    };
    section("UNIQUE MECHANIC", 60);
    y += body + ui::DrawUITextWrapped(dst, h->UniqueMechanic, white, J + 10, y + body, Lw - 20, 12) + 14;
    // Like the lore, the rest is shown only while the panel holds it above the
    // action row (the last perks give way).
    section("LEVEL SCALING", 60);
    y += body;
    if (chosen.caption) {
        ui::drawUITextTwinned(dst, "LEVEL BONUSES (+3% all stats per level):", white, J + 10, y, small);
        y += pitch(small);
    }
    const double now = std::pow(1.03, double(level - 1)), top = std::pow(1.03, 19);
    struct row {
        std::string_view label;
        double v;
        int decimals;
    };
    const row rows[3] = {{"DMG: ", d->Damage, 0}, {"RNG: ", d->Range, 0}, {"RATE: ", d->FireRate, 2}};
    // Columns at 80 and 180 past the first, pushed right when a wider cell
    // before them would run into them.
    std::string cells[4][3];
    cells[0][0] = "BASE", cells[0][1] = "LV.", cells[0][2] = "LV.20";
    appendFixed(cells[0][1], double(level), 0);
    for (int r = 0; r < 3; ++r) {
        const row& w = rows[r];
        cells[r + 1][0] = w.label;
        appendFixed(cells[r + 1][0], w.v, w.decimals);
        appendFixed(cells[r + 1][1], w.v * now, w.decimals);
        appendFixed(cells[r + 1][2], w.v * top, w.decimals);
    }
    double colX[3] = {J + 10, J + 90, J + 190};
    for (int k = 1; k < 3; ++k) {
        double widest = 0;
        for (int r = 0; r < 4; ++r) widest = std::max(widest, ui::MeasureText(cells[r][k - 1], r == 0 ? small : 12).first);
        colX[k] = std::max(colX[k], colX[k - 1] + widest + 12);
    }
    for (int k = 0; k < 3; ++k) ui::drawUITextTwinned(dst, cells[0][k], k == 1 ? c : white, colX[k], y, small);
    y += pitch(small);
    for (int r = 1; r < 4; ++r) {
        for (int k = 0; k < 3; ++k) ui::drawUITextTwinned(dst, cells[r][k], k == 1 ? c : white, colX[k], y, 12);
        y += pitch(12);
    }
    y += 8;
    for (const auto& [n, perk] : perks) {
        if (perk->empty()) continue;
        if (y + head + ui::MeasureUITextWrapped(*perk, Lw - 20, small) > room) break;
        bool locked = level < n;
        shapes::DrawLine(dst, alpha(c, 40), J + 10, y, J + Lw - 10, y, 1);
        textBuf = "LV.";
        appendFixed(textBuf, double(n), 0);
        textBuf += locked ? " PERK (LOCKED)" : " PERK";
        ui::drawUITextTwinned(dst, textBuf, locked ? secondary : c, J + 10, y + 8, 12);
        y += head;
        y += ui::DrawUITextWrapped(dst, *perk, locked ? secondary : white, J + 10, y, Lw - 20, small) + 8;
    }
    if (y < P.Y + P.H - 130) {
        section("LORE", 60);
        ui::DrawUITextWrapped(dst, h->Lore, secondary, J + 10, y + 32, Lw - 20, 12);
    }

    RGBA fill = active ? divided(c, 3, 200) : divided(c, 4, 200);
    UIRect b0 = actionButton(P, 0);
    drawProgressionControl(dst, time, c, fill, b0, buttonLabel(),
                           progressionSurfaceState(leftDown, true, false, active, false, ui::IsHovered(b0.X, b0.Y, b0.W, b0.H)),
                           active ? "SELECTED" : "SELECT", active ? raised(c, 110) : white);
    UIRect b1 = actionButton(P, 1);
    const bool lit = hub.tutorialLightsHeroSkills(id);
    bool h1 = ui::IsHovered(b1.X, b1.Y, b1.W, b1.H);
    drawProgressionControl(dst, time, cyan,
                           lit ? divided(cyan, 2, uint8_t(150 + int(105 * ui::GlowPulse(hub.tutorialPulse(), 1))))
                               : divided(cyan, 4, 200),
                           b1, buttonLabel(), lit ? ui::StateFocused : progressionSurfaceState(leftDown, true, false, false, false, h1),
                           "SKILLS", white);
    UIRect b2 = actionButton(P, 2);
    constexpr RGBA teal{80, 200, 180, 255};
    auto trial = data::HeroChallengeForHero(id);
    if (trial) {
        bool done = hub.save() != nullptr && hub.save()->IsChallengeCompleted(trial->ID);
        drawProgressionControl(
            dst, time, teal, {20, 50, 45, 200}, b2, buttonLabel(),
            progressionSurfaceState(leftDown, true, false, false, false, ui::IsHovered(b2.X, b2.Y, b2.W, b2.H)),
            done ? "TUTORIAL ★" : "TUTORIAL", done ? teal : white);
    } else {
        drawProgressionControl(dst, time, teal, {15, 15, 20, 180}, b2, buttonLabel(), ui::StateDisabled, "TUTORIAL", secondary);
    }
    drawProgressionControl(dst, time, {180, 80, 80, 255}, {15, 15, 20, 180}, actionButton(P, 3), buttonLabel(), ui::StateDisabled,
                           "DESELECT", secondary);
}

}  // namespace hw::stageselect
