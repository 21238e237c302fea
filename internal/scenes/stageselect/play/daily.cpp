#include <algorithm>
#include <cmath>
#include <numbers>

#include "fmt/format.h"
#include "internal/data/levels.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/play/daily_page.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

bool isPositiveModifier(const data::Modifier& m) {
    double s = 0;
    if (m.TowerDamageMult > 1) s += m.TowerDamageMult - 1;
    if (m.TowerRangeMult > 1) s += m.TowerRangeMult - 1;
    if (m.TowerCostMult < 1) s += 1 - m.TowerCostMult;
    if (m.CurrencyMult > 1) s += m.CurrencyMult - 1;
    if (m.StartingLivesMult > 1) s += m.StartingLivesMult - 1;
    if (m.EnemyHealthMult > 1) s -= m.EnemyHealthMult - 1;
    if (m.EnemySpeedMult > 1) s -= m.EnemySpeedMult - 1;
    if (m.TowerDamageMult < 1) s -= 1 - m.TowerDamageMult;
    if (m.TowerRangeMult < 1) s -= 1 - m.TowerRangeMult;
    if (m.TowerCostMult > 1) s -= m.TowerCostMult - 1;
    if (m.CurrencyMult < 1) s -= 1 - m.CurrencyMult;
    if (m.StartingLivesMult < 1) s -= 1 - m.StartingLivesMult;
    return s >= 0;
}

namespace {

void box(drovik::Image* dst, const UIRect& r, RGBA fill, RGBA outline) {
    shapes::DrawRect(dst, fill, r.X, r.Y, r.W, r.H);
    shapes::DrawRectOutline(dst, outline, r.X, r.Y, r.W, r.H, 1);
}

void dailyText(drovik::Image* dst, std::string_view t, double x, double y, double size, RGBA c) {
    ui::DrawUITextSized(dst, t, int(x), int(y), size, c);
}

// A boxed label at the left and a divider, as the record and effects boxes
// draw them.
// A box's label at its left, and the divider after it: where the label grows
// wider than its column the divider moves right of it. The values' x is
// returned, 14 past the divider.
double labelled(drovik::Image* dst, const UIRect& r, std::string_view label) {
    // Above 100 % the label stays about the box's middle as its line grows.
    dailyText(dst, label, r.X + 14, r.Y + r.H / 2 - 6 - ui::TextGrowth(13) / 2, 13, palette::muted);
    const double d = std::max(96.0, 14 + ui::MeasureText(label, 13).first + 8);
    shapes::DrawLine(dst, {100, 150, 200, 120}, r.X + d, r.Y + 10, r.X + d, r.Y + r.H - 10, 1);
    return r.X + d + 14;
}

// The stage box holds its label, the stage's title and the endless line, and
// the stats row its labels over their values: where the text grows, each
// grows by as much.
// 88 at 100 %; above it deeper by what the title's and the foot line's lines
// grow, so the two keep the gap between them they have at 100 %.
double stageBoxHeight() { return 88 + ui::TextGrowth(16) + ui::TextGrowth(12); }
double statsRowHeight() { return std::max(64.0, 40 + ui::TextHeight(16) + 4); }
// The record's two lines at 20 and 44 keep their offsets and the room under
// them at 100 %; above it the second stands below the first's grown line and
// the box deepens by both lines' growth.
double recordSecondLineY() { return 44 + ui::TextGrowth(15); }
double recordBoxHeight() { return 72 + ui::TextGrowth(15) + ui::TextGrowth(12); }

constexpr std::string_view startLabel = "START TRIAL", armedLabel = "CONFIRM — 1 ATTEMPT TODAY";
double startLabelWidth() {
    return std::max(ui::MeasureText(startLabel, 18).first, ui::MeasureText(armedLabel, 18).first);
}

// The effect lines' block, 4 apart; a large UI scale's taller lines keep their 4.
double effectsBlockHeight(double k) { return (13 + ui::TextGrowth(12)) * k + 4 * std::max(0.0, k - 1); }

// A modifier card's name and the top of its description under it, by the
// name's measured height; the description's lines follow each other by theirs.
// Above 100 % a description grows by the scale from what it reads at 100 %.
double cardDescSize() { return ui::ReadableBaseSize(11); }

struct cardText {
    double nameY = 12, nameH = 0, descY = 30, lineH = 0;
};
cardText cardTextOffsets() {
    cardText t;
    t.nameH = ui::MeasureText("Ag", 13).second;
    t.descY = std::max(30.0, t.nameY + t.nameH + 2);
    t.lineH = ui::TextHeight(cardDescSize());
    return t;
}
constexpr double cardTextInset = 52, cardBottomRoom = 8;

// At 100 % the page keeps its stated sizes: one line of each description,
// shortened, and boxes that do not grow. Above it texts grow, and the boxes
// with them.
bool grownText() { return ui::UIScalePercent() > 100; }

void eraseWord(std::string& s, std::string_view word) {
    for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at)) s.erase(at, word.size());
}

}  // namespace

