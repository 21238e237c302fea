#include "internal/scenes/gameplay/render/frame.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "fork/drovik/internal/graphicscommand/commandqueue.hpp"
#include "internal/core/log.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/effect.hpp"
#include "internal/render/shapes/status_effects.hpp"
#include "internal/scenes/gameplay/parts/effect_sinks.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/reprise/presentation.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::render {

battlefieldRenderer::battlefieldRenderer() = default;
battlefieldRenderer::~battlefieldRenderer() {
    if (shapes::shaderDrawCountersSlot() == &shaderDraws) shapes::SetShaderDrawCounters(nullptr);
}

namespace {

// Health bars: background, shield, armour and health rows per enemy, within
// the bounds the line batch can index.
constexpr int64_t minHealthBarLines = 25000, maxHealthBarLines = 32768;

int64_t healthBarLinesFor(const EncounterCapacityPlan& plan) {
    return std::clamp<int64_t>(4 * std::max<int64_t>(plan.Enemies, 0), minHealthBarLines, maxHealthBarLines);
}

}  // namespace

void battlefieldRenderer::reserveWaveformCapacity() {
    if (waveformBuffered == nullptr) return;
    const auto [cw, ch] = game::MobileRenderCapacity();
    waveformBuffered->ReserveForScreen(int(cw), int(ch));
    const auto& l = game::Layout();
    waveformBuffered->EnsureBufferForScreen(int(l.ScreenWidth), int(l.ScreenHeight));
}

void battlefieldRenderer::ensureWaveform(bool entering) {
    const int64_t kind = settings.waveformRenderer == 1 ? 1 : 0;
    if (kind == waveformKind && (waveform || !entering)) {
        if (entering) reserveWaveformCapacity();
        return;
    }
    // The setting changed (the pause menu's SETTINGS reach it in play), or an
    // entry tries again after a failure, which a frame logs only once.
    waveformKind = kind;
    waveform.reset();
    waveformBuffered = nullptr;
    const auto& l = game::Layout();
    hw::Result<std::unique_ptr<shapes::WaveformRenderer>> made = hw::Fail(hw::Error("no renderer"));
    if (kind == 1) {
        if (auto wf = shapes::NewWaveformOffscreenShader(int(l.ScreenWidth), int(l.ScreenHeight)); wf) {
            waveformBuffered = wf->get();
            reserveWaveformCapacity();
            made = std::unique_ptr<shapes::WaveformRenderer>(std::move(*wf));
        } else {
            made = hw::Fail(wf.error());
        }
    } else if (auto wf = shapes::NewWaveformShader(); wf) {
        made = std::unique_ptr<shapes::WaveformRenderer>(std::move(*wf));
    } else {
        made = hw::Fail(wf.error());
    }
    if (!made) {
        hw::log::Printf("Warning: could not init waveform shader: %v", made.error());
        return;
    }
    (*made)->SetEdgeBrightness(0.35f);
    (*made)->SetPalette(0);
    waveform = std::move(*made);
}

void battlefieldRenderer::prepareRenderCapacity(const EncounterCapacityPlan& plan) {
    shapes::PrepareEncounterBatchCapacity(int(std::max<int64_t>(plan.Enemies, 0)),
                                          int(std::max<int64_t>(plan.Projectiles, 0)),
                                          int(std::max<int64_t>(plan.Towers, 0)));
    const auto cap = renderCapacityForEncounter(plan);
    drovik::graphicscommand::ReserveBuffers(cap.vertices, cap.indices, cap.commands, cap.uniformWords);
    ++renderCapacityReservations;
}

void battlefieldRenderer::prepareWaveformCache(shapes::AudioManager* audio, double time) {
    waveformPreparedByUpdate = false;
    if (audio == nullptr || !waveform || waveformBuffered == nullptr) return;
    const auto& l = game::Layout();
    waveformBuffered->Prepare(audio, int(l.ScreenWidth), int(l.ScreenHeight), time);
    ++waveformPreparations;
    waveformPreparedByUpdate = true;
}

