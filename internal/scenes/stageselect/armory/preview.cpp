#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "internal/data/challenges.hpp"
#include "internal/data/enemies.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/play/campaign_page.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

void wrapUITextLinesClampedInto(std::vector<std::string>& out, std::string_view text, int maxLines, double width,
                                double size) {
    size_t pos = 0;
    auto nextWord = [&](std::string_view& w) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])) != 0) ++pos;
        const size_t from = pos;
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])) == 0) ++pos;
        w = text.substr(from, pos - from);
        return !w.empty();
    };
    std::string_view w;
    if (maxLines <= 0 || !nextWord(w)) {
        out.clear();
        return;
    }
    // The lines already held are written over: a steady frame allocates nothing.
    size_t n = 0;
    auto open = [&](std::string_view first) {
        if (out.size() <= n) out.emplace_back();
        out[n++].assign(first);
    };
    open(w);
    bool rest = false;
    while (nextWord(w)) {
        std::string& line = out[n - 1];
        const size_t keep = line.size();
        line += ' ', line += w;
        if (ui::MeasureText(line, size).first <= width) continue;
        if (int(n) == maxLines) {
            rest = true;
            break;
        }
        line.resize(keep);
        open(w);
    }
    if (rest) {
        std::string& last = out[n - 1];
        while (nextWord(w)) last += ' ', last += w;
        const ui::FrameText cut = ui::TruncateUIText(last, width, size);
        if (const std::string_view v = cut.View(); v.data() != last.data()) last.assign(v.data(), v.size());
        else last.resize(v.size());
    }
    out.resize(n);
}

std::vector<std::string> wrapUITextLinesClamped(std::string_view text, int maxLines, double width, double size) {
    std::vector<std::string> lines;
    wrapUITextLinesClampedInto(lines, text, maxLines, width, size);
    return lines;
}

namespace {

ui::SurfaceStyle previewRecessed(RGBA accent, RGBA face) {
    ui::SurfaceStyle s;
    s.Accent = accent, s.Fill = face, s.Elevation = ui::SurfaceRecessed;
    return s;
}

// The progress rows and the mastery line are the preview's small texts:
// above 100 % they grow by the scale from what they read at 100 %, which a
// small window's floor lifts them to, so they keep pace with the lines
// around them.
double smallSize() { return ui::ReadableBaseSize(10); }

double notesHeight(const levelPresentation& p, double L) {
    double h = 34 + ui::MeasureUITextWrapped(p.notes, L - 24, 12) + 12;
    if (p.hasMastery) h += std::max(42.0, 16 + ui::MeasureUITextWrapped(p.mastery, L - 42, smallSize()));
    return std::max(110.0, h);
}

// The progress rows step down by what their lines grow, and the panel with
// them, so a larger text keeps its rows apart; the values move right by what
// the widest label grows. The STARS row at the foot rises by what the scale
// grows its line, so it keeps its 100 % room above the panel's edge.
constexpr double progressRowGap = 15;
double progressRowGrowth() { return ui::ReadableBaseGrowth(10); }
double progressFootGrowth() { return ui::TextGrowth(smallSize()); }
double progressHeight() { return 122 + ui::TextGrowth(12) + 5 * progressRowGrowth() + progressFootGrowth(); }
double progressLabelGrowth() {
    return ui::TextWidthGrowth("ENDLESS", 10) + ui::MeasureText("ENDLESS", smallSize()).first -
           ui::MeasureText("ENDLESS", 10).first;
}
// The least width that holds the widest value, "No clear yet", with the room
// right of it that the labels have left of them: above 100 % the values move
// right and grow, and the box widens to keep them on it.
double progressWidth() { return 90 + progressLabelGrowth() + ui::MeasureText("No clear yet", smallSize()).first + 12; }

// The enemy types' grid: 3, 4 or 5 columns by their count, each cell's
// name at 10, or 9 in a small cell.
struct enemyGrid {
    int64_t columns = 3;
    double cellW = 0, cellH = 0, nameSize = 10;
};

double enemyIconSize(double cw, double ch) { return std::clamp(std::min(0.24 * cw, 0.26 * ch), 12.0, 18.0); }

enemyGrid enemyGridOf(const UIRect& eb, int64_t count, int64_t columns) {
    enemyGrid g;
    g.columns = columns;
    const int64_t rows = count == 0 ? 1 : (count + columns - 1) / columns;
    g.cellW = (eb.W - 24) / double(columns), g.cellH = (eb.H - 42) / double(rows);
    g.nameSize = g.cellW > 72 && g.cellH > 52 ? 10 : 9;
    return g;
}

// Above 100 % the names grow from what they read at 100 %, and a long one
// no longer holds in a cell of the count's columns. Where the box has height
// to spare the grid then takes fewer columns: the most that let the widest
// name keep the largest size, up to its grown one, with each cell still
// holding its icon and name line. A name keeps the size its count's cell
// gives it, so the grid changes only where a name would be fitted or cut.
enemyGrid enemyGridFor(const levelPresentation& p, const UIRect& eb) {
    const int64_t count = p.enemyTypes;
    const enemyGrid base = enemyGridOf(eb, count, count <= 6 ? 3 : count <= 10 ? 4 : 5);
    if (ui::TextGrowth(base.nameSize) <= 0) return base;
    const double grown = ui::ReadableBaseSize(base.nameSize);
    double widest = 0;
    for (int64_t i = 0; i < count && size_t(i) < p.enemies.size(); ++i)
        if (p.enemies[size_t(i)] != nullptr)
            widest = std::max(widest, ui::MeasureText(p.enemies[size_t(i)]->Name, grown).first);
    // The size the widest name holds at in a cell of width w (the face's
    // width is in proportion to its size).
    auto holds = [&](double w) { return widest > w ? grown * w / widest : grown; };
    enemyGrid best = base;
    double bestSize = holds(base.cellW - 8);
    for (int64_t c = base.columns - 1; c >= 1 && bestSize < grown; --c) {
        enemyGrid g = enemyGridOf(eb, count, c);
        const double size = holds(g.cellW - 8);
        const double nameFoot = 0.38 * g.cellH + enemyIconSize(g.cellW, g.cellH) + 6 + ui::TextHeight(size);
        if (nameFoot > g.cellH) break;  // fewer columns only make the rows lower
        if (size > bestSize + 0.25) best = g, bestSize = size;
    }
    best.nameSize = base.nameSize;
    return best;
}

void previewLabel(drovik::Image* dst, std::string_view t, double x, double y, double size, RGBA c = palette::muted) {
    ui::DrawUITextSized(dst, t, int(x), int(y), size, c);
}

}  // namespace

