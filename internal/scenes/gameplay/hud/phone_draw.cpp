/*
 * Draws the phone layout's HUD anew on each call: the top band, the tower rail, the action bar,
 * the upgrade panel, and the boss bar, alert and tooltips over the field. Game state is read
 * through the const scene view and rectangles come from shared layout functions, so the drawer
 * itself changes little more than its text builder and its FPS average. That one builder serves
 * the formatted strings in turn: begin, append, finish, then use the result before the next string
 * starts. Text may be queued behind shapes, so a surface that has to cover earlier text flushes
 * its region first.
 */
#include "internal/scenes/gameplay/hud/phone_draw.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/hud/boss_bar.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/hud/tower_panel.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/phone_sheet_draw.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/input/phone_upgrade.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
// Common face of the rail, the UNDO button and the tooltips, slightly see-through. The scroll
// fades reuse the colour with their own alpha.
constexpr RGBA panelFace{10, 15, 25, 230};

// Cuts toward zero, so 10.9 becomes 10 and -0.5 becomes 0. Text positions go through here to land
// on whole units.
int truncInt(double v) { return int(std::trunc(v)); }
// Replaces the colour's alpha rather than multiplying it. The clamp has to come before the cast,
// since converting a double outside 0 to 255 to a byte is undefined.
RGBA alpha(RGBA c, double a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0.0, 255.0))}; }
// Toward white by t (white from 1 on), each channel truncated.
RGBA towardWhite(RGBA c, double t) {
    // Callers divide a running timer by its length, so the clamp catches values outside 0 to 1. At
    // t = 0.5 a channel of 50 becomes 50 + 102.5, cut to 152.
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [t](uint8_t v) { return uint8_t(double(v) + (255 - double(v)) * t); };
    return {ch(c.R), ch(c.G), ch(c.B), c.A};
}

// One status zone of the band, inset by 3 on each side so that neighbours keep a gap of 6. A zone
// of almost no size is skipped, and one narrower than 6 gets width 0 instead of a negative one.
void drawZone(drovik::Image* dst, RGBA accent, uint8_t state, bool grouped, double x, double y, double w, double h) {
    if (w <= 1 || h <= 1) return;
    (void)drawTopHUDMaterial(dst, accent, state, false, grouped, false, x + 3, y + 3, std::max(0.0, w - 6),
                             std::max(0.0, h - 6));
}

// A labelled control; the label centred in the inner rectangle.
void drawControl(drovik::Image* dst, std::string_view label, RGBA c, uint8_t state, bool grouped,
                 const phoneControlRect& r, double size, double time) {
    // The label is centred in the rectangle the surface hands back, not in r, so it stays with the
    // face as drawn.
    const ui::SurfaceRect in = drawHUDControlSurface(dst, c, state, grouped, r.X, r.Y, r.W, r.H, time);
    ui::DrawUITextCenteredSized(dst, label, truncInt(in.X + in.W / 2), truncInt(in.Y + in.H / 2), c, size);
}

// A fan button's ability icon: square to min(inner w, inner h) - 16, centred,
// dimmed on every channel while the ability cools down.
void drawFanIcon(drovik::Image* dst, drovik::Image* icon, const ui::SurfaceRect& inner, bool cooling) {
    auto [w, h] = icon->Size();
    // An icon without size has nothing to show and would divide by zero in the scale below.
    if (w <= 0 || h <= 0) return;
    // The scale comes from the width alone. An inner area of 60 by 50 leaves 50 - 16 = 34, so an
    // icon 68 wide is drawn at half size; an area under 16 gives scale 0.
    const double k = std::max(0.0, std::min(inner.W, inner.H) - 16) / double(w);
    drovik::DrawImageOptions op;
    op.GeoM.Scale(k, k);
    op.GeoM.Translate(inner.X + (inner.W - double(w) * k) / 2, inner.Y + (inner.H - double(h) * k) / 2);
    // Applied after the placement so that it scales position and size together, turning layout
    // units into image pixels.
    const double ls = shapes::LayoutScale();
    op.GeoM.Scale(ls, ls);
    // The fourth factor is alpha, so a cooling icon also lets more of the button's face through.
    if (cooling) op.ColorScale.Set(0.4f, 0.4f, 0.4f, 0.4f);
    op.Filter = drovik::FilterLinear;
    ui::DrawReadableImage(dst, icon, &op);
}

// A bar button keeps its accent when disabled; only its label greys.
void drawBarButton(drovik::Image* dst, std::string_view label, RGBA c, bool enabled, uint8_t state, bool grouped,
                   const phoneControlRect& r, double time) {
    const ui::SurfaceRect in = drawHUDControlSurface(dst, c, state, grouped, r.X, r.Y, r.W, r.H, time);
    ui::DrawUITextCenteredSized(dst, label, truncInt(in.X + in.W / 2), truncInt(in.Y + in.H / 2),
                                enabled ? c : grey, 11);
}

// The selected card's icon: a quick eased turn every 3 s on a slow drift.
double drawerIconTurn(double since) {
    // k counts whole periods of 3 s and r is the time within the current one. The term per period
    // equals what the other two reach at r = 3 (0.15 * 3 = 0.45 and the eased turn at its end), so
    // the angle runs on without a jump when k steps. Changing one constant means changing its
    // partner.
    const double k = std::floor(since / 3), r = since - 3 * k;
    return k * (0.45 + 8.0 / 3 * (1 - std::exp(-9.0))) + 8.0 / 3 * (1 - std::exp(-3 * r)) + 0.15 * r;
}

// "0.5x", "1x", "1.5x", "2x", "2.5x".
std::string_view speedLabel(double speed) {
    constexpr std::string_view labels[] = {"0.5x", "1x", "1.5x", "2x", "2.5x"};
    // Half steps become indexes: 1.5 gives 3 - 1 = 2. The clamp keeps speeds outside the list on
    // the first or last label, so 4 still reads 2.5x.
    const int64_t i = std::clamp<int64_t>(int64_t(std::lround(speed * 2)) - 1, 0, 4);
    return labels[size_t(i)];
}

}  // namespace

