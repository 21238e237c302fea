/*
 * Composes the versus screen: the arenas, the selection ring, the roster with its tower controls,
 * and on top any network message or prompt. drawVersusScene is the entry; it falls back to a blank
 * screen when the runtime, engine or layout is missing, and otherwise passes the engine's views
 * through the drawing steps in that order. The layout computed for the panes is reused to place
 * the selection. The rectangle handed back is the prompt's button, or empty when there is none.
 * The text functions beside the drawing turn numeric states into wording.
 */
#include "internal/versus/present/draw/screen.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::versus::present {

namespace vp = versuspalette;
using shapes::RGBA;

namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    // The parameter is unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold for bytes beyond ASCII.
    std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return u;
}

void fitted(drovik::Image* s, std::string_view t, double x, double y, double width, double start, double floor,
            RGBA c) {
    ui::DrawUITextSized(s, t, int(x), int(y), ui::FitUIFontSize(t, width, start, floor), c);
}

// The roster, the controls and the hint grow with the UI scale from what they read at 100 %.
double readable(double size) { return ui::ReadableBaseSize(size); }

// Rebuilds the transform from the same viewport the pane used, so the ring lands on the tower
// already drawn. An ID of 0 means no selection, and an ID whose tower has gone from the view draws
// nothing. The radius has a floor of 10: scale 0.5 gives 17.5, scale 0.2 gives 10.
void drawSelection(drovik::Image* s, const VersusPresentationLayout& l, const VersusArenaView& local, uint32_t sel) {
    if (sel == 0 || !l.Local.Visible) return;
    const VersusTowerState* t = versusTowerByID(local, sel);
    if (!t) return;
    const auto tr = arena::NewArenaViewportTransform(l.Local.Viewport);
    if (!tr.Ok) return;
    const double k = tr.Transform.Scale;
    const double x = t->XQ8 / 256.0 * k + tr.Transform.OffsetX, y = t->YQ8 / 256.0 * k + tr.Transform.OffsetY;
    shapes::DrawCircleOutline(s, {255, 255, 0, 255}, x, y, std::max(10.0, 35 * k), std::max(2.0, 3 * k));
}

void drawTowerControls(drovik::Image* s, const versusRuntimeScreenFrame& f, const VersusArenaView& local) {
    const double d = versusRuntimeDepthGrowth(f.Metrics);
    const auto rects = versusTowerControlRects(f.Modal.Screen.W, f.Modal.Screen.H, versusScaleGrowth(f.Metrics), d);
    const versusTowerControlState st = versusTowerControls(f.Engine, f.LocalSeat, f.SelectedTower, local);
    // Rectangles, labels and enabled flags are matched by index, so their order and number must
    // agree with versusTowerControls. Disabled controls are still drawn, in muted colours.
    for (size_t i = 0; i < rects.size(); ++i) {
        const auto r = rects[i];
        const bool on = st.Enabled[i];
        shapes::DrawRect(s, on ? RGBA{8, 32, 45, 245} : RGBA{5, 12, 22, 235}, r.X, r.Y, r.W, r.H);
        shapes::DrawRectOutline(s, on ? vp::localAccent : RGBA{50, 70, 82, 255}, r.X, r.Y, r.W, r.H, 1);
        fitted(s, st.Labels[i], r.X + 6, r.Y + 10 * d, r.W - 12, readable(10), 7,
               on ? vp::statusText : RGBA{105, 120, 130, 255});
    }
}

