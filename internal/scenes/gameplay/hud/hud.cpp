/*
 * Draws the encounter HUD each frame and turns clicks on its wave, auto-send and speed buttons
 * into actions. drawUI reads the metrics, hands phones to drawPhoneUI, and otherwise paints the
 * bar's zones first and then the text, controls, panels and tooltips over them. Texts are warmed
 * beforehand by prewarmEncounterUIText, and the wave preview draws the lists that
 * refreshWavePreviewEntries last left in `preview`. Two rectangles carry over from drawing:
 * `autoSendBtn`, which the click handler tests, and `enemyInfoPanelRect`, which drawUI clears at
 * its start. The handlers return true when they consume a click, even one that changes nothing.
 */
#include "internal/scenes/gameplay/hud/hud.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/bosses.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/hud/boss_bar.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/hud/phone_sheet_draw.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/shapetype/shapetype.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;

constexpr RGBA blue{100, 150, 255, 255}, lightBlue{100, 200, 255, 255}, lightRed{255, 100, 100, 255},
    lightAmber{255, 200, 100, 255}, fpsAccent{110, 150, 180, 255};

// Three other places hold this number: the `slots` array in wavePipLooks, the pip looks it fills,
// and the factor 5 that puts the blocked ring on the last pip. Change them together.
constexpr int pipSlots = 6;  // waves that may run at once


// Per-channel blend a→b by t, alpha included, truncated.
RGBA mixColor(RGBA a, RGBA b, double t) {
    // The mix does not clamp `t`, so callers must keep it within 0 to 1. With x = 100, y = 255 and
    // t = 0.25 the sum is 138.75, which becomes 138.
    auto ch = [t](uint8_t x, uint8_t y) { return checkedChannel(x + (double(y) - x) * t); };
    return {ch(a.R, b.R), ch(a.G, b.G), ch(a.B, b.B), ch(a.A, b.A)};
}


// A readout that flashes white on a change and fades back over 0.4 s.
RGBA flashColor(RGBA base, double timer) {
    // Written as a negated test so that a NaN timer also gives the resting colour.
    if (!(timer > 0)) return base;
    double f = timer / 0.4;
    // A timer above 0.4 s would push the mix past white, so it is held at full white. At 0.1 s
    // left f is 0.25, a quarter of the way to white.
    return f >= 1 ? white : mixColor(base, white, f);
}

}  // namespace

std::span<const double> encounterNumericPrewarmSizes() {
    // The heading sizes and the HUD's own 9, 15 and 18: those left out would
    // rasterise their digits on the first frame that draws them, mid-fight.
    static constexpr double sizes[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20};
    // The array is static because the span merely points at it; a plain local would be gone once
    // the function returns.
    return sizes;
}

// Warms the texts an encounter is expected to draw, so that the work falls at its entry. Both
// `transmissions` and `prepareReprise` are optional: without the first the comms texts that depend
// on it are skipped, but the fixed captions are still warmed.
void prewarmEncounterUIText(const sceneView& s, const replayHUDView& replay, transmissionTextSource* transmissions,
                            const std::function<void()>& prepareReprise) {
    // The caches start empty for the encounter; what warms its own texts comes first.
    ui::BeginEncounterTextPreparation();
    // Calling an empty std::function throws, hence the test.
    if (prepareReprise) prepareReprise();
    if (transmissions != nullptr) transmissions->PrewarmOverlayTexts(s);
    ui::PrepareCrispUIResources(nullptr);
    ui::PrewarmNumericUIText(encounterNumericPrewarmSizes());
    if (replay.active) {
        static constexpr double replaySizes[] = {0.8, 1.0, 1.2, 2.0};
        ui::PrewarmNumericUIText(replaySizes);
        // The name is warmed at one of the replay sizes above, and an unnamed replay has nothing
        // to warm.
        if (!replay.playerName.empty()) ui::PrewarmUIText(replay.playerName, 0.8);
    }
    for (std::string_view w : {"STUNNED", "ROOTED", "FROZEN", "VULNERABLE", "DISRUPTED", "SLOWED", "POISONED",
                               "BURNING", "DESTABILIZED", "MARKED", "SHIELD", "SHATTER"})
        ui::PrewarmVaveText(w, 11);
    // Kept outside the lambda so that its buffer is reused from boss to boss; `assign` drops the
    // previous name before the banner's ending is appended.
    std::string entered;
    // Each boss needs two texts: its bare name at 18 and the full entrance line at 32.
    auto bossBanner = [&](const data::EnemyDef& def) {
        ui::PrewarmUIText(def.BossName, 18);
        entered.assign(def.BossName).append(" HAS ENTERED THE FIELD");
        ui::PrewarmVaveText(entered, 32);
    };
    // The fixed tables come first. Bosses generated for this encounter are not in them, so the
    // next loop takes those from the world, passing over empty slots.
    for (const data::EnemyTable* table : {&data::BossDefs(), &data::MazeBossDefs()})
        for (const auto& [id, def] : *table) bossBanner(*def);
    // The procedural bosses the encounter made at its entry.
    for (const proceduralBossDefSlot& slot : s.world().enemySide.procedural.bossDefs)
        if (slot.def != nullptr) bossBanner(*slot.def);
    ui::PrewarmVaveText("ARIA // LIVE COMMS", 14);
    ui::PrewarmVaveText("ARIA // ", 16);
    ui::PrewarmVaveText("RESONANCE LINK ACTIVE", 16);
    ui::PrewarmVaveText("OBJECTIVE:", 14);
    ui::PrewarmUIText("▶", 16);
    ui::PrewarmVaveText("TAP COMMS TO DISMISS", 10);
    ui::PrewarmVaveText("CLICK COMMS OR PRESS ENTER TO DISMISS", 10);
    ui::PrewarmVaveText("[CLICK / ENTER / SPACE] CONTINUE", 12);
    ui::PrewarmVaveText("TAP FOR NEXT PAGE", 12);
    // Everything below needs the text source's viewports, so the fixed captions above must stay
    // ahead of this return.
    if (transmissions == nullptr) return;
    // The level's transmissions (and those of every level), as the bark and
    // the overlay wrap them word by word.
    const hudMetrics m = currentHUDMetrics();
    // Bark and overlay wrap at widths and sizes of their own, so a transmission is prepared once
    // for each. The metrics are those of this moment.
    const transmissionViewport bark = transmissions->BarkTextViewport(m);
    const transmissionViewport overlay = transmissions->OverlayTextViewport(s, m);
    const int64_t level = s.world().levelNum;
    for (const data::Transmission* t : data::AllTransmissions()) {
        // Stage 0 marks a text shared by all levels. On level 3 the texts of stages 0 and 3 are
        // warmed and one of stage 4 is passed over.
        if (t == nullptr || (t->Stage != 0 && t->Stage != level)) continue;
        // A viewport without width has nothing to wrap into, so its half of the work is left out
        // while the other may still run.
        if (bark.width > 0) ui::PrewarmUIParagraph(t->Text, bark.width, bark.size);
        if (overlay.width > 0) ui::PrewarmUIParagraph(t->Text, overlay.width, overlay.size);
    }
}