// Draws the top band in layers: the shared chassis first, then the status zones, then the
// controls, and UNDO last. Zones and buttons are computed from the same metrics, screen width and
// band height, which keeps them from overlapping.
void phoneHUDDrawer::drawPhoneHUD(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in) {
    const layoutMetrics& m = in.metrics;
    const World& w = s.world();
    const auto& modes = s.modeStates();
    const phoneHUDDetails& d = s.inputView().phone.details;
    const auto& anim = s.presentation().uiAnim;
    const waveManager& wm = s.waveDirector().waveMgr;
    const double t = s.world().time, T = m.insetTop, hud = phoneHUDHeight(m);
    const phoneTowerRailLayout rail = currentPhoneTowerRailLayout(m);
    // The band starts at the right edge of the tower rail, not at the screen's edge.
    const double L = rail.rail.Right();
    if (in.groupedBars) drawHUDGroupedChassis(dst, cyan, ui::AccentBottom, L, T, m.panelX + m.panelW - L, hud, t);
    if (in.showFPS) drawPhoneFPS(dst, rail.rail.X, T);

    const phoneHUDControls c = phoneHUDControlLayout(m, m.screenW, hud);
    const phoneControlRect autoBtn = phoneHUDAutoButtonBounds(m, m.screenW, hud);
    const phoneHUDZones z = phoneHUDStatusZoneLayout(m, m.screenW, hud);
    const int64_t total = int64_t(s.waveDirector().waves.size());
    const bool wavesRemain = s.hasMoreWavesToSpawn(), canSpawn = s.canSpawnNextWave();
    const RGBA waveColor = w.gameMode == ModeEndless ? cyan : w.gameMode == ModeDaily ? orange : white;
    // Cut to a whole unit once, so that the symbols and figures placed around it share one centre
    // line.
    const double cy = double(truncInt(hud / 2 + T));
    // The three zones need a minimum of room. When the layout refuses them, the other branch shows
    // the wave text alone.
    if (z.laidOut) {
        drawZone(dst, yellow, d.showEconomyDetails ? 4 : 0, in.groupedBars, z.economyX, T, z.economyW, hud);
        // The wave zone lights up when a wave can be called now: some are left, spawning is
        // allowed and none is running. An open preview lights it too.
        const bool callable = wavesRemain && canSpawn && !wm.isActive;
        drawZone(dst, cyan, d.showWavePreview || callable ? 4 : 0, in.groupedBars, z.waveX, T, z.waveW, hud);
        drawZone(dst, red, d.showHealthDetails || anim.livesFlashTimer > 0 ? 4 : 0, in.groupedBars, z.healthX, T,
                 z.healthW, hud);
        // Credits and lives as compact numbers, flashing toward white when they change.
        shapes::DrawGlowShape(dst, shapetype::Diamond, yellow, true, z.economyX + 14, cy - 6, 7,
                              in.photosensitive ? 0 : t, orange);
        // Takes the animated figure from the presentation, not the world's currency, so the number
        // can run toward its new value.
        appendPhoneHUDValue(text.begin(), std::llround(anim.displayedCurrency));
        // 38 is the 31 up to the start of the text plus 7 at the right. The floor of 16 keeps the
        // width positive in a very narrow zone.
        const ui::FrameText credits = ui::TruncateUIText(text.finish().View(), std::max(16.0, z.economyW - 38), 18);
        ui::DrawUITextSized(dst, credits.View(), truncInt(z.economyX + 31), truncInt(cy - 10), 18,
                            towardWhite(yellow, anim.currencyFlashTimer / 0.4));
        // A gauntlet's short name under the credits.
        if (w.gameMode == ModeGauntlet && modes.gauntletDef) {
            constexpr RGBA deepOrange{255, 90, 0, 255};
            shapes::DrawGlowShape(dst, shapetype::ShapeType(5), deepOrange, true, z.economyX + 14, cy + 12, 6,
                                  in.photosensitive ? 0 : t * 0.5, orange);
            const ui::FrameText name = text.frameGauntletHUDName(&*modes.gauntletDef, modes.gauntletLevelIndex);
            ui::DrawUITextSized(dst, ui::TruncateUIText(name.View(), std::max(16.0, z.economyW - 38), 9).View(),
                                truncInt(z.economyX + 31), truncInt(cy + 8), 9, deepOrange);
        }
        // While this timer runs, the notice takes the place of the wave text, in orange instead of
        // the mode's colour.
        const bool blocked = s.waveDirector().waveBlockedTimer > 0;
        const ui::FrameText wave = blocked ? ui::FrameText(std::string_view("CLEAR A WAVE"))
                                           : text.framePhoneWaveText(w.gameMode, wm.WaveNumber, true, total);
        ui::DrawUITextCenteredSized(dst, ui::TruncateUIText(wave.View(), z.waveW - 14, 12).View(),
                                    truncInt(z.waveX + z.waveW / 2), truncInt(T) + 21, blocked ? orange : waveColor, 12);
        (void)drawWaveQueuePips(dst, s, wavesRemain, z.waveX + std::max(7.0, (z.waveW - 87) / 2), T + 43, 12, 3);
        shapes::DrawGlowShape(dst, shapetype::Hexagon, red, true, z.healthX + 14, cy - 6, 7, 0, pink);
        // Lives follow the same path as the credits: the displayed figure, shortened, cut to the
        // zone and whitened while the flash timer runs. A timer of 0.2 out of 0.4 is half way to
        // white.
        appendPhoneHUDValue(text.begin(), std::llround(anim.displayedLives));
        const ui::FrameText lives = ui::TruncateUIText(text.finish().View(), std::max(16.0, z.healthW - 38), 18);
        ui::DrawUITextSized(dst, lives.View(), truncInt(z.healthX + 31), truncInt(cy - 10), 18,
                            towardWhite(red, anim.livesFlashTimer / 0.4));
    } else {
        // The fallback zone runs from the rail to 8 before the AUTO button.
        drawZone(dst, cyan, d.showWavePreview ? 4 : 0, in.groupedBars, L, T, autoBtn.X - 8 - L, hud);
        const ui::FrameText wave = text.framePhoneWaveText(w.gameMode, wm.WaveNumber, false, total);
        // The text starts 10 inside the zone and stops another 8 before its end; both are taken
        // off the width, with a floor of 16.
        ui::DrawUITextSized(dst, ui::TruncateUIText(wave.View(), std::max(16.0, autoBtn.X - 8 - (L + 10) - 8), 18).View(),
                            truncInt(L + 10), truncInt(cy - 10), 18, waveColor);
    }

    const bool versus = w.gameMode == ModeVersus;
    const bool autoLocked = isAutoSendBlocked(s);
    // A lock outranks the setting: a blocked button is grey even while auto-send is switched on.
    const RGBA autoColor = autoLocked ? grey : wm.AutoSend ? green : RGBA{127, 127, 127, 255};
    drawControl(dst, "A", autoColor, autoLocked ? 5 : wm.AutoSend ? 4 : 0, in.groupedBars, autoBtn, 12, t);
    const phoneControlRect waveBtn{c.waveX, c.y, c.wWave, c.h}, pauseBtn{c.pauseX, c.y, c.wSmall, c.h},
        speedBtn{c.speedX, c.y, c.wSmall, c.h};
    const bool waveLocked = versus || isTutorialBlockingEarlyWave(s);
    RGBA waveBtnColor = green;
    uint8_t waveState = 0;
    // Tested first, so with auto-send running the button stays green and lit between waves, when a
    // manual call would be refused.
    if (wm.AutoSend && !autoLocked) {
        waveState = 4;
    } else if (waveLocked || !canSpawn) {
        waveBtnColor = grey, waveState = 5;
    } else if (!wm.isActive) {
        // p mixes green with white: 1 is pure green, 0 pure white. With the photosensitive setting
        // p stays 0, so the ready button is a steady white instead of a pulsing one.
        const double p = in.photosensitive ? 0 : ui::GlowPulse(t, 4);
        auto mix = [p](uint8_t a, uint8_t b) { return uint8_t(double(a) * p + double(b) * (1 - p)); };
        waveBtnColor = {mix(green.R, 255), mix(green.G, 255), mix(green.B, 255), 255};
    }
    // Versus shows AUTO as well, even though the button is locked there, because waves in that
    // mode are not called by hand.
    drawControl(dst, versus || (wm.AutoSend && !autoLocked) ? "AUTO" : "WAVE", waveBtnColor, waveState,
                in.groupedBars, waveBtn, 16, t);
    const bool paused = s.State() == StatePaused;
    // Pausing swaps the meaning of two places: the pause button becomes RESUME and the speed
    // button becomes MENU, each in its usual rectangle.
    if (paused) {
        drawControl(dst, "RESUME", green, 4, in.groupedBars, pauseBtn, 13, t);
        // For a pulse from 0 to 1 the alpha moves between 196.5 and 255, so the label stays
        // readable at its dimmest.
        const double a = 190 + 65 * (0.1 + 0.9 * ui::GlowPulse(t, 4));
        drawControl(dst, "MENU", alpha(cyan, a), 4, in.groupedBars, speedBtn, 14, t);
    } else {
        drawControl(dst, "PAUSE", cyan, 0, in.groupedBars, pauseBtn, 14, t);
        // A speed of exactly 1.5 still counts as normal; the yellow highlight begins above it.
        const bool fast = s.GameSpeed() > 1.5;
        drawControl(dst, speedLabel(s.GameSpeed()), fast ? yellow : cyan, fast ? 4 : 0, in.groupedBars, speedBtn,
                    16, t);
    }

    // UNDO fades over the last half second of its window.
    const double remaining = localUndoRemaining(s);
    // Both conditions are needed: the flag hides UNDO while the upgrade panel is open, the slide
    // value keeps it hidden until the panel has finished moving out.
    if (remaining > 0 && !s.inputView().sel.showingUpgradeUI && s.presentation().uiAnim.upgradePanelSlide <= 0.001) {
        // With 0.25 s left k is 0.5. At 0.5 s the two branches meet at 1, so the fade starts
        // without a step.
        const double k = remaining < 0.5 ? 2 * remaining : 1;
        const phoneControlRect u = phoneUndoButtonBounds(m, w.bossActive != nullptr);
        ui::SurfaceStyle st;
        st.Accent = alpha(orange, 255 * k);
        st.Fill = alpha(panelFace, 242 * k);
        st.Elevation = 2;
        st.AccentSide = ui::AccentBottom;
        st.Depth = 4;
        st.Time = t;
        const ui::SurfaceRect r = ui::DrawSurface(dst, u.X, u.Y, u.W, u.H, st);
        ui::DrawUITextCenteredSized(dst, "UNDO", truncInt(r.X + r.W / 2), truncInt(r.Y + r.H / 2), alpha(orange, 255 * k),
                                    14);
    }
}

