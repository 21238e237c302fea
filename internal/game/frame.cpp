// The host's frame: start-up gates, the scene, overlays, cursors and the fade.
#include <algorithm>
#include <cmath>

#include "internal/game/host.hpp"
#include "fork/drovik/cursor.hpp"
#include "internal/core/log.hpp"
#include "internal/render/postprocess/preparation.hpp"
#include "internal/ui/cursor_draw.hpp"
#include "internal/ui/cursor_native.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/save/manager.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"

namespace hw::game {
namespace {

// The product is divided before it is widened, so fractions drop: c 200 at a 128 gives 25600 / 255
// = 100, then 100 * 0x101 = 25700 beside an alpha of 32896. Multiplying by 0x101 maps 255 to
// exactly 65535.
drovik::Color rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // The engine's colours are premultiplied 16-bit channels.
    auto pm = [a](uint8_t c) { return static_cast<uint16_t>(static_cast<uint32_t>(c) * a / 255 * 0x101); };
    return {pm(r), pm(g), pm(b), static_cast<uint16_t>(a * 0x101)};
}

// The frame clear colour (0.02, 0.02, 0.05, 1) as 8-bit channels: (5, 5, 12, 255).
constexpr uint8_t bgR = static_cast<uint8_t>(0.02f * 255), bgG = static_cast<uint8_t>(0.02f * 255),
                  bgB = static_cast<uint8_t>(0.05f * 255);

}  // namespace

// Takes layout units and straight 8-bit colour, and draws by stretching one white pixel over the
// rectangle. The shared rectOp is reset on each call, so nothing carries over from the rectangle
// before.
void Game::fillRect(drovik::Image* dst, double x, double y, double w, double h, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t a) {
    if (dst == nullptr || w <= 0 || h <= 0 || a == 0) return;
    // Made on first use and kept. The image is 3x3 so that the centre pixel, the one drawn, has
    // white neighbours on all sides.
    if (!whitePixel) {
        whitePixel = drovik::NewImage(3, 3);
        whitePixel->Fill(rgba8(255, 255, 255, 255));
    }
    double s = LayoutScale();
    rectOp.GeoM.Reset();
    rectOp.GeoM.Scale(w * s, h * s);
    rectOp.GeoM.Translate(x * s, y * s);
    rectOp.ColorScale.Reset();
    // The colour is premultiplied by hand to match the engine's images: r 255 at a 128 gives about
    // 0.5, not 1.
    rectOp.ColorScale.Set(r / 255.0f * (a / 255.0f), g / 255.0f * (a / 255.0f), b / 255.0f * (a / 255.0f),
                          a / 255.0f);
    // Rectangles are half-open, so this is the single pixel at (1, 1). Sampling that strays past
    // its edge still finds white and the stretched rectangle keeps solid borders.
    drovik::Rectangle one{{1, 1}, {2, 2}};
    dst->DrawImage(whitePixel->SubImage(one), &rectOp);
}

void Game::drawLoadingBar(drovik::Image* screen) {
    auto& l = game::Layout();
    double w = static_cast<double>(l.ScreenWidth), h = static_cast<double>(l.ScreenHeight);
    // An empty warm-up list counts as complete, which also avoids dividing by zero. With 5 of 20
    // shaders done the fraction is 0.25 and the bar is 50 of its 200 units wide.
    double frac = warmupTotal > 0 ? static_cast<double>(warmupIndex) / static_cast<double>(warmupTotal) : 1;
    fillRect(screen, w / 2 - 100, h / 2 + 10, frac * 200, 3, 0, 180, 255, 255);
    auto [tw, th] = ui::MeasureText("Loading Shaders", 12);
    ui::DrawUITextSized(screen, "Loading Shaders", static_cast<int>(w * 0.5 - tw * 0.5),
                        static_cast<int>(h * 0.5 + 10) - 20, 12, {120, 160, 200, 255});
}