// Two settings mean the same thing here: the dedicated mode, or the ordinary maze with its endless
// flag set. The flag has no effect in other modes.
bool isEndlessMaze(const sceneView& s) {
    const auto g = s.world().gameMode;
    return g == ModeEndlessMaze || (g == ModeMaze && s.world().mazeEndless);
}

// With ten listed waves, wave number 9 still has one to preview and 10 has none, unless the mode
// goes on past its list. The size is cast to signed so that both sides compare as signed numbers.
bool hasMoreWavesForPreview(const sceneView& s) {
    const auto g = s.world().gameMode;
    return s.waveDirector().waveMgr.WaveNumber < int64_t(s.waveDirector().waves.size()) || g == ModeEndless ||
           g == ModeDaily || isEndlessMaze(s);
}

// Only while in play or paused.
static bool wavePreviewShows(const sceneView& s) {
    const auto st = s.State();
    return !ui::HoverInteractionsSuppressed() && (st == StatePlaying || st == StateWaveComplete || st == StatePaused);
}

// Brings the preview lists up to date for the two draw functions, which take the plain scene view
// and just read them. The running wave's list is rebuilt on each call that gets past the state
// test; the next wave's is rebuilt when its number, the wave total or the mode has changed.
void gameplayHUD::refreshWavePreviewEntries(const sceneOverlayView& s, int64_t intelRange) {
    if (!wavePreviewShows(s)) return;
    // Done before the test for further waves, so that on the last wave its own composition still
    // shows while the next list is cleared.
    s.rebuildCurrentWaveComp();
    if (!hasMoreWavesForPreview(s)) {
        preview.clearNext();
        return;
    }
    const auto& wd = s.waveDirector();
    // `n` counts from 1. With WaveNumber 9 and ten listed waves n is 10 and comes from the list;
    // with WaveNumber 10 it is 11, past the list, and has to be generated.
    const int64_t n = wd.waveMgr.WaveNumber + 1, total = int64_t(wd.waves.size());
    const GameMode mode = s.world().gameMode;
    if (preview.builtFor(n, total, mode)) return;
    const data::WaveDef* generated = nullptr;
    if (n > total) {
        // Generated without touching the simulation.
        auto [def, ok] = s.waveDefForPreview(n);
        // If no definition could be made the pointer stays null and is passed on as such.
        if (ok) generated = def;
    }
    // Intel on later waves belongs to roguelike runs; any other mode passes a range of 0.
    preview.refreshNextWavePreview(n, wd.waves, mode, generated, mode == ModeRoguelike ? intelRange : 0);
}

// The desktop preview shows while the cursor is over the wave telemetry zone. It builds nothing
// itself, so the lists must have been refreshed beforehand.
void gameplayHUD::drawWavePreview(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m) {
    if (!wavePreviewShows(s) || !insideInclusive(desktopWaveTelemetryBounds(m), in.cursorX, in.cursorY)) return;
    const wavePreviewLists l{s.world().enemySide.roster.currentWaveComp, preview.nextWaveComp(),
                             preview.intelWaves()};
    // An empty tooltip frame would otherwise appear, for instance after the last wave has been
    // cleared.
    if (l.empty()) return;
    auto [x, y] = wavePreviewTooltipAnchor(m);
    drawWavePreviewTooltip(dst, l, text, m.screenW, x, y, s.world().time);
}

// Paints one plate of the top bar and returns the rectangle DrawSurface gives back, in which
// callers place their text. They should use that and not the rectangle they passed in.
ui::SurfaceRect drawTopHUDMaterial(drovik::Image* dst, ui::RGBA accent, uint8_t state, bool noLift, bool grouped,
                                   bool control, double x, double y, double w, double h) {
    // Too small to draw: nothing is painted, and the result has no negative size for later layout
    // sums. A width of -5 and a height of 20 come back as 0 and 20.
    if (w <= 1 || h <= 1) return {x, y, std::max(0.0, w), std::max(0.0, h)};
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = topHUDMaterialFace(accent, state, grouped, control);
    // In the grouped style the shared chassis already gives the height, so zones lie flat on it at
    // 0 and buttons rise by 1. Standing alone, either kind rises by 2.
    st.Elevation = !grouped ? 2 : control ? 1 : 0;
    st.State = state;
    st.AccentSide = ui::AccentBottom;
    st.Depth = 5;
    st.Fixed = noLift;
    return ui::DrawSurface(dst, x, y, w, h, st);
}

ui::SurfaceRect drawHUDControlSurface(drovik::Image* dst, ui::RGBA accent, uint8_t state, bool grouped, double x,
                                      double y, double w, double h, double time) {
    ui::SurfaceStyle st;
    st.Accent = accent;
    // The face is the one for state 0, ungrouped and no control, whatever was passed in; `state`
    // reaches the surface through the style below, and `grouped` changes the opacity and
    // elevation.
    st.Fill = withAlpha(topHUDMaterialFace(accent, 0, false, false), grouped ? 150 : 174);
    st.Elevation = grouped ? 1 : 2;
    st.State = state;
    st.AccentSide = ui::AccentBottom;
    st.Depth = 4;
    st.Time = time;
    return ui::DrawSurface(dst, x, y, w, h, st);
}

// The common base of the grouped top bar. It has to be drawn before the zones, which lie on top of
// it.
void drawHUDGroupedChassis(drovik::Image* dst, ui::RGBA accent, uint8_t accentEdge, double x, double y, double w,
                           double h, double time) {
    if (w <= 1 || h <= 1) return;
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = {5, 10, 20, 230};
    st.Elevation = 1;
    st.AccentSide = accentEdge;
    st.Depth = 3;
    st.Time = time;
    st.Fixed = true;
    ui::DrawSurface(dst, x, y, w, h, st);
}

// The hero showcase blocks throughout, and modes other than it and the tutorial do not block at
// all. In the tutorial a wave may be called at step 11 and from step 14 on, provided no step is
// pending: steps 12 and 13 block, as does step 14 while another step waits.
bool isTutorialBlockingEarlyWave(const sceneView& s) {
    const auto g = s.world().gameMode;
    if (g == ModeHeroShowcase) return true;
    if (g != ModeTutorial) return false;
    const auto& t = s.ariaView().tutorial;
    return t.pendingStep != 0 || !(t.step == 11 || t.step >= 14);
}