void drawRoster(drovik::Image* s, const versusRuntimeScreenFrame& f, const VersusRules& rules,
                const VersusArenaView& local) {
    const double depth = versusRuntimeDepthGrowth(f.Metrics);
    const auto rects = versusRosterRects(f.Modal.Screen.W, f.Modal.Screen.H, depth);
    for (size_t i = 0; i < rects.size(); ++i) {
        const auto r = rects[i];
        // Card i shows entry i of the rules' core set, so that set needs at least as many entries
        // as there are rectangles.
        const data::TowerID& id = rules.CoreSet[i];
        const data::TowerDef* d = data::GetTower(id);
        // A card is highlighted only while no placed tower is selected, so the yellow outline
        // marks either a type to build or a tower on the grid, not both.
        const bool selected = id == f.SelectedDef && f.SelectedTower == 0;
        shapes::DrawRect(s, selected ? RGBA{8, 38, 48, 245} : RGBA{5, 12, 22, 235}, r.X, r.Y, r.W, r.H);
        const RGBA outline = selected ? RGBA{255, 255, 0, 255} : vp::localAccent;
        shapes::DrawRectOutline(s, outline, r.X, r.Y, r.W, r.H, selected ? 2 : 1);
        const double p = std::max(3.0, 0.05 * r.W);
        ui::DrawUITextSized(s, Sprintf("%d", i + 1), int(r.X + p), int(r.Y + 4 * depth), readable(10), outline);
        // A tower type without a definition still gets a card, under its raw ID and at cost 0.
        fitted(s, upper(d ? std::string_view(d->Name) : std::string_view(id)), r.X + p, r.Y + 0.36 * r.H, r.W - 2 * p,
               readable(10), 6, vp::statusText);
        const int64_t cost = d ? d->Cost : 0;
        ui::DrawUITextSized(s, Sprintf("$%d", cost), int(r.X + p), int(r.Y + r.H - 16 * depth), readable(9),
                            local.Foundation.Resources.Currency < cost ? vp::critical : RGBA{0, 255, 100, 255});
    }
    drawTowerControls(s, f, local);
    // The general hint stays in place if the selected ID no longer matches a tower; the second
    // text replaces it only after a successful lookup.
    std::string hint = "CLICK A TOWER TO SELECT // CLICK OPEN GRID TO DEPLOY // PIP DEFAULT // " + f.PIPHint;
    if (f.SelectedTower != 0)
        if (const VersusTowerState* t = versusTowerByID(local, f.SelectedTower))
            hint = Sprintf("TOWER %d // LEVEL %d // %s / %s // U UPGRADE // S SELL // Y TARGET // M FILTER // Z UNDO",
                           t->ID, t->Level, data::Name(data::TargetMode(t->TargetingMode)),
                           versusTargetFilterName(t->TargetingFilter));
    // The hint hangs from the top of the first control, so it asks for the same rectangles with
    // the same growth values as drawTowerControls. Different arguments would pull the two apart.
    const double y0 = versusTowerControlRects(f.Modal.Screen.W, f.Modal.Screen.H, versusScaleGrowth(f.Metrics), depth)[0].Y;
    const double size = ui::FitUIFontSize(hint, f.Modal.Screen.W - 28, readable(11), 7);
    const double y = y0 - 18 * depth;
    // The line stands over the field: a ground of its own keeps the field's
    // edge and routes out of its letters.
    const double foot = std::min(y + ui::TextHeight(size) + 1, y0 - 1);
    // The ground starts 4 pixels left of the text and ends 4 past its measured width. Its foot is
    // capped one pixel above the controls, since they are drawn earlier and would otherwise be
    // covered.
    shapes::DrawRect(s, {5, 12, 22, 235}, 10, y - 2, ui::MeasureText(hint, size).first + 8, foot - (y - 2));
    ui::DrawUITextSized(s, hint, 14, int(y), size, vp::statusText);
}

// Shows at most one message, by rank: the leave prompt, the match result, an error, a freeze, then
// the jitter line. The leave prompt comes first so that it can be answered in any of the other
// states. The jitter line is plain text without a panel or button, so it returns an empty
// rectangle.
ArenaViewportRect drawNetworkStatus(drovik::Image* s, const versusRuntimeScreenFrame& f) {
    if (f.Modal.LeaveConfirm)
        return drawVersusModal(s, "LEAVE MIRROR WARDE?",
                               "The match will continue while this prompt is open. Enter confirms; Escape cancels.",
                               true, f.Modal);
    if (f.Terminal) {
        const versusVerdict v = versusTerminalText(f.Result, f.LocalSeat, f.EndReason);
        return drawVersusModal(s, v.Title, v.Body, true, f.Modal);
    }
    if (f.Err) return drawVersusModal(s, "LOCKSTEP HALTED", *f.Err, true, f.Modal);
    // An absent freeze state counts as frozen with reason 6, so the screen doesn't present the
    // match as running before a state is known.
    const VersusFreezeState freeze = f.Freeze.value_or(VersusFreezeState{true, 6});
    if (f.RecoveryPending || freeze.Frozen) {
        std::string body(versusFreezeReasonText(freeze.Reason));
        // A negative value means no disconnection is being timed. Otherwise the countdown replaces
        // the reason text, rounded up and held at zero: with 30 seconds of grace and 12.4 gone,
        // 17.6 shows as 18.
        if (f.DisconnectedSeconds >= 0) {
            const double left = std::max(0.0, double(DefaultVersusRules().DisconnectGraceSeconds) - f.DisconnectedSeconds);
            body = Sprintf("RECONNECTING // %ds REMAINING", int64_t(std::ceil(left)));
        }
        return drawVersusModal(s, "SIMULATION FROZEN", body, false, f.Modal);
    }
    if (f.WaitingForInputTick != 0)
        fitted(s, Sprintf("NETWORK JITTER // WAITING FOR COMMITTED INPUT AT TICK %d", f.WaitingForInputTick), 14, 72,
               f.Modal.Screen.W - 28, 12, 8, {255, 255, 0, 255});
    return {};
}

}  // namespace

