/*
 * Draws the leave control shown over a paused phone game and the veil shown on other screens when
 * the connection drops. Both overlays compute a rectangle and pass it to
 * drawMultiplayerLeaveControl, which styles it from the cursor state and records it in the frame's
 * stats. The screen class decides which overlay may draw, so one frame never gets both.
 */
#include <cmath>

#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

// The modal layers of a two-player encounter: the phone's pause leave
// control and the disconnect veil, both ending in the same leave control.
// The host reads the control's rectangle from the frame's stats and tests
// clicks against it.

namespace hw::gameplay::render {

namespace {
constexpr RGBA leaveRed{255, 50, 50, 255}, statusCyan{0, 255, 255, 255};
}  // namespace

// The left and top edges are inside, the right and bottom edges outside: with x 860 and width 200,
// a cursor at 860 hits and one at 1060 does not. A held button counts as pressed only while the
// cursor is over the control.
std::uint8_t leaveControlState(const frameInputs& in, const leaveRect& r) {
    const bool hover = in.cursorX >= r.x && in.cursorX < r.x + r.w && in.cursorY >= r.y && in.cursorY < r.y + r.h;
    if (!hover) return ui::StateIdle;
    return in.mouseDown ? ui::StatePressed : ui::StateHover;
}

void drawMultiplayerLeaveControl(frameCtx& f, RGBA accent, std::uint8_t faceAlpha, leaveRect r) {
    ui::SurfaceStyle st;
    st.Elevation = ui::SurfaceRaised;
    st.State = leaveControlState(f.in, r);
    st.AccentSide = ui::AccentBottom;
    st.Depth = 4;
    st.Accent = accent;
    st.Fill = RGBA{0, 0, 0, faceAlpha};
    st.Time = f.t;
    const auto inner = ui::DrawSurface(f.dst, r.x, r.y, r.w, r.h, st);
    ui::DrawUITextInBox(f.dst, "LEAVE GAME", accent, inner.X, inner.Y, inner.W, inner.H);
    // Records the full outer rectangle, not the inner text box, so the clickable area matches the
    // one used for hover.
    f.r.stats.leaveButton = r;
}

void drawPauseOverlay(frameCtx& f) {
    const auto& l = game::Layout();
    if (l.screenClass != game::ScreenClassPhone || !f.in.multiplayer) return;
    // Cubic ease-out: the fade is quick at first and then settles, so an input of 0.5 already
    // gives 1 - 0.125 = 0.875.
    const double fade = 1 - std::pow(1 - f.in.pauseFadeAlpha, 3);
    const double p = ui::GlowPulse(f.t, 4);
    const leaveRect r{double(l.ScreenWidth) / 2 - 100, double(l.TopBarHeight) + 16, 200, 40};
    // The pulse moves only the accent, with a floor of 0.4, while the fade scales both accent and
    // face so they appear together.
    drawMultiplayerLeaveControl(f, withAlpha(leaveRed, byteOf(255 * (0.4 + 0.6 * p) * fade)), byteOf(235 * fade), r);
}

void drawDisconnectOverlay(frameCtx& f) {
    const auto& l = game::Layout();
    // The phone draws its own disconnect dialog.
    if (l.screenClass == game::ScreenClassPhone) return;
    const double W = double(l.ScreenWidth), H = double(l.ScreenHeight);
    // Queued text has to be drawn before the veil, or it would come out on top of it.
    ui::FlushReadableLayer(f.dst);
    shapes::DrawRect(f.dst, rgba(0, 0, 0, 180), 0, 0, W, H);
    const std::uint8_t a = byteOf(255 * (0.2 + 0.8 * ui::GlowPulse(f.t, 3)));
    const bool host = f.in.connection.clientDisconnected;
    // The panel is 80 high and centred, ending at H / 2 + 40; the leave control starts at H / 2 +
    // 56, a gap of 16.
    const double pw = host ? 400 : 350, px = W / 2 - pw / 2, py = H / 2 - 40;
    ui::SurfaceStyle st;
    st.Elevation = ui::SurfaceFloating;
    st.State = ui::StateIdle;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Accent = withAlpha(statusCyan, a);
    st.Fill = RGBA{0, 0, 0, 200};
    st.Time = f.t;
    ui::DrawSurface(f.dst, px, py, pw, 80, st);
    {
        // The braces end this object's life after the title, so the status line below is drawn
        // without it.
        const ui::PulsingText pulsing(255 * (0.2 + 0.8 * ui::GlowPulseLow()), 255);
        ui::DrawUITextInBox(f.dst, host ? "CLIENT DISCONNECTED" : "DISCONNECTED", withAlpha(statusCyan, a), px, py,
                            pw, 40);
    }
    // A lost client takes precedence, so the reconnecting flag is looked at only when this side is
    // the one cut off.
    const std::string_view status = host ? "WAITING FOR RECONNECT..." : f.in.connection.reconnecting ? "RECONNECTING..." : "SYNCING...";
    ui::DrawUITextInBox(f.dst, status, withAlpha(statusCyan, 180), px, py + 40, pw, 40);
    drawMultiplayerLeaveControl(f, withAlpha(leaveRed, a), 235, {W / 2 - 100, H / 2 + 56, 200, 40});
}

}  // namespace hw::gameplay::render