// One rule with the touch controls' AUTO toggle.
bool isAutoSendBlocked(const sceneView& s) { return autoSendLocked(s); }

// The mode is the index into the table, so the order of the names is part of the contract: 2 reads
// STRONGEST. -1 is the one negative value with a meaning; others outside the table give UNKNOWN
// instead of reading past its end.
const char* targetModeLabel(int64_t mode) {
    static constexpr const char* labels[] = {"FIRST",   "LAST",     "STRONGEST", "NEAREST", "WEAKEST",
                                             "FASTEST", "FARTHEST", "ARMORED",   "SHIELDED"};
    if (mode == -1) return "DEFAULT";
    if (mode < 0 || mode >= int64_t(std::size(labels))) return "UNKNOWN";
    return labels[mode];
}

// The shared hover test of zones and buttons. While hover is suppressed nothing counts as hovered,
// wherever the cursor was left.
bool gameplayHUD::hovered(const hudInputs& in, const UIRect& r) const {
    return !ui::HoverInteractionsSuppressed() && insideInclusive(r, in.cursorX, in.cursorY);
}

void gameplayHUD::drawDesktopHUDZones(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m,
                                      bool wavesRemain) {
    const bool grouped = in.groupedBars;
    auto rects = desktopTopBarMaterials(m, in.showFPS, m.screenW, desktopWaveInfoX(m), desktopWaveInfoWidth(m));
    const double t = s.world().time;
    // Must come before the zones, or the chassis would cover them.
    if (grouped) drawHUDGroupedChassis(dst, cyan, ui::AccentBottom, m.left(), m.top(), m.rightEdge() - m.left(),
                                       m.barHeight(), t);
    // Hover replaces the resting state, so a zone lit with state 4 changes to state 1 while the
    // cursor is on it.
    auto zone = [&](const UIRect& r, RGBA accent, uint8_t restState) {
        uint8_t st = hovered(in, r) ? 1 : restState;
        drawTopHUDMaterial(dst, accent, st, true, grouped, false, r.X, r.Y, r.W, r.H);
    };
    zone(rects.economy, yellow, 0);
    // The telemetry zone lights up when a wave may be called and none is active, that is, when the
    // player has a reason to look there.
    const bool callable = wavesRemain && s.canSpawnNextWave() && !s.waveDirector().waveMgr.isActive;
    zone(rects.telemetry, cyan, callable ? 4 : 0);
    zone(rects.health, red, s.presentation().uiAnim.livesFlashTimer > 0 ? 4 : 0);
    if (rects.hasFPS) zone(rects.fps, fpsAccent, 0);
}

// Picks the colours and state, draws the face, then fits the label and hint into what the face
// leaves. A disabled button stays grey with state 5, and neither hover nor a held mouse button
// alters it.
void gameplayHUD::drawDesktopControlButtonMaterial(drovik::Image* dst, const sceneView& s, const hudInputs& in,
                                                   std::string_view label, std::string_view second, bool enabled,
                                                   bool active, bool topBar, const UIRect& r, ui::RGBA accent) {
    const bool hov = hovered(in, r);
    const double p = ui::GlowPulse(s.world().time, 4);
    RGBA main = grey, secondC = grey;
    uint8_t faceA = 120, state = 5;
    if (enabled) {
        if (hov) {
            // Hover outranks `active`, so a switched-on toggle under the cursor looks hovered, or
            // pressed while the button is held. `faceA` matters just for the face drawn outside
            // the top bar.
            main = mixColor(accent, white, 0.32), secondC = withAlpha(white, 225), faceA = 190, state = 1;
            if (in.leftHeld) state = 3;
        } else if (active) {
            main = mixColor(accent, white, 0.12 + 0.08 * p), secondC = withAlpha(white, 215), faceA = 150, state = 4;
        } else {
            main = mixColor(accent, white, 0.08 * p), secondC = withAlpha(white, 175), faceA = 150, state = 0;
        }
    }
    ui::SurfaceRect in2;
    if (topBar) {
        in2 = drawTopHUDMaterial(dst, main, state, false, in.groupedBars, true, r.X, r.Y, r.W, r.H);
    } else {
        ui::SurfaceStyle st;
        st.Accent = main;
        // Shifting by 3 takes an eighth of each channel, a dark tint of the accent: 200 becomes
        // 25.
        st.Fill = {uint8_t(main.R >> 3), uint8_t(main.G >> 3), uint8_t(main.B >> 3), faceA};
        st.Elevation = 1;
        st.State = state;
        st.AccentSide = ui::AccentBottom;
        st.Depth = 4;
        in2 = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    }
    // A face lower than 30 has no height for two lines, so the label is centred alone and the hint
    // is left out.
    if (in2.H < 30) {
        double sz = ui::FitUIFontSize(label, in2.W - 12, 14, 8);
        ui::DrawUITextCenteredSized(dst, label, whole(in2.X + in2.W / 2), whole(in2.Y + in2.H / 2), main, sz);
        return;
    }
    const bool narrow = in2.W < 92;
    double ls = ui::FitUIFontSize(label, in2.W - 14, narrow ? 16 : 18, 8);
    // The hint grows with the UI scale from what it reads at 100 %, where the
    // face holds both lines and its width the grown hint; else it keeps its
    // own size.
    const double hint = narrow ? 9 : 10;
    auto [lw, lh] = ui::MeasureText(label, ls);
    double ss = ui::ReadableBaseSize(hint);
    // The grown hint is kept when it fits the width and, below the label and a gap of 3, the
    // height. If either fails, it starts again from its base size and may shrink to 7.
    if (ui::MeasureText(second, ss).first > in2.W - 14 || lh + 3 + ui::TextHeight(ss) > in2.H)
        ss = ui::FitUIFontSize(second, in2.W - 14, hint, 7);
    auto [sw, sh] = second.empty() ? std::pair{0.0, 0.0} : ui::MeasureText(second, ss);
    // Centres both lines and their gap as one block. In a face 50 high, lines of 20 and 12 leave
    // 15, so the label starts 7.5 below the top.
    double top = in2.Y + (in2.H - (lh + 3 + sh)) / 2;
    double cx = in2.X + in2.W / 2;
    ui::drawUITextTwinned(dst, label, main, whole(cx - lw / 2), whole(top), ls);
    if (!second.empty()) ui::drawUITextTwinned(dst, second, secondC, whole(cx - sw / 2), whole(top + lh + 3), ss);
}