// Measures the time between two of its own calls and shows a smoothed rate, so it has to be called
// once per drawn frame. The first call has no interval yet and shows 0.
void phoneHUDDrawer::drawPhoneFPS(drovik::Image* dst, double railX, double top) {
    const auto t = now();
    if (lastDrawTime) {
        const double dt = std::chrono::duration<double>(t - *lastDrawTime).count();
        // The first sample is taken whole, as averaging from 0 would climb slowly. After that a
        // frame counts a tenth: at 60, one frame of 1/30 s gives 3 + 54 = 57. An interval of 0 is
        // skipped to avoid the division.
        if (dt > 0) smoothedFPS = smoothedFPS == 0 ? 1 / dt : 0.1 * (1 / dt) + 0.9 * smoothedFPS;
    }
    lastDrawTime = t;
    const RGBA c = smoothedFPS < 30 ? RGBA{255, 50, 50, 255} : smoothedFPS < 50 ? RGBA{255, 220, 50, 255} : white;
    ui::drawUITextTwinned(dst, text.frameIntText("FPS: ", checkedInt(smoothedFPS), ""), c, truncInt(railX) + 6,
                          truncInt(top) + 2, 20);
}

// Draws the tower rail: its surface, the cards clipped to the scrolling band, then fades and a
// scrollbar on top. Card places come from the panel state's layout and scroll offset, the same
// state the press lookup gets through the scene view.
void phoneHUDDrawer::drawPhoneTowerPanel(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in) {
    const layoutMetrics& m = in.metrics;
    const auto& ids = s.inputView().sel.cachedUnlocked;
    if (ids.empty()) return;
    const PhoneTowerPanel& tp = s.inputView().phone.towerPanel;
    const phoneTowerRailLayout& l = tp.layout;
    const double t = s.world().time;
    ui::SurfaceStyle rail;
    rail.Accent = cyan;
    rail.Fill = panelFace;
    rail.Elevation = ui::SurfaceRaised;
    rail.AccentSide = ui::AccentRight;
    rail.Depth = 3;
    rail.Time = t;
    (void)ui::DrawSurface(dst, l.rail.X, m.insetTop, l.rail.W, m.screenH - m.insetBottom - m.insetTop, rail);
    const double top = phoneDrawerBandTop(m), bottom = phoneDrawerBandBottom(m);
    // With the photosensitive setting the icons' clock stands at 0, so the unselected ones keep a
    // fixed angle.
    const double clock = in.photosensitive ? 0 : t;
    // Cards pass under the band's edges: each is drawn whole into the clip.
    drovik::ImageView view;
    // The view backs the clipped image and has to outlive the card loop; it is released after the
    // last card. Without a clip the rail stays empty.
    drovik::Image* clip = phoneControlClip(dst, view, l.clip);
    if (clip == nullptr) return;
    std::optional<int64_t> pressed;
    // A finger that has begun to drag is scrolling, so no card looks pressed then. An empty
    // optional equals no index in the comparison further down.
    if (tp.touchActive && !tp.dragging) pressed = phoneTowerPanelTowerAt(s, m, tp.pressX, tp.dragStartY);
    const int64_t currency = s.world().currency;
    for (int64_t i = 0; i < int64_t(ids.size()); ++i) {
        const phoneControlRect card = phoneTowerCard(tp, i);
        // Cards wholly above or below the band are skipped; one that overlaps it by a part is
        // drawn and cut by the clip.
        if (card.Bottom() < top || card.Y > bottom) continue;
        const data::TowerDef* def = data::GetTower(ids[size_t(i)]);
        // An unknown ID leaves its place empty, because the index moves on and the later cards
        // keep their positions.
        if (def == nullptr) continue;
        const bool selected = s.inputView().sel.tower == def->ID;
        ui::SurfaceStyle st;
        st.Accent = rgba(def->Color, 255);
        // The face is the tower's colour at a fifth of its strength, 255 becoming 51; a selected
        // card differs by being far less see-through.
        st.Fill = {uint8_t(def->Color.R / 5), uint8_t(def->Color.G / 5), uint8_t(def->Color.B / 5),
                   uint8_t(selected ? 220 : 80)};
        st.Elevation = ui::SurfaceRaised;
        // A press outranks selection, so the selected card still reacts to the finger.
        st.State = pressed == i ? 3 : towerControlSurfaceState(true, selected, false, false);
        st.AccentSide = ui::AccentBottom;
        st.Depth = 4;
        st.Time = t;
        const ui::SurfaceRect inner = ui::DrawSurface(clip, card.X, card.Y, card.W, card.H, st);
        drawTowerSelectionOutline(clip, rgba(def->Color, 255), selected, in.photosensitive, inner.X, inner.Y, inner.W,
                                  inner.H, 3, t);
        const double ix = inner.X + inner.W / 2, iy = inner.Y + inner.H / 2 - 6;
        const bool turning = selected && !in.photosensitive;
        // The pulse is stretched from 0..1 to -1..1, so the selected icon breathes between 17 and
        // 23 while the others stay at 18.
        const double size = turning ? 20 + 3 * (2 * ui::GlowPulse(clock, 3) - 1) : 18;
        // The selected icon turns by the time since its selection, so its quick turn starts with
        // the tap. The others drift on the common clock, shifted by their index so that they do
        // not turn in step.
        const double turn = turning ? drawerIconTurn(s.inputView().sel.towerTime) : 0.3 * clock + double(i);
        drawTowerBuildIcon(clip, *def, rgba(def->Color, 255), ix, iy, clock, 55, size, turn);
        // The price after modifiers is used both for the label and for its colour, so the two
        // cannot disagree.
        const int64_t price = s.modifiedTowerCost(def);
        ui::DrawUITextCenteredSized(clip, text.frameIntText("", price, "").View(), truncInt(ix),
                                    truncInt(inner.Y + inner.H - 10), currency >= price ? green : red, 13);
    }
    view.Reset();

    // Fades and a scrollbar tell there is more above or below.
    const double band = bottom - top;
    const double content = phoneDrawerContentHeight(l, ids.size());
    // When all cards fit there is nothing to scroll to, so neither fades nor scrollbar are needed.
    if (content <= band) return;
    const double scroll = tp.scrollOffset, maxScroll = phoneDrawerMaxScroll(s, m);
    // Eight strips 6 high at steps of 5 overlap by 1 and leave no seams. The alpha runs from 27 to
    // 220 toward the edge: rising downwards at the bottom, falling downwards at the top.
    for (int64_t i = 0; i < 8; ++i) {
        // The tolerance of 1 keeps a fade from flickering when the scroll rests a fraction short
        // of its end.
        if (scroll < maxScroll - 1)
            shapes::DrawRect(dst, alpha(panelFace, std::floor(double(i + 1) / 8 * 220)), l.rail.X,
                             bottom - 40 + 5 * double(i), l.rail.W - 4, 6);
        if (scroll > 1)
            shapes::DrawRect(dst, alpha(panelFace, std::floor(double(8 - i) / 8 * 220)), l.rail.X,
                             top + 5 * double(i), l.rail.W - 4, 6);
    }
    ui::DrawScrollbar(dst, l.rail.Right() - 4, top + 10, 3, band - 20, scroll, maxScroll, content, band);
}