void dailyPage::refreshConfig(const std::tm& d) {
    int64_t key = int64_t(d.tm_year) * 10000 + d.tm_mon * 100 + d.tm_mday;
    if (key == dayKey) return;
    dayKey = key;
    config = data::GetDailyTrialConfigForDate(d);
    refreshEffects(config);
}

void dailyPage::refreshRecord(SaveManager* save) {
    auto r = save != nullptr ? save->GetDailyTrialRecord(config.Date) : std::pair<int64_t, int64_t>{};
    if (r == record && !recordWave.empty()) return;
    record = r;
    recordWave = fmt::format("WAVE {}", r.first);
    recordScore = fmt::format("SCORE {}", r.second);
}

void dailyPage::refreshEffects(const data::DailyTrialConfig& c) {
    if (c.Date == effectsDate) return;
    effectsDate = c.Date;
    effectLines.clear();
    auto m = data::CombineModifiers(c.Modifiers);
    auto line = [&](const char* label, double v) {
        if (v != 1) effectLines.push_back(fmt::format("{}{}%", label, std::lround(v * 100)));
    };
    line("Enemy HP: ", m.EnemyHealthMult);
    line("Enemy Speed: ", m.EnemySpeedMult);
    line("Tower DMG: ", m.TowerDamageMult);
    line("Tower Range: ", m.TowerRangeMult);
    line("Tower Cost: ", m.TowerCostMult);
    line("Currency: ", m.CurrencyMult);
    line("Lives: ", m.StartingLivesMult);
}

size_t dailyPage::descriptionLines(double width) const {
    size_t most = 1;
    for (const auto& m : config.Modifiers)
        most = std::max(most, ui::getWrappedTextLayout(m.Description, width, cardDescSize()).lines.size());
    return most;
}

dailyPage::layout dailyPage::desktopLayout(hubServices& hub, stageServices& stages, size_t n) const {
    auto& l = game::Layout();
    double g = isTablet() ? 16 : 20, M = stages.contentMargin(), T = hub.listTop(), L = stages.listHeight();
    double P = screenW() - M - (g + double(l.SafeInsetRight));
    double x0 = M + 18, y0 = T + 58, C = L - 58 - 18;
    double c = std::clamp(0.31 * (P - 36), isTablet() ? 300.0 : 330.0, isTablet() ? 330.0 : 390.0);
    const double sh = stageBoxHeight(), rh = statsRowHeight();
    double x1 = x0 + c + g, v = P - 36 - c - g, u = std::max(240.0, C - rh - g);
    const double rb = recordBoxHeight();
    // A day of more effects than 80 holds deepens the box to hold its lines
    // with 4 above and below them, from the cards' room.
    const double E0 = std::max(80.0, effectsBlockHeight(double(effectLines.size())) + 8);
    double S = C - sh - rb - E0 - 3 * g, E = E0;
    if (S < 120) S = 120, E = C - sh - rb - 120 - 3 * g;
    // Above 100 % the effects box holds its grown lines with room above and
    // below them, taking the cards' place below.
    if (grownText()) E = std::max(E, effectsBlockHeight(double(effectLines.size())) + 16);
    double k = double(std::max<size_t>(n, 1));
    double h = std::clamp((S - 8 * (k - 1)) / k, 34.0, 54.0);
    // A card too low for its text (a description on more lines than one, a
    // larger UI scale's taller lines) grows to hold it, as far as the column
    // reaches below the list; every card as high as the tallest needs.
    if (grownText()) {
        const size_t lines = n == config.Modifiers.size() ? descriptionLines(c - cardTextInset) : 1;
        const auto t = cardTextOffsets();
        const double need = t.descY + double(lines) * t.lineH + cardBottomRoom;
        const double listTop = y0 + sh + rb + E + 3 * g, room = (y0 + C - listTop - 8 * (k - 1)) / k;
        if (need > h) h = std::max(h, std::min(need, room));
    }
    double b = std::clamp(0.36 * v, 250.0, 320.0);
    // Where the start button's labels grow wider than it (a larger UI scale),
    // it grows to hold them at their size, the stats box giving way.
    if (grownText()) b = std::max(b, std::min(startLabelWidth() + 28, 0.5 * v));
    layout o;
    o.panel = {M, T, P, L};
    o.stage = {x0, y0, c, sh};
    o.record = {x0, y0 + sh + g, c, rb};
    o.effects = {x0, y0 + sh + rb + 2 * g, c, E};
    o.list = {x0, o.effects.Y + E + g, c, k * h + 8 * (k - 1)};
    o.map = {x1, y0, v, u};
    o.stats = {x1, y0 + u + g, v - b - g, rh};
    o.start = {x1 + v - b, y0 + u + g, b, rh};
    o.cardH = h;
    return o;
}