void gameplayHUD::drawDesktopTopControlButton(drovik::Image* dst, const sceneView& s, const hudInputs& in,
                                              std::string_view label, std::string_view hint, bool enabled, bool on,
                                              ui::RGBA accent, const UIRect& r) {
    drawDesktopControlButtonMaterial(dst, s, in, label, hint, enabled, on, true, r, accent);
}

// Green when little of the wave is left, yellow midway, red while most remains.
static RGBA wavePipFillColor(double remaining) {
    if (remaining <= 0.2) return {0, 255, 100, 255};
    if (remaining <= 0.8) return {255, 255, 0, 255};
    return {255, 50, 50, 255};
}

// Works out how the six pips look without drawing them; drawWaveQueuePips paints the result. The
// first `live` pips show running waves, those up to `reachable` may fill with the countdown, and
// the rest are dimmed.
wavePipRowLook wavePipLooks(const sceneView& s, bool moreWaves) {
    const World& w = s.world();
    const sceneWaveDirector& d = s.waveDirector();
    const uint32_t snap = loadWavePipSnapshot(w);
    std::array<wavePipDisplay, 6> slots{};
    const int64_t live = loadWavePipDisplaySlots(w, slots);
    const int64_t reachable = wavePipReachableSlotCount(w, d, moreWaves, live);
    const bool busy = (snap & 256) != 0;
    const auto& mgr = d.waveMgr;
    double m = 0;
    // The countdown fills pips when no wave is live, bit 256 is clear and a timer is running. The
    // test on cooldownMax also guards the division. With 4 s left of 10, m is 0.6.
    if (reachable > live && live == 0 && !busy && mgr.cooldownMax > 0 && mgr.NextWaveTimer > 0)
        m = std::clamp(1 - mgr.NextWaveTimer / mgr.cooldownMax, 0.0, 1.0);
    const RGBA cool = mgr.earlyBonus > 0 ? RGBA{0, 255, 100, 255} : RGBA{0, 255, 255, 255};
    wavePipRowLook row;
    for (int64_t i = 0; i < pipSlots; ++i) {
        wavePipLook& p = row.pips[size_t(i)];
        p.surface = i < reachable ? RGBA{255, 255, 255, 190} : RGBA{100, 100, 100, 145};
        if (i < live) {
            const wavePipDisplay& e = slots[size_t(i)];
            // The share of the wave still to come. A total below 1 counts as nothing left, which
            // avoids dividing by zero, and the clamp covers a drained count above the total. With
            // 2 of 10 drained r is 0.8, still yellow.
            const double r = e.Total < 1 ? 0 : std::clamp(1 - double(e.Drained) / double(e.Total), 0.0, 1.0);
            if (r > 0) p.fill = r, p.fillColor = wavePipFillColor(r), p.outline = withAlpha(p.fillColor, 220);
        } else if (i < reachable && m > 0) {
            // Spreads the countdown over the free pips from left to right. With four reachable,
            // none live and m = 0.6 the sum is 2.4: two pips are full, the third is at 0.4 and the
            // fourth stays empty.
            const double g = std::clamp(double(std::max<int64_t>(0, reachable - live)) * m - double(i - live), 0.0, 1.0);
            if (g > 0) p.fill = g, p.fillColor = withAlpha(cool, 210), p.outline = withAlpha(cool, 190);
        }
    }
    // Needs bit 256 set and bit 512 clear, and is dropped when no waves remain, since nothing is
    // then being held back.
    row.blockedRing = moreWaves && busy && (snap & 512) == 0;
    return row;
}

// Returns the width of the row so that the caller can place text after it: size 18 and gap 6 give
// 6 * 18 + 5 * 6 = 138.
double drawWaveQueuePips(drovik::Image* dst, const sceneView& s, bool moreWaves, double x, double y, double size,
                         double gap) {
    const wavePipRowLook row = wavePipLooks(s, moreWaves);
    const double line = size < 10 ? 1 : 1.25;
    for (int i = 0; i < pipSlots; ++i) {
        const wavePipLook& p = row.pips[size_t(i)];
        const double px = x + i * (size + gap);
        const ui::SurfaceRect in = ui::DrawInsetSurface(dst, px, y, size, size, p.surface);
        // The margin between the inset and its fill is a fifth of the shorter side, at most 0.75,
        // so that small pips keep most of their area.
        const double c = std::min(0.75, 0.2 * std::min(in.W, in.H));
        const double W = std::max(0.0, in.W - 2 * c), H = std::max(0.0, in.H - 2 * c);
        const double f = std::max(0.0, p.fill * H);
        // A sliver under a quarter of a pixel is skipped together with its outline, so a nearly
        // empty pip looks empty.
        if (W > 0.5 && f > 0.25) {
            // The fill stands on the floor of the pip: with H = 12 and a fill of 0.25, f is 3 and
            // the bar starts 9 below the top.
            shapes::DrawRect(dst, p.fillColor, in.X + c, in.Y + c + H - f, W, f);
            shapes::DrawRectOutline(dst, p.outline, in.X + c, in.Y + c, W, H, line);
        }
    }
    if (row.blockedRing) {
        const double pulse = ui::GlowPulse(s.world().time, 5);
        // The ring surrounds the sixth pip. Its radius is half the pip plus 3, so 12 for a pip of
        // 18, and its alpha runs from 44 to 220 as the pulse goes from 0 to 1.
        shapes::DrawPolygonOutline(dst, {255, 50, 50, uint8_t(220 * (0.2 + 0.8 * pulse))},
                                   x + (size + gap) * 5 + 0.5 * size, y + 0.5 * size, 3 + 0.5 * size, 64, 0, line);
    }
    return pipSlots * size + (pipSlots - 1) * gap;
}

// Two-seat play: co-op or versus with the seats present.
static const twoSeatReadouts* seatsShown(const sceneView& s, const hudInputs& in) {
    // Null means the one-seat readouts are to be drawn. Otherwise the pointer looks into `in` and
    // must not outlive it.
    const auto g = s.world().gameMode;
    return in.seats && (g == ModeCoop || g == ModeVersus) ? &*in.seats : nullptr;
}

// The heart of the lives readout; returns its centre x.
static double drawLivesHeart(drovik::Image* dst, const hudMetrics& m) {
    const double hx = desktopHealthZoneBounds(m, desktopWaveInfoX(m), desktopWaveInfoWidth(m)).X + 24;
    shapes::DrawGlowShape(dst, shapetype::Hexagon, red, true, hx, m.top() + 18, 10, 0, pink);
    return hx;
}