void battlefieldRenderer::prepareEncounter(const World& w) {
    const auto& plan = w.capacityPlan;
    res.ensureGameplayBatches();
    res.ensureGridBatch();  // here, not at the first grid draw: the frame allocates nothing
    if (auto* rings = shapes::StatusRings()) rings->reserveEntries(size_t(std::max<int64_t>(plan.Enemies, 256)));
    const int64_t lines = healthBarLinesFor(w.capacityPlan);
    if (!healthBarBatch || healthBarBatch->maxLines < lines)
        healthBarBatch = std::make_unique<shapes::LineBatch>(shapes::NewLineBatch(int(lines)));
    if (const int64_t cues = 2 * std::clamp<int64_t>(plan.Enemies, 0, maxHealthBarLines / 2);
        cues > 0 && (!forwardCueBatch || forwardCueBatch->maxLines < cues))
        forwardCueBatch = std::make_unique<shapes::LineBatch>(shapes::NewLineBatch(int(cues)));
    if (!depthPlate) depthPlate = shapes::NewAtmosphericDepthPlate();
    // Prepared in the entry already: a second try would log a failure twice.
    if (!std::exchange(waveformPreparedAtEntry, false)) ensureWaveform(true);
    if (auto* tints = shapes::StatusEffects()) tintDropsAtEntry = tints->Dropped();
    stats.tintedDrawsRefused = 0;
    queryScratch.reserve(size_t(std::max<int64_t>(w.capacityPlan.Enemies, 256)));
    if (const auto n = size_t(std::max<int64_t>(w.capacityPlan.Enemies, 256)); res.readableCapacity < n) {
        res.readable = std::make_unique<readableEnemy[]>(n);
        res.readableCapacity = n;
    }
    stagedPlan = size_t(std::max<int64_t>(w.capacityPlan.Enemies, 256));
    ensureStaged();
    spreadVertices();
    // Prepared in the entry's preparation already: only a change since is drawn.
    if (!std::exchange(routesPreparedAtEntry, false)) prepareEncounterRoutes(w);
    ensureRouteCache(w);
}

void battlefieldRenderer::prepareEncounterRoutes(const World& w) {
    // The route images at the screen's size, then the renderer sized for the
    // plan's routes draws them, so a redraw during play reuses its storage.
    routeFingerprint = 0;
    (void)fitRouteImages(w);
    prepareRouteRendering(*this, w);
    if (routeRenderer.prepared) routeFingerprint = routeCacheFingerprint(w), ++routeCacheRenders;
}

void battlefieldRenderer::releaseEncounter() {
    routeRenderer.deallocate();
    // A maze's grid image and water mask hold graphics memory past its encounter otherwise.
    if (mazeGridCache) mazeGridCache->Deallocate();
    mazeGridCache.reset();
    mazeFingerprint = 0;
    if (mazeWater) mazeWater->Deallocate();
    mazeWater.reset();
    // The route tables are rebuilt for the next encounter's routes: the old
    // routes' distances go, the outer list keeps its room.
    for (auto& d : routeDisplayDistances) std::vector<double>().swap(d);
    routeDisplayDistances.clear();
    routeDisplayLengths.clear();
}

void battlefieldRenderer::resetEncounterBatches() {
    if (res.spriteBatch) {
        res.spriteBatch->Reset();
        res.spriteBatch->SetTarget(nullptr);
    }
    for (shapes::LineBatch* b : {res.gridBatch.get(), healthBarBatch.get(), res.beamBatch.get(), res.synLineBatch.get(),
                                 res.outlineBatch.get(), forwardCueBatch.get()})
        if (b != nullptr) b->Reset();
    if (res.circleBatch) res.circleBatch->Reset();
    if (res.routeLightBatch) res.routeLightBatch->Reset();  // its path rank too
}

void battlefieldRenderer::useWorkers(int threads) {
    if (std::clamp(threads, 1, frameWorkers::most) == workers.count()) return;
    workers.resize(threads);
    ensureStaged();
    spreadVertices();
}

namespace {
void runOnFrameWorkers(void* pool, int64_t n, shapes::vertexSpread::body b, void* job, void (*first)(void*),
                       void* firstJob) {
    static_cast<frameWorkers*>(pool)->run(n, b, job, first, firstJob);
}
}  // namespace