// Runs as a row of gates, each of which ends the frame early: priming, background compilation,
// shader warm-up, then a missing screen. Each early return calls markDrawEnd to pair with
// markDrawStart, and a new return must do the same.
void Game::Draw(drovik::Image* screen) {
    // The reservation belongs to the image, so it is repeated only when a different screen image
    // arrives.
    if (screen != nullptr && preparedDrawScreen != screen) {
        screen->ReserveDrawTriangles(1024, 1536);
        screen->ReserveShaderUniforms(2);
        preparedDrawScreen = screen;
    }
    ensureSceneProviders();
    markDrawStart();
    markFreezeWatchdogProgress("draw_begin");
    ++drawCount;

    // A pending resize is committed first, because the safe area and the scene layout are worked
    // out from the current layout.
    commitLayoutResize();
    refreshSafeAreaForCurrentLayout();
    prepareSceneLayout();

    // drawCount was raised above, so frames 1 to 3 stop here and the fourth goes on.
    if (drawCount < 4) {
        markFreezeWatchdogProgress("draw_prime");
        markDrawEnd();
        return;
    }
    // The full-screen passes compile in the background; until they and the
    // shape shaders are ready, and for good once a compile failed, the frame
    // shows only the background.
    if (!compilationGateOpen()) {
        if (screen != nullptr) screen->Fill(rgba8(bgR, bgG, bgB, 255));
        markFreezeWatchdogProgress("draw_shader_cpu_loading");
        markDrawEnd();
        return;
    }
    if (!warmupDone) {
        // The list is taken once, on the first frame past the compilation gate, so the total
        // behind the loading bar stays fixed.
        if (!warmupStarted) {
            warmupStarted = true;
            warmupShaders = warmupShaderList();
            warmupIndex = 0;
            warmupTotal = static_cast<int64_t>(warmupShaders.size());
            // With nothing to warm up the gate opens within this same frame, and drawing goes on
            // below without a loading bar.
            if (warmupTotal == 0) {
                if (finishWarmup) finishWarmup();
                warmupDone = true;
            }
        }
    }
    if (!warmupDone) {
        if (warmupIndex < warmupTotal) {
            // One Precompile call a frame keeps the bar moving. A shader that is not done yet
            // keeps its index and is asked again on the next frame.
            auto [done, err] = warmupShaders[warmupIndex]->Precompile();
            // err is a result that tests true on success, so this branch is the failure. The index
            // stays where it is, which keeps warmupDone false and the scene undrawn.
            if (!err) {
                warmupErr = Wrap(err.error(), "shader warmup %d", warmupIndex);
            } else if (done) {
                ++warmupIndex;
            }
        }
        // The frame that finishes the last shader still shows the full bar and returns; the scene
        // is first drawn on the frame after.
        if (!warmupErr && warmupIndex >= warmupTotal) {
            if (finishWarmup) finishWarmup();
            warmupShaders.clear();
            warmupDone = true;
        }
        if (screen != nullptr) {
            screen->Fill(rgba8(bgR, bgG, bgB, 255));
            drawLoadingBar(screen);
        }
        markFreezeWatchdogProgress("draw_warmup");
        markDrawEnd();
        return;
    }

    // Checked only after the gates, so a call without a screen still counts the frame and advances
    // the warm-up.
    if (screen == nullptr) {
        markDrawEnd();
        return;
    }
    // An agent's screenshot composes the frame into the bridge's buffer
    // instead, then shows that buffer.
    drovik::Image* shown = screen;
    // From here screen may be the bridge's buffer while shown stays the real one. Their difference
    // is what later marks the frame as a capture.
    if (drovik::Image* target = agentBridge != nullptr ? agentBridge->FrameTarget() : nullptr) {
        target->Clear();
        screen = target;
    }
    // Held at full fade the frame is black whatever the scene draws: the
    // time goes to the work the entry gate waits for instead.
    const bool heldDark = switchHeldAtFullFade();
    // Pointer claims and the layout check span the scene and the overlay, and both are closed
    // before the cursors are drawn.
    pointerClaims.BeginFrame();
    if (layoutCheck) {
        const auto [sw, sh] = screen->Size();
        layoutCheck->BeginFrame(sw, sh, game::Layout().layoutScale, game::Layout().windowScale);
    }
    if (heldDark) {
        screen->Fill(rgba8(0, 0, 0, 255));
    } else if (!drawThroughPasses(screen)) {
        // With no pass to apply, the scene draws straight onto the final image.
        screen->Fill(rgba8(bgR, bgG, bgB, 255));
        const auto [w, h] = screen->Size();
        beginCrispText(screen, w, h);
        if (currentScene != nullptr) {
            markFreezeWatchdogProgress("draw_scene");
            currentScene->Draw(screen);
        }
        // Passing false means no replay, so the text has to be composited here from the layer's
        // regions.
        const auto [regions, replay] = ui::FinishCrispUIFrameForDirectReplay(false);
        (void)replay;  // never asked for: the text lies in the layer's regions
        markFreezeWatchdogProgress("draw_present");
        compositeCrispText(screen, regions, nullptr);
    }
    if (providers.overlay != nullptr && !heldDark) {
        markFreezeWatchdogProgress("draw_overlay");
        providers.overlay->DrawOverlay(screen);
    }
    pointerClaims.EndFrame();
    if (layoutCheck) layoutCheck->EndFrame();
    drawCursors(screen, screen != shown);
    for (auto* o : frameOverlays) o->Draw(screen);
    // The fade comes last so that it also darkens the cursors and the frame overlays. An alpha of
    // 0.5 gives 127 after truncation.
    if (sceneFadeAlpha > 0) {
        auto& l = game::Layout();
        fillRect(screen, 0, 0, static_cast<double>(l.ScreenWidth), static_cast<double>(l.ScreenHeight), 0, 0, 0,
                 static_cast<uint8_t>(255 * sceneFadeAlpha));
    }
    // The two differ only when the bridge supplied a target, so agentBridge is not null here. The
    // buffer is copied to the real screen before the bridge is told the frame is ready.
    if (screen != shown) {
        shown->DrawImage(screen, nullptr);
        agentBridge->MarkFrameDrawn();
    }
    markFreezeWatchdogProgress("draw_complete");
    markDrawEnd();
}

