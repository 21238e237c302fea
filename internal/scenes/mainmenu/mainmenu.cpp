/*
 * Runs the title screen. Update polls touch, mouse and actions each tick and turns the first start
 * input into a single switch to profile select, while Draw paints the layers back to front from
 * two clocks, titlePulse and time, that Update advances. OnEnter has to run before the ticks of a
 * visit, since it rewinds those clocks, releases the start latch and notes whether the mouse is
 * already held. buttonLayout is the one source of the START geometry for drawing, cursor selection
 * and the reported UI state. The scene setter, audio, save manager, actions and gamepad may each
 * be null; the pointer falls back to the engine's.
 */
#include "internal/scenes/mainmenu/mainmenu.hpp"

#include <cmath>

#include "fork/drovik/inpututil/inpututil.hpp"
#include "fork/drovik/input.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "fork/drovik/run.hpp"
#include "internal/core/log.hpp"
#include "internal/game/layout.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/gridbg/gridbg.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/ui.hpp"

namespace hw::mainmenu {
namespace {

using shapes::RGBA;

class enginePointer final : public PointerInput {
public:
    bool LeftDown() override { return drovik::IsMouseButtonPressed(drovik::MouseButtonLeft); }
    bool LeftJustPressed() override {
        return drovik::inputstate::Get().IsMouseButtonJustPressed(drovik::MouseButtonLeft);
    }
    bool LeftJustReleased() override {
        return drovik::inputstate::Get().IsMouseButtonJustReleased(drovik::MouseButtonLeft);
    }
    // The engine fills its own id type, so the ids pass through a member buffer and are widened to
    // int64_t. Clearing the buffer afterwards keeps this tick's touches out of the next call.
    void AppendJustPressedTouches(std::vector<int64_t>& out) override {
        drovik::inpututil::Get().AppendJustPressedTouchIDs(ids);
        for (auto id : ids) out.push_back(id);
        ids.clear();
    }
    std::pair<double, double> TouchPosition(int64_t id) override {
        auto [x, y] = drovik::TouchPosition(id);
        return {static_cast<double>(x), static_cast<double>(y)};
    }
    std::pair<int, int> CursorPosition() override { return drovik::CursorPosition(); }
    bool KeyJustPressed(int key) override {
        return drovik::inputstate::Get().IsKeyJustPressed(static_cast<drovik::Key>(key));
    }

private:
    std::vector<drovik::TouchID> ids;
};

constexpr RGBA cyan{0, 255, 255, 255};
constexpr RGBA gridColor{15, 30, 45, 255};

struct showcaseEntry {
    int shape;
    RGBA color;
};
// Listed left to right as the bottom row shows them. drawShapeShowcase loops over a literal 16, so
// a change of length has to be made there too.
constexpr showcaseEntry showcase[16] = {
    {0, {0, 255, 255, 255}},    {1, {255, 255, 0, 255}},   {2, {255, 128, 0, 255}},   {3, {255, 100, 255, 255}},
    {5, {100, 200, 255, 255}},  {15, {50, 255, 50, 255}},  {8, {255, 50, 150, 255}},  {4, {0, 200, 180, 255}},
    {12, {120, 200, 255, 255}}, {9, {255, 180, 40, 255}},  {10, {150, 50, 255, 255}}, {11, {0, 255, 180, 255}},
    {13, {200, 240, 255, 255}}, {22, {220, 230, 255, 255}}, {14, {255, 200, 60, 255}}, {16, {100, 220, 180, 255}},
};

// Clamps before the cast because converting a double outside the target's range is undefined
// behaviour. Fractions are cut off: 254.9 gives 254.
uint8_t byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

double screenW() { return static_cast<double>(game::Layout().ScreenWidth); }
double screenH() { return static_cast<double>(game::Layout().ScreenHeight); }

}  // namespace

// Built on first use and kept until the program ends, so a scene can hold its address for its
// whole life.
PointerInput& EnginePointer() {
    static enginePointer p;
    return p;
}

// Wraps at 60, the spacing of the grid lines, so the jump back to 0 can't be seen. At 7.5 seconds
// the offset is 75 mod 60 = 15.
double gridOffset(double time) { return std::fmod(10 * time, 60.0); }

void drawGrid(drovik::Image* dst, shapes::LineBatch& batch, double w, double h, double offset) {
    batch.Reset();
    auto flush = [&] {
        batch.Draw(dst);
        batch.Reset();
    };
    // Starts up to one cell left of the screen and runs one cell past the right edge, so scrolling
    // bares neither side. With w 1920 and offset 15 the lines go from -15 to 1965. The horizontal
    // lines below don't scroll.
    for (double x = -offset; x < w + 60; x += 60) {
        // A refused Add means the batch has no room: draw what it holds, then add the same line
        // again, or that line would be missing.
        if (!batch.Add(gridColor, x, 0, x, h, 1)) {
            flush();
            batch.Add(gridColor, x, 0, x, h, 1);
        }
    }
    for (double y = 0; y < h; y += 60) {
        if (!batch.Add(gridColor, 0, y, w, y, 1)) {
            flush();
            batch.Add(gridColor, 0, y, w, y, 1);
        }
    }
    flush();
}

// Names the source for the log only. Several flags can be set in one tick, and the order here
// decides: a click seen both as an edge and as a state change is reported as mouse_edge.
const char* startFrameInput::source() const {
    if (touch) return "touch";
    if (mouseEdge) return "mouse_edge";
    if (mouseRelease) return "mouse_release";
    if (mouseState) return "mouse_state";
    if (confirm) return "confirm";
    return "none";
}

Scene::Scene(SceneSetter* setter, PointerInput* p) : game(setter), pointer(p != nullptr ? p : &EnginePointer()) {
    touchBuf.reserve(16);
}

void Scene::SetSaveManager(SaveManager* m) {
    // Stored even when null, which turns performance logging off; the UI settings then keep their
    // current values.
    saveManager = m;
    if (m == nullptr) return;
    ui::SetUIScalePercent(static_cast<int>(m->GetUIScale()));
    ui::SetHighContrastText(m->IsHighContrastTextEnabled());
    // The photosensitive setting is an optional interface. A save manager without it leaves
    // reduced motion as it was.
    if (auto* p = dynamic_cast<photosensitiveSetting*>(m)) ui::SetReducedMotion(p->IsPhotosensitiveMode());
}

bool Scene::perfLogging() const { return saveManager != nullptr && saveManager->IsPerfLoggingEnabled(); }

void Scene::playSound(int64_t s) {
    if (audioManager != nullptr) audioManager->PlaySound(s);
}

// Shared by prepareTitleText and drawTitle, so the sizes prepared on entry are the ones drawn.
std::pair<double, double> Scene::titleTextSizes() {
    const bool phone = game::IsPhone();
    return {ui::FixedDisplayTextSize(phone ? 50 : 80), ui::FixedDisplayTextSize(phone ? 20 : 30)};
}

void Scene::prepareTitleText() {
    auto [big, small] = titleTextSizes();
    ui::PrewarmVaveText("HALCYON", big);
    ui::PrewarmVaveText("WARDE", big);
    ui::PrewarmVaveText("TOWER DEFENSE", small);
    ui::PrewarmVaveText("START", 14);
    ui::PrewarmVaveText("TAP TO START", 14);
    quitSize = 13.2;
    // Shrinks QUIT until it is at most 22 high, the height of its prompt row. A height of 26.4 at
    // size 13.2 gives 13.2 * 22 / 26.4 = 11. It measures again, up to three times, because text
    // height need not scale exactly with size.
    for (int i = 0; i < 3; ++i) {
        double h = ui::MeasureText("QUIT", quitSize).second;
        if (h <= 22 || h <= 0) break;
        quitSize *= 22 / h;
    }
    ui::PrewarmUIText("QUIT", quitSize);
}

void Scene::OnEnter() {
    titlePulse = 0;
    time = 0;
    // Taken from the live button, so a press held over from the previous scene is not read by
    // Update as a new one.
    primaryMouseDown = pointer->LeftDown();
    startQueued = false;
    ui::BeginEncounterTextPreparation();
    prepareTitleText();
    // Kept across visits once it is made. A failure is only logged: drawWaveform skips its layer
    // and the next entry tries again.
    if (!waveformShader) {
        if (auto w = shapes::NewWaveformShader(); w) {
            waveformShader = std::move(*w);
        } else {
            log::Printf("Warning: could not init waveform shader: %v", w.error());
        }
    }
    perfLogCooldown = std::chrono::seconds(2);
    perfFrameCount = perfSlowFrames = 0;
    perfLastLogTime = {};
    if (audioManager != nullptr) audioManager->PlayMusic(1);
}

void Scene::OnExit() {
    // The frame count check also keeps the percentage from dividing by zero.
    if (perfLogging() && perfFrameCount > 0) {
        log::Printf("[MENU PERF] Session ended: %d frames, %d slow (%.1f%%)", perfFrameCount, perfSlowFrames,
                    100.0 * static_cast<double>(perfSlowFrames) / static_cast<double>(perfFrameCount));
    }
}

// Accepts one start per visit. The latch is set before the scene switch and only OnEnter clears
// it, so further clicks while the switch is pending neither repeat the sound nor ask for the scene
// again.
bool Scene::requestStart(const startFrameInput& in) {
    if (startQueued || !in.requested()) return false;
    startQueued = true;
    playSound(SoundConfirm);
    if (game != nullptr) game->SetScene(game::SceneProfileSelect);
    return true;
}

Result<void> Scene::Update() {
    auto t0 = std::chrono::steady_clock::now();
    bool perf = perfLogging();
    if (perf) {
        // A default time point means no earlier frame was timed, so there is no delta to take yet.
        if (perfLastFrameTime != std::chrono::steady_clock::time_point{}) perfFrameDelta = t0 - perfLastFrameTime;
        perfLastFrameTime = t0;
    }
    // The clocks move by a fixed step per tick, not by measured time: 60 ticks make one second
    // however long they took. A frozen clock skips only this step, and input below still runs.
    if (!clockFrozen) {
        titlePulse += 0.03;
        time += 1.0 / 60.0;
    }
    ++perfFrameCount;
    if (perf) {
        double fps = drovik::ActualFPS();
        // A rate of 0 is treated as no reading rather than as a slow frame.
        if (fps > 0 && fps < 55) {
            ++perfSlowFrames;
            // The cooldown limits only the log lines; every slow frame is still counted.
            if (t0 - perfLastLogTime >= perfLogCooldown) {
                perfLastLogTime = t0;
                // perfTimeUpdate is written at the end of a tick, so the budget figure uses times
                // from earlier frames. 2 ms of update and 3 ms of draw give 5 / 16.67, about 30%.
                log::Printf(
                    "[MENU PERF DROP] FPS: %.1f | TPS: %.1f | FrameDelta: %v | SlowFrames: %d/%d | Budget: %.1f%%", fps,
                    drovik::ActualTPS(), perfFrameDelta, perfSlowFrames, perfFrameCount,
                    static_cast<double>((perfTimeUpdate + perfTimeDraw).count()) / 16670000.0 * 100);
            }
        }
    }
    // The pointer appends to the buffer, so without this an old touch would count as a new start
    // on every tick.
    touchBuf.clear();
    pointer->AppendJustPressedTouches(touchBuf);
    startFrameInput in;
    in.confirm = actions != nullptr && actions->JustPressed(ActionConfirm);
    in.mouseEdge = pointer->LeftJustPressed();
    in.mouseRelease = pointer->LeftJustReleased();
    bool down = pointer->LeftDown();
    // A press found by comparing the polled button with the last tick's, beside the engine's own
    // edge. primaryMouseDown must be updated after this line, or no change would ever show.
    in.mouseState = down && !primaryMouseDown;
    in.touch = !touchBuf.empty();
    primaryMouseDown = down;
    if (requestStart(in)) {
        auto [cx, cy] = pointer->CursorPosition();
        auto& l = game::Layout();
        double s = l.layoutScale;
        // The log gives the cursor in reference units too: 960 at scale 1.5 is 640. A scale of 0
        // passes the raw value through instead of dividing by it.
        double rx = s == 0 ? cx : cx / s, ry = s == 0 ? cy : cy / s;
        log::Printf(
            "[MENU INPUT] START source=%s cursor_layout=(%d,%d) cursor_ref=(%.1f,%.1f) layout=%dx%d reference=%dx%d "
            "scale=%.4f",
            in.source(), cx, cy, rx, ry, l.physWidth, l.physHeight, l.ScreenWidth, l.ScreenHeight, s);
    }
    if (actions != nullptr && actions->JustPressed(ActionCancel)) {
        playSound(SoundCancel);
        // Quitting travels as a failed Result carrying the engine's termination value, not as a
        // scene change.
        return Fail(drovik::Termination());
    }
    if (perf) perfTimeUpdate = std::chrono::steady_clock::now() - t0;
    return Ok();
}

startButtonLayout Scene::buttonLayout() const {
    double W = screenW(), H = screenH();
    double ph = game::IsPhone() ? 80 : 120;
    // The panel's top sits at 60% of the height, or higher where the panel plus 120 units would
    // not fit above the bottom inset. At H 1080 with no inset it is min(648, 840) = 648; on a
    // phone with H 500 and inset 40 it is min(300, 260) = 260.
    double pt = std::min(0.6 * H, H - static_cast<double>(game::Layout().SafeInsetBottom) - ph - 120);
    double tw = ui::MeasureVaveText("START", 14);
    startButtonLayout b;
    // 42 is the 28-unit prompt icon plus the 14-unit gap that drawMenuPanel puts before START, and
    // 60 is padding shared by both sides. The icon, the gap and this sum have to change together.
    b.w = 42 + tw + 60;
    b.h = 48;
    b.x = W / 2 - b.w / 2;
    b.y = pt + 20;
    return b;
}

// Covers the button only, although Update takes a click at any position as a start.
bool Scene::CursorSelectableAt(double x, double y) { return buttonLayout().contains(x, y); }

void Scene::Draw(drovik::Image* dst) {
    auto t0 = std::chrono::steady_clock::now();
    drawBackgroundGrid(dst);
    drawWaveform(dst);
    drawTitle(dst);
    drawMenuPanel(dst);
    drawShapeShowcase(dst);
    drawVersion(dst);
    if (perfLogging()) perfTimeDraw = std::chrono::steady_clock::now() - t0;
}

void Scene::drawBackgroundGrid(drovik::Image* dst) {
    double W = screenW(), H = screenH();
    if (audioManager != nullptr) audioManager->SetScreenDimensions(static_cast<int>(W), static_cast<int>(H));
    if (!gridBatch) gridBatch = std::make_unique<shapes::LineBatch>(shapes::NewLineBatch(100));
    gridBatch->Reset();
    double offset = ui::ReducedMotion() ? 0 : gridOffset(time);
    // A true result means the grid is already on screen; otherwise the same lines are drawn one by
    // one through the batch.
    if (gridbg::DrawSnapped(dst, gridColor, 60, offset, 0)) return;
    drawGrid(dst, *gridBatch, W, H, offset);
}

void Scene::drawWaveform(drovik::Image* dst) {
    // The analysis runs on the audio clock, not the menu's: a held clock holds
    // the first tick, when the band has heard nothing yet and shows nothing.
    if (clockFrozen || audioManager == nullptr || !waveformShader) return;
    waveformShader->Draw(dst, audioManager->Waveform(), time);
}

void Scene::drawTitle(drovik::Image* dst) {
    double W = screenW(), H = screenH();
    double p = 0.4 + 0.6 * ui::GlowPulse(titlePulse, 1);
    auto [big, small] = titleTextSizes();
    // The steps follow the unscaled big size, not the fixed display size.
    const double step = game::IsPhone() ? 50 : 80;
    // Each line hangs from the one above. At H 1080 off the phone the tops are 108, 208 and 313.
    double y1 = H / 10, y2 = H / 10 + step + 20, y3 = y2 + step + 25;
    if (game::IsPhone() && !titleCenterLogged) {
        const double w = ui::MeasureVaveText("HALCYON", big);
        log::Printf("[LAYOUT] Title centering: ScreenWidth=%d titleWidth=%.1f titleX=%.1f", int64_t(W), w,
                    W / 2 - w / 2);
        titleCenterLogged = true;
    }
    auto line = [&](std::string_view text, double size, double y, double stroke, RGBA c, RGBA glow) {
        double x = W / 2 - ui::MeasureVaveText(text, size) / 2;
        ui::DrawVaveTextGlow(dst, text, c, x, y, size, stroke, glow);
    };
    line("HALCYON", big, y1, 3.5, {0, 255, 255, 255}, {0, byte(200 * p), byte(255 * p), 255});
    line("WARDE", big, y2, 3.5, {255, 0, 200, 255}, {255, byte(100 * p), byte(200 * p), 255});
    line("TOWER DEFENSE", small, y3, 2, {180, 180, 200, 255}, {100, 100, byte(150 * p), 255});
}

void Scene::drawMenuPanel(drovik::Image* dst) {
    double W = screenW();
    auto b = buttonLayout();
    const bool phone = game::IsPhone();
    // Works back from the button to the panel top, undoing the 20 that buttonLayout added. The
    // panel heights repeat the ones there and must match them.
    double pt = b.y - 20, pw = phone ? 380 : 480, ph = phone ? 80 : 120;
    ui::SurfaceStyle panel;
    panel.Accent = cyan;
    panel.Fill = {10, 15, 25, 230};
    panel.Elevation = ui::SurfaceRaised;
    panel.AccentSide = ui::AccentTop;
    panel.Depth = 4;
    panel.Time = time;
    ui::DrawSurface(dst, W / 2 - pw / 2, pt, pw, ph, panel);

    auto [src, fam] = prompts::SourceFamily(gamepad);
    auto [lx, ly] = game::LiveCursorPosRef();
    bool hovered = b.contains(lx, ly);
    bool padCursor = gamepad != nullptr && gamepad->CursorActive;
    // An active pad cursor outranks mouse hover, and a press, by mouse over the button or by pad
    // confirm, then overrides both.
    uint8_t state = padCursor ? ui::StateFocused : hovered ? ui::StateHover : ui::StateIdle;
    if ((hovered && pointer->LeftDown()) || (gamepad != nullptr && gamepad->Confirm)) state = ui::StatePressed;
    auto face = ui::DrawControlSurface(dst, b.x, b.y, b.w, b.h, cyan, state, time);

    double tw = ui::MeasureVaveText("START", 14);
    // Centres the icon and text in the face the control surface returned rather than in the layout
    // rectangle, so they follow wherever the face was drawn.
    double gx = face.X + (face.W - (42 + tw)) / 2, gy = face.Y + (face.H - 28) / 2;
    prompts::DrawPrompt(dst, prompts::ActionConfirm, src, fam, gx, gy, 28);
    {
        // The block ends this object's life before QUIT is drawn, which keeps it to the START
        // text.
        const ui::PulsingText pulsing(180 + 75 * ui::GlowPulseLow(), 255);
        ui::DrawVaveText(dst, "START", {255, 255, 255, byte(180 + 75 * ui::GlowPulse(time, 2.5))}, gx + 28 + 14,
                         ui::VerticalCenterVaveY(face.Y, face.H, 14), 14, 1.5);
    }

    // Measured first so that icon and label are centred as one. MCPUIState repeats the 22 and the
    // 24 to report the same place.
    double qw = prompts::InlineWidth(prompts::ActionCancel, "QUIT", src, fam, 22);
    prompts::DrawInline(dst, prompts::ActionCancel, "QUIT", src, fam, W / 2 - qw / 2, b.y + b.h + 24, 22,
                        {255, 255, 255, 255});
}

void Scene::drawShapeShowcase(drovik::Image* dst) {
    double W = screenW(), H = screenH();
    if (!shapeBatch) shapeBatch = shapes::NewSpriteBatch(50);
    shapeBatch->Reset();
    // Reduced motion pins the time at 0, so the shapes stay visible but stand still.
    double t = ui::ReducedMotion() ? 0 : time;
    constexpr RGBA floating{0, 80, 120, 25};
    for (int i = 0; i < 3; ++i) {
        shapeBatch->AddGlowSprite(floatingShapes[i % 5], (0.05 + 0.05 * i) * W,
                                  0.3 * H + 150 * std::sin(0.4 * t + 1.2 * i), 25 + 8 * i, 0.2 * t + 1.2 * i, floating);
    }
    // Mirrors the left group near the right edge. Starting two shapes further on and adding 2 to
    // the phase keeps the groups from matching.
    for (int i = 0; i < 3; ++i) {
        shapeBatch->AddGlowSprite(floatingShapes[(i + 2) % 5], (0.85 + 0.05 * i) * W,
                                  0.4 * H + 150 * std::sin(0.4 * t + 1.2 * i + 2), 25 + 8 * i, 0.2 * t + 1.2 * i + 2,
                                  floating);
    }
    double s = game::IsPhone() ? 90 : 110;
    for (int i = 0; i < 16; ++i) {
        // Sixteen shapes span 15 gaps, so the row is centred by half of what those leave over: at
        // W 1920 and spacing 110 it runs from 135 to 1785. Adding i to the phase makes the size
        // pulse travel along the row.
        shapeBatch->AddGlowSprite(showcase[i].shape, i * s + (W - 15 * s) / 2, 0.85 * H, 30 + 5 * std::sin(2 * t + i),
                                  0.5 * t + 0.5 * i, showcase[i].color);
    }
    shapeBatch->Draw(dst);
}

void Scene::drawVersion(drovik::Image* dst) {
    auto& l = game::Layout();
    auto [tw, th] = ui::MeasureText(Version, 14);
    // Truncated to whole units because the text call takes integer positions; the insets keep the
    // label clear of the screen's unsafe edges.
    double x = std::trunc(screenW() - static_cast<double>(l.SafeInsetRight) - tw - 10);
    double y = std::trunc(screenH() - 10 - th - static_cast<double>(l.SafeInsetBottom));
    ui::DrawUITextSized(dst, Version, static_cast<int>(x), static_cast<int>(y), 14, {255, 255, 255, 200});
}

// Freezing rewinds both clocks, so repeated captures start from the same animation state, and
// drawWaveform leaves its layer out. Resuming carries on from zero, not from where the animation
// stood.
std::string Scene::MCPSetFrozen(bool frozen) {
    clockFrozen = frozen;
    if (!frozen) return "menu animation resumed (realtime)";
    titlePulse = 0;
    time = 0;
    return "menu animation frozen at its first tick — input still runs";
}

// Positions and sizes are fractions of the screen: a 48-high button at H 1080 is reported as about
// 0.044. QUIT's width depends on the prompt family in use, so it is measured again here.
game::MCPUIState Scene::MCPUIState() {
    double W = screenW(), H = screenH();
    auto b = buttonLayout();
    auto [src, fam] = prompts::SourceFamily(gamepad);
    double qw = prompts::InlineWidth(prompts::ActionCancel, "QUIT", src, fam, 22);
    game::MCPUIState s;
    s.Scene = "main_menu";
    s.Focus = "START";
    s.Items.push_back({"START", "button", b.x / W, b.y / H, b.w / W, b.h / H, true});
    s.Items.push_back({"QUIT", "button", (W / 2 - qw / 2) / W, (b.y + b.h + 24) / H, qw / W, 22 / H, false});
    s.Hint = "enter or click anywhere = START; escape = QUIT";
    return s;
}

}  // namespace hw::mainmenu
