// The OPTIONS landing grid's cards: one for each of its pages.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/hub_grids.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"

namespace hw::stageselect {

namespace {

// Scales the alpha and leaves the colour alone. The clamp comes before the cast because converting
// a double outside the range of uint8_t is undefined. An alpha of 255 at 0.55 gives 140.
RGBA optionsGridAlpha(RGBA c, double f) {
    c.A = uint8_t(std::clamp(double(c.A) * f, 0.0, 255.0));
    return c;
}

constexpr double tau = 2 * std::numbers::pi;

// As in the other icons here, x and y are the centre, s scales every offset and t drives the
// motion; line widths stay fixed in pixels.
void iconOptVideo(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    double w = 1.5 * s, H = 1.05 * s, top = y - 0.645 * s, l = x - w / 2;
    shapes::DrawRectOutline(d, c, l, top, w, H, 2);
    shapes::DrawLine(d, c, x, top + H, x, top + H + 0.26 * s, 2);
    shapes::DrawLine(d, c, x - 0.4 * s, top + H + 0.26 * s, x + 0.4 * s, top + H + 0.26 * s, 2);
    // p climbs from 0 to 1 over every 2 units of t and then starts again, so the scan line runs
    // from 12% to 88% of the screen's height. At t = 3, p is 0.5 and the line is at the middle.
    double p = t / 2 - std::floor(t / 2), sy = top + 0.12 * H + p * 0.76 * H;
    shapes::DrawLine(d, optionsGridAlpha(c, 0.55), l + 3, sy, l + w - 3, sy, 1.5);
}
void iconOptGraphics(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    double px[] = {x, x + 0.75 * s, x, x - 0.75 * s}, py[] = {y - s, y, y + s, y};
    // The index modulo 4 joins the last corner back to the first, closing the diamond.
    for (int i = 0; i < 4; ++i) shapes::DrawLine(d, c, px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], 2);
    shapes::DrawLine(d, optionsGridAlpha(c, 0.5), x, y - s, x, y + s, 1);
    shapes::DrawLine(d, optionsGridAlpha(c, 0.5), x - 0.75 * s, y, x + 0.75 * s, y, 1);
    // The dot circles on an ellipse 1.05 s wide and 0.5 s high to each side of the centre, so it
    // passes just outside the side corners.
    shapes::DrawCircleFilled(d, optionsGridAlpha(c, 0.85), x + 1.05 * s * std::cos(1.4 * t), y + 0.5 * s * std::sin(1.4 * t), 2);
}
void iconOptAudio(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    for (int i = 0; i < 5; ++i) {
        // The sine is mapped to 0..1 first, so a bar's height stays between 0.45 s and 1.05 s and
        // never turns negative. The 0.7 of a cycle between neighbours keeps the bars from moving
        // together.
        double h = (0.45 + 0.6 * (0.5 + 0.5 * std::sin(tau * (1.1 * t + 0.7 * i)))) * s;
        // Subtracting h from a fixed base makes the bars grow upwards. Five bars at steps of 0.52
        // s, each 0.28 s wide, run from -1.18 s to 1.18 s and so are centred on x.
        shapes::DrawRect(d, optionsGridAlpha(c, 0.85), x - 1.18 * s + i * 0.52 * s, y + 0.85 * s - h, 0.28 * s, h);
    }
    shapes::DrawLine(d, c, x - s, y + 0.95 * s, x + s, y + 0.95 * s, 2);
}
void iconOptGame(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    shapes::DrawRectOutline(d, c, x - 0.45 * s - 0.38 * s, y - 0.19 * s, 0.76 * s, 0.38 * s, 2);
    shapes::DrawRectOutline(d, c, x - 0.45 * s - 0.19 * s, y - 0.38 * s, 0.38 * s, 0.76 * s, 2);
    shapes::DrawCircleOutline(d, c, x + 0.62 * s, y - 0.3 * s, 0.2 * s, 2);
    // Only the lower button pulses, its alpha factor moving between 0.55 and 1.
    shapes::DrawCircleOutline(d, optionsGridAlpha(c, 0.55 + 0.45 * (0.5 + 0.5 * std::sin(tau * 1.3 * t))), x + 0.64 * s,
                              y + 0.32 * s, 0.2 * s, 2);
}
void iconOptAccess(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    // The two passes mirror the same three lines about y: -1 draws the lower lid, 1 the upper one.
    for (double k : {-1.0, 1.0}) {
        double m = 0.55 * s * k;
        shapes::DrawLine(d, c, x - s, y, x - 0.25 * s, y - m, 2);
        shapes::DrawLine(d, c, x - 0.25 * s, y - m, x + 0.25 * s, y - m, 2);
        shapes::DrawLine(d, c, x + 0.25 * s, y - m, x + s, y, 2);
    }
    shapes::DrawCircleOutline(d, c, x, y, 0.32 * s, 2);
    // The pupil's radius swings between 0.1 s and 0.15 s, well inside the 0.32 s ring around it.
    shapes::DrawCircleFilled(d, c, x, y, (0.1 + 0.05 * (0.5 + 0.5 * std::sin(tau * 0.9 * t))) * s);
}
void iconOptSystem(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    shapes::DrawCircleOutline(d, c, x, y, 0.62 * s, 2);
    shapes::DrawCircleOutline(d, optionsGridAlpha(c, 0.7), x, y, 0.26 * s, 1.5);
    for (int i = 0; i < 8; ++i) {
        // Eight teeth stand 45 degrees apart and turn together by half a radian per unit of t,
        // each reaching from the 0.62 s rim out to 0.92 s.
        double a = 0.5 * t + i * std::numbers::pi / 4;
        shapes::DrawLine(d, c, x + 0.62 * s * std::cos(a), y + 0.62 * s * std::sin(a), x + 0.92 * s * std::cos(a),
                         y + 0.92 * s * std::sin(a), 2.5);
    }
}

}  // namespace

const std::vector<gridCardDef>& optionsCards() {
    static const std::vector<gridCardDef> cards = [] {
        constexpr RGBA tabRed{255, 80, 80, 255};
        struct row {
            std::string_view label, desc;
            void (*icon)(drovik::Image*, double, double, double, double, RGBA);
        };
        // A row's position becomes its card's SubIndex, VIDEO 0 to SYSTEM 5, so moving a row
        // renumbers the cards after it.
        const row rows[] = {
            {"VIDEO", "Display, resolution, and the graphics preset. The settings most players touch.", iconOptVideo},
            {"GRAPHICS", "Quality and post-processing detail. Presets manage these unless you want the knobs.",
             iconOptGraphics},
            {"AUDIO", "Output device and volume for music and effects.", iconOptAudio},
            {"GAME", "Gameplay feedback, cursor, haptics, and keybindings.", iconOptGame},
            {"ACCESSIBILITY", "Text scale, high contrast, colorblind assistance, and photosensitivity protection.",
             iconOptAccess},
            {"SYSTEM", "Diagnostics and save management.", iconOptSystem},
        };
        std::vector<gridCardDef> out;
        // The bound is written out and must match the number of rows above: a larger one would
        // read past the array, a smaller one would drop cards.
        for (int i = 0; i < 6; ++i) {
            gridCardDef c;
            c.Tab = TabOptions, c.SubIndex = i, c.Label = rows[i].label, c.Description = rows[i].desc;
            c.Color = tabRed, c.IconFunc = rows[i].icon;
            out.push_back(std::move(c));
        }
        return out;
    }();
    return cards;
}

}  // namespace hw::stageselect