// Returns false before touching the final image when no pass applies, and the caller then draws
// the scene itself. Otherwise the scene goes to an off-screen buffer, and source moves on to the
// output of each pass, so the order of the blocks is the order of the effects.
bool Game::drawThroughPasses(drovik::Image* final) {
    // FXAA is for mode 1 without supersampling. The 1.01 leaves room for a scale that is not
    // exactly 1 in floating point.
    const bool fxaaWanted = effectiveAAMode() == 1 && SSAARenderScale() <= 1.01;
    const bool postfxPass = postfxRenderer && (fxaaWanted || rcasEnabled || postfxRenderer->ChromaticEnabled ||
                                               postfxRenderer->ScanlinesEnabled);
    const int64_t colorblind = GetColorblindMode();
    // The post-processing pass takes the colour-blind mode along, so the separate pass runs only
    // without it; otherwise the correction would be applied twice.
    const bool colorblindPass = !postfxPass && colorblind >= 1 && colorblindRenderer;
    const bool bloomPass = bloomEnabled && bloomRenderer;
    const int64_t e = effectiveAAMode();
    const bool upscalePass = SSAARenderScale() <= 1.01 && ((e == 2 && easuRenderer) || (e == 3 && nisRenderer));
    std::pair<double, double> shake{0, 0};
    if (providers.shake != nullptr) shake = providers.shake->ScreenShakeOffset();
    const bool shaken = shake.first != 0 || shake.second != 0;
    // A screen shake alone is enough to need the buffer, since the offset is applied when the
    // finished picture is drawn onto the final image.
    if (!postfxPass && !colorblindPass && !bloomPass && !upscalePass && !shaken) return false;

    const auto size = final->Size();
    const auto [w, h] = size;
    // The renderers are told of the size only when it changes, not on each frame.
    if (size != passSize) {
        passSize = size;
        if (bloomRenderer) bloomRenderer->Resize(w, h);
        if (postfxRenderer) postfxRenderer->Resize(w, h);
        if (easuRenderer) easuRenderer->Resize(w, h);
        if (nisRenderer) nisRenderer->Resize(w, h);
    }
    drovik::Image* source = offscreenBuffer.Resize(w, h);
    source->Clear();
    source->Fill(rgba8(bgR, bgG, bgB, 255));
    beginCrispText(source, w, h);
    if (currentScene != nullptr) {
        markFreezeWatchdogProgress("draw_scene");
        currentScene->Draw(source);
    }
    // Readable text skips the passes: replayed onto their result where the
    // targets allow it, else composited from its layer onto the final image.
    const bool replayEligible =
        supportsFloat16Targets() && (postfxPass ? postfxRenderer != nullptr : !colorblindPass && bloomPass);
    // Replay is asked for when post-processing runs, or when bloom runs without the colour-blind
    // pass. A frame with only shake or upscaling takes the regions instead.
    const auto [regions, replay] = ui::FinishCrispUIFrameForDirectReplay(replayEligible);
    // Upscaling keeps the size w by h and comes before bloom, so bloom works on the sharpened
    // picture.
    if (upscalePass) source = upscale(source, w, h);
    if (bloomPass) {
        markFreezeWatchdogProgress("draw_bloom");
        drovik::Image* composite = compositeBuffer.Resize(w, h);
        composite->Clear();
        bloomRenderer->Apply(composite, source, nullptr);
        source = composite;
    }
    // Reset each frame, which leaves the identity when nothing shakes. The same options are used
    // for the text below, so picture and text move together.
    shakeOp.GeoM.Reset();
    if (shaken) shakeOp.GeoM.Translate(shake.first, shake.second);
    if (postfxPass) {
        // The switches are copied into the renderer each frame just before Apply, so a changed
        // setting shows on the next frame.
        postfxRenderer->FXAAEnabled = fxaaWanted;
        postfxRenderer->RCASEnabled = rcasEnabled;
        postfxRenderer->ColorblindMode = colorblind;
        markFreezeWatchdogProgress("draw_postfx");
        drovik::Image* post = postfxBuffer.Resize(w, h);
        post->Clear();
        postfxRenderer->Apply(post, source);
        // The text is drawn after Apply, so the filters do not touch it, but before the shaken
        // draw, so it moves with the picture.
        if (replay) {
            markFreezeWatchdogProgress("draw_crisp_ui");
            ui::ReplayCrispUICommands(post);
        }
        final->DrawImage(post, &shakeOp);
    } else if (colorblindPass) {
        markFreezeWatchdogProgress("draw_colorblind");
        colorblindRenderer->ApplyWithGeoM(final, source, shaken ? &shakeOp.GeoM : nullptr);
    } else {
        markFreezeWatchdogProgress("draw_present");
        if (replay) {
            markFreezeWatchdogProgress("draw_crisp_ui");
            ui::ReplayCrispUICommands(source);
        }
        final->DrawImage(source, &shakeOp);
    }
    if (ui::crispFrameOpen()) ui::ReplayCrispUICommands(final);  // closes a frame no branch replayed
    compositeCrispText(final, regions, &shakeOp);
    return true;
}

