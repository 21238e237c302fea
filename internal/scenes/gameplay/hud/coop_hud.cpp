/*
 * Paints the co-op strip from a ready view model and a rectangle, changing neither. The objective
 * line is settled first, because whether it wraps decides the row offsets that place the seats,
 * the meter, the prompt and the divider. Most text goes through a fitting step that shrinks it in
 * half steps and cuts it only when the smallest size is still too wide. The three buttons come
 * last, over the panel.
 */
#include "internal/scenes/gameplay/hud/coop_hud.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "internal/core/format.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

// Sizes are the Part's; each line grows with the UI scale from what it reads at 100 %.
double base(double size) { return ui::ReadableBaseSize(size); }

// Only start is raised to the readable size; floor is used as given. The second width check is
// needed because fitCoopTextSize returns the floor both when the text fits there and when nothing
// fits.
void fitted(drovik::Image* dst, std::string_view text, double x, double y, double width, double start, double floor,
            ui::RGBA c) {
    const double size = fitCoopTextSize(text, width, base(start), floor);
    // At the smallest size a line still too wide (a large UI scale) ends in an ellipsis inside the panel.
    if (ui::MeasureText(text, size).first > width) {
        ui::DrawUITextSized(dst, ui::TruncateUIText(text, width, size), int(x), int(y), size, c);
        return;
    }
    ui::DrawUITextSized(dst, text, int(x), int(y), size, c);
}

std::string seatLine(int n, const coopHUDSeatView& s) {
    std::string line = Sprintf("P%d  $%d  %s  S:%d F:%d", int64_t(n), s.currency, s.role, s.setups, s.finishes);
    if (s.ready) line += "  READY";
    return line;
}

}  // namespace

double fitCoopTextSize(std::string_view text, double width, double start, double floor) {
    // From 11 down to 8 this measures at most seven sizes and stops at the first that fits. A
    // start below the floor skips the loop, so the result is then the floor, larger than the
    // start.
    for (double size = start; size >= floor; size -= 0.5)
        if (ui::MeasureText(text, size).first <= width) return size;
    return floor;
}