void battlefieldRenderer::spreadVertices() {
    shapes::vertexSpread s;
    if (workers.count() > 1) s.run = &runOnFrameWorkers, s.pool = &workers;
    if (res.spriteBatch) res.spriteBatch->SetSpread(s);
    for (auto* b : {healthBarBatch.get(), forwardCueBatch.get(), res.beamBatch.get(), res.synLineBatch.get(),
                    res.outlineBatch.get()})
        if (b != nullptr) b->spread = s;
    if (res.circleBatch) res.circleBatch->spread = s;
}

void battlefieldRenderer::ensureStaged() {
    if (workers.count() < 2 || res.stagedCapacity >= stagedPlan) return;
    res.staged = std::make_unique<stagedEnemy[]>(stagedPlan);
    res.trails = std::make_unique<motionTrail[]>(stagedPlan);
    res.barStarts = std::make_unique<uint32_t[]>(stagedPlan + 1);
    res.stagedCapacity = stagedPlan;
}

bool battlefieldRenderer::fitRouteImages(const World& w) {
    if (sceneRouteCache) {
        // The scene's check sizes the layers and drops the second; a replaced
        // root comes back through the preparation port.
        const int64_t layers = routeLayerCount(w);
        const bool had = routeDepth != nullptr;
        sceneRouteCache(layers);
        drovik::Image* first = routePorts.first.view();
        drovik::Image* second = layers > 1 ? routePorts.second.view() : nullptr;
        if (first != routeCache || second != routeDepth) routeFingerprint = 0;
        routeCache = first, routeDepth = second;
        // A depth image new to the renderer is prepared for as a new root is.
        return routePorts.prep.take() || (second != nullptr && !had);
    }
    const auto& l = game::Layout();
    const double scale = shapes::LayoutScale();
    const int rw = int(std::ceil(double(l.ScreenWidth) * scale)), rh = int(std::ceil(double(l.ScreenHeight) * scale));
    const auto [cw, ch] = game::MobileRenderCapacity();
    bool newRoot = false;
    // A new root or a new size leaves the image to be drawn again.
    auto fit = [&](rendertarget::Buffer& target, drovik::Image*& view) {
        const uint64_t roots = target.Allocations();
        target.Reserve(int(cw), int(ch));
        newRoot = newRoot || target.Allocations() != roots;
        if (view != nullptr && target.Allocations() == roots && view->Size() == std::pair<int, int>{rw, rh}) return;
        view = target.Resize(rw, rh);
        routeFingerprint = 0;
    };
    fit(routeTargets[0], routeCache);
    if (routeLayerCount(w) > 1) {
        const bool had = routeDepth != nullptr;
        fit(routeTargets[1], routeDepth);
        newRoot = newRoot || !had;
    } else if (routeDepth != nullptr) {
        routeDepth = nullptr;
        routeFingerprint = 0;
    }
    return newRoot;
}

uint64_t battlefieldRenderer::routeCacheFingerprint(const World& w) const {
    return routeFingerprintOf(w) ^ (uint64_t(settings.laneMitered) << 63) ^
           (uint64_t(settings.presentationPreset & 0xff) << 55);
}

void battlefieldRenderer::ensureRouteCache(const World& w) {
    const bool newRoot = fitRouteImages(w);
    const uint64_t fp = routeCacheFingerprint(w);
    // A route image made anew while the renderer was sized: its fill context
    // and stencil regions are sized on the new image, which this draws.
    if (newRoot && routeRenderer.prepared) {
        prepareRouteRendering(*this, w);
        routeFingerprint = fp;
        ++routeCacheRenders;
        return;
    }
    if (fp == routeFingerprint) return;
    renderPathCache(*this, w);
    routeFingerprint = fp;
    ++routeCacheRenders;
}

std::pair<double, double> shownShakeOffset(const vfx::ScreenShake& s, int64_t preset) {
    if (preset != 1 || !(s.Magnitude < 8)) return {s.OffsetX, s.OffsetY};
    // Tactical softens a light shake to 0.55 of its strength over 0.72 of its
    // time. The simulation's shake runs the same under every setting, so the
    // softened bound is taken as a share of the bound it drew against.
    const double D = s.Duration, bound = s.Timer / D * s.Magnitude;
    const double left = 0.72 * D - (D - s.Timer);
    if (!(s.Timer > 0) || !(D > 0) || !(left > 0) || !(bound > 0)) return {0, 0};
    const double k = left / (0.72 * D) * 0.55 * s.Magnitude / bound;
    return {s.OffsetX * k, s.OffsetY * k};
}