namespace {

// A boss without a definition has neither name nor colour to show, so it does not count as a fight
// here.
bool bossFight(const sceneView& s) {
    const Enemy* b = s.world().bossActive;
    return b != nullptr && b->Def != nullptr;
}

// Under the band; 64 lower while the boss bar shows there.
double underBand(const sceneView& s, const layoutMetrics& m) {
    return m.insetTop + phoneHUDHeight(m) + (bossFight(s) ? 64 : 0);
}

}  // namespace

// Opens the credits or lives details under the band. They hang from the status zones, so nothing
// is drawn when the layout has no room for those.
void phoneHUDDrawer::drawPhoneHUDDetailTooltips(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in) {
    const layoutMetrics& m = in.metrics;
    if (ui::HoverInteractionsSuppressed()) return;
    const phoneHUDZones z = phoneHUDStatusZoneLayout(m, m.screenW, phoneHUDHeight(m));
    if (!z.laidOut) return;
    const phoneHUDDetails& d = s.inputView().phone.details;
    const double y = underBand(s, m) + 2;
    // Economy comes first, so at most one tooltip shows even if both flags are set. The health one
    // is moved left by 170, half of a width of 340, to centre on its zone.
    if (d.showEconomyDetails)
        drawEconomyHUDTooltip(dst, s, text, m.screenW, z.economyX, y);
    else if (d.showHealthDetails)
        drawHealthHUDTooltip(dst, s, text, m.screenW, z.healthX + z.healthW / 2 - 170, y);
}