void drawCoopHUD(drovik::Image* dst, const coopHUDViewModel& v, const coopHUDRect& r, double time) {
    if (dst == nullptr) return;
    const double x = r.x, y = r.y, w = r.w;
    // The strip covers what the battlefield queued under it (the partner's labels among them).
    ui::FlushReadableRegion(dst, x - 5, y - 5, w + 15, r.h + 15);
    ui::SurfaceStyle panel;
    panel.Accent = withAlpha(cyan, 205), panel.Fill = {10, 15, 25, 230};
    panel.Elevation = ui::SurfaceRaised, panel.Time = time;
    ui::DrawSurface(dst, x, y, w, r.h, panel);
    // Each row goes down by what the lines above it grow with the text scale.
    const std::string objective = coopObjectiveLine(v.phase, v.objective);
    // Must be the same wrap decision that picks the drawing branch below; otherwise the rows would
    // be spaced for one line count and filled with another.
    const bool twoLines = coopObjectiveWraps(objective, w);
    const coopHUDRows g = coopHUDRowsNow(twoLines);
    shapes::DrawRect(dst, {10, 15, 25, 215}, x + 4, y + 4, w - 8, r.h - 8);
    shapes::DrawLine(dst, withAlpha(cyan, 60), x + w / 2, y + 30 + g.seats, x + w / 2, y + 68 + g.meter, 1);

    ui::DrawUITextSized(dst, v.header, int(x + 12), int(y + 8), base(12), cyan);
    // Measured at 18 and scaled to the face it draws at (the readable floor may raise a 10).
    const double statusW =
        ui::MeasureText(v.status, 18).first * ui::EffectiveTextSize(base(10)) / ui::EffectiveTextSize(18);
    ui::DrawUITextSized(dst, v.status, int(x + w - 12 - statusW), int(y + 10), base(10), white);

    // Leaves 12 free on both sides of each half: at w = 800 a column is 376 wide, seat one starts
    // at x + 12, and seat two runs from x + 412 to x + 788.
    const double col = w / 2 - 24;
    const ui::RGBA seatColor[2] = {cyan, magenta};
    for (size_t s = 0; s < 2; ++s) {
        const double sx = x + 12 + double(s) * w / 2;
        fitted(dst, seatLine(int(s) + 1, v.seats[s]), sx, y + 34 + g.seats, col, 11, 8, seatColor[s]);
        fitted(dst, v.seats[s].hero + " // " + v.seats[s].aria, sx, y + 50 + g.heroes, col, 9, 7, white);
    }

    // A maximum of zero or less shows an empty bar instead of dividing by it, and the clamp keeps
    // the bar and the percentage within 0 to 100. Adding 0.5 before the floor rounds halves up, so
    // 0.125 reads 13%.
    const double fill = v.resonanceMax > 0 ? std::clamp(v.resonance / v.resonanceMax, 0.0, 1.0) : 0;
    ui::DrawNeonBar(dst, green, {5, 10, 20, 220}, x + 12, y + 75 + g.meter, 0.42 * w, 7, fill);
    ui::DrawUITextSized(dst, Sprintf("RESONANCE %d%%", int64_t(std::floor(fill * 100 + 0.5))), int(x + 12), int(y + 86 + g.meter),
                        base(10), green);

    const double rx = x + 0.46 * w, rw = coopObjectiveWidth(w);
    if (twoLines) {
        // Two lines at its size, the second cut only past them.
        const ui::wrappedTextLayout lines = ui::getWrappedTextLayout(objective, rw, base(11));
        // The lines were wrapped at the starting size, so they normally keep it. The added dots
        // can make the second line too wide, and then that line alone shrinks.
        for (size_t i = 0; i < std::min<size_t>(2, lines.lines.size()); ++i) {
            const bool last = i == 1 && lines.lines.size() > 2;
            std::string line(lines.lines[i]);
            if (last) line += " ..";
            fitted(dst, line, rx, y + 75 + g.meter + double(i) * g.objectiveLines, rw, 11, 8, white);
        }
    } else {
        fitted(dst, objective, rx, y + 75 + g.meter, rw, 11, 8, white);
    }
    fitted(dst, v.prompt, rx, y + 91 + g.prompt, rw, 10, 8, yellow);

    const auto rects = coopHUDActionRects(r);
    // Labels, enabled flags and colours share the index order of the action rectangles, so a
    // reordering must touch them all. A pending proposal changes only the wording; the enabled
    // flag alone decides between colour and grey.
    const std::string_view labels[3] = {"PING", v.transferPending ? "ACCEPT $100" : "SEND $100",
                                        v.unisonPending ? "ACCEPT UNISON" : "UNISON"};
    const bool enabled[3] = {true, v.transferEnabled, v.unisonEnabled};
    const ui::RGBA colors[3] = {cyan, yellow, green};
    for (size_t i = 0; i < 3; ++i) {
        const coopHUDRect& b = rects[i];
        shapes::DrawRect(dst, {5, 10, 20, 225}, b.x, b.y, b.w, b.h);
        const ui::RGBA label = enabled[i] ? colors[i] : ui::RGBA{100, 100, 100, 255};
        const ui::RGBA edge = enabled[i] ? withAlpha(colors[i], 190) : ui::RGBA{60, 100, 140, 120};
        shapes::DrawRectOutline(dst, edge, b.x, b.y, b.w, b.h, 1);
        const double size = fitCoopTextSize(labels[i], b.w - 8, base(11), 7);
        ui::DrawUITextCenteredSized(dst, labels[i], int(b.x + b.w / 2), int(b.y + b.h / 2), label, size);
    }
}

}  // namespace hw::gameplay::hud