// Opens the text frame that FinishCrispUIFrameForDirectReplay ends, so it has to run before the
// scene draws. Resources are prepared again only when Resize hands back another image than last
// time.
void Game::beginCrispText(drovik::Image* target, int w, int h) {
    drovik::Image* layer = crispUIBuffer.Resize(w, h);
    if (layer != crispLayerPrepared) {
        ui::PrepareCrispUIResources(layer);
        crispLayerPrepared = layer;
    }
    ui::BeginCrispUIFrame(target, layer);
}

void Game::compositeCrispText(drovik::Image* final, std::span<const drovik::Rectangle> regions,
                              const drovik::DrawImageOptions* opts) {
    // Without text there is nothing to composite, and the watchdog's phase keeps its previous
    // name.
    if (regions.empty()) return;
    markFreezeWatchdogProgress("draw_crisp_ui");
    ui::CompositeCrispUIRegions(final, crispUIBuffer.Image(), regions, opts);
}

// Returns the image the next pass should read: the output buffer of the chosen renderer, or source
// itself when the mode, the renderer or supersampling rules upscaling out.
drovik::Image* Game::upscale(drovik::Image* source, int w, int h) {
    if (SSAARenderScale() > 1.01) return source;
    const int64_t e = effectiveAAMode();
    if (e == 2 && easuRenderer) {
        markFreezeWatchdogProgress("draw_easu");
        drovik::Image* out = easuBuffer.Resize(w, h);
        out->Clear();
        easuRenderer->Apply(out, source);
        return out;
    }
    if (e == 3 && nisRenderer) {
        markFreezeWatchdogProgress("draw_nis");
        drovik::Image* out = nisBuffer.Resize(w, h);
        out->Clear();
        nisRenderer->Apply(out, source);
        return out;
    }
    return source;
}