// Draws the left side's readouts and returns the x at which the lives are taken to end, from which
// drawGauntletPlate measures its room. Two-seat play has its own version with the same return
// value.
double gameplayHUD::drawEconomyScoreLives(drovik::Image* dst, const sceneView& s, const hudInputs& in,
                                          const hudMetrics& m) {
    if (const twoSeatReadouts* seats = seatsShown(s, in)) return drawTwoSeatEconomyScoreLives(dst, s, *seats, m);
    const auto& w = s.world();
    // This local shares its name with the namespace, but lookup before `::` ignores variables, so
    // `ui::` below still means the namespace.
    const auto& ui = s.presentation().uiAnim;
    const double ox = m.left(), oy = m.top();
    const readoutLines rl = desktopReadoutLines(m);
    const double x0 = ox + 15, y0 = oy + rl.first, y1 = oy + rl.second;
    const double f18 = rl.size, f16 = rl.scaled(16);
    shapes::DrawGlowShape(dst, shapetype::Diamond, yellow, true, x0 + 5, oy + 18, 10, w.time, orange);
    // The displayed figure is an eased value with a fraction, so it is rounded before being
    // formatted.
    auto cur = text.frameIntText("", checkedInt(std::round(ui.displayedCurrency)), "");
    ui::drawUITextTwinned(dst, cur, flashColor(yellow, ui.currencyFlashTimer), whole(x0 + 18), whole(y0), f18);
    if (s.waveDirector().income.ratePerSec > 0) {
        double cw = ui::MeasureText(cur, f18).first;
        auto inc = text.frameIntText("+", s.waveDirector().income.ratePerSec, "/sec");
        ui::drawUITextTwinned(dst, inc, green, whole(x0 + 18 + cw + 8), whole(y0 + rl.scaled(4)), f16);
    }
    auto score = text.frameIntText("SCORE: ", w.score, "");
    ui::drawUITextTwinned(dst, score, white, whole(x0), whole(y1), f18);
    // `end` is the right edge of what the score line holds so far. The multiplier moves it on, so
    // the wave bonus follows the multiplier if there is one and the score if not.
    double end = x0 + ui::MeasureText(score, f18).first;
    if (!in.scoreMultText.empty()) {
        ui::drawUITextTwinned(dst, in.scoreMultText, amber, whole(end + 8), whole(y1), f18);
        end = end + 8 + ui::MeasureText(in.scoreMultText, f18).first;
    }
    if (w.scoreSkill.waveBonusActive && w.scoreSkill.waveBonus > 0)
        ui::drawUITextTwinned(dst, text.frameIntText("+", w.scoreSkill.waveBonus, ""), amber, whole(end + 8),
                              whole(y1), f16);
    const double hx = drawLivesHeart(dst, m);
    auto lives = text.frameIntText("", checkedInt(std::round(ui.displayedLives)), "");
    ui::drawUITextTwinned(dst, lives, flashColor(red, ui.livesFlashTimer), whole(hx) + 18, whole(y0), f18);
    // A roguelike run's wave shields after the lives.
    if (w.gameMode == ModeRoguelike && in.rogue && in.rogue->waveShieldsLeft > 0) {
        // Placed by the measured width of the lives, so a longer number pushes the shields to the
        // right.
        const double sx = hx + 18 + ui::MeasureText(lives, f18).first + 16;
        shapes::DrawGlowShape(dst, shapetype::Hexagon, blue, true, sx, oy + 18, 8, w.time, lightBlue);
        ui::drawUITextTwinned(dst, text.frameIntText("x", in.rogue->waveShieldsLeft, ""), blue, whole(sx) + 14,
                              whole(y0), f18);
    }
    // An estimate, not a measurement: 110 at a growth of 1, and 148 at 1.5, since 76 * 0.5 = 38.
    return hx + 110 + 76 * (desktopReadoutGrowth(m) - 1);
}

// Each seat's credits, the seat not at the controls dimmed; the real lives
// and score, without easing, flash or the one-seat extras.
double gameplayHUD::drawTwoSeatEconomyScoreLives(drovik::Image* dst, const sceneView& s, const twoSeatReadouts& seats,
                                                 const hudMetrics& m) {
    const double ox = m.left(), oy = m.top();
    constexpr const char* prefixes[2] = {"P1: ", "P2: "};
    const readoutLines rl = desktopReadoutLines(m);
    const double f18 = rl.size;
    // The second seat's figure follows the first's widest at the size drawn.
    const double xs[2] = {15, std::max(150.0, 15 + ui::MeasureText("P1: 88888", f18).first + 16)};
    for (int i = 0; i < 2; ++i) {
        RGBA c = seats.seats[i].color;
        // Halving the three colour channels dims the idle seat while its alpha, and so its
        // opacity, stays as it was.
        if (seats.activePlayerID != i) c = {uint8_t(c.R / 2), uint8_t(c.G / 2), uint8_t(c.B / 2), c.A};
        ui::drawUITextTwinned(dst, text.frameIntText(prefixes[i], seats.seats[i].currency, ""), c, ox + xs[i],
                              whole(oy + rl.first), f18);
    }
    const double hx = drawLivesHeart(dst, m);
    ui::drawUITextTwinned(dst, text.frameIntText("", s.world().lives, ""), red, whole(hx) + 18, whole(oy + rl.first),
                          f18);
    ui::drawUITextTwinned(dst, text.frameIntText("SCORE: ", s.world().score, ""), white, ox + 15,
                          whole(oy + rl.second), f18);
    // Must stay the same formula as in the one-seat version, since the plate after it is placed
    // from either.
    return hx + 110 + 76 * (desktopReadoutGrowth(m) - 1);
}

// The gauntlet's name on a plate between the lives and the threat roster,
// when there is room for it.
void gameplayHUD::drawGauntletPlate(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m,
                                    double livesEnd) {
    const auto& modes = s.modeStates();
    if (s.world().gameMode != ModeGauntlet || !modes.gauntletDef) return;
    constexpr RGBA deepOrange{255, 90, 0, 255};
    const auto name = text.frameGauntletHUDName(&*modes.gauntletDef, modes.gauntletLevelIndex);
    // Asks for the roster's layout without drawing it. The arguments match those drawUI draws it
    // with, so the plate stops short of where the roster stands.
    const auto roster = threats.layoutThreatRosterOf(s, m, in.showFPS, in.rogue ? &*in.rogue : nullptr);
    // Without a roster the plate may reach the right edge, less the room the FPS zone takes.
    const double limit = roster.ok ? roster.x - 8 : m.rightEdge() - 4 - desktopFPSZoneRoom(m, in.showFPS);
    const double x = livesEnd + 160, room = limit - x;
    // Below this width the icon and its margins would leave next to nothing for the name.
    if (room < 56) return;
    // As wide as the name plus 44 for icon and margins, at least 96, but not beyond the room. A
    // name of 100 asks for 144 and gets 120 where that is all there is; one of 30 gets 96.
    const double w = std::min(room, std::max(96.0, 44 + ui::MeasureText(name, 18).first));
    const auto I = drawTopHUDMaterial(dst, deepOrange, 0, true, in.groupedBars, false, x, m.top() + 3, w,
                                      m.barHeight() - 6);
    shapes::DrawGlowShape(dst, shapetype::ShapeType(5), deepOrange, true, I.X + 20, I.Y + I.H / 2, 8,
                          s.world().time * 0.5, orange);
    const double tx = I.X + 38;
    // The lower bound of 12 keeps the width handed to the fit positive on a very narrow plate.
    const double size = ui::FitUIFontSize(name, std::max(12.0, I.X + I.W - tx - 8), 18, 8);
    // The height is figured at the UI scale, because the text is drawn at it: size 14 at 150 %
    // gives 21. The next line moves up by half of 1.2 times that, 12.6, to centre the line.
    const double h = size > 0 ? size * ui::UIScalePercent() / 100 : size;
    ui::drawUITextTwinned(dst, name, deepOrange, whole(tx), whole(I.Y + I.H / 2 - h * 1.2 * 0.5), size);
}

