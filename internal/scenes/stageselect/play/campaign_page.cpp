#include <algorithm>
#include <cmath>

#include "fork/drovik/text/v2/text.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/play/campaign_page.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// The DANGER badge's room beside its label: 4 window pixels in the small window.
constexpr double dangerInset = 7;

// A window pixel in reference pixels: labels keep 4 of them from their buttons' edges.
double windowPixel() {
    const double L = shapes::WindowScale();
    return L > 0 ? 1 / L : 1;
}

double actionInset() {
    if (!isTablet()) return labelInset();
    return std::max(6.0, (minTouch() - 1.2 * 16 * ui::UIScalePercent() / 100) / 2);
}


double difficultyStrip() { return isTablet() ? std::max(40.0, 16 + minTouch()) : 40; }

// The width a one-line text takes as drawn. It is measured on the face of
// its size rounded to half a reference pixel, but drawn on the face rounded
// to half a window pixel, which in a small window can be the larger by up to
// a pixel in a hundred: a line fitted to its room by the measure alone then
// runs past it.
double drawnWidth(std::string_view text, double size) {
    const double w = ui::MeasureText(text, size).first, L = ui::LayoutScale(), s = ui::EffectiveTextSize(size);
    const double measured = ui::getFontFace(ui::normalizeFontMetric(s))->Size, drawn = ui::getFontFace(s * L)->Size;
    return L > 0 && measured > 0 ? std::max(w, w * drawn / (measured * L)) : w;
}

// How far a short label reaches as drawn: its advances on the window's face,
// which round apart from the measuring face's.
double drawnAdvance(std::string_view text, double size) {
    const double L = ui::LayoutScale();
    if (!(L > 0)) return ui::MeasureText(text, size).first;
    auto* face = ui::getFontFace(ui::EffectiveTextSize(size) * L);
    return std::max(ui::MeasureText(text, size).first, drovik::text::Measure(text, *face, 0).first / L);
}

struct diffMetrics {
    double w, h, gap, size;
};
// At a larger UI scale the chips grow by what their widest name and their line grow.
double tierWidthGrowth() {
    double g = 0;
    for (int t = 0; t < 4; ++t) g = std::max(g, ui::TextWidthGrowth(tierName(t), 18));
    return g;
}

// The chips are as wide as their widest name and its room beside it, where 80
// is narrower and the row still fits the card (room: the widest it may span).
diffMetrics difficultyLayout(double room) {
    const double gw = tierWidthGrowth(), gh = ui::TextGrowth(18);
    double widest = 0;
    for (int t = 0; t < 4; ++t) widest = std::max(widest, drawnAdvance(tierName(t), 18));
    const double need = widest + 2 * 4.5 * windowPixel();
    // Where four chips with their names' room overfill the row, the gaps
    // between them give way first, so a name keeps its room from the edges.
    const double gap = std::clamp((room - 4 * need) / 3, std::min(2 * windowPixel(), 8.0), 8.0);
    const double w = std::max(80 + gw, std::min(need, (room - 3 * gap) / 4));
    if (isTablet()) return {std::max(w, minTouch()), std::max(minTouch(), 24 + gh), 8, 18};
    return {w, 24 + gh, gap, 18};
}

}  // namespace

bool isDangerStage(int64_t id) {
    return id == 15 || id == 30 || id == 45 || id == 55 || id == 60 || id == 65 || id == 75;
}

void drawCardGround(drovik::Image* dst, double x, double y, double w, double h, double opacity) {
    shapes::DrawRect(dst, {8, 12, 20, uint8_t(std::lround(255 * std::clamp(opacity, 0.0, 1.0)))}, x, y, w, h);
}


double grownToFit(std::string_view text, double size, double maxW) {
    const double w = drawnWidth(text, size);
    if (w <= maxW || !(w > 0)) return size;
    const double p = ui::UIScalePercent() / 100.0;
    const double least = std::min(size, std::max(size, ui::ReadableTextSize()) / p);
    double s = std::max(least, size * maxW / w);
    // The measured faces step by halves of a reference pixel and the drawn ones
    // by halves of a window pixel: down by less than either to the first that fits.
    while (s > least && drawnWidth(text, s) > maxW) s = std::max(least, s - 0.125 / p);
    return s;
}

double actionReservation(double inset) {
    return ui::MeasureText("START", 16).first + ui::MeasureText("ENDLESS", 16).first + 6 * inset;
}

// A title wider than its column beside the buttons (a large UI scale) takes
// the card's whole top row, and the buttons go down beside the wave line.
// Centred in its column, it keeps two insets clear of the START button on
// each side, which 100 % titles always do.
bool titleAboveButtons(std::string_view title, double colW, double inset) {
    return ui::MeasureText(title, 18).first > colW - 4 * inset;
}

