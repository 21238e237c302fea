#pragma once

// The layers of a battlefield frame and the pure rules they draw by. The
// compositor calls the layers in its fixed order; each layer clears the
// batches it fills and draws them before it returns.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/render/paint.hpp"
#include "internal/scenes/gameplay/towers/rail_visuals.hpp"
#include "internal/scenes/gameplay/vfx/shake.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"

namespace hw::data {
struct EnemyDef;
}

namespace hw::gameplay::render {

// One frame's shared reading of the state.
struct frameCtx {
    battlefieldRenderer& r;
    drovik::Image* dst;
    const World& w;
    const scenePresentation& p;
    const frameInputs& in;
    gameArea area;
    double alpha = 1;  // interpolation fraction
    double t = 0;      // scene time
    int64_t quality = 0;
    bool reduced = false, critical = false, medium = false;
    towerEffectShaders towerFx{};  // resolved once by the tower effects pass
    towerKind placingKind = towerKind::none;  // the tower being placed, resolved once a frame
    // Whether the enemy pass left this frame's every ordinary enemy the
    // marks go to in r.res.readable.
    bool readableKept = false;
    bool daCapoFlashes = false;  // the enemy pass saw a Da Capo flash
    // A helper fills the ordinary enemies' marks from the spread pass's
    // staging while the pass goes on; the marks wait for it, then add those
    // of the marked first ones' followers.
    bool marksStarted = false;
    size_t marksDone = 0;  // the helper's: the readable enemies it marked, in order
};

// Adds to a batch; a full batch is drawn and emptied first, and counted.
void addLine(frameCtx& f, shapes::LineBatch& b, RGBA c, double x1, double y1, double x2, double y2, double width);
void addGradientLine(frameCtx& f, shapes::LineBatch& b, RGBA c1, RGBA c2, double x1, double y1, double x2,
                     double y2, double width);
void addBar(frameCtx& f, shapes::LineBatch& b, RGBA c, double x1, double x2, double y, double thickness);
// Bars from one left edge, together when they fit, else one at a time as addBar.
inline void addBars(frameCtx& f, shapes::LineBatch& b, double x1, std::span<const shapes::LineBatch::bar> bars) {
    if (b.AddHorizontals(x1, bars)) return;
    for (const auto& bar : bars) addBar(f, b, bar.c, x1, bar.x2, bar.y, bar.thickness);
}
void addRing(frameCtx& f, shapes::LineBatch& b, RGBA c, double x, double y, double radius, double width);
void addDisc(frameCtx& f, RGBA c, double x, double y, double radius);
// A burst of n particles at a point, on the frames (scene updates) the cadence
// divides; every draw after such an update repeats it.
void burstOnCadence(frameCtx& f, RGBA c, double x, double y, int64_t n, uint64_t cadence);

// Backdrop.
struct depthWashes {
    shapes::DepthWash first, second;
};
depthWashes battlefieldDepthWashes(bool photosensitive, double x, double y, double w, double h);
void drawBattlefieldDepth(frameCtx& f);
// The grid's line positions: vertical x values, then horizontal y values.
int gridLines(double screenW, double screenH, double gridOffset, std::span<double> xs, std::span<double> ys,
              int& nx, int& ny);
void drawGrid(frameCtx& f);
void drawWaveform(frameCtx& f);
void drawHazards(frameCtx& f);
void drawPath(frameCtx& f);

// Routes.
struct battlefieldReadabilityStyle {
    std::uint8_t laneAlpha, ziziduOcclusion, lightAlpha, haloAlpha;
    bool enemyGlow;
};
battlefieldReadabilityStyle battlefieldReadabilityStyleForPreset(int64_t preset);
RGBA routeColor(int64_t i);
int64_t routeDisplayPathCount(const World& w);
// The table written into storage (its capacity reused when large enough).
void buildRouteDistanceTable(std::vector<double>& storage, std::span<const geom::Vec2> points);
double routeLength(std::span<const geom::Vec2> points);
double routeStartAngle(std::span<const geom::Vec2> points);
double routeEndAngle(std::span<const geom::Vec2> points);
struct ribbonLayer {
    RGBA color;
    double width, dx, dy;
};
std::array<ribbonLayer, 7> routeRibbonLayers(RGBA route, const battlefieldReadabilityStyle& style);
// Which routes get a core pad: not in maze mode, and not when an earlier route ends within 12.
bool routeCoreAppearedEarlier(const World& w, int64_t i);
uint64_t routeFingerprintOf(const World& w);
// A route's rank in the depth image: low byte in red, high byte in green.
RGBA routeDepthRankColor(int64_t rank);
void renderPathCache(battlefieldRenderer& r, const World& w);
// Miter joins for mitered lanes (style 1), rounded otherwise.
drovik::vector::LineJoin laneLineJoin(int64_t laneStyle);
// One layer of a ribbon; with no renderer the stroke allocates its own path.
void drawPolylineLayerOffsetWithRenderer(drovik::Image* dst, std::span<const geom::Vec2> pts, RGBA c,
                                         drovik::vector::LineJoin join, double dx, double dy, double width,
                                         routePathRenderer* renderer);
// One route's ribbon: the lane renderer when the style allows and it draws,
// else the seven stroked layers.
void drawRouteRibbonWithRenderer(drovik::Image* dst, std::span<const geom::Vec2> pts, RGBA c, int64_t laneStyle,
                                 const battlefieldReadabilityStyle& style, bool startClip, routePathRenderer* renderer);
void drawRouteDepthRankWithRenderer(drovik::Image* depth, std::span<const geom::Vec2> pts, int64_t laneStyle,
                                    int64_t rank, routePathRenderer* renderer);
// The hexagonal pad at a route's end, turned by its end angle.
void drawRouteCorePad(drovik::Image* dst, RGBA c, geom::Vec2 e, double angle);
// What the route renderer is sized for: the routes the plan may show and the
// points of its largest route (a maze's every cell).
struct routeCapacity {
    int64_t routes = 0, points = 0;
};
routeCapacity routeRenderCapacity(const World& w);
// The routes that may need the stroked layers where the lane renderer refuses them.
int64_t routeRoundedFallbackCapacity(const World& w);
// The stencil region of the route fills, in device pixels: the route image's
// root, or on the phone the canvas with a 96-unit margin round it.
drovik::Rectangle routeStencilRegion(drovik::Image* root, int64_t screenClass, double worldW, double worldH,
                                     double renderScale);
// Sizes the route renderer, the distance tables and the route image's
// scratch for the encounter's plan, then draws the route images.
void prepareRouteRendering(battlefieldRenderer& r, const World& w);

// Route lights and spawn zizidues.
struct routeLight {
    double head = 0, weight = 0;
};
int routeLightTrain(std::span<routeLight, 36> out, double length, double t);
std::uint8_t routeLightWaveAlpha(std::uint8_t a, double sample, double head);
// The offset of a strip end at vertex v (-1: not on a vertex) of half width hw.
geom::Vec2 routeLightJoinOffset(std::span<const geom::Vec2> pts, int64_t v, double hw, double dx, double dy);
uint32_t routeZiziduVariant(int64_t seed, int64_t route);
std::uint8_t routeZiziduOcclusionAlpha(std::uint8_t occlusion);
// Where light strips go: the route-light batch (masked by the depth image),
// else a plain line batch, drawn onto the target.
struct routeGradientWriter {
    shapes::RouteLightBatch* lights = nullptr;
    shapes::LineBatch* lines = nullptr;
    drovik::Image* target = nullptr;
    drovik::Image* mask = nullptr;
    int64_t* flushes = nullptr;  // counts a full batch drawn early to make room
    int pathRank = 0;