void drawStatColumns(drovik::Image* dst, const UIRect& box, std::span<const std::string_view> labels,
                     std::span<const std::string* const> values, statColumnStyle st) {
    double w = box.W / double(labels.size());
    // Where the readable floor or the UI scale lifts them past a column's
    // width, the labels are fitted to it at one size, the figures likewise,
    // rather than run into the next column; their inset shrinks as far as
    // the fitted texts need.
    const double room = w - 6;
    double ls = ui::ReadableBaseSize(st.labelSize), vs = st.valueSize;
    for (size_t i = 0; i < labels.size() && i < values.size(); ++i) {
        ls = std::min(ls, ui::FitUIFontSize(labels[i], room, ui::ReadableBaseSize(st.labelSize), 7));
        vs = std::min(vs, ui::FitUIFontSize(*values[i], room, st.valueSize, 7));
    }
    for (size_t i = 0; i < labels.size() && i < values.size(); ++i) {
        double cx = box.X + w * double(i);
        if (i > 0) shapes::DrawLine(dst, {100, 150, 200, 120}, cx, box.Y + 10, cx, box.Y + box.H - 10, 1);
        const double tw = std::max(ui::MeasureText(labels[i], ls).first, ui::MeasureText(*values[i], vs).first);
        const double inset = std::clamp(w - 4 - tw, 2.0, 12.0);
        previewLabel(dst, labels[i], cx + inset, box.Y + st.labelY, ls);
        previewLabel(dst, *values[i], cx + inset, box.Y + st.valueY, vs, palette::text);
    }
}