namespace {

// Where the card texts grow, the list's cards share one width (listCardWidth).
bool cardTextsGrow() { return ui::TextGrowth(16) > 0 || ui::TextGrowth(18) > 0; }

// Sharing one width, the cards share where their titles go too: one title
// above its buttons puts every card's there, so the buttons keep one line.
bool titlesAbove(stageServices& stages, std::string_view title, double colW, double inset) {
    if (titleAboveButtons(title, colW, inset)) return true;
    if (!cardTextsGrow()) return false;
    for (int i = 0; const levelPresentation* p = stages.presentationAt(i); ++i)
        if (titleAboveButtons(p->title, colW, inset)) return true;
    return false;
}

}  // namespace

UIRect buttonAt(std::string_view label, double right, double bandY, double bandH, double size, double inset) {
    auto [w, h] = ui::MeasureText(label, size);
    double bw = w + 2 * inset, bh = h + 2 * inset;
    return {right - bw, bandY + (bandH - bh) / 2, bw, bh};
}

void drawMiniStars(drovik::Image* dst, int64_t earned, int64_t total, double cx, double y) {
    double x0 = cx - double(total - 1) * 14 / 2;
    for (int64_t i = 0; i < total; ++i) {
        double x = x0 + double(i) * 14;
        if (i < earned) {
            shapes::DrawGlowShape(dst, 5, palette::yellow, true, x, y, 6, 0, palette::orange);
        } else {
            shapes::DrawShape(dst, 5, {60, 60, 80, 180}, false, x, y, 4.8, 0, 1);
        }
    }
}

double campaignPage::desktopCardWidth(const levelPresentation& p) {
    double tw = ui::MeasureText(p.title, 18).first, ww = ui::MeasureText(p.waveLine, 16).first;
    // No wider than the list's 620 column: a wider card would run under the
    // preview pane beside it; a long title is fitted to the card instead.
    return std::min(620.0, std::max(580.0, std::max(tw, ww) + 80 + actionReservation(actionInset()) + 20));
}

double campaignPage::listCardWidth(std::span<const levelPresentation> all, const levelPresentation& p) {
    if (!cardTextsGrow()) return desktopCardWidth(p);
    double w = desktopCardWidth(p);
    for (const auto& q : all) w = std::max(w, desktopCardWidth(q));
    return w;
}

campaignPage::cardButtons campaignPage::buttons(stageServices& stages, const LevelInfo& l, double y) {
    cardButtons b;
    double x = stages.cardX(), w = stages.cardWidth(l), h = stages.cardHeight();
    double strip = l.Unlocked ? difficultyStrip() : 0, band = h - strip, inset = actionInset();
    if (l.Unlocked) {
        b.hasEndless = l.EndlessOpen;
        double right = x + w - inset;
        double colX = x + 80, colW = w - 80 - actionReservation(inset);
        const levelPresentation* p = stages.presentationAt(int(l.ID - 1));
        const bool above = p != nullptr && titlesAbove(stages, p->title, colW, inset);
        const double by = above ? y + band / 2 : y, bh = above ? band / 2 : band;
        if (b.hasEndless) {
            b.endless = buttonAt("ENDLESS", right, by, bh, 16, inset);
            right = b.endless.X - inset;
        }
        b.start = buttonAt("START", right, by, bh, 16, inset);
        auto m = difficultyLayout(w - 80 - inset);
        double rowW = 4 * m.w + 3 * m.gap;
        // A row grown past its column centres under the title's whole width instead.
        const double rowSpan = rowW > colW ? std::max(colW, w - 80 - inset) : colW;
        double rx = colX + (rowSpan - rowW) / 2, ry = y + band + (strip - m.h) / 2;
        for (int t = 0; t < 4; ++t) b.tiers[size_t(t)] = {rx + t * (m.w + m.gap), ry, m.w, m.h};
        b.hasTiers = true;
    }
    return b;
}

