// The draft screen of the starter and upgrade drafts: a row of tower or
// skill cards with synergy hints, taken by click, digit or navigation, and
// the reroll button.

#include <algorithm>
#include <array>
#include <cmath>

#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/input/actions.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/rogue/hud.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

// The safe area's width, height and centre, and the button height T4.
double screenDraftSafeW() { return currentRogueScreen().usableW(); }
double screenDraftSafeH() { return currentRogueScreen().A(); }
double screenDraftCx() { return currentRogueScreen().cx(); }
double screenDraftCy() { return currentRogueScreen().cy(); }
double draftT4() { return std::max(currentRogueScreen().touch, 44.0); }
constexpr int64_t soundUpgrade = 7, screenDraftSoundConfirm = 11;
constexpr ui::RGBA panelRGB{10, 15, 25, 255};

using cardLayout = draftCardMetrics;

// The reroll button widens with the UI scale, as its label grows.
double rerollWidth() { return 240 * std::max(1.0, double(ui::UIScalePercent()) / 100); }

double draftCardsStartY(double h) {
    const rogueScreen sc = currentRogueScreen();
    return std::min(sc.cy() - h / 2 + 20, sc.H - sc.B - draftT4() - 40 - h);
}

double cardX(size_t n, size_t i, const cardLayout& l) {
    return screenDraftCx() - (double(n) * (l.w + l.gap) - l.gap) / 2 + double(i) * (l.w + l.gap);
}



double statMax(std::string_view label) {
    if (label == "Damage") return 120;
    if (label == "Range") return 500;
    if (label == "Fire Rate") return 5;
    if (label == "Cost") return 200;
    return 100;
}

void drawStat(drovik::Image* dst, std::string_view label, double x, double y, double value, double size, double bw) {
    ui::DrawUITextSized(dst, ui::frameStringJoin(label, ":"), int(x), int(y), size, rs::white);
    // The bars start 100 in, where the longest label leaves them about 4 of
    // room; past a wider label (a larger UI scale) by a room that grows as the
    // label does, on a whole pixel. They keep level with their label's middle
    // as its line grows.
    const double room = 4 * ui::TextHeight(size) / (1.2 * ui::ReadableBaseSize(size));
    const double lead = std::max(100.0, std::floor(ui::MeasureText("Fire Rate:", size).first + room));
    bw = std::max(bw - (lead - 100), 30.0);
    const double by = y + 3 + ui::TextGrowth(size) / 2;
    shapes::DrawRect(dst, {panelRGB.R, panelRGB.G, panelRGB.B, 180}, x + lead, by, bw, 10);
    const double f = std::min(value / statMax(label), 1.0);
    if (f > 0) shapes::DrawRect(dst, rs::cyan, x + lead, by, bw * f, 10);
}

// The wrapped description at the largest size (from s − 2 down by 0.5) that fits the room.
double fittedDescription(drovik::Image* dst, std::string_view text, double x, double y, double w, double room,
                         double s) {
    double size = s - 2;
    while (ui::MeasureUITextWrapped(text, w, size) > std::max(20.0, room) && size > 0.4 * s) size -= 0.5;
    return ui::DrawUITextWrapped(dst, text, rs::white, int(x), int(y), w, size);
}

// A card's name in the display face, centred: one line fitted to the card at
// 100 %; above it, a name that would shrink by a tenth takes two lines, parted at the
// space that leaves the wider one narrowest. Returns the height it takes.
double drawCardName(drovik::Image* dst, std::string_view name, ui::RGBA K, double x, double y, double w, double tw,
                    double size) {
    std::array<std::string_view, 2> lines{name, std::string_view()};
    if (ui::UIScalePercent() > 100 && 0.9 * ui::MeasureVaveText(name, size) > tw) {
        double best = ui::MeasureVaveText(name, size);
        for (size_t i = name.find(' '); i != std::string_view::npos; i = name.find(' ', i + 1)) {
            const std::string_view a = name.substr(0, i), b = name.substr(i + 1);
            if (const double wide = std::max(ui::MeasureVaveText(a, size), ui::MeasureVaveText(b, size)); wide < best)
                best = wide, lines = {a, b};
        }
    }
    double h = 0;
    for (std::string_view line : lines) {
        if (line.empty()) continue;
        // Stacked headings need a fifth of a line between them to read as two.
        if (h > 0) h += 0.2 * ui::VaveTextHeight(size);
        const double ns = rs::fitVaveSize(line, tw, size);
        ui::DrawVaveText(dst, line, K, int(x + (w - ui::MeasureVaveText(line, ns)) / 2), y + h, ns, 2);
        h += ui::VaveTextHeight(ns);
    }
    return h;
}