void gameplayHUD::drawFPS(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m) {
    const double fps = in.fps;
    // Below 30 is red, 30 up to just under 50 amber, and 50 or more white.
    RGBA c = fps < 30 ? lightRed : fps < 50 ? lightAmber : white;
    // Its two lines share the bar as the score's do: above 100 % they part
    // and shrink as far as the bar asks, so neither runs into the other.
    const readoutLines rl = desktopReadoutLines(m);
    // Above 100 % its width grows: it moves left by as much, so it ends where it does at 100 %.
    const auto line = text.frameIntText("FPS: ", checkedInt(fps), "");
    // The width the line loses to the smaller size. It is taken off the growth below: with a
    // growth of 20 and 5 lost, the line starts 115 left of the edge instead of 100.
    const double narrowed = ui::MeasureText(line, 18).first - ui::MeasureText(line, rl.size).first;
    ui::drawUITextTwinned(dst, line, c,
                          whole(m.rightEdge()) - 100 - whole(ui::TextWidthGrowth(line, 18) - narrowed),
                          whole(m.top() + rl.first), rl.size);
    const auto& perf = s.world().perf;
    auto e = text.frameIntText("Enemies: ", perf.lastEnemyCount,
                               perf.renderLevel > 0 || perf.qualityLevel > 0 ? " [PERF]" : "");
    // Measured and aligned by its right end, 10 from the edge, so more digits or the [PERF] mark
    // extend it to the left.
    ui::drawUITextTwinned(dst, e, white, whole(m.rightEdge()) - whole(ui::MeasureText(e, rl.size).first) - 10,
                          whole(m.top() + rl.second), rl.size);
}

void gameplayHUD::drawEnemyInfoPanel(drovik::Image* dst, const sceneView& s, const Enemy& e, double slide) {
    // Needs the `hud::` prefix, as the bare name would find this method. drawUI clears the stored
    // rectangle, so within a frame this has to run after it for the rectangle to last.
    enemyInfoPanelRect = hud::drawEnemyInfoPanel(dst, text, currentHUDMetrics(), e, slide, s.world().time);
}

void gameplayHUD::drawTargetingModal(drovik::Image* dst, const sceneView& s, const hudInputs& in, const Tower& t,
                                     double slide) {
    const hudMetrics m = currentHUDMetrics();
    const hud::targetingPanelSpan panel = targetingPanelBeside(s, t);
    // The panel's span is passed on desktop layouts; a phone gets null, as it has no panel beside
    // the tower to align with.
    hud::drawTargetingModal(dst, text, m, s.world(), t, slide, in.cursorX, in.cursorY, in.leftHeld,
                            m.phone() ? nullptr : &panel);
}

hud::targetingPanelSpan gameplayHUD::targetingPanelBeside(const sceneView& s, const Tower& t) {
    const upgradePanelLayout l = upgradePanelPlace(s, t);
    return {l.x, l.w};
}