std::pair<double, double> battlefieldRenderer::screenShakeOffset(const scenePresentation& p) const {
    if (!settings.screenShake || settings.photosensitive) return {0, 0};
    return shownShakeOffset(p.shownShake, settings.presentationPreset);
}

void battlefieldRenderer::drawProductionFrame(drovik::Image* dst, const World& w, const scenePresentation& p,
                                              const frameInputs& in) {
    if (dst == nullptr) return;
    // The draw time runs from the host's start, its inputs and a route redraw within it.
    frameStart = in.frameStart == std::chrono::steady_clock::time_point{} ? std::chrono::steady_clock::now() : in.frameStart;
    if (!res.spriteBatch || !healthBarBatch) prepareEncounter(w);
    ensureRouteCache(w);
    stats.placementCode = -1;
    stats.previewShown = false;
    stats.rewindView = false;
    shaderDraws = {};
    shapes::SetShaderDrawCounters(&shaderDraws);

    sectionStart = std::chrono::steady_clock::now();
    sectionClock = in.showProfiling;
    frameCtx f{*this, dst, w, p, in, currentGameArea()};
    const interpClockTime now = in.now == interpClockTime{} ? std::chrono::steady_clock::now() : in.now;
    f.alpha = interp.frameInterpAlpha = computeInterpAlpha(interp, now);
    f.t = w.time;
    f.quality = w.perf.qualityLevel;
    f.reduced = w.perf.reducedQuality;
    f.critical = w.perf.criticalQuality;
    f.medium = w.perf.mediumQuality;
    f.placingKind = towerKindOf(in.placing);

    // Hovered tower: the first whose body holds the cursor, unless a modal owns the pointer.
    const Tower* hovered =
        in.hoveredTower ? *in.hoveredTower : in.modal ? nullptr : hoveredTowerAt(w, in.cursorX, in.cursorY);
    stats.hoveredTower = hovered;

    auto& sprites = *res.spriteBatch;
    sprites.Reset();
    sprites.SetTarget(dst);
    // The terrain's section counts from the batch's reset on.
    sectionStart = std::chrono::steady_clock::now();

    drawBattlefieldDepth(f);
    if (w.gameMode != ModeMaze) drawGrid(f);
    drawWaveform(f);
    if (in.state == StateBriefing) return;
    sectionMark(&drawTimings::terrain);

    drawHazards(f);
    if (w.gameMode == ModeMaze) {
        drawMazeGrid(f);
        drawMazeWater(f);
        drawMazeSpawnsAndCores(f);
    }
    drawPath(f);
    if (in.switchyard != nullptr) drawSwitchyardRouting(dst, *in.switchyard);
    drawRouteLightWaves(f);
    drawCore(f);
    if (!in.connectedGuest && drawRepriseRewind(f, in.reprise, rewind)) {
        stats.rewindView = true;
        return;
    }
    if (in.drag.active) {
        const double x = std::min(in.drag.x0, in.drag.x1), y = std::min(in.drag.y0, in.drag.y1);
        const double bw = std::abs(in.drag.x1 - in.drag.x0), bh = std::abs(in.drag.y1 - in.drag.y0);
        shapes::DrawRect(dst, rgba(0, 255, 255, 40), x, y, bw, bh);
        shapes::DrawRectOutline(dst, rgba(0, 255, 255, 255), x, y, bw, bh, 1);
    }

    // Placement preview: only over the placement surface, and not while the
    // cursor would pick an enemy, the upgrade panel is open or a HUD strip
    // drawn over the field holds the pointer.
    placementResult preview;
    double px = in.cursorX, py = in.cursorY;
    if (in.placing != nullptr && !in.upgradePanelOpen && !in.pointerOnHUD && !in.cursorSelectsEnemy &&
        placementPreviewSurfaceContains(f.area, px, py)) {
        // In the maze a tower goes to the centre of the cell under the cursor.
        if (w.gameMode == ModeMaze) {
            const geom::Vec2 c = snapToMazeGrid(w, px, py);
            px = c.X, py = c.Y;
        }
        preview = withGuidedPlacement(placementPreviewInfo(w, f.area, in.placing, in.placingCost, px, py, in.placingSeat,
                                                           in.placingSelect, geom::Vec2{in.cursorX, in.cursorY}),
                                      in.guidedPlacement);
        stats.placementCode = preview.code;
        if (preview.code != 2) {
            drawTowerPlacementPreview(f, *in.placing, preview, px, py);
            stats.previewShown = true;
        }
    }

    drawTowerEffectsPass(f, hovered);
    drawSynergyLinks(f);
    // The synergies a placement here would form, where it could be placed or only wants the currency.
    if (stats.previewShown && (preview.code == 0 || preview.code == 9)) drawSynergyPreview(f, *in.placing, px, py);
    drawTowerSprites(f);
    sectionMark(&drawTimings::towers);
    drawTowerOverlaysPass(f);
    drawSelectionRings(f, hovered);
    drawPoisonClouds(f);
    if (in.worldEffects != nullptr) in.worldEffects->drawWorldEffects(dst);
    drawRogueSellAuras(f);
    drawImpactEffects(f);
    drawSplashRings(f);
    if (f.quality < 3) drawEnemyAuras(f);

    // The shots and effects read nothing the enemy pass works out: where it
    // is spread, the calling thread draws them while the helpers stage enemies.
    auto shotsAndEffects = [&] {
        sprites.Reset();
        drawProjectileSprites(f);
        sprites.Draw(dst);
        sprites.Reset();
        drawParticles(f);
        drawExplosions(f);
        drawProjectileOrbs(f);
        sectionMark(&drawTimings::proj);
    };
    drawEnemies(f, [](void* d) { (*static_cast<decltype(shotsAndEffects)*>(d))(); }, &shotsAndEffects);
    drawPortals(f);
    drawDaCapoFlashes(f);
    sectionMark(&drawTimings::enemies);
    drawSwarmDrones(f);
    drawOvertureOrbitals(f);
    drawChainArcs(f);

    const bool bosses = res.boss.drawCount > 0;
    if (bosses) {
        drawEnemyReadabilityHUD(f, false);
        drawBosses(f);
    }
    drawRouteZizidues(f, true);
    drawEnemyReadabilityHUD(f, bosses);
    drawCoreHealthBars(f);
    sectionMark(&drawTimings::effects);
    drawDamageNumbers(f);
    drawScreenEdgeFeedback(f);
    if (stats.previewShown) drawTowerPlacementOverlay(f, *in.placing, preview, px, py);
    drawCoopPartnerPresence(dst, in.coopPresence);
    drawCoopPings(dst, in.coopPings);
    if (in.enemyInfoSlide > 0.001 && in.selectedEnemy != nullptr) {
        const double eased = ui::EaseOutCubic(in.enemyInfoSlide);
        if (eased > 0.3) drawSelectedEnemyBattlefieldMarker(f, in.selectedEnemy, eased);
    }
    if (const RepriseState* st = in.reprise;
        in.connectedGuest && st != nullptr && st->RewindActive && st->RewindAnimDur > 0)
        drawRewindOverlay(f, *st, rewindProgress(*st), rewind);
    // The helper reads the frame's state: done before it goes.
    if (f.marksStarted) workers.finish();
}