std::vector<drovik::Shader*> Game::warmupShaderList() {
    std::vector<drovik::Shader*> list;
    // This assignment replaces the whole list, so it has to come before the renderers add their
    // shaders.
    if (collectWarmupShaders) list = collectWarmupShaders();
    auto add = [&](drovik::Shader* s) {
        if (s != nullptr) list.push_back(s);
    };
    if (fxaaRenderer) add(fxaaRenderer->Shader());
    if (bloomRenderer)
        for (auto* s : bloomRenderer->Shaders()) add(s);
    if (easuRenderer) add(easuRenderer->Shader());
    if (nisRenderer) add(nisRenderer->Shader());
    if (postfxRenderer)
        for (auto* s : postfxRenderer->Shaders()) add(s);
    if (colorblindRenderer) add(colorblindRenderer->Shader());
    return list;
}

// ---- Cursor ----

bool Game::cursorSelectableAt(double x, double y) {
    // An open console covers the scene, so nothing under the pointer counts as selectable.
    if (devConsoleOpen) return false;
    ensureSceneProviders();
    return providers.cursor != nullptr && providers.cursor->CursorSelectableAt(x, y);
}

// Returns whether the colour cursor is in place. One failure sets nativeCursorUnavailable for
// good: later calls stop at the first check, which is why the message is logged once.
bool Game::setPlatformMouseCursor(int64_t style, bool selectable) {
    if (nativeCursorUnavailable) {
        clearPlatformMouseCursor();
        return false;
    }
    // An unchanged style and state returns before a new cursor image is built, which would
    // otherwise happen each frame.
    if (nativeCursorInstalled && nativeCursorStyle == style && nativeCursorSelectable == selectable) return true;
    auto img = input::PlatformCursorImage(int(style), selectable);
    if (img.OK && img.Image != nullptr && drovik::SetCursorImage(img.Image, img.HotX, img.HotY)) {
        nativeCursorInstalled = true;
        nativeCursorStyle = style;
        nativeCursorSelectable = selectable;
        return true;
    }
    clearPlatformMouseCursor();
    nativeCursorUnavailable = true;
    log::Print("[CURSOR] platform color cursor unavailable; using the system crosshair");
    return false;
}

std::pair<double, double> Game::mouseCursorPosRef(bool capturing) const {
    // An agent's capture shows the per-tick position, which the bridge may drive.
    return capturing && agentBridge != nullptr ? CursorPosRef() : LiveCursorPosRef();
}

void Game::drawSoftwareMouseCursor(drovik::Image* dst, int64_t style, bool selectable, double x, double y) {
    // A position with neither coordinate above zero is taken as no position. A pointer on one edge
    // only, such as (0, 300), is still drawn.
    if (dst == nullptr || (x <= 0 && y <= 0)) return;
    double pulse = input::CursorPulse(cursorClock());
    if (selectable) {
        input::DrawSelectableCursor(dst, x, y, pulse);
    } else {
        input::DrawMouseCursor(dst, int(style), x, y, pulse);
    }
}

bool Game::clearPlatformMouseCursor() {
    if (!nativeCursorInstalled) return true;
    // On failure the installed flag stays set, so the caller learns that the old image is still
    // there and a later call tries again.
    if (!drovik::SetCursorImage(nullptr, 0, 0)) return false;
    nativeCursorInstalled = false;
    nativeCursorStyle = -1;
    nativeCursorSelectable = false;
    return true;
}

double Game::updateShake(double x, double y) {
    if (!shakeSeen) {
        shakeSeen = true;
        shakeLastX = x, shakeLastY = y;
    }
    double dx = x - shakeLastX, dy = y - shakeLastY;
    shakeLastX = x, shakeLastY = y;
    // Smaller movements leave the stored direction alone, so a short pause between two strokes
    // does not hide the reversal.
    if (std::abs(dx) + std::abs(dy) > 0.1) {
        bool reversed = (shakeVelX > 0 && dx < 0) || (shakeVelX < 0 && dx > 0) || (shakeVelY > 0 && dy < 0) ||
                        (shakeVelY < 0 && dy > 0);
        if (reversed) shakeScale += 0.22;
        shakeVelX = dx, shakeVelY = dy;
    }
    shakeScale -= 0.008;
    shakeScale = std::min(shakeScale, 1.0);
    // Snaps the tail to zero, which also catches values the decay took below zero.
    if (shakeScale < 0.01) shakeScale = 0;
    return shakeScale;
}