std::string_view versusTargetFilterName(int8_t filter) {
    switch (filter) {
        case 1: return "GROUND+";
        case 2: return "AIR+";
        case 3: return "AIR ONLY";
        default: return "ALL";
    }
}

std::string_view versusFreezeReasonText(VersusFreezeReason r) {
    switch (r) {
        case 1: return "PEER DISCONNECTED";
        case 2: return "HOST CONNECTION LOST";
        case 3: return "WAITING FOR TICK ACKNOWLEDGEMENT";
        case 4: return "STATE DIGEST MISMATCH // REPAIRING";
        case 5: return "INSTALLING ATOMIC MATCH SNAPSHOT";
        case 6: return "PROTOCOL CONTRACT REJECTED";
        default: return "WAITING FOR PEER";
    }
}

// The pointer refers into the view's own list, so it's valid only while that view lives and its
// towers aren't changed. It's null when the ID isn't found.
const VersusTowerState* versusTowerByID(const VersusArenaView& v, uint32_t id) {
    for (const auto& t : v.Towers)
        if (t.ID == id) return &t;
    return nullptr;
}

// Upgrade, at index 0, needs a selected tower below level 3, a cost that isn't negative and enough
// currency; indexes 1 to 3 need just the selection. Index 4 doesn't depend on the selection at
// all, but on the tower placed last.
versusTowerControlState versusTowerControls(const VersusEngine* engine, uint8_t localSeat, uint32_t selected,
                                            const VersusArenaView& local) {
    versusTowerControlState st;
    if (const VersusTowerState* t = selected ? versusTowerByID(local, selected) : nullptr) {
        st.Enabled[1] = st.Enabled[2] = st.Enabled[3] = true;
        st.Labels[3] = "FILTER " + std::string(versusTargetFilterName(t->TargetingFilter));
        const data::TowerDef* d = data::GetTower(t->DefID);
        // The level doubles as the index of the next upgrade's cost, so this limit also bounds the
        // array access.
        if (d && t->Level < 3) {
            const int64_t cost = d->UpgradeCost[t->Level];
            st.Labels[0] = Sprintf("UPGRADE $%d", cost);
            st.Enabled[0] = cost >= 0 && local.Foundation.Resources.Currency >= cost;
        }
    }
    const VersusSimulation* sim = engine && localSeat < 2 ? engine->Simulation(localSeat) : nullptr;
    if (sim && sim->LastPlacedTower != 0)
        if (const VersusTowerState* t = versusTowerByID(local, sim->LastPlacedTower))
            st.Enabled[4] = local.Foundation.Tick >= t->PlacedTick && local.Foundation.Tick - t->PlacedTick <= 300;
    return st;
}

// Results are one above the winning seat, so 1 is a win for seat 0 and 2 for seat 1, while 3 is a
// draw. Any other value reads as defeat. End reason 3 changes only the explanation and keeps the
// verdict; reason 4 replaces both, even after a win.
versusVerdict versusTerminalText(uint8_t result, uint8_t localSeat, uint8_t endReason) {
    versusVerdict v;
    if (result == localSeat + 1)
        v = {"VICTORY", "The opposing core zizidued first."};
    else if (result == 3)
        v = {"DRAW", "Both grids resolved on the same committed tick."};
    else
        v = {"DEFEAT", "Your core zizidued first."};
    if (endReason == 3) v.Body = "The disconnected seat exceeded the 30-second recovery window.";
    if (endReason == 4) v = {"MATCH ENDED", "The listen host ended the session."};
    return v;
}

// Works out the layout from the view's mode and metrics, draws with it and returns it, so that the
// caller can place overlays on the same geometry instead of computing it again.
maybe<VersusPresentationLayout> drawVersusPresentation(drovik::Image* screen, ArenaID local,
                                                        const versusArenaViews& views, const versusViewState& view,
                                                        const versusPresentationMetrics& metrics,
                                                        const versusScreenFrame& frame) {
    if (!screen) return {};
    auto l = NewVersusPresentationLayoutWithMetrics(view.presentationMetrics(metrics), view.mode(), local);
    if (!l.Ok) return {};
    DrawVersusPresentation(screen, views, l.Value, frame);
    return l;
}

