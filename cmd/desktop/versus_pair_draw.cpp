/*
 * Composes the screen of a two-player match: it draws the local and the opponent's arena, either
 * straight onto the screen or into offscreen surfaces that are then scaled into panes, and adds
 * frames, labels and buttons. The layout's mode picks the path in versusPairDrawer::draw, and the
 * director's panel goes on last. The pointer state is read near the start of a draw, before the
 * surfaces that react to it. labelText and hintText are scratch strings reused between calls, so a
 * view into hintText holds only until the next hint is built.
 */
#include "cmd/desktop/versus_pair_draw.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "internal/core/format.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/versus/director_hud.hpp"
#include "internal/scenes/gameplay/versus/pair.hpp"
#include "internal/scenes/gameplay/versus/pointer.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/versus/present/career.hpp"
#include "internal/versus/present/draw/hud_draw.hpp"
#include "internal/versus/present/layout.hpp"

namespace desktop {

namespace {

namespace present = hw::versus::present;
using hw::shapes::RGBA;

constexpr RGBA localFrame{0, 255, 255, 255}, opponentFrame{255, 0, 255, 255}, splitBackground{2, 6, 13, 255};

}  // namespace

// Worked out from the HUD metrics on each call and not kept, so the result follows a change of
// screen.
present::versusPresentationMetrics currentVersusScreenMetrics() {
    return hw::gameplay::versusPresentationMetricsOf(hw::gameplay::hud::currentHUDMetrics());
}

namespace {

// A surface scaled to fit a viewport given in screen units, centred in it.
void drawSurface(drovik::Image* dst, drovik::Image* src, const hw::arena::ArenaViewportRect& vp) {
    if (dst == nullptr || src == nullptr) return;
    const auto [sw, sh] = src->Size();
    // Viewports are in layout units and the target in pixels: a target 2560 wide over a layout
    // 1280 wide gives 2. A layout width of 0 gives 0 instead of a division by zero.
    const double scale = hw::game::Layout().ScreenWidth > 0 ? double(dst->Size().first) / double(hw::game::Layout().ScreenWidth) : 0;
    const auto b = hw::gameplay::newVersusProductionBlit(sw, sh, vp.X, vp.Y, vp.W, vp.H, scale);
    if (!b) return;
    drovik::DrawImageOptions o;
    o.GeoM.Scale(b->scale, b->scale);
    o.GeoM.Translate(b->dx, b->dy);
    o.DisableMipmaps = true;
    dst->DrawImage(src, &o);
}

constexpr RGBA white{255, 255, 255, 255}, labelFace{10, 15, 25, 242}, frameFace{5, 10, 20, 248};

// The labels', the card's and the buttons' lines grow with the UI scale from
// what they read at 100 %, as their boxes do.
double readable(double size) { return hw::ui::ReadableBaseSize(size); }

// The two surface presets of the composition: chrome for labels, the card
// and buttons, the frame around a viewport.
hw::ui::SurfaceRect chrome(drovik::Image* dst, const hw::arena::ArenaViewportRect& r, RGBA accent, RGBA face,
                           const hw::gameplay::versusPointerState& pointer) {
    // The returned rectangle is the one callers place their text in. The state comes from the
    // shared pointer and r, so labels and buttons react to the pointer without code of their own.
    hw::ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = face, st.Elevation = hw::ui::SurfaceRaised, st.AccentSide = hw::ui::AccentBottom;
    st.Depth = 4;
    st.State = hw::gameplay::versusSurfaceState(pointer, r);
    return hw::ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
}

// Reaches 4 units beyond the viewport on each side: a viewport at (100, 50) of 400 by 300 gets a
// frame at (96, 46) of 408 by 308. It has to be drawn before the arena's picture, which then
// covers its middle. The state is fixed to idle, so a frame does not react to the pointer.
void drawFrame(drovik::Image* dst, RGBA c, const present::VersusArenaPane& pane) {
    if (dst == nullptr || !pane.Visible || !pane.Viewport.valid()) return;
    const auto& v = pane.Viewport;
    hw::ui::SurfaceStyle st;
    st.Accent = c, st.Fill = frameFace, st.Elevation = hw::ui::SurfaceFloating, st.AccentSide = hw::ui::AccentRight;
    st.Depth = 4, st.Fixed = true, st.State = hw::ui::StateIdle;
    hw::ui::DrawSurface(dst, v.X - 4, v.Y - 4, v.W + 8, v.H + 8, st);
}

// The local pane's frame takes the career frame's colour.
RGBA localFrameColour(const hw::gameplay::Scene& root) {
    // Without a career presentation, or with a frame name not listed here, the pane keeps the
    // default cyan.
    if (const auto* c = hw::gameplay::versusCareerPresentationOf(root)) {
        if (c->frame == "RESONANT") return {255, 150, 0, 255};
        if (c->frame == "SUDDEN DEATH") return {255, 50, 50, 255};
        if (c->frame == "MIRROR MASTER") return {255, 255, 0, 255};
    }
    return localFrame;
}

bool phoneClass() { return hw::game::Layout().screenClass == hw::game::ScreenClassPhone; }

// The label of an action's binding: the pad's button while its cursor
// drives, else the keys, else the fallback.
std::string_view bindingLabel(const hw::gameplay::Scene& s, std::string_view action, std::string_view fallback) {
    // The cast of a null view gives null too, so one test covers both a missing input and one that
    // knows no button names, and in can be followed below it. An empty pad label is not an answer:
    // the search goes on to the key and then to the fallback.
    hw::gameplay::InputView* in = s.Input();
    auto* names = dynamic_cast<hw::gameplay::padButtonNames*>(in);
    if (names == nullptr) return fallback;
    if (in->VirtualCursorActive())
        if (const auto b = names->PadButtonLabel(action); !b.empty()) return b;
    if (const auto k = names->ActionKeyLabel(action); !k.empty()) return k;
    return fallback;
}

// The surface's root only grows; its view follows the screen.
drovik::Image* fitSurface(hw::rendertarget::Buffer& b, drovik::Image* view, int w, int h) {
    // A view of the right size is kept as it is; a null one, or one left from another screen size,
    // is replaced by what Resize returns.
    if (view != nullptr && view->Size() == std::pair{w, h}) {
        b.Reserve(w, h);
        return view;
    }
    return b.Resize(w, h);
}

// The view is taken by reference so that a replaced one is stored in the drawer's member. It is
// cleared because the surface lives on between frames, and last frame's picture would show
// wherever the new one leaves a gap.
drovik::Image* ensureSurface(hw::rendertarget::Buffer& b, drovik::Image*& view, drovik::Image* like) {
    const auto [w, h] = like->Size();
    view = fitSurface(b, view, w, h);
    view->Clear();
    return view;
}

}  // namespace

// Sizes both surfaces ahead of the first draw, so that a later draw at the same size finds its
// views ready. A size of zero or less changes nothing, and the pixels are not cleared here.
void versusPairDrawer::ensureSurfaces(int w, int h) {
    if (w <= 0 || h <= 0) return;
    opponentView = fitSurface(opponentSurface, opponentView, w, h);
    localView = fitSurface(localSurface, localView, w, h);
}

// Counts 4 bytes a pixel over the capacity, not the view in use, since a root that has grown keeps
// its memory. Two surfaces of 1920 by 1080 come to 16,588,800 bytes. The casts make the product 64
// bits wide before it can overflow an int.
uint64_t versusPairDrawer::surfaceBytes() const {
    uint64_t n = 0;
    for (const auto* b : {&opponentSurface, &localSurface}) {
        const auto [w, h] = b->Capacity();
        n += 4 * uint64_t(w) * uint64_t(h);
    }
    return n;
}

// Maps the real cursor into the local arena's coordinates, so the local scene's widgets can be
// hovered while the arena is drawn scaled into a pane. The last answer is reused while the raw
// position is unchanged; the object lives for a single draw, so an old layout's mapping is not
// carried into the next.
std::pair<double, double> versusMappedUIPointer::LiveCursorPosition() const {
    const auto c = inner.LiveCursorPosition();
    if (mappedOnce && c == lastIn) return lastOut;
    // The mapping works without the UI scale, so it is divided out and put back: at scale 2 a
    // cursor at (300, 200) is mapped as (150, 100), and a result of (40, 30) is returned as (80,
    // 60). A scale of 0 is taken as 1.
    const double l = hw::ui::LayoutScale() != 0 ? hw::ui::LayoutScale() : 1;
    const auto [mx, my] = hw::gameplay::mapLocalPointerPosRef(root, c.first / l, c.second / l);
    mappedOnce = true, lastIn = c, lastOut = {mx * l, my * l};
    return lastOut;
}

void versusPairDrawer::drawLocalMapped(drovik::Image* dst, hw::gameplay::Scene& root,
                                       const std::function<void(drovik::Image*)>& drawLocal) {
    // With no pointer installed there is nothing to map, and the scene is drawn as it is.
    const hw::ui::Pointer* installed = hw::ui::InstalledPointer();
    if (installed == nullptr) {
        drawLocal(dst);
        return;
    }
    const versusMappedUIPointer mapped(root, *installed);
    hw::ui::SetPointer(&mapped);
    // Declared after mapped and so destroyed before it: the earlier pointer is back in place
    // before mapped goes, even if drawLocal throws. Otherwise the UI would keep the address of a
    // dead local.
    struct restore {
        const hw::ui::Pointer* p;
        ~restore() { hw::ui::SetPointer(p); }
    } put{installed};
    drawLocal(dst);
}

void versusPairDrawer::drawOpponent(drovik::Image* dst, hw::gameplay::Scene& opponent) {
    // Preparation is tied to the scene's address and runs again only when a different scene object
    // is drawn.
    if (prepared != &opponent) {
        renderer.prepareEncounter(opponent.world());
        prepared = &opponent;
    }
    // Starts from defaults each frame, so a field not set below cannot carry a value over from the
    // last one.
    frameIn = {};
    frameIn.cursorX = frameIn.cursorY = -1e6;  // the local pointer never hovers the opponent
    frameIn.state = opponent.State();
    if (frameClock != nullptr) frameIn.now = frameClock();
    frameIn.waveActive = opponent.waveDirector().waveMgr.isActive;
    frameIn.coreBarsRevealed = opponent.world().coreHealthBarsRevealed;  // hidden until its core is first hit
    frameIn.multiplayer = true;
    frameIn.waveformPalette = hw::gameplay::versusWaveformPaletteOf(opponent);
    frameIn.waveformAudio = waveformAudio;
    // The setting is shared by the whole UI. What it was before is put back, not simply false, so
    // a caller that had already suppressed hovering keeps it so.
    const bool was = hw::ui::SetHoverInteractionsSuppressed(true);
    renderer.drawProductionFrame(dst, opponent.world(), opponent.presentation(), frameIn);
    hw::ui::SetHoverInteractionsSuppressed(was);
}

// The result says whether the match's drawing was taken care of here. False means there is no
// opponent and nothing was drawn, so the local scene is left to the caller; a null screen still
// gives true.
bool versusPairDrawer::draw(drovik::Image* screen, hw::gameplay::Scene& root,
                            const std::function<void(drovik::Image*)>& drawLocal) {
    hw::gameplay::Scene* opponent = root.VersusOpponent();
    if (opponent == nullptr) return false;
    if (screen == nullptr) return true;
    hw::gameplay::versusRoom room(root);
    const hw::gameplay::sceneVersus& v = room.status();
    pointer = hw::gameplay::versusPresentationPointerState(root.Input());
    // In this case the local arena is drawn straight to the screen with the pointer unmapped, and
    // the opponent is not drawn at all.
    if (hw::gameplay::versusProductionDirectLocalPresentation(room)) {
        drawLocal(screen);
        drawVersusDirectorHUD(screen, root);
        return true;
    }
    // The layout the last update built and mapped the pointer through.
    if (!v.session()->layoutOK) hw::gameplay::updateVersusProductionLayout(room);
    const present::VersusPresentationLayout l = v.session()->layout;  // empty when it failed: nothing shows but the fill
    switch (l.Mode) {
        // The opponent alone, at full size, so no offscreen surface is needed.
        case 1:
            drawOpponent(screen, *opponent);
            drawPaneLabel(screen, l, l.Opponent, *opponent, "OPPONENT // READ ONLY", returnHint(root));
            break;
        case 0:
        case 2:
            // The opponent is rendered offscreen first, because its picture has to be scaled into
            // a pane in both branches below.
            drawOpponent(ensureSurface(opponentSurface, opponentView, screen), *opponent);
            // The local arena fills the screen here and needs no surface; the opponent's pane is
            // laid over it. The hide button comes after the label, whose text leaves room for it.
            if (l.PictureInPicture) {
                drawLocalMapped(screen, root, drawLocal);
                drawFrame(screen, opponentFrame, l.Opponent);
                drawSurface(screen, opponentView, l.Opponent.Viewport);
                drawPaneLabel(screen, l, l.Opponent, *opponent, "OPPONENT // LIVE", pipHint(root));
                drawHideControl(screen, l);
            } else {
                drawLocalMapped(ensureSurface(localSurface, localView, screen), root, drawLocal);
                const auto& lay = hw::game::Layout();
                // Covers the whole screen, so it has to come before the frames, pictures and
                // labels that sit on top of it.
                hw::shapes::DrawRect(screen, splitBackground, 0, 0, double(lay.ScreenWidth), double(lay.ScreenHeight));
                drawFrame(screen, localFrameColour(root), l.Local);
                drawFrame(screen, opponentFrame, l.Opponent);
                drawSurface(screen, localView, l.Local.Viewport);
                drawSurface(screen, opponentView, l.Opponent.Viewport);
                drawPaneLabel(screen, l, l.Local, root, "YOUR ARENA", splitHint(root));
                drawPaneLabel(screen, l, l.Opponent, *opponent, "OPPONENT // READ ONLY", {});
            }
            break;
        case 3:
            drawLocalMapped(screen, root, drawLocal);
            drawStatusCard(screen, l, *opponent);
            break;
        // A mode not listed above still shows the local arena.
        default: drawLocalMapped(screen, root, drawLocal); break;
    }
    drawVersusDirectorHUD(screen, root);
    return true;
}

void versusPairDrawer::drawPaneLabel(drovik::Image* dst, const present::VersusPresentationLayout& l,
                                     const present::VersusArenaPane& pane, const hw::gameplay::Scene& shown,
                                     std::string_view title, std::string_view hint) {
    if (dst == nullptr || !pane.Visible || !pane.Label.valid()) return;
    const RGBA accent = shown.view().versus().arenaID() == 1 ? opponentFrame : localFrame;
    const auto in = chrome(dst, pane.Label, accent, labelFace, pointer);
    // Keeps 8 units free on either side of the text; a label narrower than 16 gives 0, not a
    // negative width.
    double tw = std::max(0.0, in.W - 16);
    const auto hide = present::versusPIPHideButtonRect(l);
    // Compares addresses, so the caller has to pass l.Opponent itself and not a copy. With the
    // hide button at 500 and the inner box at 300 the width becomes 188: the text runs from 308 to
    // 496 and stops 4 units short of the button.
    if (l.PictureInPicture && pane.Arena == l.Opponent.Arena && &pane == &l.Opponent && hide.valid())
        tw = std::max(0.0, hide.X - in.X - 12);
    const auto& w = shown.world();
    labelText.clear();
    hw::gameplay::appendVersusPaneLabelText(labelText, title, w.lives, shown.waveDirector().waveMgr.WaveNumber,
                                            w.currency);
    // With a hint the box holds two lines: at a height of 40 the title gets 20 units from 3 down
    // and the hint 18 units from 19.2 down. Without one the title has the full height and may be
    // larger.
    if (!hint.empty()) {
        hw::ui::DrawUITextInBoxSized(dst, labelText, accent, in.X + 8, in.Y + 3, tw, 0.5 * in.H,
                                     hw::ui::FitUIFontSize(labelText, tw, readable(11), 7));
        hw::ui::DrawUITextInBoxSized(dst, hint, white, in.X + 8, in.Y + 0.48 * in.H, tw, 0.45 * in.H,
                                     hw::ui::FitUIFontSize(hint, tw, readable(9), 6));
    } else {
        hw::ui::DrawUITextInBoxSized(dst, labelText, accent, in.X + 8, in.Y, tw, in.H,
                                     hw::ui::FitUIFontSize(labelText, tw, readable(12), 7));
    }
}

void versusPairDrawer::drawHideControl(drovik::Image* dst, const present::VersusPresentationLayout& l) {
    const auto r = present::versusPIPHideButtonRect(l);
    if (dst == nullptr || !r.valid()) return;
    const auto in = chrome(dst, r, opponentFrame, {}, pointer);
    hw::ui::DrawUITextInBoxSized(dst, "HIDE", white, in.X + 3, in.Y, std::max(0.0, in.W - 6), in.H,
                                 hw::ui::FitUIFontSize("HIDE", std::max(0.0, in.W - 8), readable(9), 6));
}

void versusPairDrawer::drawStatusCard(drovik::Image* dst, const present::VersusPresentationLayout& l,
                                      const hw::gameplay::Scene& opponent) {
    const auto& c = l.OpponentStatusCard;
    if (dst == nullptr || !c.valid()) return;
    chrome(dst, c, opponentFrame, labelFace, pointer);
    const auto b = present::versusOpponentViewButtonRect(l);
    double tw = c.W - 16;
    // The text starts at c.X + 8 and has to stop 8 units before the button: a card at 100 with its
    // button at 260 gives a width of 144, from 108 to 252. Without a button the full card width
    // less 16 is used.
    if (b.valid()) {
        const auto in = chrome(dst, b, opponentFrame, {}, pointer);
        hw::ui::DrawUITextInBoxSized(dst, "SHOW", white, in.X, in.Y, in.W, in.H,
                                     hw::ui::FitUIFontSize("SHOW", std::max(0.0, in.W - 8), readable(10), 7));
        tw = b.X - c.X - 16;
    }
    const auto& w = opponent.world();
    labelText.clear();
    hw::gameplay::appendVersusStatusCardText(labelText, w.lives, opponent.waveDirector().waveMgr.WaveNumber,
                                             phoneClass(), bindingLabel(opponent, "toggle_opponent_pip", "H"));
    // Truncated to whole units, so a card at 100.6 puts its text at 108, not 108.6.
    hw::ui::drawUITextTwinned(dst, labelText, opponentFrame, std::trunc(c.X + 8), std::trunc(c.Y + 0.35 * c.H),
                              hw::ui::FitUIFontSize(labelText, std::max(0.0, tw), readable(11), 7));
}

// On a phone the hint names touches and is a literal. Otherwise it is built in hintText; if no
// labels are found the fallbacks give "DRAG / TAP: SPLIT // V: FOCUS // H: HIDE". Use the view
// before another hint is asked for, which overwrites it.
std::string_view versusPairDrawer::pipHint(const hw::gameplay::Scene& root) {
    if (phoneClass()) return "DRAG / TAP: SPLIT // HOLD IMAGE: FOCUS";
    hintText = "DRAG / TAP: SPLIT // ";
    hintText += bindingLabel(root, "opponent_peek", "V");
    hintText += ": FOCUS // ";
    hintText += bindingLabel(root, "toggle_opponent_pip", "H");
    hintText += ": HIDE";
    return hintText;
}

std::string_view versusPairDrawer::splitHint(const hw::gameplay::Scene& root) {
    if (phoneClass()) return "TAP OPPONENT HEADER: PIP";
    hintText = bindingLabel(root, "toggle_split_view", "B");
    hintText += ": PIP";
    return hintText;
}

std::string_view versusPairDrawer::returnHint(const hw::gameplay::Scene& root) {
    hintText = hw::gameplay::versusOpponentReturnHint(root, bindingLabel(root, "opponent_peek", "V"));
    return hintText;
}

// Works for a null screen or a scene without director data by drawing nothing. The snapshot, rush
// and fermata data are moved out of d, so read them from f afterwards.
void drawVersusDirectorHUD(drovik::Image* screen, hw::gameplay::Scene& root) {
    if (screen == nullptr) return;
    hw::gameplay::versusDirectorHUDView d = hw::gameplay::versusDirectorHUDData(root);
    if (!d.ok) return;
    present::versusDirectorHUDFrame f;
    f.Layout = d.layout;
    f.Snapshot = std::move(d.snapshot);
    f.Seat = d.seat;
    f.Now = d.now;
    f.Rush = std::move(d.rush);
    f.Fermata = std::move(d.fermata);
    if (const auto* c = hw::gameplay::versusCareerPresentationOf(root)) f.Career = *c;
    // The fallback is empty here: an action without a binding gets no label, where the hints above
    // would name a default key.
    f.RushBinding = bindingLabel(root, "versus_rush", {});
    f.FermataBinding = bindingLabel(root, "versus_fermata", {});
    f.Phone = phoneClass();
    // The pad's cursor while it drives, else the mouse, unmapped: the panel lies over the whole screen.
    if (hw::gameplay::InputView* in = root.Input()) {
        f.GamepadCursor = in->VirtualCursorActive();
        std::tie(f.HoverX, f.HoverY) = in->PointerPosition();
        // A mouse press counts at any time, the pad's confirm only while the pad's cursor is
        // active; otherwise confirm would click whatever lies under the mouse.
        f.Pressed = in->MouseJustPressed() || (f.GamepadCursor && in->GamepadActionPressed("confirm"));
    }
    f.Time = root.world().time;
    // The text queued beneath goes down first, so the panel covers it.
    const auto& p = f.Layout.Panel;
    // The region is wider than the panel, by 5 units to the left and above and 10 to the right and
    // below: a panel from 200 to 500 flushes 195 to 510.
    hw::ui::FlushReadableRegion(screen, p.X - 5, p.Y - 5, p.W + 15, p.H + 15);
    present::drawVersusDirectorHUD(screen, f);
}

}  // namespace desktop