campaignPage::cardLook campaignPage::look(const LevelInfo& l, bool selected, bool hovered, double time) {
    cardLook k;
    if (isDangerStage(l.ID)) {
        k.surface = selected ? RGBA{255, 50, 50, 255} : RGBA{180, 50, 50, 255};
        k.style = selected ? 2 : !l.Unlocked ? 3 : hovered ? 1 : 0;
    } else if (selected) {
        k.surface = l.Unlocked ? palette::cyan : palette::yellow;
        k.style = 2;
    } else if (!l.Unlocked) {
        k.surface = {60, 60, 70, 255}, k.style = 3;
    } else {
        k.surface = {60, 100, 140, 255}, k.style = hovered ? 1 : 0;
    }
    k.iconSize = selected && l.Unlocked ? 20 + 4 * ui::GlowPulse(time, 3) : 22;
    k.icon = !l.Unlocked ? RGBA{50, 50, 60, 255} : l.Completed ? RGBA{0, 255, 100, 255} : RGBA{0, 220, 255, 255};
    k.glow = !l.Unlocked ? RGBA{40, 40, 50, 255} : l.Completed ? RGBA{50, 255, 150, 255} : RGBA{0, 180, 255, 255};
    return k;
}

void campaignPage::drawCard(drovik::Image* dst, hubServices& hub, stageServices& stages, int index, double y,
                            const LevelInfo& l, double viewTop, double viewBottom) {
    const double time = hub.clock();
    SaveManager* saveManager = hub.save();
    // A card at the list's edge shows only its lines that fit whole: no half-cut line.
    const auto whole = [&](double top, double height) { return top >= viewTop - 1 && top + height <= viewBottom + 1; };
    const auto& p = stages.presentation(size_t(index));
    double x = stages.cardX(), w = stages.cardWidth(l), h = stages.cardHeight();
    bool selected = index == stages.selectedLevel(), danger = isDangerStage(l.ID);
    const cardLook k = look(l, selected, ui::IsHovered(x, y, w, h), time);
    drawCardGround(dst, x, y, w, h);
    ui::DrawCardAnimated(dst, x, y, w, h, k.surface, k.style, time);

    double strip = l.Unlocked ? difficultyStrip() : 0, band = h - strip;
    double iconY = y + band / 2;
    double rot = ui::ReducedMotion() ? 0 : 0.3 * time;
    static constexpr int iconShapes[7] = {0, 1, 2, 3, 4, 5, 6};
    shapes::DrawGlowShape(dst, iconShapes[index % 7], k.icon, false, x + 40, iconY, k.iconSize, rot, k.glow);
    if (l.Completed) {
        double ry = iconY + k.iconSize + 8;
        drawMiniStars(dst, l.StarRating, 3, x + 40, ry);
        double mx = x + 72;
        if (p.hasMastery) {
            if (l.MasteryCompleted) {
                shapes::DrawGlowShape(dst, 5, {255, 90, 0, 255}, true, mx, ry, 5,
                                      ui::ReducedMotion() ? 0 : 0.5 * time, {255, 150, 0, 255});
            } else {
                shapes::DrawShape(dst, 5, {60, 60, 80, 180}, false, mx, ry, 4, 0, 1);
            }
            mx += 16;
        }
        int64_t top = saveManager != nullptr ? saveManager->GetHighestCompletedDifficulty(l.ID) : 1;
        RGBA tc = tierColor(top);
        shapes::DrawGlowShape(dst, 7, tc, true, mx, ry, 4, 0, {uint8_t(tc.R / 2), uint8_t(tc.G / 2), uint8_t(tc.B / 2), 255});
    }
    double inset = actionInset();
    double colX = x + 80, colW = w - 80 - actionReservation(inset);
    const double titleW = l.Unlocked && titlesAbove(stages, p.title, colW, inset) ? w - 80 - inset : colW;
    if (whole(y, band / 2)) ui::DrawUITextInBoxSized(dst, p.title, palette::text, colX, y, titleW, band / 2, 18);
    // The DANGER badge follows the centred wave line; where a larger text would
    // bring it within four insets of START, the line and badge move left
    // together, so the badge reads with its line, not as one of the buttons.
    auto [ww, wh] = ui::MeasureText(p.waveLine, 16);
    // The badge's gap after the line grows as the line's text does.
    const double gap = 8 * wh / std::max(1.0, wh - ui::TextGrowth(16));
    double shift = 0;
    if (danger && l.Unlocked) {
        const double badgeRight = colX + (colW + ww) / 2 + gap + ui::MeasureButtonSized("DANGER", 14, dangerInset).first;
        const double limit = buttons(stages, l, y).start.X - 4 * inset;
        shift = std::clamp(badgeRight - limit, 0.0, std::max(0.0, (colW - ww) / 2));
    }
    if (whole(y + band / 2, band / 2))
        ui::DrawUITextInBoxSized(dst, p.waveLine, palette::text, colX, y + band / 2, colW - 2 * shift, band / 2, 16);
    if (danger) {
        double wx = colX + (colW - ww) / 2 + ww + gap - shift, wy = y + band / 2 + (band / 2 - wh) / 2 - 2;
        if (whole(wy, ui::MeasureButtonSized("DANGER", 14, dangerInset).second))
            ui::DrawTextButtonSized(dst, "DANGER", palette::red, wx, wy, 14, dangerInset, raised(palette::red, 110),
                                    {80, 20, 20, 220});
    }
    if (!l.Unlocked) {
        auto [bw, bh] = ui::MeasureButtonSized("LOCKED", 16, inset);
        if (whole(y + (h - bh) / 2, bh))
            ui::DrawTextButtonSized(dst, "LOCKED", {60, 60, 70, 255}, x + w - inset - bw, y + (h - bh) / 2, 16, inset,
                                    palette::muted, {30, 30, 40, 200});
        return;
    }
    auto b = buttons(stages, l, y);
    int64_t chosen = stages.chosenDifficulty(l.ID);
    RGBA tc = tierColor(chosen);
    if (whole(b.start.Y, b.start.H))
        ui::DrawTextButtonSized(dst, "START", tc, b.start.X, b.start.Y, 16, inset, palette::text, divided(tc, 6, 180));
    if (b.hasEndless && whole(b.endless.Y, b.endless.H)) {
        bool eh = ui::IsHovered(b.endless.X, b.endless.Y, b.endless.W, b.endless.H);
        ui::DrawTextButtonSized(dst, "ENDLESS", eh ? raised(palette::magenta, 40) : palette::magenta, b.endless.X,
                                b.endless.Y, 16, inset, palette::text,
                                eh ? divided(palette::magenta, 3, 220) : divided(palette::magenta, 6, 180));
    }
    auto m = difficultyLayout(colW);
    for (int t = 0; t < 4; ++t) {
        const UIRect& r = b.tiers[size_t(t)];
        drawDifficultyButton(dst, hub, t, r, l.ID, chosen, m.size, false, whole(r.Y, r.H));
    }
}