void drawVersusBlankScreen(drovik::Image* s, std::string_view title, std::string_view detail,
                           const versusScreenFrame& frame) {
    if (!s) return;
    shapes::DrawRect(s, vp::backdrop, 0, 0, frame.W, frame.H);
    ui::DrawUITextSized(s, title, 36, 42, 24, vp::localAccent);
    ui::DrawUITextSized(s, detail, 36, 80, 13, vp::statusText);
}

// When a Phone callback is set, it takes over the whole prompt: nothing is painted here and the
// empty result means there is no button rectangle to use. The result is also empty when the panel
// has no leave button.
ArenaViewportRect drawVersusModal(drovik::Image* s, std::string_view title, std::string_view body, bool showLeave,
                                  const versusModalFrame& f) {
    if (!s) return {};
    if (f.Phone) {
        f.Phone(title, body, showLeave);
        return {};
    }
    const double W = f.Screen.W, H = f.Screen.H;
    // The panes' queued labels are dimmed with the panes.
    ui::FlushReadableLayer(s);
    shapes::DrawRect(s, {0, 0, 0, 150}, 0, 0, W, H);
    // The panel and its button grow with their lines: by the UI scale, or
    // further where a small window's floor grows them more.
    const double u = std::clamp(ui::EffectiveTextSize(readable(10)) / 10, 1.0, 2.25);
    const double w = std::min(640.0 * u, W - 32), h = (showLeave ? 170 : 125) * u;
    const double x = (W - w) / 2, y = (H - h) / 2;
    shapes::DrawRect(s, {5, 12, 24, 248}, x, y, w, h);
    shapes::DrawRectOutline(s, vp::localAccent, x, y, w, h, 2);
    fitted(s, title, x + 20, y + 22 * u, w - 40, readable(24), 12, vp::localAccent);
    fitted(s, upper(body), x + 20, y + 68 * u, w - 40, readable(12), 7, vp::statusText);
    if (!showLeave) return {};
    const double bw = std::min(240.0 * u, w - 40), bh = 38 * u;
    // The button is centred in the panel and stands 16 * u above its lower edge. This same
    // rectangle goes back to the caller.
    const ArenaViewportRect b{x + (w - bw) / 2, y + h - bh - 16 * u, bw, bh};
    shapes::DrawRect(s, {8, 32, 45, 255}, b.X, b.Y, b.W, b.H);
    shapes::DrawRectOutline(s, vp::localAccent, b.X, b.Y, b.W, b.H, 1);
    fitted(s, f.LeaveConfirm ? "CONFIRM LEAVE  [ENTER]" : "LEAVE MATCH  [ESC]", b.X + 12, b.Y + 11 * u, bw - 20,
           readable(12), 8, vp::statusText);
    return b;
}

ArenaViewportRect drawVersusScene(drovik::Image* s, const versusRuntimeScreenFrame& f) {
    if (!s) return {};
    const versusScreenFrame& sf = f.Modal.Screen;
    if (!f.HasRuntime) {
        drawVersusBlankScreen(s, "MIRROR WARDE", "RUNTIME UNAVAILABLE", sf);
        return {};
    }
    // Before an engine exists there are no views to draw, so the reason appears both on the blank
    // screen and as the prompt's title, and the leave button is still offered.
    if (!f.Engine) {
        const std::string detail =
            f.Err ? "SESSION REJECTED // " + *f.Err : std::string("WAITING FOR HOST MANIFEST");
        drawVersusBlankScreen(s, "MIRROR WARDE // LOCKSTEP", detail, sf);
        return drawVersusModal(s, detail, "The simulation remains frozen.", true, f.Modal);
    }
    const versusArenaViews views = f.Engine->Views();
    const auto l = drawVersusPresentation(s, f.LocalSeat, views, f.View, f.Metrics, sf);
    if (!l.Ok) {
        drawVersusBlankScreen(s, "MIRROR WARDE", "DISPLAY LAYOUT UNAVAILABLE", sf);
        return {};
    }
    // The views are a local of this function, so pointers to towers found in them stay good
    // through the drawing calls below. A seat outside 0 and 1 falls back to the first view.
    const VersusArenaView& local = views[f.LocalSeat < 2 ? f.LocalSeat : 0];
    drawSelection(s, l.Value, local, f.SelectedTower);
    // The roster needs the match's rules and is skipped without a match. The network status still
    // follows, last, so that its panel dims and covers everything drawn before it.
    if (const VersusMatch* m = f.Engine->Match()) drawRoster(s, f, m->Config().Rules, local);
    return drawNetworkStatus(s, f);
}

}  // namespace hw::versus::present