void phoneHUDDrawer::drawPhoneBossHealthBar(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in) {
    if (!bossFight(s)) return;
    const layoutMetrics& m = in.metrics;
    const Enemy& boss = *s.world().bossActive;
    const double a = std::clamp(s.presentation().bossHealthBarAlpha, 0.0, 1.0);
    // Eases the fade-in: it rises fast and settles slowly, so half of the raw alpha already gives
    // 1 - 0.125 = 0.875.
    const double e = 1 - std::pow(1 - a, 3);
    // Sums the linked bodies of the boss, so the bar and the figures describe the whole fight and
    // not the one body the world points at.
    const auto [health, max] = bossHealthTotals(s.world(), boss);
    // A maximum of 0 gives an empty bar instead of a division by zero, and negative health counts
    // as none.
    const double f = max > 0 ? std::max(0.0, health / max) : 0;
    // Each band includes its lower edge: exactly a quarter is orange, exactly three quarters
    // green.
    const RGBA fill = f < 0.25 ? red : f < 0.5 ? RGBA{255, 150, 50, 255} : f < 0.75 ? RGBA{255, 255, 50, 255} : green;
    const double x = m.screenW / 2 - 150, y = m.insetTop + phoneHUDHeight(m) + 24;
    (void)drawBossHealthTrack(dst, fill, x, y, 300, 16, f, e);
    const data::EnemyDef& d = *boss.Def;
    ui::DrawUITextCenteredSized(dst, d.BossName, truncInt(x + 150), truncInt(y - 10), rgba(d.Color, uint8_t(255 * e)), 14);
    auto& b = text.begin();
    // Room for the longest 64-bit number, 20 characters with its sign, so the conversion cannot
    // run out of space and its error code can be ignored.
    char num[24];
    b.append(num, std::to_chars(num, num + sizeof num, int64_t(std::floor(health))).ptr);
    b.push_back('/');
    b.append(num, std::to_chars(num, num + sizeof num, int64_t(std::floor(max))).ptr);
    ui::DrawUITextCenteredSized(dst, text.finish().View(), truncInt(x + 150), truncInt(y + 24), alpha(white, 255 * e), 12);
}

// Picks the hint by priority: the missile tutorial, then the intro of level 8 in its states 1 to
// 3, then the general advice. The texts are literals, so the returned view stays valid.
std::string_view phoneFlyingAlertHint(const sceneView& s) {
    if (s.ariaView().missileTutorial.active) return "PLACE MISSILE LAUNCHERS AT THE MARKERS";
    const int64_t intro = s.repriseView().repriseIntroState;
    if (s.world().levelNum == 8 && intro >= 1 && intro <= 3) return "GROUND TOWERS CANNOT TARGET AIR";
    return "USE MISSILES, RAIL, DISRUPTORS, OR DRONES";
}

// Places the alert in the space between the rail and the panel's right edge, with a height that
// follows the wrapped hint. Drawing goes through this function too, so its text measure has to
// match.
phoneControlRect phoneFlyingAlertLayout(const sceneView& s, const layoutMetrics& m) {
    const double left = currentPhoneTowerRailLayout(m).rail.Right() + 8;
    const double room = m.panelX + m.panelW - left - 8;
    const double w = std::min(340.0, room);
    // The wrap width of w - 16 and the size 10 must equal those used when the hint is drawn;
    // otherwise the text outgrows its box.
    const double h = 24 + ui::MeasureUITextWrapped(phoneFlyingAlertHint(s), w - 16, 10) + 10;
    return {left + (room - w) / 2, underBand(s, m) + 4, w, h};
}

void phoneHUDDrawer::drawPhoneFlyingAlert(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in) {
    const phoneControlRect r = phoneFlyingAlertLayout(s, in.metrics);
    // Full strength until the last 1.5 s of the timer, then a linear fade: with 0.75 s left the
    // alpha is half. The title pulses between 60 % and 100 % of it while the hint and the panel
    // stay steady.
    const double A = 255 * std::min(1.0, s.waveDirector().alerts.flyingTimer / 1.5);
    const double time = s.world().time;
    (void)drawCombatFloatingPanel(dst, alpha(red, A), r.X, r.Y, r.W, r.H, time);
    const double ta = (0.6 + 0.4 * ui::GlowPulse(time, 10)) * A;
    ui::DrawUITextCenteredSized(dst, "FLYING UNITS!", truncInt(r.X + r.W / 2), truncInt(r.Y) + 18, alpha(red, ta), 14);
    (void)ui::DrawUITextWrapped(dst, phoneFlyingAlertHint(s), alpha(white, A), r.X + 8, r.Y + 28, r.W - 16, 10);
}