void campaignPage::drawDifficultyButton(drovik::Image* dst, hubServices& hub, int t, const UIRect& r, int64_t levelID,
                                        int64_t chosen, double size, bool locked, bool label) {
    SaveManager* saveManager = hub.save();
    bool unlocked = !locked && saveManager != nullptr && saveManager->IsDifficultyUnlocked(levelID, t);
    bool isChosen = !locked && chosen == t;
    RGBA col = tierColor(t);
    uint8_t state;
    RGBA face, labelColor;
    bool th = unlocked && ui::IsHovered(r.X, r.Y, r.W, r.H);
    if (isChosen) {
        face = divided(col, 3, 215), labelColor = col;
        state = th && hub.leftDown() ? ui::StatePressed : ui::StateSelected;
    } else if (unlocked) {
        face = divided(col, 8, 170), labelColor = rgb(col, 190);
        state = th ? (hub.leftDown() ? ui::StatePressed : ui::StateHover) : ui::StateIdle;
    } else {
        face = {20, 20, 30, 150}, labelColor = palette::muted;
        state = ui::StateLocked;
    }
    ui::SurfaceStyle st;
    st.Accent = col;
    st.Fill = face;
    st.Elevation = ui::SurfaceRaised;
    st.State = state;
    st.Sealed = !label;  // a locked chip's seal would run through its name
    st.Time = hub.clock();
    ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    if (label) {
        const ui::LayoutMutedText lockedName(state == ui::StateLocked);
        // Centred as drawn: a name the small window draws wider than its
        // measure would otherwise come short of its right edge's room.
        const double fit = ui::fitUITextSize(tierName(t), r.W, r.H, size);
        const double wider = drawnAdvance(tierName(t), fit) - ui::MeasureText(tierName(t), fit).first;
        ui::DrawUITextInBoxSized(dst, tierName(t), labelColor, r.X - wider / 2, r.Y + 1, r.W, r.H, size);
    }
}

campaignPage::press campaignPage::release(hubServices& hub, stageServices& stages, const LevelInfo& l, double cardY,
                                          double mx, double my) {
    auto b = buttons(stages, l, cardY);
    auto hit = [&](const UIRect& r) { return mx >= r.X && mx <= r.X + r.W && my >= r.Y && my <= r.Y + r.H; };
    if (b.hasEndless && hit(b.endless)) return press::endless;
    if (hit(b.start)) return press::start;
    SaveManager* saveManager = hub.save();
    for (int tr = 0; tr < 4; ++tr) {
        if (hit(b.tiers[size_t(tr)]) && saveManager != nullptr && saveManager->IsDifficultyUnlocked(l.ID, tr)) {
            stages.chooseDifficulty(l.ID, tr);
        }
    }
    return press::none;
}

}  // namespace hw::stageselect