void gameplayHUD::drawUI(drovik::Image* dst, const sceneView& s, const hudInputs& in) {
    // Cleared ahead of the phone branch, so no layout keeps the rectangle of a panel that is no
    // longer drawn.
    enemyInfoPanelRect = {};
    const hudMetrics m = currentHUDMetrics();
    if (m.phone()) {
        drawPhoneUI(dst, s, in, m);
        return;
    }
    const auto& w = s.world();
    const auto& wd = s.waveDirector();
    const double ox = m.left(), oy = m.top(), wx = desktopWaveInfoX(m);
    const bool more = s.hasMoreWavesToSpawn();
    // A wave still counts as running while its pip is live, even after the manager has gone
    // inactive.
    const bool running = wd.waveMgr.isActive || s.activeWavePipCount() > 0;
    const bool callable = s.canSpawnNextWave();

    // The plates go down first, as the texts and buttons below are painted on them.
    drawDesktopHUDZones(dst, s, in, m, more);
    drawBossHealthBar(dst, text, m, w, s.presentation().bossHealthBarAlpha);
    drawFlyingAlert(dst, s, m);
    drawHiveSplitAlert(dst, s, m);
    drawSupportAlerts(dst, s, m);
    if (in.showFPS) drawFPS(dst, s, in, m);
    threats.drawThreatRoster(dst, s, m, in.showFPS, in.groupedBars, in.cursorX, in.cursorY,
                             in.rogue ? &*in.rogue : nullptr);

    // Wave title, green-pulsing while the next wave may be called.
    auto title = text.frameDesktopWaveText(w.gameMode, wd.waveMgr.WaveNumber, int64_t(wd.waves.size()), isEndlessMaze(s));
    RGBA tc = (w.gameMode == ModeEndless || isEndlessMaze(s)) ? cyan : w.gameMode == ModeDaily ? orange : white;
    // Blends the title between its own colour and green, with p as the share of green. It holds
    // still while a wave runs, although another may be callable then.
    if (callable && !running) {
        double p = ui::GlowPulse(w.time, 4);
        auto ch = [p](uint8_t g, uint8_t b) { return checkedChannel(g * p + b * (1 - p)); };
        tc = {ch(green.R, tc.R), ch(green.G, tc.G), ch(green.B, tc.B), ch(green.A, tc.A)};
    }
    const UIRect tb = desktopWaveTelemetryBounds(m);
    const auto controls = desktopWaveControlsRectLayout(m);
    if (!m.tablet() && controls.ok) {
        const bool versus = w.gameMode == ModeVersus;
        // In versus the button keeps its place but reads AUTO, has no key hint and stays disabled.
        // handleDesktopWaveButtonInput likewise swallows the click without sending a wave.
        drawDesktopTopControlButton(dst, s, in, versus ? "AUTO" : "WAVE",
                                    versus ? "" : in.waveKeycap.empty() ? std::string_view("SPACE") : in.waveKeycap,
                                    !versus && more && callable && !isTutorialBlockingEarlyWave(s), false, green,
                                    controls.waveButton);
    }
    const double limit = tb.X + tb.W - 8;
    // Status line: the first case that holds.
    ui::FrameText status;
    RGBA sc = white;
    if (wd.waveBlockedTimer > 0) {
        status = ui::FrameText(wd.waveBlockedText), sc = orange;
    } else if (running) {
        // While a wave runs the status is blank unless calling the next one early would earn
        // something.
        if (callable && wd.waveMgr.earlyBonus > 0) status = text.frameIntText("+", wd.waveMgr.earlyBonus, ""), sc = yellow;
    } else if (more) {
        // The countdown is passed in tenths, rounded up, so it does not read zero while time
        // remains: 3.21 s becomes 33. A timer below zero counts as zero.
        status = text.cooldownText(checkedInt(std::ceil(std::max(0.0, wd.waveMgr.NextWaveTimer) * 10)));
        sc = wd.waveMgr.earlyBonus > 0 ? green : white;
    } else {
        status = ui::FrameText(std::string_view("DONE")), sc = green;
    }
    // Where the bar has no height for two lines the status follows the title.
    const bool beside = desktopWaveStatusBesideTitle(m) && !status.View().empty();
    // Beside the title the two give way together, keeping their sizes' ratio,
    // so a long title never reads smaller than the status after it.
    double share = 1;
    if (beside) {
        const double all = limit - wx - 8 - 22;
        // Each step takes 1/34 off, about 0.53 of the title's size and 0.5 of the status's. It
        // stops at 8/17, where the status is down to 8 and the title to about 8.5.
        while (share > 8.0 / 17 &&
               ui::MeasureText(title, 18 * share).first + ui::MeasureText(status, 17 * share).first > all)
            share -= 1.0 / 34;
    }
    const double statusSize = 17 * share;
    const double statusW = beside ? ui::MeasureText(status, statusSize).first : 0;
    // Title and status share the line when side by side, so the title's room is what the status
    // and the space between them leave.
    const double room = limit - wx - 8 - (beside ? statusW + 22 : 0);
    const double titleSize = room > 24 ? ui::FitUIFontSize(title, room, 18, 8) : 18;
    // Above 100 % the taller title takes its room from the bar: it rises to
    // the bar's inset and the pips sink toward its floor, as far as each may.
    // Under the title the status follows the pips; where even its least size
    // would run past the bar's edge, the pips close up to give it the room.
    double pipGap = 6;
    if (!beside && !status.View().empty()) {
        // Measures the row at its least: six pips, five gaps, 12 of space and the status at size
        // 8. If that is 10 too long, each gap gives up 2 and goes from 6 to 4; the gaps do not
        // close below 2.
        const double over = wx + pipSlots * 18 + (pipSlots - 1) * pipGap + 12 + ui::MeasureText(status, 8).first - limit;
        if (over > 0) pipGap = std::max(2.0, pipGap - over / (pipSlots - 1));
    }
    const double grow = ui::TextGrowth(titleSize);
    // The title rises by half its growth, or less if the bar's inset is nearer, and the pips sink
    // by the remainder. With a growth of 10 and room to rise 3, lift is 3 and the pips want 7.
    const double lift = std::clamp(grow / 2, 0.0, std::max(0.0, oy + 8 - tb.Y - 1));
    // 31 is where the pips start and 18 their size, so the bound is the space left under them,
    // less 1 for the edge. Keep both in step with the call that draws the pips.
    const double sink = std::clamp(grow - lift, 0.0, std::max(0.0, tb.Y + tb.H - 1 - (oy + 31 + 18)));
    const double titleY = oy + 8 - lift;
    ui::drawUITextTwinned(dst, title, tc, whole(wx), whole(titleY), titleSize);
    const double pw = drawWaveQueuePips(dst, s, more, wx, 31 + oy + sink, 18, pipGap);

    // Fitted down to its least size; a status that would run past the bar's
    // limit even then is cut to end there.
    auto drawStatus = [&](double sx, double sy, double statusRoom) {
        const double size = ui::FitUIFontSize(status, statusRoom, beside ? statusSize : 17, 8);
        const double end = limit - sx;
        const ui::FrameText shown =
            ui::MeasureText(status, size).first > end ? ui::TruncateUIText(status, end, size) : status;
        ui::drawUITextTwinned(dst, shown, sc, whole(sx), whole(sy), size);
    };
    if (beside) {
        const double sx = wx + ui::MeasureText(title, titleSize).first + 12;
        // Centres the smaller status on the height of the title's line.
        const double sy = titleY + (ui::TextHeight(titleSize) - ui::TextHeight(statusSize)) / 2;
        if (limit - sx - 10 > 16) drawStatus(sx, sy, limit - sx - 10);
    } else {
        // Uses the width the pips really took, so the status moves left when their gaps have
        // closed up.
        const double sx = wx + pw + 12;
        const double statusRoom = limit - sx - 10;
        if (!status.View().empty() && statusRoom > 16) drawStatus(sx, oy + 31, statusRoom);
    }

    drawWavePreview(dst, s, in, m);

    // Reset each frame before the test below, so that a click cannot hit a button which is no
    // longer drawn.
    autoSendBtn = {};
    if (more && !m.tablet() && controls.ok) {
        autoSendBtn = controls.autoButton;
        const bool on = wd.waveMgr.AutoSend;
        drawDesktopTopControlButton(dst, s, in, "AUTO", "SEND", !isAutoSendBlocked(s), on, on ? green : white,
                                    autoSendBtn);
    }
    // The plate needs the x returned here, so the lives must be drawn before it.
    const double livesEnd = drawEconomyScoreLives(dst, s, in, m);
    drawGauntletPlate(dst, s, in, m, livesEnd);
    (void)ox;
    drawTowerPanel(dst, s, in, m);
    // After the tower panel, so that the tooltips lie over it.
    drawDesktopHUDTooltips(dst, s, text, m, in.cursorX, in.cursorY, seatsShown(s, in));
    drawDesktopFooter(dst, s, in, m);
    if (ariaDeck != nullptr) ariaDeck->DrawARIADeck(dst, s);
}