// Shows the facts of the tower card being held, beside the rail at the height of the finger. The
// box is measured first, clamped to the drawer's band, and its contents are clipped to it.
void phoneHUDDrawer::drawPhoneTowerPanelTooltip(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in) {
    const layoutMetrics& m = in.metrics;
    const PhoneTowerPanel& tp = s.inputView().phone.towerPanel;
    if (!tp.tooltipShown) return;
    const data::TowerDef* def = data::GetTower(tp.holdTower);
    if (def == nullptr) return;
    // Line steps have to grow with the UI scale as the text does. At 100 % they are 24 for the
    // name and 21.6 for the other two lines.
    const double k = double(m.uiScalePercent) / 100;
    const double railRight = tp.layout.rail.Right();
    const double top = phoneDrawerBandTop(m), bottom = phoneDrawerBandBottom(m);
    const double w = std::min(360.0, m.panelX + m.panelW - railRight - 16), textW = w - 24;
    const double nameStep = 1.2 * 20 * k, lineStep = 1.2 * 18 * k;
    const double desc = def->Description.empty() ? 0 : ui::MeasureUITextWrapped(def->Description, textW, 18);
    // With no description this is 24 + 24 + 43.2 = 91.2 at 100 %. A long description is limited to
    // the band's height and cut by the clip below.
    const double h = std::min(24 + nameStep + 2 * lineStep + desc, bottom - top);
    if (w <= 24 || h <= 24) return;
    const double x = railRight + 8;
    // Centred on the finger, then held below the band's top and above its bottom. As h is no more
    // than the band, the second move cannot push the box back over the top.
    double y = std::max(tp.holdY - h / 2, top);
    if (y + h > bottom) y = bottom - h;
    const RGBA color = rgba(def->Color, 255);
    // Text queued earlier under this spot must be on the image before the surface covers it. The
    // region is 5 larger at the left and top and 10 at the right and bottom.
    ui::FlushReadableRegion(dst, x - 5, y - 5, w + 15, h + 15);
    ui::SurfaceStyle st;
    st.Accent = color;
    st.Fill = panelFace;
    st.Elevation = ui::SurfaceFloating;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Time = s.world().time;
    (void)ui::DrawSurface(dst, x, y, w, h, st);
    drovik::ImageView view;
    // Lines go to the clipped image, so a wrapped description that is too long ends at the box's
    // edge. The view has to live until the last line is drawn.
    drovik::Image* box = phoneControlClip(dst, view, {x, y, w, h});
    if (box == nullptr) return;
    const int tx = truncInt(x + 12);
    double ty = y + 12;
    ui::DrawUITextSized(box, ui::TruncateUIText(def->Name, textW, 20).View(), tx, truncInt(ty), 20, color);
    ty += nameStep;
    const int64_t price = s.modifiedTowerCost(def);
    ui::DrawUITextSized(box, text.frameIntText("Cost: $", price, "").View(), tx, truncInt(ty), 18,
                        s.world().currency >= price ? green : red);
    ty += lineStep;
    appendTowerStatLine(text.begin(), def->ID, *def);
    ui::DrawUITextSized(box, text.finish().View(), tx, truncInt(ty), 18, white);
    ty += lineStep;
    if (!def->Description.empty()) (void)ui::DrawUITextWrapped(box, def->Description, white, tx, ty, textW, 18);
    view.Reset();
}

// Shows five lines of facts about a placed tower during a long press, above the tower if there is
// room and below it if not.
void phoneHUDDrawer::drawPhoneTowerTooltip(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in) {
    const layoutMetrics& m = in.metrics;
    const longPressState& lp = s.inputView().longPress;
    // The handle can come back empty when the tower is gone while the finger still rests, so the
    // pointer is tested before use.
    const Tower* t = lp.active ? lp.tower.get() : nullptr;
    if (t == nullptr || t->Def == nullptr) return;
    const data::TowerDef& def = *t->Def;
    const RGBA colors[5] = {rgba(def.Color, 255), white, yellow, cyan, green};
    ui::FrameText lines[5];
    // At 100 % a line takes 4 + 24 = 28, so the box is 24 + 5 * 28 = 164 high.
    const double step = 4 + double(m.uiScalePercent) * 20 / 100 * 1.2;
    const double G = 24 + 5 * step;
    double W = 240;
    // Every line is formatted before the box is drawn, because the widest sets the width. Each
    // result is kept in its own slot, as the builder is used again for the next one.
    for (int i = 0; i < 5; ++i) {
        appendPhoneTowerTooltipLine(text.begin(), *t, i);
        lines[i] = text.finish();
        W = std::max(W, ui::MeasureText(lines[i].View(), 20).first + 24);
    }
    const double railRight = currentPhoneTowerRailLayout(m).rail.Right();
    const double panelRight = m.panelX + m.panelW;
    // Long lines may ask for more than lies between the rail and the panel's edge. The box is
    // narrowed here and the lines are shortened to it when drawn.
    W = std::min(W, (panelRight - 4) - (railRight + 4));
    // Centred on the tower, then pushed off the rail and off the right edge. The width was limited
    // to that span, so both bounds can hold together.
    double x = std::max(t->Pos.X - W / 2, railRight + 4);
    if (x + W > panelRight - 4) x = panelRight - 4 - W;
    double y = t->Pos.Y - def.Size - G - 10;
    // Too close to the band, the box flips below the tower; the limit further down then lifts it
    // off the lower edge of the screen.
    if (y < m.insetTop + phoneHUDHeight(m) + 4) y = t->Pos.Y + def.Size + 10;
    const double limit = m.screenH - m.insetBottom - 4;
    if (y + G > limit) y = limit - G;
    ui::FlushReadableRegion(dst, x - 5, y - 5, W + 15, G + 15);
    ui::SurfaceStyle st;
    st.Accent = colors[0];
    st.Fill = panelFace;
    st.Elevation = ui::SurfaceFloating;
    st.State = ui::StateSelected;
    st.AccentSide = ui::AccentLeft;
    st.Depth = 5;
    st.Time = s.world().time;
    st.Fixed = true;  // the facts stay put over the tower: no lift
    (void)ui::DrawSurface(dst, x, y, W, G, st);
    for (int i = 0; i < 5; ++i)
        ui::drawUITextTwinned(dst, ui::TruncateUIText(lines[i].View(), W - 24, 20).View(), colors[i],
                              double(truncInt(x + 12)), double(truncInt(y + 12 + double(i) * step)), 20);
}