stagePreviewLayout campaignPage::previewLayout(hubServices& hub, stageServices& stages, const LevelInfo& l) {
    stagePreviewLayout o;
    o.panel = hub.previewPane(isTablet() ? 560 : 620);
    o.contentX = o.panel.X + 18, o.contentY = o.panel.Y + 54, o.contentW = o.panel.W - 36;
    double g = isTablet() ? 16 : 20;
    o.gap = g;
    double H = o.panel.H - 54 - 18;
    double L = std::max(std::clamp(0.31 * o.contentW, isTablet() ? 270.0 : 290.0, isTablet() ? 300.0 : 340.0),
                        progressWidth());
    double B = isTablet() ? std::max(96.0, 50 + minTouch()) : 96;
    double M = std::max(240.0, H - B - g);
    double R = o.contentW - L - g;
    double S = std::max(320.0, 0.52 * R);
    double N = notesHeight(stages.presentation(size_t(l.ID - 1)), L);
    const double PH = progressHeight();
    double E = H - PH - N - 2 * g;
    if (E < 88) E = 88, N = H - PH - 88 - 2 * g;
    o.progress = {o.contentX, o.contentY, L, PH};
    o.notes = {o.contentX, o.contentY + PH + g, L, N};
    o.enemies = {o.contentX, o.notes.Y + N + g, L, E};
    double x2 = o.contentX + L + g;
    o.map = {x2, o.contentY, R, M};
    o.stats = {x2, o.contentY + M + g, S, B};
    o.action = {x2 + S + g, o.contentY + M + g, R - S - g, B};
    double D = isTablet() ? std::max(46.0, minTouch()) : 46;
    double by = o.action.Y + o.action.H - 10 - D;
    if (l.EndlessOpen) {
        double bw = (o.action.W - 10) / 2;
        o.start = {o.action.X, by, bw, D};
        o.endless = {o.action.X + bw + 10, by, bw, D};
    } else {
        o.start = {o.action.X, by, o.action.W, D};
    }
    return o;
}