    void setPathRank(int rank);
    void flush();
    // False when there is no batch, or a flushed batch still refuses the strip.
    bool strip(RGBA a, RGBA b, geom::Vec2 p0, geom::Vec2 p1, geom::Vec2 o0, geom::Vec2 o1);
};
// A route's light train, its four layers brightest last.
void addRouteLightSamples(routeGradientWriter& wr, std::span<const geom::Vec2> pts, std::span<const double> table,
                          std::span<const routeLight> train, RGBA c, std::uint8_t lightAlpha);
void drawRouteLightWaves(frameCtx& f);
void drawRouteZizidues(frameCtx& f, bool foreground);

// Maze.
void ensureMazeGridCache(battlefieldRenderer& r, const World& w);
void drawMazeGrid(frameCtx& f);
void drawMazeWater(frameCtx& f);
void drawMazeSpawnsAndCores(frameCtx& f);

// Cores.
void drawCore(frameCtx& f);
void drawCoreHealthBars(frameCtx& f);

// Placement preview.
struct placementVisual {
    RGBA ghost, ghostGlow, rangeFill, rangeOutline, marker;
    bool blocked = false, selectOnly = false;
};
placementVisual placementPreviewVisualState(int64_t code, RGBA color, RGBA glow);
std::string_view placementBlockerLabel(int64_t code);
bool placementPreviewSurfaceContains(const gameArea& a, double x, double y);
struct segment {
    double x1, y1, x2, y2;
};
std::array<segment, 8> cornerBracketSegments(double cx, double cy, double half, double arm);
struct placementResult {
    int64_t code = 10;
    const Tower* tower = nullptr;
};
// seat: the acting seat, whose hero and co-op build zones count. (x, y) is the
// placement point; cursor, when it differs (snapped to a maze cell), is where
// a tower to select is looked for.
placementResult placementPreviewInfo(const World& w, const gameArea& a, const data::TowerDef* def, int64_t cost,
                                     double x, double y, uint8_t seat = 0, placementSelectRule select = {},
                                     std::optional<geom::Vec2> cursor = std::nullopt);
// The code once a guided step has its say (7 locked, 8 another position) for
// a known definition: a tower to select still wins, and a deployed hero
// outranks another position; both outrank the field's own reasons.
placementResult withGuidedPlacement(placementResult pr, int64_t guided);
void drawTowerPlacementPreview(frameCtx& f, const data::TowerDef& def, const placementResult& pr, double x,
                               double y);
void drawTowerPlacementOverlay(frameCtx& f, const data::TowerDef& def, const placementResult& pr, double x,
                               double y);
// The synergies a tower of that type would form here, as thin lines to its partners.
void drawSynergyPreview(frameCtx& f, const data::TowerDef& def, double x, double y);

// Flying enemies' shadows, altitude and wake lines; the selected-enemy marker.
struct flyingAltitudeVisual {
    bool lines = true, wake = true;
    double shadowScale = 0.63, altitudeFactor = 2.3, wakeLength = 1.0;
    std::uint8_t shadowAlpha = 162, lineAlpha = 92, wakeAlpha = 68;
};
flyingAltitudeVisual flyingAltitudeVisualState(int64_t quality, int64_t preset, bool photosensitive);
struct flyingAltitudeGeometry {
    geom::Vec2 shadow, lineEnd, wakeStart, wakeEnd;
};
flyingAltitudeGeometry flyingAltitudeGeometryFor(double x, double y, double facing, double size,
                                                 const flyingAltitudeVisual& v);
// Where a flyer's shadow falls: the geometry's shadow, without the wake's cosine.
geom::Vec2 flyingAltitudeShadowFor(double x, double y, double size, const flyingAltitudeVisual& v);
void drawFlyingEnemyShadows(frameCtx& f, const flyingAltitudeVisual& v);
// Altitude and wake lines of flyers, forward marks of moving ground enemies.
void drawForwardCues(frameCtx& f, const flyingAltitudeVisual& v);
// The cues of one enemy the layer shows.
void addForwardCue(frameCtx& f, shapes::LineBatch& b, const Enemy& e, const flyingAltitudeVisual& v);
// The same with the enemy's position between ticks, p, at hand.
void addForwardCue(frameCtx& f, shapes::LineBatch& b, const Enemy& e, const flyingAltitudeVisual& v, geom::Vec2 p);
// The emptied batch the enemy pass gathers this frame's cues in when every
// enemy's fit, so their records are read once; none: drawForwardCues draws them.
shapes::LineBatch* forwardCueBatchForEnemyPass(frameCtx& f);
struct selectedEnemyMarker {
    double radius = 0, bracketArm = 0, lineWidth = 2;
    std::uint8_t ringAlpha = 0, bracketAlpha = 0;
};
selectedEnemyMarker selectedEnemyMarkerVisualState(int64_t quality, int64_t preset, bool photosensitive, double t,
                                                   double size, double slide);
void drawSelectedEnemyBattlefieldMarker(frameCtx& f, const Enemy* e, double slide);

// Towers.
void drawTowerEffects(frameCtx& f, const Tower& tw, const Tower* hovered);
// Every tower's effects, then their batches: outlines, beams, discs.
void drawTowerEffectsPass(frameCtx& f, const Tower* hovered);
// The pass's area and standing sections, in their places among the others.
void drawTowerAuraLeadSections(frameCtx& f, const Tower& tw, const data::TowerDef& d);   // staccato, cacophony, ice storm
void drawTowerAuraFieldSections(frameCtx& f, const Tower& tw, const data::TowerDef& d);  // nexus, tempo, prism
void drawTowerMarkSections(frameCtx& f, const Tower& tw, const data::TowerDef& d);  // charge, crescendo, levels
void drawTowerTailSections(frameCtx& f, const Tower& tw, const data::TowerDef& d);  // ultimate ring, barrage
RGBA xpLevelColor(int64_t level);
RGBA prismHueColor(double t);

// Rail cannon.
struct railWindUpLook {
    bool active = false;
    double ease = 0;
    std::uint8_t aimCoreAlpha = 0, aimGlowAlpha = 0, bracketAlpha = 0, armAlpha = 0, muzzleCoreAlpha = 0,
                 muzzleGlowAlpha = 0;
    double bracketGap = 0, bracketArm = 0, muzzleRadius = 0;
    bool glowOn = false, plasmaOn = false, ringOn = false;
};
struct railFireLook {
    bool active = false;
    std::uint8_t coreAlpha = 0, glowAlpha = 0, tailAlpha = 0;
    double coreWidth = 0, glowWidth = 0, bracketHalf = 0, bracketArm = 0, recoil = 0;
    bool glowOn = false, ringOn = false;
};
double railVisualQualityScale(int64_t quality);
double railVisualPresetScale(int64_t preset);
std::uint8_t railVisualAlpha(double v);
bool validRailTarget(const Tower& tw);
railWindUpLook railWindUpVisualState(int64_t quality, int64_t preset, bool photosensitive, double charge, double size);
railFireLook railFireVisualState(int64_t quality, int64_t preset, bool photosensitive, double intensity, double size);
std::array<segment, 8> railBracketSegments(double x, double y, double half, double arm);
int railProjectileTrailCount(int64_t quality, int64_t preset, bool photosensitive);
// Where a rail cannon's body is drawn while its fire flash recoils it.
geom::Vec2 railCannonDrawPosition(const frameCtx& f, const Tower* tw, double fireVFX);
void drawRailCannonEffects(frameCtx& f, const Tower& tw);
void drawRailImpactTrace(frameCtx& f, const data::TowerDef& d, geom::Vec2 from, geom::Vec2 to, double impact);
void drawRailCannonProjectile(frameCtx& f, shapes::SpriteBatch* b, const Projectile* p, RGBA c, double x, double y);

// Hero towers and hero projectiles.
double heroDisplayRotation(const Tower* tw, double t);
struct heroWireframeParams {
    double fill = 0, tier = 0, blend = 0, activity = 0, slots = 0, roll = 0;
};
heroWireframeParams heroWireframeParamsFor(const Tower& tw);
// False when nothing was drawn: the flat sprite then stands in.
bool drawHeroTower3D(frameCtx& f, const Tower& tw, RGBA c, double size);
// Whether shots of the kind have sprites of their hero's own.
inline bool heroProjectileHasOwnSprites(towerKind k) {
    return k == towerKind::heroAdagio || k == towerKind::heroCacophony;
}
bool drawUniqueHeroProjectileSprite(shapes::SpriteBatch* b, const Projectile* p, RGBA c, double x, double y,
                                    double time);

// Corruption.
struct corruptionLook {
    RGBA color;
    double rotation = 0, size = 0;
};
corruptionLook corruptionVisualMods(const Tower& tw, double t, corruptionLook in);
void drawCorruptionOverlay(frameCtx& f, const Tower& tw);

// Tower overlays: disabled, drained, engaged, the staccato reticle, corruption.
void drawTowerOverlays(frameCtx& f, const Tower& tw);
void drawTowerOverlaysPass(frameCtx& f);

// Synergy links: three gradient lines per pair of a formed synergy's towers,
// then the co-op links, in one batch.
void appendSynergyLinkLines(frameCtx& f, shapes::LineBatch& b);
void appendCoopLinkLines(frameCtx& f, shapes::LineBatch& b);
void drawSynergyLinks(frameCtx& f);
// The co-op seats' pings: a pulsing ring, the seat's mark and the context label.
void drawCoopPings(drovik::Image* dst, std::span<const coopPingMark> pings);
// The partner's selected tower, cursor and placement intent, fading with the samples' age.
void drawCoopPartnerPresence(drovik::Image* dst, const coopPresenceMark& p);
// A seat's marker: a ring with a cross (seat 0) or a diamond (seat 1).
void drawCoopPresenceMarker(drovik::Image* dst, uint8_t seat, shapes::RGBA c, double x, double y, double radius);
// The Switchyard's chosen route, the previewed one in dashes and the two kill boxes.
void drawSwitchyardRouting(drovik::Image* dst, const switchyardOverlay& o);
// The overture hero's launched orbitals and momentum bar; the roguelike's sell auras.
void drawOvertureOrbitals(frameCtx& f);
void drawRogueSellAuras(frameCtx& f);

const Tower* hoveredTowerAt(const World& w, double x, double y);
RGBA tempoBeatColor(RGBA c, double beat);
void drawTowerSprites(frameCtx& f);
void drawSelectionRings(frameCtx& f, const Tower* hovered);
void drawPoisonClouds(frameCtx& f);

// Projectiles.
void drawProjectileSprites(frameCtx& f);
// Which shader draws a projectile in place of its sprites; none at reduced
// quality or when the shader is missing. Shader and sprites never both draw.
enum class projectileOrb : std::uint8_t { none, pulse, blast, disk };
projectileOrb projectileOrbOf(const Projectile& p, bool reduced);
// The orb shaders that can draw, read once for a sweep over the shots.
struct projectileOrbShaders {
    bool disk = false, pulse = false, blast = false;
};
projectileOrbShaders currentProjectileOrbShaders();
projectileOrb projectileOrbOf(const Projectile& p, bool reduced, const projectileOrbShaders& s);
void drawProjectileOrbs(frameCtx& f);

// Enemies and bosses.
struct enemyLook {
    RGBA body, glow;
};
enemyLook enemyBodyLook(const Enemy& e, double t);
void drawEnemyAuras(frameCtx& f);
// The kernel inside a ground enemy; all zeros and not visible without one.
struct ziziduKernel {
    int shape = 0;
    double offsetX = 0, offsetY = 0, scale = 0, rotation = 0;
    std::uint8_t alpha = 0;
    double pulse = 0;
    bool visible = false;
};
uint64_t enemyZiziduVisualSeedForIdentity(std::string_view id, uint64_t generation);
uint64_t enemyZiziduVisualSeed(const Enemy* e);
double enemyZiziduUnit(uint64_t x);
bool enemySupportsZiziduKernel(const Enemy* e);
int enemyZiziduKernelShape(int bodyShape);
inline std::uint8_t enemyZiziduKernelAlpha(int64_t preset, double pulse) {
    const int64_t base = preset == 1 ? 64 : preset == 2 ? 98 : 82;
    return std::uint8_t(std::min<int64_t>(255, roundHalfAway(12 * pulse) + base));
}
ziziduKernel enemyZiziduKernelMotion(const Enemy* e, int64_t preset, double t);
// The same with the enemy's visual seed already at hand.
ziziduKernel enemyZiziduKernelMotion(const Enemy* e, uint64_t seed, int64_t preset, double t);
// The same taking the heading from headings when it holds it (none: always turned).
ziziduKernel enemyZiziduKernelMotion(const Enemy* e, uint64_t seed, int64_t preset, double t,
                                     ziziduHeadings* headings);
// The same for an enemy whose type is set, from the slot headings.identify gave it.
ziziduKernel enemyZiziduKernelMotion(const Enemy& e, ziziduHeadings::slot& kept, int64_t preset, double t);
inline RGBA enemyZiziduKernelColor(RGBA body, RGBA glow, std::uint8_t kernelAlpha) {
    auto ch = [](int b, int g) { return std::uint8_t(((75 * g + 25 * b) / 100 * 88 + 3060) / 100); };
    return RGBA{ch(body.R, glow.R), ch(body.G, glow.G), ch(body.B, glow.B), std::min({body.A, glow.A, kernelAlpha})};
}
inline RGBA enemySilhouetteFillColor(RGBA body) {
    return RGBA{std::uint8_t(body.R / 5 + 4), std::uint8_t(body.G / 5 + 7), std::uint8_t(body.B / 4 + 12), body.A};
}
double enemyMotionRotation(const World& w, const Enemy* e, double alpha);
// Fewer enemies than this are drawn on the calling thread alone: handing
// their blocks to helpers would cost more than it spreads.
inline constexpr size_t spreadEnemyPasses = 1024;
// before(beforeJob), when given, draws first, on the calling thread; it may
// run while helpers stage the enemies, so it must touch nothing they read.
void drawEnemies(frameCtx& f, void (*before)(void*) = nullptr, void* beforeJob = nullptr);
void drawPortals(frameCtx& f);
// Over the bodies and portals, when the enemy pass saw a flash.
void drawDaCapoFlashes(frameCtx& f);
void drawSwarmDrones(frameCtx& f);
double enemyBodyReadabilityRadius(const Enemy* e);
void drawBosses(frameCtx& f);

// Readability marks and bars.
RGBA healthBarColor(double fraction);
double guardedFraction(double value, double max);
void drawEnemyReadabilityHUD(frameCtx& f, bool bosses);
// Starts the ordinary enemies' marks on a helper from the spread enemy
// pass's staging, where the frame has helpers and room for every readable
// enemy; the marks take them up. Nothing the marks' batches hold may be
// drawn or added until then.
void startStagedMarks(frameCtx& f);

// Damage numbers, status words and labels (their records and text: world/damage_numbers.hpp).
void drawDamageNumbers(frameCtx& f);
// The same numbers over any field (the hub's tower preview draws its own
// list); text is scratch for a number whose record holds no text.
void drawDamageNumberList(drovik::Image* dst, std::span<DamageNumber* const> numbers, const gameArea& a,
                          const bossDrawScratch& bosses, double alpha, std::span<char> text);
// The drawing style of a record at opacity h: the first of label, status
// word, damage over time, critical, armour-reduced and plain that applies.
struct damageNumberStyle {
    RGBA color, glow, shadow;
    double thickness = 1.5;
    bool hasGlow = false, hasShadow = false;
};
damageNumberStyle damageNumberStyleOf(const DamageNumber& d, double h);
// Opacity at a point of the record's life: 1 up to 70 %, then a linear fade.
double damageNumberOpacity(const DamageNumber& d);
// Whether the record's centre lies within 120 px of the game area.
bool damageNumberInView(const DamageNumber& d, const gameArea& a);
// A damage number's box, moved off every drawn boss body where there is room.
struct labelBox {
    double size = 0, scale = 0, left = 0, top = 0;
};
labelBox damageNumberOutsideBosses(const bossDrawScratch& s, double alpha, const gameArea& a, double textWidth,
                                   labelBox in);

// Transient combat effects.
RGBA splashRingColor(const splashRing& r);
std::uint8_t chainArcAlpha(const chainArc& a);
void drawSplashRings(frameCtx& f);
void drawImpactEffects(frameCtx& f);
void drawChainArcs(frameCtx& f);
void drawParticles(frameCtx& f);
void drawExplosions(frameCtx& f);

// Modal overlays of two-seat play.
std::uint8_t leaveControlState(const frameInputs& in, const leaveRect& r);
void drawMultiplayerLeaveControl(frameCtx& f, RGBA accent, std::uint8_t faceAlpha, leaveRect r);
void drawPauseOverlay(frameCtx& f);
void drawDisconnectOverlay(frameCtx& f);

// Boss entrance and death sequences.
double bossEntranceBannerTop(double progress, double screenH);
void drawBossEntrance(frameCtx& f, const bossSequenceView& b);
void drawBossDeathAnimation(frameCtx& f, const bossSequenceView& b);

// Profiling overlay: a duration as milliseconds with two decimals and "ms",
// appended after the first `used` bytes of buf.
std::string_view appendDuration(std::span<char> buf, size_t used, std::chrono::nanoseconds d);
RGBA profilingDurationColor(std::chrono::nanoseconds d);

// The shake offset as shown under a presentation preset; the simulation's
// shake, and so its draws, are the same under every preset.
std::pair<double, double> shownShakeOffset(const vfx::ScreenShake& s, int64_t preset);

// The level-end transition: the shader's progress at a delay timer, and the
// accessible form's colour and alpha.
double levelEndProgress(double timer);
RGBA levelEndAccessibleColor(bool victory, double timer, std::uint8_t& alpha);

// Screen-edge feedback and the drag box.
void drawScreenEdgeFeedback(frameCtx& f);

}  // namespace hw::gameplay::render