// Draws the lower buttons: REWIND, ARIA with its fan, and CANCEL while an ability is being aimed.
// The open upgrade panel replaces the whole bar.
void phoneHUDDrawer::drawPhoneActionBar(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in) {
    const layoutMetrics& m = in.metrics;
    if (s.inputView().sel.showingUpgradeUI) return;
    const double t = s.world().time;
    const bool reprise = s.repriseView().repriseState != nullptr;
    // Counts filled ability slots; with none the ARIA button is left out, and the number also
    // decides the shape of the fan.
    int64_t count = 0;
    for (const ARIAAbility& a : s.ariaView().aria.abilities)
        if (a.Type != data::ARIAAbilityType::None) ++count;
    const bool targeting = s.ariaView().aria.targetingSlot >= 0;
    const phoneActionBarButtons l = phoneActionBarLayout(m, reprise);
    const PhoneActionBar& bar = s.inputView().phone.actionBar;
    // Chooses a button's surface state by rank: disabled, then pressed, then active. The press is
    // matched by label, so the name passed here has to be the one stored when the press began.
    auto state = [&](std::string_view label, bool enabled, bool active) -> uint8_t {
        if (!enabled) return 5;
        if (bar.pressScale > 0 && bar.pressedBtn == label) return 3;
        return active ? 4 : 0;
    };
    if (in.groupedBars) {
        const double railRight = currentPhoneTowerRailLayout(m).rail.Right();
        // The chassis is drawn when at least one button will stand on it, and the layout may still
        // return none.
        if (auto c = phoneActionBarChassisBounds(m, reprise || count > 0 || targeting, m.panelX + m.panelW, m.screenH,
                                                 railRight, m.insetBottom))
        {
            // The chassis covers the text queued under it.
            ui::FlushReadableRegion(dst, c->X - 5, c->Y - 5, c->W + 10, c->H + 10);
            drawHUDGroupedChassis(dst, cyan, ui::AccentTop, c->X, c->Y, c->W, c->H, t);
        }
    }
    if (reprise) {
        const RepriseState& r = *s.repriseView().repriseState;
        // All conditions must hold: no rewind running, a use left, the cooldown over, something
        // recorded to go back to, and no crescendo in the world.
        const bool enabled = !r.RewindActive && r.UsesRemaining > 0 && r.Cooldown <= 0 && r.Count > 0 &&
                             !s.world().crescendoActive;
        drawBarButton(dst, "REWIND", cyan, enabled, state("REWIND", enabled, false), in.groupedBars, l.rewind, t);
    }
    if (count > 0) {
        // While a compact message of ARIA shows, the button is disabled and the fan stays shut,
        // even if its open flag is still set.
        const bool bark = usesCompactAriaBark(s);
        const bool open = bar.ariaFanOpen && !bark;
        // Closed, the button pulses between 80 and 200 to draw the eye; open, it is steady at full
        // strength.
        const double a = open ? 255 : 200 * (0.4 + 0.6 * ui::GlowPulse(t, 2));
        drawBarButton(dst, "ARIA", alpha(cyan, a), !bark, state("ARIA", !bark, open), in.groupedBars, l.aria, t);
        if (open) {
            const double ax = l.aria.X + l.aria.W / 2, ay = l.aria.Y, side = phoneFanButtonSize(m);
            const bool two = ariaFanUse2Col(m, count, ay);
            constexpr std::string_view keys[] = {"Q", "W", "E", "R"};
            // j counts the drawn buttons and slot the ability's own place. With the second slot
            // empty the third ability moves up to position 1 in the fan but keeps its letter E.
            int64_t j = 0;
            const ariaState& aria = s.ariaView().aria;
            // The tooltip is remembered and drawn after the loop, so that later buttons of the fan
            // cannot cover it.
            const ARIAAbility* tip = nullptr;
            geom::Vec2 tipAt;
            for (size_t slot = 0; slot < 4; ++slot) {
                const ARIAAbility& ab = aria.abilities[slot];
                if (ab.Type == data::ARIAAbilityType::None) continue;
                const geom::Vec2 p = ariaFanBtnPos(m, j++, two, ax, ay);
                const bool cooling = ab.Cooldown > 0;
                const bool pressed = aria.touchActive && aria.touchPhoneFan && aria.touchSlot == int64_t(slot);
                const ui::SurfaceRect inner = drawHUDControlSurface(dst, cyan, cooling ? 5 : pressed ? 3 : 0, false,
                                                                    p.X, p.Y, side, side, t);
                if (pressed && aria.touchPreview && ab.Def != nullptr) tip = &ab, tipAt = p;
                if (drovik::Image* icon = hw::aria::AbilityIcon(int(ab.Type))) {
                    drawFanIcon(dst, icon, inner, cooling);
                } else {
                    const double fs = ui::FitUIFontSize(keys[slot], inner.W, 14, 8);
                    ui::DrawUITextCenteredSized(dst, keys[slot], truncInt(inner.X + inner.W / 2),
                                                truncInt(inner.Y + inner.H / 2), cooling ? grey : cyan, fs);
                }
                const double full = ab.Def != nullptr ? ab.Def->Cooldown : 0;
                // Without a full cooldown from the definition there is no fraction to show, so the
                // veil is skipped and the dimmed icon has to do.
                if (cooling && full > 0) {
                    // The veil hangs on the lower edge and shrinks downwards: with 5 of 20 s left
                    // it covers the bottom quarter. The clamp holds it inside the face if the
                    // remaining time exceeds the defined one.
                    const double f = std::clamp(ab.Cooldown / full, 0.0, 1.0);
                    const double vh = f * std::max(0.0, inner.H - 4);
                    // The face's queued icon or letter first, whole, so the veil shades it.
                    ui::FlushReadableRegion(dst, inner.X, inner.Y, inner.W, inner.H);
                    shapes::DrawRect(dst, RGBA{0, 0, 0, 180}, inner.X + 2, inner.Y + inner.H - 2 - vh,
                                     std::max(0.0, inner.W - 4), vh);
                }
            }
            if (tip != nullptr && in.ariaTips != nullptr)
                in.ariaTips->DrawARIATooltip(dst, *tip, tipAt.X, tipAt.Y, side, m.screenW, t);
        }
    }
    if (targeting) drawControl(dst, "CANCEL", red, 0, in.groupedBars, l.cancel, 11, t);
}

