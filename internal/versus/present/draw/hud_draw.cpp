/*
 * Paints the director panel for one frame: a floating surface, a status line, a signal box with a
 * bar, and two command buttons. Everything comes from the frame passed in, so the drawing code
 * keeps no state between calls; positions come from its layout, and the button states are worked
 * out before the call. The panel surface goes down first because the lines, the inset and the
 * buttons are painted over it. Text passes through one helper that fits each line to the width of
 * its box.
 */
#include "internal/versus/present/draw/hud_draw.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "internal/core/format.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::versus::present {

namespace {

constexpr ui::RGBA cyan{0, 255, 255, 255}, magenta{255, 0, 255, 255}, white{255, 255, 255, 255},
    grey{100, 100, 100, 255};

// Seat 1 is magenta and any other value cyan, unless a career frame supplies an accent, which then
// replaces the seat's colour.
ui::RGBA seatAccent(const versusDirectorHUDFrame& f) {
    ui::RGBA c = f.Seat == 1 ? magenta : cyan;
    if (f.Career)
        if (auto a = f.Career->frameAccent()) c = {a->R, a->G, a->B, a->A};
    return c;
}

// Each line starts from what it reads at 100 % (the readable floor's lift) and
// grows with the UI scale from there, as the panel does.
void boxed(drovik::Image* t, std::string_view s, ui::RGBA c, double x, double y, double w, double h, double start,
           double floor) {
    // Only the width picks the size here; h is not consulted, so a caller's box must be deep
    // enough for the line.
    ui::DrawUITextInBoxSized(t, s, c, x, y, w, h, ui::FitUIFontSize(s, w, ui::ReadableBaseSize(start), floor));
}

}  // namespace

void drawVersusDirectorCommandControl(drovik::Image* target, std::string_view command, std::string_view binding,
                                      uint16_t cost, const versusDirectorCommandHUDState& state,
                                      ArenaViewportRect r, const versusDirectorHUDFrame& f) {
    const ui::RGBA colour = command == "rush" ? magenta : cyan;
    uint8_t surface = ui::StateIdle;
    // Order matters: a disabled button ignores the pointer, and a press shows only while the
    // pointer is inside the button.
    if (!state.Enabled)
        surface = ui::StateDisabled;
    else if (Contains(r, f.HoverX, f.HoverY))
        surface = f.Pressed ? ui::StatePressed : f.GamepadCursor ? ui::StateFocused : ui::StateHover;
    const ui::SurfaceRect in = ui::DrawControlSurface(target, r.X, r.Y, r.W, r.H, colour, surface, f.Time);
    const ui::RGBA text = state.Enabled ? colour : grey;
    std::string title(command);
    // The unsigned char parameter matters, as toupper is undefined for negative char values.
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    const double x = in.X + 5, w = in.W - 10;
    {
        // A command that cannot be given reads as disabled: its grey is weighed as such.
        std::optional<ui::LayoutMutedText> disabled;
        // Lasts until the block closes, so the white cost line below is not weighed as disabled.
        if (!state.Enabled) disabled.emplace();
        boxed(target, title, text, x, in.Y + 2, w, directorTitleShare * in.H, 13, 9);
        boxed(target, state.Text, text, x, in.Y + 0.31 * in.H, w, directorStateShare * in.H, 10, 7);
    }
    boxed(target, versusDirectorCostLine(cost, binding, f.Phone), white, x, in.Y + 0.64 * in.H, w,
          directorCostShare * in.H, 9, 7);
}

void drawVersusDirectorHUD(drovik::Image* target, const versusDirectorHUDFrame& f) {
    if (!target) return;
    const ui::RGBA accent = seatAccent(f);
    const versusDirectorHUDLayout& l = f.Layout;
    ui::SurfaceStyle panel;
    panel.Accent = accent;
    panel.Fill = {5, 10, 20, 247};
    panel.Elevation = ui::SurfaceFloating;
    panel.AccentSide = ui::AccentTop;
    panel.Depth = 5;
    panel.Time = f.Time;
    ui::DrawSurface(target, l.Panel.X, l.Panel.Y, l.Panel.W, l.Panel.H, panel);

    std::string status = versusDirectorQueueStatus(f.Seat, f.Now, f.Snapshot, f.Rules);
    if (f.Career && !f.Career->identityLabel().empty()) status = f.Career->identityLabel() + "  //  " + status;
    boxed(target, status, white, l.StatusLine.X, l.StatusLine.Y, l.StatusLine.W, l.StatusLine.H, 10, 7);

    const ui::SurfaceRect b = ui::DrawInsetSurface(target, l.SignalBox.X, l.SignalBox.Y, l.SignalBox.W,
                                                   l.SignalBox.H, accent);
    // A seat above 1 falls back to seat 0 rather than reading past the two seats.
    const auto& seat = f.Snapshot.Seats[f.Seat < 2 ? f.Seat : 0];
    const std::string signal = Sprintf("SIGNAL %d/%d", seat.Signal, f.Rules.SignalCap);
    boxed(target, signal, accent, b.X + 5, b.Y + 2, b.W - 10, directorSignalShare * b.H, 12, 8);
    // The casts avoid integer division, which would leave the bar empty until the cap; a cap of 0
    // gives an empty bar.
    const double fill = f.Rules.SignalCap > 0 ? double(seat.Signal) / double(f.Rules.SignalCap) : 0;
    // The bar's depth stays 7 while its top scales: in a box 50 deep it spans 21 to 28, and the
    // tier line starts at 30.
    ui::DrawNeonBar(target, accent, {}, b.X + 8, b.Y + 0.42 * b.H, std::max(0.0, b.W - 16), 7, fill);
    boxed(target, versusDirectorTierText(seat, f.Rules), white, b.X + 5, b.Y + 0.6 * b.H, b.W - 10,
          directorTierShare * b.H, 9, 7);

    drawVersusDirectorCommandControl(target, "rush", f.RushBinding, f.Rules.RushCost, f.Rush, l.RushButton, f);
    drawVersusDirectorCommandControl(target, "fermata", f.FermataBinding, f.Rules.FermataCost, f.Fermata,
                                     l.FermataButton, f);
}

}  // namespace hw::versus::present