// hintTop: where the card's synergy hint lines start (none: its key label);
// the tower's icon keeps above them, so no line is drawn over its shape.
void drawTowerDraftCard(drovik::Image* dst, const data::TowerDef& t, ui::RGBA K, double x, double y, double w,
                        double innerH, double s, double hintTop) {
    const double tw = w - 30, bottom = y - 20 + innerH;
    const double rule = y + drawCardName(dst, t.Name, K, x, y, w, tw, s + 2) + 15;
    shapes::DrawRect(dst, rs::dimColor(K, 3), x + 15, rule, w - 30, 1);
    const double dh = fittedDescription(dst, t.Description, x + 15, rule + 12, tw, bottom - 205 - (rule + 12), s);
    double sy = rule + 12 + dh + 15;
    const double bw = std::max(tw - 115, 60.0);
    // The rows part as far as their text is high, so a larger UI scale keeps them apart.
    const double pitch = std::max(20.0, ui::TextHeight(s - 2));
    drawStat(dst, "Damage", x + 15, sy, t.Damage, s - 2, bw);
    drawStat(dst, "Range", x + 15, sy + pitch, t.Range, s - 2, bw);
    drawStat(dst, "Fire Rate", x + 15, sy + 2 * pitch, t.FireRate, s - 2, bw);
    drawStat(dst, "Cost", x + 15, sy + 3 * pitch, double(t.Cost), s - 2, bw);
    const double r = 3 * t.Size;
    // Above the hints and the card's number: centred at bottom - 80 a shape
    // of 3 x Size lay over "[n]" and the synergy hint, which read through it.
    double iconY = std::min(bottom - 80, hintTop - 6 - r), iconR = r;
    const double costRow = sy + 3 * pitch;
    bool fits = bottom - 100 > costRow + 25 && iconY - r > costRow + 6;
    if (fits && ui::UIScalePercent() > 100) {
        // The grown rows reach down towards the icon: its top keeps 6 below
        // the Cost bar's foot, the icon giving up what it lacks of its size
        // (up to half of it) from the same foot.
        const double top = costRow + 3 + ui::TextGrowth(s - 2) / 2 + 10 + 6, foot = iconY + r;
        if (iconY - r < top) iconR = (foot - top) / 2, iconY = foot - iconR, fits = iconR >= r / 2;
    }
    if (fits) shapes::DrawShape(dst, shapetype::ShapeType(t.Shape), rs::toRGBA(t.Color), true, x + w / 2, iconY, iconR, 0, 0);
}

void drawSkillDraftCard(drovik::Image* dst, const data::TowerDef* t, const data::SkillDef& k, ui::RGBA K, double x,
                        double y, double w, double innerH, double s) {
    const double tw = w - 30, bottom = y - 20 + innerH;
    const std::string_view towerName = t ? std::string_view(t->Name) : "Unknown";
    const double ts = rs::fitTextSize(towerName, tw, s - 2);
    ui::DrawUITextCenteredSized(dst, towerName, int(x + w / 2), int(y), K, ts);
    const double v = y + ui::TextHeight(ts) + 8;
    // The tier line is centred on its place: a larger UI scale moves it down by
    // half its growth. Its capitals keep clear of the name's feet: at 15 below
    // the name they met them.
    const double grown = ui::TextGrowth(s - 2);
    const double tierY = v + 19 + drawCardName(dst, k.Name, K, x, v, w, tw, s + 2) + grown / 2;
    ui::DrawUITextCenteredSized(dst, ui::FrameString("TIER " + std::to_string(k.Tier)), int(x + w / 2), int(tierY),
                                rs::amber, s - 2);
    const double rule = tierY + 25 + grown / 2;
    shapes::DrawRect(dst, rs::dimColor(K, 3), x + 15, rule, w - 30, 1);
    fittedDescription(dst, k.Description, x + 15, rule + 12, tw,
                      bottom - 30 - (rule + 12) - (k.IsAlternateMode ? 23 : 0), s);
    if (k.IsAlternateMode)
        ui::DrawUITextCenteredSized(dst, "FIRING MODE - One per tower per run", int(x + w / 2), int(bottom - 48),
                                    rs::amber, s - 3);
}

}  // namespace

double draftCardLeft(size_t n, size_t i, const draftCardMetrics& l) { return cardX(n, i, l); }
double draftRowTop(const draftCardMetrics& l) { return draftCardsStartY(l.h); }

