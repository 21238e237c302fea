#pragma once

// The layers of a battlefield frame and the pure rules they draw by. The
// compositor calls the layers in its fixed order; each layer clears the
// batches it fills and draws them before it returns.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/render/paint.hpp"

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
};

// Adds to a batch; a full batch is drawn and emptied first, and counted.
void addLine(frameCtx& f, shapes::LineBatch& b, RGBA c, double x1, double y1, double x2, double y2, double width);
void addGradientLine(frameCtx& f, shapes::LineBatch& b, RGBA c1, RGBA c2, double x1, double y1, double x2,
                     double y2, double width);
void addBar(frameCtx& f, shapes::LineBatch& b, RGBA c, double x1, double x2, double y, double thickness);
void addRing(frameCtx& f, shapes::LineBatch& b, RGBA c, double x, double y, double radius, double width);
void addDisc(frameCtx& f, RGBA c, double x, double y, double radius);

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
void drawRouteLightWaves(frameCtx& f);
void drawRouteZizidues(frameCtx& f, bool foreground);

// Maze.
void ensureMazeGridCache(battlefieldRenderer& r, const World& w);
void drawMazeGrid(frameCtx& f);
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
placementResult placementPreviewInfo(const World& w, const gameArea& a, const data::TowerDef* def, int64_t cost,
                                     double x, double y);
void drawTowerPlacementPreview(frameCtx& f, const data::TowerDef& def, const placementResult& pr, double x,
                               double y);
void drawTowerPlacementOverlay(frameCtx& f, const data::TowerDef& def, const placementResult& pr, double x,
                               double y);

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
void drawFlyingEnemyShadows(frameCtx& f, const flyingAltitudeVisual& v);
// Altitude and wake lines of flyers, forward marks of moving ground enemies.
void drawForwardCues(frameCtx& f, const flyingAltitudeVisual& v);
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
const Tower* hoveredTowerAt(const World& w, double x, double y);
RGBA tempoBeatColor(RGBA c, double beat);
void drawTowerSprites(frameCtx& f);
void drawSelectionRings(frameCtx& f, const Tower* hovered);
void drawPoisonClouds(frameCtx& f);

// Projectiles.
void drawProjectileSprites(frameCtx& f);

// Enemies and bosses.
struct enemyLook {
    RGBA body, glow;
};
enemyLook enemyBodyLook(const Enemy& e, double t);
void drawEnemyAuras(frameCtx& f);
void drawEnemies(frameCtx& f);
void drawSwarmDrones(frameCtx& f);
double enemyBodyReadabilityRadius(const Enemy* e);
void drawBosses(frameCtx& f);

// Readability marks and bars.
RGBA healthBarColor(double fraction);
double guardedFraction(double value, double max);
void drawEnemyReadabilityHUD(frameCtx& f, bool bosses);

// Damage numbers.
// The number's text into buf (shield mark when armour reduced it; "K" above
// a thousand); Inf and NaN read "INF" and "?" and never overrun buf.
std::string_view appendFormattedDamage(std::span<char> buf, bool armorReduced, double amount);
int64_t damageNumberTextSize(double amount);
void drawDamageNumbers(frameCtx& f);

// Transient combat effects.
void drawSplashRings(frameCtx& f);
void drawChainArcs(frameCtx& f);

// Screen-edge feedback and the drag box.
void drawScreenEdgeFeedback(frameCtx& f);

}  // namespace hw::gameplay::render