bool dailyPage::compact() { return stageSelectUsesPhoneLayout(); }

dailyPage::layout dailyPage::phoneLayout(hubServices& hub, size_t n) {
    const UIRect P = hub.phonePanel();
    const double x0 = P.X + 12, y0 = P.Y + 50, w = P.W - 24, e = P.Y + P.H - 12 - y0;
    const double c = std::clamp(0.31 * w, 250.0, 340.0), x1 = x0 + c + 10, v = w - c - 10;
    double f = e - 68, q = 58;
    if (f < 120) f = 120, q = std::max(48.0, e - 130);
    const double m = e - 70 - 58, o = m - 90;
    const double S = std::max(o, 96.0);
    double E = o >= 96 ? 60 : m - 126;
    const double k = double(std::max<size_t>(n, 1));
    double h = (S - 8 * (k - 1)) / k, list = S;
    if (h > 44 || h < 28) {
        h = h > 44 ? 44 : 28;
        list = k * h + 8 * (k - 1);
        E = m - list - 30;
    }
    const double l = std::clamp(0.42 * v, 220.0, 290.0);
    layout out;
    out.panel = P;
    out.stage = {x0, y0, c, 70};
    out.record = {x0, y0 + 80, c, 58};
    out.effects = {x0, y0 + 148, c, E};
    out.list = {x0, out.effects.Y + E + 10, c, list};
    out.map = {x1, y0, v, f};
    out.stats = {x1, y0 + f + 10, v - l - 10, q};
    out.start = {x1 + v - l, y0 + f + 10, l, q};
    out.cardH = h;
    return out;
}

game::UIRect dailyPage::startButton(hubServices& hub, stageServices& stages) const {
    const size_t n = config.Modifiers.size();
    return compact() ? phoneLayout(hub, n).start : desktopLayout(hub, stages, n).start;
}

void dailyPage::launch(hubServices& hub, stageServices& stages) {
    startArmed = false;
    if (auto* d = dynamic_cast<dailyConfigSetter*>(hub.encounter())) d->SetDailyConfig(config);
    stages.startLevel(0, ModeDaily);
}

void dailyPage::update(hubServices& hub, stageServices& stages) {
    refreshRecord(hub.save());
    auto start = [&] {
        if (!startArmed) {
            startArmed = true;
            return;
        }
        launch(hub, stages);
    };
    auto t = hub.pageTap();
    if (t.left) {
        startArmed = false;
        return;
    }
    if (t.happened) {
        auto b = startButton(hub, stages);
        if (t.x >= b.X && t.x <= b.X + b.W && t.y >= b.Y && t.y <= b.Y + b.H) {
            start();
        } else {
            startArmed = false;
        }
    }
    if (hub.justPressed(ActionConfirm)) start();
}