void campaignPage::drawPreview(drovik::Image* dst, hubServices& hub, stageServices& stages, const LevelInfo& l,
                               const levelPresentation& p, const stagePreviewLayout& o, bool levelOneLit) {
    const double time = hub.clock();
    SaveManager* saveManager = hub.save();
    const auto& P = o.panel;
    ui::DrawNeonPanel(dst, P.X, P.Y, P.W, P.H, palette::cyan, time);
    // The title's box grows with its line at a larger UI scale, above the divider.
    ui::DrawUITextInBoxSized(dst, p.title, palette::text, P.X, P.Y + 10, P.W, 28 + ui::TextGrowth(18), 18);
    shapes::DrawLine(dst, {100, 200, 255, 120}, o.contentX, P.Y + 54, o.contentX + o.contentW, P.Y + 54, 1);

    // Progress.
    const auto& pr = o.progress;
    ui::DrawSurface(dst, pr.X, pr.Y, pr.W, pr.H, previewRecessed({100, 200, 255, 150}, {30, 40, 50, 180}));
    previewLabel(dst, "PROGRESS", pr.X + 12, pr.Y + 10, 12);
    const double lg = progressLabelGrowth(), step = progressRowGap + progressRowGrowth();
    shapes::DrawLine(dst, {100, 150, 200, 120}, pr.X + 78 + lg, pr.Y + 30 + ui::TextGrowth(12), pr.X + 78 + lg,
                     pr.Y + pr.H - 12, 1);
    double vx = pr.X + 90 + lg;
    const double y0 = pr.Y + 36 + ui::TextGrowth(12);
    previewLabel(dst, "STATUS", pr.X + 12, y0, smallSize());
    if (!l.Unlocked) {
        previewLabel(dst, "LOCKED", vx, y0, smallSize());
    } else if (l.Completed) {
        previewLabel(dst, "CLEARED", vx, y0, smallSize(), palette::yellow);
    } else {
        previewLabel(dst, "READY", vx, y0, smallSize(), palette::green);
    }
    previewLabel(dst, "BEST", pr.X + 12, y0 + step, smallSize());
    if (l.Completed) {
        previewLabel(dst, p.best, vx, y0 + step, smallSize(), palette::text);
    } else {
        previewLabel(dst, "No clear yet", vx, y0 + step, smallSize());
    }
    previewLabel(dst, "TOP", pr.X + 12, y0 + 2 * step, smallSize());
    int64_t top = l.Completed && saveManager != nullptr ? saveManager->GetHighestCompletedDifficulty(l.ID) : 1;
    previewLabel(dst, tierName(top), vx, y0 + 2 * step, smallSize(), tierColor(top));
    previewLabel(dst, "ENDLESS", pr.X + 12, y0 + 3 * step, smallSize());
    if (l.EndlessHighWave > 0) {
        previewLabel(dst, p.endless, vx, y0 + 3 * step, smallSize(), palette::cyan);
    } else {
        previewLabel(dst, "Not run", vx, y0 + 3 * step, smallSize());
    }
    double sy = pr.Y + pr.H - 22 - progressFootGrowth();
    previewLabel(dst, "STARS", pr.X + 12, sy, smallSize());
    const double starY = sy + 3 + progressRowGrowth() / 2;
    drawMiniStars(dst, l.StarRating, 3, vx + 20, starY);
    double spin = ui::ReducedMotion() ? 0 : 0.5 * time;
    if (l.MasteryCompleted) {
        shapes::DrawGlowShape(dst, 5, {255, 90, 0, 255}, true, vx + 62, starY, 5, spin, {255, 150, 0, 255});
    } else {
        shapes::DrawShape(dst, 5, {60, 60, 80, 180}, false, vx + 62, starY, 4, 0, 1);
    }

    // Notes, with the mastery challenge at the bottom.
    const auto& nb = o.notes;
    ui::DrawSurface(dst, nb.X, nb.Y, nb.W, nb.H, previewRecessed({255, 150, 50, 100}, {40, 30, 20, 150}));
    previewLabel(dst, "NOTES", nb.X + 12, nb.Y + 10, 12);
    ui::DrawUITextWrapped(dst, p.notes, palette::text, nb.X + 12, nb.Y + 34, nb.W - 24, 12);
    if (p.hasMastery) {
        double mh = ui::MeasureUITextWrapped(p.mastery, nb.W - 42, smallSize());
        double T = std::max(42.0, 16 + mh), bt = nb.Y + nb.H - T;
        shapes::DrawLine(dst, {100, 150, 200, 110}, nb.X + 12, bt, nb.X + nb.W - 12, bt, 1);
        shapes::DrawGlowShape(dst, 5, {255, 90, 0, 255}, l.MasteryCompleted, nb.X + 18, bt + 18, 5, spin,
                              {255, 150, 0, 255});
        ui::DrawUITextWrapped(dst, p.mastery, l.MasteryCompleted ? palette::gold : palette::muted, nb.X + 30,
                              bt + (T - mh) / 2, nb.W - 42, smallSize());
    }

    // Enemy types.
    const auto& eb = o.enemies;
    ui::DrawSurface(dst, eb.X, eb.Y, eb.W, eb.H, previewRecessed({100, 150, 200, 100}, {25, 30, 35, 150}));
    previewLabel(dst, "ENEMY TYPES", eb.X + 12, eb.Y + 10, 12);
    const enemyGrid grid = enemyGridFor(p, eb);
    const int64_t C = grid.columns;
    const double cw = grid.cellW, ch = grid.cellH;
    for (int64_t i = 0; i < p.enemyTypes; ++i) {
        const auto* e = p.enemies[size_t(i)];
        if (e == nullptr) continue;
        double cx = eb.X + 12 + cw * double(i % C) + cw / 2, cy = eb.Y + 34 + ch * double(i / C) + 0.38 * ch;
        double sz = enemyIconSize(cw, ch);
        shapes::DrawGlowShape(dst, static_cast<int>(e->Shape), {e->Color.R, e->Color.G, e->Color.B, e->Color.A}, false, cx, cy, sz,
                              ui::ReducedMotion() ? 0 : 0.3 * time,
                              {e->GlowColor.R, e->GlowColor.G, e->GlowColor.B, e->GlowColor.A});
        // Above 100 % a name grows from what it reads at 100 %, as far as its
        // cell holds it and never below its own size.
        const double own = grid.nameSize;
        const double ns = ui::TextGrowth(own) > 0 ? ui::FitUIFontSize(e->Name, cw - 8, ui::ReadableBaseSize(own), own) : own;
        auto name = ui::TruncateUIText(e->Name, cw - 8, ns);
        double nw = ui::MeasureText(name, ns).first;
        ui::DrawUITextSized(dst, name, int(cx - nw / 2), int(cy + sz + 6), ns, palette::text);
    }

    // Map.
    const auto& mb = o.map;
    shapes::DrawRect(dst, {10, 15, 25, 230}, mb.X, mb.Y, mb.W, mb.H);
    shapes::DrawRectOutline(dst, {60, 100, 140, 150}, mb.X, mb.Y, mb.W, mb.H, 1);
    drawMiniMap(dst, p, mb, time);

    // Key numbers.
    const auto& st = o.stats;
    ui::DrawSurface(dst, st.X, st.Y, st.W, st.H, previewRecessed({100, 200, 255, 150}, {30, 40, 50, 180}));
    const std::string_view labels[4] = {"WAVES", "BASE", "START", "LIVES"};
    const std::string* values[4] = {&p.waves, &p.base, &p.currency, &p.lives};
    drawStatColumns(dst, st, labels, values, {11, 14, 15, 40});

    // Difficulty and the launch buttons.
    const auto& ab = o.action;
    shapes::DrawLine(dst, {100, 150, 200, 120}, ab.X - 10, ab.Y, ab.X - 10, ab.Y + ab.H, 1);
    int64_t chosen = stages.chosenDifficulty(l.ID);
    RGBA tc = tierColor(chosen);
    ui::DrawUITextInBoxSized(dst, tierName(chosen), tc, ab.X + 8, ab.Y + 10, ab.W - 16, 18 + ui::TextGrowth(14), 14);
    bool sh = ui::IsHovered(o.start.X, o.start.Y, o.start.W, o.start.H);
    RGBA edge = sh ? raised(tc, 50) : tc, face = divided(tc, 5, 200);
    if (sh) face = raised(face, 40), face.A = 200;
    if (levelOneLit && l.ID == 1) {
        edge = palette::cyan;
        face = {0, 127, 127, uint8_t(150 + 105 * ui::GlowPulse(time, 4))};
    }
    hub.drawActionButton(dst, "START", face, o.start, edge, palette::text, false);
    if (l.EndlessOpen) {
        bool eh = ui::IsHovered(o.endless.X, o.endless.Y, o.endless.W, o.endless.H);
        RGBA ef = divided(palette::cyan, 5, 200);
        if (eh) ef = raised(ef, 40), ef.A = 200;
        hub.drawActionButton(dst, "ENDLESS", ef, o.endless, eh ? raised(palette::cyan, 50) : palette::cyan,
                                   palette::text, false);
    }

    if (!l.Unlocked) {
        // The shade darkens the buttons' labels with the buttons.
        ui::FlushReadableRegion(dst, P.X + 5, P.Y + 5, P.W - 10, P.H - 10);
        shapes::DrawRect(dst, {0, 0, 0, 150}, P.X + 5, P.Y + 5, P.W - 10, P.H - 10);
        double mid = P.Y + P.H / 2;
        ui::DrawUITextInBoxSized(dst, "COMPLETE PREVIOUS STAGE", palette::muted, P.X, mid - 20, P.W, 30, 18);
        ui::DrawUITextInBoxSized(dst, "TO UNLOCK", palette::muted, P.X, mid + 10, P.W, 30, 18);
    }
}

