#pragma once

// The end screen's shared drawing helpers: the fade every colour takes, the
// surfaces and the titled card. Internal to this package.

#include <algorithm>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"

namespace hw::gameplay::endscreen::kit {

using ui::RGBA;

inline constexpr RGBA cardFace{30, 40, 50, 255};
inline constexpr RGBA wellFace{25, 30, 35, 255}, labelColor{150, 170, 200, 255}, mutedColor{180, 180, 200, 255};

// Every colour of the screen fades by one number: alpha = nominal × opacity.
inline RGBA fade(RGBA c, int alpha, double o) { return {c.R, c.G, c.B, hud::checkedChannel(double(alpha) * o)}; }

// The surfaces animate on the scene clock (a focused one's frame). Panels
// and cards stand still; the controls (tabs, buttons) lift under the pointer
// and sink when pressed.
inline ui::SurfaceRect surface(drovik::Image* dst, endScreenRect r, RGBA edge, RGBA face, uint8_t elevation,
                               uint8_t state, uint8_t side, double depth, double time, bool still = true) {
    ui::SurfaceStyle st;
    st.Accent = edge, st.Fill = face, st.Elevation = elevation, st.State = state, st.AccentSide = side;
    st.Depth = depth, st.Fixed = still, st.Time = time;
    return ui::DrawSurface(dst, r.x, r.y, r.w, r.h, st);
}

// The lift a small window gives a small text at 100 %: above it the text
// grows by the UI scale from there, rather than from its own size.
inline double windowLift() { return endScreenReadableLift(1); }

// The size a small UI text takes: lifted toward the reference window's
// pixels where it still fits the width and height given, else the size it
// reads at 100 % where that fits, else its own.
inline double roomySize(std::string_view text, double size, double maxW, double maxH) {
    auto fits = [&](double s) { return ui::MeasureText(text, s).first <= maxW && ui::TextHeight(s) <= maxH; };
    const double lift = windowLift(), lifted = endScreenLiftedSize(size);
    if (lift > 1 && fits(lifted)) return lifted;
    const double base = ui::ReadableBaseSize(size);
    return base > size && fits(base) ? base : size;
}

// A tab's or button's hover: left and top edges inside, right and bottom
// outside, so two neighbours sharing an edge are never lit together.
inline bool hovered(endScreenRect r) {
    return r.w > 0 && r.h > 0 && ui::IsHovered(r.x, r.y, r.w, r.h) && !ui::IsHovered(r.x + r.w, r.y, 0, r.h) &&
           !ui::IsHovered(r.x, r.y + r.h, r.w, 0);
}

// The accent as a card's title or value reads it at alpha: lifted toward
// white as far as 3:1 on the card's face at its lightest corner needs (a
// defeat's red reads under it).
inline RGBA onCard(RGBA accent, int alpha, double o) {
    const RGBA seen = ui::LiftedToContrast({accent.R, accent.G, accent.B, uint8_t(alpha)},
                                           ui::surfaceLighten(cardFace, 0.12, 255), 3);
    return fade(seen, alpha, o);
}

// A titled card: a raised, still surface with the accent on its left edge.
inline void drawCard(drovik::Image* dst, std::string_view title, endScreenRect r, RGBA accent, double o, double time,
                     double titleSize = 12) {
    if (!(r.w > 0 && r.h > 0)) return;
    surface(dst, r, fade(accent, 190, o), fade(cardFace, 185, o), ui::SurfaceRaised, ui::StateIdle, ui::AccentLeft, 3,
            time);
    if (!title.empty()) ui::DrawVaveText(dst, title, onCard(accent, 245, o), r.x + 16, r.y + 14, titleSize, 1.2);
}

// Heading size that fits the box, from the start size down in half steps.
inline double fitVaveSize(std::string_view text, double maxW, double maxH, double start, double realign) {
    realign = std::min(realign, start);
    auto fits = [&](double sz) {
        return ui::MeasureVaveText(text, sz) <= maxW && 1.35 * sz * ui::UIScalePercent() / 100 <= maxH;
    };
    // What the fit gives up of its size, the check reads as a squeezed label.
    auto got = [&](double sz) {
        if (sz < start) ui::recordLayoutFit(text, start, sz);
        return sz;
    };
    for (double sz = start; sz > realign; sz -= 0.5)
        if (fits(sz)) return got(sz);
    for (double sz = realign; sz > 4; sz -= 0.5)
        if (fits(sz)) return got(sz);
    return got(4);
}

// A label over a value centred in a box: the label fitted to the inner width,
// the value to the inner box; while the pair is too tall the label gives up
// half a size first, then the value.
struct metricStack {
    double labelSize = 0, valueSize = 0, labelX = 0, labelY = 0, valueX = 0, valueY = 0;
};
inline metricStack computeEndScreenMetricStack(std::string_view label, std::string_view value, endScreenRect r,
                                               double insetX, double insetY, double gap, double labelStart,
                                               double labelMin, double valueStart, double valueMin) {
    labelMin = std::min(labelMin, labelStart), valueMin = std::min(valueMin, valueStart);
    const double iw = std::max(0.0, r.w - 2 * insetX), ih = std::max(0.0, r.h - 2 * insetY);
    const double scale = ui::UIScalePercent() / 100.0;
    metricStack m;
    m.labelSize = ui::FitUIFontSize(label, iw, labelStart, labelMin);
    m.valueSize = fitVaveSize(value, iw, ih, valueStart, valueMin);
    auto height = [&] { return gap + ui::TextHeight(m.labelSize) + 1.35 * m.valueSize * scale; };
    while (height() > ih) {
        const bool label = m.labelSize > labelMin, val = m.valueSize > valueMin;
        if (!label && !val) break;
        if (label) m.labelSize -= 0.5;
        if (height() <= ih) break;
        if (val) m.valueSize -= 0.5;
    }
    const double top = r.y + (r.h - height()) / 2;
    m.labelX = r.x + (r.w - ui::MeasureText(label, m.labelSize).first) / 2;
    m.labelY = top;
    m.valueX = r.x + (r.w - ui::MeasureVaveText(value, m.valueSize)) / 2;
    m.valueY = top + ui::TextHeight(m.labelSize) + gap;
    return m;
}

}  // namespace hw::gameplay::endscreen::kit