void dailyPage::draw(drovik::Image* dst, hubServices& hub, stageServices& stages) {
    const auto& cfg = config;
    const auto& levels = stages.levels();
    if (levels.empty()) return;
    int64_t stage = cfg.Level >= 1 && cfg.Level <= int64_t(levels.size()) ? cfg.Level : 1;
    const auto& p = stages.presentation(size_t(stage - 1));
    if (compact()) return drawCompact(dst, hub, stages, p);
    auto o = desktopLayout(hub, stages, cfg.Modifiers.size());
    const auto& P = o.panel;
    ui::SurfaceStyle panel;
    panel.Accent = palette::orange, panel.Fill = {10, 15, 25, 230}, panel.Elevation = ui::SurfaceRaised;
    panel.Time = hub.clock();
    ui::DrawSurface(dst, P.X, P.Y, P.W, P.H, panel);
    dailyText(dst, "DAILY TRIAL", o.stage.X, P.Y + 14, 24, palette::text);
    double dw = ui::MeasureText(cfg.Date, 14).first;
    dailyText(dst, cfg.Date, P.X + P.W - 18 - dw, P.Y + 18, 14, palette::muted);
    shapes::DrawLine(dst, {100, 150, 200, 120}, o.stage.X, P.Y + 58, o.stage.X + P.W - 36, P.Y + 58, 1);

    box(dst, o.stage, {40, 30, 20, 150}, {255, 150, 50, 100});
    dailyText(dst, "STAGE", o.stage.X + 14, o.stage.Y + 12, 13, palette::muted);
    ui::DrawUITextWrapped(dst, p.dailyTitle, palette::text, o.stage.X + 14, o.stage.Y + 36, o.stage.W - 28, 16);
    dailyText(dst, "ENDLESS - SURVIVE!", o.stage.X + 14, o.stage.Y + o.stage.H - 18 - ui::TextGrowth(12), 12,
              palette::orange);

    box(dst, o.record, {30, 40, 50, 180}, {100, 200, 255, 150});
    const double vx = labelled(dst, o.record, "RECORD"), vw = o.record.X + o.record.W - 14 - vx;
    if (record.first < 1) {
        dailyText(dst, ui::TruncateUIText("FIRST RUN", vw, 15), vx, o.record.Y + 20, 15, palette::yellow);
        dailyText(dst, ui::TruncateUIText("No record yet", vw, 12), vx, o.record.Y + recordSecondLineY(), 12,
                  palette::muted);
    } else {
        dailyText(dst, ui::TruncateUIText(recordWave, vw, 15), vx, o.record.Y + 20, 15, palette::yellow);
        dailyText(dst, ui::TruncateUIText(recordScore, vw, 12), vx, o.record.Y + recordSecondLineY(), 12,
                  palette::text);
    }

    box(dst, o.effects, {25, 30, 35, 150}, {100, 150, 200, 100});
    const double ex = labelled(dst, o.effects, "EFFECTS");
    double ey = o.effects.Y + 1 + (o.effects.H - effectsBlockHeight(double(effectLines.size()))) / 2;
    const double g = ui::TextGrowth(12);
    for (const auto& e : effectLines) {
        dailyText(dst, ui::TruncateUIText(e, o.effects.X + o.effects.W - 14 - ex, 12), ex, ey, 12, palette::text);
        ey += 17 + g;
    }

    for (size_t i = 0; i < cfg.Modifiers.size(); ++i) {
        const auto& m = cfg.Modifiers[i];
        UIRect c{o.list.X, o.list.Y + double(i) * (o.cardH + 8), o.list.W, o.cardH};
        bool good = isPositiveModifier(m);
        box(dst, c, good ? RGBA{30, 60, 30, 180} : RGBA{30, 25, 20, 150},
            good ? RGBA{80, 255, 80, 200} : RGBA{255, 80, 80, 200});
        RGBA gc = good ? palette::green : palette::red;
        shapes::DrawGlowShape(dst, 0, gc, true, c.X + 18, c.Y + c.H / 2, 10, good ? 0 : std::numbers::pi, gc);
        if (!grownText()) {
            dailyText(dst, m.Name, c.X + 36, c.Y + 12, 13, palette::text);
            dailyText(dst, ui::TruncateUIText(m.Description, c.W - cardTextInset, 11), c.X + 36, c.Y + 30, 11,
                      palette::muted);
            continue;
        }
        // The description's lines under the name, as many as the card holds at
        // its offsets (a card the column could not grow enough cuts its last);
        // when not even one fits there, the name and one line are centred in it.
        auto t = cardTextOffsets();
        const int lines = int(std::max(1.0, std::floor((c.H - 2 - t.descY) / t.lineH + 1e-9)));
        if (t.descY + t.lineH > c.H - 2) {
            t.nameY = std::max(2.0, (c.H - (t.nameH + 2 + t.lineH)) / 2);
            t.descY = t.nameY + t.nameH + 2;
        }
        dailyText(dst, m.Name, c.X + 36, c.Y + t.nameY, 13, palette::text);
        ui::DrawUITextWrappedMaxLines(dst, m.Description, palette::muted, lines, c.X + 36, c.Y + t.descY,
                                      c.W - cardTextInset, cardDescSize());
    }

    const auto& mp = o.map;
    box(dst, mp, {10, 15, 25, 230}, {60, 100, 140, 150});
    dailyText(dst, "MAP PREVIEW", mp.X + 14, mp.Y + 14, 13, palette::text);
    double s = std::min((mp.W - 48) / 1500, (mp.H - 66) / 780);
    stages.drawRoutes(dst, p, mp.X + 24 + (mp.W - 48 - 1500 * s) / 2, mp.Y + 36 + (mp.H - 60 - 780 * s) / 2, s,
                      3, 6, 12, 0.5);

    const auto& st = o.stats;
    box(dst, st, {30, 40, 50, 180}, {100, 200, 255, 150});
    const std::string_view labels[4] = {"WAVES", "DIFF", "START", "LIVES"};
    const std::string* values[4] = {&p.waves, &p.base, &p.currency, &p.lives};
    drawStatColumns(dst, st, labels, values, {12, 14, 16, 40});
    const auto& b = o.start;
    bool hov = ui::IsHovered(b.X, b.Y, b.W, b.H);
    ui::DrawAccentButton(dst, startArmed ? armedLabel : startLabel,
                         startArmed ? RGBA{255, 200, 80, 255} : RGBA{80, 255, 170, 255},
                         hov ? ui::StateHover : ui::StateIdle, false, b.X, b.Y, b.W, b.H);
}