draftCardMetrics draftCardLayout(size_t n) {
    const double count = double(std::max<size_t>(n, 1));
    const double d = 380 * count - 30;
    double scale = 1;
    if (d > screenDraftSafeW() - 40) scale = (screenDraftSafeW() - 40) / d;
    else if (const double p = 0.85 * screenDraftSafeW(); d < p) scale = std::min(p / d, 1.4);
    const double room = screenDraftSafeH() - 160 - draftT4();
    if (room > 0 && 450 * scale > room) scale = room / 450;
    return {350 * scale, 450 * scale, 30 * scale};
}

void Scene::updateDraft() {
    if (draftChoices.empty()) {
        state = StateMap;
        return;
    }
    const size_t n = draftChoices.size();
    const cardLayout l = draftCardLayout(n);
    const double top = draftCardsStartY(l.h);
    auto [hx, hy] = hoverPos();
    draftHover = -1;
    for (size_t i = 0; i < n; ++i)
        if (rect{cardX(n, i, l), top, l.w, l.h}.contains(hx, hy)) {
            draftHover = int64_t(i);
            break;
        }
    auto take = [&](int64_t i) {
        playSound(soundUpgrade);
        selectDraftChoice(i);
    };
    double tx = 0, ty = 0;
    const bool tapped = justTapped(tx, ty);
    if (tapped)
        for (size_t i = 0; i < n; ++i)
            if (rect{cardX(n, i, l), top, l.w, l.h}.contains(tx, ty)) return take(int64_t(i));
    if (const int64_t d = digitPressed(std::min<int64_t>(int64_t(n), 3)); d >= 0) return take(d);
    if (keyPressed(keyCode.arrowLeft) || actionsJustPressed(input::ActionNavLeft)) {
        draftSelected = draftSelected <= 0 ? int64_t(n) - 1 : draftSelected - 1;
        playSound(screenDraftSoundConfirm);
    }
    if (keyPressed(keyCode.arrowRight) || actionsJustPressed(input::ActionNavRight)) {
        draftSelected = draftSelected < 0 ? 0 : (draftSelected + 1) % int64_t(n);
        playSound(screenDraftSoundConfirm);
    }
    // Confirm takes the keys' pick only; the pointer takes a card by clicking it.
    if ((keyPressed(keyCode.enter) || actionsJustPressed(input::ActionConfirm)) && draftSelected >= 0 &&
        draftSelected < int64_t(n))
        return take(draftSelected);
    const bool starter = state == StateStarterDraft;
    auto rerollsLeft = [&]() -> int64_t {
        return !runState ? 0 : starter ? runState->StarterRerollsLeft
                         : state == StateDraft ? runState->DraftRerollsLeft
                                               : 0;
    };
    // The key's reroll does not end the tick: a tap on the button then rerolls
    // again while rerolls are left.
    if ((keyPressed(keyCode.keyR) || actionsJustPressed(input::ActionSubtabPrev)) && rerollsLeft() > 0) {
        if (starter) rerollStarterDraft();
        else rerollUpgradeDraft();
    }
    if (rerollsLeft() < 1) return;
    if (tapped && rect{screenDraftCx() - rerollWidth() / 2, top + l.h + 20, rerollWidth(), draftT4()}.contains(tx, ty)) {
        if (starter) rerollStarterDraft();
        else rerollUpgradeDraft();
    }
}

// Below the run HUD's stats panel: at 40 the panel, drawn over the screen,
// covered the title's top.
double Scene::draftTitleTop() const {
    const double t = currentRogueScreen().T;
    return runState ? std::max(t + 40, runHUDStatsBottom(*runState) + 12) : t + 40;
}