void Game::drawCursors(drovik::Image* target, bool capturing) {
    auto show = [&](int64_t mode, int64_t shape) {
        // The engine is called only when the value differs from the last one applied. A shape of
        // -1 leaves the current shape alone.
        if (mode != appliedCursorMode) {
            engine->SetCursorMode(mode);
            appliedCursorMode = mode;
        }
        if (shape >= 0 && shape != appliedCursorShape) {
            engine->SetCursorShape(shape);
            appliedCursorShape = shape;
        }
    };
    // Without a gamepad the mouse cursor is always the active one.
    const bool navigating = Gamepad != nullptr && Gamepad->NavMode;
    if (navigating) show(1, 0);
    if (Gamepad != nullptr && Gamepad->CursorActive && !navigating && target != nullptr) {
        const double pulse = input::CursorPulse(Gamepad->Time());
        const double vx = Gamepad->CursorX, vy = Gamepad->CursorY;
        if (cursorSelectableAt(vx, vy)) {
            input::DrawSelectableCursor(target, vx, vy, pulse);
        } else {
            input::DrawCursor(target, vx, vy, pulse);
        }
    }
    const bool mouseActive = (Gamepad == nullptr || Gamepad->MouseCursorActive) && !navigating;
    // Without a save manager style 1 is used, the game's own cursor rather than the system's.
    int64_t style = Save ? Save->GetMouseCursorStyle() : 1;
    auto [px, py] = mouseCursorPosRef(capturing);
    bool selectable = mouseActive && cursorSelectableAt(px, py);
    bool systemVisible = false;
    if (!mouseActive) {
        // The pad owns the pointer: no mouse cursor this frame.
    } else if (style == 0) {
        int64_t shape = selectable ? 2 : 0;
        // The system pointer can be shown only once the colour image is gone. If it will not go,
        // the pointer is hidden and the game draws its own.
        if (clearPlatformMouseCursor()) {
            show(0, shape);
            systemVisible = true;
            // The system pointer is not part of the captured image, so a capture gets a drawn hint
            // over selectable things.
            if (capturing && selectable && target != nullptr)
                input::DrawSelectableCursorHint(target, px, py, input::CursorPulse(cursorClock()));
        } else {
            show(1, shape);
            drawSoftwareMouseCursor(target, 1, selectable, px, py);
        }
    } else if (capturing) {
        show(1, 0);
        clearPlatformMouseCursor();
        drawSoftwareMouseCursor(target, style, selectable, px, py);
    } else if (setPlatformMouseCursor(style, selectable)) {
        show(0, -1);
        systemVisible = true;
    } else if (nativeCursorInstalled) {
        // The new image was refused and the old one could not be removed, so the pointer carrying
        // it is hidden and the game draws the cursor until clearing succeeds.
        show(1, -1);
        drawSoftwareMouseCursor(target, style, selectable, px, py);
    } else {
        show(0, 2);
        systemVisible = true;
    }

    // The shake is measured on the live pointer even during a capture, and on frames without a
    // highlight too, so that the strength keeps decaying.
    auto [lx, ly] = LiveCursorPosRef();
    double s = updateShake(lx, ly);
    if (s > 0.05 && !systemVisible && target != nullptr) {
        // At full strength the lines have alpha 200, reach from 5 to 40 units from the pointer and
        // are 2.5 wide, around a ring of radius 28. All of it shrinks and fades with s.
        const auto a = static_cast<uint8_t>(200 * s);
        const shapes::RGBA line{0, 200, 255, a}, ring{0, 200, 255, static_cast<uint8_t>(a / 2)};
        const double o = 15 + 25 * s, w = s + 1.5;
        shapes::DrawLine(target, line, px - o, py, px - 5, py, w);
        shapes::DrawLine(target, line, px + 5, py, px + o, py, w);
        shapes::DrawLine(target, line, px, py - o, px, py - 5, w);
        shapes::DrawLine(target, line, px, py + 5, px, py + o, w);
        shapes::DrawCircleOutline(target, ring, px, py, 0.7 * o, w);
    }
}

}  // namespace hw::game