// The compact form, for a tablet whose hub runs in the phone layout: the
// same content in the phone panel, smaller.
void dailyPage::drawCompact(drovik::Image* dst, hubServices& hub, stageServices& stages,
                            const levelPresentation& p) const {
    const auto& cfg = config;
    const auto o = phoneLayout(hub, cfg.Modifiers.size());
    const auto& P = o.panel;
    ui::SurfaceStyle panel;
    panel.Accent = palette::orange, panel.Fill = {10, 15, 25, 230}, panel.Elevation = ui::SurfaceRaised;
    panel.Time = hub.clock();
    ui::DrawSurface(dst, P.X, P.Y, P.W, P.H, panel);
    const double x0 = o.stage.X, w = P.W - 24;
    dailyText(dst, "DAILY TRIAL", x0, P.Y + 10, 18, palette::text);
    dailyText(dst, cfg.Date, P.X + P.W - 12 - ui::MeasureText(cfg.Date, 13).first, P.Y + 13, 13, palette::muted);
    shapes::DrawLine(dst, {100, 150, 200, 120}, x0, P.Y + 42, x0 + w, P.Y + 42, 1);

    box(dst, o.stage, {40, 30, 20, 150}, {255, 150, 50, 100});
    dailyText(dst, "STAGE", o.stage.X + 12, o.stage.Y + 10, 12, palette::muted);
    ui::DrawUITextWrapped(dst, p.dailyTitle, palette::text, o.stage.X + 12, o.stage.Y + 28, o.stage.W - 24, 13);
    dailyText(dst, "ENDLESS - SURVIVE!", o.stage.X + 12, o.stage.Y + o.stage.H - 18, 11, palette::orange);

    auto labelled = [&](const UIRect& r, std::string_view label) {
        dailyText(dst, label, r.X + 12, r.Y + r.H / 2 - 6, 12, palette::muted);
        shapes::DrawLine(dst, {100, 150, 200, 120}, r.X + 84, r.Y + 8, r.X + 84, r.Y + r.H - 8, 1);
    };
    box(dst, o.record, {30, 40, 50, 180}, {100, 200, 255, 150});
    labelled(o.record, "RECORD");
    const double vx = o.record.X + 96, vw = o.record.W - 108;
    const bool first = record.first < 1;
    dailyText(dst, ui::TruncateUIText(first ? std::string_view("FIRST RUN") : recordWave, vw, 14), vx,
              o.record.Y + 18, 14, palette::yellow);
    dailyText(dst, ui::TruncateUIText(first ? std::string_view("No record yet") : recordScore, vw, first ? 10 : 11),
              vx, o.record.Y + 37, first ? 10 : 11, first ? palette::muted : palette::text);

    box(dst, o.effects, {25, 30, 35, 150}, {100, 150, 200, 100});
    labelled(o.effects, "EFFECTS");
    const double E = o.effects.H;
    const size_t k = std::min(effectLines.size(), size_t(std::max(1.0, std::floor((E - 34) / 16))));
    double ey = o.effects.Y + 18 + (E - 16 - 16 * double(k)) / 2;
    for (size_t i = 0; i < k; ++i, ey += 16) {
        std::string line = effectLines[i];
        eraseWord(line, "Enemy ");
        eraseWord(line, "Tower ");
        dailyText(dst, ui::TruncateUIText(line, o.effects.W - 108, 10), o.effects.X + 96, ey, 10, palette::text);
    }

    for (size_t i = 0; i < cfg.Modifiers.size(); ++i) {
        const auto& m = cfg.Modifiers[i];
        const UIRect c{o.list.X, o.list.Y + double(i) * (o.cardH + 8), o.list.W, o.cardH};
        const bool good = isPositiveModifier(m);
        const RGBA sign = good ? palette::green : palette::red;
        box(dst, c, {20, 20, 26, 190}, {sign.R, sign.G, sign.B, 180});
        shapes::DrawGlowShape(dst, 0, sign, true, c.X + 14, c.Y + c.H / 2, 8, good ? 0 : std::numbers::pi, sign);
        const double nameSize = c.W < 170 ? 10 : 11;
        dailyText(dst, ui::TruncateUIText(m.Name, c.W - 36, nameSize), c.X + 28, c.Y + 8, nameSize, palette::text);
        dailyText(dst, ui::TruncateUIText(m.Description, c.W - 36, 10), c.X + 28, c.Y + 24, nameSize - 2,
                  palette::muted);
    }

    const auto& mp = o.map;
    box(dst, mp, {10, 15, 25, 230}, {60, 100, 140, 150});
    dailyText(dst, "MAP PREVIEW", mp.X + 12, mp.Y + 10, 12, palette::text);
    const double s = std::min((mp.W - 20) / 1500, (mp.H - 36) / 780);
    stages.drawRoutes(dst, p, mp.X + 10 + (mp.W - 20 - 1500 * s) / 2, mp.Y + 26 + (mp.H - 36 - 780 * s) / 2, s, 3,
                      5, 10, 0.5);

    const auto& st = o.stats;
    box(dst, st, {18, 24, 32, 180}, {0, 255, 255, 100});
    const std::string_view labels[4] = {"WAVES", "DIFF", "START", "LIVES"};
    const std::string* values[4] = {&p.waves, &p.base, &p.currency, &p.lives};
    const double cw = st.W / 4;
    for (int i = 0; i < 4; ++i) {
        const double cx = st.X + cw * i;
        if (i > 0) shapes::DrawLine(dst, {100, 150, 200, 120}, cx, st.Y + 8, cx, st.Y + st.H - 8, 1);
        ui::DrawUITextInBoxSized(dst, labels[i], palette::muted, cx, st.Y + 8, cw, 14, 9);
        ui::DrawUITextInBoxSized(dst, *values[i], palette::text, cx, st.Y + 24, cw, 20, 12);
    }
    const auto& b = o.start;
    ui::DrawAccentButton(dst, startArmed ? armedLabel : startLabel,
                         startArmed ? RGBA{255, 200, 80, 255} : RGBA{0, 255, 100, 255}, ui::StateIdle, false, b.X,
                         b.Y, b.W, b.H);
}

}  // namespace hw::stageselect