void campaignPage::drawMiniMap(drovik::Image* dst, const levelPresentation& p, const UIRect& r, double clock) {
    double s = std::min((r.W - 10) / 1500, (r.H - 10) / 780);
    double ox = r.X + 5 + ((r.W - 10) - 1500 * s) / 2, oy = r.Y + 5 + ((r.H - 10) - 780 * s) / 2;
    drawRoutes(dst, p, ox, oy, s, r.W < 200 ? 1.5 : 2, 4, 8, 0.5, clock);
}

// The battlefield's map area (1500 by 780 from (320, 150)) at scale s with
// its corner at (ox, oy): routes, their spawn points and the cores.
void campaignPage::drawRoutes(drovik::Image* dst, const levelPresentation& p, double ox, double oy, double s,
                              double lineW, double spawnR, double coreR, double coreSpin, double clock) {
    auto at = [&](geom::Vec2 v) { return geom::Vec2{ox + (v.X - 320) * s, oy + (v.Y - 150) * s}; };
    for (const auto& route : p.routes) {
        if (route.size() < 2) continue;  // no line, and no spawn point of its own
        for (size_t i = 0; i + 1 < route.size(); ++i) {
            auto a = at(route[i]), b = at(route[i + 1]);
            shapes::DrawLine(dst, {60, 150, 200, 180}, a.X, a.Y, b.X, b.Y, lineW);
        }
        auto f = at(route.front());
        shapes::DrawCircleFilled(dst, {255, 100, 100, 200}, f.X, f.Y, spawnR);
    }
    for (const auto& c : p.cores) {
        auto v = at(c);
        shapes::DrawGlowShape(dst, 3, palette::cyan, true, v.X, v.Y, coreR, ui::ReducedMotion() ? 0 : coreSpin * clock,
                              palette::magenta);
    }
}

bool campaignPage::tapPreview(hubServices& hub, stageServices& stages, const LevelInfo& l, double x, double y) {
    auto contains = [&](const UIRect& r) { return r.W > 0 && x >= r.X && x <= r.X + r.W && y >= r.Y && y <= r.Y + r.H; };
    auto lay = previewLayout(hub, stages, l);
    if (contains(lay.start)) {
        stages.startLevel(l.ID, ModeCampaign);
        return true;
    }
    if (l.EndlessOpen && contains(lay.endless)) {
        stages.startLevel(l.ID, ModeEndless);
        return true;
    }
    return false;
}

}  // namespace hw::stageselect