// The phone counterpart of the desktop path, in painting order: what comes later covers what came
// before. It uses the same cursor and scene data, but leaves `autoSendBtn` untouched.
void gameplayHUD::drawPhoneUI(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m) {
    if (!m.phone()) return;
    const phoneDrawInputs pin{m, in.groupedBars, in.photosensitive, in.showFPS, hintPanel};
    phone.drawPhoneHUD(dst, s, pin);
    drawPhoneWavePreview(dst, s, m);
    drawPhoneEscalationHUD(dst, s, m);
    phone.drawPhoneTowerPanel(dst, s, pin);
    phone.drawPhoneTowerPanelTooltip(dst, s, pin);
    phone.drawPhoneHUDDetailTooltips(dst, s, pin);
    // A pinned tooltip of another tower goes before the docked panel's chips may set one.
    beginTowerInfoFrame(s);
    phone.drawPhoneUpgradePanel(dst, s, pin);
    drawPhoneUpgradeChips(dst, s, in, m);
    phone.drawPhoneActionBar(dst, s, pin);
    const auto& sel = s.inputView().sel;
    // With several towers selected the shared upgrade view replaces the single tower's tooltip, so
    // the two are not drawn together.
    if (sel.showingUpgradeUI && sel.towers.size() > 1) {
        drawMultiUpgradeUI(dst, s, in);
    } else {
        drawTowerInfoTooltip(dst, s);
    }
    // Capture mode leaves the alerts out of the picture; the rest of the HUD is still drawn.
    if (!s.captureMode()) {
        if (s.waveDirector().alerts.flyingTimer > 0) phone.drawPhoneFlyingAlert(dst, s, pin);
        drawSupportAlerts(dst, s, m);
    }
    threats.drawThreatRoster(dst, s, m, in.showFPS, in.groupedBars, in.cursorX, in.cursorY,
                             in.rogue ? &*in.rogue : nullptr);
    if (hintPanel != nullptr) hintPanel->DrawARIAHintPanel(dst, s, m);
    phone.drawPhoneBossHealthBar(dst, s, pin);
    // The open escalation sheet is drawn among the frame's overlays, over
    // ARIA's transmission.
}

// A second phone pass, apart from drawPhoneUI, for what has to lie on top. It reads the metrics
// itself and does nothing on other layouts.
void gameplayHUD::drawPhoneOverModeHUDs(drovik::Image* dst, const sceneView& s, const hudInputs& in) {
    const hudMetrics m = currentHUDMetrics();
    if (!m.phone()) return;
    const phoneDrawInputs pin{m, in.groupedBars, in.photosensitive, in.showFPS, hintPanel};
    phone.drawPhoneTowerTooltip(dst, s, pin);
    // The match's dialog covers the controls, the tooltip among them.
    drawPhoneMultiplayerDialog(dst, s, m);
}

// Opened by a flag in the phone's input state, where the desktop version looks at the cursor. The
// contents come from the same lists.
void gameplayHUD::drawPhoneWavePreview(drovik::Image* dst, const sceneView& s, const hudMetrics& m) {
    if (!wavePreviewShows(s) || !s.inputView().phone.details.showWavePreview) return;
    const wavePreviewLists l{s.world().enemySide.roster.currentWaveComp, preview.nextWaveComp(),
                             preview.intelWaves()};
    if (l.empty()) return;
    const double room = phoneWavePreviewRoom(m);
    // The width is worked out first because the anchor depends on it. The same room goes to the
    // drawing call, so the tooltip is drawn to the width it was placed for.
    const double w = wavePreviewTooltipWidth(l, text, m.screenW, room);
    const auto [x, y] = phoneWavePreviewTooltipAnchor(m, s.world().bossActive != nullptr, w);
    drawWavePreviewTooltip(dst, l, text, m.screenW, x, y, s.world().time, room);
}

// True means the click was on the button and is used up, whether or not a wave is sent. That keeps
// a click on a disabled button from going on to whatever the caller would try next.
bool gameplayHUD::handleDesktopWaveButtonInput(const sceneView& s, double x, double y, hudActions& act) const {
    const hudMetrics m = currentHUDMetrics();
    if (m.tablet() || m.phone()) return false;
    auto c = desktopWaveControlsRectLayout(m);
    if (!c.ok || !insideInclusive(c.waveButton, x, y)) return false;
    const auto g = s.world().gameMode;
    // These modes do not let the player call waves, so the click ends here.
    if (g == ModeHeroShowcase || g == ModeVersus) return true;
    if (g == ModeTutorial && isTutorialBlockingEarlyWave(s)) return true;
    // The command refuses with the slots-full message when no wave may start.
    act.SendWave();
    return true;
}

// Tests the rectangle drawUI left behind, so it answers for the button as last drawn. A locked
// toggle still consumes the click.
bool gameplayHUD::handleAutoSendButtonInput(const sceneView& s, double x, double y, hudActions& act) const {
    // The width test comes first: an empty rectangle means no button, yet with inclusive edges it
    // could still match a point.
    if (!(autoSendBtn.W > 0) || !insideInclusive(autoSendBtn, x, y)) return false;
    if (!isAutoSendBlocked(s)) act.ToggleAutoSend();
    return true;
}

// Works out the two buttons' places anew from the footer layout instead of keeping them from the
// drawing. Outside the desktop layout, or with the pause menu open, the click is left to others.
bool gameplayHUD::handleDesktopSpeedControlsInput(const sceneView& s, const hudInputs& in, double x, double y,
                                                  hudActions& act) const {
    const hudMetrics m = currentHUDMetrics();
    if (m.tablet() || m.phone() || in.pauseMenuOpen) return false;
    if (s.State() == StatePaused || s.State() >= 2) return false;
    // While one of the four slots 0 to 3 is being targeted the click belongs to that, so it is
    // passed on unused.
    if (const int64_t slot = s.ariaView().aria.targetingSlot; slot >= 0 && slot < 4) return false;
    auto f = desktopFooterLayout(m, footerAriaDeck(s, m));
    auto r = desktopSpeedControlsRectLayout(f.statusX + 10, f.y, f.statusW - 20, f.height);
    if (!r.ok) return false;
    const bool slower = insideInclusive(r.slower, x, y), faster = insideInclusive(r.faster, x, y);
    if (!slower && !faster) return false;
    const auto g = s.world().gameMode;
    // Speed is fixed in versus and in the tutorial before step 13; the click is consumed without a
    // request.
    if (g == ModeVersus || (g == ModeTutorial && s.ariaView().tutorial.step < 13)) return true;
    const int64_t i = s.GameSpeedIndex();
    // The index moves by one and stays between 0 and the allowed maximum. With a maximum of 3, a
    // click on faster at 3 requests nothing, but still counts as handled.
    if (slower && i > 0) act.RequestGameSpeedIndex(i - 1);
    if (faster && i < s.maxAllowedGameSpeedIndex()) act.RequestGameSpeedIndex(i + 1);
    return true;
}

}  // namespace hw::gameplay::hud