void battlefieldRenderer::sectionMark(std::chrono::nanoseconds drawTimings::*field) {
    if (!sectionClock) return;
    const auto now = std::chrono::steady_clock::now();
    stats.timings.*field = now - sectionStart;
    sectionStart = now;
}

void battlefieldRenderer::drawModalOverlays(drovik::Image* dst, const World& w, const scenePresentation& p,
                                            const frameInputs& in) {
    if (dst == nullptr) return;
    frameCtx f{*this, dst, w, p, in, currentGameArea()};
    f.t = w.time;
    stats.leaveButton = {};
    if (in.pauseFadeAlpha > 0.001) drawPauseOverlay(f);
    if (in.boss.entranceActive) drawBossEntrance(f, in.boss);
    if (in.boss.deathActive) drawBossDeathAnimation(f, in.boss);
    if (in.connection.clientDisconnected || in.connection.disconnected) drawDisconnectOverlay(f);
}

void battlefieldRenderer::finishFrameTimings() {
    sectionMark(&drawTimings::ui);
    stats.timings.total = std::chrono::steady_clock::now() - frameStart;
}

// Batch helpers: a full batch is drawn and emptied, then the item goes in.
namespace {
template <class B, class F>
void addOrFlush(frameCtx& f, B& b, F add) {
    if (add()) return;
    b.Draw(f.dst);
    b.Reset();
    ++f.r.stats.batchFlushes;
    (void)add();
}
}  // namespace