void Scene::drawDraft(drovik::Image* dst) {
    const bool starter = state == StateStarterDraft;
    const std::string_view title = starter ? "CHOOSE STARTER TOWER" : "UPGRADE";
    const double titleTop = draftTitleTop();
    ui::DrawVaveText(dst, title, starter ? rs::cyan : rs::magenta, screenDraftCx() - ui::MeasureVaveText(title, 24) / 2,
                     titleTop, 24, 2);
    // Below the title however large the UI scale makes it, its letters clear
    // of the title's feet, whose stroke reaches below its line (at 45 they met).
    const double subtitleY = titleTop + std::max(45.0, ui::VaveTextHeight(24) + ui::TextHeight(16) / 2 + 8);
    ui::DrawUITextCenteredSized(dst, "Select one of the options below", int(screenDraftCx()), int(subtitleY),
                                rs::white, 16);
    if (draftChoices.empty()) {
        ui::DrawUITextCenteredSized(dst, "No options available", int(screenDraftCx()), int(screenDraftCy()), rs::white, 18);
        return;
    }
    const size_t n = draftChoices.size();
    const cardLayout l = draftCardLayout(n);
    const double top = draftCardsStartY(l.h);
    const std::span<const std::string> owned = runState ? std::span<const std::string>(runState->Towers)
                                                        : std::span<const std::string>();
    for (size_t i = 0; i < n; ++i) {
        const auto [offset, a] = rs::cardAnimProgress(cardAnimTimer, i);
        if (a <= 0) continue;
        const rogue::DraftChoice& c = draftChoices[i];
        const data::TowerDef* tower = c.TowerID.empty() ? nullptr : data::GetTower(c.TowerID);
        const ui::RGBA K = tower ? rs::toRGBA(tower->Color) : rs::cyan;
        const bool hot = int64_t(i) == draftHover;
        // The keyboard or pad selection is drawn as well, so confirm never takes an unseen card.
        const bool picked = int64_t(i) == draftSelected;
        const double x = cardX(n, i, l), y = top + offset;
        ui::SurfaceStyle st;
        st.Accent = hot || picked ? K : rs::dimColor(K, 2);
        st.Fill = {panelRGB.R, panelRGB.G, panelRGB.B, uint8_t((hot || picked ? 220 : 180) * a)};
        st.Elevation = ui::SurfaceRaised;
        st.AccentSide = ui::AccentLeft;
        st.Depth = 4;
        st.State = surfaceState(true, picked, hot);
        st.Time = time;
        const ui::SurfaceRect in = ui::DrawSurface(dst, x, y, l.w, l.h, st);
        if (hot || picked)
            shapes::DrawRect(dst, {K.R, K.G, K.B, uint8_t((0.2 + 0.8 * ui::GlowPulse(time, 3)) * 40 * a)}, in.X + 2,
                             in.Y + 2, in.W - 4, in.H - 4);
        if (picked) shapes::DrawRectOutline(dst, rs::amber, in.X + 4, in.Y + 4, in.W - 8, in.H - 8, 2);
        if (!c.SkillID.empty()) {
            if (const data::SkillDef* k = data::GetSkillDef(c.SkillID))
                drawSkillDraftCard(dst, tower, *k, K, in.X, in.Y + 20, in.W, in.H, 18);
        }
        double hy = in.Y + in.H - 64;
        const auto hints = synergyHints.HintsForTowerChoice(owned, c.TowerID, 2);
        if (c.SkillID.empty() && tower) drawTowerDraftCard(dst, *tower, K, in.X, in.Y + 20, in.W, in.H, 18,
                                                           hints.empty() ? in.Y + in.H - 30 - ui::TextHeight(16) / 2
                                                                         : hy - ui::TextHeight(15) / 2);
        for (const rs::rogueSynergyHint& h : hints) {
            if (hy + 18 > in.Y + in.H - 30) break;
            ui::DrawUITextCenteredSized(dst, h.Label, int(in.X + in.W / 2), int(hy), rs::toRGBA(h.Color),
                                        ui::FitUIFontSize(h.Label, in.W - 16, 15, 7));
            hy += 17;
        }
        ui::DrawUITextCenteredSized(dst, ui::FrameString("[" + std::to_string(i + 1) + "]"), int(in.X + in.W / 2),
                                    int(in.Y + in.H - 30), rs::dimColor(K, 2), 16);
    }
    const int64_t left = !runState ? 0 : starter ? runState->StarterRerollsLeft
                                   : state == StateDraft ? runState->DraftRerollsLeft
                                                         : 0;
    const double by = top + l.h + 20;
    const double bw = rerollWidth(), bx = screenDraftCx() - bw / 2;
    const ui::SurfaceRect in = ui::DrawControlSurface(dst, bx, by, bw, draftT4(), rs::amber,
                                                      surfaceState(left > 0, false, hovered(bx, by, bw, draftT4())), time);
    if (left < 1) {
        ui::DrawUITextInBoxSized(dst, "NO REROLLS", rs::dimColor(rs::white, 3), in.X, in.Y, in.W, in.H, 16);
    } else {
        const ui::FrameText label = ui::FrameString("REROLL [R] (" + std::to_string(left) + " left)");
        ui::DrawUITextInBoxSized(dst, label, rs::amber, in.X, in.Y, in.W, in.H, ui::FitUIFontSize(label, bw - 18, 17, 9));
    }
}

}  // namespace hw::roguescene