// Draws the selected tower's panel: header with figures and close button, then one chip per action
// the layout offers. The rectangle is shifted for the slide before the layout is taken, so header,
// content and chips move together.
void phoneHUDDrawer::drawPhoneUpgradePanel(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in) {
    const layoutMetrics& m = in.metrics;
    const Tower* t = phoneUpgradePanelTower(s);
    if (t == nullptr || t->Def == nullptr) return;
    const data::TowerDef& def = *t->Def;
    const World& w = s.world();
    const double time = w.time;
    const double slide = std::clamp(s.presentation().uiAnim.upgradePanelSlide, 0.0, 1.0);
    phoneControlRect p = phoneUpgradePanelRect(m);
    if (p.W <= 0 || p.H <= 0) return;
    // Sliding in from the right edge, the way its taps see it.
    const double dx = slide < 0.9 ? std::pow(1 - slide, 3) * p.W : 0;
    p.X += dx;
    const phoneUpgradePanelLayout l = phoneUpgradeLayout(s, t, p);
    const RGBA color = rgba(def.Color, 255);
    (void)drawHUDPanel(dst, color, 235, p.X, p.Y, p.W, p.H, time, true);

    // Header: name and level, the main figures, the close button.
    const double tx = p.X + 12, textW = std::max(16.0, l.close.X - 8 - tx);
    auto& nb = text.begin();
    nb.append(def.Name);
    if (t->Level > 0) {
        nb.append(" +");
        // Picks one digit out of the string, so level 2 appends 2. The clamp keeps the index
        // inside the three characters for a higher level.
        nb.append(std::string_view("123").substr(size_t(std::clamp<int64_t>(t->Level, 1, 3) - 1), 1));
    }
    ui::DrawUITextSized(dst, ui::TruncateUIText(text.finish().View(), textW, 18).View(), truncInt(tx), truncInt(p.Y + 14),
                        18, white);
    // Damage and range are rounded to whole numbers for display; the tower's own values stay as
    // they are.
    ui::DrawUITextSized(dst, text.frameIntText("DMG: ", std::llround(t->Damage), "").View(), truncInt(tx),
                        truncInt(p.Y + 44), 15, yellow);
    ui::DrawUITextSized(dst, text.frameIntText("RNG: ", std::llround(t->Range), "").View(), truncInt(tx),
                        truncInt(p.Y + 66), 15, cyan);
    ui::DrawUITextSized(dst, text.frameIntText("KILLS: ", t->TotalKills, "").View(), truncInt(tx), truncInt(p.Y + 88), 15,
                        white);
    const ui::SurfaceRect close = drawHUDButton(dst, red, 0, l.close.X, l.close.Y, l.close.W, l.close.H, time);
    ui::DrawUITextCenteredSized(dst, "X", truncInt(close.X + close.W / 2), truncInt(close.Y + close.H / 2), white, 16);

    // The content area the chips scroll in.
    shapes::DrawRect(dst, RGBA{0, 0, 0, 90}, l.content.X, l.content.Y, l.content.W, l.content.H);

    // A negative cap means no limit. A cap of 0 is a real limit and makes a fresh tower count as
    // maxed.
    const int64_t cap = s.modeStates().custom.maxUpgrade;
    // Three separate ends to upgrading: the top level, a corruption effect on the tower, and the
    // cap of a custom game.
    const bool maxed = t->Level >= 3 || t->CorruptionEffect != corruptionEffect::none || (cap >= 0 && t->Level >= cap);
    for (int64_t i = 0; i < l.actionCount; ++i) {
        // Actions and rectangles are parallel lists from the layout, so one index must serve both.
        const phoneControlRect& r = l.actionRects[size_t(i)];
        RGBA accent = color;
        uint8_t state = 0;
        ui::FrameText label;
        switch (l.actions[size_t(i)]) {
            case phoneUpgradeActionKind::upgrade:
                if (maxed) {
                    accent = grey, state = 5, label = ui::FrameText(std::string_view("[MAX LEVEL]"));
                } else {
                    // The price comes from the shared pricing function. When the currency falls
                    // short, the chip turns red and takes the disabled state but keeps showing the
                    // cost to save for.
                    const int64_t cost = towerUpgradePrice(s, t);
                    const bool affordable = w.currency >= cost;
                    accent = affordable ? green : red, state = affordable ? 0 : 5;
                    label = text.frameIntText("UPGRADE: ", cost, "");
                }
                break;
            case phoneUpgradeActionKind::mode:
            {
                auto& b = text.begin();
                if (t->ActiveMode == 0) {
                    b.append("MODE: DEFAULT");
                } else {
                    b.append("MODE: ");
                    // Raises plain a to z by 32 and passes other characters through unchanged, so
                    // the result does not depend on the locale.
                    for (char c : TowerModeString(TowerMode(t->ActiveMode)))
                        b.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
                }
                label = text.finish();
                break;
            }
            case phoneUpgradeActionKind::targeting:
                label = ui::FrameText(std::string_view("TARGET"));
                break;
            case phoneUpgradeActionKind::ultimate:
                // The lock is tested first, then readiness; what remains is charging, shown as a
                // rounded percentage, so a charge of 0.456 reads 46%.
                if (!t->UltUnlocked) {
                    accent = grey, state = 6, label = ui::FrameText(std::string_view("ULT LOCKED"));
                } else if (t->UltReady) {
                    accent = yellow, state = 4, label = ui::FrameText(std::string_view("ULTIMATE: READY"));
                } else {
                    accent = grey, label = text.frameIntText("ULTIMATE: ", std::llround(100 * t->UltCharge), "%");
                }
                break;
            case phoneUpgradeActionKind::sell:
                accent = red;
                // The sale value is computed on each draw from the world and the tower, so the
                // chip follows a change at once.
                label = text.frameIntText("SELL: +", towerSellValue(w, t), "");
                break;
        }
        const ui::SurfaceRect b = drawHUDButton(dst, accent, state, r.X, r.Y, r.W, r.H, time);
        // The size shrinks from 16 down to 10 until the label fits with 4 to spare on each side,
        // which long prices and mode names need.
        const double fs = ui::FitUIFontSize(label.View(), std::max(8.0, b.W - 8), 16, 10);
        ui::DrawUITextCenteredSized(dst, label.View(), truncInt(b.X + b.W / 2), truncInt(b.Y + b.H / 2), white, fs);
    }
}

}  // namespace hw::gameplay::hud