void addLine(frameCtx& f, shapes::LineBatch& b, RGBA c, double x1, double y1, double x2, double y2, double width) {
    addOrFlush(f, b, [&] { return b.Add(c, x1, y1, x2, y2, width); });
}
void addGradientLine(frameCtx& f, shapes::LineBatch& b, RGBA c1, RGBA c2, double x1, double y1, double x2,
                     double y2, double width) {
    addOrFlush(f, b, [&] { return b.AddGradient(c1, c2, x1, y1, x2, y2, width); });
}
void addBar(frameCtx& f, shapes::LineBatch& b, RGBA c, double x1, double x2, double y, double thickness) {
    addOrFlush(f, b, [&] { return b.AddHorizontal(c, x1, x2, y, thickness); });
}
void addRing(frameCtx& f, shapes::LineBatch& b, RGBA c, double x, double y, double radius, double width) {
    addOrFlush(f, b, [&] { return b.AddCircleOutline(c, x, y, radius, width); });
}
void addDisc(frameCtx& f, RGBA c, double x, double y, double radius) {
    auto& b = *f.r.res.circleBatch;
    addOrFlush(f, b, [&] { return b.Add(c, x, y, radius); });
}

void burstOnCadence(frameCtx& f, RGBA c, double x, double y, int64_t n, uint64_t cadence) {
    if (f.in.particleBursts == nullptr || cadence == 0 || f.w.perf.frames % cadence != 0) return;
    f.in.particleBursts->SpawnExplosion(x, y, n, data::Color{c.R, c.G, c.B, c.A});
}

void drawScreenEdgeFeedback(frameCtx& f) {
    const auto& a = f.area;
    if (f.p.waveFlashTimer > 0)
        shapes::DrawRect(f.dst, rgba(100, 255, 255, byteOf(f.p.waveFlashTimer / 0.3 * 40)), a.x, a.y, a.w, a.h);
    const int64_t lives = f.w.lives;
    if (lives >= 1 && lives <= 3 && f.in.state == StatePlaying) {
        const double sev = 0.33 * double(4 - lives);
        const double pulse = 0.5 + 0.5 * std::sin((double(4 - lives) * 2 + 3) * f.t);
        const auto& l = game::Layout();
        double bottom = std::min(a.y + a.h, double(l.ScreenHeight - l.FooterHeight));
        if (l.SafeInsetBottom > 0) bottom = std::min(bottom, double(l.ScreenHeight - l.SafeInsetBottom));
        const double h = std::max(0.0, bottom - a.y);
        shapes::DrawRectOutline(f.dst, rgba(255, 0, 0, byteOf(60 * pulse * sev)), a.x, a.y, a.w, h, 3 * sev + 2);
        if (lives == 1 && a.w > 8 && h > 8)
            shapes::DrawRectOutline(f.dst, rgba(255, 0, 0, byteOf(30 * pulse)), a.x + 4, a.y + 4, a.w - 8, h - 8, 1);
    }
    if (f.in.beatWindow > 0) {
        const RGBA c = rgba(100, 200, 255, byteOf(f.in.beatWindow / 0.15 * 25));
        shapes::DrawLine(f.dst, c, a.x, a.y, a.x + a.w, a.y, 3);
        shapes::DrawLine(f.dst, c, a.x, a.y + a.h, a.x + a.w, a.y + a.h, 3);
        shapes::DrawLine(f.dst, c, a.x, a.y, a.x, a.y + a.h, 3);
        shapes::DrawLine(f.dst, c, a.x + a.w, a.y, a.x + a.w, a.y + a.h, 3);
    }
}

}  // namespace hw::gameplay::render
